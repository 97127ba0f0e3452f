#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan+UBSan) and runs each for a while.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target name filter]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
filter="${2:-}"
build="$here/build-fuzz"
bash "$here/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALVIMARK_BUILD_FUZZ=ON -DTALVIMARK_BUILD_TESTS=OFF -DTALVIMARK_BUILD_BENCH=OFF
fi
cmake --build "$build" -j"${TALVIMARK_JOBS:-2}"
# Qt's script engine keeps allocations alive until exit; leaks are judged by the test suite's ASan run.
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
for fuzzer in "$build"/bin/fuzz_*; do
  name="$(basename "$fuzzer")"
  case "$name" in *"$filter"*) ;; *) continue ;; esac
  corpus="$here/fuzz-corpus/$name"
  mkdir -p "$corpus"
  # The committed seeds (valid files, packets, settings and formulas) are read as a second corpus
  # folder: libFuzzer starts from them but writes new inputs only to the first.
  seeds=()
  cmakelists="$(grep -l "talvimark_add_fuzzer($name " "$here"/fuzz/*/CMakeLists.txt || true)"
  if [ -n "$cmakelists" ] && [ -d "$(dirname "$cmakelists")/seeds" ]; then
    seeds=("$(dirname "$cmakelists")/seeds")
  fi
  echo "== $name ($seconds s)"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 5
done
