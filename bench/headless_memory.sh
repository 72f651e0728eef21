#!/usr/bin/env bash
# Peak memory of headless play: RUNS identical runs of `pelmora --headless --autoplay --levels 3`
# (each with its own empty data folder, so no real progress is read or written), the peak
# resident set size of each from /usr/bin/time, then min, max and max/min. Fails when the
# spread is over 1.3x or the largest peak is over the limit.
#   bench/headless_memory.sh [RUNS] [LIMIT_MB]   (defaults 10 and 160)
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-10}"
limit_mb="${2:-160}"
name=headless_memory
source bench/shared/release-pelmora.sh

peaks=()
for i in $(seq 1 "$runs"); do
  mkdir "$tmp/data$i"
  if ! PELMORA_DATA_DIR="$tmp/data$i" /usr/bin/time -f '%M %e' -o "$tmp/time$i" \
      "$bin" --headless --autoplay --levels 3 >"$tmp/out$i" 2>"$tmp/err$i"; then
    echo "headless_memory: run $i failed:" >&2
    cat "$tmp/err$i" "$tmp/out$i" >&2
    exit 1
  fi
  read -r kb seconds <"$tmp/time$i"
  peaks+=("$kb")
  awk -v i="$i" -v n="$runs" -v kb="$kb" -v s="$seconds" \
    'BEGIN { printf "headless_memory: run %2d of %d: peak RSS %6.1f MB, %5.1f s\n", i, n, kb / 1024, s }'
done

printf '%s\n' "${peaks[@]}" | python3 -c '
import sys
limit = float(sys.argv[1])
kb = [int(line) for line in sys.stdin if line.strip()]
lo, hi = min(kb) / 1024, max(kb) / 1024
ratio = hi / lo
print(f"headless_memory: peak RSS min {lo:.1f} MB, max {hi:.1f} MB, max/min {ratio:.2f} "
      f"(limits: max/min 1.30, max {limit:.0f} MB)")
problems = []
if ratio > 1.3:
    problems.append(f"max/min {ratio:.2f} is over 1.30")
if hi > limit:
    problems.append(f"max {hi:.1f} MB is over {limit:.0f} MB")
if problems:
    sys.exit("headless_memory: FAIL: " + "; ".join(problems))
print("headless_memory: ok")
' "$limit_mb"
