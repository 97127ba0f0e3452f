#!/usr/bin/env bash
# Installs what is missing, configures and builds TalvimarkPro.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
shift || true
bash "$here/scripts/install-deps.sh"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
# Configure every time (it is quick): layers are added by folder, and a new folder is only seen
# by a fresh configure.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" "${generator[@]}" "$@"
else
  cmake -S "$here" -B "$build" "$@" >/dev/null
fi
cmake --build "$build" -j"${TALVIMARK_JOBS:-2}"
