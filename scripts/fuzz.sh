#!/usr/bin/env bash
# Runs the libFuzzer targets under AddressSanitizer and UBSan, built by clang in a folder of their
# own (build-fuzz; the normal build is not touched):
#   scripts/fuzz.sh TARGET SECONDS   one target, e.g. scripts/fuzz.sh scene_file 60
#   scripts/fuzz.sh all SECONDS      every target in turn, SECONDS each
# A target is fuzz/TARGET_fuzzer.cpp; its seeds are fuzz/corpus/TARGET/ (committed, small) and its
# dictionary fuzz/TARGET.dict when there is one. What a run adds to the corpus stays in
# build-fuzz/corpus/TARGET. A crash, a sanitizer report or a leak fails the run and leaves the
# input in build-fuzz/crashes/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 TARGET|all SECONDS" >&2
  exit 2
fi
scripts/ensure_deps.sh
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  # -O1 with line tables only, as fuzzing builds usually are: a fraction of the compile time of a
  # full debug build, and stack traces still name the lines. FUZZ_OPT=-O0 compiles in about 60 %
  # of the time, for CI's few seconds a target, where throughput matters less than the build.
  CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="${FUZZ_OPT:--O1} -gline-tables-only" \
    -DLOCKHAUL_FUZZ=ON -DLOCKHAUL_SANITIZE=ON -DLOCKHAUL_BENCH=OFF
fi

targets=()
if [ "$1" = all ]; then
  for source in fuzz/*_fuzzer.cpp; do
    name="$(basename "$source" .cpp)"
    targets+=("${name%_fuzzer}")
  done
else
  [ -f "fuzz/$1_fuzzer.cpp" ] || { echo "no fuzz target '$1' (fuzz/$1_fuzzer.cpp)" >&2; exit 2; }
  targets=("$1")
fi
cmake --build "$build_dir" --target "${targets[@]/%/_fuzzer}"

export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in "${targets[@]}"; do
  corpus="$build_dir/corpus/$target"
  crashes="$build_dir/crashes/$target"
  log="$build_dir/fuzz-$target.log"
  mkdir -p "$corpus" "$crashes"
  options=(-max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$crashes/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  echo "fuzz $target: $2 s"
  if ! "$build_dir/${target}_fuzzer" "${options[@]}" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz $target FAILED (log: $log, input in $crashes/)" >&2
    exit 1
  fi
  # The last coverage line and the totals: executions, executions per second, coverage.
  grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE)' "$log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
done
