#pragma once
// The main window: the module tabs and the status line (status field, progress indicator, stop button).

#include <QMainWindow>

#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace norvatek {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QTabWidget* tabView() const { return m_tabView; }
    QLineEdit* msgTxtFieldObj() const { return m_msgTxtFieldObj; }
    QProgressBar* progressInd() const { return m_progressInd; }
    QPushButton* executionModelStopButton() const { return m_executionModelStopButton; }

public slots:
    void stopModelExecution();

private:
    void buildTabs();
    void buildStatusLine();

    QTabWidget* m_tabView = nullptr;
    QLineEdit* m_msgTxtFieldObj = nullptr;
    QProgressBar* m_progressInd = nullptr;
    QPushButton* m_executionModelStopButton = nullptr;
};

}  // namespace norvatek
