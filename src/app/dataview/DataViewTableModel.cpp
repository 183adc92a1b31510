#include "app/dataview/DataViewTableModel.h"

#include "dataviewwindows/DataViewRows.h"
#include "dataviewwindows/Messages.h"
#include "workspace/WorkspaceCsvReader.h"
#include "platform/Alert.h"

#include <fmt/format.h>

#include <QBrush>
#include <QFont>

namespace norvatek {
const QString DataViewTableModel::kObservation = QStringLiteral("Observation");

QString capitalized(const QString& text) {
    return QString::fromStdString(capitalizeWords(text.toStdString()));
}

DataViewTableModel::DataViewTableModel(QObject* parent) : QAbstractTableModel(parent) {
    m_identifiers = {kObservation};
    m_titles = {kObservation};
}

void DataViewTableModel::setRows(std::shared_ptr<RowTable> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void DataViewTableModel::createColumns(const QStringList& keys) {
    beginResetModel();
    m_identifiers = {kObservation};
    m_titles = {kObservation};
    for (const QString& key : keys) {
        if (capitalized(key) == kObservation) continue;  // the observation column is already there
        m_identifiers << key;
        // The name as the variables list beside the table writes it: capitalized, "Solar.R" read "Solar.r".
        m_titles << key;
    }
    endResetModel();
}

int DataViewTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_rows ? 0 : static_cast<int>(m_rows->rowCount());
}

int DataViewTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_identifiers.size());
}

std::string DataViewTableModel::keyOf(const QString& identifier) const {
    if (capitalized(identifier) == QLatin1String("Identifier") || identifier == kObservation) {
        // The rows may spell the observation key in any letter case.
        if (m_rows)
            for (const std::string& key : m_rows->keys())
                if (capitalized(QString::fromStdString(key)) == kObservation) return key;
        return kObservation.toStdString();
    }
    return identifier.toStdString();
}

std::string_view DataViewTableModel::shownCell(std::size_t row, const QString& identifier) const {
    if (!m_rows || row >= m_rows->rowCount()) return {};
    // Read in place: the cells of a column are not copied into strings of their own just to be shown (at
    // 6 x 10^5 rows of 20 columns that held the window for seconds).
    const auto column = m_rows->columnIndex(keyOf(identifier));
    return column ? m_rows->cell(row, *column) : std::string_view();
}

std::string DataViewTableModel::cell(std::size_t row, const QString& identifier) const {
    return std::string(shownCell(row, identifier));
}

QVariant DataViewTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const std::string_view text =
        shownCell(static_cast<std::size_t>(index.row()), m_identifiers.value(index.column()));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant DataViewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return m_titles.value(section);
    if (role == Qt::ForegroundRole) return QBrush(section == 0 ? Qt::red : Qt::blue);
    if (role == Qt::FontRole) {
        QFont font;
        font.setBold(true);
        font.setPointSize(12);
        return font;
    }
    return {};
}

Qt::ItemFlags DataViewTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The variables' values are edited in place; the observation numbers are not.
    if (index.isValid() && index.column() > 0) flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataViewTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() == 0 || !m_rows) return false;
    const std::string key = keyOf(m_identifiers.value(index.column()));
    const auto column = m_rows->columnIndex(key);
    if (!column) return false;
    std::string text = value.toString().trimmed().toStdString();
    if (text.empty()) text.push_back('.');  // an emptied cell is a missing value
    const auto row = static_cast<std::size_t>(index.row());
    if (dataview::cellRefusesText(*m_rows, *column, row, text)) {
        platform::alert(dataviewmsg::kNotANumberTitle, fmt::format(fmt::runtime(dataviewmsg::kNotANumberText), text, key));
        return false;
    }
    if (text == cell(static_cast<std::size_t>(index.row()), m_identifiers.value(index.column())))
        return false;
    if (!m_editHandler) return false;
    m_editHandler(static_cast<std::size_t>(index.row()), key, text);
    return true;
}

void DataViewTableModel::cellChanged(std::size_t row, const std::string& key) {
    if (!m_rows || row >= m_rows->rowCount()) return;
    for (int c = 0; c < m_identifiers.size(); ++c)
        if (keyOf(m_identifiers[c]) == key)
            emit dataChanged(index(static_cast<int>(row), c), index(static_cast<int>(row), c));
}

// The rows are held column by column and offer only appending, so an insertion or removal rebuilds the
// table in place: the object shared with the workspace stays the same.
void DataViewTableModel::insertRowAt(std::size_t at, std::vector<std::string> values) {
    if (!m_rows) return;
    at = std::min(at, m_rows->rowCount());
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
    m_rows->insertRow(at, std::move(values));
    endInsertRows();
    if (m_changeHandler) m_changeHandler();
}

std::vector<std::string> DataViewTableModel::removeRowAt(std::size_t at) {
    if (!m_rows || at >= m_rows->rowCount()) return {};
    beginRemoveRows({}, static_cast<int>(at), static_cast<int>(at));
    std::vector<std::string> removed = m_rows->removeRow(at);
    endRemoveRows();
    if (m_changeHandler) m_changeHandler();
    return removed;
}

}  // namespace norvatek
