// The mixture keyword input file: which blocks are written, in which order, with how many value lines.

#include "segmentwindows/MixtureKeywordFile.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace norvatek;
using Json = nlohmann::ordered_json;

namespace {

// The options after the fixed defaults and OK, on 200 rows of 3 variables.
Json defaultOptions() {
    // The counts are strings, and the lists and strategies hold more than the defaults use:
    // ListModel has two names for an NbModel of 1, and each strategy has a second algorithm while
    // NbAlgorithm is 1. A test can therefore raise a count without adding entries.
    return Json::parse(R"({
        "NbLines": "200", "PbDimension": "3", "NbNbCluster": "1", "ListNbCluster": ["5", "3", "4"],
        "NbStrategy": "1",
        "Strategy1": {"InitType": "RANDOM", "NbAlgorithm": "1",
                      "Algorithm1": {"Algorithm": "EM", "StopRule": "NBITERATION_EPSILON",
                                     "StopRuleValue": "500", "StopRuleEpsilon": ".000001"},
                      "Algorithm2": {"Algorithm": "CEM", "StopRule": "NBITERATION",
                                     "StopRuleValue": "100", "StopRuleEpsilon": ".01"}},
        "Strategy2": {"InitType": "SMALL_EM", "NbAlgorithm": "1",
                      "Algorithm1": {"Algorithm": "EM", "StopRule": "EPSILON",
                                     "StopRuleValue": "200", "StopRuleEpsilon": ".0001"},
                      "Algorithm2": {"Algorithm": "SEM", "StopRule": "NBITERATION",
                                     "StopRuleValue": "50", "StopRuleEpsilon": ""}},
        "NbModel": "1", "ListModel": ["Gaussian_pk_Lk_C", "Gaussian_pk_L_I"],
        "NbCriterion": "1", "ListCriterion": ["BIC", "ICL"]})");
}

// Holds the options and the input that points at them. Because input.options is the address of the
// member, a test may edit options after construction and text() sees the change. A copied Fixture
// would still point at the options of its source.
struct Fixture {
    Json options = defaultOptions();
    KeywordFileInput input;
    Fixture() {
        input.options = &options;
        input.dataFile = "/work/Caches/MixModel5-Mar-14.dat";
        // These texts decide whether the model and criterion blocks appear at all, while the
        // number of names listed follows the options. The case with two models changes NbModel
        // alone and leaves this text at "1".
        input.numberModelsText = "1";
        input.numberCriteriaText = "1";
    }
    std::string text() { return keywordFileText(input); }
};

TEST(MixtureKeywordFile, TheDefaultsGiveTheWorkedExample) {
    Fixture f;
    // The list of cluster counts is written in full, 5, 3 and 4, although NbNbCluster is 1,
    // whereas one model of two and one criterion of two are listed. NBITERATION_EPSILON takes two
    // value lines, 500 and .000001.
    EXPECT_EQ(f.text(),
              "NbLines\n200\nPbDimension\n3\nNbNbCluster\n1\nListNbCluster\n5\n3\n4\n"
              "DataFile\n/work/Caches/MixModel5-Mar-14.dat\nNbModel\n1\nListModel\nGaussian_pk_Lk_C\n"
              "NbCriterion\n1\nListCriterion\nBIC\nNbStrategy\n1\nInitType\nRANDOM\nNbAlgorithm\n1\n"
              "Algorithm\nEM\nStopRule\nNBITERATION_EPSILON\nStopRuleValue\n500\n.000001\n");
}

TEST(MixtureKeywordFile, BlockRules) {
    // One change to the defaults and its effect. The present text is searched as one unbroken run,
    // so it fixes the order of neighbouring blocks as well as their content.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> change;
        const char* present;  // a run of lines the file holds
        const char* absent;   // one it does not hold (empty: none checked)
    };
    const Case cases[] = {
        {"a chosen weight file follows the data file", [](Fixture& f) { f.input.weightFile = "/w.txt"; },
         ".dat\nWeightFile\n/w.txt\nNbModel\n", ""},
        {"a partition file comes between the models and the criteria",
         [](Fixture& f) { f.input.partitionFile = "/p.txt"; }, "Gaussian_pk_Lk_C\nPartitionFile\n/p.txt\nNbCriterion\n",
         ""},
        {"USER as strategy 1's start adds the initialisation file",
         [](Fixture& f) {
             f.options["Strategy1"]["InitType"] = "USER";
             f.input.initFile = "/init.txt";
         },
         "InitType\nUSER\nInitFile\n/init.txt\nNbAlgorithm\n", ""},
        {"RANDOM has no initialisation file", [](Fixture& f) { f.input.initFile = "/init.txt"; },
         "InitType\nRANDOM\nNbAlgorithm\n", "InitFile"},
        {"strategy 2 never has the initialisation file",
         [](Fixture& f) {
             // A count of 2 brings the settings of Strategy2 into the file. The initialisation
             // file is given as well, so its absence comes from the strategy and not from a
             // missing path.
             f.options["NbStrategy"] = "2";
             f.options["Strategy2"]["InitType"] = "USER_PARTITION";
             f.input.initFile = "/init.txt";
         },
         "InitType\nUSER_PARTITION\nNbAlgorithm\n", "InitFile"},
        {"strategy 1 ends after a first algorithm M",
         [](Fixture& f) {
             // A count of 2 would normally bring in Algorithm2, which is CEM in Strategy1. Its
             // absence shows that M ends the strategy in spite of the count.
             f.options["Strategy1"]["NbAlgorithm"] = "2";
             f.options["Strategy1"]["Algorithm1"]["Algorithm"] = "M";
         },
         "NbAlgorithm\n2\nAlgorithm\nM\n", "CEM"},
        {"strategy 2 still writes its second algorithm after MAP",
         [](Fixture& f) {
             // MAP is followed directly by the next Algorithm line, so it has no stop rule block
             // of its own, although the options hold one for it.
             f.options["NbStrategy"] = "2";
             f.options["Strategy2"]["NbAlgorithm"] = "2";
             f.options["Strategy2"]["Algorithm1"]["Algorithm"] = "MAP";
         },
         "NbAlgorithm\n2\nAlgorithm\nMAP\nAlgorithm\nSEM\nStopRule\nNBITERATION\nStopRuleValue\n50\n", ""},
        {"NBITERATION has one value line", [](Fixture& f) {
             // The second algorithm has an epsilon of .01 in the options, but its rule NBITERATION
             // needs just the iteration count, so .01 must not reach the file.
             f.options["Strategy1"]["NbAlgorithm"] = "2";
         },
         "Algorithm\nCEM\nStopRule\nNBITERATION\nStopRuleValue\n100\n", ".01"},
        {"EPSILON has one value line too", [](Fixture& f) { f.options["NbStrategy"] = "2"; },
         "StopRule\nEPSILON\nStopRuleValue\n200\n", ".0001"},
        {"an empty model count leaves the models out", [](Fixture& f) { f.input.numberModelsText.clear(); },
         ".dat\nNbCriterion\n", "ListModel"},
        {"an empty criterion count leaves the criteria out", [](Fixture& f) { f.input.numberCriteriaText.clear(); },
         "Gaussian_pk_Lk_C\nNbStrategy\n", "ListCriterion"},
        {"two models list two names", [](Fixture& f) { f.options["NbModel"] = "2"; },
         "ListModel\nGaussian_pk_Lk_C\nGaussian_pk_L_I\nNbCriterion\n", ""},
        {"modality tokens split at blanks", [](Fixture& f) { f.input.qualitativeModalityText = " 2 3\n"; },
         "ListNbCluster\n5\n3\n4\nNbModality\n2\n3\nDataFile\n", ""},
        {"modality tokens split at commas", [](Fixture& f) { f.input.qualitativeModalityText = "2,3;|4"; },
         "NbModality\n2\n3\n4\nDataFile\n", ""},
        {"a blank modality text writes no block", [](Fixture& f) { f.input.qualitativeModalityText = " \t"; }, "",
         "NbModality"},
        {"an emptied cluster count is an empty value line", [](Fixture& f) { f.options["NbNbCluster"] = ""; },
         "NbNbCluster\n\nListNbCluster\n", ""},
        {"without a strategy count the file ends after the criteria",
         [](Fixture& f) { f.options.erase("NbStrategy"); }, "ListCriterion\nBIC\n", "InitType"},
    };
    // A new Fixture per case keeps one change from leaking into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.change(f);
        const std::string text = f.text();
        EXPECT_NE(text.find(c.present), std::string::npos) << text;
        // An empty text is found at position 0 of any string, so without this test the search
        // below would fail for cases that have nothing to exclude. For the same reason an empty
        // present text passes without checking anything.
        if (*c.absent) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        }
        EXPECT_EQ(text.find('\r'), std::string::npos);
    }
}

TEST(MixtureKeywordFile, TheSnapshotIsAPropertyListOfTheOptions) {
    // The keys must come out in the order they were written. Json is the ordered variant here; the
    // plain one sorts its keys and would put ListModel before NbLines.
    const std::string text = propertyListText(Json::parse(R"({"NbLines": "2", "ListModel": ["a", "b"],
                                                               "Strategy1": {"InitType": "RANDOM"}})"));
    // Indentation grows by one tab per nesting level, and array elements have no key line, unlike
    // dictionary entries.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n\t<dict>\n"
              "\t\t<key>NbLines</key>\n\t\t<string>2</string>\n\t\t<key>ListModel</key>\n\t\t<array>\n"
              "\t\t\t<string>a</string>\n\t\t\t<string>b</string>\n\t\t</array>\n\t\t<key>Strategy1</key>\n"
              "\t\t<dict>\n\t\t\t<key>InitType</key>\n\t\t\t<string>RANDOM</string>\n\t\t</dict>\n\t</dict>\n"
              "</plist>\n");
}

}  // namespace
