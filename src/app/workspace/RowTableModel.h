#pragma once
// A table model over the workspace's rows that reads cells only when the view asks for them, so a large
// dataset shows at once: nothing is copied or formatted up front.

#include "workspace/RowTable.h"

#include <QAbstractTableModel>

#include <memory>

namespace norvatek {

class RowTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowTableModel(std::shared_ptr<const RowTable> table, QObject* parent = nullptr);

    // The rows changed as a whole (a load): the views start afresh.
    void reload();
    // Cells changed in place: the views show the new texts and keep their selection and scroll position
    // (a changed number of rows or columns starts them afresh).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const RowTable> m_table;
    std::size_t m_shownRows = 0, m_shownColumns = 0;
};

}  // namespace norvatek
