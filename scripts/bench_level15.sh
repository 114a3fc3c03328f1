#!/usr/bin/env bash
# Level-15 frame against the bare Bullet floor, and the frame cost by traffic, pinned to one core.
#   scripts/bench_level15.sh [core] [extra benchmark flags...]
# Builds lockhaul_bench in ${BUILD_DIR:-build} first (configure it in Release or RelWithDebInfo).
set -euo pipefail
cd "$(dirname "$0")/.."
core="${1:-2}"
shift || true
build="${BUILD_DIR:-build}"
cmake --build "$build" -j6 --target lockhaul_bench
exec taskset -c "$core" "$build/lockhaul_bench" \
    --benchmark_filter='^Level15(Ratios|Traffic)' "$@"
