#!/usr/bin/env bash
# Builds the threaded parts with clang and ThreadSanitizer into build-tsan/ and runs their test programs: the
# thread pool and serial queues (platform_tests), the parallel CSV and Zorid readers (data_tests,
# workspace_tests), the graph layout's kernel and the clouds (graphlayout_tests), the greedy stepwise search's
# parallel evaluations (attributeselection_tests) and the big-data jobs' chunk readers and map tasks
# (bigdata_tests, with the console program they run). A data race, a lock taken in two orders or a lock
# misused fails the test that caused it. Arguments are passed to ctest (e.g. -R bigdata);
# NORVATEK_BUILD_JOBS and NORVATEK_TEST_JOBS (default: the number of cores) bound the compiler runs and the
# tests run at once.
#   scripts/tsan.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang-env.sh
programs=(platform_tests data_tests workspace_tests graphlayout_tests attributeselection_tests bigdata_tests)
cmake -S . -B build-tsan -G Ninja -DNORVATEK_TSAN=ON -DNORVATEK_WERROR=ON -DNORVATEK_DEBUG_INFO=OFF \
  -DNORVATEK_BUILD_BENCH=OFF -DNORVATEK_BUILD_APP=OFF
cmake --build build-tsan -j"${NORVATEK_BUILD_JOBS:-$(nproc)}" --target "${programs[@]}" norvatek-job norvatek-job-mpi
export QT_QPA_PLATFORM=offscreen
# Each suppression in scripts/tsan.supp says why it is there. The programs mpirun starts take the same settings.
TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:second_deadlock_stack=1"
# The suppressions name functions and files, which a report has only where a symbolizer gives them: without
# one every race in oneTBB's inline code would fail the run.
symbolizer=$(command -v "llvm-symbolizer-$CLANG_VERSION" || command -v llvm-symbolizer || true)
if [ -z "$symbolizer" ]; then
  echo "tsan.sh: llvm-symbolizer is missing; install llvm (scripts/install-deps.sh)" >&2
  exit 1
fi
TSAN_OPTIONS="$TSAN_OPTIONS:external_symbolizer_path=$(readlink -f "$symbolizer")"
export TSAN_OPTIONS
export OMPI_MCA_mca_base_env_list="TSAN_OPTIONS=$TSAN_OPTIONS"
cd build-tsan
ctest --output-on-failure -j"${NORVATEK_TEST_JOBS:-$(nproc)}" --timeout 3600 \
  -R "^($(IFS='|'; echo "${programs[*]}"))\\." "$@"
