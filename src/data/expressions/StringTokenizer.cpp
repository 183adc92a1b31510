/*
 * Turns a text into tokens with one character of look-ahead: NextToken starts from m_peekc, sorts
 * that character by its class bits and passes it to a reader for a number, a word or a quoted
 * text. The readers take further characters through GetChar, which moves m_iChar over the decoded
 * code points, and leave in m_peekc what the following token has to start from. A blank in m_peekc
 * means that nothing is held over; this works because the default syntax makes the blank white
 * space. stringTokenizer has to run before the class table is adjusted, since it rebuilds that
 * table.
 */
#include "data/expressions/StringTokenizer.h"

#include "data/text/DecimalText.h"

#include <fmt/printf.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace norvatek {
namespace {

// Code points of a UTF-8 text; a byte that does not start a valid sequence stands for itself.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // U8_NEXT can step over several bytes of a broken sequence, so reading resumes just one
        // byte after its start. For the bytes E2 82 41 this yields 0xE2, 0x82 and 'A', and no byte
        // is lost.
        if (c < 0) {
            out.push_back(s[start]);
            i = start + 1;
        } else {
            out.push_back(static_cast<char32_t>(c));
        }
    }
    return out;
}

// Codes without a UTF-8 form (negative, above 0x10FFFF, surrogates) leave the text as it was, so a
// token type such as TT_EOF can be passed in.
void appendUtf8(std::string& out, long code) {
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(code), error);
    if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

std::string toLower(const std::string& text) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // The root locale keeps the result independent of the user's language; under Turkish rules 'I'
    // would become a dotless i.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool isTokenDigit(long c) {
    return c >= '0' && c <= '9';
}
bool isOctalDigit(long c) {
    return c >= '0' && c <= '7';
}

// A character without a special meaning stands for itself, which is how an escaped quote or
// backslash gets into a quoted text.
long escapeValue(long x) {
    switch (x) {
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'v':
            return 11;
        default:
            return x;
    }
}

}  // namespace

// ---- Syntax ----------------------------------------------------------------------------------------

void StringTokenizer::stringTokenizer(std::string_view text) {
    m_sString = std::string(text);
    m_chars = decodeUtf8(text);
    m_iChar = 0;
    m_iLineNo = 1;
    m_peekc = ' ';
    m_bPushedBack = false;
    m_tType = 0;
    m_dVal = 0.0;
    m_sVal.clear();

    // The table has to be emptied first: WordChars, WhiteSpaceChars and ParseNumbers only add
    // bits, so classes from an earlier text would otherwise survive. The comment, end-of-line and
    // lower-case switches are not reset here.
    ResetSyntax();
    ParseNumbers();
    WordChars('a', 'z');
    WordChars('A', 'Z');
    WordChars(',', ',');
    WordChars(160, 255);
    QuoteChar('"');
    QuoteChar('\'');
    OrdinaryChar('-');
    OrdinaryChar('(');
    OrdinaryChar(')');
    WhiteSpaceChars(' ', ' ');
}

void StringTokenizer::ResetSyntax() {
    m_ctType.fill(0);
}

// Clamping both ends makes a range that lies wholly outside the table an empty loop: code 300
// gives low 300 and high 255, and nothing is written.
void StringTokenizer::setClassRange(long low, long high, int bits, bool replace) {
    low = std::max(low, 0L);
    high = std::min(high, NCHAR);
    for (long c = low; c <= high; ++c) {
        auto& entry = m_ctType[static_cast<std::size_t>(c)];
        entry = replace ? bits : (entry | bits);
    }
}

void StringTokenizer::WordChars(long low, long high) {
    setClassRange(low, high, CT_ALPHA, false);
}
void StringTokenizer::WhiteSpaceChars(long low, long high) {
    setClassRange(low, high, CT_WHITESPACE, false);
}
void StringTokenizer::OrdinaryChars(long low, long high) {
    setClassRange(low, high, 0, true);
}
void StringTokenizer::OrdinaryChar(long code) {
    setClassRange(code, code, 0, true);
}
void StringTokenizer::CommentChar(long code) {
    setClassRange(code, code, CT_COMMENTS, true);
}
void StringTokenizer::QuoteChar(long code) {
    setClassRange(code, code, CT_QUOTES, true);
}
void StringTokenizer::ParseNumbers() {
    setClassRange('0', '9', CT_DIGIT, false);
}

int StringTokenizer::classOf(long code) const {
    if (code < 0) return 0;
    if (code > NCHAR) return CT_ALPHA;
    return m_ctType[static_cast<std::size_t>(code)];
}

// ---- Reading ---------------------------------------------------------------------------------------

long StringTokenizer::GetChar() {
    // The index does not move at the end, so callers that step back by one must first check that a
    // character was really read.
    if (m_iChar >= static_cast<long>(m_chars.size())) return TT_EOF;
    return static_cast<long>(m_chars[static_cast<std::size_t>(m_iChar++)]);
}

// Moves the reading position alone. The next token still starts from m_peekc, so a caller that
// jumps has to set the look-ahead as well.
void StringTokenizer::setCharIndex(long index) {
    m_iChar = std::clamp(index, 0L, static_cast<long>(m_chars.size()));
}

long StringTokenizer::NextToken() {
    // Value and text still belong to the pushed-back token, because m_sVal is cleared only once
    // real reading starts.
    if (m_bPushedBack) {
        m_bPushedBack = false;
        return m_tType;
    }
    for (;;) {
        m_sVal.clear();
        long c = m_peekc;
        if (c < 0) return m_tType = TT_EOF;

        int ct = classOf(c);
        // Line ends are counted in this loop only if their code has the white-space bit. Under the
        // default syntax '\n' is an ordinary character and comes back as its own code, which
        // equals TT_EOL.
        while ((ct & CT_WHITESPACE) != 0) {
            if (c == '\n') {
                ++m_iLineNo;
                if (m_bEolIsSignificant) {
                    m_peekc = ' ';
                    return m_tType = TT_EOL;
                }
                c = GetChar();
            } else if (c == '\r') {
                ++m_iLineNo;
                c = GetChar();
                // "\r\n" is one line end: the '\n' is swallowed here so that the line number rises
                // once.
                if (c == '\n') c = GetChar();
                if (m_bEolIsSignificant) {
                    m_peekc = c;
                    return m_tType = TT_EOL;
                }
            } else {
                c = GetChar();
            }
            if (c < 0) {
                m_peekc = TT_EOF;
                return m_tType = TT_EOF;
            }
            ct = classOf(c);
        }

        // The order of the tests decides for codes with several bits: a digit that is also a word
        // character starts a number. The comment openers '/' and '{' are tested last, so giving
        // them a class switches their comments off.
        if ((ct & CT_DIGIT) != 0) return m_tType = readNumber(c);
        if ((ct & CT_ALPHA) != 0) return m_tType = readWord(c);
        if ((ct & CT_COMMENTS) != 0) {
            skipToEndOfLine();
            continue;
        }
        if ((ct & CT_QUOTES) != 0) return m_tType = readQuoted(c);

        if (c == '/' && (m_bSlSlComments || m_bSlStComments)) {
            const long d = GetChar();
            if (d == '/' && m_bSlSlComments) {
                skipToEndOfLine();
                continue;
            }
            if (d == '*' && m_bSlStComments) {
                if (!skipSlashStarComment()) {
                    m_peekc = TT_EOF;
                    return m_tType = TT_EOF;
                }
                m_peekc = ' ';
                continue;
            }
            // The character after the slash has already been read, so it is kept as look-ahead; a
            // blank here would lose it.
            m_peekc = d;
            return m_tType = '/';
        }
        if (c == '{' && m_bPascalComments) {
            skipBraceComment();
            m_peekc = ' ';
            continue;
        }
        m_peekc = ' ';
        return m_tType = c;
    }
}

// Reads digits with at most one point. "1.2.3" gives 1.2, then '.', then 3. For "12.x" the reader
// has already taken 'x' when it finds no fraction, so it steps back, returns the integer 12 and
// leaves the point as look-ahead.
long StringTokenizer::readNumber(long c) {
    std::string integerDigits;
    std::string fractionDigits;
    bool point = false;
    for (;; c = GetChar()) {
        if (c == '.' && !point) {
            point = true;
        } else if (isTokenDigit(c)) {
            (point ? fractionDigits : integerDigits).push_back(static_cast<char>(c));
        } else {
            break;
        }
    }
    if (point && fractionDigits.empty()) {
        // The point belongs to the next token; the character after it is read again after that.
        if (c >= 0) --m_iChar;
        m_peekc = '.';
    } else {
        m_peekc = c;
    }
    m_dVal = parseDecimal(fractionDigits.empty() ? integerDigits : integerDigits + "." + fractionDigits)
                 .value_or(0.0);
    return fractionDigits.empty() ? TT_INTEGER : TT_REAL;
}

// Digits continue a word but do not start one, so "a1" is one token and "1a" two. "sin(x)" gives
// type '(' with text "sin", then type '(' with empty text; sVal tells the two apart.
long StringTokenizer::readWord(long c) {
    do {
        appendUtf8(m_sVal, c);
        c = GetChar();
    } while ((classOf(c) & (CT_ALPHA | CT_DIGIT)) != 0);
    m_peekc = c;
    if (m_bForceLower) m_sVal = toLower(m_sVal);
    // A word directly followed by one of these carries that character as its type; the character itself
    // stays the look-ahead and comes again as the next token.
    if (c == '&' || c == '(' || c == ')' || c == '[' || c == ']') return c;
    return TT_WORD;
}

long StringTokenizer::readQuoted(long quote) {
    m_peekc = ' ';
    long c = GetChar();
    for (;;) {
        if (c < 0 || c == quote || c == '\n' || c == '\r') return quote;
        if (c != '\\') {
            appendUtf8(m_sVal, c);
            c = GetChar();
            continue;
        }
        const long x = GetChar();
        if (x < 0) return quote;
        if (!isOctalDigit(x)) {
            appendUtf8(m_sVal, escapeValue(x));
            c = GetChar();
            continue;
        }
        // Octal escape of up to three digits.
        long value = x - '0';
        for (int digits = 1;;) {
            const long d = GetChar();
            if (d < 0 || (classOf(d) & CT_QUOTES) != 0) {
                appendUtf8(m_sVal, value % 256);
                return quote;
            }
            if (isOctalDigit(d)) {
                value = value * 8 + (d - '0');
                if (++digits == 3) {
                    appendUtf8(m_sVal, value % 256);
                    break;
                }
                continue;
            }
            appendUtf8(m_sVal, value % 256);
            appendUtf8(m_sVal, d);
            break;
        }
        c = GetChar();
    }
}

void StringTokenizer::skipToEndOfLine() {
    long c = GetChar();
    while (c >= 0 && c != '\r' && c != '\n') c = GetChar();
    m_peekc = c;
}

bool StringTokenizer::skipSlashStarComment() {
    long previous = 0;
    for (;;) {
        const long c = GetChar();
        if (c < 0) return false;
        if (c == '\n') ++m_iLineNo;
        if (previous == '*' && c == '/') return true;
        previous = c;
    }
}

void StringTokenizer::skipBraceComment() {
    long c = GetChar();
    while (c >= 0 && c != '}') c = GetChar();
}

std::string StringTokenizer::GetStrValue() const {
    switch (m_tType) {
        case TT_EOL:
            return "EOL";
        case TT_STRING:
        case TT_WORD:
            return m_sVal;
        case TT_INTEGER:
        case TT_REAL:
            return fmt::sprintf("%f", m_dVal);
        case TT_EOF:
            return "EOF";
        default: {
            std::string out = "'";
            appendUtf8(out, m_tType);
            return out + "'";
        }
    }
}

}  // namespace norvatek
