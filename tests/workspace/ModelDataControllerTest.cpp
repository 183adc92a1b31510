// The one way a cell of the rows is edited: the rows' controller sets the cell, registers the edit of an
// observed row once with the shared undo history, and tells every view and the workspace of each set
// cell, an undo and a redo included.

#include "workspace/DynamicStatisticsController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace norvatek;

namespace {

struct Step {
    std::string name;
    std::function<void()> undo, redo;
};

struct Edited {
    std::vector<Step> steps;
    std::vector<std::pair<std::size_t, std::string>> told;  // the cells the view was told of
    int changes = 0;                                        // the workspace's change handler
};

std::shared_ptr<RowTable> smallRows() {
    auto rows = std::make_shared<RowTable>(std::vector<std::string>{"Observation", "a", "b"});
    rows->appendRow({"1", "2", "x"});
    rows->appendRow({"2", "3", "y"});
    return rows;
}

std::shared_ptr<ModelDataController> watched(const std::shared_ptr<RowTable>& rows, Edited& edited) {
    auto controller = std::make_shared<ModelDataController>(rows);
    controller->setUndoRegistrar(
        [&edited](const std::string& name, std::function<void()> undo, std::function<void()> redo) {
            edited.steps.push_back({name, std::move(undo), std::move(redo)});
        });
    controller->addCellListener(
        &edited, [&edited](std::size_t row, const std::string& key) { edited.told.emplace_back(row, key); });
    controller->setChangeHandler([&edited] { ++edited.changes; });
    return controller;
}

}  // namespace

TEST(ModelDataController, AnEditOfAnObservedRowIsOneStepWhoseUndoAndRedoReachEveryView) {
    const auto rows = smallRows();
    Edited edited;
    const auto controller = watched(rows, edited);

    ASSERT_TRUE(controller->setValue(1, "a", "30"));  // not observed: shown, not undoable
    EXPECT_TRUE(edited.steps.empty());
    EXPECT_EQ(edited.told.back(), std::make_pair(std::size_t{1}, std::string("a")));

    controller->startObserving(0);
    ASSERT_TRUE(controller->setValue(0, "a", "20"));
    ASSERT_EQ(edited.steps.size(), 1u);
    EXPECT_EQ(edited.steps[0].name, "Edit");
    edited.told.clear();
    edited.changes = 0;
    edited.steps[0].undo();
    EXPECT_EQ(*rows->value(0, "a"), "2");
    edited.steps[0].redo();
    EXPECT_EQ(*rows->value(0, "a"), "20");
    EXPECT_EQ(edited.steps.size(), 1u);  // undoing and redoing are no new edits
    EXPECT_EQ(edited.told, (std::vector<std::pair<std::size_t, std::string>>{{0, "a"}, {0, "a"}}));
    EXPECT_EQ(edited.changes, 2);

    controller->stopObserving(0);
    controller->setValue(0, "a", "21");
    EXPECT_EQ(edited.steps.size(), 1u);
    controller->observeEveryRow();  // an editor of the rows makes each of its edits undoable
    controller->setValue(1, "b", "z");
    controller->setValue(0, "a", "22");
    EXPECT_EQ(edited.steps.size(), 3u);
    // Undone last first, the steps give back the rows as they were.
    edited.steps[2].undo();
    edited.steps[1].undo();
    EXPECT_EQ(*rows->value(0, "a"), "21");
    EXPECT_EQ(*rows->value(1, "b"), "y");

    // A refused edit changes, registers and tells nothing; a removed view is told nothing more.
    const RowTable before = *rows;
    const auto toldBefore = edited.told.size();
    const int changesBefore = edited.changes;
    for (const auto& [row, key] :
         std::vector<std::pair<std::size_t, std::string>>{{2, "a"}, {0, "no such key"}})
        EXPECT_FALSE(controller->setValue(row, key, "1")) << row << ' ' << key;
    EXPECT_EQ(*rows, before);
    EXPECT_EQ(edited.steps.size(), 3u);
    EXPECT_EQ(edited.told.size(), toldBefore);
    EXPECT_EQ(edited.changes, changesBefore);
    controller->removeCellListeners(&edited);
    controller->setValue(0, "a", "23");
    EXPECT_EQ(edited.told.size(), toldBefore);
}

TEST(ModelDataController, AStepThatOutlivesItsControllerChangesNothing) {
    const auto rows = smallRows();
    Edited edited;
    auto controller = watched(rows, edited);
    controller->observeEveryRow();
    controller->setValue(0, "b", "changed");
    controller.reset();
    ASSERT_EQ(edited.steps.size(), 1u);
    edited.steps[0].undo();
    EXPECT_EQ(*rows->value(0, "b"), "changed");
}
