#pragma once
// Splits an in-memory text into tokens: words, numbers, quoted strings, ends of line and single
// characters, skipping white space and "//", "/* */" and "{ }" comments. What each character counts as
// is decided by a table of class bits for the codes 0 to 255, which a caller may change after
// `stringTokenizer` and before reading; code points above 255 always count as word characters.
//
// The text is read as Unicode code points (UTF-8; a byte that is not part of valid UTF-8 stands for the
// code point of the same value), so positions count code points. The tokenizer never fails and reports
// nothing: every text, however malformed, is read to its end.

#include <array>
#include <string>
#include <string_view>

namespace norvatek {

class StringTokenizer {
public:
    // The highest code the class table covers.
    static constexpr long NCHAR = 255;
    // Class bits; an entry of 0 is an ordinary character.
    static constexpr int CT_WHITESPACE = 1;
    static constexpr int CT_DIGIT = 2;
    static constexpr int CT_ALPHA = 4;
    static constexpr int CT_QUOTES = 8;
    static constexpr int CT_COMMENTS = 16;
    // Token types; any other type is the code of an ordinary character or of a quote character.
    static constexpr long TT_EOF = -1;
    static constexpr long TT_EOL = '\n';
    static constexpr long TT_INTEGER = -2;
    static constexpr long TT_REAL = -3;
    static constexpr long TT_WORD = -4;
    static constexpr long TT_STRING = '"';
    static constexpr long TT_CHAR = '\'';

    StringTokenizer() = default;

    // ---- Setting up ------------------------------------------------------------------------------------
    // Takes the text, restarts reading at its first character and installs the default syntax: digits;
    // word characters a-z, A-Z, ',' and 160-255; quotes '"' and '\''; '-', '(' and ')' ordinary; the
    // blank as the only white space.
    void stringTokenizer(std::string_view text);
    // Every character ordinary.
    void ResetSyntax();
    // Add the word / white-space bit to the codes low..high (clamped to 0..255), other bits kept.
    void WordChars(long low, long high);
    void WhiteSpaceChars(long low, long high);
    // Make the codes low..high ordinary.
    void OrdinaryChars(long low, long high);
    // Set one entry to exactly ordinary / comment / quote; a code outside 0..255 is ignored.
    void OrdinaryChar(long code);
    void CommentChar(long code);
    void QuoteChar(long code);
    // Adds the digit bit to '0'..'9' (neither '.' nor '-' starts a number).
    void ParseNumbers();
    void EolIsSignificant(bool flag) { m_bEolIsSignificant = flag; }
    void SlSlComments(bool flag) { m_bSlSlComments = flag; }
    void SlStComments(bool flag) { m_bSlStComments = flag; }
    void PascalComments(bool flag) { m_bPascalComments = flag; }
    void LowerCaseMode(bool flag) { m_bForceLower = flag; }

    // ---- Reading -----------------------------------------------------------------------------------------
    // Reads the next token and returns its type; after the end of the text every call returns TT_EOF.
    long NextToken();
    // The next NextToken returns the current token again without reading.
    void PushBack() { m_bPushedBack = true; }
    long getTType() const { return m_tType; }
    double GetNumValue() const { return m_dVal; }
    long LineNo() const { return m_iLineNo; }
    // "EOL", "EOF", the word or double-quoted text, a number with "%f", else the type as "'c'".
    std::string GetStrValue() const;
    // The code of the character at the reading position, which then advances; TT_EOF at the end.
    long GetChar();

    // ---- Reading state, for parsers that read a little beyond a token ----------------------------------
    const std::string& text() const { return m_sString; }
    // Text of the current word or quoted string; "" for every other token.
    const std::string& sVal() const { return m_sVal; }
    // The look-ahead: the character the next NextToken starts from.
    long peekc() const { return m_peekc; }
    void setPeekc(long code) { m_peekc = code; }
    // Position (in code points) of the next character GetChar reads; clamped to the text when set.
    long charIndex() const { return m_iChar; }
    void setCharIndex(long index);
    void setTType(long type) { m_tType = type; }
    void setNumValue(double value) { m_dVal = value; }
    // The class bits of a code (the word bit above 255, none for negative codes).
    int classOf(long code) const;

private:
    long readNumber(long c);
    long readWord(long c);
    long readQuoted(long quote);
    void skipToEndOfLine();
    bool skipSlashStarComment();
    void skipBraceComment();
    void setClassRange(long low, long high, int bits, bool replace);

    std::string m_sString;
    std::u32string m_chars;  // m_sString as code points
    bool m_bSlSlComments = true;
    bool m_bSlStComments = true;
    bool m_bPascalComments = true;
    bool m_bEolIsSignificant = false;
    bool m_bForceLower = false;
    bool m_bPushedBack = false;
    long m_peekc = ' ';
    std::array<int, NCHAR + 1> m_ctType{};
    long m_tType = 0;
    std::string m_sVal;
    double m_dVal = 0.0;
    long m_iChar = 0;
    long m_iLineNo = 1;
};

}  // namespace norvatek
