#!/usr/bin/env python3
"""A seeded monkey for the real game: drives `lockhaul --headless --script -` through the
automation driver with random taps on what `tree` shows, the back key, driving, the pause screen,
scene changes into every scene and level, the shop with coins to spend, and waits at the game's
time scale, until FRAMES frames have run. Prints what it did and what it found; the exit code is 0
only with no crash, no sanitizer report and no engine error line outside the documented answers
to nonsense listed in EXPECTED_LOG_ERRORS."""

import argparse
import collections
import os
import random
import re
import subprocess
import sys
import tempfile
import time

# Engine error lines that are the game's documented answers to what a monkey does, not faults.
EXPECTED_LOG_ERRORS = [
    # A mission scene entered by the monkey without the splash's loader and sound service
    # (scene changes by name): each call of a missing service is skipped with one line.
    re.compile(r"^\w+: no \w+ is registered; .+ skipped$"),
]

# Driver answers that refuse a monkey's nonsense (documented in the driver's reference).
EXPECTED_ANSWER_ERRORS = re.compile(
    r"^error (not active|not interactable|no object|no button|no input field|"
    r"nothing waiting|nothing on screen|reward already earned|no vehicle|timeout|"
    r"no button or toggle on )")

SANITIZER = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                       r"SUMMARY: UndefinedBehaviorSanitizer")

SCENES = ["MainMenu", "LevelSelection", "Gameplay"]
LEVELS = 15


class Game:
    def __init__(self, binary, data_dir, seed, stderr_path):
        self.stderr = open(stderr_path, "w")
        self.process = subprocess.Popen(
            [binary, "--headless", "--script", "-", "--data-dir", data_dir, "--seed", str(seed)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.stderr, text=True,
            bufsize=1, errors="replace")
        self.ended = False

    def command(self, line, block=False):
        """Sends one command; its answer line, or its block's lines for block commands."""
        try:
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            return "" if not block else []
        if not block:
            answer = self.process.stdout.readline().rstrip("\n")
            if answer.startswith("exit") or answer == "":
                # The game quit by itself (the exit dialog): the answer line comes first.
                self.ended = True
            return answer
        lines = []
        while True:
            answer = self.process.stdout.readline()
            if answer == "":
                return lines
            answer = answer.rstrip("\n")
            if answer == ".":
                return lines
            lines.append(answer)

    def alive(self):
        return not self.ended and self.process.poll() is None

    def rss_kb(self):
        try:
            with open(f"/proc/{self.process.pid}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return -1

    def finish(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
        except (BrokenPipeError, OSError):
            pass
        code = self.process.wait(timeout=600)
        self.stderr.close()
        return code


class Runs:
    """One game process after another on the same data folder: a monkey that answers Yes in the
    exit dialog ends the game, and the next start goes on from the stored settings."""

    def __init__(self, binary, work, seed):
        self.binary = binary
        self.work = work
        self.seed = seed
        self.codes = []
        self.stderr_texts = []
        self.game = None
        self.start()

    def start(self):
        index = len(self.codes)
        self.stderr_path = os.path.join(self.work, f"stderr-{index}.txt")
        self.game = Game(self.binary, os.path.join(self.work, "data"), self.seed + index,
                         self.stderr_path)

    def end(self):
        self.codes.append(self.game.finish())
        with open(self.stderr_path, errors="replace") as errors:
            self.stderr_texts.append(errors.read())


def active_paths(tree_lines):
    """Paths of the objects `tree` shows as active (their parents active too)."""
    paths = []
    stack = []  # (name, active) per depth
    for line in tree_lines:
        stripped = line.lstrip(" ")
        depth = (len(line) - len(stripped)) // 2
        inactive = stripped.endswith("(inactive)")
        name = re.sub(r" \[[^\]]*\]( \(inactive\))?$", "", stripped)
        del stack[depth:]
        parent_active = all(active for _, active in stack)
        stack.append((name, not inactive))
        if parent_active and not inactive and "/" not in name and " " not in name:
            paths.append("/".join(n for n, _ in stack))
    return paths


class Monkey:
    def __init__(self, runs, rng, frames):
        self.runs = runs
        self.rng = rng
        self.frame_budget = frames
        self.frames = 0
        self.actions = collections.Counter()
        self.answer_errors = collections.Counter()
        self.unexpected_answers = collections.Counter()
        self.log_errors = collections.Counter()
        self.unexpected_log = collections.Counter()
        self.scenes = collections.Counter()
        self.paths = []
        self.rss = []

    @property
    def game(self):
        return self.runs.game

    def send(self, kind, line, block=False):
        self.actions[kind] += 1
        answer = self.game.command(line, block)
        if not block and answer.startswith("error"):
            text = re.sub(r"\d+", "N", answer)[:90]
            if EXPECTED_ANSWER_ERRORS.match(answer):
                self.answer_errors[text] += 1
            else:
                self.unexpected_answers[f"{line[:60]} -> {text}"] += 1
        return answer

    def run_frames(self, count):
        count = max(1, min(count, self.frame_budget - self.frames))
        self.send("frames", f"frames {count}")
        self.frames += count

    def refresh_tree(self):
        self.paths = active_paths(self.send("tree", "tree", block=True))
        scene = self.send("scene", "scene")
        if scene.startswith("ok "):
            self.scenes[scene.removeprefix("ok ")] += 1

    def read_log(self):
        for line in self.send("log", "log", block=True):
            if not line.startswith("error "):
                continue
            text = line[6:]
            key = re.sub(r"\d+", "N", text)[:100]
            if any(pattern.search(text) for pattern in EXPECTED_LOG_ERRORS):
                self.log_errors[key] += 1
            else:
                self.unexpected_log[key] += 1

    def tap(self):
        if not self.paths:
            return
        favoured = [p for p in self.paths
                    if re.search(r"Pause|Resume|Restart|Next|Home|Back|Play|Start|Buy|Purchase|"
                                 r"Close|No|Level|Button", p.rsplit("/", 1)[-1])]
        pool = favoured if favoured and self.rng.random() < 0.7 else self.paths
        self.send("tap", f"click {self.rng.choice(pool)}")

    def step(self):
        roll = self.rng.random()
        if roll < 0.40:
            self.tap()
        elif roll < 0.48:
            self.send("back", "key back")
        elif roll < 0.60:
            throttle = self.rng.choice([-1, 0, 0.5, 1, 1])
            steer = round(self.rng.uniform(-1, 1), 2)
            self.send("drive", f"drive {throttle} {steer}")
        elif roll < 0.63:
            self.send("pref", f"pref set SelectedLevel int {self.rng.randrange(LEVELS)}")
            self.send("scene-change", f'call LoadingManager.LoadScene "{self.rng.choice(SCENES)}"')
        elif roll < 0.65:
            # Coins for the shop, so that purchases go through as well as fail.
            self.send("pref", f"pref set TotalCoins int {self.rng.choice([0, 150, 5000])}")
        elif roll < 0.67:
            self.send("adnet", self.rng.choice([
                "adnet primary interstitial close", "adnet primary rewarded earn",
                "adnet primary rewarded close", "adnet video end finished",
                "adnet video end skipped", "adnet primary banner fail no fill"]))
        elif roll < 0.70:
            self.send("timescale", "timescale")
            self.send("wait", f"wait {self.rng.choice([0.1, 0.5, 1])}")
            self.frames += 6
        else:
            self.run_frames(self.rng.choice([1, 2, 5, 10, 30, 60]))

    def run(self, report_every):
        start = time.time()
        self.run_frames(240)
        self.refresh_tree()
        next_report = report_every
        steps = 0
        while self.frames < self.frame_budget:
            if not self.game.alive():
                self.runs.end()
                self.runs.start()
                self.actions["restart"] += 1
                self.run_frames(240)
                self.refresh_tree()
            self.step()
            steps += 1
            if steps % 8 == 0:
                self.refresh_tree()
            if steps % 50 == 0:
                self.read_log()
            if self.frames >= next_report:
                self.rss.append((self.frames, self.game.rss_kb()))
                print(f"  frame {self.frames}: RSS {self.rss[-1][1]} kB, "
                      f"{sum(self.actions.values())} commands, {time.time() - start:.0f} s",
                      flush=True)
                next_report += report_every
        if self.game.alive():
            self.read_log()
            self.rss.append((self.frames, self.game.rss_kb()))
        self.runs.end()
        return time.time() - start


def cycles(binary, count, seed):
    """Menu -> level -> menu, `count` times in one process; RSS every tenth of the way."""
    with tempfile.TemporaryDirectory(prefix="lockhaul-cycles-") as work:
        game = Game(binary, os.path.join(work, "data"), seed, os.path.join(work, "stderr.txt"))
        game.command("wait-scene MainMenu 20")
        figures = []
        for cycle in range(count + 1):
            if cycle % max(1, count // 10) == 0:
                figures.append((cycle, game.rss_kb()))
                print(f"  cycle {cycle}: RSS {figures[-1][1]} kB", flush=True)
            if cycle == count:
                break
            game.command(f"pref set SelectedLevel int {cycle % LEVELS}")
            game.command('call LoadingManager.LoadScene "Gameplay"')
            if game.command("wait-scene Gameplay 20") != "ok":
                print(f"cycle {cycle}: the level did not start")
                return 1
            game.command("frames 2")
            game.command("click Canvas/ObjectiveScreen/Panel/Close")
            game.command("frames 10")
            game.command("click Canvas/HUD/PauseButton")
            game.command("click Canvas/PauseScreen/Panel/Home")
            if game.command("wait-scene MainMenu 20") != "ok":
                print(f"cycle {cycle}: the menu did not come back")
                return 1
            game.command("frames 2")
        code = game.finish()
    half = figures[len(figures) // 2]
    print(f"cycles {count}: RSS {figures[0][1]} kB at the start, {half[1]} kB after {half[0]}, "
          f"{figures[-1][1]} kB at the end; "
          f"{(figures[-1][1] - half[1]) * 1024 / max(1, count - half[0]):.0f} bytes a cycle in "
          f"the second half; exit code {code}")
    return code


def print_counts(title, counts, shown):
    print(f"{title}: {sum(counts.values())}")
    for text, count in counts.most_common(shown):
        print(f"  {count:6d}  {text}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("seed", type=int)
    parser.add_argument("frames", type=int)
    parser.add_argument("--binary", default="build/lockhaul")
    parser.add_argument("--report-every", type=int, default=10000)
    parser.add_argument("--cycles", type=int, default=0,
                        help="instead of the monkey: this many menu -> level -> menu cycles")
    args = parser.parse_args()
    if args.cycles:
        return cycles(args.binary, args.cycles, args.seed)

    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory(prefix="lockhaul-soak-") as work:
        print(f"soak: seed {args.seed}, {args.frames} frames, {args.binary}", flush=True)
        runs = Runs(args.binary, work, args.seed)
        monkey = Monkey(runs, rng, args.frames)
        seconds = monkey.run(args.report_every)
    stderr_text = "\n".join(runs.stderr_texts)
    codes = runs.codes

    sanitizer = [line for line in stderr_text.splitlines() if SANITIZER.search(line)]
    leaks = [line for line in stderr_text.splitlines() if "LeakSanitizer" in line]
    crashes = sum(1 for code in codes if code != 0)
    print(f"frames {monkey.frames}, commands {sum(monkey.actions.values())}, {seconds:.0f} s")
    print("commands: " + ", ".join(f"{k} {v}" for k, v in sorted(monkey.actions.items())))
    print("scenes seen: " + ", ".join(f"{k} {v}" for k, v in sorted(monkey.scenes.items())))
    print(f"game runs {len(codes)} (exit codes {sorted(set(codes))}); crashes {crashes}; "
          f"sanitizer reports {len(sanitizer)}; leak reports {len(leaks)}")
    if monkey.rss:
        warm = monkey.rss[min(1, len(monkey.rss) - 1)]
        print(f"RSS: first {monkey.rss[0][1]} kB at frame {monkey.rss[0][0]}, "
              f"{warm[1]} kB at frame {warm[0]}, last {monkey.rss[-1][1]} kB at frame "
              f"{monkey.rss[-1][0]}")
    print_counts("refused commands (documented answers to nonsense)", monkey.answer_errors, 12)
    print_counts("documented engine error lines", monkey.log_errors, 12)
    print_counts("unexpected error answers", monkey.unexpected_answers, 20)
    print_counts("unexpected engine error lines", monkey.unexpected_log, 20)
    for line in sanitizer[:20]:
        print("  " + line)
    failed = crashes or sanitizer or monkey.unexpected_log or monkey.unexpected_answers
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
