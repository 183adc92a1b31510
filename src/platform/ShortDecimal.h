#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace norvatek::platform {

// The value of a text of the form -?\d*\.?\d* (at least one digit) whose digits make an integer of at
// most 2^53 and of which at most 22 follow the point; nothing for any other text. Such a value is the
// quotient of two exactly held doubles, so one division gives the correctly rounded double: the very
// value a full reading of the text gives, at a fraction of its cost.
std::optional<double> shortDecimal(std::string_view text);

// The value of such a text from its parts: the integer its digits make (at most 2^53), how many of them
// follow the point (at most 22), and its sign. Readers that find the parts their own way use this, so that
// they give every such text the value shortDecimal gives it.
inline double shortDecimalValue(std::uint64_t digits, int decimals, bool negative) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double value = static_cast<double>(digits) / kTens[decimals];
    return negative ? -value : value;
}

// Readers of short decimals eight bytes at a time: the count of decimal digits that begin the eight bytes
// of `word` (the first byte the lowest), 0 to 8.
// A byte is a digit when its high half is 3 and its low half plus 6 stays below 16; no sum carries into
// the next byte.
inline int leadingDigits(std::uint64_t word) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL, kLow = 0x0F0F0F0F0F0F0F0FULL;
    const std::uint64_t nonDigits =
        ((word ^ 0x3030303030303030ULL) & kHigh) | (((word & kLow) + 0x0606060606060606ULL) & kHigh);
    return nonDigits == 0 ? 8 : std::countr_zero(nonDigits) / 8;
}

// The integer that the first `count` (1 to 8) bytes of `word`, all digits, make: the digits moved to the
// top bytes, zeros before them, and then paired, the pairs paired and those paired again by three
// multiplications.
inline std::uint64_t digitsValue(std::uint64_t word, int count) {
    word <<= 8 * (8 - count);
    word = (word & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
    word = (word & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
    return (word & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32;
}

// The short decimal that starts at `p` (an optional minus, then shortDecimal's texts within its limits),
// read no further than `end`: where it ends, with the value shortDecimal gives its text in `out`, or nullptr
// when none starts there. The digits are longest run the text holds, so the caller then judges the byte at
// the answer (a separator, a line end) as shortDecimal would judge the whole field. Where the text goes on
// for 17 bytes or more, a whole part and decimals of fewer than eight digits each are read eight bytes at a
// time, with no branch per digit.
inline const char* readShortDecimal(const char* p, const char* end, double& out) {
    const auto eightBytes = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        return word;
    };
    const bool negative = p < end && *p == '-';
    p += negative;
    const char* const first = p;
    std::uint64_t digits = 0;
    int wholeDigits = 0, decimals = 0;
    bool point = false, read = false;
    if (end - p >= 17) {
        const std::uint64_t word = eightBytes(p);
        wholeDigits = leadingDigits(word);
        if (wholeDigits < 8) {
            digits = wholeDigits > 0 ? digitsValue(word, wholeDigits) : 0;
            point = p[wholeDigits] == '.';
            if (!point) {
                read = true;
            } else {
                const std::uint64_t after = eightBytes(p + wholeDigits + 1);
                decimals = leadingDigits(after);
                if (decimals < 8) {
                    static constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
                    if (decimals > 0) digits = digits * kTens[decimals] + digitsValue(after, decimals);
                    read = true;
                }
            }
        }
    }
    if (read) {
        p += wholeDigits + point + decimals;
    } else {
        // A digit at a time, as shortDecimal reads.
        p = first;
        digits = 0;
        wholeDigits = decimals = 0;
        point = false;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10)
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0'), ++wholeDigits;
        if (p < end && *p == '.') {
            point = true;
            ++p;
            while (p < end && static_cast<unsigned char>(*p - '0') < 10)
                digits = digits * 10 + static_cast<unsigned>(*p++ - '0'), ++decimals;
        }
    }
    // shortDecimal's limits: at most 19 characters after the sign, some digit, at most 2^53.
    if (p - first > 19 || wholeDigits + decimals == 0 || decimals > 22 || digits > (std::uint64_t{1} << 53))
        return nullptr;
    out = shortDecimalValue(digits, decimals, negative);
    return p;
}

// The converse, for the savers' most common value: when the shortest decimal text that reads back to
// `value` has at most six decimals and 1e-4 <= |value| < 1e9, writes that text at `out` in plain notation
// (an optional minus, the whole digits, then a point and the decimals when there are any: "-12.5", "3",
// "0.0001") and answers where it ends; answers nullptr, writing nothing, for every other value (0, NaN,
// infinities, 1/3, 1e-7, 1e12 ...). Such a text is unique, so it is the very text every shortest
// round-trip formatter writes for the value; it takes one multiplication and one division to find.
// `out` needs room for kShortDecimalRoom characters.
inline constexpr int kShortDecimalRoom = 24;
char* writeShortDecimal(char* out, double value);

// Characters and short decimals gathered in a small buffer and appended to a text a buffer at a time, so
// that a row of numbers costs a few appends instead of one per value. Whatever goes to the text by another
// way goes through flushed(), after what is staged; the rest is appended when the stage ends.
class StagedText {
public:
    explicit StagedText(std::string& out) : m_out(out) {}
    StagedText(const StagedText&) = delete;
    StagedText& operator=(const StagedText&) = delete;
    ~StagedText() { flush(); }

    void put(char c) {
        if (m_at == m_buffer + sizeof m_buffer) flush();
        *m_at++ = c;
    }
    // The value's short decimal; false, with nothing written, where it has none.
    bool putShortDecimal(double value) {
        if (m_buffer + sizeof m_buffer - m_at < kShortDecimalRoom) flush();
        char* const end = writeShortDecimal(m_at, value);
        if (!end) return false;
        m_at = end;
        return true;
    }
    // The text, with everything staged so far in it.
    std::string& flushed() {
        flush();
        return m_out;
    }

private:
    void flush() {
        m_out.append(m_buffer, static_cast<std::size_t>(m_at - m_buffer));
        m_at = m_buffer;
    }
    std::string& m_out;
    char m_buffer[1024];
    char* m_at = m_buffer;
};

}  // namespace norvatek::platform
