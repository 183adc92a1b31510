/*
 * Runs StringTokenizer over short texts and compares the tokens it returns with lists written by
 * hand. Most checks go through readAll, which calls NextToken until the end and records type, text
 * and number each time. Calling stringTokenizer loads a text and restores the default character
 * classes, so the syntax setters have to come after it and before the first read. The tests move
 * from the default syntax to quoted strings, line ends and comments, then the setters, pushed-back
 * tokens and extreme numbers.
 */
#include "data/expressions/StringTokenizer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace norvatek {
namespace {

using T = StringTokenizer;

// One token as the test writes it down: its type, and its text or value.
struct Tok {
    long type;
    std::string text = {};
    double value = 0.0;
};

// Numbers are compared by value alone and other tokens by text alone, so readAll can copy both
// sVal and GetNumValue without asking which one applies. Character and end tokens are expected
// with empty text, so a word left over in sVal fails the comparison.
bool operator==(const Tok& a, const Tok& b) {
    if (a.type != b.type) return false;
    if (a.type == T::TT_INTEGER || a.type == T::TT_REAL) return a.value == b.value;
    return a.text == b.text;
}

void PrintTo(const Tok& t, std::ostream* os) {
    *os << "{" << t.type << ", \"" << t.text << "\", " << t.value << "}";
}

Tok num(long type, double value) {
    return Tok{type, "", value};
}
Tok word(std::string text, long type = T::TT_WORD) {
    return Tok{type, std::move(text)};
}
Tok chr(long c) {
    return Tok{c};
}
const Tok kEof{T::TT_EOF};

std::vector<Tok> readAll(T& t) {
    std::vector<Tok> out;
    // The end token is stored before the loop stops, which is why expected lists finish with kEof.
    // The bound keeps a tokenizer that never reaches the end from hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const long type = t.NextToken();
        out.push_back(Tok{type, t.sVal(), t.GetNumValue()});
        if (type == T::TT_EOF) break;
    }
    return out;
}

std::vector<Tok> tokens(const std::string& text) {
    T t;
    t.stringTokenizer(text);
    return readAll(t);
}

TEST(StringTokenizer, DefaultClassTable) {
    T t;
    t.stringTokenizer("");
    for (long c = 0; c <= 255; ++c) {
        int expected = 0;
        if (c >= '0' && c <= '9') expected = T::CT_DIGIT;
        // Later conditions override earlier ones, and codes that match none stay 0. Tab and line
        // feed are among these, so the default syntax returns them as tokens of their own.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ',' || c >= 160) expected = T::CT_ALPHA;
        if (c == '"' || c == '\'') expected = T::CT_QUOTES;
        if (c == ' ') expected = T::CT_WHITESPACE;
        EXPECT_EQ(t.classOf(c), expected) << "code " << c;
    }
    // Codes past the 256 checked above count as letters, which keeps the Chinese character in the
    // next test a word.
    EXPECT_EQ(t.classOf(256), T::CT_ALPHA);
    EXPECT_EQ(t.classOf(0x4E2D), T::CT_ALPHA);
}

TEST(StringTokenizer, TokensOfTheDefaultSyntax) {
    struct Case {
        std::string text;
        std::vector<Tok> expected;
    };
    // A word directly followed by a bracket, parenthesis or '&' takes that character's code as its
    // type, and the character still follows as its own token: sqrt(X) gives "sqrt" with type '(',
    // then '('. After '-', '+' or '/' the type stays TT_WORD. A point joins a number only between
    // digits and only once, so 1.2.3 reads as 1.2, '.', 3. A sign is never part of the number, and
    // an unclosed comment runs to the end of the text.
    const std::vector<Case> cases = {
        {"", {kEof}},
        {"X-MEAN", {word("X"), chr('-'), word("MEAN"), kEof}},
        {"sqrt(X)", {word("sqrt", '('), chr('('), word("X", ')'), chr(')'), kEof}},
        {"a,b c", {word("a,b"), word("c"), kEof}},
        {"12", {num(T::TT_INTEGER, 12), kEof}},
        {"12.5", {num(T::TT_REAL, 12.5), kEof}},
        {"12.", {num(T::TT_INTEGER, 12), chr('.'), kEof}},
        {"12.x", {num(T::TT_INTEGER, 12), chr('.'), word("x"), kEof}},
        {".5", {chr('.'), num(T::TT_INTEGER, 5), kEof}},
        {"-3", {chr('-'), num(T::TT_INTEGER, 3), kEof}},
        {"0.125", {num(T::TT_REAL, 0.125), kEof}},
        {"1.2.3", {num(T::TT_REAL, 1.2), chr('.'), num(T::TT_INTEGER, 3), kEof}},
        {"x1y2 3z", {word("x1y2"), num(T::TT_INTEGER, 3), word("z"), kEof}},
        {"x // note", {word("x"), kEof}},
        {"x /* note */ y", {word("x"), word("y"), kEof}},
        {"x /* open", {word("x"), kEof}},
        {"x/y", {word("x"), chr('/'), word("y"), kEof}},
        {"x {note} y", {word("x"), word("y"), kEof}},
        {"x {open", {word("x"), kEof}},
        {"a\tb\nc", {word("a"), chr('\t'), word("b"), chr('\n'), word("c"), kEof}},
        {"p&q[r]", {word("p", '&'), chr('&'), word("q", '['), chr('['), word("r", ']'), chr(']'), kEof}},
        {"caf\xC3\xA9 \xE4\xB8\xAD", {word("caf\xC3\xA9"), word("\xE4\xB8\xAD"), kEof}},
        {"x+=1", {word("x"), chr('+'), chr('='), num(T::TT_INTEGER, 1), kEof}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << "text: " << c.text;
}

TEST(StringTokenizer, QuotedStringsAndEscapes) {
    struct Case {
        std::string text;
        Tok expected;
    };
    // The opening quote sets the type: TT_CHAR for a single quote, TT_STRING for a double one.
    // Octal escapes name a code point that is stored as UTF-8: \351 is 3 * 64 + 5 * 8 + 1 = 233,
    // or é, two bytes. A string left open, by a line break or by the end of the text, returns what
    // was read so far.
    const std::vector<Case> cases = {
        {R"('it\'s')", word("it's", T::TT_CHAR)},
        {R"("a\tb")", word("a\tb", T::TT_STRING)},
        {R"("\101")", word("A", T::TT_STRING)},
        {R"("\101BC")", word("ABC", T::TT_STRING)},
        {R"("\7x")", word("\ax", T::TT_STRING)},      // an octal escape ended by an ordinary character
        {R"("\7n")", word("\an", T::TT_STRING)},      // ... which is taken as it stands, not as an escape
        {R"("\12'rest")", word("\n", T::TT_STRING)},  // any quote character ends an octal escape
        {R"("\\ \" \q")", word(R"(\ " q)", T::TT_STRING)},
        {"\"abc", word("abc", T::TT_STRING)},
        {"\"ab\ncd\"", word("ab", T::TT_STRING)},
        {R"("\)", word("", T::TT_STRING)},
        {R"("\351t\351")", word("\xC3\xA9t\xC3\xA9", T::TT_STRING)},
    };
    for (const auto& c : cases) {
        const auto read = tokens(c.text);
        ASSERT_FALSE(read.empty());
        // Only the first token is compared, since some texts leave a remainder after the string,
        // such as rest" after the octal case.
        EXPECT_EQ(read.front(), c.expected) << "text: " << c.text;
    }
    // The string ends at the line break, which is consumed: the next token is the word after it.
    EXPECT_EQ(tokens("\"ab\ncd"), (std::vector<Tok>{word("ab", T::TT_STRING), word("cd"), kEof}));
    EXPECT_EQ(tokens("'a' 'b'"), (std::vector<Tok>{word("a", T::TT_CHAR), word("b", T::TT_CHAR), kEof}));
}

TEST(StringTokenizer, WhiteSpaceLinesAndComments) {
    T t;
    t.stringTokenizer("a\tb\r\nc\rd\ne");
    t.WhiteSpaceChars(0, 32);
    EXPECT_EQ(readAll(t), (std::vector<Tok>{word("a"), word("b"), word("c"), word("d"), word("e"), kEof}));
    EXPECT_EQ(t.LineNo(), 4);

    t.stringTokenizer("a\r\nb\rc\n\nd");
    t.WhiteSpaceChars(0, 32);
    // Line ends now produce tokens although they are white space; the empty line gives a second
    // one, so none are merged.
    t.EolIsSignificant(true);
    const Tok eol{T::TT_EOL};
    EXPECT_EQ(readAll(t),
              (std::vector<Tok>{word("a"), eol, word("b"), eol, word("c"), eol, eol, word("d"), kEof}));
    EXPECT_EQ(t.LineNo(), 5);

    // The cost-matrix reader: '%' starts a comment and ends of line matter (here the ordinary newline).
    t.stringTokenizer("1 2 % cost\n3");
    // Restarting has undone the white-space range, so the newline comes back as a plain character.
    // The comment stops before it and does not swallow it.
    t.CommentChar('%');
    t.EolIsSignificant(true);
    EXPECT_EQ(readAll(t), (std::vector<Tok>{num(T::TT_INTEGER, 1), num(T::TT_INTEGER, 2), Tok{'\n'},
                                            num(T::TT_INTEGER, 3), kEof}));

    // Line numbers inside a "/* */" comment are counted.
    t.stringTokenizer("a /* one\ntwo\n */ b");
    EXPECT_EQ(readAll(t), (std::vector<Tok>{word("a"), word("b"), kEof}));
    EXPECT_EQ(t.LineNo(), 3);

    // Comment styles switched off: the characters come back as themselves.
    t.stringTokenizer("x//y {z}");
    t.SlSlComments(false);
    t.SlStComments(false);
    t.PascalComments(false);
    EXPECT_EQ(readAll(t), (std::vector<Tok>{word("x"), chr('/'), chr('/'), word("y"), chr('{'), word("z"),
                                            chr('}'), kEof}));
}

TEST(StringTokenizer, SyntaxSettersAndReadingState) {
    T t;
    t.stringTokenizer("ABC D-E");
    t.LowerCaseMode(true);
    // Adds '-' to the letters, so D-E stays one word where the default syntax would split it in
    // three.
    t.WordChars('-', '-');
    EXPECT_EQ(readAll(t), (std::vector<Tok>{word("abc"), word("d-e"), kEof}));

    // Clamped ranges; a reversed range changes nothing; single-character setters replace every bit.
    t.stringTokenizer("");
    t.OrdinaryChars(-5, 1000);
    for (long c = 0; c <= 255; ++c) EXPECT_EQ(t.classOf(c), 0);
    // If the bounds were swapped instead, 255 would gain the letter bit and the exact comparison
    // two lines down would fail.
    t.WordChars(300, 200);
    t.WhiteSpaceChars(250, 10000);
    EXPECT_EQ(t.classOf(255), T::CT_WHITESPACE);
    // WordChars adds its bit to the class already there, whereas QuoteChar below replaces it.
    t.WordChars(255, 255);
    EXPECT_EQ(t.classOf(255), T::CT_WHITESPACE | T::CT_ALPHA);
    t.QuoteChar(255);
    EXPECT_EQ(t.classOf(255), T::CT_QUOTES);
    t.CommentChar(-1);  // outside the table: ignored
    t.QuoteChar(256);

    // A later stringTokenizer restores the default syntax.
    t.stringTokenizer("a b");
    EXPECT_EQ(t.classOf('a'), T::CT_ALPHA);
    EXPECT_EQ(t.classOf(255), T::CT_ALPHA);

    // PushBack returns the same token without reading; the end repeats.
    t.stringTokenizer("x 7");
    EXPECT_EQ(t.NextToken(), T::TT_WORD);
    t.PushBack();
    EXPECT_EQ(t.NextToken(), T::TT_WORD);
    EXPECT_EQ(t.sVal(), "x");
    EXPECT_EQ(t.NextToken(), T::TT_INTEGER);
    // Numbers are shown with six decimals, even when the token is an integer.
    EXPECT_EQ(t.GetStrValue(), "7.000000");
    EXPECT_EQ(t.NextToken(), T::TT_EOF);
    EXPECT_EQ(t.GetStrValue(), "EOF");
    EXPECT_EQ(t.NextToken(), T::TT_EOF);
    EXPECT_EQ(t.GetChar(), T::TT_EOF);

    t.stringTokenizer("( \"q\" 'c'");
    t.NextToken();
    // A plain character is shown between single quotes, while a double-quoted string shows its
    // bare text.
    EXPECT_EQ(t.GetStrValue(), "'('");
    t.NextToken();
    EXPECT_EQ(t.GetStrValue(), "q");
    t.NextToken();
    EXPECT_EQ(t.GetStrValue(), "'''");  // a single-quoted string shows as its quote character
}

TEST(StringTokenizer, LongNumbersKeepTheirValue) {
    // The comparison is exact, so the digits must give the same double as the compiler's literal.
    EXPECT_EQ(tokens("0.1").front(), num(T::TT_REAL, 0.1));
    EXPECT_EQ(tokens("123456789012345678901234567890").front(),
              num(T::TT_INTEGER, 123456789012345678901234567890.0));
    EXPECT_EQ(tokens("3.14159265358979323846").front(), num(T::TT_REAL, 3.14159265358979323846));
    // The type depends on the missing fraction and not on size: 400 nines are still TT_INTEGER,
    // with the value overflowing to infinity. The tiny fraction below underflows to 0 and stays
    // TT_REAL.
    EXPECT_EQ(tokens(std::string(400, '9')).front(),
              num(T::TT_INTEGER, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(tokens("0." + std::string(400, '0') + "1").front(), num(T::TT_REAL, 0.0));
}

}  // namespace
}  // namespace norvatek
