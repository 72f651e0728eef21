#!/usr/bin/env bash
# The developer loop: a clean debug build (the one `make test` starts with) of a base commit and
# of this working tree, taking turns round by round so that a change in the machine's load falls
# on both alike, each with ccache off and in a build folder of its own. Prints the CPU seconds
# (user + system of every compiler and linker) and the wall time of each build, the per-round
# ratios working tree / base (min / median / max over the rounds), then the wall time of a clean
# `make test` of the working tree on two cores (taskset -c 0,1), with `uptime` before and after.
#   bench/build_times.sh [ROUNDS]   (default 1)
# Environment: BASE (default 993c841, the main branch before the build was sped up), JOBS (build
# jobs, default 4), MAKE_TEST=0 to leave out the two-core `make test`.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-1}
base=${BASE:-993c841}
jobs=${JOBS:-4}
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "build_times: ROUNDS must be a whole number of 1 or more, not '$rounds'" >&2; exit 2; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "build_times: JOBS must be a whole number of 1 or more, not '$jobs'" >&2; exit 2; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-build-times.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
# Nothing cached: no compiler launcher, and ccache off should one be set in the cache anyway.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

have_base=1
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null 2>&1; then
  echo "build_times: the base commit $base is not in this clone (a shallow clone? git fetch --unshallow);" \
    "only the working tree is measured" >&2
  have_base=0
else
  mkdir "$tmp/base-src"
  git archive "$base" | tar -x -C "$tmp/base-src"
fi

# clean_build NAME SOURCE: configures and builds SOURCE's debug tree from nothing; prints
# "<cpu seconds> <wall seconds>" of the build (configuring is not counted).
clean_build() {
  local name=$1 src=$2 dir="$tmp/build-$1" t
  rm -rf "$dir"
  cmake -S "$src" -B "$dir" --preset debug >"$tmp/$name.log" 2>&1 ||
    { echo "build_times: configuring $name failed, see below" >&2; tail -20 "$tmp/$name.log" >&2; exit 1; }
  t=$( { TIMEFORMAT='%R %U %S'; time cmake --build "$dir" -j "$jobs" >>"$tmp/$name.log" 2>&1; } 2>&1) ||
    { echo "build_times: building $name failed, see below" >&2; tail -20 "$tmp/$name.log" >&2; exit 1; }
  rm -rf "$dir"
  awk '{ printf "%.1f %.1f\n", $2 + $3, $1 }' <<<"$t"
}

echo "uptime before: $(uptime)"
if [ $have_base -eq 1 ]; then
  echo "clean debug build, $jobs jobs, ccache off: base $base against the working tree"
else
  echo "clean debug build, $jobs jobs, ccache off: the working tree"
fi
: >"$tmp/rounds"
for round in $(seq "$rounds"); do
  if [ $have_base -eq 1 ] && [ $((round % 2)) -eq 1 ]; then
    b=$(clean_build base "$tmp/base-src"); w=$(clean_build work "$PWD")
  elif [ $have_base -eq 1 ]; then
    w=$(clean_build work "$PWD"); b=$(clean_build base "$tmp/base-src")
  else
    b="0 0"; w=$(clean_build work "$PWD")
  fi
  echo "$b $w" >>"$tmp/rounds"
  read -r bc bw wc ww <<<"$b $w"
  if [ $have_base -eq 1 ]; then
    printf "  round %d: base %.1f CPU-s %.1f s wall; working tree %.1f CPU-s %.1f s wall\n" "$round" "$bc" "$bw" "$wc" "$ww"
  else
    printf "  round %d: working tree %.1f CPU-s %.1f s wall\n" "$round" "$wc" "$ww"
  fi
done

# stats COLUMN_BASE COLUMN_WORK: min / median / max of the per-round ratios work / base.
stats() {
  awk -v b="$1" -v w="$2" '{ r[NR] = $w / $b }
    END {
      for (i = 2; i <= NR; ++i) for (j = i; j > 1 && r[j] < r[j - 1]; --j) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
      printf "%.2f / %.2f / %.2f", r[1], r[int((NR + 1) / 2)], r[NR]
    }' "$tmp/rounds"
}
if [ $have_base -eq 1 ]; then
  echo "working tree / base, min / median / max of $rounds round(s):"
  echo "  build CPU time: $(stats 1 3)"
  echo "  build wall time: $(stats 2 4)"
fi

if [ "${MAKE_TEST:-1}" != 0 ]; then
  if ! command -v taskset >/dev/null 2>&1 || ! taskset -c 0,1 true 2>/dev/null; then
    echo "build_times: cannot run on cores 0 and 1 (taskset -c 0,1), so no two-core make test" >&2
  else
    # What `make test` does, from an empty build folder, on two cores (nproc then says 2).
    dir="$tmp/build-make-test"
    t=$( { TIMEFORMAT='%R'; time taskset -c 0,1 bash -c '
        cmake -S . -B "$1" --preset debug >/dev/null &&
        cmake --build "$1" &&
        ctest --test-dir "$1" --output-on-failure -j "$(nproc)"' _ "$dir" >"$tmp/make-test.log" 2>&1; } 2>&1) ||
      { echo "build_times: the two-core make test failed, see below" >&2; tail -30 "$tmp/make-test.log" >&2; exit 1; }
    echo "clean make test of the working tree on 2 cores (taskset -c 0,1): $(printf '%.0f' "$t") s wall" \
      "($(grep -Eo '[0-9]+% tests passed.*' "$tmp/make-test.log" | tail -1))"
  fi
fi
echo "uptime after:  $(uptime)"
