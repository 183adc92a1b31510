/*
 * Shows two lists side by side, the second depending on the row chosen in the first. A click goes
 * through selectRow, which loads column 1; loadColumn empties the list and emits
 * createRowsForColumn, whose receiver adds the rows.
 */
#include "app/explorer/DistributionBrowser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace norvatek {

DistributionBrowser::DistributionBrowser(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), this));
    auto* columns = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_columns[i] = new QListWidget(this);
        m_columns[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        columns->addWidget(m_columns[i]);
    }
    layout->addLayout(columns);
    // A click on a distribution shows its parameter keys.
    connect(m_columns[0], &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectRow(0, m_columns[0]->row(item)); });
}

QListWidget* DistributionBrowser::column(int index) const {
    return index == 0 || index == 1 ? m_columns[index] : nullptr;
}

void DistributionBrowser::loadColumn(int index) {
    if (!column(index)) return;
    // Loading column 0 empties column 1 as well, since its keys belonged to a row now gone;
    // loading column 1 leaves column 0 alone.
    for (int i = index; i < 2; ++i) m_columns[i]->clear();
    emit createRowsForColumn(this, index);
    update();
}

void DistributionBrowser::selectRow(int column, int row) {
    QListWidget* list = this->column(column);
    if (!list || row < 0 || row >= list->count()) return;
    // Made current before the load, so a receiver of the signal can already read the choice
    // through selectedRowInColumn(0).
    list->setCurrentRow(row);
    if (column == 0) loadColumn(1);
}

// Gives -1 both for a column that does not exist and for one without a current row.
int DistributionBrowser::selectedRowInColumn(int column) const {
    const QListWidget* list = this->column(column);
    return list ? list->currentRow() : -1;
}

}  // namespace norvatek
