/*
 * Checks that an OptionalJson acts like a std::optional<Json> owning its value, by taking holders
 * through empty, filled, copied, moved and reset states. The holders carry over between steps, so
 * the order of the statements matters.
 */
#include "platform/OptionalJson.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace norvatek::platform;

TEST(OptionalJson, ReadsAsAnOptionalAndCopiesAreDeep) {
    OptionalJson empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.get().has_value());
    EXPECT_THROW(empty.value(), std::bad_optional_access);

    OptionalJson held = Json{{"weight", 2.0}};
    ASSERT_TRUE(held);
    EXPECT_EQ(held.get(), std::optional<Json>(Json{{"weight", 2.0}}));

    OptionalJson copy = held;
    (*copy)["weight"] = 3.0;
    EXPECT_EQ(held->at("weight"), 2.0) << "a copy shares nothing with its source";
    // Here copy already holds weight 3.0, so this assignment must replace a value; the 2.0 read
    // from moved below depends on it.
    copy = held;
    (*held)["ordering"] = "modulo";
    EXPECT_FALSE(copy->contains("ordering"));

    OptionalJson moved = std::move(copy);
    EXPECT_EQ(moved->at("weight"), 2.0);

    // Each way of emptying or filling it, as std::optional<Json> would.
    struct Case {
        const char* what;
        std::optional<Json> assigned;
    };
    // A null Json still counts as a value: its row has has_value() true, so the slot must test
    // true, unlike the nullopt row.
    const Case cases[] = {{"nothing", std::nullopt}, {"null", Json()}, {"array", Json::array({1, 2})}};
    for (const auto& c : cases) {
        OptionalJson slot = Json::object();
        slot = c.assigned;
        EXPECT_EQ(slot.get(), c.assigned) << c.what;
        EXPECT_EQ(static_cast<bool>(slot), c.assigned.has_value()) << c.what;
        OptionalJson built(c.assigned);
        EXPECT_EQ(built.get(), c.assigned) << c.what;
    }
    held = std::nullopt;
    EXPECT_FALSE(held.get());
    moved.reset();
    EXPECT_FALSE(moved);
}
