#!/usr/bin/env bash
# The CSV tokenizer beside Python's csv module and a memchr pass, on the same generated 100 MB
# table in the same run. Prints MB/s (10^6 bytes) of each and the two ratios, and fails when
# any reader finds other record or field counts than the generator wrote.
#   bench/csv_vs_python.sh [MEGABYTES]   (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."

mb="${1:-100}"
if ! command -v python3 >/dev/null 2>&1; then
  echo "csv_vs_python: needs python3 to compare with (Debian package python3)" >&2
  exit 1
fi
bin=build/bench/bench/bench_csv
[ -f build/bench/CMakeCache.txt ] || cmake --preset bench >/dev/null
cmake --build --preset bench --target bench_csv >/dev/null

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

echo "csv_vs_python: generating ${mb} MB and timing the tokenizer and a memchr pass..."
"$bin" --csv_mb="$mb" --csv_out="$tmp/table.csv" --benchmark_repetitions=5 \
  --benchmark_out="$tmp/bench.json" --benchmark_out_format=json >"$tmp/bench.txt" 2>"$tmp/bench.err" ||
  { cat "$tmp/bench.err" "$tmp/bench.txt" >&2; exit 1; }

echo "csv_vs_python: timing python3's csv module on the same file..."
python3 - "$tmp" <<'PY'
import csv, io, json, re, sys, time

tmp = sys.argv[1]
counts = dict(re.findall(r"(\w+)=(\d+)", open(f"{tmp}/bench.txt").read().splitlines()[0]))
size, records, fields = int(counts["bytes"]), int(counts["records"]), int(counts["fields"])

medians = {}
for b in json.load(open(f"{tmp}/bench.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        medians[b["run_name"].split("/")[0]] = b
    if b.get("error_occurred"):
        sys.exit(f"csv_vs_python: {b['name']}: {b.get('error_message')}")
ours = medians["BM_CsvParser"]
if int(ours["records"]) != records or int(ours["fields"]) != fields:
    sys.exit(f"csv_vs_python: CsvParser found {ours['records']} records, {ours['fields']} fields; expected {records}, {fields}")

# Decoding is left out of Python's time, as copying the content is left out of ours: both read
# text already in memory.
text = open(f"{tmp}/table.csv", encoding="utf-8", newline="").read()
best = None
for _ in range(3):
    start = time.perf_counter()
    n_rec = n_fld = 0
    for row in csv.reader(io.StringIO(text)):
        n_rec += 1
        n_fld += len(row)
    elapsed = time.perf_counter() - start
    best = elapsed if best is None else min(best, elapsed)
if (n_rec, n_fld) != (records, fields):
    sys.exit(f"csv_vs_python: python csv found {n_rec} records, {n_fld} fields; expected {records}, {fields}")

mbps = lambda bytes_per_second: bytes_per_second / 1e6
ours_mbps = mbps(ours["bytes_per_second"])
memchr_mbps = mbps(medians["BM_MemchrPass"]["bytes_per_second"])
python_mbps = size / best / 1e6
print(f"table: {size / 1e6:.1f} MB, {records} records, {fields} fields (counts checked for every reader)")
print(f"  CsvParser (C++, one core)  {ours_mbps:9.1f} MB/s")
print(f"  memchr pass over LFs       {memchr_mbps:9.1f} MB/s")
print(f"  python3 csv module         {python_mbps:9.1f} MB/s")
print(f"  CsvParser / python csv     {ours_mbps / python_mbps:9.1f}x     (goal 10x, stretch 20x)")
print(f"  CsvParser / memchr pass    1/{memchr_mbps / ours_mbps:<8.1f}  (goal 1/25, stretch 1/10)")
PY
