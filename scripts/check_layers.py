#!/usr/bin/env python3
"""Fails when an #include under src/ points up the layers.

The game code (src/ outside platform/) may use every part of platform/; platform/app may use the
other platform parts; those parts use platform/engine and the few neighbours listed below; engine
uses no other part; and nothing in platform/ includes the game. Prints file:line for each include
that breaks this, and exits 1 when there is any.

    scripts/check_layers.py [--root DIR]   (DIR holds src/; the project by default)
"""

import argparse
import pathlib
import re
import sys

# What each platform part may include besides itself and engine. app sits on top of them all.
PLATFORM_USES = {
    "engine": set(),
    "store": set(),
    "physics": set(),
    "ui": set(),
    "audio": set(),
    "adnet": set(),
    "render": {"ui"},  # draws the interface's widgets
    "vehicle": {"physics", "ui"},  # drives a rigid body; the driving controls are widgets
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(relative_path):
    """The part's name ('engine', 'app', ...) for a file under platform/, 'game' otherwise."""
    parts = pathlib.PurePosixPath(relative_path).parts
    if len(parts) >= 2 and parts[0] == "platform":
        return parts[1]
    return "game"


def allowed(source_layer, target_layer):
    if source_layer == "game":
        return True
    if target_layer == "game":
        return False  # platform knows nothing of the game
    if source_layer == target_layer or target_layer == "engine" or source_layer == "app":
        return True
    if target_layer == "app":
        return False
    return target_layer in PLATFORM_USES.get(source_layer, set())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent)
    root = pathlib.Path(parser.parse_args().root)
    src = root / "src"
    if not src.is_dir():
        print(f"check_layers: no src/ folder in {root}", file=sys.stderr)
        return 2
    game_folders = {p.name for p in src.iterdir() if p.is_dir() and p.name != "platform"}
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h", ".cc", ".inl") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        source_layer = layer_of(relative)
        unknown = source_layer != "game" and source_layer not in PLATFORM_USES \
            and source_layer != "app"
        with open(path, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                head = target.split("/", 1)[0]
                if head == "platform":
                    target_layer = layer_of(target)
                elif head in game_folders and "/" in target:
                    target_layer = "game"
                else:
                    continue  # a file beside this one, or a library's header
                if unknown:
                    faults.append(f"src/{relative}:{number}: platform/{source_layer} is a part "
                                  "scripts/check_layers.py does not know; say what it may use")
                    unknown = False
                if not allowed(source_layer, target_layer):
                    faults.append(f"src/{relative}:{number}: {describe(source_layer)} includes "
                                  f"{target}, which is {describe(target_layer)}: "
                                  "includes point down only")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} fault(s) in the layers", file=sys.stderr)
        return 1
    return 0


def describe(layer):
    return "game code" if layer == "game" else f"platform/{layer}"


if __name__ == "__main__":
    sys.exit(main())
