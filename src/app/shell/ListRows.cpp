/*
 * Compares what a list or pop-up shows with what is wanted, and changes the widget where the two
 * differ, in bulk and not row by row.
 */
#include "app/shell/ListRows.h"

#include <QComboBox>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QListWidget>

#include <algorithm>
#include <vector>

namespace norvatek {

void showRows(QListWidget* list, const QStringList& rows) {
    // Counts are compared first, so the loop never indexes past the end of the new rows.
    bool same = list->count() == rows.size();
    for (int r = 0; same && r < list->count(); ++r) same = list->item(r)->text() == rows[r];
    if (same) return;
    list->clear();
    list->addItems(rows);
}

void showSelection(QListWidget* list, const std::function<bool(int row)>& selected) {
    QItemSelectionModel* model = list->selectionModel();
    if (!model) return;
    const int count = list->count();
    std::vector<char> wanted(static_cast<std::size_t>(count)), shown(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) wanted[static_cast<std::size_t>(r)] = selected(r) ? 1 : 0;
    // Ranges are flattened to one flag per row, so the same rows compare equal however the model
    // has split them.
    for (const QItemSelectionRange& range : model->selection())
        for (int r = std::max(0, range.top()); r <= range.bottom() && r < count; ++r)
            shown[static_cast<std::size_t>(r)] = 1;
    if (wanted == shown) return;
    // The selected rows as runs of neighbours, one range each.
    QItemSelection selection;
    for (int r = 0; r < count;) {
        if (!wanted[static_cast<std::size_t>(r)]) {
            ++r;
            continue;
        }
        // The run ends at r - 1: wanted rows 1, 2, 3 and 6 give the ranges 1 to 3 and 6 to 6.
        const int first = r;
        while (r < count && wanted[static_cast<std::size_t>(r)]) ++r;
        selection.select(list->model()->index(first, 0), list->model()->index(r - 1, 0));
    }
    // The old selection is dropped in the same change; when no row is wanted the new one is empty
    // and this just clears.
    model->select(selection, QItemSelectionModel::ClearAndSelect);
}

void showRows(QComboBox* box, const QStringList& items) {
    bool same = box->count() == items.size();
    for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i) == items[i];
    if (same) return;
    box->clear();
    box->addItems(items);
}

}  // namespace norvatek
