#pragma once
// The fixture of the window tests is the workspace's: a temporary support folder, no status line, no
// dataset loaded, every alert recorded.

#include "workspace/WorkspaceFixture.h"

#include <QCoreApplication>
#include <QTimer>

namespace norvatek::testing {

class ShellTest : public WorkspaceFixture {};

// A test that makes the application quit ends with the application taking event loops again, as the
// next launch of the program would: a quit asked for outside the application's loop is otherwise still
// pending, and every later event loop of the program (a dialog, a wait for the 3-D window's frame) would end
// at once.
struct QuitEndsWithTheTest {
    ~QuitEndsWithTheTest() {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

}  // namespace norvatek::testing
