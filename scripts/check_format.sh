#!/usr/bin/env bash
# Fails when a C++ file of ours differs from what clang-format makes of it (.clang-format at the
# top), naming the files. `scripts/check_format.sh --fix` rewrites them instead.
# Formatting rules differ between clang-format releases, so the version is pinned to the one
# Debian's clang-format package installs (14); scripts/ensure_deps.sh installs it.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${CLANG_FORMAT:-clang-format-14}"
command -v "$formatter" >/dev/null || { echo "check_format: $formatter not found" >&2; exit 2; }
folders=(src tests tools bench fuzz)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.hpp}")
else
  mapfile -t files < <(find "${folders[@]}" -name '*.cpp' -o -name '*.hpp' | sort)
fi
if [ "${1:-}" = --fix ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 "$formatter" -i
  exit 0
fi
# One clang-format per file, in parallel; each prints the name of a file it would change.
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -I{} \
  sh -c '"$0" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' "$formatter" {})
if ((${#unformatted[@]})); then
  printf 'not formatted (run scripts/check_format.sh --fix): %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files formatted"
