// The binder's marked list: a control's items are the rows of a list widget and its marks the selected
// rows, by position, both ways.
#include "app/shell/ControlBinder.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace norvatek::testing {
namespace {

TEST(ControlBinderTest, AMarkedListShowsTheItemsWithTheMarkedRowsSelectedAndTakesTheUsersSelectionBack) {
    ControlBoard board;
    ControlState& names = board.declare("names");
    names.items = {"Age", "Group", "Height"};
    names.marks = {true, false, true};
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    ControlBinder binder;
    binder.bind("names", &list, ControlBinder::Kind::Marked);

    binder.push(board, {});
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Group"));
    EXPECT_EQ(list.selectedItems().size(), 2);
    EXPECT_TRUE(list.item(0)->isSelected() && list.item(2)->isSelected());

    list.item(0)->setSelected(false);
    list.item(1)->setSelected(true);
    binder.pull(board);
    EXPECT_EQ(names.marks, (std::vector<bool>{false, true, true}));

    // Fewer marks than rows: the rows without one are not selected.
    names.items = {"Sex", "Visit"};
    names.marks = {true};
    binder.push(board, {});
    ASSERT_EQ(list.count(), 2);
    EXPECT_TRUE(list.item(0)->isSelected());
    EXPECT_FALSE(list.item(1)->isSelected());
}

}  // namespace
}  // namespace norvatek::testing
