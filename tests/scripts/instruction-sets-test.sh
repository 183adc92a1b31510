#!/usr/bin/env bash
# The tests of the kernels built for wider instruction sets, run on processors an emulator plays: one with AVX2
# and fused multiply-add but no AVX-512 (AMD EPYC, on which a build once executed AVX-512 code) and one without
# AVX at all (Intel Core 2). On each, every kernel takes the build the processor runs (an instruction it lacks
# stops the program) and agrees with the plain one, and the instruction-set checks agree with the processor's
# identification.
#   instruction-sets-test.sh <test program> <test filter> [<test program> <test filter> ...]
set -uo pipefail
# First, no kernel is one of the compilers' automatic clones (target_clones), whose own choosing function picks
# the build: clang 16's picked AVX-512 on processors without it, and under ThreadSanitizer it crashes while the
# program loads. Every kernel with a wider build is chosen by platform/InstructionSets.h.
root=$(cd "$(dirname "$0")/../.." && pwd)
clones=$(grep -rnE 'target_clones[[:space:]]*\(' "$root/src" "$root/tests" "$root/bench" 2>/dev/null)
if [ -n "$clones" ]; then
  echo "FAILED: automatic clones, where a kernel's build must be chosen by platform::processorRuns:"
  echo "$clones"
  exit 1
fi
if [ "$(uname -m)" != x86_64 ]; then
  echo "instruction-sets-test: not an x86-64 machine, nothing to play"
  exit 0
fi
if ! command -v qemu-x86_64 >/dev/null 2>&1; then
  echo "instruction-sets-test: qemu-x86_64 is missing (scripts/install-deps.sh installs qemu-user)" >&2
  exit 1
fi
failures=0
for processor in EPYC Conroe; do
  for ((i = 1; i < $#; i += 2)); do
    program=${!i}
    j=$((i + 1))
    filter=${!j}
    # (The emulator warns of each feature of the model it does not emulate, none of them a vector one.) A
    # processor kind forced on the BLAS library by the environment would not hold on the processor played.
    out=$(env -u OPENBLAS_CORETYPE qemu-x86_64 -cpu "$processor" "$program" --gtest_brief=1 \
      --gtest_filter="$filter" 2>&1 |
      grep -v "TCG doesn't support requested feature")
    status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ] || ! grep -q "PASSED" <<<"$out"; then
      echo "FAILED on $processor: $(basename "$program") --gtest_filter=$filter (status $status)"
      echo "$out"
      failures=$((failures + 1))
    else
      echo "passed on $processor: $(basename "$program") $(grep -o 'PASSED.*' <<<"$out")"
    fi
  done
done
[ "$failures" -eq 0 ]
