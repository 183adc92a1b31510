/*
 * Turns expression text into a MathTreeNode tree by recursive descent and can evaluate it at once.
 * parse hands the text to the tokenizer, reads the first token and starts at parseExp, which works
 * down through parseTerm to parseAtom; an ifelse condition goes through parseDisjunction,
 * parseConjunction and parseNumTest instead. These methods share m_ttype, the current token: it
 * must be set on entry, and on return it is the first token not yet used. A syntax error shows an
 * alert and throws SyntaxFailure, which parse turns into a null tree.
 */
#include "data/expressions/MathematicalExpression.h"

#include "data/text/DecimalText.h"
#include "data/Messages.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace norvatek {
namespace {

using Node = std::unique_ptr<MathTreeNode>;
using Nodes = std::vector<Node>;
using T = StringTokenizer;

// Ends a parse; the alert has been shown when it is thrown.
struct SyntaxFailure {};

bool isDigitCode(long c) {
    return c >= '0' && c <= '9';
}

Node makeNode() {
    return std::make_unique<MathTreeNode>();
}

// A null second operand gives a node with one child, which is how '-' becomes the unary minus.
Node operatorNode(long kind, Node first, Node second) {
    Nodes children;
    children.push_back(std::move(first));
    if (second) children.push_back(std::move(second));
    auto node = makeNode();
    node->treeNodeIntegerArray(kind, std::move(children));
    return node;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string codeText(long code) {
    std::string out;
    if (code < 0 || code > 0x10FFFF) return out;
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(code), error);
    if (!error) out.assign(buffer, static_cast<std::size_t>(length));
    return out;
}

}  // namespace

// ---- Tokens ------------------------------------------------------------------------------------------

void MathematicalExpression::tokenizer(std::string_view text) {
    m_stringTokenizer.stringTokenizer(text);
    // The comma separates arguments here; it is not part of a word.
    m_stringTokenizer.OrdinaryChar(',');
    m_ttype = m_stringTokenizer.getTType();
}

long MathematicalExpression::classifyWord(const std::string& word) const {
    // Tested before the case rule, which would otherwise make ifelse a function and IfElse a
    // variable.
    if (equalsIgnoringAsciiCase(word, "ifelse")) return TT_IFELSE;
    int32_t i = 0;
    UChar32 first = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(word.data()), i, static_cast<int32_t>(word.size()), first);
    // Ill-formed UTF-8 makes U8_NEXT return a negative value; the first byte then decides. The
    // word must not be empty.
    if (first < 0) first = static_cast<unsigned char>(word[0]);
    // A character without an upper-case form equals its own mapping, so _x is a variable, as X1
    // is, and abs a function.
    return u_toupper(first) == first ? TT_VAR : TT_FUN;
}

long MathematicalExpression::nextToken() {
    long type = m_stringTokenizer.NextToken();
    // A word directly followed by '&', '(', ')', '[' or ']' comes typed with that character, which then
    // comes again as the next token; here it is the word.
    const bool typedWord = (type == '&' || type == '(' || type == ')' || type == '[' || type == ']') &&
                           !m_stringTokenizer.sVal().empty();
    // In sqrt(X) the word sqrt arrives typed '(' and becomes TT_FUN; the parenthesis itself is
    // recognised by its empty sVal.
    if (type == T::TT_WORD || typedWord) {
        type = classifyWord(m_stringTokenizer.sVal());
    } else if ((type == T::TT_INTEGER || type == T::TT_REAL) &&
               (m_stringTokenizer.peekc() == 'e' || m_stringTokenizer.peekc() == 'E')) {
        readExponent();
    }
    m_stringTokenizer.setTType(type);
    return m_ttype = type;
}

// A number directly followed by e or E, an optional sign and digits takes them as its exponent. The
// look-ahead 'e' has been read already; anything else leaves the reading position as it was.
void MathematicalExpression::readExponent() {
    T& t = m_stringTokenizer;
    const long start = t.charIndex();
    long c = t.GetChar();
    const bool negative = c == '-';
    if (c == '+' || c == '-') c = t.GetChar();
    if (!isDigitCode(c)) {
        // No digit follows, as in 2e+X: the characters read since start are given back and the
        // number keeps its value.
        t.setCharIndex(start);
        return;
    }
    std::string exponent;
    for (; isDigitCode(c); c = t.GetChar()) exponent.push_back(static_cast<char>(c));
    // The loop has read one character past the digits; it becomes the look-ahead so that the '+'
    // in 1.5e-3+X is not lost.
    t.setPeekc(c);

    char mantissa[32];
    const auto end = std::to_chars(mantissa, mantissa + sizeof mantissa, t.GetNumValue()).ptr;
    const std::string text = std::string(mantissa, end) + (negative ? "e-" : "e") + exponent;
    t.setNumValue(parseDecimal(text).value_or(t.GetNumValue()));
}

std::string MathematicalExpression::currentTokenText() const {
    switch (m_ttype) {
        case T::TT_EOF:
            return "EOF";
        case T::TT_INTEGER:
        case T::TT_REAL:
            return platform::stringWithFormat("%f", m_stringTokenizer.GetNumValue());
        case TT_VAR:
        case TT_FUN:
        case TT_IFELSE:
            return m_stringTokenizer.sVal();
        default:
            return codeText(m_ttype);
    }
}

void MathematicalExpression::syntaxError(const std::string& message) const {
    platform::alert(datamsg::kExpressionTransformationError, message);
    // The throw keeps the rest of the parse from running, so a text gives at most one syntax
    // alert; callers need no return after this call.
    throw SyntaxFailure{};
}

void MathematicalExpression::expect(long type, const char* message) {
    if (m_ttype != type) syntaxError(message);
    nextToken();
}

// ---- Grammar -----------------------------------------------------------------------------------------

MathematicalExpression::NestingGuard::NestingGuard(MathematicalExpression& parser) : m_parser(parser) {
    if (++m_parser.m_depth > MAX_NESTING) {
        // A constructor that throws does not get its destructor run, so the level is taken back
        // here. The limit is 256 levels: a number uses one itself, leaving 255 parentheses around
        // it.
        --m_parser.m_depth;
        m_parser.syntaxError(platform::stringWithFormat(datamsg::kExpressionNestedTooDeeply, MAX_NESTING));
    }
}

std::unique_ptr<MathTreeNode> MathematicalExpression::parse(std::string_view text) {
    tokenizer(text);
    m_depth = 0;
    try {
        nextToken();
        Node tree = parseExp();
        // parseExp stops at the first token it cannot use, so leftovers are refused here: 1 2, a
        // stray closing parenthesis, or X>0 outside ifelse.
        if (m_ttype != T::TT_EOF && m_ttype != 0) syntaxError(datamsg::kEndOfFileExpected);
        return tree;
    } catch (const SyntaxFailure&) {
        return nullptr;
    }
}

double MathematicalExpression::evaluate(std::string_view text, const MathSymbols& symbols) {
    const Node tree = parse(text);
    return tree ? evaluateTree(*tree, symbols) : std::numeric_limits<double>::quiet_NaN();
}

// expression: term { ('+' | '-') term }
std::unique_ptr<MathTreeNode> MathematicalExpression::parseExp() {
    Node node = parseTerm();
    // Each pass makes the tree so far the first operand: X-1-1 becomes (X-1)-1, the chain shape
    // that MathTreeNode::evaluate walks in a loop.
    while (m_ttype == '+' || m_ttype == '-') {
        const long kind = m_ttype;
        nextToken();
        node = operatorNode(kind, std::move(node), parseTerm());
    }
    return node;
}

// term: atom { ('*' | '/') atom }
std::unique_ptr<MathTreeNode> MathematicalExpression::parseTerm() {
    Node node = parseAtom();
    while (m_ttype == '*' || m_ttype == '/') {
        const long kind = m_ttype;
        nextToken();
        node = operatorNode(kind, std::move(node), parseAtom());
    }
    return node;
}

std::unique_ptr<MathTreeNode> MathematicalExpression::parseAtom() {
    // Parentheses, signs and calls nest through this method, so one guard here counts them all.
    const NestingGuard level(*this);
    Node node = makeNode();
    if (m_stringTokenizer.charIndex() == 0) {  // nothing read: the empty text
        node->treeNodeVal(0.0);
        return node;
    }
    switch (m_ttype) {
        case T::TT_INTEGER:
        case T::TT_REAL:
            node->treeNodeVal(m_stringTokenizer.GetNumValue());
            nextToken();
            return node;
        case TT_VAR:
        case T::TT_WORD:
            node->treeNodeString(m_stringTokenizer.sVal());
            nextToken();
            return node;
        case TT_FUN:
            return parseFunction();
        case TT_IFELSE:
            return parseIfElse();
        case '-':
            nextToken();
            // The sign takes one atom, so -X*2 is (-X)*2.
            return operatorNode('-', parseAtom(), nullptr);
        case '(':
            nextToken();
            node = parseExp();
            expect(')', datamsg::kClosingParenthesisExpected);
            return node;
        default:
            // A text that ends too early, such as X+, arrives here.
            syntaxError(datamsg::kUnexpectedToken);
    }
}

// name '(' expression { ',' expression } ')'
std::unique_ptr<MathTreeNode> MathematicalExpression::parseFunction() {
    const std::string name = m_stringTokenizer.sVal();
    nextToken();
    expect('(', datamsg::kOpeningParenthesisExpected);
    Nodes arguments;
    // At least one argument is required: in abs() parseAtom meets ')' and fails.
    arguments.push_back(parseExp());
    while (m_ttype == ',') {
        nextToken();
        arguments.push_back(parseExp());
    }
    expect(')', datamsg::kClosingParenthesisExpected);
    Node node = makeNode();
    // An unknown name or wrong count raises an alert without throwing, so parse still returns a
    // tree, with NaN at this node.
    node->treeNodeStringArray(name, std::move(arguments));
    return node;
}

// ifelse '(' disjunction ',' expression ',' expression ')'
std::unique_ptr<MathTreeNode> MathematicalExpression::parseIfElse() {
    nextToken();
    expect('(', datamsg::kOpeningParenthesisExpected);
    Nodes children;
    children.push_back(parseDisjunction());
    expect(',', datamsg::kCommaExpected);
    children.push_back(parseExp());
    expect(',', datamsg::kCommaExpected);
    children.push_back(parseExp());
    expect(')', datamsg::kClosingParenthesisExpected);
    Node node = makeNode();
    node->treeNodeArray(std::move(children));
    return node;
}

// disjunction: conjunction { '|' conjunction }
std::unique_ptr<MathTreeNode> MathematicalExpression::parseDisjunction() {
    Node node = parseConjunction();
    // & is read one level down and binds tighter: A=1|B=2&C=3 is A=1|[B=2&C=3].
    while (m_ttype == '|') {
        nextToken();
        node = operatorNode('|', std::move(node), parseConjunction());
    }
    return node;
}

// conjunction: test { '&' test }
std::unique_ptr<MathTreeNode> MathematicalExpression::parseConjunction() {
    Node node = parseNumTest();
    while (m_ttype == '&') {
        nextToken();
        node = operatorNode('&', std::move(node), parseNumTest());
    }
    return node;
}

// test: '!' '[' disjunction ']' | '[' disjunction ']' | expression ('<' | '=' | '>') expression
std::unique_ptr<MathTreeNode> MathematicalExpression::parseNumTest() {
    // Brackets nest through this method without passing parseAtom, so they need their own guard.
    const NestingGuard level(*this);
    if (m_ttype == '!') {
        nextToken();
        expect('[', datamsg::kBracketExpectedAfterNot);
        Node inner = parseDisjunction();
        expect(']', datamsg::kClosingBracketExpectedAfterNot);
        Node node = makeNode();
        node->treeNodeNode(std::move(inner));
        return node;
    }
    if (m_ttype == '[') {
        nextToken();
        Node inner = parseDisjunction();
        expect(']', datamsg::kClosingBracketExpected);
        return inner;
    }
    // Both sides are whole expressions, so X+1>Y*2 needs no parentheses. One test takes one
    // comparison: in 0<X<1 the second '<' is left over and parseIfElse fails at its comma check.
    Node first = parseExp();
    if (m_ttype != '<' && m_ttype != '=' && m_ttype != '>') {
        std::string message = datamsg::kUnknownTest;
        // The message must contain %c: without it find gives npos and replace throws
        // std::out_of_range, which parse does not catch. The token text can be longer than one
        // character.
        message.replace(message.find("%c"), 2, currentTokenText());
        syntaxError(message);
    }
    const long kind = m_ttype;
    nextToken();
    return operatorNode(kind, std::move(first), parseExp());
}

}  // namespace norvatek
