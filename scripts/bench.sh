#!/usr/bin/env bash
# Builds and runs every benchmark, one after another, and prints their ratios against the peers.
# Run on a quiet machine: the figures are wall-clock rates on one core.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TALVIMARK_BUILD_DIR:-$here/build}"
bash "$here/scripts/build.sh" "$build"
for b in bench_filters bench_spectrum bench_bledecoders bench_settings bench_jsonsamplewriter; do
  echo "== $b"
  "$build/bin/$b" --benchmark_min_time=0.5 --benchmark_color=false "$@"
done
echo "== EDF reader (one-hour 21-channel 250 Hz BDF+)"
bash "$here/bench/files/run_bench.sh" "$build"
echo "== engine (throughput against a SciPy peer, latency, memory of four engines)"; bash "$here/bench/engine/run_bench.sh" "$build"
echo "== HTTP (/hello and FilteredData against nginx)"; bash "$here/bench/http/run_bench.sh" "$build"
echo "== WebSocket (round trip, push latency, a paced HTTP flood)"
/usr/bin/python3 "$here/bench/api/run_bench.py" --server "$build/bin/bench_pushserver"
echo "== mental-state training and classification"; "$build/bin/bench_recognition"
echo "== application start-up"; "$build/bin/bench_appstart"
echo "== trace views and the main window under Xvfb"
bash "$here/bench/ui/run_bench.sh" "$build" --seconds 20
bash "$here/bench/app/window/run_bench.sh" "$build" --seconds 20
