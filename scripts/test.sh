#!/usr/bin/env bash
# Builds everything (game, tests, benchmarks) and runs every test.
# BUILD_DIR and extra CMake flags may be given through the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure_deps.sh
scripts/check_layers.py
scripts/check_format.sh
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_EXTRA:-}
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j"$(nproc)" ${CTEST_EXTRA:-}
