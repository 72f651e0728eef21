#!/usr/bin/env bash
# Start to first drawn frame: `pelmora render` of the game scene (a new process that loads the
# scene, draws one 540 x 960 frame headless and writes it as a PNG) against a bare SDL2 + GLES 3
# program doing the same with one triangle. Median wall time of RUNS runs of each, and the ratio.
#   bench/startup_vs_minimal.sh [RUNS]   (default 21)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-21}
[ -f build/bench/CMakeCache.txt ] || cmake --preset bench >/dev/null
cmake --build --preset bench --target pelmora bench_minimal_window >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen PELMORA_DATA_DIR="$tmp/data"

# The two programs take turns, so a change in the machine's load falls on both alike.
one_ms() {  # command...
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "startup_vs_minimal: failed: $*" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
median() { sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'; }
: >"$tmp/base" >"$tmp/game"
for _ in $(seq "$runs"); do
  one_ms build/bench/bench/bench_minimal_window "$tmp/minimal.png" >>"$tmp/base"
  one_ms build/bench/pelmora render --scene Scenes/Game --out "$tmp/game.png" >>"$tmp/game"
done
base=$(median <"$tmp/base")
game=$(median <"$tmp/game")
echo "start to first drawn frame (median of $runs, taking turns): game ${game} ms," \
  "minimal SDL2+GLES3 ${base} ms, ratio $(awk -v g="$game" -v b="$base" 'BEGIN {printf "%.2f", g / b}')x"
