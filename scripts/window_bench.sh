#!/usr/bin/env bash
# Frame rates of the windowed game on a machine without a GPU: level 15 (the busiest) at
# 1280x720 under a virtual X display (Xvfb) with Mesa's software OpenGL ES (llvmpipe), the
# mission autopilot driving, at each quality level. Each level runs in a fresh process, so the
# peak memory is that level's. Prints one table row per quality level:
#   fps median and 1 % low (wall time per frame), mean draw calls (all; the shadow pass's and the
#   interface's shares), mean triangles (all; the shadow pass's share), state changes, the mean CPU milliseconds a frame of the
#   thread that runs it (the game, and the GL driver's vertex work and binning: software GL
#   shades pixels on threads of its own, so a frame near this figure is bound by it), GPU
#   memory, peak resident memory of the process; then the CPU milliseconds a frame of all its
#   threads (the whole frame's work, however many cores share it).
# BUILD_DIR, FRAMES (measured frames, default 900) and QUALITIES (default "1 2 3", the levels
# the settings offer) may be set. With CENSUS=1 each level's last frame is also broken down
# (render-census: triangles per pass, by distance and by member size, and what the merged chunks
# left out) and printed after the table; MEMORY_DETAIL=1 samples the resident memory every 100 ms
# (scripts/memory_sample.py) and prints under each row when its peak came and what held it.
# The game runs its script at a fixed step as fast as it draws; the frame rate is wall time per
# drawn frame. On a shared machine, run it more than once.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
frames="${FRAMES:-900}"
qualities="${QUALITIES:-1 2 3}"
if [[ ! -x "$build_dir/lockhaul" ]]; then
  scripts/ensure_deps.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
  cmake --build "$build_dir" --target lockhaul
fi
work="$(mktemp -d)"
census_command=""
if [[ "${CENSUS:-0}" == 1 ]]; then
  census_command="render-census"
fi
censuses=()
trap 'rm -rf "$work"' EXIT

printf '%-8s %8s %8s %7s %7s %7s %9s %10s %7s %9s %7s %8s %7s\n' quality fps_med fps_1% draws shadow ui \
  triangles shadow_tris states thread_ms gpu_mb rss_mb cpu_ms
for quality in $qualities; do
  rm -rf "$work/data"
  mkdir -p "$work/data"
  cat >"$work/script.txt" <<SCRIPT
adnet mode manual
pref set SelectedLevel int 14
wait-scene MainMenu 30
frames 2
call Canvas/GraphicsSettingDialogue:MainmenuSettingsHandler.QualitySettingsFunctions $quality
call LoadingManager.LoadScene "Gameplay"
wait-scene Gameplay 30
frames 30
click Canvas/ObjectiveScreen/Panel/Close
autopilot on
frames 120
render-stats reset
frames $frames
quality
render-stats
${census_command}
quit
SCRIPT
  sampler=()
  if [[ "${MEMORY_DETAIL:-0}" == 1 ]]; then
    sampler=(python3 scripts/memory_sample.py "$work/memory.txt" --)
  fi
  answers="$(LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x720x24" \
    "${sampler[@]}" "$build_dir/lockhaul" --seed 7 --script "$work/script.txt" --data-dir "$work/data" \
    2>"$work/stderr.txt")" || { cat "$work/stderr.txt" >&2; echo "$answers" >&2; exit 1; }
  stats="$(grep -o '{"frames".*}' <<<"$answers" | tail -1)"
  level="$(grep -E '^ok [0-9]+$' <<<"$answers" | tail -1 | cut -d' ' -f2)"
  if [[ -z "$stats" || "$level" != "$quality" ]]; then
    echo "quality $quality: no figures (quality answered '$level')" >&2
    echo "$answers" >&2
    exit 1
  fi
  if [[ -n "$census_command" ]]; then
    censuses+=("$quality $(grep -o '{"mainDraws".*}' <<<"$answers" | tail -1)")
  fi
  python3 - "$quality" "$stats" <<'PY'
import json, sys
q, s = sys.argv[1], json.loads(sys.argv[2])
print(f"{q:<8} {s['medianFps']:8.1f} {s['lowFps']:8.1f} {s['drawCalls']:7.0f} "
      f"{s['shadowDrawCalls']:7.0f} {s.get('uiDrawCalls', 0):7.0f} {s['triangles']:9.0f} "
      f"{s.get('shadowTriangles', 0):10.0f} {s['stateChanges']:7.0f} "
      f"{s.get('threadMs', 0):9.2f} {s['gpuMb']:7.1f} {s['peakRssMb']:8.1f} {s.get('processMs', 0):7.1f}")
PY
  if [[ -f "$work/memory.txt" ]]; then
    sed 's/^/         /' "$work/memory.txt"
    rm -f "$work/memory.txt"
  fi
done
for census in "${censuses[@]}"; do
  echo "census quality $census"
done
