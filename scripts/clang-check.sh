#!/usr/bin/env bash
# Compiles every file under src/ with clang, without optimisation, with the build's warnings as errors, into
# build-clang/. What the build's compiler accepts and clang refuses (a vector passed across a target
# attribute, a warning only clang gives, a header only one of them can parse) then fails the tests the day
# it is written, not the sanitizer and fuzz builds (scripts/sanitize.sh, scripts/fuzz.sh) whenever they are
# next run. Generating code unoptimised costs little more than checking the syntax, which would miss the
# calling-convention errors clang reports only while generating code. Only the objects of src/ are built,
# and what making them needs (the tools that write the text resources); no test program is linked.
#   scripts/clang-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang-env.sh
# The build type of the sanitizer build (NDEBUG included, so that the same code is compiled), at -O0, file by
# file as the sanitizer build compiles them.
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVATEK_WERROR=ON \
  -DNORVATEK_DEBUG_INFO=OFF -DNORVATEK_BUILD_BENCH=OFF -DNORVATEK_UNITY=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" >/dev/null
mapfile -t objects < <(ninja -C build-clang -t targets all | sed -n 's/^\(src\/[^:]*\.o\): .*/\1/p')
ninja -C build-clang -j"$(nproc)" "${objects[@]}"
