#!/usr/bin/env bash
# The main window's CPU cost under Xvfb (software rendering, fixed 1920x1080 screen at 96 dpi):
# four generator engines of 21 channels at 250 Hz, then one of 8 channels at 125 Hz, each for
# 60 s. Extra arguments (e.g. "--seconds 20") go to both runs.
set -euo pipefail
build="${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build}"
shift || true
run() { xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" env QT_QPA_PLATFORM=xcb "$build/bin/bench_window" "$@"; }
run --devices 4 --channels 21 --rate 250 "$@"
run --devices 1 --channels 8 --rate 125 "$@"
