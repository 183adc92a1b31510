// The editable network: set-up, edits with their tables, refusals, the BIF text with positions, the paste,
// undo and redo of every kind of edit, and the layout operations.

#include "bayesnet/BIFReader.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "bayesnet/EditableBayesNet.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

using namespace norvatek;
using norvatek::testing::bayesFixture;

namespace {

using Rows = std::vector<std::vector<double>>;

// The commute network of the fixtures as an editable network (nodes Season 0, Rain 1, Holiday 2,
// Traffic 3, RoadWorks 4, Delay 5, Mood 6, Late 7).
std::unique_ptr<EditableBayesNet> commute() {
    // A fresh network is read from the fixture on each call, so a test can edit its own and still
    // call commute() again for the untouched state to compare with.
    BIFReader reader;
    reader.processFile(bayesFixture("commute.bif"));
    auto net = std::make_unique<EditableBayesNet>();
    net->editableBayesNetBIF(reader);
    return net;
}

// Nodes named by the list, each with the given number of values, edited in without records.
std::unique_ptr<EditableBayesNet> nodes(const std::vector<std::pair<std::string, long>>& list) {
    // Node numbers follow the order of the list, which lets the tests address nodes by literal
    // index.
    auto net = std::make_unique<EditableBayesNet>();
    net->editableBayesNetInitialize(true);
    for (const auto& [name, values] : list) net->addNode(name, values);
    // Adding the nodes leaves a record for each; dropping them here lets a test count its own
    // edits from 0.
    net->clearUndoStack();
    return net;
}

// Named after the process too: tests run side by side write files of the same name.
std::string writeFile(const std::string& name, const std::string& text) {
    // The result is the full path, ready for paste(). A second call with the same name in one
    // process overwrites the first file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("norvatek-editable-" + std::to_string(::getpid()) + "-" + name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(path) << text;
    return path.string();
}

// Compares tables entry by entry within 1e-12, since shares such as .2 / .7 come out of divisions.
// A failed ASSERT leaves this helper but not the test that called it.
void expectRows(const Rows& actual, const Rows& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t j = 0; j < actual.size(); ++j) {
        // The lengths must agree before the inner loop indexes both rows with the same k.
        ASSERT_EQ(actual[j].size(), expected[j].size()) << j;
        for (std::size_t k = 0; k < actual[j].size(); ++k) EXPECT_NEAR(actual[j][k], expected[j][k], 1e-12) << j << "," << k;
    }
}

class EditableNetwork : public ::testing::Test {
protected:
    platform::RecordingAlerts alerts;  // the network never alerts: every test ends with none
    // gtest evaluates the streamed message just when the check fails, so last() is not called on
    // an empty recorder.
    void TearDown() override { EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText; }
};

}  // namespace

// Checks the two ways a node gets its first state: from a dataset, with grid position, uniform
// table, no evidence and an empty margin, and from addNode, with a name made unique and a uniform
// margin.
TEST_F(EditableNetwork, SetUpFromADatasetOnAGridWithTheLastAttributeAsClass) {
    std::vector<std::pair<std::string, std::vector<std::string>>> attributes;
    for (int a = 0; a < 12; ++a) attributes.push_back({"a" + std::to_string(a), {"x", "y"}});
    auto data = norvatek::testing::nominalData("twelve", attributes, {});
    // With no class set, the set-up has to choose one: the last of the 12 attributes, index 11.
    // The caller's own dataset gets that index as well as the one the network holds.
    data->setClassIndex(-1);
    EditableBayesNet net;
    net.editableBayesNet(*data);
    EXPECT_EQ(data->classIndex(), 11);
    EXPECT_EQ(net.getInstances()->classIndex(), 11);
    // The grid has ten nodes to a row, 50 apart. Node 10 is 10 % 10 = 0 across and 10 / 10 = 1
    // down, hence (0, 50); node 11 follows at (50, 50).
    EXPECT_EQ(std::pair(net.getPositionX(10), net.getPositionY(10)), std::pair(0L, 50L));
    EXPECT_EQ(std::pair(net.getPositionX(11), net.getPositionY(11)), std::pair(50L, 50L));
    for (long i = 0; i < 12; ++i) {
        // Without parents a node has one configuration and so one row, and its two values share it
        // equally at 0.5.
        EXPECT_EQ(net.distributions()[static_cast<std::size_t>(i)].size(), 1u);
        EXPECT_EQ(net.distributions()[static_cast<std::size_t>(i)][0]->getPrior(), 0.5);
        EXPECT_EQ(net.getEvidence(i), -1);
        // getMargin returns a variant, and std::get throws if it holds the other type, so this
        // also checks that the set-up stores a vector, though an empty one.
        EXPECT_EQ(std::get<std::vector<double>>(net.getMargin(i)), std::vector<double>{});
    }

    auto four = nodes({{"A", 2}, {"B", 2}, {"C", 2}, {"D", 2}});
    // The name A is taken, and addNode answers by appending an x. Renaming a node to a taken name
    // is refused instead, as the test of refusals shows.
    four->addNode("A", 3);
    EXPECT_EQ(four->getNodeName(4), "Ax");
    EXPECT_EQ(std::pair(four->getPositionX(4), four->getPositionY(4)), std::pair(140L, 140L));
    EXPECT_EQ(four->getValues(4), (std::vector<std::string>{"Value1", "Value2", "Value3"}));
    EXPECT_EQ(std::get<std::vector<double>>(four->getMargin(4)), std::vector<double>(3, 1.0 / 3));
}

// Each edit of V has to carry over the right rows of its child C. The six rows differ from one
// another, so a row taken from the wrong configuration shows up.
TEST_F(EditableNetwork, ValueEditsKeepEveryRemainingConfigurationsDistribution) {
    // C has the parents W (2 values) and V (3 values): configuration w * 3 + v.
    const Rows c{{.1, .9}, {.2, .8}, {.3, .7}, {.4, .6}, {.5, .5}, {.6, .4}};
    // Builds the same network anew for each case, since each edit changes it for good.
    const auto build = [&c] {
        auto net = nodes({{"W", 2}, {"V", 3}, {"C", 2}});
        net->addArc(0, 2);
        net->addArc(1, 2);
        net->setDistribution(1, {{.2, .3, .5}});
        net->setDistribution(2, c);
        // Evidence on Value3, index 2, lets the later check see the index move when Value2 is
        // deleted. Setting it leaves no record on the undo stack.
        net->setEvidence(1, 2);
        return net;
    };
    struct Case {
        const char* edit;
        std::function<void(EditableBayesNet&)> apply;
        Rows v;  // none when V is gone
        Rows child;
    };
    // Deleting Value2 takes .3 out of V's row and rescales the rest by .7; C loses configurations
    // 0 * 3 + 1 = 1 and 1 * 3 + 1 = 4. An added value gets probability 0 and a copy of the last
    // value's rows, c[2] and c[5]. Without V, by node or by arc, C keeps the rows for V's first
    // value, c[0] and c[3].
    const std::vector<Case> cases{
        {"delete the middle value", [](auto& n) { n.delNodeValue(1, "Value2"); }, {{.2 / .7, .5 / .7}},
         {c[0], c[2], c[3], c[5]}},
        {"add a value", [](auto& n) { n.addNodeValue(1, "Value4"); }, {{.2, .3, .5, 0}},
         {c[0], c[1], c[2], c[2], c[3], c[4], c[5], c[5]}},
        {"delete the node", [](auto& n) { n.deleteNode(1); }, {}, {c[0], c[3]}},
        {"delete the arc", [](auto& n) { n.deleteArc(1, 2); }, {{.2, .3, .5}}, {c[0], c[3]}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.edit);
        auto net = build();
        test.apply(*net);
        // Nodes are looked up by name because deleting V moves C from index 2 to 1. The case that
        // deletes V leaves its expected rows empty, so V is not looked up there.
        if (!test.v.empty()) expectRows(net->getDistribution(net->getNode2("V")), test.v);
        expectRows(net->getDistribution(net->getNode2("C")), test.child);
    }
    auto net = build();
    net->delNodeValue(1, "Value2");
    EXPECT_EQ(net->getValues(1), (std::vector<std::string>{"Value1", "Value3"}));
    // The observed Value3 was index 2 and is index 1 once Value2 is gone: the evidence stays with
    // the value, not with the number.
    EXPECT_EQ(net->getEvidence(1), 1);
    net->delNodeValue(1, "nothing");
    EXPECT_EQ(net->getOutputResults(), "Node 1 does not have value ( nothing )\n");
    // Two arcs, two tables and two value deletions make six. The set-up's own records were cleared
    // in nodes().
    EXPECT_EQ(net->undoStackSize(), 6) << "a record even for a value that is not there";
}

// Giving a node one more parent repeats its rows for each value of that parent, so the joint
// distribution stays the same and removing the arc brings back the first text.
TEST_F(EditableNetwork, AnArcFromAThreeValuedParentLeavesTheJointDistributionAsItWas) {
    auto net = commute();
    const std::string before = net->toXMLBIF03();
    BIFReader earlier;
    // A reader loaded with the text from before the edit serves as the reference distribution for
    // the divergence.
    ASSERT_TRUE(earlier.processString(before));
    net->addArc(3, 7);  // Traffic -> Late, whose parents are Delay and Holiday
    // The new parent goes last, behind Delay and Holiday, and the table grows from 4 rows to 4 * 3
    // = 12.
    EXPECT_EQ(net->getParentSet(7).getParents(), (std::vector<long>{5, 2, 3}));
    EXPECT_EQ(net->getDistribution(7).size(), 12u);
    // The reference went through text with six decimals, so the tolerance is far wider than the
    // one used for tables held in memory.
    EXPECT_NEAR(earlier.divergence(*net), 0.0, 1e-6);
    net->deleteArc(3, 7);
    EXPECT_EQ(net->toXMLBIF03(), before);
}

// A refused edit must leave three traces unchanged or exact: the same text, no undo record, and
// one log line that names the reason.
TEST_F(EditableNetwork, RefusedEditsChangeNothingAndSaySoInTheLog) {
    struct Case {
        const char* edit;
        std::function<void(EditableBayesNet&)> apply;
        const char* logged;
    };
    // Rain has one row for each of Season's 4 values, so its tables need 4 rows of 2; rows are
    // counted from 1 in the messages. Nodes run from 0 to 7, which makes 8 the first number out of
    // range.
    const std::vector<Case> cases{
        {"rename to a taken name", [](auto& n) { n.setNodeName(0, "Rain"); },
         "Node Season cannot be renamed to Rain: that name is taken.\n"},
        {"self-arc", [](auto& n) { n.addArc(2, 2); }, "Arc Holiday -> Holiday refused: a node cannot be its own parent.\n"},
        {"cycle", [](auto& n) { n.addArc(7, 0); }, "Arc Late -> Season refused: it would close a cycle.\n"},
        {"arc that is there", [](auto& n) { n.addArc(0, 1); }, "Arc Season -> Rain refused: it is there already.\n"},
        {"unknown name", [](auto& n) { n.addArcString("x", "Late"); }, "Could not find node [[ x ]]\n"},
        {"unknown name, table", [](auto& n) { n.setDistributionName("x", {{1}}); }, "Could not find node [[ x ]]\n"},
        {"short rows", [](auto& n) { n.setDistribution(1, {{.5, .5}, {.5, .5}, {.5, .5}, {1}}); },
         "The table for Rain needs 4 rows of 2 numbers: the given table is refused.\n"},
        {"too few rows", [](auto& n) { n.setDistribution(1, {{.5, .5}}); },
         "The table for Rain needs 4 rows of 2 numbers: the given table is refused.\n"},
        // Rows of weights, each taken as its share of the row's sum: a weight below 0, not a number or
        // infinite, or a row of zeros, gave a table its own BIF reader refused when it was written out.
        {"a negative entry", [](auto& n) { n.setDistribution(1, {{.5, .5}, {-.2, 1.2}, {.5, .5}, {.5, .5}}); },
         "The table for Rain holds -0.2 in row 2: an entry is a weight of at least 0; the given table is refused.\n"},
        {"an entry not a number", [](auto& n) { n.setDistribution(1, {{.5, .5}, {.5, .5}, {.5, .5}, {NAN, 1}}); },
         "The table for Rain holds nan in row 4: an entry is a weight of at least 0; the given table is refused.\n"},
        {"an infinite entry", [](auto& n) { n.setDistribution(2, {{INFINITY, 1}}); },
         "The table for Holiday holds inf in row 1: an entry is a weight of at least 0; the given table is refused.\n"},
        {"a row without weight", [](auto& n) { n.setDistribution(1, {{.5, .5}, {.5, .5}, {0, 0}, {.5, .5}}); },
         "The table for Rain holds no weight in row 3: a row needs a weight above 0; the given table is refused.\n"},
        {"layout of the wrong length", [](auto& n) { n.layoutGraph({1, 2}, {1, 2}); },
         "A layout needs 8 x and 8 y positions: 2 and 2 refused.\n"},
        {"node out of range", [](auto& n) { n.deleteNode(8); }, "No node 8: the network has 8 nodes.\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.edit);
        // The network is new for each case, so the log compared below holds the message of this
        // edit alone.
        auto net = commute();
        const std::string before = net->toXMLBIF03();
        test.apply(*net);
        EXPECT_EQ(net->getOutputResults(), test.logged);
        EXPECT_EQ(net->toXMLBIF03(), before);
        // Contrast with delNodeValue for a value that is not there, which logs its message but
        // still pushes a record.
        EXPECT_EQ(net->undoStackSize(), 0);
    }
}

// A row of weights is taken as shares of its total, however large the weights: three of 1e308 give a third
// each (their plain total is beyond the largest number, and the row was refused as one of zeros).
TEST_F(EditableNetwork, WeightsNearTheLargestNumberAreSharesOfTheirRow) {
    auto net = commute();
    // The plain sum, 2e308, overflows to infinity, and dividing by that would give 0 for both
    // entries. The expected row of halves needs the weights scaled before they are added.
    net->setDistribution(2, {{1e308, 1e308}});
    EXPECT_EQ(net->getOutputResults(), "");
    expectRows(net->getDistribution(2), {{0.5, 0.5}});
    // Unequal weights show that the proportion survives the scaling: 1.7 to 0.85 is 2 to 1, so the
    // shares are 2/3 and 1/3.
    net->setDistribution(2, {{1.7e308, 0.85e308}});
    expectRows(net->getDistribution(2), {{2.0 / 3.0, 1.0 / 3.0}});
}

// Runs each edit through one round of edit, undo and redo, and compares the written text at each
// stop. The text carries positions as well as structure and tables, so the layout operations are
// covered too.
TEST_F(EditableNetwork, EveryKindOfEditIsUndoneAndRedoneToTheSameText) {
    // The network's own text, saved for the paste case at the end of the table, whose lambda
    // captures this path by reference.
    const auto self = writeFile("self.xml", commute()->toXMLBIF03());
    struct Case {
        std::function<void(EditableBayesNet&)> edit;
        std::string undoMessage;
        std::string redoMessage;
        // The default lets a case leave the log out, which then has to be empty after the round
        // trip.
        std::string log = "";
    };
    // The messages are compared letter by letter, leading and double blanks included. Undoing an
    // added value reports it as removed, and undoing a deleted one reports it as added.
    const std::vector<Case> cases{
        {[](auto& n) { n.addNode("Weather", 3, 7, 9); }, " Add Node Action", " Add Node Action"},
        {[](auto& n) { n.deleteNode(5); }, " Delete Node Action", " Delete Node Action"},
        {[](auto& n) { n.deleteSelection({5, 1, 3}); }, " Delete Selection Action", " Delete Selection Action"},
        {[](auto& n) { n.addArc(6, 7); }, " Add Arc Action", " Add Arc Action"},
        // Season -> Rain is there already: it is not recorded, so the undo leaves it.
        {[](auto& n) { n.addArcNodes("Season", {2, 7, 1}); }, " Add Arc Action", " Add Arc Action",
         "Arc Season -> Rain refused: it is there already.\n"},
        {[](auto& n) { n.deleteArc(2, 3); }, " Delete Arc Action", " Delete Arc Action"},
        {[](auto& n) { n.setDistribution(2, {{.3, .7}}); }, "Distribution of node Holiday changed",
         "Distribution of node Holiday changed"},
        {[](auto& n) { n.setNodeName(2, "Vacation"); }, "", ""},
        {[](auto& n) { n.renameNodeValue(3, "medium", "moderate"); },
         "Value of node  Traffic  changed from  moderate to  medium", "Value of node  Traffic  changed from  medium to  moderate"},
        {[](auto& n) { n.addNodeValue(3, "jam"); }, "Value jam removed from node  Traffic", "Value jam added to node  Traffic"},
        {[](auto& n) { n.delNodeValue(3, "medium"); }, "Value medium added to node  Traffic",
         "Value medium removed from node  Traffic"},
        {[](auto& n) { n.alignLeft({1, 2, 3}); }, "Returning from aligning 3 nodes to the left.", "Aligning 3 nodes to the left."},
        {[](auto& n) { n.alignRight({1, 2, 3}); }, "Returning from aligning 3 nodes to the right.",
         "Aligning 3 nodes to the right."},
        {[](auto& n) { n.alignTop({1, 2, 3}); }, "Returning from aligning 3 nodes to the top.", "Aligning 3 nodes to the top."},
        {[](auto& n) { n.alignBottom({1, 2, 3}); }, "Returning from aligning 3 nodes to the bottom.",
         "Aligning 3 nodes to the bottom."},
        {[](auto& n) { n.centerHorizontal({1, 2}); }, "Returning 2 from  centering horizontally", "Centering 2 nodes horizontally."},
        {[](auto& n) { n.centerVertical({1, 2}); }, "Returning 2 from  centering vertically", "Centering 2 nodes vertically."},
        {[](auto& n) { n.spaceHorizontal({0, 4, 2}); }, "Returning 3 from  spacing horizontally", "Spacing 3 nodes horizontally."},
        {[](auto& n) { n.spaceVertical({0, 4, 2}); }, "Returning 3 from  spacing vertically", "Spacing 3 nodes vertically."},
        {[](auto& n) { n.setPosition(3, 400, 10); }, " Set Position Action", " Set Position Action"},
        {[](auto& n) { n.setPosition(3, 400, 10, {2, 3}); }, " Set Group Position Action", " Set Group Position Action"},
        {[](auto& n) { n.layoutGraph({0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}); }, " Layout Graph Action",
         " Layout Graph Action"},
        {[&self](auto& n) { n.paste(self); }, " Paste Action", " Paste Action"},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        // The case number is part of the trace because some messages are shared by two cases and
        // the one for setNodeName is empty.
        SCOPED_TRACE(cases[k].redoMessage + " (case " + std::to_string(k) + ")");
        auto net = commute();
        // Spread the nodes so that every layout operation moves something.
        for (long i = 0; i < 8; ++i) net->setPosition(i, 30 * i + (i % 3) * 7, 200 - 20 * i);
        // The moves above left records of their own; without this the stack could not hold exactly
        // one after the edit.
        net->clearUndoStack();
        const std::string before = net->toXMLBIF03();
        cases[k].edit(*net);
        const std::string after = net->toXMLBIF03();
        // An edit that changed nothing would make the undo check below pass without proving
        // anything.
        ASSERT_NE(after, before);
        ASSERT_EQ(net->undoStackSize(), 1);
        EXPECT_EQ(net->lastActionMsg(), cases[k].redoMessage);
        // The rename returns an empty message, the same as undo() with nothing to undo, so for
        // that case the text compared next is what proves the undo.
        EXPECT_EQ(net->undo(), cases[k].undoMessage);
        EXPECT_EQ(net->toXMLBIF03(), before);
        // Deleting nodes ahead of Late moves the class down, to 6 after deleteNode(5) and to 4
        // after deleteSelection({5, 1, 3}); undo has to bring it back to 7.
        EXPECT_EQ(net->getInstances()->classIndex(), 7);
        EXPECT_EQ(net->redo(), cases[k].redoMessage);
        EXPECT_EQ(net->toXMLBIF03(), after);
        EXPECT_EQ(net->undoStackSize(), 1) << "replaying records nothing";
        EXPECT_EQ(net->getOutputResults(), cases[k].log);
    }
}

// Follows the undo position, the stack size and the saved mark through a series of edits, then
// checks when moves merge into one record.
TEST_F(EditableNetwork, TheStackCutsItsTailAndRemembersTheSavedState) {
    auto net = commute();
    EXPECT_FALSE(net->canUndo());
    EXPECT_FALSE(net->canRedo());
    // With an empty stack, undo, redo and lastActionMsg return an empty string and are not errors.
    EXPECT_EQ(net->undo(), "");
    EXPECT_EQ(net->redo(), "");
    EXPECT_EQ(net->lastActionMsg(), "");

    net->addNode("a", 2);
    net->addNode("b", 2);
    net->setDistribution(2, {{.5, .5}});
    // Marks the current position, the third record at index 2, as the saved state; isChanged()
    // compares later positions with it.
    net->isSaved();
    EXPECT_FALSE(net->isChanged());
    // Two undos move the position from 2 to 0, but the three records stay on the stack so that
    // they can be redone.
    net->undo();
    net->undo();
    EXPECT_TRUE(net->isChanged());
    EXPECT_EQ(net->lastActionMsg(), "Distribution of node Holiday changed") << "the last record, not the current";
    net->redo();
    net->undo();
    // The position is 0 here, so this edit cuts the records at 1 and 2 and takes index 1 itself,
    // leaving two. The saved state lay at the cut index 2 and can no longer be reached, hence the
    // pointer -2.
    net->setNodeName(0, "Time");
    EXPECT_EQ(net->savedPointer(), -2);
    EXPECT_EQ(net->currentEditAction(), 1);
    EXPECT_EQ(net->undoStackSize(), 2);
    EXPECT_FALSE(net->canRedo());
    EXPECT_TRUE(net->isChanged());

    // Moves of one node merge into one record, unless an undo has left that record above the position.
    auto moves = commute();
    // The two moves of node 3 share one record. The move of node 4 starts a second, and the next
    // move of node 3 a third, because merging looks at the latest record alone.
    moves->setPosition(3, 10, 10);
    moves->setPosition(3, 20, 30);
    EXPECT_EQ(moves->undoStackSize(), 1);
    moves->setPosition(4, 5, 5);
    moves->setPosition(3, 1, 1);
    EXPECT_EQ(moves->undoStackSize(), 3);
    // Undoing the third and second records leaves the position on the first, the merged one, whose
    // result is (20, 30).
    moves->undo();
    moves->undo();
    EXPECT_EQ(std::pair(moves->getPositionX(3), moves->getPositionY(3)), std::pair(20L, 30L));
    // This move cuts the two undone records and pushes its own, giving two. Merged into the first
    // record instead, it would lose (20, 30) as a state to return to.
    moves->setPosition(3, 50, 50);
    EXPECT_EQ(moves->undoStackSize(), 2) << "after an undo the move pushes its own record";
    moves->undo();
    EXPECT_EQ(std::pair(moves->getPositionX(3), moves->getPositionY(3)), std::pair(20L, 30L));
    // One undo takes back both merged moves, to the position the fixture gave and not to (10, 10).
    moves->undo();
    EXPECT_EQ(moves->toXMLBIF03(), commute()->toXMLBIF03());

    // Group moves with the same selection merge, their offsets adding up.
    auto group = commute();
    group->setPosition(2, 5, -5, {1, 2});
    group->setPosition(2, 10, -10, {1, 2});
    EXPECT_EQ(group->undoStackSize(), 1);
    // A single record is left, so one undo has to reverse both group moves for both nodes.
    group->undo();
    EXPECT_EQ(group->toXMLBIF03(), commute()->toXMLBIF03());
}

// Pastes a network into itself twice, checking names, parent numbers and offsets, and then tries
// files that have to be refused as a whole.
TEST_F(EditableNetwork, PasteAddsRenamedCopiesWithTheirParentsTablesAndOffsets) {
    auto net = nodes({{"A", 2}, {"B", 2}});
    net->addArc(0, 1);
    net->setDistribution(1, {{.25, .75}, {.5, .5}});
    net->setPosition(0, 12, 34);
    net->setPosition(1, 100, 50);
    net->clearUndoStack();
    const std::string text = net->toXMLBIF03();
    EXPECT_NE(text.find("<NAME>Bayes Network</NAME>\n"), std::string::npos);
    EXPECT_NE(text.find("<OUTCOME>Value2</OUTCOME>\n<PROPERTY>position =(100,50)</PROPERTY>\n</VARIABLE>"),
              std::string::npos);
    const auto file = writeFile("ab.xml", text);

    // The names A and B are taken, so the copies are renamed. Their positions are the file's plus
    // 20 each way: (12, 34) becomes (32, 54).
    net->paste(file);
    ASSERT_EQ(net->getNrOfNodes(), 4);
    EXPECT_EQ(net->getNodeName(2), "Copy of A");
    EXPECT_EQ(net->getNodeName(3), "Copy of B");
    EXPECT_EQ(std::pair(net->getPositionX(2), net->getPositionY(2)), std::pair(32L, 54L));
    EXPECT_EQ(std::pair(net->getPositionX(3), net->getPositionY(3)), std::pair(120L, 70L));
    // Parent numbers in the file are shifted by the count of nodes already present: parent 0
    // becomes 0 + 2 = 2, the copy of A and not the original.
    EXPECT_EQ(net->getParentSet(3).getParents(), std::vector<long>{2});
    expectRows(net->getDistribution(3), {{.25, .75}, {.5, .5}});
    // For a pasted node the margin variant holds a single double, unlike the vector that addNode
    // leaves.
    EXPECT_EQ(std::get<double>(net->getMargin(3)), 2.0);

    // A second paste of the same file counts up in the names and moves 10 further, to 30 from the
    // file's positions: (12, 34) becomes (42, 64).
    net->paste(file);
    EXPECT_EQ(net->getNodeName(4), "Copy (2) of A");
    EXPECT_EQ(net->getNodeName(5), "Copy (2) of B");
    EXPECT_EQ(std::pair(net->getPositionX(4), net->getPositionY(4)), std::pair(42L, 64L));
    EXPECT_EQ(net->getParentSet(5).getParents(), std::vector<long>{4});
    EXPECT_EQ(net->undoStackSize(), 2);
    // One undo removes both pasted nodes. The names with (2) are free again, which is why the
    // messages expected below use them.
    net->undo();
    EXPECT_EQ(net->getNrOfNodes(), 4);
    EXPECT_EQ(net->getOutputResults(), "");

    // A malformed position, an unreadable file, or a network that would be cyclic or whose table is no
    // table of probabilities: nothing changes and nothing is recorded; the log says why.
    const std::string state = net->toXMLBIF03();
    // Returns a changed copy of the saved text with a line inserted after the first place where
    // the given text occurs.
    const auto edited = [&text](const std::string& after, const std::string& insert,
                                bool doubleNextRow = false) {
        std::string changed = text;
        const auto at = changed.find(after) + after.size();
        changed.insert(at, insert);
        if (doubleNextRow) {  // a second parent configuration for the table that follows
            // The 8 skips the tag and its line break, so row is the start of the table's first
            // line, which is then repeated whole.
            const auto row = changed.find("<TABLE>\n", at) + 8;
            const auto end = changed.find('\n', row) + 1;
            changed.insert(end, changed.substr(row, end - row));
        }
        return changed;
    };
    std::string malformed = text;
    // The 18 is the length of the replaced text. Without the comma there are no longer two numbers
    // to split the position into.
    malformed.replace(malformed.find("position =(100,50)"), 18, "position =(100 50)");
    std::string negative = text;
    // The changed row still adds up to 1, 1.25 - 0.25, so a check of the total alone would let it
    // through.
    negative.replace(negative.find("0.250000 0.750000"), 17, "1.250000 -0.250000");
    // A gets B as parent while B already has A, which closes the cycle. A's table gets its second
    // row for B's two values, so that the cycle is the reason for the refusal and not the table's
    // size.
    const std::string cyclic = writeFile("cyclic.xml", edited("<FOR>A</FOR>\n", "<GIVEN>B</GIVEN>\n", true));
    // B is listed among its own parents. Its table keeps two rows although two parents would call
    // for four, and the log still has to name the parents.
    const std::string self = writeFile("self.xml", edited("<GIVEN>A</GIVEN>\n", "<GIVEN>B</GIVEN>\n"));
    const std::string minus = writeFile("negative.xml", negative);
    struct Case {
        std::string path, message;
    };
    for (const Case& c :
         {Case{writeFile("bad.xml", malformed), "Wrong number format in position :( 100 50 ,  )\n"},
          Case{"/nonexistent/net.xml", "Could not read ((/nonexistent/net.xml))"},
          Case{cyclic,
               "Nothing pasted from ((" + cyclic + ")): Node Copy (2) of A lies on a directed cycle.\n"},
          Case{self, "Nothing pasted from ((" + self + ")): Node Copy (2) of B is among its own parents.\n"},
          Case{minus,
               "Nothing pasted from ((" + minus +
                   ")): Node Copy (2) of B: row 1 of its table holds -0.25, which is no probability.\n"}}) {
        SCOPED_TRACE(c.path);
        EditableBayesNet& target = *net;
        // The second paste is undone but still on the stack, so an unchanged count also shows that
        // a refused paste does not cut the records that can be redone.
        const long records = target.undoStackSize();
        target.paste(c.path);
        EXPECT_EQ(target.toXMLBIF03(), state);
        EXPECT_EQ(target.undoStackSize(), records);
        // All cases run on one network whose log grows from case to case, so the message is
        // searched for and not compared with the whole log.
        EXPECT_NE(net->getOutputResults().find(c.message), std::string::npos) << net->getOutputResults();
    }
}

// Drives the layout operations through member pointers on one coordinate, and holds the other at
// 77 to show that it is left alone.
TEST_F(EditableNetwork, AlignCentreAndSpaceASelection) {
    struct Case {
        const char* operation;
        void (EditableBayesNet::*apply)(const std::vector<long>&);
        std::vector<long> before;  // the coordinate the operation works on, per listed node
        std::vector<long> after;
    };
    // Centres are whole numbers rounded towards zero: (10 + 15) / 2 gives 12, and (-3 + 0) / 2
    // gives -1, not -2. Spacing runs from the smallest to the largest coordinate in list order,
    // not by position: {0, 100, 40} becomes {0, 50, 100}. A single node has no gap to divide and
    // stays at 17.
    const std::vector<Case> cases{
        {"centre horizontally", &EditableBayesNet::centerHorizontal, {10, 15}, {12, 12}},
        {"centre horizontally, negative", &EditableBayesNet::centerHorizontal, {-3, 0}, {-1, -1}},
        {"centre vertically", &EditableBayesNet::centerVertical, {10, 15}, {12, 12}},
        {"space horizontally in list order", &EditableBayesNet::spaceHorizontal, {0, 100, 40}, {0, 50, 100}},
        {"space two nodes", &EditableBayesNet::spaceHorizontal, {100, 0}, {0, 100}},
        {"space vertically", &EditableBayesNet::spaceVertical, {0, 100, 40}, {0, 50, 100}},
        {"one node keeps its place", &EditableBayesNet::spaceVertical, {17}, {17}},
        {"align left", &EditableBayesNet::alignLeft, {5, -2, 9}, {-2, -2, -2}},
        {"align right", &EditableBayesNet::alignRight, {5, -2, 9}, {9, 9, 9}},
        {"align top", &EditableBayesNet::alignTop, {5, -2, 9}, {-2, -2, -2}},
        {"align bottom", &EditableBayesNet::alignBottom, {5, -2, 9}, {9, 9, 9}},
        {"an empty selection", &EditableBayesNet::alignLeft, {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.operation);
        auto net = nodes({{"a", 2}, {"b", 2}, {"c", 2}});
        // Horizontal centring puts nodes on one horizontal line and so changes y, while horizontal
        // spacing changes x. The same word thus stands for different axes in the two operations.
        const bool onX = test.apply == &EditableBayesNet::centerVertical || test.apply == &EditableBayesNet::spaceHorizontal ||
                         test.apply == &EditableBayesNet::alignLeft || test.apply == &EditableBayesNet::alignRight;
        std::vector<long> selection;
        for (std::size_t k = 0; k < test.before.size(); ++k) {
            const long node = static_cast<long>(k);
            net->setPosition(node, onX ? test.before[k] : 77, onX ? 77 : test.before[k]);
            selection.push_back(node);
        }
        net->clearUndoStack();
        (*net.*test.apply)(selection);
        for (std::size_t k = 0; k < test.after.size(); ++k) {
            const long node = static_cast<long>(k);
            EXPECT_EQ(onX ? net->getPositionX(node) : net->getPositionY(node), test.after[k]);
            EXPECT_EQ(onX ? net->getPositionY(node) : net->getPositionX(node), 77);
        }
        // An operation leaves one record even when it moves nothing, as with the single node and
        // the empty selection.
        EXPECT_EQ(net->undoStackSize(), 1);
    }
}

// setData replaces the rows the network holds, matching attributes to nodes by name. Data that
// lacks a node, or has another number of values for it, is refused and the old rows stay.
TEST_F(EditableNetwork, NewRowsAreTakenInNodeOrderWhenEveryNodeFits) {
    using norvatek::testing::nominalData;
    auto data = nominalData("d", {{"a", {"x", "y"}}, {"b", {"u", "v", "w"}}, {"c", {"p", "q"}}},
                            {{"x", "u", "p"}, {"y", "w", "q"}});
    EditableBayesNet net;
    net.editableBayesNet(*data);
    const auto variables = [&net] {  // the text below the network's name, which the rows' relation gives
        const std::string text = net.toXMLBIF03();
        return text.substr(text.find("<VARIABLE"));
    };
    const std::string text = variables();

    // The columns arrive as c, b, a and are put in node order: the row q, v, x becomes a = x, b =
    // v, c = q, stored as the indices 0, 1, 1.
    net.setData(*nominalData("o", {{"c", {"p", "q"}}, {"b", {"u", "v", "w"}}, {"a", {"x", "y"}}},
                             {{"q", "v", "x"}, {"p", "w", "y"}, {"p", "u", "y"}}));
    ASSERT_EQ(net.getInstances()->numInstances(), 3);
    EXPECT_EQ(net.getInstances()->instance(0)->toDoubleArray(), (std::vector<double>{0, 1, 1}));
    // New rows do not retrain: structure, tables and positions are written as before.
    EXPECT_EQ(variables(), text);

    // The first dataset has no b, and the second gives b two values where the node has three. Each
    // adds one line to the log.
    net.setData(*nominalData("l", {{"a", {"x", "y"}}, {"c", {"p", "q"}}}, {{"x", "p"}}));
    net.setData(*nominalData("w", {{"a", {"x", "y"}}, {"b", {"u", "v"}}, {"c", {"p", "q"}}}, {{"x", "u", "p"}}));
    EXPECT_EQ(net.getOutputResults(),
              "Cannot find node named [[[ b ]]] in the data\n"
              "Number of values of node [[[ b ]]] differs in (discretized) dataset.\n");
    EXPECT_EQ(net.getInstances()->numInstances(), 3) << "the network keeps its rows";
}

// A library caller may build the network straight from data, without setting it up over the dataset first:
// its text and per-node answers then come from one position, evidence and margin per node, laid out as the
// set-up would. A network set up first keeps what was placed on it.
TEST_F(EditableNetwork, BuildingWithoutTheSetUpStillGivesOnePositionPerNode) {
    const auto weather = norvatek::testing::playTennis();
    EditableBayesNet bare;
    bare.buildClassifier(*weather);
    ASSERT_FALSE(bare.trainingFailed());
    const std::string text = bare.toXMLBIF03();
    // The class play is node 4, so on the grid of 50 it stands at 4 * 50 = 200 in the first row.
    EXPECT_NE(text.find("<NAME>play</NAME>\n<OUTCOME>yes</OUTCOME>\n<OUTCOME>no</OUTCOME>\n"
                        "<PROPERTY>position =(200,0)</PROPERTY>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(bare.toString()->find("position =(50,0)"), std::string::npos);
    for (long i = 0; i < bare.getNrOfNodes(); ++i) EXPECT_EQ(bare.getEvidence(i), -1);

    EditableBayesNet placed;
    placed.editableBayesNet(*weather);
    // A place off the grid, so that a layout done again by buildClassifier would overwrite it and
    // be noticed.
    placed.setPosition(4, 7, 9);
    placed.buildClassifier(*weather);
    EXPECT_NE(placed.toXMLBIF03().find("position =(7,9)"), std::string::npos);
}

// Sequences of edits drawn at random (the class node among the others: deleted, moved up by the deletion of
// a node before it, given or stripped of a value, renamed), undone and redone: the edited network is copied
// through its archive, as an evaluation copies it and a save writes it, and the copy answers as the network.
// The stored number of classes stayed that of the first class, so most such networks could not be copied.
TEST_F(EditableNetwork, EveryEditedNetworkComesBackFromItsArchive) {
    registerBayesNetClasses();
    // A fixed seed makes each run draw the same edits. The standard fixes the output of mt19937,
    // and the plain remainder below keeps it so, where a library distribution could differ between
    // platforms.
    std::mt19937 draw(7);
    // Gives a number from 0 to n - 1, or 0 when n is not positive, which avoids a remainder by
    // zero.
    const auto below = [&draw](long n) { return n > 0 ? static_cast<long>(draw() % static_cast<unsigned>(n)) : 0L; };
    for (int sequence = 0; sequence < 150; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        auto net = commute();
        std::string edits;
        // Deletions can empty the network, and with no node left there is nothing to draw, so the
        // sequence ends early.
        for (int step = 0; step < 8 && net->getNrOfNodes() > 0; ++step) {
            const long n = net->getNrOfNodes();
            // The class node more often than the others.
            const long classIndex = net->getInstances()->classIndex();
            // Half the draws take the class outright and the rest may still hit it: with 8 nodes
            // that is 1/2 + 1/16 = 9/16. A negative class index means that there is no class, and
            // the node is then drawn evenly.
            const long node = classIndex >= 0 && below(2) == 0 ? classIndex : below(n);
            switch (below(9)) {
                case 0: net->deleteNode(node); edits += " delete " + std::to_string(node); break;
                case 1: net->deleteNode(below(n)); edits += " delete"; break;
                case 2: net->addNodeValue(node, "extra" + std::to_string(step)); edits += " add value"; break;
                case 3:
                    // A value is removed just from nodes with more than two, so this step leaves
                    // at least two. The trace notes the step even when it was skipped.
                    if (net->getCardinality(node) > 2) net->delNodeValue(node, net->getNodeValue(node, 0));
                    edits += " remove value";
                    break;
                // The arc may be a self-arc, a repeat or one that closes a cycle. Such an edit is
                // refused and logged, and the sequence goes on.
                case 4: net->addArc(below(n), node); edits += " arc"; break;
                case 5: net->addNode("New" + std::to_string(step), 2 + below(2)); edits += " add node"; break;
                case 6: net->setNodeName(node, "Renamed" + std::to_string(step)); edits += " rename"; break;
                case 7: net->undo(); edits += " undo"; break;
                default: net->redo(); edits += " redo"; break;
            }
        }
        SCOPED_TRACE(edits);
        std::shared_ptr<EditableBayesNet> copy;
        // Caught here because an exception leaving the test would unwind the traces first, and the
        // report would lose the list of edits that led to it.
        try {
            copy = platform::copyByArchiving(*net);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->toXMLBIF03(), net->toXMLBIF03());
        EXPECT_EQ(copy->numClasses(), net->numClasses());
        // Rows of the edited network's own nodes.
        const auto header = net->getInstances();
        for (int r = 0; r < 5; ++r) {
            std::vector<double> values;
            // One value index per node, drawn below the node's current number of values, so the
            // row fits the network after its edits.
            for (long k = 0; k < net->getNrOfNodes(); ++k) values.push_back(static_cast<double>(below(net->getCardinality(k))));
            auto row = Instance::make(1.0, values);
            // The row is given a plain pointer; header keeps the dataset alive for as long as the
            // rows are used.
            row->setDataset(header.get());
            const auto expected = net->distributionForInstance(*row);
            const auto got = copy->distributionForInstance(*row);
            // Both networks may decline to answer, but they have to agree on it; after this check
            // *got can be read whenever expected holds a value.
            ASSERT_EQ(got.has_value(), expected.has_value());
            if (expected) {
                // Compared exactly, unlike the text with its six decimals, so the archive has to
                // carry the tables at full precision.
                EXPECT_EQ(*got, *expected);
            }
        }
    }
    // TearDown fails on a recorded alert. This test compares the two networks and not their
    // alerts, so it empties the recorder before it ends.
    alerts.clear();
}
