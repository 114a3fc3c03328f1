#!/usr/bin/env python3
"""Runs a command and samples its resident memory while it runs, for scripts/window_bench.sh.

    memory_sample.py REPORT [--every SECONDS] -- COMMAND ...

The command's output passes through; its exit code is returned. REPORT gets a few lines: the
peak resident memory and when it was reached, its anonymous and file-backed shares, the
mappings that held it at the peak (the heap, the GL driver's libraries, the other libraries,
anonymous maps), and the resident memory over time (each move of a megabyte), so a peak during
loading or shader builds tells itself apart from a steady one.
"""
import re
import subprocess
import sys
import time

MAPPING = re.compile(r"^[0-9a-f]+-[0-9a-f]+ ")


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:  # the process has just ended
        return ""


def rollup(pid):
    values = {}
    for line in read(f"/proc/{pid}/smaps_rollup").splitlines()[1:]:
        parts = line.split()
        if len(parts) >= 2 and parts[1].isdigit():
            values[parts[0].rstrip(":")] = int(parts[1])
    return values


def by_mapping(smaps):
    """KiB resident and anonymous per mapping name (libraries by file name)."""
    totals = {}
    name = None
    for line in smaps.splitlines():
        if MAPPING.match(line):
            fields = line.split(maxsplit=5)
            name = fields[5].strip() if len(fields) > 5 else "[anon]"
            if name.startswith("/"):
                name = name.rsplit("/", 1)[1]
            entry = totals.setdefault(name, [0, 0, 0])
            entry[2] += 1
        elif name and line.startswith("Rss:"):
            totals[name][0] += int(line.split()[1])
        elif name and line.startswith("Anonymous:"):
            totals[name][1] += int(line.split()[1])
    return totals


def mb(kib):
    return f"{kib / 1024:.1f}"


def main():
    args = sys.argv[1:]
    report, every = args[0], 0.1
    args = args[1:]
    if args[:1] == ["--every"]:
        every, args = float(args[1]), args[2:]
    if args[:1] != ["--"] or len(args) < 2:
        sys.exit("usage: memory_sample.py REPORT [--every SECONDS] -- COMMAND ...")
    start = time.monotonic()
    child = subprocess.Popen(args[1:])
    trace, peak, peak_at, peak_rollup, peak_smaps = [], 0, 0.0, {}, ""
    while child.poll() is None:
        now = time.monotonic() - start
        values = rollup(child.pid)
        rss = values.get("Rss", 0)
        trace.append((now, rss))
        # The whole map is read again only when the peak has grown by a megabyte.
        if rss > peak + 1024 or (rss > peak and not peak_smaps):
            smaps = read(f"/proc/{child.pid}/smaps")
            if smaps:
                peak_smaps, peak_rollup = smaps, values
        if rss > peak:
            peak, peak_at = rss, now
        time.sleep(every)
    code = child.wait()

    lines = [f"peak {mb(peak)} MB at {peak_at:.1f} s of {trace[-1][0] if trace else 0:.1f} s; "
             f"anonymous {mb(peak_rollup.get('Anonymous', 0))}, file-backed "
             f"{mb(peak_rollup.get('Rss', 0) - peak_rollup.get('Anonymous', 0))} MB"]
    totals = by_mapping(peak_smaps)
    named = ["[heap]", "[anon]", "libLLVM-15.so.1", "swrast_dri.so", "lockhaul"]
    parts = []
    for name in named:
        for key, (rss, anon, count) in totals.items():
            if key == name or (name.startswith("libLLVM") and key.startswith("libLLVM")):
                parts.append(f"{key} {mb(rss)} ({mb(anon)} anon, {count} maps)")
    rest = [v for k, v in totals.items() if k not in named and not k.startswith("libLLVM")]
    parts.append(f"the rest {mb(sum(v[0] for v in rest))} ({mb(sum(v[1] for v in rest))} anon, "
                 f"{sum(v[2] for v in rest)} maps)")
    lines.append("at the peak: " + "; ".join(parts))
    # Each time the resident memory has moved by a megabyte or more since the last one shown.
    steps, shown = [], None
    for at, rss in trace:
        if shown is None or abs(rss - shown) >= 1024:
            steps.append(f"{at:.1f}s {mb(rss)}")
            shown = rss
    lines.append("over time (MB): " + ", ".join(steps))
    with open(report, "w") as f:
        f.write("\n".join(lines) + "\n")
    return code


if __name__ == "__main__":
    sys.exit(main())
