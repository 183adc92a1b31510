#pragma once
// The application as runApplication builds it, for the tests of the model windows: the main window with
// the statistics workspace, launched, and the sample dataset importable as native data; with the helpers
// that drive the windows' widgets by their object names.

#include "app/shell/MainWindow.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/Alert.h"
#include "workspace/DynamicStatisticsController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace norvatek::testing {

struct ModelWindowWorkbench {
    VozazovStatAppDelegate delegate;
    MainWindow window;
    DynamicStatisticsPane* pane = nullptr;

    ModelWindowWorkbench() {
        window.connectDelegate(delegate);
        pane = addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
        window.resize(1366, 768);
        window.show();
        delegate.applicationDidFinishLaunching();
        QCoreApplication::processEvents();
    }
    // "Make Zorid" with Group (column 2) nominal; no copy saved.
    void importSample(platform::RecordingAlerts& alerts) {
        importCsv(alerts, std::string(NORVATEK_SHARED_DATA_DIR) + "/TestData.csv", "2");
    }
    // The CSV file at `path` kept as CSV.
    void keepCsv(platform::RecordingAlerts& alerts, const std::string& path) {
        alerts.scriptAnswer(0);  // "Keep CSV"
        pane->controller().services().openFile = [path] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, path};
        };
        pane->findChild<QPushButton*>("loadDataButton")->click();
        alerts.clear();
    }
    // "Make Zorid" of the CSV file at `path` with the columns `nominal` (a range) nominal; no copy saved.
    void importCsv(platform::RecordingAlerts& alerts, const std::string& path, const std::string& nominal) {
        alerts.scriptAnswer(1);  // "Make Zorid"
        pane->controller().services().openFile = [path] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, path};
        };
        pane->findChild<QPushButton*>("loadDataButton")->click();
        CsvImportFields fields = CsvImportFields::openingValues();
        fields.nominal = nominal;
        pane->importPanel()->setFields(fields);
        pane->controller().services().saveFile = [] { return std::optional<std::string>(); };
        pane->importPanel()->okButton()->click();
        alerts.clear();
    }
};

template <typename T>
T* child(QWidget* pane, const char* name) {
    auto* widget = pane->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Chooses the item of a pop-up as the user does, so that its action runs.
inline void choose(QWidget* pane, const char* popUp, const std::string& title) {
    auto* box = child<QComboBox>(pane, popUp);
    const int index = box->findText(QString::fromStdString(title));
    ASSERT_GE(index, 0) << popUp << ": " << title;
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Selects exactly the named items of a browser.
inline void select(QWidget* pane, const char* browser, const std::vector<std::string>& names) {
    auto* list = child<QListWidget>(pane, browser);
    list->clearSelection();
    for (const auto& name : names) {
        const auto items = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << browser << ": " << name;
        items.front()->setSelected(true);
    }
}

}  // namespace norvatek::testing
