#!/usr/bin/env bash
# How fast the windowed game starts, on a virtual X display (Xvfb) with Mesa's software OpenGL
# ES (llvmpipe, LP_NUM_THREADS=2): the game is launched RUNS times (default 9) on one settings
# folder (after one launch that is not counted, so each counted one is a returning player's),
# and each of its start-up log lines is timed from the launch to its arrival on the game's
# standard error. Prints the median, fastest and slowest of each step, and the same for an empty
# SDL window made the plain way (build/empty_window_floor): what this machine's window system
# and driver cost a start that does nothing beside them.
#   scripts/startup_bench.sh [cores]     cores as taskset takes them (default 12-13, the
#                                        measuring cores); "all" runs unpinned
# BUILD_DIR and RUNS may be set; BEFORE=/path/to/an/older/lockhaul times that build too, its
# launches taking turns with this build's so that both see the same machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
cores="${1:-12-13}"
if [[ ! -x "$build_dir/lockhaul" || ! -x "$build_dir/empty_window_floor" ]]; then
  scripts/ensure_deps.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
  taskset -c 0-11 cmake --build "$build_dir" --target lockhaul empty_window_floor
fi
exec python3 - "$build_dir" "$cores" "${RUNS:-9}" "${BEFORE:-}" <<'PY'
import os, re, select, signal, statistics, subprocess, sys, tempfile, time

build, cores, runs, before = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
pin = [] if cores == "all" else ["taskset", "-c", cores]

# The steps, in the order they come, as the lines that mark them; the last one ends a launch.
GAME_STEPS = [
    ("window created", r"Window: created "),
    ("GL ready", r"Window: GL ready "),
    ("splash drawn", r"Window: scene Splash first drawn "),
    ("menu active", r"Window: scene MainMenu active "),
    ("menu drawn", r"Window: scene MainMenu first drawn "),
    ("menu takes input", r"Window: scene MainMenu takes input "),
]
FLOOR_STEPS = [
    ("GL ready", r"Window: GL ready"),
    ("first frame", r"Window: scene Floor first drawn"),
]

def start_display():
    read_end, write_end = os.pipe()
    # -noreset: an X server resets when its last client leaves (recompiling its keymap, ~30 ms),
    # and the next launch's first connection waits for that. A desktop always has other clients
    # (the window manager), so a launch there never waits: nor may one here.
    server = subprocess.Popen(
        pin + ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", "1280x720x24",
               "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()

def launch(command, env, steps, timeout=30.0):
    """Milliseconds from the launch to each step's line (the game's own figure beside it)."""
    started = time.monotonic()
    game = subprocess.Popen(pin + command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    seen, own, pending, buffer = {}, {}, list(steps), b""
    try:
        while pending and time.monotonic() - started < timeout:
            ready, _, _ = select.select([game.stderr], [], [], 0.5)
            if not ready:
                if game.poll() is not None:
                    break
                continue
            chunk = os.read(game.stderr.fileno(), 65536)
            arrived = (time.monotonic() - started) * 1000.0
            if not chunk:
                break
            buffer += chunk
            *lines, buffer = buffer.split(b"\n")
            for line in lines:
                text = line.decode(errors="replace")
                for name, pattern in list(pending):
                    if re.search(pattern, text):
                        seen[name] = arrived
                        figure = re.search(r"(\d+) ms after start", text)
                        if figure:
                            own[name] = float(figure.group(1))
                        pending.remove((name, pattern))
    finally:
        if game.poll() is None:
            game.send_signal(signal.SIGTERM)  # the window's close: the game saves and quits
        try:
            game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
    if pending:
        sys.exit(f"{command[0]}: no line for {', '.join(n for n, _ in pending)} within "
                 f"{timeout:.0f} s")
    return seen, own

def table(title, steps, samples):
    print(f"{title} ({len(samples)} launches, cores {cores}; ms from launch)")
    print(f"  {'step':<18} {'median':>7} {'fastest':>8} {'slowest':>8} {'own clock':>10}")
    for name, _ in steps:
        times = [seen[name] for seen, _ in samples]
        owns = [own[name] for _, own in samples if name in own]
        own_text = f"{statistics.median(owns):10.0f}" if owns else f"{'-':>10}"
        print(f"  {name:<18} {statistics.median(times):7.0f} {min(times):8.0f} "
              f"{max(times):8.0f} {own_text}")

server, display = start_display()
try:
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", LP_NUM_THREADS="2",
               SDL_AUDIODRIVER="dummy")
    games = [("Game", os.path.join(build, "lockhaul"))] + ([("Before", before)] if before else [])
    game_samples = {title: [] for title, _ in games}
    with tempfile.TemporaryDirectory() as data:
        for _, binary in games:
            launch([binary, "--data-dir", data], env, GAME_STEPS)  # a first start makes the settings
        for _ in range(runs):
            for title, binary in games:
                game_samples[title].append(launch([binary, "--data-dir", data], env, GAME_STEPS))
    floor = [os.path.join(build, "empty_window_floor")]
    launch(floor, env, FLOOR_STEPS)
    floor_samples = [launch(floor, env, FLOOR_STEPS) for _ in range(runs)]
finally:
    server.terminate()
    server.wait()
for title, _ in games:
    table(title, GAME_STEPS, game_samples[title])
table("Empty window", FLOOR_STEPS, floor_samples)
PY
