#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
# Usage: scripts/test.sh [--tsan|--asan] [ctest arguments...]
#   --tsan  builds the tests with ThreadSanitizer into build-tsan (or $TALVIMARK_TSAN_BUILD_DIR)
#           and runs them there; tests/tsan.supp only silences the uninstrumented libraries.
#   --asan  the same with AddressSanitizer and UndefinedBehaviorSanitizer, into build-asan (or
#           $TALVIMARK_ASAN_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--tsan" ]; then
  shift
  build="${TALVIMARK_TSAN_BUILD_DIR:-$here/build-tsan}"
  bash "$here/scripts/build.sh" "$build" -DTALVIMARK_TSAN=ON -DTALVIMARK_BUILD_BENCH=OFF
elif [ "${1:-}" = "--asan" ]; then
  shift
  build="${TALVIMARK_ASAN_BUILD_DIR:-$here/build-asan}"
  bash "$here/scripts/build.sh" "$build" -DTALVIMARK_SANITIZE=ON -DTALVIMARK_BUILD_BENCH=OFF
else
  build="${TALVIMARK_BUILD_DIR:-$here/build}"
  bash "$here/scripts/build.sh" "$build"
fi
cd "$build"
ctest --output-on-failure -j"${TALVIMARK_JOBS:-2}" "$@"
