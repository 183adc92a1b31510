#!/usr/bin/env bash
# Installs the dependencies, builds, takes a screenshot of the main window when a virtual display can be
# had, and runs every test, then every test again under a German locale and a far time zone. The exit status
# is that of the first step that fails (in the order written here, the steps that run beside others
# included, with the failed step named), else that of the first test run that fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
mkdir -p build

# A step run beside the others writes its output to build/<log>.log; `settle` waits for every such step, in
# the order they were started, shows their output and stops with the status of the first that failed.
beside_names=()
beside_jobs=()
beside_logs=()
beside() {
  local name=$1 log=build/$2.log
  shift 2
  "$@" >"$log" 2>&1 &
  beside_names+=("$name")
  beside_jobs+=($!)
  beside_logs+=("$log")
}
settle() {
  local i status first=0
  for i in "${!beside_jobs[@]}"; do
    status=0
    wait "${beside_jobs[$i]}" || status=$?
    cat "${beside_logs[$i]}"
    if [ "$status" -ne 0 ] && [ "$first" -eq 0 ]; then
      first=$status
      echo "test.sh: ${beside_names[$i]} failed (status $status)" >&2
    fi
  done
  beside_names=()
  beside_jobs=()
  beside_logs=()
  if [ "$first" -ne 0 ]; then
    exit "$first"
  fi
}

# Every library includes only what it declares: the building order holds (checked beside the build).
beside "the building-order check" check-layers bash scripts/check-layers.sh
# The tests need neither debug information nor the benchmark programs (which build with
# -DNORVATEK_BUILD_BENCH=ON, the default of a plain configure): leaving both out halves the build, so
# that this script stays well within the time of continuous integration on a machine of two cores.
build_status=0
NORVATEK_CMAKE_ARGS="-DNORVATEK_DEBUG_INFO=OFF -DNORVATEK_BUILD_BENCH=OFF ${NORVATEK_CMAKE_ARGS:-}" \
  bash scripts/build.sh || build_status=$?
settle
if [ "$build_status" -ne 0 ]; then
  echo "test.sh: the build failed (status $build_status)" >&2
  exit "$build_status"
fi

# The steps after the build run beside the tests, which take about as long as their longest case.
# Everything the build used must come from the install list, or a fresh machine stops at configure.
beside "the install-closure check" install-closure bash scripts/check-install-closure.sh build
# Every file under src/ and tests/ compiles with clang too, which the sanitizer and fuzz builds use, each file
# and each header on its own, so that one that forgets an include fails here: at the lowest priority, on the
# cores the tests leave idle (some 5,000 CPU-seconds on a busy machine of 8 cores).
beside "the clang pass" clang-check nice -n 19 bash scripts/clang-check.sh
# xvfb-run with an authority file of our own: it then has no temporary folder to remove, whose removal, when it
# failed, turned a passing run into a failure (status 5).
virtual_display() {
  local auth status=0
  auth=$(mktemp "$PWD/build/xvfb-auth.XXXXXX")
  xvfb-run -a -f "$auth" "$@" || status=$?
  rm -f "$auth"
  return "$status"
}
# Pictures of the main window and the statistics pane (build/norvatek-*.png), taken under a virtual display when
# xvfb-run is installed.
screenshots() {
  set -e
  NORVATEK_SCREENSHOT_DIR="$PWD/build" QT_QPA_PLATFORM=xcb virtual_display -s "-screen 0 1400x900x24" \
    build/tests/app/app_tests --gtest_filter='Screenshot.*' --gtest_brief=1
  # Every module tab on a small laptop screen (norvatek-tab-*.png at 1366 x 768, and at 1920 x 1080), the
  # statistics pane with a test result and both charts, and the tables, reports and pictures seen whole:
  # among them the word-frequency chart of 300 short texts, the econometrics window with R's swiss, a
  # generalized linear model's report and a histogram of nine bars, each checked for cut, elided or
  # overlapping text (the tests named *SeenWhole*).
  NORVATEK_SCREENSHOT_DIR="$PWD/build" QT_QPA_PLATFORM=xcb virtual_display -s "-screen 0 1366x768x24" \
    build/tests/app/app_tests \
    --gtest_filter='Readable.*:StatisticsTestsPanelTest.Screenshot*:WorkspacePaneTest.Screenshot*:ScreenFit.*:*SeenWhole*' \
    --gtest_brief=1
  # The window on a large screen at scale 1.5 (1280 x 720 points): it fits at every tab, nothing scrolls
  # (norvatek-screen-1280x720-*.png), the statistics pane reads as at 1366 x 768, and the tables, reports
  # and pictures, those four included, are seen whole there too (norvatek-*-1280x720.png).
  NORVATEK_SCREENSHOT_DIR="$PWD/build" QT_SCALE_FACTOR=1.5 QT_QPA_PLATFORM=xcb \
    virtual_display -s "-screen 0 1920x1080x24" build/tests/app/app_tests \
    --gtest_filter='ScreenFit.*:*SeenWhole*' --gtest_brief=1
  # The text panel's sentiment run with its clouds and the 3-D view of its network, drawn by Mesa's
  # software renderer (norvatek-text-3d-view.png).
  NORVATEK_SCREENSHOT_DIR="$PWD/build" QT_QPA_PLATFORM=xcb virtual_display -s "-screen 0 1366x768x24" \
    build/tests/app/app_tests --gtest_filter='TextClouds.SentimentRunThenEveryShapeSiteAndMeasure' --gtest_brief=1
}
if command -v xvfb-run >/dev/null 2>&1 && [ -x build/tests/app/app_tests ]; then
  beside "the screenshots" screenshots screenshots
fi
ctest_status=0
(cd build && ctest --output-on-failure -j"$(nproc)") || ctest_status=$?
# The whole suite again as a user in Germany far from UTC runs it. The application takes the process locale
# from the environment (the toolkit calls setlocale(LC_ALL, "") as it starts, and so does the tests' main),
# yet its files, archives and reports must hold the same bytes in every locale; de_DE writes and reads
# numbers with a decimal comma, and in Pacific/Chatham (UTC+12:45, +13:45 in summer) the local date is a
# day ahead of UTC's for more than half of each day. A number or a date that goes through the process locale
# or the time zone on its way to a file shows as a failure here, and not in the first run.
# (scripts/install-deps.sh compiles the locale.)
locale_status=0
(cd build && LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 TZ=Pacific/Chatham ctest --output-on-failure -j"$(nproc)") ||
  locale_status=$?
settle
if [ "$ctest_status" -ne 0 ]; then
  echo "test.sh: the tests failed (status $ctest_status)" >&2
  exit "$ctest_status"
fi
if [ "$locale_status" -ne 0 ]; then
  echo "test.sh: the tests failed under LC_ALL=de_DE.UTF-8 and TZ=Pacific/Chatham (status $locale_status)" >&2
fi
exit "$locale_status"
