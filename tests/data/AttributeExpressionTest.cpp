/*
 * Checks how an infix formula over the attributes a1, a2 and so on is turned into a postfix list
 * of items, and what that list gives for a plain row of doubles and for an Instance. One object
 * does both jobs: convertInfixToPostfix fills it, and the evaluate methods then run the stored
 * items. Trouble shows as a missing result or as an alert, and a RecordingAlerts on the stack
 * collects the alerts raised while it lives. Arithmetic faults must stay silent, whereas malformed
 * text must be reported, so alert counts are checked beside the numbers.
 */
#include "LocaleFree.h"
#include "data/Messages.h"
#include "data/core/Instance.h"
#include "data/expressions/AttributeExpression.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace norvatek {
namespace {

using V = std::vector<double>;
const double NaN = std::nan("");

AttributeExpression converted(const std::string& text) {
    AttributeExpression e;
    e.convertInfixToPostfix(text);
    return e;
}

// The fallback -999 keeps a failed evaluation apart from a missing result: an isnan check on eval
// passes only when evaluate did return a value and that value is NaN.
double eval(const std::string& text, const V& values) {
    return converted(text).evaluate(values).value_or(-999.0);
}

// Expected values are Python's eval of the fully parenthesised text beside each case, with
// a1, a2, a3 = 2.0, 3.0, 5.0, ^ as **, the functions from math and rint = round (ties to even).
TEST(AttributeExpression, AgreesWithPythonOnFullyParenthesisedText) {
    struct Case {
        const char* text;
        double expected;
    };
    // The power binds tighter than a leading minus, so -a1^2 is -(2^2) = -4, yet a minus right
    // after ^ belongs to the exponent, so 2^-1 is 0.5. A function name without parentheses takes
    // just the next operand: sqrt a2*a3 is sqrt(3)*5, about 8.66, not sqrt(15).
    const Case cases[] = {
        {"a1 + 2 * a2", 8.0},                         // (a1+(2*a2))
        {"(a1+2)*a2", 12.0},                          // ((a1+2)*a2)
        {"a1-a2-a3", -6.0},                           // ((a1-a2)-a3)
        {"8/4/2", 1.0},                               // ((8/4)/2)
        {"a1*a2^2", 18.0},                            // (a1*(a2**2))
        {"2^3^2", 512.0},                             // (2**(3**2))
        {"a3/a1^a1*a2", 3.75},                        // ((a3/(a1**a1))*a2)
        {"-a1+a2", 1.0},                              // ((-a1)+a2)
        {"-(a1+a2)", -5.0},                           // (-(a1+a2))
        {"a2*(-a1)", -6.0},                           // (a2*(-a1))
        {"a1*-a2", -6.0},                             // (a1*(-a2))
        {"a1--a2", 5.0},                              // (a1-(-a2))
        {"2^-1", 0.5},                                // (2**(-1))
        {"-a1^2", -4.0},                              // (-(a1**2))
        {"-a2^-a1", -0.1111111111111111},             // (-(a2**(-a1)))
        {"1.5e3/a3", 300.0},                          // (1.5e3/a3)
        {"2.5E-2*a2+1e+1", 10.075},                   // ((2.5E-2*a2)+1e+1)
        {"sqrt a2*a3", 8.660254037844386},            // (math.sqrt(a2)*a3)
        {"log(a1)*a2", 2.0794415416798357},           // (math.log(a1)*a2)
        {"sqrt(a1+a2)^2", 5.000000000000001},         // (math.sqrt((a1+a2))**2)
        {"exp(-a1)+abs(a1-a3)", 3.135335283236613},   // (math.exp((-a1))+abs((a1-a3)))
        {"floor(a3/a1)+ceil(a3/a1)-rint(2.5)", 3.0},  // ((math.floor((a3/a1))+math.ceil((a3/a1)))-rint(2.5))
        {"sin(a1)*cos(a2)-tan(a3)", 2.4803173765110684},  // ((math.sin(a1)*math.cos(a2))-math.tan(a3))
        {"SQRT(LOG(a3))", 1.2686362411795196},            // math.sqrt(math.log(a3))
        {"sqrt log a3", 1.2686362411795196},              // math.sqrt(math.log(a3))
        {"-sqrt(a2)", -1.7320508075688772},               // (-math.sqrt(a2))
        {"a1-(a2-(a3-1))*2", 4.0},                        // (a1-((a2-(a3-1))*2))
        {"0.1*3", 0.30000000000000004},                   // (0.1*3)
    };
    platform::RecordingAlerts alerts;
    const V row = {2.0, 3.0, 5.0};
    const auto instance = Instance::make(1.0, row);
    for (const auto& c : cases) {
        const AttributeExpression e = converted(c.text);
        EXPECT_EQ(e.toString(), c.text);
        EXPECT_DOUBLE_EQ(e.evaluate(row).value_or(NaN), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(e.evaluateExpressionInstance(*instance), c.expected) << c.text;
        // evaluateExpression writes its result over the last element instead of appending: {2, 3,
        // 5} becomes {2, 3, result}. Hence the copy, as the next case needs a3 = 5 again.
        V values = row;
        e.evaluateExpression(values);
        EXPECT_EQ((V{2.0, 3.0}), V(values.begin(), values.end() - 1));
        EXPECT_DOUBLE_EQ(values.back(), c.expected) << c.text;
    }
    EXPECT_TRUE(alerts.empty());
}

// Where the conversion once mis-read a sign, grouping or a number, the result is now the arithmetic one.
TEST(AttributeExpression, SignsPowersAndExponentsFollowArithmetic) {
    platform::RecordingAlerts alerts;
    EXPECT_EQ(eval("a1 + 2 * a2", {1, 3}), 7.0);
    EXPECT_EQ(eval("(a1+2)*a2", {1, 3}), 9.0);
    EXPECT_EQ(eval("a1-a2-a3", {10, 3, 2}), 5.0);
    EXPECT_EQ(eval("-a1+a2", {1, 5}), 4.0);
    EXPECT_EQ(eval("-(a1+a2)", {1, 5}), -6.0);  // was (-a1)+a2 = 4
    EXPECT_EQ(eval("a2*(-a1)", {1, 5}), -5.0);  // was 0
    EXPECT_EQ(eval("a1*a2^2", {2, 3}), 18.0);   // was (a1*a2)^2 = 36
    EXPECT_EQ(eval("2^3^2", {}), 512.0);        // was 64
    EXPECT_EQ(eval("1.5e3", {}), 1500.0);       // was the exponential function and an error
    EXPECT_EQ(eval("LOG(a2)", {1, std::exp(2.0)}), 2.0);
    EXPECT_EQ(eval("sqrt a2", {0, 9}), 3.0);
    EXPECT_EQ(eval("a1*+a2", {2, 3}), 6.0);
    EXPECT_TRUE(alerts.empty());
}

TEST(AttributeExpression, CostMatrixCellsConvertToOneConstant) {
    // A minus before a lone number goes into the constant itself, so -2.5 is one item and not a
    // number followed by the unary minus ~. The six decimals match how the postfix listing prints
    // constants, which lets the listing be compared with the input text.
    for (const std::string text : {"-2.500000", "3.000000", "0.000000", "-0.125000"}) {
        const AttributeExpression e = converted(text);
        ASSERT_EQ(e.postFixExpVector().size(), 1u) << text;
        const AttributeExpression& item = e.postFixExpVector().front();
        EXPECT_EQ(item.kind(), AttributeExpression::Kind::Constant);
        EXPECT_EQ(item.numericConst(), testing::toDouble(text));
        EXPECT_EQ(e.toString(), text);
        EXPECT_EQ(e.getPostFixExpression(), "(\n    " + text + "\n)");
    }
    // Attribute a1 (index 0) and the constant 0 are items of their own kinds.
    const AttributeExpression e = converted("(a1+0)*-a2^2");
    EXPECT_EQ(e.getPostFixExpression(),
              "(\n    a1,\n    0.000000,\n    +,\n    a2,\n    2.000000,\n    ^,\n    ~,\n    *\n)");
    EXPECT_EQ(e.postFixExpVector()[0].kind(), AttributeExpression::Kind::Attribute);
    EXPECT_EQ(e.postFixExpVector()[0].attributeIndex(), 0);
    EXPECT_EQ(converted("-a3").getPostFixExpression(), "(\n    -a3\n)");
    EXPECT_EQ(converted("--a3").getPostFixExpression(), "(\n    a3\n)");
}

// In plain floating point 2/0 is infinity and log(0) is minus infinity, so the evaluation has to
// turn these into NaN itself; NaN is also what a missing input leads to.
TEST(AttributeExpression, MissingValuesAndArithmeticFaultsGiveAMissingResult) {
    platform::RecordingAlerts alerts;
    EXPECT_TRUE(std::isnan(eval("a1+a2", {1, NaN})));
    EXPECT_TRUE(std::isnan(eval("a2/0", {1, 2})));
    EXPECT_TRUE(std::isnan(eval("log(a1)", {0})));
    EXPECT_TRUE(std::isnan(eval("sqrt(a1)", {-1})));
    EXPECT_TRUE(std::isnan(eval("a9*2", {1, 2})));  // beyond the row
    // A missing value matters only if the formula reads it: a1*a2 is missing for this instance,
    // while a1*a1 is 4*4 = 16.
    const auto instance = Instance::make(1.0, {4, Instance::missingValue()});
    EXPECT_TRUE(std::isnan(converted("a1*a2").evaluateExpressionInstance(*instance)));
    EXPECT_EQ(converted("a1*a1").evaluateExpressionInstance(*instance), 16.0);
    EXPECT_TRUE(alerts.empty());
}

// Recursion per term or per parenthesis could exhaust the call stack at these sizes. The text
// starts with one a1 and the loop adds 99999 more, so 100000 terms of 2 make 200000.
TEST(AttributeExpression, LongAndDeepTextsStayOffTheStack) {
    std::string sum = "a1";
    for (int i = 1; i < 100000; ++i) sum += "+a1";
    const std::string deep = std::string(30000, '(') + "a1" + std::string(30000, ')');
    EXPECT_EQ(eval(sum, {2}), 200000.0);
    EXPECT_EQ(eval(deep, {2}), 2.0);
}

TEST(AttributeExpression, ErrorsAreReported) {
    struct Case {
        const char* text;
        std::string conversionMessage;  // empty: converts, fails when evaluated
    };
    // The text (a1))+(a2 has as many opening as closing parentheses, so counting them would not
    // find the error; their order matters. Attributes are numbered from 1, which makes a0 unknown,
    // and the blank in a1 a2 does not separate two operands, so the report names a1a2.
    const Case cases[] = {
        {"a1+(a2", datamsg::kMismatchedParenthesis},
        {"a1+a2)", datamsg::kMismatchedParenthesis},
        {"(a1))+(a2", datamsg::kMismatchedParenthesis},
        {"a1+x", "Unrecognized operand:x"},
        {"a0*2", "Unrecognized operand:a0"},
        {"a1 a2", "Unrecognized operand:a1a2"},
        {"2.5.1", "Unrecognized operand:2.5.1"},
        {"1.5e", ""},  // 1.5 and the exponential function without its operand
        {"2(a1)", ""},
        {"(a1)2", ""},
        {"a1+", ""},
        {"sqrt", ""},
        {"a1 sqrt a2", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        platform::RecordingAlerts alerts;
        AttributeExpression e;
        e.convertInfixToPostfix(c.text);
        V values = {1.0, 2.0};
        e.evaluateExpression(values);
        const double fromRow = e.evaluateExpressionInstance(*Instance::make(1.0, {1.0, 2.0}));
        if (c.conversionMessage.empty()) {
            // The text is evaluated twice, on the row and on an instance, and each evaluation
            // raises one alert, so the count is 2.
            ASSERT_EQ(alerts.count(), 2u) << c.text;
            EXPECT_EQ(alerts.last().informativeText, datamsg::kProblemApplyingFunction) << c.text;
            EXPECT_EQ(values, (V{1.0, 2.0})) << c.text;  // no result stored
        } else {
            ASSERT_GE(alerts.count(), 1u) << c.text;
            EXPECT_EQ(alerts.alerts().front().informativeText, c.conversionMessage) << c.text;
            EXPECT_EQ(alerts.count(), 1u) << c.text;  // the evaluation adds nothing
            // After a failed conversion the last value is overwritten with NaN, unlike in the
            // other branch, where the row keeps its 2.0.
            EXPECT_TRUE(std::isnan(values.back())) << c.text;
        }
        EXPECT_EQ(alerts.alerts().front().title, datamsg::kAttributeExpressionError);
        EXPECT_TRUE(std::isnan(fromRow)) << c.text;
    }

    platform::RecordingAlerts alerts;
    AttributeExpression item;
    // An unknown operator leaves the item without a kind and raises one alert; the unknown symbol
    // given to infixPriority raises the second. Applying such an item gives NaN and no exception.
    item.operatorItem("x");
    EXPECT_EQ(item.kind(), AttributeExpression::Kind::None);
    EXPECT_EQ(alerts.last().informativeText, "Unrecognized operator:x");
    EXPECT_EQ(AttributeExpression::infixPriority("?"), 0);
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_TRUE(std::isnan(item.applyOperator(1, 2)));
    EXPECT_TRUE(std::isnan(item.applyFunction(1)));
}

}  // namespace
}  // namespace norvatek
