#!/usr/bin/env bash
# Installs the dependencies, builds, takes a screenshot of the main window when a virtual display can be
# had, and runs every test. The exit status is that of the first step that fails (in the order written here,
# the steps that run beside the tests included, with the failed step named), else ctest's.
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
# Every file under src/ and tests/ compiles with clang too, which the sanitizer and fuzz builds use. The pass
# runs beside the pictures and the tests at the lowest priority, on the cores they leave idle (the tests take
# about as long as their longest case, on one core); its output (build/clang-check.log) is shown if it fails.
nice -n 19 bash scripts/clang-check.sh >build/clang-check.log 2>&1 &
clang_check=$!
# Pictures of the main window and the statistics pane (build/norvatek-*.png), taken under a virtual display when
# xvfb-run is installed, beside the tests; their output follows the tests'.
screenshots() {
  set -e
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
}
screenshots_job=""
if command -v xvfb-run >/dev/null 2>&1 && [ -x build/tests/app/app_tests ]; then
  (screenshots) >build/screenshots.log 2>&1 &
  screenshots_job=$!
fi
ctest_status=0
(cd build && ctest --output-on-failure -j"$(nproc)") || ctest_status=$?
screenshots_status=0
if [ -n "$screenshots_job" ]; then
  wait "$screenshots_job" || screenshots_status=$?
  cat build/screenshots.log
fi
clang_status=0
wait "$clang_check" || clang_status=$?
if [ "$clang_status" -ne 0 ]; then
  cat build/clang-check.log
  echo "test.sh: the clang pass failed (status $clang_status)" >&2
  exit "$clang_status"
fi
if [ "$screenshots_status" -ne 0 ]; then
  echo "test.sh: the screenshots failed (status $screenshots_status)" >&2
  exit "$screenshots_status"
fi
if [ "$ctest_status" -ne 0 ]; then
  echo "test.sh: the tests failed (status $ctest_status)" >&2
fi
exit "$ctest_status"
