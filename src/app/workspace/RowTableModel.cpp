#include "app/workspace/RowTableModel.h"

namespace norvatek {

RowTableModel::RowTableModel(std::shared_ptr<const RowTable> table, QObject* parent)
    : QAbstractTableModel(parent), m_table(std::move(table)) {
    m_shownRows = m_table ? m_table->rowCount() : 0;
    m_shownColumns = m_table ? m_table->columnCount() : 0;
}

void RowTableModel::reload() {
    beginResetModel();
    m_shownRows = m_table ? m_table->rowCount() : 0;
    m_shownColumns = m_table ? m_table->columnCount() : 0;
    endResetModel();
}

void RowTableModel::refresh() {
    if (!m_table || m_table->rowCount() != m_shownRows || m_table->columnCount() != m_shownColumns) {
        reload();
        return;
    }
    if (m_shownRows > 0 && m_shownColumns > 0)
        emit dataChanged(index(0, 0), index(static_cast<int>(m_shownRows) - 1, static_cast<int>(m_shownColumns) - 1));
}

int RowTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_table ? 0 : static_cast<int>(m_table->rowCount());
}

int RowTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_table ? 0 : static_cast<int>(m_table->columnCount());
}

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_table || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    if (row >= m_table->rowCount() || column >= m_table->columnCount()) {
        // The shared rows changed shape elsewhere (the data view inserts and removes rows in place): the
        // view still asks for the old cells, so show the new shape at the next turn of the event loop.
        QMetaObject::invokeMethod(const_cast<RowTableModel*>(this), &RowTableModel::reload, Qt::QueuedConnection);
        return {};
    }
    // Read in place, never turning the column into strings of its own just to show it.
    const std::string_view text = m_table->cell(row, column);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (!m_table || section < 0 || static_cast<std::size_t>(section) >= m_table->columnCount()) return {};
    return QString::fromStdString(m_table->keys()[static_cast<std::size_t>(section)]);
}

}  // namespace norvatek
