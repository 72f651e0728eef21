#!/usr/bin/env bash
# Start to first drawn frame: `pelmora render` of the game scene (a new process that loads the
# scene, draws one 540 x 960 frame headless and writes it as a PNG) against a bare SDL2 + GLES 3
# program doing the same with one triangle. Two starts of each are timed in every round, taking
# turns so that a change in the machine's load falls on both alike:
#   cold  Mesa's shader cache off (MESA_SHADER_CACHE_DISABLE=true): every shader compiled anew
#   warm  Mesa's shader cache filled by earlier starts (a cache folder of this run's own)
# and a third start of the game, cold with its shaders optimised as a playing game's are (the
# one-frame render otherwise asks the software rasteriser not to optimise them).
# Prints min / median / max over the rounds of the per-round ratio game / minimal, and `uptime`
# before and after. Beside them, the browser's first frame (web/tests/first-frame.mjs: the page of
# build/web in headless Chromium, navigation to a frame read back) against the minimal program,
# in rounds of their own; skipped, saying why, without the browser build, Chromium or Node.
#   bench/startup_vs_minimal.sh [ROUNDS]   (default 21)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-21}
[ -f build/bench/CMakeCache.txt ] || cmake --preset bench >/dev/null
cmake --build --preset bench --target pelmora bench_minimal_window >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=offscreen PELMORA_DATA_DIR="$tmp/data" MESA_SHADER_CACHE_DIR="$tmp/mesa-cache"
game=(build/bench/pelmora render --scene Scenes/Game --out "$tmp/game.png")
minimal=(build/bench/bench/bench_minimal_window "$tmp/minimal.png")

one_us() {  # command...: wall time in microseconds
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "startup_vs_minimal: failed: $*" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
cold() { MESA_SHADER_CACHE_DISABLE=true one_us "$@"; }
# The one-frame render asks llvmpipe for unoptimised shaders unless GALLIVM_PERF is set; set empty,
# it compiles them as the game's own start (many frames) does.
cold_optimised() { GALLIVM_PERF= MESA_SHADER_CACHE_DISABLE=true one_us "$@"; }
warm() { MESA_SHADER_CACHE_DISABLE=false one_us "$@"; }

echo "uptime before: $(uptime)"
# Fills the warm cache (and the page cache) before anything is timed.
warm "${game[@]}" >/dev/null
warm "${minimal[@]}" >/dev/null
: >"$tmp/rounds"
for _ in $(seq "$rounds"); do
  echo "$(cold "${minimal[@]}") $(cold "${game[@]}") $(warm "${minimal[@]}") $(warm "${game[@]}")" \
    "$(cold_optimised "${game[@]}")" >>"$tmp/rounds"
done
echo "uptime after:  $(uptime)"

# stats COLUMN_BASE COLUMN_GAME: min / median / max of the per-round ratios, and median times.
stats() {
  awk -v b="$1" -v g="$2" '{ r[NR] = $g / $b; bt[NR] = $b; gt[NR] = $g }
    function med(a, n,   i, j, t) {
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j] < a[j - 1]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return a[int((n + 1) / 2)]
    }
    END { m = med(r, NR); printf "%.2f / %.2f / %.2fx (game %.1f ms, minimal %.1f ms, medians)",
          r[1], m, r[NR], med(gt, NR) / 1000, med(bt, NR) / 1000 }' "$tmp/rounds"
}
echo "start to first drawn frame, game / minimal SDL2+GLES3, min / median / max of $rounds rounds:"
echo "  cold (shader cache off): $(stats 1 2)"
echo "  warm (shader cache filled): $(stats 3 4)"
echo "  cold, shaders optimised as in play (GALLIVM_PERF set empty): $(stats 1 5)"

# browser_skip: why the browser figure cannot be taken here; empty when it can.
browser_skip() {
  [ -f build/web/index.html ] || { echo "build/web is missing (make web builds it)"; return; }
  command -v node >/dev/null || { echo "node is not on PATH (scripts/install-deps --web)"; return; }
  command -v chromium >/dev/null || command -v chromium-browser >/dev/null ||
    { echo "chromium is not on PATH (scripts/install-deps --web)"; return; }
  [ -d build/web-node/node_modules/playwright-core ] ||
    { echo "playwright-core is not installed in build/web-node (make web installs it)"; return; }
}
skip=$(browser_skip)
if [ -n "$skip" ]; then
  echo "  browser: skipped: $skip"
elif ! MESA_SHADER_CACHE_DISABLE=false node web/tests/first-frame.mjs "$rounds" "${minimal[@]}" 2>"$tmp/browser.err"; then
  echo "  browser: skipped: the page did not reach its first frame: $(tail -n 1 "$tmp/browser.err")"
fi
