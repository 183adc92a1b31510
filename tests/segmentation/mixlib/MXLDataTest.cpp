/*
 * Checks how partitions, quantitative and binary samples and weights are read from text files, how
 * cross-validation blocks view them, and how equal binary rows merge. Each test writes its inputs
 * into its own temporary folder and inspects the object built from them. Refusals are compared as
 * a code through codeOf, where 0 stands for no error, or as a message through reasonOf. File names
 * are reused between cases, so an object has to be built right after its file is written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "segmentation/mixlib/MXLData.h"
#include "segmentation/mixlib/MXLPartition.h"
#include "segmentation/mixlib/MixlibTestSupport.h"
#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek {
namespace {

using testing::codeOf;

TEST(MXLPartition, FilesAndRows) {
    testing::TempFolder folder;
    const struct {
        const char* contents;
        int code;
    } files[] = {
        {"1 0 0\n0 1 0\n0 0 1\n", 0},
        {"1 0 0 0 1 0 0 0 1", 0},             // line breaks carry no meaning
        {"1 0 0\n0 1 0\n0 0 1\n9 9 9\n", 0},  // integers after the last needed one are ignored
        {"1 0 0\n0 1 0\n", 82},
        {"1 0 0\n0 1 0", 82},
        {"1 0 0\n0 1 0\n0 0", 82},
    };
    for (const auto& f : files) {
        const std::string path = folder.write("labels.txt", f.contents);
        EXPECT_EQ(codeOf([&] { MXLPartition(3, 3, path); }), f.code) << f.contents;
    }
    EXPECT_EQ(codeOf([&] { MXLPartition(3, 3, folder.path("missing.txt")); }), 28);
    const MXLPartition unnamed(3, 3, "");
    EXPECT_FALSE(unnamed.hasLabels());
    EXPECT_EQ(unnamed.nbSample, 3);

    // Reading accepts the 2 in the third row; only asking for that sample's cluster raises 78. An
    // all-zero row means no known cluster, -1, and 0 1 1 yields 1, the first column that is set.
    const std::string path = folder.write("rows.txt", "0 1 0\n0 0 0\n0 2 0\n0 1 1\n");
    const MXLPartition rows(4, 3, path);
    EXPECT_EQ(rows.clusterOfSample(0), 1);
    EXPECT_EQ(rows.clusterOfSample(1), -1);
    EXPECT_EQ(codeOf([&] { rows.clusterOfSample(2); }), 78);
    EXPECT_EQ(rows.clusterOfSample(3), 1);
}

TEST(MXLPartition, CompletenessComparisonAndBlockViews) {
    testing::TempFolder folder;
    const MXLPartition complete(3, 3, folder.write("a.txt", "1 0 0 0 1 0 0 0 1"));
    EXPECT_TRUE(complete.isCompletePartition());
    // Complete takes more than a label per sample: b.txt puts all three in cluster 0 and leaves
    // two clusters empty, while c.txt gives its first sample two labels.
    EXPECT_FALSE(MXLPartition(3, 3, folder.write("b.txt", "1 0 0 1 0 0 1 0 0")).isCompletePartition());
    EXPECT_FALSE(MXLPartition(3, 3, folder.write("c.txt", "1 1 0 0 1 0 0 0 1")).isCompletePartition());

    std::ostringstream console;
    // The comparison prints to the console as it runs, so the stream is captured and its text
    // checked too; the final 2 is the cluster count of d.txt.
    MixtureConsoleScope scope(&console);
    EXPECT_TRUE(complete == MXLPartition(complete));
    EXPECT_FALSE(complete == MXLPartition(3, 2, folder.write("d.txt", "1 0 0 1 1 0")));
    EXPECT_EQ(console.str(), "3\n3\n3\n2\n");

    // A block holds its sample count, its total weight and pairs of source index and weight, so
    // row 1 of the view is row 2 of the source.
    MXLCVBlock block{2, 2.0, {{0, 1.0}, {2, 1.0}}};
    auto source = std::make_unique<MXLPartition>(complete);
    {
        // The view borrows the source's rows, so it must end before the source does; the inner
        // scope enforces that order.
        MXLPartition view(*source, block);
        EXPECT_FALSE(view.ownsRows);
        EXPECT_EQ(view.clusterOfSample(1), 2);
    }
    EXPECT_EQ(source->clusterOfSample(2), 2);  // the view's end leaves the source's rows intact
}

TEST(MXLData, GaussianFiles) {
    testing::TempFolder folder;
    // Three samples of two variables need six numbers. How they are split into lines does not
    // matter and surplus ones are ignored, but too few, a word or a decimal comma gives 59.
    const struct {
        const char* contents;
        int code;
    } files[] = {
        {"1 2 3 4 5 6", 0},        {"1 2\n3 4\n5 6\n", 0},  {"1 2\n3 4\n5 6\n7 8\n", 0}, {"1 2\n3 4\n5", 59},
        {"1 2\n3 4\n5\n", 59},     {"1 2\n3 x\n5 6\n", 59},  // a token that is no number
        {"1 2\n3 4,5\n6 7\n", 59},
    };
    for (const auto& f : files) {
        const std::string path = folder.write("data.txt", f.contents);
        EXPECT_EQ(codeOf([&] { MXLGaussianData(3, 2, path); }), f.code) << f.contents;
    }
    EXPECT_EQ(codeOf([&] { MXLGaussianData(3, 2, folder.path("none.txt")); }), 25);

    MXLGaussianData data(3, 2, folder.write("data.txt", "1 2 3 +4.5e0 5 -6"));
    EXPECT_EQ(data.tabSampleValues[1][1], 4.5);
    EXPECT_EQ(data.tabSampleValues[2][1], -6.0);
    EXPECT_EQ(data.weight, (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(data.weightTotal, 3.0);
    MXLGaussianData three(1, 3, folder.write("one.txt", "0.1 0.2 0.3"));
    EXPECT_EQ(three.tabSampleValues[0][0], 0.1);
    // The Gaussian constants depend on the dimension alone: for 3 variables, (2 pi)^(-3/2) and 3
    // ln(2 pi).
    EXPECT_DOUBLE_EQ(three.inv2PiPowHalfDim, 1.0 / std::pow(2 * M_PI, 1.5));
    EXPECT_EQ(three.dimLog2Pi, 3 * 1.8378770664093453);
}

// The reason a reading raises, or the empty text when it raises nothing.
std::string reasonOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const MixtureError& error) {
        return error.what();
    }
    return {};
}

// A value that cannot be taken is refused with its line, field and reason: not as "the end of data file
// has been reached" for a word in the seventh row, nor taken as a number when it is "nan", "inf" or beyond
// the range of a double.
TEST(MXLData, RefusedValuesNameTheirLineAndField) {
    testing::TempFolder folder;
    const std::string seven = "1 2\n3 4\n5 6\n7 8\n9 10\n11 12\n";
    const struct {
        std::string contents;
        std::string reason;
    } gaussian[] = {
        {seven + "13 abc\n", "line 7, field 2 of data.txt: \"abc\" is not a number"},
        {seven + "nan 14\n", "line 7, field 1 of data.txt: \"nan\" is not a number"},
        {"1 2\r\n3 4\r\n5 6\r\n7 8\r\n9 10\r\n\r\n11 12 13 -inf", "line 7, field 4 of data.txt: \"-inf\" is not a number"},
        {seven + "13 1e309\n", "line 7, field 2 of data.txt: the number 1e309 is beyond the range of a double"},
    };
    for (const auto& c : gaussian) {
        const std::string path = folder.write("data.txt", c.contents);
        EXPECT_EQ(codeOf([&] { MXLGaussianData(7, 2, path); }), 59) << c.contents;
        EXPECT_EQ(reasonOf([&] { MXLGaussianData(7, 2, path); }), c.reason) << c.contents;
    }
    // Variable 1 has 2 modalities and variable 2 has 3, so the 3 on the second line is valid and
    // the 4 on the third is not.
    const std::vector<std::int32_t> modalities = {2, 3};
    const std::string binary = folder.write("b.txt", "1 2\n2 3\n2 4\n");
    EXPECT_EQ(codeOf([&] { MXLBinaryData(3, 2, binary, modalities); }), 80);
    EXPECT_EQ(reasonOf([&] { MXLBinaryData(3, 2, binary, modalities); }),
              "line 3, field 2 of b.txt: \"4\" is not a modality of variable 2 (a whole number from 1 to 3)");

    MXLGaussianData data(3, 1, folder.write("data.txt", "1 2 3"));
    // A wrong count belongs to no single line, so its message gives the totals instead of a
    // position.
    const std::pair<const char*, const char*> weights[] = {
        {"1\nx\n3\n", "line 2, field 1 of w.txt: \"x\" is not a number"},
        {"1 -2 3", "line 1, field 2 of w.txt: the weight -2 is negative"},
        {"1 2", "w.txt holds 2 weights for 3 samples"},
    };
    for (const auto& [contents, reason] : weights) {
        const std::string path = folder.write("w.txt", contents);
        EXPECT_EQ(reasonOf([&] { data.setWeight(path); }), reason) << contents;
    }
}

TEST(MXLData, WeightFiles) {
    testing::TempFolder folder;
    MXLGaussianData data(3, 1, folder.write("data.txt", "1 2 3"));
    data.setWeight(folder.write("w.txt", "1\n2\n3\n"));
    EXPECT_EQ(data.weightTotal, 6.0);
    EXPECT_EQ(data.weight, (std::vector<double>{1, 2, 3}));
    // Unlike data files, a weight file must hold exactly one number per sample: four for three
    // samples is refused just as two is.
    for (const char* bad : {"1 2", "1 2 3 4", "1 -2 3", "1 x 3", "1 nan 3"})
        EXPECT_EQ(codeOf([&] { data.setWeight(folder.write("w.txt", bad)); }), 26) << bad;
    EXPECT_EQ(codeOf([&] { data.setWeight(folder.path("none.txt")); }), 26);
    EXPECT_EQ(data.weightTotal, 6.0);  // a refused file leaves the weights as they were
}

TEST(MXLData, BlockViewSharesSamples) {
    testing::TempFolder folder;
    auto source = std::make_unique<MXLGaussianData>(3, 2, folder.write("data.txt", "1 2 3 4 5 6"));
    MXLCVBlock block{2, 1.5, {{0, 1.0}, {2, 0.5}}};
    {
        MXLGaussianData view(2, 2, *source, block);
        EXPECT_FALSE(view.ownsSamples);
        // These are addresses: the view's second sample is the very storage of the source's third,
        // while the weights come from the block.
        EXPECT_EQ(view.tabSampleValues[1], source->tabSampleValues[2]);
        EXPECT_EQ(view.weightTotal, 1.5);
        EXPECT_EQ(view.weight, (std::vector<double>{1.0, 0.5}));
    }
    EXPECT_EQ(source->tabSampleValues[2][1], 6.0);
    const auto copy = source->clone();
    EXPECT_NE(dynamic_cast<MXLGaussianData&>(*copy).tabSampleValues[0], source->tabSampleValues[0]);
}

TEST(MXLData, BinaryFilesAndMerge) {
    testing::TempFolder folder;
    const std::vector<std::int32_t> two = {2, 2};
    for (const char* bad : {"1 2 0 1 2 1", "1 3 1 2 2 1", "1 2 1.5 2 2 1", "1 2 a 2 2 1"})
        EXPECT_EQ(codeOf([&] { MXLBinaryData(3, 2, folder.write("b.txt", bad), two); }), 80) << bad;
    EXPECT_EQ(codeOf([&] { MXLBinaryData(3, 2, folder.write("b.txt", "1 2 1 2 2"), two); }), 59);

    const MXLBinaryData data(3, 2, folder.write("b.txt", "1 2\n1 2\n2 1\n"), two);
    std::vector<std::int64_t> correspondence;
    // Merged rows do not keep the order of appearance: 2 1 stands last in the file but comes out
    // first. The correspondence maps each source row to its merged row, and weights add up, 1 + 1
    // = 2 for the repeated 1 2.
    const auto merged = data.mergeDuplicateRows(correspondence, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(merged->nbSample, 2);
    EXPECT_EQ(merged->tabSample[0]->values, (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(merged->tabSample[1]->values, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(merged->weight, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(correspondence, (std::vector<std::int64_t>{1, 1, 0}));
    EXPECT_EQ(merged->weightTotal, 3.0);

    // Equal rows merge only when their known clusters agree.
    const MXLBinaryData four(4, 2, folder.write("b4.txt", "1 2 1 2 1 2 2 1"), two);
    // Samples 0, 1 and 2 are equal, but 1 is known to be in cluster 1 and the others in cluster 0,
    // so 0 and 2 merge with weight 2 and 1 stays apart. Sample 3 has no label and keeps -1 in the
    // reduced partition.
    const MXLPartition known(4, 2, folder.write("k.txt", "1 0 0 1 1 0 0 0"));
    std::unique_ptr<MXLPartition> reducedKnown;
    const auto labelled = four.mergeDuplicateRows(correspondence, &known, nullptr, &reducedKnown, nullptr);
    ASSERT_EQ(labelled->nbSample, 3);
    EXPECT_EQ(correspondence, (std::vector<std::int64_t>{1, 2, 1, 0}));
    EXPECT_EQ(labelled->weight, (std::vector<double>{1.0, 2.0, 1.0}));
    ASSERT_TRUE(reducedKnown);
    EXPECT_EQ(reducedKnown->clusterOfSample(0), -1);
    EXPECT_EQ(reducedKnown->clusterOfSample(1), 0);
    EXPECT_EQ(reducedKnown->clusterOfSample(2), 1);

    // A key beyond 64 bits is refused: 40 variables of 10^6 modalities.
    const std::vector<std::int32_t> wide(40, 1000000);
    std::string row;
    for (int j = 0; j < 40; ++j) row += "1 ";
    // The 10^240 combinations far exceed 2^64, about 1.8 * 10^19. The file itself reads without
    // error; the merge is refused even though a single row has nothing to merge with.
    const MXLBinaryData huge(1, 40, folder.write("h.txt", row), wide);
    EXPECT_EQ(codeOf([&] { huge.mergeDuplicateRows(correspondence, nullptr, nullptr, nullptr, nullptr); }),
              67);
}

}  // namespace
}  // namespace norvatek
