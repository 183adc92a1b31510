#pragma once
// The expression language of the variable-transformation filter: numbers (also in exponent form, 1.5e-3),
// variables, + - * /, unary minus, parentheses, the functions of `MathTreeNode::funs`, and
// "ifelse(condition, value if true, value if false)" whose condition is built from comparisons
// ("[X>0]", "X<1", "X=0") joined by & and | and negated by "![...]".
//
// Words that begin with an upper-case letter (or a character without case) are variables; words that
// begin with a lower-case letter are function names; "ifelse" is recognised in any case. Unary minus
// applies to one atom; * and / bind tighter than + and -; all two-operand operators group to the left
// (X-1-1 is X-2, 8/4/2 is 1).
//
// A text is parsed once into a tree (`parse`), which can then be evaluated any number of times with
// different values. Syntax errors are reported with one alert and give no tree.

#include "data/expressions/MathTreeNode.h"
#include "data/expressions/StringTokenizer.h"

#include <memory>
#include <string>
#include <string_view>

namespace norvatek {

class MathematicalExpression {
public:
    // Token types given to words, beyond those of the tokenizer.
    static constexpr long TT_VAR = -5;
    static constexpr long TT_FUN = -6;
    static constexpr long TT_IFELSE = -7;

    // Parentheses, signs, calls and tests nested deeper than this are refused with an alert; long flat
    // sums and products are not nesting and have no limit.
    static constexpr long MAX_NESTING = 256;

    MathematicalExpression() = default;

    // The tree of the text; nothing after an alert titled "Expression Transformation Error". An empty
    // text is the number 0.
    std::unique_ptr<MathTreeNode> parse(std::string_view text);
    // parse, then evaluateTree; NaN when the text does not parse (the parse has reported why).
    double evaluate(std::string_view text, const MathSymbols& symbols);
    static double evaluateTree(const MathTreeNode& node, const MathSymbols& symbols) {
        return node.eval(symbols);
    }

    // Gives the text to the tokenizer and starts reading it.
    void tokenizer(std::string_view text);
    // Advances to the next token and classifies words; the type is also the tokenizer's current type.
    long nextToken();
    long ttype() const { return m_ttype; }

private:
    std::unique_ptr<MathTreeNode> parseExp();
    std::unique_ptr<MathTreeNode> parseTerm();
    std::unique_ptr<MathTreeNode> parseAtom();
    std::unique_ptr<MathTreeNode> parseFunction();
    std::unique_ptr<MathTreeNode> parseIfElse();
    std::unique_ptr<MathTreeNode> parseDisjunction();
    std::unique_ptr<MathTreeNode> parseConjunction();
    std::unique_ptr<MathTreeNode> parseNumTest();

    long classifyWord(const std::string& word) const;
    void readExponent();
    void expect(long type, const char* message);
    std::string currentTokenText() const;
    [[noreturn]] void syntaxError(const std::string& message) const;

    // Counts one level of nesting for its lifetime; refuses past MAX_NESTING.
    class NestingGuard {
    public:
        explicit NestingGuard(MathematicalExpression& parser);
        ~NestingGuard() { --m_parser.m_depth; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        MathematicalExpression& m_parser;
    };

    StringTokenizer m_stringTokenizer;
    long m_ttype = 0;
    long m_depth = 0;
};

}  // namespace norvatek
