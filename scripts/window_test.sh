#!/usr/bin/env bash
# The windowed game on a machine without a GPU or a screen: a virtual X display (Xvfb) and
# Mesa's software OpenGL ES run the renderer's picture tests and the splash-to-mission flow.
# Screenshots of each screen are kept in $BUILD_DIR/window-screenshots (CI artifacts), and of
# every screen at a phone's 16:9 and 20:9 in $BUILD_DIR/window-screens.
# BUILD_DIR and extra CMake flags may be given through the environment, as for scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_EXTRA:-}
cmake --build "$build_dir" --target lockhaul lockhaul_tests
LOCKHAUL_WINDOW_TESTS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  "$build_dir/lockhaul_tests" --gtest_filter='WindowRender*:WindowFlow*'
echo "Screenshots: $build_dir/window-screenshots, every screen at two shapes: $build_dir/window-screens"
