/*
 * Exercises the JsonValue holder: it starts null, reaches its Json by arrow, index or conversion,
 * copies without sharing and compares by content.
 */
#include "platform/JsonValue.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace norvatek::platform;

TEST(JsonValue, StartsNullCopiesDeeplyAndComparesByContent) {
    JsonValue plain;
    EXPECT_TRUE(plain->is_null());
    EXPECT_TRUE(JsonValue::object()->is_object());
    EXPECT_TRUE(JsonValue::object()->empty());

    JsonValue dict = JsonValue::object();
    dict["models"] = Json::array({"k-means", "EM"});
    JsonValue copy = dict;
    EXPECT_EQ(copy, dict);
    copy["models"].push_back("hierarchical");
    EXPECT_EQ(dict["models"].size(), 2u) << "a copy shares nothing with its source";
    EXPECT_FALSE(copy == dict);

    // Assigning a value or another holder replaces the content; the holder stays usable as a Json.
    dict = Json{{"a", 1}};
    const Json& asJson = dict;
    EXPECT_EQ(asJson.at("a"), 1);
    dict = copy;
    // Three entries: dict has taken over the content of copy, where "hierarchical" was appended to
    // the two models, and its own {"a": 1} is gone.
    EXPECT_EQ(dict->at("models").size(), 3u);
    const JsonValue& constant = dict;
    EXPECT_EQ(constant["models"][2], "hierarchical");
}
