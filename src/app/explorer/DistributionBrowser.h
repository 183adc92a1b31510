#pragma once
// A browser of two columns: the distributions of one group (column 0) and the parameter keys of the one
// chosen (column 1). Its delegate fills a column when it is asked to (createRowsForColumn).

#include <QWidget>

class QListWidget;

namespace norvatek {

class DistributionBrowser : public QWidget {
    Q_OBJECT
public:
    explicit DistributionBrowser(const QString& title, QWidget* parent = nullptr);

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    QListWidget* column(int index) const;
    // Empties column `index` and asks the delegate to fill it.
    void loadColumn(int index);
    // Selects a row of a column as a click would; a row of column 0 loads column 1.
    void selectRow(int column, int row);
    int selectedRowInColumn(int column) const;

signals:
    // Column `index` has been emptied and waits for its rows.
    void createRowsForColumn(norvatek::DistributionBrowser* browser, int index);

private:
    int m_tag = -1;
    QListWidget* m_columns[2] = {nullptr, nullptr};
};

}  // namespace norvatek
