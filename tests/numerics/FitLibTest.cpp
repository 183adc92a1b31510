#include "numerics/FitLib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numerics/Messages.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

TEST(FitLib, MessagesGoToTheOutputTextOrElseToTheLog) {
    std::vector<std::string> logged;
    auto previous =
        platform::setLogSink([&](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });

    // Without an output text (the quantile-regression fits) the messages are logged and nothing fails.
    FitLib quantile;
    quantile.appendFormat(messages::kLpfnbDpotrsInfo, 3L);
    quantile.appendFormat(messages::kStepyLUSolveError, 45L);
    EXPECT_EQ(logged,
              (std::vector<std::string>{"lpfnb: dpotrs_ gave info = 3", "stepy: LU_solve: err = 45"}));

    // With one, they are appended as written, and the log stays quiet.
    FitLib mixed;
    mixed.output = std::make_shared<std::string>("report\n");
    mixed.appendFormat(messages::kLpfnbDpotrsInfo, 2L);
    EXPECT_EQ(*mixed.output, "report\nlpfnb: dpotrs_ gave info = 2\n");
    EXPECT_EQ(logged.size(), 2u);

    platform::setLogSink(previous);
}

}  // namespace
}  // namespace norvatek
