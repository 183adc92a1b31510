#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need. Idempotent: on a ready
# machine it only checks and returns within seconds. libgl1-mesa-dri is the software renderer that draws the
# 3-D views under a virtual display (without it they stay blank on a machine without a graphics card);
# qt6-image-formats-plugins writes the TIFF image the handbook viewer copies with a page.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang-16 pkg-config
  libfmt-dev libicu-dev libpugixml-dev nlohmann-json3-dev
  libopenblas-dev liblapack-dev liblapacke-dev libnewmat10-dev
  qt6-base-dev qt6-charts-dev qt6-3d-dev libpoppler-qt6-dev libqpdf-dev libgl-dev
  libgl1-mesa-dri qt6-image-formats-plugins
  libqt6opengl6-dev fonts-liberation
  libgtest-dev libgmock-dev xvfb xauth
  libbenchmark-dev
  libstemmer-dev wamerican
  libfftw3-dev
  libtbb-dev libopenmpi-dev openmpi-bin libmrmpi-dev
)

# "--list" prints the list (the install-closure check reads it) and installs nothing.
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "install-deps: these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
