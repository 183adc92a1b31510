#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the workbench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display is available. Start the workbench under a virtual display with:" >&2
  echo "       xvfb-run -a scripts/run.sh" >&2
  exit 1
fi
exec build/src/app/norvatek "$@"
