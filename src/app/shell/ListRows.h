#pragma once
// Lists and pop-ups filled, and lists' selections set, in one step. A list of thousands of rows (the
// variables of a wide dataset) filled row by row, and its selection set row by row, sent a signal and
// updated the view for each: a dataset of 5,000 variables took minutes in every window that lists them.

#include <QStringList>

#include <functional>

class QComboBox;
class QListWidget;

namespace norvatek {

// Shows `rows` in the list in place of the rows it shows, as one insertion, unless they are the rows it
// shows already (a long list then keeps its place).
void showRows(QListWidget* list, const QStringList& rows);

// Selects exactly the rows of the list for which `selected` holds, as one change of its selection (none
// when the selection is so already).
void showSelection(QListWidget* list, const std::function<bool(int row)>& selected);

// Shows `items` in the pop-up in place of those it shows, as one insertion, unless they are the same.
void showRows(QComboBox* box, const QStringList& items);

}  // namespace norvatek
