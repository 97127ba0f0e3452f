#!/usr/bin/env bash
# Reads a one-hour, 21-channel, 250 Hz BDF+ recording (made by talvimark-file write) into floats
# three ways in one run: EDFReader (ours), the raw bytes from the page cache (the limit) and
# MNE-Python's read_raw_bdf(preload=True) (the peer). Prints the times and both ratios.
# Usage: bench/files/run_bench.sh [build-dir]   (builds bench_edfreader and talvimark-file)
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" -j1 --target bench_edfreader talvimark-file >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/hour.bdf"
"$build/bin/talvimark-file" write "$file" --channels 21 --rate 250 --seconds 3600 --signal random
echo "file: $(stat -c %s "$file") bytes"
cat "$file" >/dev/null # into the page cache

TALVIMARK_BENCH_FILE="$file" "$build/bin/bench_edfreader" --benchmark_format=json >"$work/ours.json"

/usr/bin/python3 - "$file" "$work/ours.json" <<'PY'
import json, sys, time, warnings
import mne
path, ours = sys.argv[1], sys.argv[2]
warnings.simplefilter("ignore")
times = []
for _ in range(3):
    t = time.perf_counter()
    raw = mne.io.read_raw_bdf(path, preload=True, verbose="error")
    data = raw.get_data()
    times.append(time.perf_counter() - t)
mne_ms = min(times) * 1000
res = {b["name"]: b["real_time"] for b in json.load(open(ours))["benchmarks"]}
raw_ms = res["BM_RawRead/min_time:2.000"]
our_ms = res["BM_EDFReaderFloats/min_time:2.000"]
print(f"raw read (page cache): {raw_ms:9.1f} ms")
print(f"EDFReader to floats:   {our_ms:9.1f} ms")
print(f"MNE read_raw_bdf:      {mne_ms:9.1f} ms (best of 3, preload, {data.shape[0]} x {data.shape[1]})")
print(f"ours / raw speed:      {raw_ms / our_ms:9.3f}  (1.0 = as fast as reading the bytes)")
print(f"ours vs MNE speed:     {mne_ms / our_ms:9.2f} x faster")
PY
