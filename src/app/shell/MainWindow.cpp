#include "app/shell/MainWindow.h"

#include "app/shell/StatusBarHandler.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace norvatek {
namespace {

struct TabDescription {
    const char* identifier;
    const char* label;
};

constexpr TabDescription kTabs[] = {
    {"welcome", "Welcome"},
    {"handbook_manuals", "Handbook & Manuals"},
    {"statistical_inference", "Statistical Inference"},
    {"regression_econometrics", "Regression & Econometrics"},
    {"segmentation", "Segmentation"},
    {"bayesian_bigdata_text", "Bayesian, Big Data & Text"},
};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Norvatek"));
    setObjectName(QStringLiteral("mainWindow"));
    buildTabs();
    buildStatusLine();
    resize(1200, 800);
    platform::setStatusHandler(std::make_shared<StatusBarHandler>(m_msgTxtFieldObj, m_progressInd));
}

MainWindow::~MainWindow() { platform::setStatusHandler(nullptr); }

void MainWindow::buildTabs() {
    m_tabView = new QTabWidget(this);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    for (const auto& tab : kTabs) {
        auto* page = new QWidget(m_tabView);
        page->setObjectName(QString::fromLatin1(tab.identifier));
        m_tabView->addTab(page, QString::fromUtf8(tab.label));
    }
    setCentralWidget(m_tabView);
}

void MainWindow::buildStatusLine() {
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(4, 2, 4, 2);
    m_msgTxtFieldObj = new QLineEdit(line);
    m_msgTxtFieldObj->setObjectName(QStringLiteral("msgTxtFieldObj"));
    m_msgTxtFieldObj->setReadOnly(true);
    m_progressInd = new QProgressBar(line);
    m_progressInd->setObjectName(QStringLiteral("progressInd"));
    m_progressInd->setRange(0, 1);
    m_progressInd->setValue(0);
    m_progressInd->setTextVisible(false);
    m_progressInd->setMaximumWidth(160);
    m_executionModelStopButton = new QPushButton(QStringLiteral("Stop"), line);
    m_executionModelStopButton->setObjectName(QStringLiteral("executionModelStopButton"));
    connect(m_executionModelStopButton, &QPushButton::clicked, this, &MainWindow::stopModelExecution);
    layout->addWidget(m_msgTxtFieldObj, 1);
    layout->addWidget(m_progressInd);
    layout->addWidget(m_executionModelStopButton);
    statusBar()->addPermanentWidget(line, 1);
}

void MainWindow::stopModelExecution() {
    if (!platform::computationRunning()) return;
    const int answer = platform::alert("Please Select Ok to stop, and Continue to continue.",
                                       "You Selected to stop the execution of the model.", {"Ok", "Continue"});
    if (answer == 0) platform::requestStop();
}

}  // namespace norvatek
