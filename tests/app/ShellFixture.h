#pragma once
// The fixture of the window tests is the workspace's: a temporary support folder, no status line, no
// dataset loaded, every alert recorded.

#include "workspace/WorkspaceFixture.h"

namespace norvatek::testing {

class ShellTest : public WorkspaceFixture {};

}  // namespace norvatek::testing
