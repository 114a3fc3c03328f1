#pragma once

namespace lockhaul {

/// The game's entry point: parses the command line (--headless, --script, --data-dir, --seed,
/// --frame-step, --frames, --window-size), opens the stored settings and runs the headless or the
/// windowed backend. Returns the process exit code.
int RunApp(int argc, char** argv);

}  // namespace lockhaul
