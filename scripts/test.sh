#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TALVIMARK_BUILD_DIR:-$here/build}"
bash "$here/scripts/build.sh" "$build"
cd "$build"
ctest --output-on-failure -j"${TALVIMARK_JOBS:-2}" "$@"
