#!/usr/bin/env bash
# Configures and builds everything into build/ (used by test.sh and run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja ${NORVATEK_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"
