#pragma once
// Arithmetic over the attribute values of a row. An infix text such as "(a1+2)*a2^2" is converted once
// into a postfix list and then evaluated for any number of rows. Operands are numbers (also in exponent
// form, 1.5e3) and attribute references "a" followed by the attribute's number counted from 1; operators
// are + - * / and ^; the functions log, abs, cos, exp, sqrt, floor, ceil, rint, tan and sin (any letter
// case) take one argument, with or without parentheses ("sqrt a2" or "sqrt(a2)"); parentheses group.
//
// Precedence from tightest: functions, ^ (grouping to the right, 2^3^2 = 512), unary minus (which applies
// to the whole operand that follows: -(a1+a2), -a1^2 = -(a1^2), a1*-a2, 2^-1), * and /, + and -; the
// two-operand operators other than ^ group to the left (a1-a2-a3 = (a1-a2)-a3).
//
// One class plays two roles: the converter, and the items of its postfix list (a constant, an attribute
// reference or an operator). A unary minus that applies to a single operand is folded into that operand
// ("-2.500000" becomes the one constant -2.5); otherwise it is the operator item "~".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class Instance;

class AttributeExpression {
public:
    enum class Kind { None, Constant, Attribute, Operator };

    // Characters that are operators in an infix text, and the one-argument functions among them.
    static constexpr std::string_view kOperators = "+-*/()^lbcesfhrtn";
    static constexpr std::string_view kUnaryFunctions = "lbcesfhrtn";
    // The operator item of a unary minus that applies to more than one operand.
    static constexpr std::string_view kNegation = "~";

    AttributeExpression() = default;

    // ---- Converter ----------------------------------------------------------------------------------
    // Keeps the text and fills the postfix list. Unbalanced parentheses ("Mis-matched paranthesis") and
    // operands that are neither numbers nor attribute references are reported (title "Attribute
    // Expression Error"); such an expression then evaluates to a missing value.
    void convertInfixToPostfix(std::string_view infix);
    // The text given to convertInfixToPostfix, unchanged.
    const std::string& toString() const { return m_originalInfix; }
    // The postfix list, one item a line: "(\n    a1,\n    2.000000,\n    +\n)".
    std::string getPostFixExpression() const;

    // The result for the attribute values of one row (in attribute order). A missing value in a
    // referenced attribute, a reference beyond the row, or a NaN or infinite result gives the missing
    // value. Nothing when an operand or operator is missing or the postfix list does not reduce to one
    // value ("Problem applying function").
    std::optional<double> evaluate(std::span<const double> values) const;
    // evaluate, with the result replacing the last element of the array (appended to an empty array);
    // the array is unchanged when there is no result.
    void evaluateExpression(std::vector<double>& values) const;
    // The result for the row's values; the missing value when there is none.
    double evaluateExpressionInstance(const Instance& instance) const;

    // ---- Conversion steps ---------------------------------------------------------------------------
    void handleOperand(std::string_view token);
    // False when the character closes a parenthesis that was never opened.
    bool handleOperator(char c);

    // ---- Items --------------------------------------------------------------------------------------
    // An attribute reference from its token ("a3" -> index 2); false, and no change, for another token.
    bool attributeOperand(std::string_view token, bool sign);
    // A constant from its token, negated when sign is true; false, and no change, for a non-number.
    bool numericOperand(std::string_view token, bool sign);
    // An operator item; "Unrecognized operator:..." for a text that is not an operator.
    void operatorItem(std::string_view op);

    // first + - * / or ^ second by the item's operator; NaN for any other.
    double applyOperator(double first, double second) const;
    // The item's one-argument function (or negation) of the value; NaN for any other operator.
    double applyFunction(double value) const;

    // One character of kOperators, or kNegation.
    static bool isOperator(std::string_view s);
    static bool isUnaryFunction(std::string_view s);
    // Priority of an operator arriving / waiting on the stack; an operator leaves the stack when one
    // arrives whose priority is not above its waiting priority. Functions 5/5, "~" -/3, "^" 4/3,
    // "*" and "/" 2/2, "+" and "-" 1/1, "(" 6/0, ")" 0/-1. Another text is reported and gives 0.
    static long infixPriority(std::string_view s);
    static long stackPriority(std::string_view s);
    static double getNaN();

    // "-a3"; "2.500000"; "+".
    std::string toStringAttributeOperand() const;
    std::string toStringNumericOperand() const;
    std::string toStringOperator() const;

    Kind kind() const { return m_kind; }
    long attributeIndex() const { return m_attributeIndex; }
    bool negative() const { return m_negative; }
    double numericConst() const { return m_numericConst; }
    const std::string& operatorText() const { return m_operator; }
    const std::vector<AttributeExpression>& postFixExpVector() const { return m_postFixExpVector; }

private:
    std::string itemText() const;
    bool isUnaryItem() const;
    void pushOperator(std::string op);
    void appendOperator(const std::string& op);
    bool popUntilOpeningParenthesis();
    // True when the token just handled was an operand or a closing parenthesis.
    bool followsOperand() const;
    void conversionError(const char* format, std::string_view subject = {});

    Kind m_kind = Kind::None;
    long m_attributeIndex = 0;
    bool m_negative = false;
    double m_numericConst = 0.0;
    std::string m_operator;

    std::string m_originalInfix;
    std::vector<AttributeExpression> m_postFixExpVector;
    std::string m_previousTok;
    std::vector<std::string> m_operatorStack;
    bool m_failed = false;     // the conversion reported an error
    bool m_malformed = false;  // an operand or an operator is missing; reported when evaluated
};

}  // namespace norvatek
