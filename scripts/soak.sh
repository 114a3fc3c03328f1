#!/usr/bin/env bash
# Soak: a seeded monkey through the automation driver for FRAMES frames, the SIGKILL loop over the
# store, and RSS over menu -> level -> menu cycles. Usage: scripts/soak.sh SEED FRAMES
# BUILD_DIR (default build) picks the build; KILL_ROUNDS (default 300) and CYCLES (default 3000)
# size the other two parts (0 leaves one out). Exits non-zero on any crash, sanitizer report,
# lost write or unexpected error line.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: scripts/soak.sh SEED FRAMES" >&2
  exit 2
fi
seed="$1"
frames="$2"
build_dir="${BUILD_DIR:-build}"
kill_rounds="${KILL_ROUNDS:-300}"
cycles="${CYCLES:-3000}"
report_every=$(( frames / 10 > 1000 ? frames / 10 : 1000 ))

echo "== monkey"
python3 scripts/soak.py "$seed" "$frames" --binary "$build_dir/lockhaul" --report-every "$report_every"

if [ "$kill_rounds" -gt 0 ]; then
  echo "== kill loop"
  LOCKHAUL_KILL_ROUNDS="$kill_rounds" LOCKHAUL_KILL_SEED="$seed" \
    "$build_dir/lockhaul_tests" --gtest_brief=1 --gtest_filter='PrefsKillTest.*'
fi

if [ "$cycles" -gt 0 ]; then
  echo "== menu -> level -> menu"
  python3 scripts/soak.py "$seed" 0 --binary "$build_dir/lockhaul" --cycles "$cycles"
fi
