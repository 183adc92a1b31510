/*
 * Reads the processor's feature flags on the first query and answers later ones from the stored
 * copy, so asking before each kernel call stays cheap. Builds for another architecture or compiler
 * accept only Plain.
 */
#include "platform/InstructionSets.h"

namespace norvatek::platform {

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// Each feature on its own: both compilers' run-time checks include the operating system's saving of the
// wider registers for AVX and AVX-512.
struct Features {
    bool avx2, fma, avx512f, avx512vl;
};

Features features() {
    __builtin_cpu_init();
    return {__builtin_cpu_supports("avx2") != 0, __builtin_cpu_supports("fma") != 0,
            __builtin_cpu_supports("avx512f") != 0, __builtin_cpu_supports("avx512vl") != 0};
}
#endif

}  // namespace

bool processorRuns(InstructionSet set) {
#if defined(__x86_64__) && defined(__GNUC__)
    // Initialised once, even when several threads make the first call together.
    static const Features has = features();
    switch (set) {
        case InstructionSet::Plain:
            return true;
        case InstructionSet::Avx2:
            return has.avx2;
        case InstructionSet::Avx2Fma:
            return has.avx2 && has.fma;
        case InstructionSet::Avx512:
            // With avx512f but no avx512vl this answers false, while Avx2Fma can still be true.
            return has.avx2 && has.fma && has.avx512f && has.avx512vl;
    }
    // Reached only by a value outside the enumerators, which is refused.
    return false;
#else
    return set == InstructionSet::Plain;
#endif
}

const char* nameOf(InstructionSet set) {
    switch (set) {
        case InstructionSet::Plain:
            return "plain";
        case InstructionSet::Avx2:
            return "avx2";
        case InstructionSet::Avx2Fma:
            return "avx2+fma";
        case InstructionSet::Avx512:
            return "avx512";
    }
    return "?";
}

}  // namespace norvatek::platform
