/*
 * Decides whether a buffer is text and counts its lines, without changing or copying it. A buffer
 * is checked in one go by isText, or cut up and shared out among threads by findTextOnCores, which
 * runs isText on each stretch and looks closer only where that fails. The threads share two flags,
 * each of which can change in one direction only, so the order in which they finish does not
 * matter.
 */
#include "data/io/TextBytes.h"

#include "data/io/RowBlocks.h"
#include "platform/ParallelFor.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <atomic>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norvatek {

// The leading run of ASCII without NUL is passed over sixteen bytes at a time.
bool isText(std::string_view bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        // The mask is nonzero when a byte has its top bit set or is NUL. Stopping at the start of
        // that block leaves only whole ASCII characters behind, so the rest never begins inside a
        // UTF-8 sequence.
        if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, zero))) != 0) break;
    }
#endif
    const std::string_view rest = bytes.substr(i);
    return rest.find('\0') == std::string_view::npos && platform::isValidUtf8(rest);
}

TextFindings findTextOnCores(std::string_view bytes) {
    const auto cuts = lineCuts(bytes, std::size_t{8} << 20);
    std::atomic<bool> utf8{true};
    std::atomic<bool> nul{false};
    platform::parallelFor(0, static_cast<long>(cuts.size()),
                          static_cast<long>(std::thread::hardware_concurrency()), [&](long k) {
                              const std::size_t begin = cuts[static_cast<std::size_t>(k)];
                              const std::size_t end = static_cast<std::size_t>(k) + 1 < cuts.size()
                                                          ? cuts[static_cast<std::size_t>(k) + 1]
                                                          : bytes.size();
                              const std::string_view part = bytes.substr(begin, end - begin);
                              // The common stretch, text, in one pass; one that is not says why.
                              if (isText(part)) return;
                              if (part.find('\0') != std::string_view::npos) nul.store(true);
                              // One stretch that is not UTF-8 settles the answer, so later ones
                              // can skip the check.
                              if (utf8.load() && !platform::isValidUtf8(part)) utf8.store(false);
                          });
    return {nul.load(), utf8.load()};
}

// The feeds are counted in byte counters summed every 255 rounds.
std::size_t lineCount(std::string_view text) {
    std::size_t feeds = 0, i = 0;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    while (i + 16 <= text.size()) {
        __m128i counts = _mm_setzero_si128();
        for (int round = 0; round < 255 && i + 16 <= text.size(); ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            // A match is 0xFF, that is -1, so subtracting it adds one to that byte's counter. A
            // byte holds at most 255, so one more round could wrap a counter to 0.
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, feed));
        }
        // Each half sums eight counters, at most 8 * 255 = 2040, so its low 32 bits hold the whole
        // sum.
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        feeds += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    feeds += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), '\n'));
    return feeds + 1;
}

}  // namespace norvatek
