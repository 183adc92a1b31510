#!/usr/bin/env bash
# Installs every Debian package the build, the application and the tests need. Idempotent: on a ready
# machine it only checks and returns within seconds. libgl1-mesa-dri is the software renderer that draws the
# 3-D views under a virtual display (without it they stay blank on a machine without a graphics card);
# qt6-image-formats-plugins writes the TIFF image the handbook viewer copies with a page. The German and
# French locales are compiled (from the locales package) for the tests that read and write files under a
# decimal comma, as the application does in such a user's locale; tzdata holds the time zone the second run
# of the suite takes (scripts/test.sh). libclang-rt-16-dev holds the sanitizers' and the fuzzer's runtimes,
# without which scripts/sanitize.sh and scripts/fuzz.sh cannot link. qemu-user plays processors without AVX2
# or without AVX-512 for the tests of the kernels built for those (tests/scripts/instruction-sets-test.sh).
# fonts-liberation and fonts-urw-base35 hold the two sans families Debian commonly draws "Helvetica" and the
# default sans in (Liberation Sans, Nimbus Sans): the chart tests run under each of them.
# llvm holds the symbolizer that names the functions of ThreadSanitizer's reports, which scripts/tsan.sh's
# suppressions match.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang-16 libclang-rt-16-dev llvm pkg-config
  libfmt-dev libicu-dev libpugixml-dev nlohmann-json3-dev
  libopenblas-dev liblapack-dev liblapacke-dev libnewmat10-dev
  qt6-base-dev qt6-charts-dev qt6-3d-dev libpoppler-qt6-dev libqpdf-dev libgl-dev
  libgl1-mesa-dri qt6-image-formats-plugins
  libqt6opengl6-dev fonts-liberation fonts-urw-base35
  libgtest-dev libgmock-dev xvfb xauth
  libbenchmark-dev
  libstemmer-dev wamerican
  libfftw3-dev
  libtbb-dev libopenmpi-dev openmpi-bin libmrmpi-dev
  locales tzdata
  qemu-user
)
LOCALES=(de_DE.UTF-8 fr_FR.UTF-8)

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
# The locales the C library lacks ("de_DE.UTF-8" is listed as "de_DE.utf8").
missing_locales=()
available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8$/utf8/')
for l in "${LOCALES[@]}"; do
  wanted=$(echo "$l" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8$/utf8/')
  if ! grep -qx "$wanted" <<<"$available"; then
    missing_locales+=("$l")
  fi
done
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  elif [ ${#missing[@]} -ne 0 ]; then
    echo "install-deps: these packages are missing and this user cannot install them: ${missing[*]}" >&2
    exit 1
  else
    # The tests compile what they need into a folder of their own.
    echo "install-deps: the locales ${missing_locales[*]} are not compiled and this user cannot compile them" >&2
    exit 0
  fi
fi

if [ ${#missing[@]} -ne 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for l in "${missing_locales[@]}"; do
  echo "install-deps: compiling the locale $l"
  # localedef warns about details of some locale sources (and answers 1) while still compiling them; a
  # locale that cannot be compiled here the tests compile into a folder of their own.
  $SUDO localedef -i "${l%%.*}" -f "${l#*.}" "$l" ||
    locale -a | grep -qix "${l%%.*}.utf8" ||
    echo "install-deps: the locale $l could not be compiled" >&2
done
