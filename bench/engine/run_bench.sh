#!/usr/bin/env bash
# The engine's benchmarks, in one run:
#  1. bench_engine (the whole per-block pipeline with recording) beside peer_pipeline.py (the same
#     work with NumPy/SciPy), for the three devices, twice: records on tmpfs (the processing
#     alone) and on the disk under /tmp (adds the file system's own work);
#  2. bench_engine_latency: block arrival to newDeredoDataResult at 21 ch x 250 Hz;
#  3. bench_engine_memory: four engines recording (EDF and TMD) over a simulated hour;
#  4. bench_formula_memory: resident growth and time of 100 000 custom formula evaluations.
# Throughput and latency run with the TMD table on (as the application records) and off (its share).
# Throughput is wall-clock time on one core; the last column compares CPU time instead, which a
# machine busy with other work disturbs less (but it leaves out the waits for fdatasync).
# Usage: bench/engine/run_bench.sh [build-dir]   (builds the three programs)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" -j1 --target bench_engine bench_engine_latency bench_engine_memory bench_formula_memory >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
peer="$here/bench/engine/peer_pipeline.py"
ram=/dev/shm
[ -d "$ram" ] && [ -w "$ram" ] || ram="$work"

for folder in "$ram" "${TMPDIR:-/tmp}"; do
  echo "== throughput, records in $folder (real time on one core; ours and the peer in the same run)"
  TALVIMARK_BENCH_DIR="$folder" "$build/bin/bench_engine" --benchmark_min_time=2 --benchmark_color=false \
    --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null
  : >"$work/peer.jsonl"
  for label in 8ch_125Hz 21ch_250Hz 1ch_1000Hz; do
    /usr/bin/python3 "$peer" "$label" 60 "$folder" >>"$work/peer.jsonl"
    /usr/bin/python3 "$peer" "$label" 60 "$folder" --no-tmd >>"$work/peer.jsonl"
  done
  /usr/bin/python3 - "$work/ours.json" "$work/peer.jsonl" <<'PY'
import json, sys
ours = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    variant, label = b["name"].split("/")[:2]
    ours[(label, variant == "BM_EnginePipeline")] = b
peers = [json.loads(line) for line in open(sys.argv[2])]
print(f"{'device':12} {'record':9} {'ours x real time':>17} {'us/block':>9} {'peer x real time':>17} "
      f"{'ours/peer':>10} {'ours x rt (CPU)':>16} {'ours/peer (CPU)':>16}")
for p in peers:
    o = ours[(p["label"], p["tmd"])]
    ours_cpu = o["x_realtime"] * o["real_time"] / o["cpu_time"]
    print(f"{p['label']:12} {'EDF+TMD' if p['tmd'] else 'EDF only':9} {o['x_realtime']:17.0f} "
          f"{o['real_time']:9.1f} {p['x_realtime']:17.1f} {o['x_realtime'] / p['x_realtime']:10.1f} "
          f"{ours_cpu:16.0f} {ours_cpu / p['x_realtime_cpu']:16.1f}")
PY
done

for folder in "$ram" "${TMPDIR:-/tmp}"; do
  for tmd in "" --no-tmd; do
    echo "== latency, records in $folder ${tmd}"
    TALVIMARK_BENCH_DIR="$folder" "$build/bin/bench_engine_latency" 21ch_250Hz 1500 $tmd
  done
done

echo "== memory, records in ${TMPDIR:-/tmp}"
TALVIMARK_BENCH_DIR="${TMPDIR:-/tmp}" "$build/bin/bench_engine_memory" 60

echo "== custom formula evaluations"
"$build/bin/bench_formula_memory" 100000
