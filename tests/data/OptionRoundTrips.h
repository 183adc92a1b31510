#pragma once
// A table check shared by the option tests of the learners' libraries: the options a fresh object gives
// are taken by another fresh object without an alert, and from then on getOptions and setOptions are a
// fixed point (a fresh object may leave out defaults that a configured one lists). With `capabilityFlag`
// (every learner takes "-do-not-check-capabilities"), the flag added to those options is kept, given back
// by getOptions and taken again, without "Conflicting Options Found!".

#include "platform/Alert.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace norvatek::testing {

// The registered names of the libraries' own classes (norvatek::Name, not a test's class) whose objects
// are a T.
template <class T>
std::vector<std::string> registeredClasses() {
    std::vector<std::string> names;
    for (const auto& name : platform::ClassRegistry::names()) {
        const auto object = platform::ClassRegistry::createAs<T>(name);
        if (!object) continue;
        const auto& o = *object;
        if (typeid(o).name() == "N8norvatek" + std::to_string(name.size()) + name + "E") names.push_back(name);
    }
    return names;
}

template <class T>
void expectOptionsRoundTrip(const std::vector<std::string>& names, bool capabilityFlag = false) {
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto fresh = [&] { return platform::ClassRegistry::createAs<T>(name); };
        // The object's settings after it took these options.
        const auto applied = [](T& object, std::vector<std::string> options) {
            try {
                object.setOptions(options);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "refused: " << e.what();
            }
            return object.getOptions();
        };
        platform::RecordingAlerts alerts;
        const auto object = fresh();
        const auto configured = applied(*object, fresh()->getOptions());
        EXPECT_EQ(applied(*object, configured), configured);
        EXPECT_EQ(applied(*fresh(), configured), configured);
        if (capabilityFlag) {
            // Ahead of the options: what follows a "--" belongs to a nested learner.
            auto flagged = configured;
            flagged.insert(flagged.begin(), "-do-not-check-capabilities");
            const auto kept = applied(*fresh(), flagged);
            EXPECT_NE(std::find(kept.begin(), kept.end(), "-do-not-check-capabilities"), kept.end())
                << "the flag was lost";
            EXPECT_EQ(applied(*fresh(), kept), kept);
        }
        for (const auto& alert : alerts.alerts()) ADD_FAILURE() << alert.title << ": " << alert.informativeText;
    }
}

}  // namespace norvatek::testing
