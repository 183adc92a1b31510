/*
 * Turns an infix text into a postfix list by means of an operator stack, then runs that list on a
 * value stack for each row. convertInfixToPostfix must come first; it cuts the text into tokens,
 * which handleOperand and handleOperator turn into list items or stack entries. Both judge a token
 * by m_previousTok, which the loop updates only after they return. m_failed marks an error already
 * reported during conversion, while m_malformed is reported by evaluate at each call. evaluate
 * changes no member, so one conversion serves many rows.
 */
#include "data/expressions/AttributeExpression.h"

#include "data/text/DecimalText.h"
#include "data/core/Instance.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace norvatek {
namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Function names and the operator letters that stand for them in the converted text.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kFunctionLetters = {{
    {"log", "l"},
    {"abs", "b"},
    {"cos", "c"},
    {"exp", "e"},
    {"sqrt", "s"},
    {"floor", "f"},
    {"ceil", "h"},
    {"rint", "r"},
    {"tan", "t"},
    {"sin", "n"},
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The set holds the function letters as well as the signs, but not the letter a, so a2 is read as
// one operand while sa2 splits into s and a2.
bool isOperatorChar(char c) {
    return AttributeExpression::kOperators.find(c) != std::string_view::npos;
}

// Digits with at most one point, at least one digit: the part of a number before its exponent.
bool isMantissa(std::string_view s) {
    bool digit = false;
    bool point = false;
    for (char c : s) {
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // An empty text or a lone point has no digit and is therefore no mantissa.
    return digit;
}

// The length of an exponent ("e3", "E-12", "e+5") starting at position i of the text; 0 if none.
std::size_t exponentLength(std::string_view text, std::size_t i) {
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return 0;
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    // Without a digit the e is left to be the exponential function, as in 2*e(a1).
    if (k >= text.size() || !isDigit(text[k])) return 0;
    while (k < text.size() && isDigit(text[k])) ++k;
    // For 1.5e-12 with i = 3, k stops at 7 and the length is 4.
    return k - i;
}

}  // namespace

// ---- Conversion ------------------------------------------------------------------------------------

void AttributeExpression::convertInfixToPostfix(std::string_view infix) {
    // Everything left by an earlier conversion is cleared, both flags included, so the same object
    // can convert another text.
    m_originalInfix = std::string(infix);
    m_postFixExpVector.clear();
    m_operatorStack.clear();
    m_previousTok.clear();
    m_failed = false;
    m_malformed = false;

    std::string text;
    for (char c : infix) {
        if (!isSpace(c)) text.push_back(c);
    }
    // With the white space gone and the names shortened, each function is one character for the
    // loop below: sqrt a2 has become sa2.
    for (const auto& [name, letter] : kFunctionLetters)
        text = Utilities::replaceSubstring(text, name, letter);

    const std::string_view view = text;
    // Operands go to the list at once and operators wait on the stack. For (a1+2)*3 the closing
    // parenthesis releases the +, the * waits until the end, and the list is a1, 2, +, 3, *.
    for (std::size_t i = 0; i < view.size();) {
        if (isOperatorChar(view[i])) {
            if (!handleOperator(view[i])) return conversionError(datamsg::kMismatchedParenthesis);
            m_previousTok = std::string(1, view[i]);
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < view.size()) {
            // The e of a number's exponent is not the exponential function.
            const std::size_t exponent = isMantissa(view.substr(i, j - i)) ? exponentLength(view, j) : 0;
            // The exponent is taken as a whole, so its sign is not seen as an operator: 1e-3 is
            // one token.
            if (exponent > 0) {
                j += exponent;
            } else if (isOperatorChar(view[j])) {
                break;
            } else {
                ++j;
            }
        }
        const std::string_view token = view.substr(i, j - i);
        handleOperand(token);
        // handleOperand returns nothing and reports through the flag; going on could raise further
        // alerts for the same text.
        if (m_failed) return;
        m_previousTok = std::string(token);
        i = j;
    }
    // An expression must end with an operand or a closing parenthesis ("a1+" and "" do not).
    if (!followsOperand()) m_malformed = true;
    // The operators still waiting go out from the top, the last one pushed first. An opening
    // parenthesis found here was never closed.
    while (!m_operatorStack.empty()) {
        std::string op = std::move(m_operatorStack.back());
        m_operatorStack.pop_back();
        if (op == "(" || op == ")") return conversionError(datamsg::kMismatchedParenthesis);
        appendOperator(op);
    }
}

void AttributeExpression::conversionError(const char* format, std::string_view subject) {
    m_failed = true;
    platform::alert(datamsg::kAttributeExpressionError,
                    platform::stringWithFormat(format, std::string(subject)));
}

void AttributeExpression::handleOperand(std::string_view token) {
    // Any a in the token selects the attribute form, so 2a1 is reported and not tried as a number.
    // The sign is false in both calls because a minus is a token of its own, applied later by
    // appendOperator.
    AttributeExpression item;
    const bool made = token.find('a') != std::string_view::npos ? item.attributeOperand(token, false)
                                                                : item.numericOperand(token, false);
    if (!made) return conversionError(datamsg::kUnrecognizedOperand, token);
    if (followsOperand()) m_malformed = true;  // "(a1)2"
    m_postFixExpVector.push_back(std::move(item));
}

bool AttributeExpression::handleOperator(char c) {
    const std::string op(1, c);
    if (op == ")") return popUntilOpeningParenthesis();

    const bool afterOperand = followsOperand();
    if (op == "(" || isUnaryFunction(op)) {
        // Nothing to its left belongs to it; directly after an operand ("2(a1)", "a1 sqrt a2") the
        // expression lacks an operator.
        if (afterOperand) m_malformed = true;
        pushOperator(op);
        return true;
    }
    if (!afterOperand) {
        // No left operand: a minus is the sign of what follows, a plus changes nothing, and '*', '/'
        // or '^' in this position are dropped.
        if (op == "-") pushOperator(std::string(kNegation));
        return true;
    }
    const long priority = infixPriority(op);
    // Waiting operators that bind at least as tightly have both operands complete and go out
    // first. In a1*2+3 the arriving + (1) releases the * (2); in a1+2*3 the arriving * (2) leaves
    // the + (1) waiting. An opening parenthesis waits at 0, below the operators that reach this
    // loop, so none outside it is released early.
    while (!m_operatorStack.empty() && stackPriority(m_operatorStack.back()) >= priority) {
        std::string top = std::move(m_operatorStack.back());
        m_operatorStack.pop_back();
        appendOperator(top);
    }
    pushOperator(op);
    return true;
}

bool AttributeExpression::followsOperand() const {
    // At the start m_previousTok is empty, so a leading minus counts as a sign. A closing
    // parenthesis is an operator character but ends a value, hence its separate test.
    return !m_previousTok.empty() && (!isOperator(m_previousTok) || m_previousTok == ")");
}

// Moves the operators of the innermost open group to the list and discards its opening
// parenthesis, so neither parenthesis becomes an item. An exhausted stack means there was no
// partner.
bool AttributeExpression::popUntilOpeningParenthesis() {
    while (!m_operatorStack.empty()) {
        std::string top = std::move(m_operatorStack.back());
        m_operatorStack.pop_back();
        if (top == "(") return true;
        appendOperator(top);
    }
    return false;
}

void AttributeExpression::pushOperator(std::string op) {
    m_operatorStack.push_back(std::move(op));
}

void AttributeExpression::appendOperator(const std::string& op) {
    if (op == kNegation && !m_postFixExpVector.empty()) {
        // The negation applies to the last complete value; when that is a single operand, the sign
        // goes into the operand.
        AttributeExpression& last = m_postFixExpVector.back();
        if (last.m_kind == Kind::Attribute) {
            // The flag is turned over rather than set, so the two signs of --a1 cancel out.
            last.m_negative = !last.m_negative;
            return;
        }
        if (last.m_kind == Kind::Constant) {
            last.m_numericConst = -last.m_numericConst;
            return;
        }
    }
    // A negation arrives here when the list ends in an operator, that is, when its value is a
    // whole subexpression: -a1^2 becomes a1, 2, ^, ~.
    AttributeExpression item;
    item.operatorItem(op);
    m_postFixExpVector.push_back(std::move(item));
}

// ---- Evaluation ------------------------------------------------------------------------------------

std::optional<double> AttributeExpression::evaluate(std::span<const double> values) const {
    const double missing = Utilities::missingValue();
    // The conversion has already raised its alert, so the rows are answered without another. This
    // test comes first and wins when both flags are set.
    if (m_failed) return missing;
    if (m_malformed) {
        platform::alert(datamsg::kAttributeExpressionError, datamsg::kProblemApplyingFunction);
        return std::nullopt;
    }

    // One value stack per thread, reused row after row.
    thread_local std::vector<double> stack;
    // The early returns below can leave values of a previous row on the stack.
    stack.clear();
    // The stack is thread_local and not an automatic variable, so the lambda uses it without a
    // capture.
    const auto pop = [] {
        if (stack.empty()) return 0.0;
        const double value = stack.back();
        stack.pop_back();
        return value;
    };
    for (const auto& item : m_postFixExpVector) {
        switch (item.m_kind) {
            case Kind::Constant:
                stack.push_back(item.m_numericConst);
                break;
            case Kind::Attribute: {
                const auto index = static_cast<std::size_t>(item.m_attributeIndex);
                // attributeOperand stores no index below 0, so the cast keeps the value and an
                // upper bound is enough.
                if (index >= values.size() || Utilities::isMissingValue(values[index])) return missing;
                stack.push_back(item.m_negative ? -values[index] : values[index]);
                break;
            }
            case Kind::Operator:
                if (item.isUnaryItem()) {
                    stack.push_back(item.applyFunction(pop()));
                } else {
                    // The right operand was pushed last and comes off first: a1, a2, - gives
                    // a1-a2.
                    const double second = pop();
                    const double first = pop();
                    stack.push_back(item.applyOperator(first, second));
                }
                break;
            case Kind::None:
                platform::alert(datamsg::kAttributeExpressionError, datamsg::kUnknownPostfixObject);
                return std::nullopt;
        }
    }
    // An empty list ends here with no value at all, as the text () does.
    if (stack.size() != 1) {
        platform::alert(datamsg::kAttributeExpressionError, datamsg::kProblemApplyingFunction);
        return std::nullopt;
    }
    // A division by zero or the logarithm of a negative number is thus a missing value, not an
    // absent result.
    return std::isfinite(stack.front()) ? stack.front() : missing;
}

void AttributeExpression::evaluateExpression(std::vector<double>& values) const {
    // The last element is read like any other attribute value before it is overwritten. If the
    // expression refers to it, a second call on the same array starts from the first call's
    // result.
    const auto result = evaluate(values);
    if (!result) return;
    if (values.empty()) {
        values.push_back(*result);
    } else {
        values.back() = *result;
    }
}

double AttributeExpression::evaluateExpressionInstance(const Instance& instance) const {
    // The absent result and the missing value become the same here; a caller who must tell them
    // apart needs evaluate.
    return evaluate(instance.toDoubleArray()).value_or(Utilities::missingValue());
}

// ---- Items -------------------------------------------------------------------------------------------

bool AttributeExpression::attributeOperand(std::string_view token, bool sign) {
    if (token.size() < 2 || token[0] != 'a') return false;
    long number = 0;
    const auto [ptr, ec] = std::from_chars(token.data() + 1, token.data() + token.size(), number);
    // from_chars would accept a minus sign, which the digit test excludes. A token such as a1x
    // leaves ptr short of the end, and a number too large for long sets ec. The members are
    // written only after these tests.
    if (ec != std::errc() || ptr != token.data() + token.size() || !isDigit(token[1]) || number < 1) {
        return false;
    }
    m_kind = Kind::Attribute;
    m_attributeIndex = number - 1;
    m_negative = sign;
    return true;
}

bool AttributeExpression::numericOperand(std::string_view token, bool sign) {
    const auto value = parseDecimal(token);
    if (!value) return false;
    m_kind = Kind::Constant;
    m_numericConst = sign ? -*value : *value;
    return true;
}

void AttributeExpression::operatorItem(std::string_view op) {
    // After a rejected text a fresh item keeps the kind None, which evaluate reports when it meets
    // it.
    if (!isOperator(op)) {
        platform::alert(datamsg::kAttributeExpressionError,
                        platform::stringWithFormat(datamsg::kUnrecognizedOperator, std::string(op)));
        return;
    }
    m_kind = Kind::Operator;
    m_operator = std::string(op);
}

bool AttributeExpression::isUnaryItem() const {
    // The negation is not among the function letters, so it is tested apart; evaluate then takes
    // one value for it instead of two.
    return m_operator == kNegation || isUnaryFunction(m_operator);
}

double AttributeExpression::applyOperator(double first, double second) const {
    // Constants and attribute references have an empty operator text and give NaN.
    if (m_operator.size() != 1) return kNotANumber;
    switch (m_operator[0]) {
        case '+':
            return first + second;
        case '-':
            return first - second;
        case '*':
            return first * second;
        case '/':
            return first / second;
        case '^':
            return std::pow(first, second);
        default:
            return kNotANumber;
    }
}

double AttributeExpression::applyFunction(double value) const {
    if (m_operator.size() != 1) return kNotANumber;
    // These letters must agree with kFunctionLetters and kUnaryFunctions. A letter accepted there
    // but absent here would give NaN, which evaluate passes on as the missing value.
    switch (m_operator[0]) {
        case 'l':
            return std::log(value);
        case 'b':
            return std::fabs(value);
        case 'c':
            return std::cos(value);
        case 'e':
            return std::exp(value);
        case 's':
            return std::sqrt(value);
        case 'f':
            return std::floor(value);
        case 'h':
            return std::ceil(value);
        case 'r':
            return std::nearbyint(value);  // ties to even in the default rounding mode
        case 't':
            return std::tan(value);
        case 'n':
            return std::sin(value);
        case '~':
            return -value;
        default:
            return kNotANumber;
    }
}

bool AttributeExpression::isOperator(std::string_view s) {
    return s == kNegation || (s.size() == 1 && isOperatorChar(s[0]));
}

bool AttributeExpression::isUnaryFunction(std::string_view s) {
    return s.size() == 1 && kUnaryFunctions.find(s[0]) != std::string_view::npos;
}

long AttributeExpression::infixPriority(std::string_view s) {
    if (isUnaryFunction(s) || s == kNegation) return 5;
    // An arriving ^ ranks above a waiting one (3), so in 2^3^2 the first stays on the stack and
    // the second is applied first.
    if (s == "^") return 4;
    if (s == "*" || s == "/") return 2;
    if (s == "+" || s == "-") return 1;
    if (s == "(") return 6;
    if (s == ")") return 0;
    platform::alert(datamsg::kAttributeExpressionError,
                    platform::stringWithFormat(datamsg::kUnrecognizedOperator, std::string(s)));
    return 0;
}

long AttributeExpression::stackPriority(std::string_view s) {
    if (isUnaryFunction(s)) return 5;
    // At 3 the negation yields to an arriving ^ (4) but goes out before a * (2): -a1^2 squares
    // first, while -a1*a2 negates a1 first.
    if (s == "^" || s == kNegation) return 3;
    if (s == "*" || s == "/") return 2;
    if (s == "+" || s == "-") return 1;
    if (s == "(") return 0;
    if (s == ")") return -1;
    platform::alert(datamsg::kAttributeExpressionError,
                    platform::stringWithFormat(datamsg::kUnrecognizedOperator, std::string(s)));
    return 0;
}

double AttributeExpression::getNaN() {
    return kNotANumber;
}

// ---- Texts -------------------------------------------------------------------------------------------

std::string AttributeExpression::toStringAttributeOperand() const {
    return (m_negative ? "-a" : "a") + std::to_string(m_attributeIndex + 1);
}

std::string AttributeExpression::toStringNumericOperand() const {
    // The text has six decimals and is for display: 1e-7 shows as 0.000000, while evaluate uses
    // the full m_numericConst.
    return platform::stringWithFormat("%f", m_numericConst);
}

std::string AttributeExpression::toStringOperator() const {
    return m_operator;
}

std::string AttributeExpression::itemText() const {
    switch (m_kind) {
        case Kind::Constant:
            return toStringNumericOperand();
        case Kind::Attribute:
            return toStringAttributeOperand();
        case Kind::Operator:
            return toStringOperator();
        case Kind::None:
            break;
    }
    return "?";
}

std::string AttributeExpression::getPostFixExpression() const {
    if (m_postFixExpVector.empty()) return "()";
    std::string out = "(\n";
    for (std::size_t i = 0; i < m_postFixExpVector.size(); ++i) {
        out += "    " + m_postFixExpVector[i].itemText();
        out += i + 1 < m_postFixExpVector.size() ? ",\n" : "\n";
    }
    return out + ")";
}

}  // namespace norvatek
