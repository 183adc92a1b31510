#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "segmentation/mixlib/MXLDCVCriterion.h"
#include "segmentation/mixlib/MXLMain.h"
#include "segmentation/mixlib/MXLOutput.h"
#include "segmentation/mixlib/MixlibTestSupport.h"

namespace norvatek {
namespace {

std::string criterionFixture(const std::string& name) {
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
    for (const char* name : {"iris.txt", "iris_species.txt"}) folder.write(name, contents(criterionFixture(name)));
    const std::string keywords = folder.write(
        "run.mxl",
        "NbLines 150\nPbDimension 4\nNbNbCluster 1\nListNbCluster 3\nDataFile iris.txt\n"
        "PartitionFile iris_species.txt\nNbModel 2\nListModel Gaussian_pk_Lk_Ck Gaussian_pk_L_I\n"
        "NbCriterion 1\nListCriterion DCV\nNbDCVBlocks 5\nDCVinitBlocks DIAG\n"
        "NbStrategy 1\nInitType USER_PARTITION\nInitFile iris_species.txt\nNbAlgorithm 1\nAlgorithm M\n");
    MXLInput input;
    MXLInputControler(input).readInputFile(keywords);
    MXLMain driver(input);
    // As the library's bridge runs it: result files emptied first, the output attached, then written.
    MXLOutputControler files(folder.folder());
    MXLOutput output(input, driver);
    files.setOutput(&output);
    driver.runEstimations(&output, true);
    files.writeResultFiles();
    const auto& selection = *driver.selections[0];
    const auto& dcv = dynamic_cast<const MXLDCVCriterion&>(*selection.criteria[0]);
    EXPECT_EQ(dcv.nbDCVBlock, 5);
    EXPECT_EQ(dcv.testBlocks[0].nbSample, 30);
    EXPECT_EQ(dcv.learningBlocks[0].weight, 120.0);
    EXPECT_EQ(selection.bestIndex, 0);
    for (std::int32_t best : dcv.bestIndexOfBlock) EXPECT_EQ(best, 0);
    EXPECT_NEAR(dcv.value, 0.026666666666666665, 1e-15);

    // Both report files hold the number of blocks, the average error rate and one entry per block.
    const std::string info = folder.read("ZoridGMDCVinfo.txt");
    EXPECT_EQ(
        info.rfind(std::string(58, '-') + "\n|        MIXLIB DOUBLE CROSS VALIDATION OUTPUT           |\n" +
                       std::string(58, '-') +
                       "\n\nnumber of blocks          : 5\n"
                       "average error rate        : 0.026667\n\n",
                   0),
        0u)
        << info;
    std::string numericBlocks;
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string rate = fmt::format("{:.6f}", dcv.errorRateOfBlock[k]);
        EXPECT_NE(info.find(fmt::format("::::: block {}\nnumber of learning samples : 120\n"
                                        "number of test samples     : 30\nselected model             : ",
                                        k)),
                  std::string::npos)
            << k;
        EXPECT_NE(info.find("error rate on test samples : " + rate + "\n\n"), std::string::npos) << k;
        numericBlocks += fmt::format("{}\n120\n30\n0\n{}\n\n", k, rate);
    }
    EXPECT_EQ(folder.read("ZoridGMDCVnumericInfo.txt"), "5\n0.026667\n\n" + numericBlocks);
    EXPECT_EQ(folder.read("ZoridGMerrorMixlib.txt"), "0\n");
}

}  // namespace
}  // namespace norvatek
