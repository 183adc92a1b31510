// The classifier's options and text, XML BIF 0.3 written and read back, and the comparison of a network
// with a reference network.

#include "../platform/ProcessLocaleScope.h"
#include "LocaleFree.h"
#include "bayesnet/BIFReader.h"
#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetTestSupport.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace norvatek;
using norvatek::testing::bayesFixture;

namespace {

// A search that only records the option it was given, standing in for the real searches.
class StubSearch : public SearchAlgorithm {
public:
    // The tests name this search by the same word after -Q, and SetUp registers the class so that
    // the word can be resolved.
    std::string className() const override { return "StubSearch"; }
    // Takes -P out of the list the network hands over. Without a -P the value becomes empty, so an
    // earlier value does not survive a second call.
    void setOptions(std::vector<std::string>& options) override {
        m_parents = Utilities::getOption("P", options).value_or("");
    }
    // Flag and value share one string, the form in which the network's own getOptions is expected
    // to list them after the "--".
    std::vector<std::string> getOptions() const override { return {"-P " + m_parents}; }
    // The base class writes its state first and initWithCoder reads in the same order. The key
    // "Parents" must match in both, or a copied network would lose its -P value.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        SearchAlgorithm::encodeWithCoder(coder);
        coder.encodeString(m_parents, "Parents");
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override {
        SearchAlgorithm::initWithCoder(coder);
        m_parents = coder.decodeString("Parents");
    }
    // Public so that a test can reach it through a dynamic_cast and see what arrived by way of the
    // network's options.
    std::string m_parents;
};

// Gives each test the registered classes and a fresh record of alerts. Tests that provoke several
// alerts clear the record in between, so that a count or the last entry belongs to the step just
// taken.
class BayesNetFormat : public ::testing::Test {
protected:
    // Registration has to come before any option or archive names a class, because both a search
    // given by name and a copied network need StubSearch to be known.
    void SetUp() override {
        registerBayesNetClasses();
        platform::ClassRegistry::add<StubSearch>();
    }
    platform::RecordingAlerts alerts;
};

// Small, but full of edge cases: escaped characters in a name that a definition must match, empty
// outcomes, a position with odd spacing, a variable without any position, and a table whose rows
// are split by a line break.
const char* kTwoNodes = R"(<?xml version="1.0"?>
<BIF VERSION="0.3"><NETWORK><NAME>a b</NAME>
<VARIABLE TYPE="nature"><NAME>x&lt;&amp;&apos;y</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<VARIABLE TYPE="nature"><NAME>Y</NAME><OUTCOME></OUTCOME><OUTCOME></OUTCOME>
<PROPERTY>position =( 12 , 34)</PROPERTY></VARIABLE>
<DEFINITION><FOR>x&lt;&amp;&apos;y</FOR><TABLE>0.5 0.5</TABLE></DEFINITION>
<DEFINITION><FOR>Y</FOR><GIVEN>x&lt;&amp;&apos;y</GIVEN><TABLE>0.25 0.75
0.5 0.5</TABLE></DEFINITION>
</NETWORK></BIF>)";

}  // namespace

// Follows nested options through the network in both directions: parsed into the search and
// estimator, written out, parsed again, and carried through an archive. Then it checks that a
// refused option leaves the network as it was.
TEST_F(BayesNetFormat, NestedOptionsGoToTheSearchAndTheEstimatorAndSurviveCopies) {
    BayesNet net;
    // Order matters here: what follows a "--" belongs to the class named just before it, so -P 2
    // goes to the search and -A 0.25 to the estimator.
    std::vector<std::string> options{"-Q StubSearch", "--", "-P 2", "-E SimpleEstimator", "--", "-A 0.25"};
    net.setOptions(options);
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    // Parsing blanks each string it has used, so an entry that is not empty would be an option
    // nobody took.
    for (const auto& o : options) EXPECT_EQ(o, "");
    auto* search = dynamic_cast<StubSearch*>(net.getSearchAlgorithm().get());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->m_parents, "2");
    EXPECT_DOUBLE_EQ(net.getEstimator()->getAlpha(), 0.25);
    EXPECT_TRUE(net.getUseADTree());

    // The ADTree is used by default, as checked just above, and switching it off is what makes -D
    // appear in the written options.
    net.setUseADTree(false);
    auto written = net.getOptions();
    EXPECT_EQ(written, (std::vector<std::string>{"-D", "-Q StubSearch", "--", "-P 2", "-E SimpleEstimator",
                                                 "--", "-A 0.250000"}));
    BayesNet again;
    // This call consumes the strings in written, so the comparison below asks net for its options
    // again instead of using that list.
    again.setOptions(written);
    EXPECT_EQ(again.getOptions(), net.getOptions());

    // The copy's -P value can come from nowhere but the stub's encodeWithCoder and initWithCoder,
    // so equal options show that the nested search was archived with its own state.
    const auto copy = platform::copyByArchiving<BayesNet>(net);
    EXPECT_EQ(copy->getOptions(), net.getOptions());

    // A search no class answers to refuses the options; the network keeps what it had.
    std::vector<std::string> unknown{"-Q NoSuchSearch"};
    BayesNet fallback;
    // Taken before the refused call, so that a partly applied option would show up as a difference
    // afterwards.
    const auto before = fallback.getOptions();
    EXPECT_THROW(fallback.setOptions(unknown), OptionValueError);
    EXPECT_TRUE(alerts.contains("Class Error"));
    EXPECT_EQ(fallback.getOptions(), before);
    fallback.buildClassifier(*norvatek::testing::playTennis());  // builds with the default search
    EXPECT_NE(fallback.getSearchAlgorithm(), nullptr);
    EXPECT_TRUE(fallback.distributionForInstance(*norvatek::testing::playTennis()->instance(0)).has_value());
}

// A registered class that is no network estimator (the tables' own estimators) is refused as such, naming the
// estimators the option takes, once: it was refused as "Can't find a class called ...", as if it did not exist.
TEST_F(BayesNetFormat, AnEstimatorOfAnotherKindIsRefusedNamingTheOnesTheOptionTakes) {
    // Both names belong to registered classes, so the lookup succeeds and the refusal has to come
    // from the check of the class's kind.
    for (const char* name : {"DiscreteEstimatorBayes", "DiscreteEstimatorFullBayes"}) {
        SCOPED_TRACE(name);
        alerts.clear();
        BayesNet net;
        std::vector<std::string> options{std::string("-E ") + name};
        EXPECT_THROW(net.setOptions(options), OptionValueError);
        // Exactly one alert is expected: the exception already carries the failure to the caller,
        // and the user should not be told of it twice.
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Class Error");
        EXPECT_EQ(alerts.last().informativeText,
                  std::string(name) + " is not a class this option takes; it takes one of: BMAEstimator, "
                                      "BayesNetEstimator, MultinomialBMAEstimator, SimpleEstimator.");
        alerts.clear();
    }
}

// The text, the file name and the measures must all be usable before any training. They give fixed
// placeholders or zero and do not reach for tables that do not exist yet.
TEST_F(BayesNetFormat, AnUnbuiltNetworkSaysSo) {
    BayesNet net;
    EXPECT_EQ(
        *net.toString(),
        "Bayes Network Classifier\n Not using ADTree: No model built yet.\nBayes Network Description and "
        "Data:\n ====================================\n<!--No model built yet-->\n");
    EXPECT_EQ(net.getBIFFile(), " ");
    // Goes through the names the class itself lists, so a measure added there is covered here
    // without a change.
    for (const auto& name : BayesNet::enumerateMeasures()) EXPECT_EQ(net.getMeasure(name), 0.0) << name;
}

TEST_F(BayesNetFormat, DocumentsAreWrittenExactlyAndReadBack) {
    BIFReader reader;
    ASSERT_TRUE(reader.processString(kTwoNodes));
    // Both indices count from 0, while the made-up names count from 1: the second empty outcome of
    // the second variable becomes "Value 2".
    EXPECT_EQ(reader.getNodeValue(1, 1), "Value 2");
    // The first variable has no position property and gets 0. The second is read as 12 and 34 in
    // spite of the spaces around the equals sign and the numbers.
    EXPECT_EQ(reader.positionX(), (std::vector<long>{0, 12}));
    EXPECT_EQ(reader.positionY(), (std::vector<long>{0, 34}));
    // Compared byte by byte. All variables come before the definitions, each parent configuration
    // has a table line of its own, numbers carry six decimals, and the special characters are
    // escaped again. The space in the network's name becomes two underscores.
    const std::string expected =
        BayesNet::getBIFHeader() +
        "\n\n<BIF VERSION=\"0.3\">\n<NETWORK>\n<NAME> a__b </NAME>\n"
        "<VARIABLE TYPE=\"nature\">\n<NAME>x&lt;&amp;&apos;y</NAME>\n<OUTCOME>0</OUTCOME>\n"
        "<OUTCOME>1</OUTCOME>\n</VARIABLE>\n"
        "<VARIABLE TYPE=\"nature\">\n<NAME>Y</NAME>\n<OUTCOME>Value 1</OUTCOME>\n"
        "<OUTCOME>Value 2</OUTCOME>\n</VARIABLE>\n"
        "<DEFINITION>\n<FOR>x&lt;&amp;&apos;y</FOR>\n<TABLE>\n0.500000 0.500000 \n"
        "</TABLE>\n</DEFINITION>\n"
        "<DEFINITION>\n<FOR>Y</FOR>\n<GIVEN>x&lt;&amp;&apos;y</GIVEN>\n<TABLE>\n"
        "0.250000 0.750000 \n0.500000 0.500000 \n</TABLE>\n</DEFINITION>\n"
        "</NETWORK>\n</BIF>\n";
    EXPECT_EQ(reader.toXMLBIF03(), expected);
    // The 22 characters are the 21 of the XML declaration and its line break, so nothing may stand
    // before the declaration.
    EXPECT_EQ(BayesNet::getBIFHeader().substr(0, 22), "<?xml version=\"1.0\"?>\n");
    EXPECT_NE(BayesNet::getBIFHeader().find("\t      <!ATTLIST BIF VERSION CDATA #REQUIRED>\n"),
              std::string::npos);
    // Quotes are escaped, but the accented letter passes through unchanged instead of becoming a
    // character reference.
    EXPECT_EQ(BayesNet::XMLNormalize("\"é\""), "&quot;é&quot;");

    // The fixture network read, written and read again: same nodes, parents in order, tables.
    BIFReader fixture;
    fixture.processFile(bayesFixture("commute.bif"));
    ASSERT_EQ(fixture.getNrOfNodes(), 8);
    EXPECT_EQ(fixture.getInstances()->classIndex(), 7);
    EXPECT_EQ(fixture.getName(), "commute__network");
    BIFReader back;
    ASSERT_TRUE(back.processString(fixture.toXMLBIF03()));
    for (long i = 0; i < 8; ++i) {
        EXPECT_EQ(back.getParentSet(i).getParents(), fixture.getParentSet(i).getParents()) << i;
        // Six written decimals round a value by at most 0.0000005, which is the tolerance used
        // here.
        for (long j = 0; j < fixture.getParentCardinality(i); ++j)
            for (long k = 0; k < fixture.getCardinality(i); ++k)
                EXPECT_NEAR(back.getProbability(i, j, k), fixture.getProbability(i, j, k), 5e-7);
    }
    // The order of the parents decides which table row belongs to which configuration, so the list
    // is compared in order and not as a set.
    EXPECT_EQ(fixture.getParentSet(5).getParents(), (std::vector<long>{3, 4}));
}

// The application runs in the user's locale, where the decimal separator may be a comma: a document reads
// and writes the same bytes there as in the "C" locale.
TEST_F(BayesNetFormat, DocumentsReadAndWriteAlikeInEveryLocale) {
    BIFReader two, commute;
    ASSERT_TRUE(two.processString(kTwoNodes));
    ASSERT_TRUE(commute.processFile(bayesFixture("commute.bif")));
    // These texts are made before the locale changes and serve as the reference for every locale
    // below.
    const std::string twoText = two.toXMLBIF03(), commuteText = commute.toXMLBIF03();
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // The locale applies to the whole process, so the scope lives for one turn of the loop and
        // the next turn starts without it.
        const norvatek::testing::ProcessLocaleScope scope(locale);
        // A machine that lacks the locale reports the test as skipped, with the reason, and not as
        // failed.
        if (!scope.active()) GTEST_SKIP() << scope.why();
        alerts.clear();
        BIFReader twoHere, commuteHere, back;
        ASSERT_TRUE(twoHere.processString(kTwoNodes)) << locale << ": " << alerts.last().informativeText;
        EXPECT_EQ(twoHere.toXMLBIF03(), twoText) << locale;
        ASSERT_TRUE(commuteHere.processFile(bayesFixture("commute.bif"))) << locale;
        EXPECT_EQ(commuteHere.toXMLBIF03(), commuteText) << locale;
        // Reads text that was itself written under this locale, so a decimal comma on either side
        // would show: "0,25" read with a point expected stops at 0.
        ASSERT_TRUE(back.processString(commuteHere.toXMLBIF03())) << locale;
        EXPECT_EQ(back.toXMLBIF03(), commuteText) << locale;
        EXPECT_TRUE(alerts.empty()) << locale;
    }
}

// Separates a document that is refused from one that is read with remarks: text that is not XML
// fails, while an unnamed variable or a missing definition is noted and the rest is kept.
TEST_F(BayesNetFormat, FaultyDocumentsAreNotedNeverIndexedOutside) {
    BIFReader reader;
    EXPECT_FALSE(reader.processString("this is not XML <"));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "XML BIF Reader Error");

    // The unnamed variable is left out, so A becomes node 0 and B node 1. A has no definition and
    // gets a uniform table without parents.
    ASSERT_TRUE(reader.processString(R"(<BIF VERSION="0.3"><NETWORK><NAME>n</NAME>
<VARIABLE TYPE="nature"><OUTCOME>a</OUTCOME></VARIABLE>
<VARIABLE TYPE="nature"><NAME>A</NAME><OUTCOME>a</OUTCOME><OUTCOME>b</OUTCOME></VARIABLE>
<VARIABLE TYPE="nature"><NAME>B</NAME><OUTCOME>a</OUTCOME><OUTCOME>b</OUTCOME></VARIABLE>
<DEFINITION><FOR>B</FOR><GIVEN>A</GIVEN><TABLE>0.25 0.75 1 0</TABLE></DEFINITION>
</NETWORK></BIF>)"));
    EXPECT_TRUE(alerts.contains("XML BIF Reader Error", "No name specified for variable."));
    EXPECT_NE(reader.getOutputResults().find("No definition for A: no parents, uniform table."), std::string::npos);
    ASSERT_EQ(reader.getNrOfNodes(), 2);
    EXPECT_EQ(reader.getNrOfParents(0), 0);
    // B's parent is index 0, counted among the nodes kept. Counting the dropped variable would
    // have given 1.
    EXPECT_EQ(reader.getParentSet(1).getParents(), (std::vector<long>{0}));
    // The arguments are node, parent configuration and value. B's table 0.25 0.75 1 0 has one row
    // per value of A, so row 0, value 1 is 0.75 and row 1, value 0 is 1.
    EXPECT_DOUBLE_EQ(reader.getProbability(1, 0, 1), 0.75);
    EXPECT_DOUBLE_EQ(reader.getProbability(1, 1, 0), 1.0);
}

TEST_F(BayesNetFormat, ANetworkThatCannotBeUsedIsRefusedNamingTheNode) {
    // A (two values) and B (two values, parent A unless the case says otherwise).
    const auto doc = [](const std::string& givenOfA, const std::string& tableOfB) {
        // A's table grows from two numbers to four when A is given a parent, so that the table's
        // length does not add a second problem to the parent cases.
        return R"(<BIF VERSION="0.3"><NETWORK><NAME>n</NAME>
<VARIABLE><NAME>A</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<VARIABLE><NAME>B</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>
<DEFINITION><FOR>A</FOR>)" +
               givenOfA + "<TABLE>" + std::string(givenOfA.empty() ? "0.5 0.5" : "0.5 0.5 0.5 0.5") +
               "</TABLE></DEFINITION><DEFINITION><FOR>B</FOR><GIVEN>A</GIVEN><TABLE>" + tableOfB +
               "</TABLE></DEFINITION></NETWORK></BIF>";
    };
    struct Case {
        std::string givenOfA, tableOfB, message;
    };
    // Each document has one thing wrong. The row 1.3054 -0.3054 sums to 1, so the sum alone would
    // let it pass and the negative entry must be found by itself. The row 1 3 has no negative
    // entry and is reported by its sum. In the cycle case A and B are each other's parent, so the
    // expected text leaves open which node is named.
    for (const Case& c : {
             Case{"<GIVEN>A</GIVEN>", "0.5 0.5 0.5 0.5", "Node A is among its own parents."},
             Case{"<GIVEN>Z</GIVEN>", "0.5 0.5 0.5 0.5", "Node A: its parent Z is not a variable of the network."},
             Case{"<GIVEN>B</GIVEN>", "0.5 0.5 0.5 0.5", "lies on a directed cycle."},
             Case{"", "1.3054 -0.3054 0.5 0.5",
                  "Node B: row 1 of its table holds -0.3054, which is no probability."},
             Case{"", "0.5 0.5 nan 0.5", "Node B: row 2 of its table holds nan, which is no probability."},
             Case{"", "0.5 0.5 1 3", "Node B: row 2 of its table sums to 4 instead of 1."},
             Case{"", "0.5 0.5 0.25", "Node B: its table holds 3 of the 4 numbers it needs."},
         }) {
        alerts.clear();
        BIFReader reader;
        EXPECT_FALSE(reader.processString(doc(c.givenOfA, c.tableOfB))) << c.message;
        ASSERT_EQ(alerts.count(), 1u) << c.message;
        EXPECT_EQ(alerts.last().title, "XML BIF Reader Error");
        EXPECT_NE(alerts.last().informativeText.find(c.message), std::string::npos)
            << alerts.last().informativeText;
        // A refused document leaves an empty network, not the nodes read up to the problem, and so
        // the reader has no distribution to give below.
        EXPECT_EQ(reader.getNrOfNodes(), 0) << c.message;
        EXPECT_FALSE(reader.distributionForInstance(*Instance::make(1.0, {0.0, 0.0})).has_value());
    }
    // Six printed decimals of ten values may sum to 1 +- 5e-6: read.
    BIFReader rounded;
    // The two rows sum to 1.000006 and 0.999994, so the allowed deviation has to be at least
    // 0.000006.
    EXPECT_TRUE(rounded.processString(doc("", "0.500003 0.500003 0.499997 0.499997")));

    // A file cut short is not read in part: the alert names the file and the line where it ends.
    const std::string cut = bayesFixture("commute-truncated.bif");  // commute.bif cut in its fifth variable
    alerts.clear();
    BIFReader truncated;
    EXPECT_FALSE(truncated.processFile(cut));
    ASSERT_EQ(alerts.count(), 1u);
    // Searching backwards from position 0 can match nowhere but at the start, so this tests that
    // the message begins with the path and line.
    EXPECT_EQ(alerts.last().informativeText.rfind(cut + ", line 29: ", 0), 0u)
        << alerts.last().informativeText;
    EXPECT_EQ(truncated.getNrOfNodes(), 0);
    // With no network name accepted from the document, the reader goes by the path of the file.
    EXPECT_EQ(truncated.getName(), cut);
    // Reuses the same reader: a file that cannot be opened is refused too, and its alert carries
    // the system's reason in place of a line number.
    EXPECT_FALSE(truncated.processFile(bayesFixture("no-such.bif")));
    EXPECT_EQ(alerts.last().informativeText,
              bayesFixture("no-such.bif") + " cannot be read: " + norvatek::testing::systemMessage(ENOENT));
}

namespace {

// A network of `parents` binary variables that are all parents of one last variable, with a one-number
// table: about 90 bytes per parent, but 2^parents rows in the last table.
std::string manyParents(int parents) {
    // The loop includes its upper bound, so there is one variable more than parents:
    // manyParents(3) declares v0 to v3, with v3 as the child of the other three.
    std::string text = "<BIF VERSION=\"0.3\"><NETWORK><NAME>wide</NAME>\n";
    for (int i = 0; i <= parents; ++i)
        text += "<VARIABLE TYPE=\"nature\"><NAME>v" + std::to_string(i) +
                "</NAME><OUTCOME>a</OUTCOME><OUTCOME>b</OUTCOME></VARIABLE>\n";
    text += "<DEFINITION><FOR>v" + std::to_string(parents) + "</FOR>";
    for (int i = 0; i < parents; ++i) text += "<GIVEN>v" + std::to_string(i) + "</GIVEN>";
    // One number is far too few for the child's table. With many parents the reader must judge the
    // size from the parents' states, before it makes room for the rows.
    return text + "<TABLE>1</TABLE></DEFINITION>\n</NETWORK></BIF>";
}

}  // namespace

TEST_F(BayesNetFormat, NetworksTheReaderCannotHoldOrThatDoNotHoldTogetherAreRefusedNamingTheVariable) {
    // Leaves NETWORK and BIF open, so each case below has to close them itself; otherwise it would
    // be refused for broken XML and not for its own reason.
    const std::string wrap = R"(<BIF VERSION="0.3"><NETWORK><NAME>n</NAME>)";
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"a variable without states",
         wrap + R"(<VARIABLE TYPE="nature"><NAME>Empty</NAME></VARIABLE>
<VARIABLE TYPE="nature"><NAME>B</NAME><OUTCOME>a</OUTCOME></VARIABLE></NETWORK></BIF>)",
         "Node Empty has no states."},
        {"a state named twice",
         wrap + R"(<VARIABLE TYPE="nature"><NAME>Twice</NAME><OUTCOME>a</OUTCOME><OUTCOME>b</OUTCOME>
<OUTCOME>a</OUTCOME></VARIABLE></NETWORK></BIF>)",
         "Node Twice names the state a twice."},
        {"24 parents in a small file", manyParents(24), "Node v24: its table would hold more than "},
        // Nodes are found by name: a second node of one name made a network that differs from itself.
        {"two variables of one name",
         wrap + R"(<VARIABLE TYPE="nature"><NAME>A</NAME><OUTCOME>a</OUTCOME></VARIABLE>
<VARIABLE TYPE="nature"><NAME>B</NAME><OUTCOME>a</OUTCOME></VARIABLE>
<VARIABLE TYPE="nature"><NAME>A</NAME><OUTCOME>a</OUTCOME><OUTCOME>b</OUTCOME></VARIABLE></NETWORK></BIF>)",
         "Two variables are named A."},
        {"a definition for an undeclared node",
         wrap + R"(<VARIABLE TYPE="nature"><NAME>A</NAME><OUTCOME>a</OUTCOME></VARIABLE>
<DEFINITION><FOR>A</FOR><TABLE>1</TABLE></DEFINITION>
<DEFINITION><FOR>Ghost</FOR><GIVEN>A</GIVEN><TABLE>1</TABLE></DEFINITION></NETWORK></BIF>)",
         "A definition is given for Ghost, which is not a variable of the network."},
    };
    // Runs each text twice, from a string and from a file, and expects an empty network both
    // times. The alert is checked before the file is read, because that second reading may add
    // another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        BIFReader reader;
        EXPECT_FALSE(reader.processString(c.text));
        EXPECT_EQ(reader.getNrOfNodes(), 0);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "XML BIF Reader Error");
        EXPECT_NE(alerts.last().informativeText.find(c.says), std::string::npos) << alerts.last().informativeText;

        // The same from a file; a refused reference network compares as nothing, without looping.
        const std::string path = ::testing::TempDir() + "refused.xml";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below.
        std::ofstream(path) << c.text;
        BIFReader fromFile;
        fromFile.processFile(path);
        EXPECT_EQ(fromFile.getNrOfNodes(), 0);
        EXPECT_EQ(fromFile.missingArcs(fromFile), 0);
    }

    // A few parents whose table the file spells in full are read.
    alerts.clear();
    BIFReader fine;
    std::string text = manyParents(3);
    // The 16 is the length of the element being replaced. The new table also holds 16 numbers:
    // three binary parents give 8 rows of two values each.
    text.replace(text.find("<TABLE>1</TABLE>"), 16, "<TABLE>.5 .5 .5 .5 .5 .5 .5 .5 .5 .5 .5 .5 .5 .5 .5 .5</TABLE>");
    EXPECT_TRUE(fine.processString(text));
    EXPECT_EQ(fine.getNrOfParents(3), 3);
    EXPECT_TRUE(alerts.empty());
}

// Compares small networks over X, Y and Z whose arcs are known by hand, then checks the divergence
// against a separately computed number and under a stop request.
TEST_F(BayesNetFormat, ComparisonCountsArcsByNameAndTheDivergenceIsMinusKL) {
    // The parent of Y comes first and the parent of X second, the reverse of the order in which
    // the definitions are written. Both tables keep four numbers even when the node has no parent
    // and needs two.
    auto doc = [](const char* parentOfY, const char* parentOfX) {
        std::string text = R"(<BIF VERSION="0.3"><NETWORK><NAME>n</NAME>)";
        for (const char* name : {"X", "Y", "Z"})
            text += std::string("<VARIABLE><NAME>") + name +
                    "</NAME><OUTCOME>0</OUTCOME><OUTCOME>1</OUTCOME></VARIABLE>";
        text +=
            std::string("<DEFINITION><FOR>X</FOR>") + parentOfX + "<TABLE>.5 .5 .5 .5</TABLE></DEFINITION>";
        text +=
            std::string("<DEFINITION><FOR>Y</FOR>") + parentOfY + "<TABLE>.5 .5 .5 .5</TABLE></DEFINITION>";
        return text + "<DEFINITION><FOR>Z</FOR><TABLE>.5 .5</TABLE></DEFINITION></NETWORK></BIF>";
    };
    // The reference has the arc X to Y, reversed has Y to X, and extra has X to Y together with Z
    // to X.
    BIFReader reference, reversed, extra;
    ASSERT_TRUE(reference.processString(doc("<GIVEN>X</GIVEN>", "")));
    ASSERT_TRUE(reversed.processString(doc("", "<GIVEN>Y</GIVEN>")));
    ASSERT_TRUE(extra.processString(doc("<GIVEN>X</GIVEN>", "<GIVEN>Z</GIVEN>")));
    struct Case {
        BIFReader& learned;
        long missing, reversedArcs, extraArcs;
    };
    // The reader called is the reference and the argument is the learned network. An arc found in
    // the opposite direction counts as reversed and as neither missing nor extra, hence 0, 1, 0
    // for the first case.
    for (const Case& c : {Case{reversed, 0, 1, 0}, Case{extra, 0, 0, 1}, Case{reference, 0, 0, 0}}) {
        EXPECT_EQ(reference.missingArcs(c.learned), c.missing);
        EXPECT_EQ(reference.reversedArcs(c.learned), c.reversedArcs);
        EXPECT_EQ(reference.extraArcs(c.learned), c.extraArcs);
    }
    // With the roles exchanged, the arc Z to X that was extra before is now the one missing.
    EXPECT_EQ(extra.missingArcs(reference), 1);

    // make_fixtures.py: the same sum by numpy over all 1152 joint states.
    std::ifstream in(bayesFixture("commute-reference.txt"));
    std::string kind;
    double expected = 0;
    in >> kind >> expected;
    // If the file could not be read, kind stays empty and the test ends here instead of comparing
    // with the initial 0.
    ASSERT_EQ(kind, "divergence");
    BIFReader commute, changed;
    commute.processFile(bayesFixture("commute.bif"));
    changed.processFile(bayesFixture("commute-changed.bif"));
    EXPECT_NEAR(commute.divergence(changed), expected, 1e-12);
    EXPECT_NEAR(commute.divergence(commute), 0.0, 1e-15);
    {
        // The stop is requested before the sum begins, so divergence returns early with an
        // incomplete value. The request is cleared afterwards so that it does not reach later
        // work.
        platform::StopScope running;
        platform::requestStop();
        const double partial = commute.divergence(changed);
        EXPECT_NE(partial, expected);
        platform::clearStopRequest();
    }
    EXPECT_TRUE(alerts.empty());
}

// Trains on the commute data with the plain base search and sets the result against the network in
// commute.bif, through both the text report and the individual measures.
TEST_F(BayesNetFormat, ALearnedNetworkReportsItselfAgainstItsReference) {
    auto data = norvatek::testing::commuteData();
    BayesNet net;
    net.setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net.setEstimator(std::make_shared<SimpleEstimator>());
    net.setUseADTree(true);
    net.setBIFFile(bayesFixture("commute.bif"));
    net.buildClassifier(*data);
    // The tree was asked for, yet the network no longer holds one once building is finished.
    EXPECT_EQ(net.getADTree(), nullptr);
    const std::string text = *net.toString();
    EXPECT_NE(text.find("#attributes=8 #classindex=7\n"), std::string::npos);
    EXPECT_NE(text.find("Mood ( 3): Late \n"), std::string::npos);
    // The naive structure has the 7 arcs out of the class; the reference has 10 arcs, 2 of them at Late.
    EXPECT_EQ(net.measureExtraArcs(), 5);
    // Two of the seven learned arcs run against arcs that enter Late in the reference. That leaves
    // 7 - 2 = 5 extra and 10 - 2 = 8 missing, with 2 reversed, as the text line below repeats.
    EXPECT_EQ(net.measureMissingArcs(), 8);
    EXPECT_NE(text.find("Missing: 8 Extra: 5 Reversed: 2\n"), std::string::npos);
    // The divergence is the negated Kullback-Leibler sum, which cannot be positive, so two
    // different distributions give a value below zero.
    EXPECT_LT(net.measureDivergence(), 0.0);
    // Looking a measure up by its name must lead to the same result as calling its method,
    // compared here without tolerance.
    EXPECT_EQ(net.getMeasure("measureAICScore"), net.measureAICScore());
    EXPECT_TRUE(alerts.empty());
}
