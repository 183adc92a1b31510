#include "platform/ControlBoard.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <string>

using namespace norvatek;

namespace {

// The message of the InternalError that `ask` raises, or "" when it raises none.
template <class Ask>
std::string faultOf(Ask ask) {
    try {
        ask();
    } catch (const InternalError& e) {
        return e.what();
    }
    return {};
}

}  // namespace

// A control the controller did not declare is a fault that names it, never a new control: a misspelt
// outlet name would otherwise be a silent control that no widget shows.
TEST(ControlBoard, RefusesAControlItDoesNotHold) {
    ControlBoard board;
    board.declare("runButton").enabled = false;
    board.declareAll({"okButton", "modelPopUp"});
    const ControlBoard& shown = board;

    EXPECT_EQ(faultOf([&] { board["runButon"]; }), "The window has no control named \"runButon\".");
    EXPECT_EQ(faultOf([&] { shown.at("cancelButton"); }), "The window has no control named \"cancelButton\".");
    EXPECT_EQ(faultOf([&] { board.declare("okButton"); }), "The window's control \"okButton\" is declared twice.");
    EXPECT_FALSE(board.contains("runButon"));
    EXPECT_EQ(board.controls().size(), 3u);
    EXPECT_FALSE(shown.at("runButton").enabled);
}

// Restoring brings every control back to its declared state, whatever the window did to it since.
TEST(ControlBoard, RestoresTheDeclaredStates) {
    ControlBoard board;
    ControlState start;
    start.setItems({"CSV", "Native"});
    start.selectIndex(1);
    board.declare("formatPopUp", start);
    board.declare("pathField");
    board["formatPopUp"].selectIndex(0);
    board["pathField"].text = "/data/master.csv";
    board.setAllEnabled(false);

    board.restoreDeclared();

    EXPECT_EQ(board.at("formatPopUp").selectedTitle(), "Native");
    EXPECT_TRUE(board.at("formatPopUp").enabled);
    EXPECT_EQ(board.at("pathField").text, "");
}
