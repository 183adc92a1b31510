#!/usr/bin/env bash
# Compiles every file under src/ and tests/ with clang, without optimisation, with the build's warnings as
# errors, into build-clang/. What the build's compiler accepts and clang refuses (a vector passed across a
# target attribute, a warning only clang gives, a header only one of them can parse, a comparison only one of
# them takes) then fails the tests the day it is written, not the sanitizer and fuzz builds
# (scripts/sanitize.sh, scripts/fuzz.sh) whenever they are next run. Generating code unoptimised costs little
# more than checking the syntax, which would miss the calling-convention errors clang reports only while
# generating code; the test programs' files, where those errors do not arise, are only checked
# (scripts/clang-check-launcher.sh). The files are compiled in the build's batches with its precompiled headers,
# so the pass costs a fraction of the build; only objects are made (and what making them needs: the tools that
# write the text resources, the interface compiler's files), no program is linked.
#   scripts/clang-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang-env.sh
# The build type of the sanitizer build (NDEBUG included, so that the same code is compiled), at -O0, the
# test programs too.
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVATEK_WERROR=ON \
  -DNORVATEK_DEBUG_INFO=OFF -DNORVATEK_BUILD_BENCH=OFF -DNORVATEK_TEST_OPTIMIZATION=-O0 \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/scripts/clang-check-launcher.sh" >/dev/null
mapfile -t objects < <(ninja -C build-clang -t targets all | sed -n 's/^\(\(src\|tests\)\/[^:]*\.o\): .*/\1/p')
ninja -C build-clang -j"$(nproc)" "${objects[@]}"
