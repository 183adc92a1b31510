#!/usr/bin/env bash
# Installs the dependencies, builds, takes a screenshot of the main window when a virtual display can be
# had, and runs every test. The exit status is that of the first step that fails, else ctest's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# Every library includes only what it declares: the building order holds.
bash scripts/check-layers.sh
# The tests need neither debug information nor the benchmark programs (which build with
# -DNORVATEK_BUILD_BENCH=ON, the default of a plain configure): leaving both out halves the build, so
# that this script stays well within the time of continuous integration on a machine of two cores.
NORVATEK_CMAKE_ARGS="-DNORVATEK_DEBUG_INFO=OFF -DNORVATEK_BUILD_BENCH=OFF ${NORVATEK_CMAKE_ARGS:-}" \
  bash scripts/build.sh
# Everything the build used must come from the install list, or a fresh machine stops at configure.
bash scripts/check-install-closure.sh build
# Every file under src/ compiles with clang too, which the sanitizer and fuzz builds use: unoptimised, so that
# it costs a fraction of the build above.
bash scripts/clang-check.sh
# Pictures of the main window and the statistics pane (build/norvatek-*.png), taken under a virtual display when
# xvfb-run is installed.
if command -v xvfb-run >/dev/null 2>&1 && [ -x build/tests/app/app_tests ]; then
  NORVATEK_SCREENSHOT_DIR="$PWD/build" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
    build/tests/app/app_tests --gtest_filter='Screenshot.*' --gtest_brief=1
  # Every module tab on a small laptop screen (norvatek-tab-*.png at 1366 x 768, and at 1920 x 1080), and the
  # statistics pane with a test result and both charts.
  NORVATEK_SCREENSHOT_DIR="$PWD/build" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" \
    build/tests/app/app_tests \
    --gtest_filter='Readable.*:StatisticsTestsPanelTest.Screenshot*:WorkspacePaneTest.Screenshot*' --gtest_brief=1
  # The text panel's sentiment run with its clouds and the 3-D view of its network, drawn by Mesa's
  # software renderer (norvatek-text-3d-view.png).
  NORVATEK_SCREENSHOT_DIR="$PWD/build" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" \
    build/tests/app/app_tests --gtest_filter='TextClouds.SentimentRunThenEveryShapeSiteAndMeasure' --gtest_brief=1
fi
cd build
ctest --output-on-failure -j"$(nproc)"
