#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer on) into
# build-fuzz/ and runs each for FUZZ_SECONDS (default 60). Inputs that find new paths are kept in
# build-fuzz/found/<target>/; a crash stops with the reproducer in build-fuzz/. To keep a found input as
# a regression case, copy it into fuzz/corpus/<target>/: the ordinary build replays that folder under ctest.
#   scripts/fuzz.sh [target ...]        (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang-env.sh
cmake -S . -B build-fuzz -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVATEK_FUZZ=ON -DNORVATEK_BUILD_APP=OFF -DNORVATEK_BUILD_BENCH=OFF -DNORVATEK_UNITY=OFF
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/found/$t"
  echo "fuzz: $t for ${FUZZ_SECONDS:-60} s"
  (cd build-fuzz && "./fuzz/$t" -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 -rss_limit_mb=2048 \
     -timeout=10 "found/$t" "../fuzz/corpus/$t")
done
