#pragma once

namespace lockhaul {

/// The game's entry point: parses the command line (--headless, --script, --data-dir, --seed,
/// --frame-step), opens the stored settings, starts the first scene and runs the main loop.
/// Returns the process exit code.
int RunApp(int argc, char** argv);

}  // namespace lockhaul
