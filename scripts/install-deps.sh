#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking TalvimarkPro needs.
# Idempotent: only packages that are missing are installed; the package lists are refreshed
# first only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang-14 libclang-rt-14-dev clang-format
  # Qt 5
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5websockets5-dev qtconnectivity5-dev qtdeclarative5-dev nlohmann-json3-dev
  qtmultimedia5-dev libqt5svg5-dev qtwebengine5-dev
  # the application's typeface (compiled into the resources)
  fonts-roboto-unhinted
  # tests, benchmarks and independent peers
  xvfb xauth libbenchmark-dev libfftw3-dev libedf-dev python3-mne python3-websockets
  python3-numpy python3-scipy curl openssl
  # HTTP stack: request parser; benchmark peers (bench/http)
  libhttp-parser-dev wrk nginx
  # equipment names (pci.ids) and a private D-Bus for the keep-awake tests
  pci.ids dbus-daemon
  # linear algebra of the mental-state recognition (header-only)
  libeigen3-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
