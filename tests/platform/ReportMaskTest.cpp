// The tests' one way of comparing reports: what a run measured is masked, every other character kept.

#include "ReportMask.h"

#include <gtest/gtest.h>

#include <string>

namespace norvatek::testing {
namespace {

TEST(ReportMask, MasksTheTimesTakenAndTheHeadingsDateAndNothingElse) {
    const struct {
        const char* report;
        const char* masked;
    } cases[] = {
        {"\nTime taken to build model: 0.01 seconds\nTime taken to test model on training data: 0 seconds\n",
         "\nTime taken to build model: # seconds\nTime taken to test model on training data: # seconds\n"},
        {"Time taken to test model on training split: 12.5 seconds", "Time taken to test model on training split: # seconds"},
        {"\nduree de l'executable :3 seconds \n", "\nduree de l'executable :# seconds \n"},
        {"Date: Dec 17, 2026, 3:29:57 AM GMT+13:45\nRegression Model: OLS\n", "Date: #\nRegression Model: OLS\n"},
        {"\nOutput Results.\nDate: 17.12.2026, 03:28:27 GMT+13:45\n\nK2\n", "\nOutput Results.\nDate: #\n\nK2\n"},
        // What the run computed stays, seconds and dates included.
        {"Mean absolute error   0.01 seconds\n", "Mean absolute error   0.01 seconds\n"},
        {"Visit Date: 2026-12-17\nAsOfDate: 3\n", "Visit Date: 2026-12-17\nAsOfDate: 3\n"},
        {"Time taken to build model: unknown\n", "Time taken to build model: unknown\n"},
        {"7.25 seconds later\n", "7.25 seconds later\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskMeasured(c.report), c.masked) << c.report;
}

}  // namespace
}  // namespace norvatek::testing
