#pragma once
// The data view's table: the observation column and one column per variable over the workspace's own
// rows (shared, never copied), so that an edit here is an edit of the current dataset.

#include "workspace/RowTable.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// "age" -> "Age", "first name" -> "First Name": each word's first letter upper case, the rest lower case.
QString capitalized(const QString& text);

class DataViewTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The identifier of the observation column, always the first.
    static const QString kObservation;

    explicit DataViewTableModel(QObject* parent = nullptr);

    // The rows shown and the column identifiers after the observation column.
    void setRows(std::shared_ptr<RowTable> rows);
    const std::shared_ptr<RowTable>& rows() const { return m_rows; }
    // Rebuilds the columns from the keys: a key whose capitalized form is "Observation" is the
    // observation column, every other key a column of its own titled with the key as it is written.
    void createColumns(const QStringList& keys);
    QStringList columnIdentifiers() const { return m_identifiers; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit by the user goes to the edit handler (the rows' controller), which sets the cell; text in a
    // column of numbers is refused with an alert.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Called after a row is inserted or removed.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }
    void setEditHandler(
        std::function<void(std::size_t row, const std::string& key, const std::string& value)> handler) {
        m_editHandler = std::move(handler);
    }

    // The row's text under the column's key: the observation column reads the row's observation key.
    std::string cell(std::size_t row, const QString& identifier) const;
    // The cell under `key` of the row was set: every column that shows it is redrawn.
    void cellChanged(std::size_t row, const std::string& key);
    // Inserts a row (one text per key of the rows, in their order) at `index`, and removes one.
    void insertRowAt(std::size_t index, std::vector<std::string> values);
    std::vector<std::string> removeRowAt(std::size_t index);

private:
    std::string keyOf(const QString& identifier) const;
    std::string_view shownCell(std::size_t row, const QString& identifier) const;

    std::shared_ptr<RowTable> m_rows;
    QStringList m_identifiers;  // the observation column first
    QStringList m_titles;
    std::function<void(std::size_t, const std::string&, const std::string&)> m_editHandler;
    std::function<void()> m_changeHandler;
};

}  // namespace norvatek
