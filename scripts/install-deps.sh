#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Idempotent: when everything is there it only asks dpkg and returns.
# With the argument "fuzz", also what the fuzz build needs.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  libgl-dev
  libsqlite3-dev libssl-dev libcurl4-openssl-dev libzip-dev zlib1g-dev libpugixml-dev
  libxlsxwriter-dev libqpdf-dev libfreexl-dev
  qt6-pdf-dev poppler-utils qpdf
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 breeze-icon-theme
  python3 python3-dbfread
  xvfb xauth x11-utils openbox imagemagick xdotool
  xdg-utils
)

# `make fuzz` alone needs clang and its libFuzzer runtime.
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
