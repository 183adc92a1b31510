#pragma once
// A check of what a process holds before anything has used it (the allocator's free room, a state shared by
// every instance of a class) cannot run in a test program's own process: the tests run before it, in
// whatever order, leave that state as they happen to. expectInFreshProcess runs the check in a new process
// of the same test program, started anew rather than forked, and expects it to return no failure; the
// failures it returns are printed by that process and shown with the test's.
// The new process runs the test from its start up to this call: call it before the test changes anything.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace norvatek::testing {

inline void expectInFreshProcess(const std::function<std::string()>& check) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string failures = check();
            std::fputs(failures.c_str(), stderr);
            std::exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace norvatek::testing
