/*
 * Checks expression text on its way through parsing, to a tree, to a number. A tree can be
 * evaluated against a dictionary of symbols, or bound once to a list of names and then evaluated
 * against rows of values in that order, and both routes must agree. Text that does not parse gives
 * no tree and evaluates to NaN, whereas an unknown function or variable still gives a tree whose
 * result is NaN. Alerts are caught by a RecordingAlerts object declared before the calls it
 * watches, so each problem can be counted as well as read.
 */
#include "data/expressions/MathematicalExpression.h"
#include "data/Messages.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace norvatek {
namespace {

const double kInf = std::numeric_limits<double>::infinity();

// Uses a fresh expression for each call, so no case can depend on what an earlier one parsed.
double evaluate(const std::string& text, const MathSymbols& symbols) {
    MathematicalExpression expression;
    return expression.evaluate(text, symbols);
}

// Expected values are Python's eval of the fully parenthesised text shown beside each case, with
// X, Y, Z = 5.0, 2.0, -3.0, the functions from math and rint = round (ties to even).
TEST(MathematicalExpression, AgreesWithPythonOnFullyParenthesisedText) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"X-1-1", 3.0},                           // ((X-1)-1)
        {"8/4/2", 1.0},                           // ((8/4)/2)
        {"X-Y+Z", 0.0},                           // ((X-Y)+Z)
        {"X/Y*Z", -7.5},                          // ((X/Y)*Z)
        {"-X*Y", -10.0},                          // ((-X)*Y)
        {"-(X+Y)", -7.0},                         // (-(X+Y))
        {"2*X+1", 11.0},                          // ((2*X)+1)
        {"X*-Y", -10.0},                          // (X*(-Y))
        {"X--Y", 7.0},                            // (X-(-Y))
        {"1-2-3-4", -8.0},                        // (((1-2)-3)-4)
        {"100/10/5/2", 1.0},                      // (((100/10)/5)/2)
        {"X/Y/Z*2", -1.6666666666666667},         // (((X/Y)/Z)*2)
        {"1.5e3/X", 300.0},                       // (1.5e3/X)
        {"2.5E-1*X+1e+2", 101.25},                // ((2.5E-1*X)+1e+2)
        {"0.1*3", 0.30000000000000004},           // (0.1*3)
        {"sqrt(X*X+Y*Y)", 5.385164807134504},     // math.sqrt(((X*X)+(Y*Y)))
        {"pow(X,Y)-pow(Y,X)", -7.0},              // (math.pow(X,Y)-math.pow(Y,X))
        {"exp(log(X))/X", 0.9999999999999998},    // (math.exp(math.log(X))/X)
        {"rint(2.5)+rint(3.5)+rint(-2.5)", 4.0},  // ((rint(2.5)+rint(3.5))+rint(-2.5))
        {"floor(Z/Y)+ceil(Z/Y)", -3.0},           // (math.floor((Z/Y))+math.ceil((Z/Y)))
        {"abs(Z)*sin(X)+cos(Y)*tan(Z)",
         -2.936093116950507},  // ((abs(Z)*math.sin(X))+(math.cos(Y)*math.tan(Z)))
        {"X-Y*Z/2-1", 7.0},    // ((X-((Y*Z)/2))-1)
        {"(X-3)/(4)", 0.5},    // ((X-3)/(4))
    };
    const MathSymbols symbols = {{"X", 5.0}, {"Y", 2.0}, {"Z", -3.0}};
    // The order differs from the X, Y, Z of the dictionary on purpose: binding has to map X to
    // position 1, Y to 2 and Z to 0. A tree that took values in order of appearance would read -3
    // for X.
    const std::vector<std::string> names = {"Z", "X", "Y"};
    const std::vector<double> values = {-3.0, 5.0, 2.0};
    // Lives outside the loop so that the check at the end covers parsing, binding and both
    // evaluations of all the cases.
    platform::RecordingAlerts alerts;
    for (const auto& c : cases) {
        MathematicalExpression expression;
        auto tree = expression.parse(c.text);
        // Must stop the test on failure, because the tree is dereferenced on the next line.
        ASSERT_TRUE(tree) << c.text;
        EXPECT_DOUBLE_EQ(tree->eval(symbols), c.expected) << c.text;
        // Binding comes after the dictionary evaluation on the same tree, and evalBound relies on
        // it to know which position each variable reads.
        ASSERT_TRUE(tree->bindSymbols(names));
        EXPECT_DOUBLE_EQ(tree->evalBound(values), c.expected) << c.text;
    }
    EXPECT_TRUE(alerts.empty());
}

TEST(MathematicalExpression, FunctionsConditionsAndArithmeticEdges) {
    platform::RecordingAlerts alerts;
    EXPECT_EQ(evaluate("(X-MEAN)/(SD)", {{"X", 5}, {"MEAN", 3}, {"SD", 4}}), 0.5);
    EXPECT_EQ(evaluate("sqrt(X)", {{"X", 16}}), 4.0);
    EXPECT_EQ(evaluate("rint(X)", {{"X", 2.5}}), 2.0);
    // Empty text is worth 0, while text made only of blanks is a syntax error in the table of the
    // next test.
    EXPECT_EQ(evaluate("", {}), 0.0);
    // Division follows floating-point rules: 1/0 is infinity and 0/0 is NaN, neither of them an
    // alert.
    EXPECT_EQ(evaluate("X/0", {{"X", 1}}), kInf);
    EXPECT_TRUE(std::isnan(evaluate("0/0", {})));
    // NaN is unequal to itself, so EXPECT_EQ could not confirm this result; isnan can.
    EXPECT_TRUE(std::isnan(evaluate("sqrt(X)+log(X)", {{"X", -1}})));
    EXPECT_EQ(evaluate("log(X)", {{"X", 0}}), -kInf);

    // The values sit on both sides of the bounds 0 and 10, with 0 itself showing that X>0 is
    // strict. 12 passes X>0 but fails X<10, which tells a conjunction from its first half.
    for (double x : {-2.0, 0.0, 4.0, 12.0}) {
        const MathSymbols s = {{"X", x}};
        EXPECT_EQ(evaluate("ifelse([X>0],X,0)", s), x > 0 ? x : 0.0) << x;
        EXPECT_EQ(evaluate("ifelse([X>0]&[X<10],1,0)", s), x > 0 && x < 10 ? 1.0 : 0.0) << x;
        EXPECT_EQ(evaluate("ifelse(![X=0],1/X,0)", s), x != 0 ? 1 / x : 0.0) << x;
        // This function name is accepted with capitals, unlike Sqrt in the syntax table, and
        // comparisons may be joined without brackets.
        EXPECT_EQ(evaluate("IfElse(X<0|X>10,1,0)", s), x < 0 || x > 10 ? 1.0 : 0.0) << x;
        // 4 gets in through the inner pair and 12 through the alternative; -2 and 0 fail both.
        EXPECT_EQ(evaluate("ifelse([[X>0]&[X<10]]|[X=12],1,0)", s), x == 4 || x == 12 ? 1.0 : 0.0) << x;
    }
    // A NaN makes every comparison false; a truth value is exactly 1.
    const MathSymbols nan = {{"X", std::nan("")}};
    EXPECT_EQ(evaluate("ifelse([X>0]|[X<1]|[X=X],1,0)", nan), 0.0);
    // The comparison inside is false for NaN, so its negation is true and the first branch is
    // taken.
    EXPECT_EQ(evaluate("ifelse(![X=X],1,0)", nan), 1.0);
    EXPECT_EQ(evaluate("ifelse(X=2,1,0)", {{"X", 2}}), 1.0);
    // Only the branches the result needs are evaluated: Q is never looked up.
    EXPECT_EQ(evaluate("ifelse([X=1]|[Q>0],1,0)", {{"X", 1}}), 1.0);
    // X>0 is already false for -1, which settles the conjunction.
    EXPECT_EQ(evaluate("ifelse([X>0]&[Q>0],1,0)", {{"X", -1}}), 0.0);
    EXPECT_EQ(evaluate("ifelse([X>0],X,Q)", {{"X", 1}}), 1.0);
    // Names beginning with a character without case, or a capital beyond ASCII, are variables.
    EXPECT_EQ(evaluate("\xC3\x89t\xC3\xA9+1", {{"\xC3\x89t\xC3\xA9", 2}}), 3.0);
    // Looking up the undefined Q would have raised an alert, so silence here is what proves the
    // skipped branches.
    EXPECT_TRUE(alerts.empty());
}

TEST(MathematicalExpression, SyntaxErrorsGiveOneAlertAndNoTree) {
    struct Case {
        const char* text;
        std::string message;
    };
    // The message tells where reading stopped. In "12." the number ends at 12 and the dot is left
    // over, so the end was expected; "x+1" begins with a small letter, is read as a function name
    // and lacks its parenthesis; "Sqrt" begins with a capital, is read as a variable and leaves
    // "(X)" behind.
    const Case cases[] = {
        {"X^2", datamsg::kEndOfFileExpected},
        {"x+1", datamsg::kOpeningParenthesisExpected},
        {"Sqrt(X)", datamsg::kEndOfFileExpected},
        {"(X", datamsg::kClosingParenthesisExpected},
        {"X)", datamsg::kEndOfFileExpected},
        {"   ", datamsg::kUnexpectedToken},
        {"X+", datamsg::kUnexpectedToken},
        {"*X", datamsg::kUnexpectedToken},
        {"'X'", datamsg::kUnexpectedToken},
        {"12.", datamsg::kEndOfFileExpected},
        {"1.5e", datamsg::kEndOfFileExpected},
        {"sqrt(X", datamsg::kClosingParenthesisExpected},
        {"ifelse(X,1,0)", "Unknown test ,"},
        {"ifelse([X],1,0)", "Unknown test ]"},
        {"ifelse(X", "Unknown test EOF"},
        {"ifelse[X>0],1,0)", datamsg::kOpeningParenthesisExpected},
        {"ifelse([X>0] 1,0)", datamsg::kCommaExpected},
        {"ifelse([X>0],1 0)", datamsg::kCommaExpected},
        {"ifelse([X>0],1,0", datamsg::kClosingParenthesisExpected},
        {"ifelse(!X>0,1,0)", datamsg::kBracketExpectedAfterNot},
        {"ifelse(![X>0,1,0)", datamsg::kClosingBracketExpectedAfterNot},
        {"ifelse([X>0,1,0)", datamsg::kClosingBracketExpected},
    };
    for (const auto& c : cases) {
        // A new recorder for each case keeps the count of one tied to a single parse.
        platform::RecordingAlerts alerts;
        MathematicalExpression expression;
        EXPECT_EQ(expression.parse(c.text), nullptr) << c.text;
        // Counted before evaluate is called below, since that call is given the same faulty text
        // again.
        ASSERT_EQ(alerts.count(), 1u) << c.text;
        EXPECT_EQ(alerts.last().title, datamsg::kExpressionTransformationError);
        EXPECT_EQ(alerts.last().informativeText, c.message) << c.text;
        EXPECT_TRUE(std::isnan(expression.evaluate(c.text, {{"X", 1}}))) << c.text;
    }
}

// Joins copies of a piece: "+X" twice gives "+X+X", and zero times gives an empty string.
std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Long flat chains evaluate without recursion; nesting past the limit is refused, never a stack overflow.
TEST(MathematicalExpression, LongChainsEvaluateAndDeepNestingIsRefused) {
    const int terms = 100000;
    const MathSymbols x{{"X", 2}};
    MathematicalExpression expression;
    // The leading X and 99999 repeats make 100000 terms of 2, that is 200000, which a double holds
    // exactly.
    EXPECT_EQ(expression.evaluate("X" + repeated("+X", terms - 1), x), 2.0 * terms);
    EXPECT_EQ(expression.evaluate("1" + repeated("-X*1", terms), x), 1.0 - 2.0 * terms);
    // With X = 2 every comparison is true, so the conjunction cannot stop early and has to walk
    // the whole chain.
    const auto conjunction = expression.parse("ifelse([X>0]" + repeated("&[X>1]", terms) + ",7,8)");
    ASSERT_TRUE(conjunction);
    const std::vector<std::string> names{"X"};
    ASSERT_TRUE(conjunction->bindSymbols(names));
    EXPECT_EQ(conjunction->evalBound(std::vector<double>{2}), 7.0);

    const long limit = MathematicalExpression::MAX_NESTING;
    // One level below the limit must still be accepted, which guards against a limit that refuses
    // too soon.
    const int within = static_cast<int>(limit) - 1;
    EXPECT_EQ(expression.evaluate(repeated("(", within) + "X" + repeated(")", within), x), 2.0);
    // Nesting can grow through parentheses, signs, function calls and condition brackets, and each
    // of these has to count towards the limit.
    const std::string tooDeep[] = {repeated("(", 30000) + "X" + repeated(")", 30000),
                                   repeated("-", 30000) + "X", repeated("abs(", 30000) + "X" + repeated(")", 30000),
                                   "ifelse(" + repeated("[", 30000) + "X>0" + repeated("]", 30000) + ",1,0)"};
    for (const auto& text : tooDeep) {
        platform::RecordingAlerts alerts;
        // Prints only the first characters, as each text is over 30000 long.
        EXPECT_EQ(expression.parse(text), nullptr) << text.substr(0, 12);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText, "Expression nested more than 256 levels deep");
    }
}

TEST(MathematicalExpression, UnknownFunctionsAndVariablesGiveNaNReportedOncePerBatch) {
    platform::RecordingAlerts alerts;
    MathematicalExpression expression;
    // The unknown function is reported while parsing, yet a tree is returned.
    auto tree = expression.parse("foo(X)+1");
    ASSERT_TRUE(tree);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{datamsg::kTransformationError, "Unknow function foo", {"Ok"}}));

    // Evaluated row after row against bound values: NaN every time, nothing further reported.
    const std::vector<std::string> names = {"X"};
    // Binding succeeds because X, the only variable, is among the names; the unknown function does
    // not count against it.
    EXPECT_TRUE(tree->bindSymbols(names));
    for (double x = 0; x < 100; ++x) {
        const double value = x;
        EXPECT_TRUE(std::isnan(tree->evalBound({&value, 1})));
    }
    EXPECT_EQ(alerts.count(), 1u);
    // Evaluated against a dictionary it says why.
    EXPECT_TRUE(std::isnan(tree->eval({{"X", 1}})));
    EXPECT_EQ(alerts.last().informativeText, datamsg::kUnknownSymbolFunction);

    alerts.clear();
    // A wrong number of arguments is also reported at parse time without withholding the tree.
    ASSERT_TRUE(expression.parse("pow(X)"));
    EXPECT_EQ(alerts.last().informativeText, "Wrong Number of argument in  pow");

    alerts.clear();
    tree = expression.parse("X*Y+Y");
    ASSERT_TRUE(tree);
    // Y is missing from the dictionary, which makes the whole sum NaN.
    EXPECT_TRUE(std::isnan(tree->eval({{"X", 2}})));
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{datamsg::kTransformationError, "Unknow Symbol Y", {"Ok"}}));
    alerts.clear();
    // A missing name makes binding return false, but the tree may still be evaluated and gives NaN
    // without further alerts.
    EXPECT_FALSE(tree->bindSymbols(names));
    EXPECT_EQ(alerts.count(), 1u);  // Y once, though it occurs twice
    const double x = 2;
    EXPECT_TRUE(std::isnan(tree->evalBound({&x, 1})));
    EXPECT_TRUE(std::isnan(tree->evalBound({})));  // fewer values than bound names
    EXPECT_EQ(alerts.count(), 1u);
}

}  // namespace
}  // namespace norvatek
