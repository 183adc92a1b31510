#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test. The exit status is ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
