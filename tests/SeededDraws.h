#pragma once
// Every test case starts from a generator state of its own: the process-wide generator is seeded from the
// case's full name before the case runs. What a test draws then no longer depends on the tests run before it
// in the same process (their number, their order under --gtest_shuffle, a filter that runs the case alone),
// nor on the system's entropy the process was started with. A test that asserts something of its draws still
// seeds the generator itself with the seed it means; this only takes the order of the tests out of the rest.
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace norvatek::testing {

// FNV-1a: the same number for the same name on every platform and run (std::hash promises neither).
constexpr std::uint64_t nameSeed(std::string_view suite, std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto add = [&h](std::string_view text) {
        for (const char c : text) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
    };
    add(suite);
    add(".");
    add(name);
    return platform::random::mixBits(h);
}

class SeededDraws : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override {
        platform::random::seed(nameSeed(info.test_suite_name(), info.name()));
    }
};

// Installs the listener in the running test program; call after InitGoogleTest.
inline void seedEveryTestFromItsName() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeededDraws);
}

}  // namespace norvatek::testing
