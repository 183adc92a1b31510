#pragma once
// The window side shared by the model windows: every widget is named after its control and bound to the
// controller's board; an action takes the widgets' states into the board, runs the controller's
// operation in one user action (an alert is shown once) and shows the board again. The output view, its
// buttons and the file panels (reports are written whole or not at all, through the platform's saves) are the
// same in every window.

#include "app/shell/ControlBinder.h"
#include "modelwindows/ModelWindowFamily.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace norvatek {

class ModelWindowPane : public QWidget {
    Q_OBJECT
public:
    ~ModelWindowPane() override;
    ModelWindowFamily& family() { return *m_family; }

    // Runs a controller operation as one user action and shows the outcome.
    void act(const std::function<void()>& action);
    // Shows the board (after a data change, or a change made outside an action).
    void refresh();

protected:
    explicit ModelWindowPane(QWidget* parent);
    ModelWindowServices makeServices();
    // The controller is ready and the widgets are built: the pane follows the data changes.
    void attach(ModelWindowFamily& family);
    // The rows of a browser that is no list of the family's (the regression window's).
    virtual std::vector<std::string> otherBrowserRows(const std::string& name) const;

    QPushButton* button(const char* name, const QString& title, std::function<void()> action);
    // A button that runs the model: one run at a time (WindowRun).
    QPushButton* runButton(const char* name, const QString& title, std::function<void()> run);
    QCheckBox* checkBox(const char* name, const QString& title, std::function<void()> action = {});
    QLineEdit* field(const char* name, bool readOnly = false);
    QComboBox* popUp(const char* name, std::function<void()> action = {});
    QComboBox* combo(const char* name);
    QListWidget* browser(const char* name);
    // A radio group; `action` runs when the user picks a row.
    QGroupBox* radio(const char* name, const QString& title, const QStringList& rows,
                     std::function<void()> action = {});
    // The output view with its save, reopen, clear and scroll buttons.
    QWidget* buildOutput(const char* name);
    // The all-variables browser, three effect lists each with its select button, and the remove and
    // reset buttons.
    struct EffectList {
        const char* browser;
        const char* selectButton;
        QString title;
        std::function<void()> select;
    };
    QWidget* buildBrowsers(const std::vector<EffectList>& lists);
    // A pop-up of the window's models: as wide as its longest name, which the column makes room for (a
    // variable's pop-up keeps a fixed least width, since a dataset's names may be of any length).
    QComboBox* modelPopUp(const char* name, std::function<void()> action = {});
    // The initialization data box and path into the column, and the set-up, withdrawal and run buttons, which
    // arrangeColumns places under the column.
    void addSetUpControls(QLayout* column, std::function<void()> run);
    // Places the widget (the buttons that run the model) under the column of the model's controls, in view
    // however far these scroll; arrangeColumns does it.
    void keepUnderColumn(QWidget* buttons) { m_setUpButtons = buttons; }
    // The three columns side by side in a splitter: the model's controls (scrolling on a small screen, with
    // the set-up and run buttons under them in view), the variable lists and the output, which takes the
    // widest share.
    void arrangeColumns(QWidget* modelColumn, QWidget* lists, QWidget* output);

private:
    // Widens the output by `beyond` pixels at the expense of the model's controls, then of the variable
    // lists, so far as they can give and stay whole; then sets the report's text smaller.
    void showReportWhole(int beyond);
    // Makes each browser as wide as the longest name it may show, and each column at least as wide as
    // it needs (the output gives the room).
    void fitBrowsersToNames();
    void keepColumnsWhole();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The least width a column of the splitter takes and stays whole.
    int leastWidth(int column) const;

    ModelWindowFamily* m_family = nullptr;
    ControlBinder m_binder;
    QPlainTextEdit* m_report = nullptr;
    QSplitter* m_columns = nullptr;
    QWidget* m_setUpButtons = nullptr;
    std::vector<QListWidget*> m_browsers;
};

}  // namespace norvatek
