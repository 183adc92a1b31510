#pragma once
// What the processor says it has, read from its identification (cpuid) and from the registers the operating
// system saves (xgetbv), apart from the compilers' run-time checks that the code under test uses: a check
// that reads a processor model or a level where it should read a feature shows as a disagreement on some
// machine (or on a processor an emulator plays, tests/scripts/instruction-sets-test.sh).

#include "platform/InstructionSets.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace norvatek::testing {

// Whether the processor runs code built for `set`, as platform::processorRuns should say.
inline bool identifiedAsRunning(platform::InstructionSet set) {
    if (set == platform::InstructionSet::Plain) return true;
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool osxsave = c & (1u << 27), avx = c & (1u << 28), fma = c & (1u << 12);
    unsigned long long saved = 0;
    if (osxsave) {
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        saved = (static_cast<unsigned long long>(high) << 32) | low;
    }
    // The state of the 256-bit registers (SSE and AVX halves), and of the masks and 512-bit registers.
    const bool ymm = (saved & 0x6) == 0x6, zmm = (saved & 0xe6) == 0xe6;
    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    if (!__get_cpuid_count(7, 0, &a7, &b7, &c7, &d7)) b7 = 0;
    const bool avx2 = avx && ymm && (b7 & (1u << 5));
    const bool avx512 = avx2 && fma && zmm && (b7 & (1u << 16)) && (b7 & (1u << 31));
    switch (set) {
        case platform::InstructionSet::Avx2:
            return avx2;
        case platform::InstructionSet::Avx2Fma:
            return avx2 && fma;
        case platform::InstructionSet::Avx512:
            return avx512;
        default:
            return false;
    }
#else
    return false;
#endif
}

}  // namespace norvatek::testing
