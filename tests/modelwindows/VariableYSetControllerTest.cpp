// The list that hides the variables chosen as independents.

#include "modelwindows/VariableYSetController.h"

#include <gtest/gtest.h>

using namespace norvatek;
using Names = VariableYSetController::Names;

TEST(VariableYSetController, HidesTheChosenNamesInContentOrder) {
    struct Case {
        Names content, hidden, arranged;
    };
    const Case cases[] = {
        {{"a", "b", "c", "d"}, {"b", "d"}, {"a", "c"}},
        {{"a", "b", "c", "d"}, {}, {"a", "b", "c", "d"}},
        {{"a", "b"}, {"z"}, {"a", "b"}},                 // a name not in the content changes nothing
        {{"a", "b", "a", "c"}, {"a"}, {"b", "c"}},       // hidden in both places
        {{"a", "b", "a", "c"}, {"b"}, {"a", "a", "c"}},  // kept in both places
    };
    for (const auto& c : cases) {
        VariableYSetController controller;
        controller.setContent(c.content);
        controller.setSelectedXVariables(std::make_shared<const Names>(c.hidden));
        EXPECT_EQ(controller.arrangedObjects(), c.arranged);
    }
}

TEST(VariableYSetController, RearrangesOnlyForAnotherList) {
    VariableYSetController controller;
    int arrangements = 0;
    controller.rearranged = [&] { ++arrangements; };
    controller.setContent({"a", "b", "c"});
    const auto hidden = std::make_shared<const Names>(Names{"b"});
    controller.setSelectedXVariables(hidden);
    EXPECT_EQ(arrangements, 2);
    controller.setSelectedXVariables(hidden);  // the same list object
    EXPECT_EQ(arrangements, 2);
    controller.setSelectedXVariables(std::make_shared<const Names>(Names{"b"}));  // equal, but another list
    EXPECT_EQ(arrangements, 3);
    EXPECT_EQ(controller.arrangedObjects(), (Names{"a", "c"}));
}
