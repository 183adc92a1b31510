#include "platform/ControlBoard.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A selection written as a row count (-1 for none, as some windows keep it) and one written as an
// optional index are the same selection: none stays none, whatever way it was written or compared.
TEST(ControlBoard, ASelectionReadsAsAnIndexOrARow) {
    ControlState popUp;
    popUp.setItems({"Word", "Character", "N-Gram"});
    popUp.selected = 2;
    EXPECT_EQ(popUp.selectedTitle(), "N-Gram");
    EXPECT_EQ(popUp.selected, 2);
    EXPECT_EQ(popUp.selected, std::size_t{2});
    EXPECT_EQ(popUp.selected.row(), 2);

    popUp.selected = -1;
    EXPECT_FALSE(popUp.selected);
    EXPECT_EQ(popUp.selected, -1);
    EXPECT_EQ(popUp.selected, std::nullopt);
    EXPECT_EQ(popUp.selectedTitle(), std::nullopt);
    EXPECT_NE(popUp.selected, 0);

    const std::optional<std::size_t> none = popUp.selected;
    EXPECT_FALSE(none);
}

// A family keeps its own state type, derived from ControlState, on a board that is as strict.
TEST(ControlBoard, AFamilysOwnStateTypeIsAsStrict) {
    struct Field : ControlState {
        void clearText() { text.clear(); }
    };
    BasicControlBoard<Field> board;
    board.declare("nameField").text = "x";
    board["nameField"].clearText();
    EXPECT_EQ(board.at("nameField").text, "");
    EXPECT_EQ(faultOf([&] { board["nameFeld"]; }), "The window has no control named \"nameFeld\".");
}

// A controller names parts of its controls by reference; after the declared states are restored the
// references still name the same controls (a copied map would hand its nodes to other names).
TEST(ControlBoard, ReferencesToControlsSurviveRestoring) {
    ControlBoard board;
    std::vector<std::string*> texts;
    for (int i = 0; i < 40; ++i) texts.push_back(&board.declare("field" + std::to_string(i)).text);
    board.restoreDeclared();
    for (int i = 0; i < 40; ++i) *texts[static_cast<std::size_t>(i)] = std::to_string(i);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(board.at("field" + std::to_string(i)).text, std::to_string(i));
}
