#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "segmentation/mixlib/MXLOutput.h"
#include "segmentation/mixlib/MixlibTestSupport.h"

namespace norvatek {
namespace {

using testing::codeOf;

// A keyword file over a data file of 6 samples of 2 variables in the folder, with extra lines.
struct Keywords : testing::TempFolder {
    Keywords() {
        write("data.txt", "0 0\n0.1 0.2\n0.2 0.1\n5 5\n5.1 5.2\n5.2 5.1\n");
        write("my data.txt", "0 0\n0.1 0.2\n0.2 0.1\n5 5\n5.1 5.2\n5.2 5.1\n");
        write("labels.txt", "1 0\n1 0\n1 0\n0 1\n0 1\n0 1\n");
    }
    int read(const std::string& text, MXLInput* out = nullptr) {
        MXLInput input;
        const std::string path = write("run.mxl", text);
        const int code = codeOf([&] { MXLInputControler(input).readInputFile(path); });
        if (out) *out = std::move(input);
        return code;
    }
};

const std::string kBase = "NbLines 6\nPbDimension 2\nNbNbCluster 1\nListNbCluster 2\nDataFile data.txt\n";

std::string with(const std::string& from, const std::string& to, std::string text = kBase) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A keyword's value that is no whole number is refused with its line, keyword and value.
TEST(MXLInput, AValueThatIsNoWholeNumberNamesItsLine) {
    Keywords folder;
    const std::string path = folder.write("run.mxl", with("PbDimension 2", "PbDimension\n\n x7"));
    try {
        MXLInput input;
        MXLInputControler(input).readInputFile(path);
        ADD_FAILURE() << "read";
    } catch (const MixtureError& error) {
        EXPECT_EQ(error.code(), 34);
        EXPECT_STREQ(error.what(), "line 4: the value \"x7\" of PbDimension is not a whole number");
    }
}

TEST(MXLInput, KeywordLimitsAndRefusals) {
    Keywords folder;
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {kBase, 0},
        {"nblines 6 PBDIMENSION 2 nbnbcluster 1 listnbcluster 2 datafile data.txt", 0},
        {with("NbLines 6\n", ""), 33},
        {with("NbLines 6", "NbLines 1000001"), 1},
        {with("NbLines 6", "NbLines 0"), 2},
        {with("PbDimension 2\n", ""), 34},
        {with("PbDimension 2", "PbDimension 10001"), 3},
        {with("PbDimension 2", "PbDimension 0"), 4},
        // A count beyond a 32-bit or a 64-bit number is out of range the way it lies, not read as 0; a value
        // that is no whole number is the keyword's bad writing.
        {with("PbDimension 2", "PbDimension 3000000000"), 3},
        {with("PbDimension 2", "PbDimension -3000000000"), 4},
        {with("NbLines 6", "NbLines 99999999999999999999"), 1},
        {with("PbDimension 2", "PbDimension abc"), 34},
        {with("PbDimension 2", "PbDimension 2.5"), 34},
        {with("ListNbCluster 2", "ListNbCluster two"), 38},
        {with("NbNbCluster 1\n", ""), 37},
        {with("NbNbCluster 1", "NbNbCluster 11"), 8},
        {with("NbNbCluster 1", "NbNbCluster 0"), 9},
        {with("ListNbCluster 2\n", ""), 38},
        {with("ListNbCluster 2", "ListNbCluster 0"), 9},
        {with("DataFile data.txt\n", ""), 48},
        {with("DataFile data.txt", "DataFile none.txt"), 25},
        {with("DataFile data.txt", "DataFile my data.txt"), 0},
        {kBase + "NbModel 100\nListModel " +
             [] {
                 std::string list;
                 for (int i = 0; i < 100; ++i) list += "Gaussian_p_L_I ";
                 return list;
             }(),
         0},
        {kBase + "NbModel 101", 10},
        {kBase + "NbModel 0", 11},
        {kBase + "NbModel 2", 40},
        {kBase + "NbModel 1 ListModel gaussian_pk_lk_c", 12},
        {kBase + "NbCriterion 5", 5},
        {kBase + "NbCriterion 0", 6},
        {kBase + "NbCriterion 1", 36},
        {kBase + "NbCriterion 1 ListCriterion bic", 7},
        {kBase + "NbCriterion 4 ListCriterion BIC ICL NEC BIC", 0},
        // A word after the list that is no keyword is refused, not passed over.
        {kBase + "NbCriterion 1 ListCriterion BIC xyz", 36},
        {kBase + "NbCriterion 2 ListCriterion BIC ICL NEC", 36},
        {kBase + "NbCriterion 1 ListCriterion BIC nbstrategy 1 InitType RANDOM NbAlgorithm 1 Algorithm EM "
                 "StopRule NBITERATION StopRuleValue 10",
         0},
        {kBase + "NbModel 1 ListModel Gaussian_p_L_I Gaussian_p_L_C", 40},
        {kBase + "NbModel 1 ListModel Gaussian_p_L_I 7", 40},
        {kBase + "NbStrategy 11", 15},
        {kBase + "NbStrategy 0", 16},
        {kBase + "NbCriterion 1 ListCriterion CV", 109},
        {kBase + "NbCriterion 1 ListCriterion CV NbStrategy 1 InitType USER_PARTITION InitFile labels.txt "
                 "NbAlgorithm 1 Algorithm M",
         57},
        {kBase +
             "PartitionFile labels.txt NbCriterion 1 ListCriterion CV NbStrategy 1 InitType USER_PARTITION "
             "InitFile labels.txt NbAlgorithm 1 Algorithm M",
         0},
        {kBase + "PartitionFile a.txt;b.txt", 28},
        {kBase + "NbModel 1 ListModel Gaussian_HD_p_AkBkQkD subDimensionEqual 1", 118},
        {kBase +
             "NbStrategy 2 InitType RANDOM NbAlgorithm 1 Algorithm EM StopRule NBITERATION StopRuleValue 10 "
             "InitType USER_PARTITION InitFile labels.txt NbAlgorithm 1 Algorithm M",
         111},
        {kBase + "NbStrategy 1 InitType RANDOM NbAlgorithm 1 Algorithm SEM StopRule NBITERATION_EPSILON "
                 "StopRuleValue 10 0.01",
         117},
        {kBase + "NbModality 2 1", 56},
        {kBase + "nbCVBlocks 1", 84},
        {kBase + "NbDCVBlocks 1", 84},
        {kBase + "CVinitBlocks diag", 13},
        {kBase + "DCVinitBlocks CV_RANDOM", 14},
    };
    for (const auto& c : cases) EXPECT_EQ(folder.read(c.text), c.code) << c.text;
}

// An auxiliary file that is no regular file was opened as one: a named pipe blocked the run for ever, a
// device was read without end and a folder read as an empty file, the run going on to write results. Each is
// refused with the file's code, saying what the entry is.
TEST(MXLInput, AuxiliaryFilesThatAreNoFileAreRefusedSayingWhatTheyAre) {
    Keywords folder;
    const std::string pipe = folder.path("pipe.txt");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path("dir.txt"));
    const struct {
        std::string text;
        int code;
        std::string entry, kind;
    } cases[] = {
        {with("DataFile data.txt", "DataFile pipe.txt"), 25, "pipe.txt", "a named pipe"},
        {with("DataFile data.txt", "DataFile dir.txt"), 25, "dir.txt", "a folder"},
        {kBase + "WeightFile pipe.txt\n", 26, "pipe.txt", "a named pipe"},
        {kBase + "PartitionFile dir.txt\n", 28, "dir.txt", "a folder"},
        {kBase + "NbStrategy 1 InitType USER_PARTITION InitFile pipe.txt NbAlgorithm 1 Algorithm M", 28,
         "pipe.txt", "a named pipe"},
        {kBase + "NbStrategy 1 InitType USER_PARTITION InitFile dir.txt NbAlgorithm 1 Algorithm M", 28,
         "dir.txt", "a folder"},
        {kBase + "NbStrategy 1 InitType USER InitFile pipe.txt NbAlgorithm 1 Algorithm M", 27, "pipe.txt",
         "a named pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = folder.write("run.mxl", c.text);
        try {
            MXLInput input;
            MXLInputControler(input).readInputFile(path);
            ADD_FAILURE() << "read";
        } catch (const MixtureError& error) {
            EXPECT_EQ(error.code(), c.code);
            const std::string what = error.what();
            EXPECT_NE(what.find(c.entry + " is " + c.kind + ", not a file"), std::string::npos) << what;
        }
    }
}

// Sizes the keyword file declares are weighed against the data file and against what the models can index
// before anything is allocated: a declaration far beyond a small file is refused at once with the
// library's code, not after gigabytes of samples, clusters or modality tables.
TEST(MXLInput, DeclaredSizesBeyondTheDataAreRefusedAtOnce) {
    Keywords folder;
    folder.write("binary.txt", "1 2\n2 1\n1 1\n2 2\n1 2\n2 1\n");
    const std::string binary = with("DataFile data.txt", "DataFile binary.txt") + "NbModality 2 2\n";
    const std::string tenClusters = "NbNbCluster 10\nListNbCluster" + [] {
        std::string list;
        for (int i = 0; i < 10; ++i) list += " 1000000";
        return list;
    }();
    const struct {
        std::string text;
        int code;
    } cases[] = {
        // More values than a file of this size can hold.
        {with("NbLines 6\nPbDimension 2", "NbLines 1000000\nPbDimension 10000"), 59},
        {with("NbLines 6\nPbDimension 2", "NbLines 1000000\nPbDimension 1"), 59},
        {with("NbLines 6", "NbLines 7"), 59},
        // More clusters than samples.
        {with("NbNbCluster 1\nListNbCluster 2", tenClusters), 8},
        {with("ListNbCluster 2", "ListNbCluster 6"), 0},
        {with("ListNbCluster 2", "ListNbCluster 7"), 8},
        // The same for qualitative data.
        {binary, 0},
        {with("NbLines 6", "NbLines 1000000", binary), 59},
        {with("NbNbCluster 1\nListNbCluster 2", tenClusters, binary), 8},
        // Modality tables the models' indexes cannot address.
        {with("DataFile data.txt", "DataFile binary.txt") + "NbModality 1000000000 1000000000\n", 67},
    };
    for (const auto& c : cases) EXPECT_EQ(folder.read(c.text), c.code) << c.text;
}

TEST(MXLInput, DefaultsWeightsAndBlockCounts) {
    Keywords folder;
    MXLInput input;
    ASSERT_EQ(folder.read(kBase, &input), 0);
    EXPECT_EQ(input.tabModelType.size(), 1u);
    EXPECT_EQ(input.tabModelType[0]->name, MXLModelKind::Gaussian_pk_Lk_C);
    EXPECT_EQ(input.tabCriterionType, (std::vector<MXLCriterionKind>{MXLCriterionKind::BIC}));
    EXPECT_EQ(input.numberOfCVBlocks, 10);
    EXPECT_EQ(input.numberOfDCVBlocks, 10);
    EXPECT_TRUE(input.finalized);
    std::ostringstream dump;
    dump << input;
    EXPECT_NE(dump.str().find("tabModelType[0] : Gaussian_pk_Lk_C\n"), std::string::npos);
    EXPECT_NE(dump.str().find("pas de knownPartition\n"), std::string::npos);
    EXPECT_NE(dump.str().find("5.2 5.1 \n"), std::string::npos);

    // A weight file name with blanks runs to the end of its line; the weights must be whole.
    folder.write("my weights.txt", "1 2 3 4 5 20\n");
    ASSERT_EQ(folder.read(kBase + "WeightFile my weights.txt\n", &input), 0);
    EXPECT_EQ(input.data->weightTotal, 35.0);
    folder.write("half.txt", "1 2 3 4 5 20.5\n");
    EXPECT_EQ(folder.read(kBase + "WeightFile half.txt\n"), 91);
    // Population weights: a total beyond 1e7 is read (it was refused as "Wrong weight file name"); only the
    // cross-validation criteria, which take every unit of weight apart, refuse it, naming it.
    folder.write("huge.txt", "1 2 3 4 5 1e8\n");
    ASSERT_EQ(folder.read(kBase + "WeightFile huge.txt\n", &input), 0);
    EXPECT_EQ(input.data->weightTotal, 1e8 + 15);
    for (const char* criterion : {"CV", "DCV"}) {
        MXLInput refused;
        const std::string path = folder.write(
            "cv.mxl", kBase + "NbCriterion 1\nListCriterion " + criterion + "\nWeightFile huge.txt\n");
        try {
            MXLInputControler(refused).readInputFile(path);
            ADD_FAILURE() << criterion << " took a weight total of 1e8";
        } catch (const MixtureError& error) {
            EXPECT_EQ(error.code(), 91) << criterion;
            EXPECT_STREQ(error.what(),
                         "cross-validation takes every unit of weight of the data apart: a weight total of "
                         "100000015 is beyond the 10000000 units it can take (the other criteria fit such "
                         "weights)")
                << criterion;
        }
    }

    // DCV blocks follow the weight total: 35 gives 3 blocks, 15 one block, refused.
    const std::string dcv =
        "PartitionFile labels.txt NbCriterion 1 ListCriterion DCV NbStrategy 1 InitType "
        "USER_PARTITION InitFile labels.txt NbAlgorithm 1 Algorithm M\n";
    ASSERT_EQ(folder.read(kBase + dcv + "WeightFile my weights.txt\n", &input), 0);
    EXPECT_EQ(input.numberOfDCVBlocks, 3);
    folder.write("w15.txt", "1 2 3 4 3 2\n");
    EXPECT_EQ(folder.read(kBase + dcv + "WeightFile w15.txt\n"), 88);
}

TEST(MXLMain, EstimationOrderFailuresAndFiles) {
    Keywords folder;
    MXLInput input;
    // Two strategies, cluster counts 2 and 3, three model types: twelve estimations.
    const std::string twelve =
        with("NbNbCluster 1\nListNbCluster 2", "NbNbCluster 2\nListNbCluster 2 3") +
        "NbModel 3 ListModel Gaussian_p_L_I Gaussian_pk_L_I Gaussian_pk_Lk_I\n"
        "NbStrategy 2 InitType RANDOM NbAlgorithm 1 Algorithm EM StopRule NBITERATION "
        "StopRuleValue 5 InitType RANDOM NbAlgorithm 1 Algorithm CEM StopRule NBITERATION "
        "StopRuleValue 5\n";
    ASSERT_EQ(folder.read(twelve, &input), 0);
    MXLMain driver(input);
    ASSERT_EQ(driver.estimations.size(), 12u);
    EXPECT_EQ(driver.estimations[9]->strategyType, input.tabStrategyType[1].get());
    EXPECT_EQ(driver.estimations[9]->nbCluster, 3);
    EXPECT_EQ(driver.estimations[9]->modelType, input.tabModelType[0].get());
    MXLInput unfinished;
    EXPECT_EQ(codeOf([&] { MXLMain{unfinished}; }), 108);

    // Three clusters on six samples fail now and then (an emptied cluster, 66); the others go on, and
    // verbose runs behave like quiet ones.
    std::ostringstream console;
    MixtureConsoleScope scope(&console);
    driver.runEstimations(nullptr, false);
    int failed = 0;
    for (const auto& e : driver.estimations) failed += e->errorType != 0;
    EXPECT_LT(failed, 12);
    EXPECT_NE(console.str().find("...running"), std::string::npos);

    // Every estimation fails (six equal samples): 51. One that cannot be selected by any criterion: 53,
    // only the error file.
    folder.write("same.txt", "1 1\n1 1\n1 1\n1 1\n1 1\n1 1\n");
    ASSERT_EQ(folder.read(with("DataFile data.txt", "DataFile same.txt"), &input), 0);
    MXLMain all(input);
    EXPECT_EQ(codeOf([&] { all.runEstimations(nullptr, true); }), 51);
    MXLOutputControler files(folder.path(""));
    MXLOutput output(input, all);
    output.setErrorCode(53);
    files.setOutput(&output);
    files.writeResultFiles();
    for (int slot = 0; slot < MXLOutputControler::nbOutputFile; ++slot) {
        const std::string name = MXLOutputControler::fileName(slot).substr(1);
        EXPECT_EQ(std::filesystem::file_size(folder.path(name)), name == "ZoridGMerrorMixlib.txt" ? 3u : 0u)
            << name;
    }
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

TEST(MXLInput, SettersCheckTheirPositions) {
    Keywords folder;
    MXLInput input;
    ASSERT_EQ(folder.read(kBase, &input), 0);
    const auto one = [&](const std::function<void()>& work) {
        input.finalized = true;
        return codeOf(work);
    };
    const struct {
        std::function<void()> work;
        int code;
    } cases[] = {
        {[&] { input.setCriterionType(MXLCriterionKind::ICL, 1); }, 124},
        {[&] { input.insertCriterionType(MXLCriterionKind::ICL, 2); }, 125},
        {[&] { input.removeCriterionType(0); }, 126},  // the last criterion stays
        {[&] { input.setModelType(MXLModelKind::Gaussian_p_L_I, 1); }, 127},
        {[&] { input.insertModelType(MXLModelKind::Gaussian_p_L_I, -1); }, 128},
        {[&] { input.removeModelType(0); }, 129},
        {[&] { input.setSubDimensionEqual(1, 2); }, 130},
        {[&] { input.setSubDimensionFree(1, 2, 0); }, 131},
        {[&] { input.setKnownPartition("labels.txt", 0); }, 132},
        {[&] { input.insertKnownPartition("labels.txt", 1); }, 133},
        {[&] { input.removeKnownPartition(3, true); }, 134},
        {[&] { input.setStrategyInitKind(1, MXLStrategyInitKind::RANDOM); }, 135},
        {[&] { input.setStrategyInitParameterFile(1, "p.txt", 0); }, 136},
        {[&] { input.setStrategyInitPartitionFile(1, "p.txt", 0); }, 137},
        {[&] { input.removeStrategyAlgo(1, 0); }, 138},
        {[&] { input.insertStrategyAlgo(1, MXLAlgoKind::EM, 0); }, 139},
        {[&] { input.setStrategyAlgoKind(1, MXLAlgoKind::EM, 0); }, 140},
        {[&] { input.setStrategyAlgoStopRule(1, MXLStopRuleKind::EPSILON, 0); }, 141},
        {[&] { input.setStrategyAlgoIteration(1, 0, 5); }, 142},
        {[&] { input.setStrategyAlgoEpsilon(1, 0, 0.1); }, 143},
        {[&] { input.setKnownPartitions({}); }, 92},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(one(cases[i].work), cases[i].code) << i;

    input.finalized = true;
    input.insertCriterionType(MXLCriterionKind::ICL, 1);
    EXPECT_FALSE(input.finalized);
    EXPECT_EQ(input.tabCriterionType,
              (std::vector<MXLCriterionKind>{MXLCriterionKind::BIC, MXLCriterionKind::ICL}));
    input.insertKnownPartition(folder.path("labels.txt"), 0);
    EXPECT_EQ(input.nbKnownPartition, 1);
    EXPECT_EQ(input.tabKnownPartition[0]->clusterOfSample(5), 1);
    input.finalized = true;
    input.setStrategyAlgoIteration(0, 0, 7);  // the algorithm settings keep the input finalised
    EXPECT_TRUE(input.finalized);
    EXPECT_EQ(input.tabStrategyType[0]->settings()[0].nbIteration, 7);
    input.insertModelType(MXLModelKind::Gaussian_HD_p_AkBkQkDk, 1);
    input.setSubDimensionFree(1, 1, 1);
    EXPECT_EQ(input.tabModelType[1]->subDimensionFree, (std::vector<std::int32_t>{0, 1}));
}

}  // namespace
}  // namespace norvatek
