#pragma once
// A table check shared by the option tests of several libraries: each case gives a fresh object of a class
// and one option whose value is outside its domain; setOptions must refuse it with one "Illegal Option
// Value!" alert naming the option and the value, throw OptionValueError and leave the settings as they were.

#include "data/options/OptionValues.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing {

// The option operations of one fresh object.
struct OptionOperations {
    std::function<void(std::vector<std::string>&)> set;
    std::function<std::vector<std::string>()> get;
};

template <class T>
std::function<OptionOperations()> freshObject() {
    return [] {
        auto object = std::make_shared<T>();
        return OptionOperations{[object](std::vector<std::string>& options) { object->setOptions(options); },
                                [object] { return object->getOptions(); }};
    };
}

struct OptionRefusal {
    std::function<OptionOperations()> make;
    std::string option;    // as written in the option array: "-name value"
    std::string expected;  // what the refusal says is expected
};

inline const std::string kAnyWholeNumber =
    "a whole number from -9223372036854775808 to 9223372036854775807 is expected";

inline void expectRefusals(const std::vector<OptionRefusal>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const OptionOperations object = c.make();
        const auto before = object.get();
        platform::RecordingAlerts alerts;
        std::vector<std::string> options{c.option};
        EXPECT_THROW(object.set(options), OptionValueError);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Illegal Option Value!");
        const auto blank = c.option.find(' ');
        EXPECT_EQ(alerts.last().informativeText, "The option " + c.option.substr(0, blank) +
                                                     " cannot take the value " + c.option.substr(blank + 1) +
                                                     ": " + c.expected + ".");
        EXPECT_EQ(object.get(), before);
    }
}

// A refused option among valid ones: setOptions refuses the list (an alert, and OptionValueError where a
// value is outside its domain) and applies none of it, so the valid options, which alone do change the
// settings, leave them as they were.
struct WholeRefusal {
    std::function<OptionOperations()> make;
    std::vector<std::string> valid;    // options that alone change the settings
    std::vector<std::string> refused;  // what the list is refused for
};

inline void expectNothingApplied(const std::vector<WholeRefusal>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused.front());
        platform::RecordingAlerts alerts;
        const OptionOperations control = c.make();
        const auto before = control.get();
        auto valid = c.valid;
        control.set(valid);
        ASSERT_NE(control.get(), before) << "the valid options alone change nothing";
        ASSERT_TRUE(alerts.empty());

        const OptionOperations object = c.make();
        auto options = c.valid;
        options.insert(options.end(), c.refused.begin(), c.refused.end());
        try {
            object.set(options);
        } catch (const OptionValueError&) {
        }
        EXPECT_FALSE(alerts.empty());
        EXPECT_EQ(object.get(), before);
    }
}

}  // namespace norvatek::testing
