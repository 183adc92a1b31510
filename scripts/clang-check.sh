#!/usr/bin/env bash
# Compiles every file under src/ and tests/ with clang, each on its own, without optimisation, with the build's
# warnings as errors, into build-clang/. Two kinds of fault then fail the tests the day they are written, not
# the sanitizer and fuzz builds (scripts/sanitize.sh, scripts/fuzz.sh) whenever they are next run:
# - what the build's compiler accepts and clang refuses (a vector passed across a target attribute, a warning
#   only clang gives, a header only one of them can parse, a comparison only one of them takes);
# - a file that uses what it does not include. The build compiles its files in batches with precompiled
#   headers, which put other headers in front of each file; here no file is batched, no header precompiled,
#   and each header under src/ and tests/ is compiled on its own too (NORVATEK_HEADERS_ALONE), in a file of
#   its own where no file of the build includes it before anything else.
# Generating code unoptimised costs little more than checking the syntax, which would miss the
# calling-convention errors clang reports only while generating code; the test programs' files and the
# headers, where those errors do not arise, are only checked (scripts/clang-check-launcher.sh). Only objects
# are made (and what making them needs: the tools that write the text resources, the interface compiler's
# files), no program is linked.
#   scripts/clang-check.sh [ninja arguments, e.g. -j4]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang-env.sh
# The build type of the sanitizer build (NDEBUG included, so that the same code is compiled), at -O0, the
# test programs too.
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVATEK_WERROR=ON \
  -DNORVATEK_DEBUG_INFO=OFF -DNORVATEK_BUILD_BENCH=OFF -DNORVATEK_TEST_OPTIMIZATION=-O0 \
  -DNORVATEK_UNITY=OFF -DNORVATEK_PCH=OFF -DNORVATEK_HEADERS_ALONE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/scripts/clang-check-launcher.sh" >/dev/null
mapfile -t objects < <(ninja -C build-clang -t targets all |
  sed -n 's/^\(\(src\|tests\)\/[^:]*\.o\): .*/\1/p; s/^\(CMakeFiles\/norvatek_headers_alone\.dir\/[^:]*\.o\): .*/\1/p')
# Every core unless told otherwise (the tests' script runs this at the lowest priority); every file that fails
# is reported, not only the first.
ninja -C build-clang -k 0 "${@:--j$(nproc)}" "${objects[@]}"
