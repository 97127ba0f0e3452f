#!/usr/bin/env bash
# Builds and runs every benchmark, one after another, and prints their ratios against the peers.
# Run on a quiet machine: the figures are wall-clock rates on one core.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TALVIMARK_BUILD_DIR:-$here/build}"
bash "$here/scripts/build.sh" "$build"
for b in bench_filters bench_spectrum bench_bledecoders bench_settings; do
  echo "== $b"
  "$build/bin/$b" --benchmark_min_time=0.5 --benchmark_color=false "$@"
done
echo "== EDF reader (one-hour 21-channel 250 Hz BDF+)"
bash "$here/bench/files/run_bench.sh" "$build"
echo "== engine (throughput against a SciPy peer, latency, memory of four engines)"; bash "$here/bench/engine/run_bench.sh" "$build"
