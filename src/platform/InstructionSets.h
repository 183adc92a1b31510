#pragma once
// The wider instruction sets that kernels are built for beside their plain form, and whether this processor
// runs them. A function built for a wider set (a target attribute naming its features) is called only where
// `processorRuns` says yes; its plain form, built for any x86-64 processor, is called everywhere else. The
// check asks the processor for each feature the attribute enables (and the operating system for the registers
// it saves), never for a processor model or level, which the compilers' automatic clones did not read alike.

namespace norvatek::platform {

enum class InstructionSet {
    // Built for any x86-64 processor (or for the machine's own when it is not an x86-64 one).
    Plain,
    // target("avx2"): AVX and AVX2.
    Avx2,
    // target("avx2,fma"): AVX2 with fused multiply-add.
    Avx2Fma,
    // target("avx512f,avx512vl") or a part of it: AVX-512 (foundation and its 128- and 256-bit forms), with
    // what the compilers take it to imply (AVX2, fused multiply-add).
    Avx512,
};

// Whether this processor and its operating system run code built for `set` (Plain: always).
bool processorRuns(InstructionSet set);

// "plain", "avx2", "avx2+fma" or "avx512", for messages and test names.
const char* nameOf(InstructionSet set);

}  // namespace norvatek::platform

// Defines the function `name` (`result` name `parameters`) whose body is the always-inline function
// name##Body of the same parameters, built twice: for AVX2 and for any processor. Each call takes the AVX2
// build where the processor runs it. (In place of the compilers' automatic clones, whose choosing function
// runs while the program is being loaded, before a sanitizer's run-time has started.)
#if defined(__x86_64__) && defined(__GNUC__)
#define NORVATEK_AVX2_OR_PLAIN(result, name, parameters, arguments)                          \
    __attribute__((target("avx2"))) result name##Avx2 parameters {                           \
        return name##Body arguments;                                                         \
    }                                                                                        \
    result name parameters {                                                                 \
        if (::norvatek::platform::processorRuns(::norvatek::platform::InstructionSet::Avx2)) \
            return name##Avx2 arguments;                                                     \
        return name##Body arguments;                                                         \
    }
#else
#define NORVATEK_AVX2_OR_PLAIN(result, name, parameters, arguments) \
    result name parameters {                                        \
        return name##Body arguments;                                \
    }
#endif
