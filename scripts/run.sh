#!/usr/bin/env bash
# Installs what is missing, builds TalvimarkPro (Release, ccache when present) and starts it: the
# window when a display exists, otherwise headless on the signal generator (--headless --demo).
# Arguments given here replace that choice and go to the application as they are.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${TALVIMARK_BUILD_DIR:-$here/build-release}"
export CCACHE_BASEDIR="$here"
bash "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DTALVIMARK_BUILD_TESTS=OFF \
  -DTALVIMARK_BUILD_BENCH=OFF
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    args=()
  else
    args=(--headless --demo)
  fi
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ ! " ${args[*]:-} " =~ " --headless " ]]; then
  echo "Starting TalvimarkPro; close its window (or press Ctrl+C here) to stop it."
else
  echo "Starting TalvimarkPro without a window; press Ctrl+C to stop it (records are closed first)."
fi
exec "$build/bin/talvimarkpro" "${args[@]}"
