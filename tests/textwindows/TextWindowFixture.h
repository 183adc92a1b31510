#pragma once
// The text windows' tests: a fresh support folder, recorded alerts, no class-level text dataset.

#include "textwindows/TextProcessController.h"
#include "workspace/WorkspaceFixture.h"

namespace norvatek::testing {

class TextWindowFixture : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        TextProcessController::setClassModelData(nullptr);
    }
    void TearDown() override {
        TextProcessController::setClassModelData(nullptr);
        WorkspaceFixture::TearDown();
    }
};

}  // namespace norvatek::testing
