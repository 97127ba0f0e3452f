#!/usr/bin/env bash
# Screenshots of the window for the documentation: every page, and the device page with the
# signal generator running, on Xvfb (1600x1000 at 96 dpi) so that they look the same on every
# machine. Builds the screenshot test and writes docs/screenshots/*.png (device.png, settings.png,
# ...). Usage: scripts/screenshots.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="$root/docs/screenshots"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" -j2 --target tst_windowscreens
mkdir -p "$out"
# Qt WebEngine (the records page) refuses its sandbox as root and has no GPU under Xvfb.
TALVIMARK_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb \
  QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" "$build/bin/tst_windowscreens"
echo "screenshots in $out:"
ls "$out"
