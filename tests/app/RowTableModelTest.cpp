/*
 * Empties a five-row table behind its model's back and checks that the index (4, 1) taken earlier
 * reads as invalid at once, before any event runs.
 */
#include "app/workspace/RowTableModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace norvatek;

TEST(RowTableModel, RowsRemovedElsewhereAreNeverReadAndTheViewIsReset) {
    auto rows = std::make_shared<RowTable>(std::vector<std::string>{"A", "B"});
    for (int i = 0; i < 5; ++i) rows->appendRow({std::to_string(i), "x"});
    RowTableModel model(rows);
    const QModelIndex last = model.index(4, 1);
    EXPECT_EQ(model.data(last).toString(), QStringLiteral("x"));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    rows->clear();  // as the data view does when it rebuilds the shared rows
    EXPECT_FALSE(model.data(last).isValid());
    // Lets a reset that waits in the event loop arrive; exactly one is expected.
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}
