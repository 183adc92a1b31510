/*
 * Runs parseDecimal() over a table of texts, each paired with the number expected or with no value
 * when the text must be refused. Signs are accepted only in the exponent.
 */
#include "data/text/DecimalText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace norvatek {
namespace {

TEST(DecimalText, ReadsWholeDecimalNumbersOnly) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    // Size alone is no reason to refuse: 1e400 exceeds the largest double and gives infinity, and
    // 1e-400 gives 0. Leading zeros in an exponent do not count towards its size, so
    // 1e0000000000002 is 100.
    const Case cases[] = {
        {"12", 12.0},
        {"0.125", 0.125},
        {".5", 0.5},
        {"5.", 5.0},
        {"1.5e3", 1500.0},
        {"1.5E-3", 0.0015},
        {"2e+2", 200.0},
        {"1e0000000000002", 100.0},
        {"1e400", inf},
        {std::string(400, '9'), inf},
        {"1e-400", 0.0},
        {"1e-0000000000400", 0.0},
        {"0." + std::string(400, '0') + "1", 0.0},
        {"", std::nullopt},
        {".", std::nullopt},
        {"e3", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.2.3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseDecimal(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace norvatek
