#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "segmentation/mixlib/MXLDCVCriterion.h"
#include "segmentation/mixlib/MixlibTestSupport.h"

namespace norvatek {
namespace {

std::string fixture(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/segmentation/" + name;
}

std::string contents(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(MXLDCVCriterion, AveragesOverTheBlocksThatWorked) {
    // Five blocks: no failure, failures in 2 blocks, in all 5, and in all 5 with a code of its own.
    std::vector<double> values = {10.0, 9.0, 0.0, 0.0};
    std::vector<std::int32_t> codes = {0, 0, 0, 66};
    MXLDCVCriterion::averageOverBlocks(values, codes, {0, 2, 5, 5}, 5);
    EXPECT_EQ(values[0], 2.0);
    EXPECT_EQ(values[1], 3.0);  // the mean of its three values
    EXPECT_EQ(codes, (std::vector<std::int32_t>{0, 0, 87, 66}));
}

TEST(MXLDCVCriterion, IrisTestErrorComesFromTheNestedFit) {
    // iris_dcv.py: five diagonal blocks, the free-covariance model estimated from the species of each
    // learning block: mean test error 0.026666...; the fit on all the data would give 0.02.
    testing::TempFolder folder;
    for (const char* name : {"iris.txt", "iris_species.txt"}) folder.write(name, contents(fixture(name)));
    const std::string keywords = folder.write(
        "run.mxl",
        "NbLines 150\nPbDimension 4\nNbNbCluster 1\nListNbCluster 3\nDataFile iris.txt\n"
        "PartitionFile iris_species.txt\nNbModel 2\nListModel Gaussian_pk_Lk_Ck Gaussian_pk_L_I\n"
        "NbCriterion 1\nListCriterion DCV\nNbDCVBlocks 5\nDCVinitBlocks DIAG\n"
        "NbStrategy 1\nInitType USER_PARTITION\nInitFile iris_species.txt\nNbAlgorithm 1\nAlgorithm M\n");
    MXLInput input;
    MXLInputControler(input).readInputFile(keywords);
    MXLMain driver(input);
    driver.runEstimations(nullptr, true);
    const auto& selection = *driver.selections[0];
    const auto& dcv = dynamic_cast<const MXLDCVCriterion&>(*selection.criteria[0]);
    EXPECT_EQ(dcv.nbDCVBlock, 5);
    EXPECT_EQ(dcv.testBlocks[0].nbSample, 30);
    EXPECT_EQ(dcv.learningBlocks[0].weight, 120.0);
    EXPECT_EQ(selection.bestIndex, 0);
    for (std::int32_t best : dcv.bestIndexOfBlock) EXPECT_EQ(best, 0);
    EXPECT_NEAR(dcv.value, 0.026666666666666665, 1e-15);
    std::ostringstream numeric;
    dcv.writeNumericReport(numeric);
    EXPECT_EQ(numeric.str().substr(0, 2), "5\n");
}

}  // namespace
}  // namespace norvatek
