#!/usr/bin/env bash
# Builds everything with clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-san/ (every
# warning an error) and runs every test there with leak detection on. Any report fails the test that
# caused it. Arguments are passed to ctest (e.g. -R Dispatcher). NORVATEK_BUILD_JOBS and NORVATEK_TEST_JOBS
# (default: the number of cores) bound the compiler runs and the tests run at once, on a shared machine.
#   scripts/sanitize.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang-env.sh
# Without precompiled headers and without unity batches: both put other headers in front of a file, and this
# build is where a file that forgets one of its own includes is caught.
cmake -S . -B build-san -G Ninja \
  -DNORVATEK_SANITIZE=ON -DNORVATEK_WERROR=ON -DNORVATEK_DEBUG_INFO=OFF -DNORVATEK_BUILD_BENCH=OFF \
  -DNORVATEK_CTEST_EACH_TEST=ON -DNORVATEK_PCH=OFF -DNORVATEK_UNITY=OFF
cmake --build build-san -j"${NORVATEK_BUILD_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
# The programs mpirun starts (the big-data jobs) unwind in full on every allocation, so that the suppressions
# match leaks of the message-passing runtime's plugins, which are unloaded (and so nameless) by the time the
# leak report is written. mpirun hands them this setting; every other program keeps the fast unwind, as the
# full one makes each allocation several times slower.
export OMPI_MCA_mca_base_env_list="ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
symbolizer=$(command -v "llvm-symbolizer-$CLANG_VERSION" || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
cd build-san
ctest --output-on-failure -j"${NORVATEK_TEST_JOBS:-$(nproc)}" --timeout 1800 "$@"
