// The window tests share one application object, created before any test and destroyed after all.
#include "SeededDraws.h"
#include "app/shell/Application.h"

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Each case starts with no key held. A key clicked with Control in one case (Ctrl+C in the handbook viewer)
// leaves the application's keyboard state at Control once the click is over, and a later case that
// chooses a row of a table taking extended selections then adds the row to the selection instead of
// choosing it (the charts kept the variable before). A key released with no modifier on a widget of no
// window sets the state back; a case that means to hold a key still presses it itself.
class NoKeyHeld : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier) return;
        QWidget nowhere;
        QTest::keyRelease(&nowhere, Qt::Key_A, Qt::NoModifier);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Test discovery runs this program at build time, where there may be no display. Without one the
    // windows are drawn off screen, on a screen as large as a desktop's (the default is 800 x 600, smaller
    // than the windows the tests size, which the window system would then shrink to fit it).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::string screen;
    if (platform.isEmpty() || platform == "offscreen") {
        screen = (std::filesystem::temp_directory_path() / ("norvatek-screen-" + std::to_string(::getpid()) + ".json"))
                     .string();
        std::ofstream(screen) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1200, )"
                                 R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).c_str());
    }
    // The kept window layout and the last chosen folder live in the application's data folder: test programs
    // run side by side (the test shards, the pictures under a virtual display) would otherwise restore each
    // other's splitters and folders. Each process keeps them in a folder of its own, removed at the end.
    std::string dataHome = (std::filesystem::temp_directory_path() / "norvatek-app-tests-XXXXXX").string();
    if (::mkdtemp(dataHome.data()) == nullptr) dataHome.clear();
    if (!dataHome.empty()) ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        norvatek::testing::seedEveryTestFromItsName();
        ::testing::UnitTest::GetInstance()->listeners().Append(new NoKeyHeld);
        status = RUN_ALL_TESTS();
    }
    if (!screen.empty()) std::remove(screen.c_str());
    if (!dataHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataHome, ignored);
    }
    return status;
}
