#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing (quickly) when all of them are present already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache clang libclang-rt-14-dev
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libjs-leaflet libjs-leaflet.markercluster
  libboost-dev libgeographiclib-dev qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  libpugixml-dev libzip-dev zipcmp zipmerge ziptool zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool fonts-dejavu-core libgl1-mesa-dri
  libxml2-utils gpsbabel gdal-bin mkgmap
  desktop-file-utils appstream dpkg-dev file unzip strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
