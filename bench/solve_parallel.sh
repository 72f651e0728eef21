#!/usr/bin/env bash
# The level solver on one thread and on every core: `pelmora solve --levels LEVELS` with -j 1 and
# with the default number of jobs, each timed by /usr/bin/time (wall, CPU, system time, minor
# page faults, peak RSS), with the load average before each run (the machine may be shared).
# Fails when the two print different lines (the summary's seconds aside) or when the parallel
# run takes more than MAX_RATIO of the single-threaded wall time.
#   bench/solve_parallel.sh [LEVELS] [MAX_RATIO]   (defaults 0-999 and 0.1667: 6x on a 15-core machine)
set -euo pipefail
cd "$(dirname "$0")/.."

levels="${1:-0-999}"
max_ratio="${2:-0.1667}"
name=solve_parallel
source bench/shared/release-pelmora.sh

for jobs in 1 default; do
  args=(solve --levels "$levels")
  [ "$jobs" = default ] || args+=(-j "$jobs")
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  status=0
  /usr/bin/time -f '%e %U %S %R %M' -o "$tmp/time-$jobs" "$bin" "${args[@]}" >"$tmp/out-$jobs" 2>"$tmp/err-$jobs" ||
    status=$?
  if [ "$status" -gt 1 ]; then  # 1: some level cannot be won, still a finished run
    echo "solve_parallel: -j $jobs failed:" >&2
    cat "$tmp/err-$jobs" >&2
    exit 1
  fi
  read -r wall user sys faults kb <"$tmp/time-$jobs"
  echo "$wall" >"$tmp/wall-$jobs"
  awk -v j="$jobs" -v w="$wall" -v u="$user" -v s="$sys" -v f="$faults" -v kb="$kb" -v l="$load" \
    'BEGIN { printf "solve_parallel: -j %-7s %6.2f s wall, %6.2f s CPU (%5.2f s system), %7d minor faults, peak RSS %6.1f MB, load %s\n", j, w, u + s, s, f, kb / 1024, l }'
done

untimed() { sed -E 's/, [0-9.]+ s, /, /' "$1"; }
if ! diff <(untimed "$tmp/out-1") <(untimed "$tmp/out-default") >"$tmp/diff"; then
  echo "solve_parallel: FAIL: -j 1 and the default print different lines:" >&2
  head -20 "$tmp/diff" >&2
  exit 1
fi
python3 -c '
import sys
one, many, limit = (float(x) for x in sys.argv[1:])
ratio = many / one
print(f"solve_parallel: same lines; wall time ratio {ratio:.2f} (limit {limit:.2f})")
if ratio > limit:
    sys.exit(f"solve_parallel: FAIL: ratio {ratio:.2f} is over {limit:.2f}")
' "$(cat "$tmp/wall-1")" "$(cat "$tmp/wall-default")" "$max_ratio"
