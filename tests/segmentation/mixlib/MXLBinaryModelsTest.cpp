/*
 * Checks the categorical mixture models against figures small enough to work out by hand:
 * densities, M steps, parameter counts, centre choice, user parameter files and a fit whose
 * densities underflow. The tests build integer data with binary(), construct a model on it, then
 * write centres, scatters or memberships straight into the model and read the results back through
 * parameterOf(). Modalities are numbered from 1; samples, clusters and variables are indexed from
 * 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "segmentation/mixlib/MXLAlgo.h"
#include "segmentation/mixlib/MXLBinaryModels.h"
#include "segmentation/mixlib/MixlibTestSupport.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {
namespace {

using testing::codeOf;

// The first row gives the number of variables, so there must be at least one row. Left-out weights
// become 1 per row, and the total handed over is their sum.
std::shared_ptr<MXLBinaryData> binary(const std::vector<std::vector<std::int32_t>>& rows,
                                      std::vector<std::int32_t> modalities,
                                      std::vector<double> weights = {}) {
    std::vector<std::shared_ptr<MXLBinarySample>> samples;
    for (const auto& row : rows)
        samples.push_back(std::make_shared<MXLBinarySample>(static_cast<std::int32_t>(row.size()), row));
    if (weights.empty()) weights.assign(rows.size(), 1.0);
    double total = 0.0;
    for (double w : weights) total += w;
    return std::make_shared<MXLBinaryData>(static_cast<std::int64_t>(rows.size()),
                                           static_cast<std::int32_t>(rows[0].size()), std::move(modalities),
                                           std::move(samples), std::move(weights), total);
}

// Casting to a reference makes a parameter that is not binary throw std::bad_cast, where a pointer
// would be null.
MXLBinaryParameter& parameterOf(MXLModel& model) {
    return dynamic_cast<MXLBinaryParameter&>(*model.parameter);
}

TEST(MXLBinaryParameter, WorkedExamples) {
    // One variable of 3 modalities, centre 2, epsilon 0.3: densities 0.7 and 0.15.
    const MXLModelType e(MXLModelKind::Binary_p_E, 0);
    MXLModel one(e, 1, binary({{1}, {2}, {3}}, {3}), nullptr, nullptr, nullptr);
    auto& p = parameterOf(one);
    p.centers = {2};
    p.scatter = {0.3};
    // The centre keeps 1 - epsilon; the other modalities share epsilon equally, 0.3 / (3 - 1) =
    // 0.15.
    EXPECT_DOUBLE_EQ(p.densityOfSample(1, 0), 0.7);
    EXPECT_DOUBLE_EQ(p.densityOfSample(0, 0), 0.15);
    EXPECT_DOUBLE_EQ(p.densityOfSample(2, 0), 0.15);

    // Ekj, one cluster, one variable of 2 modalities, nk = 4, agreement 3: epsilon 0.3.
    const MXLModelType ekj(MXLModelKind::Binary_p_Ekj, 0);
    MXLModel four(ekj, 1, binary({{1}, {1}, {1}, {2}}, {2}), nullptr, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) four.cik[i][0] = 1.0;
    // The memberships were written by hand, so the cluster sizes are brought up to date before the
    // M step. The estimate is smoothed by 1/m of an agreement and one unit of size: 1 - (3 + 1/2)
    // / (4 + 1) = 0.3, where the raw share of disagreement is 0.25.
    four.computeClusterSizes();
    four.mStep();
    EXPECT_EQ(parameterOf(four).centers[0], 1);
    EXPECT_DOUBLE_EQ(parameterOf(four).scatter[0], 0.3);

    // E, K = 2, J = 1, m = 2, W = 10, agreements 8 in all: epsilon 1 - 9 / 12 = 0.25.
    MXLModel ten(e, 2, binary({{1}, {1}, {1}, {1}, {2}, {2}, {2}, {2}, {1}, {2}}, {2}), nullptr, nullptr,
                 nullptr);
    for (int i = 0; i < 10; ++i) ten.cik[i][i < 4 || i == 8 ? 0 : 1] = 1.0;
    ten.cik[8][0] = 0.0, ten.cik[8][1] = 1.0;  // sample 8 (value 1) sits in the cluster of 2s: no agreement
    ten.cik[9][1] = 0.0, ten.cik[9][0] = 1.0;  // sample 9 (value 2) in the cluster of 1s
    ten.computeClusterSizes();
    ten.mStep();
    // The single epsilon pools the smoothing of both clusters: 8 + 2 * 1/2 = 9 agreements over 10
    // + 2 = 12 units.
    EXPECT_DOUBLE_EQ(parameterOf(ten).scatter[0], 0.25);
}

TEST(MXLBinaryParameter, FreeParameterCounts) {
    // K = 3, J = 2, m = (2, 4).
    const auto data = binary({{1, 1}, {2, 4}, {1, 3}}, {2, 4});
    // With equal proportions the counts are 1, K = 3, J = 2, K J = 6 and K times the sum of m - 1,
    // 3 (1 + 3) = 12. Free proportions add K - 1 = 2; the centres are not counted.
    const int free[] = {3, 5, 4, 8, 14}, equal[] = {1, 3, 2, 6, 12};
    for (int s = 0; s < 5; ++s) {
        // The kinds are reached by number, so inserting or reordering enumerators of MXLModelKind
        // breaks this loop.
        const MXLModelType pk(static_cast<MXLModelKind>(49 + s), 0), p(static_cast<MXLModelKind>(44 + s), 0);
        EXPECT_EQ(MXLModel(pk, 3, data, nullptr, nullptr, nullptr).freeParameterCount(), free[s]) << s;
        EXPECT_EQ(MXLModel(p, 3, data, nullptr, nullptr, nullptr).freeParameterCount(), equal[s]) << s;
    }
}

TEST(MXLBinaryParameter, CentresTiesAndEmptyCounts) {
    const MXLModelType ekjh(MXLModelKind::Binary_pk_Ekjh, 0);
    MXLModel model(ekjh, 2, binary({{1}, {2}, {3}, {3}}, {3}), nullptr, nullptr, nullptr);
    auto& p = parameterOf(model);
    // Starting from 3 shows that the 1 expected for cluster 0 is computed, not left over.
    p.centers = {3, 3};
    // Cluster 0 holds samples 0 and 1 (modalities 1 and 2: a tie), cluster 1 the others.
    model.cik[0][0] = model.cik[1][0] = 1.0;
    model.cik[2][1] = model.cik[3][1] = 1.0;
    model.computeClusterSizes();
    p.computeCenters();
    EXPECT_EQ(p.centers[0], 1);  // the lower modality wins a tie
    EXPECT_EQ(p.centers[1], 3);
}

TEST(MXLBinaryParameter, UserParameterFiles) {
    testing::TempFolder folder;
    const MXLModelType ekjh(MXLModelKind::Binary_pk_Ekjh, 0);
    // K = 2, J = 2, m = (2, 3): 2 (1 + 2 + 5) = 16 numbers.
    const std::string sixteen = "0.5 1 2  0.1 0.9  0.2 0.3 0.5\n0.5 2 3  0.7 0.4  0.1 0.1 0.2\n";
    // Each cluster takes 8 numbers: its proportion, its two centres, then the tables of 2 and 3
    // entries. The value at cluster 1, variable 1, modality 3 is therefore the last number of the
    // file.
    const MXLBinaryEkjhParameter user(2, 2, ekjh, {2, 3}, folder.write("u.txt", sixteen));
    EXPECT_EQ(user.centers, (std::vector<std::int32_t>{1, 2, 2, 3}));
    EXPECT_DOUBLE_EQ(user.tableValue(1, 1, 3), 0.2);
    EXPECT_EQ(codeOf([&] {
                  MXLBinaryEkjhParameter(2, 2, ekjh, {2, 3}, folder.write("a.txt", sixteen + " 1"));
              }),
              18);
    EXPECT_EQ(codeOf([&] {
                  MXLBinaryEkjhParameter(
                      2, 2, ekjh, {2, 3},
                      folder.write("b.txt", "0.5 1 2 0.1 0.9 0.2 0.3 0.5 0.5 2 3 0.7 0.4 0.1 0.1"));
              }),
              18);
    EXPECT_EQ(codeOf([&] { MXLBinaryEkjhParameter(2, 2, ekjh, {2, 3}, folder.path("none.txt")); }), 27);

    // USER start of an Ej model from centres 1, 1 and entries 0.2 and 0.4: epsilon 0.3.
    const MXLBinaryEkjhParameter two(2, 1, ekjh, {2}, folder.write("t.txt", "0.5 1 0.2 0.8  0.5 1 0.4 0.6"));
    const MXLModelType ej(MXLModelKind::Binary_p_Ej, 0);
    MXLModel model(ej, 2, binary({{1}, {2}}, {2}), nullptr, nullptr, &two);
    // The file holds a full table per cluster, which the coarser model reduces to the entry at
    // each centre: (0.2 + 0.4) / 2 = 0.3.
    model.initUser();
    EXPECT_DOUBLE_EQ(parameterOf(model).scatter[0], 0.3);

    // A user centre outside the variable's modalities is refused.
    const MXLBinaryEkjhParameter wrong(2, 1, ekjh, {2},
                                       folder.write("w.txt", "0.5 3 0.2 0.8  0.5 1 0.4 0.6"));
    MXLModel refused(ej, 2, binary({{1}, {2}}, {2}), nullptr, nullptr, &wrong);
    EXPECT_EQ(codeOf([&] { refused.initUser(); }), 18);
}

TEST(MXLBinaryParameter, ManyVariablesFitInTheLogDomain) {
    // 200 variables of 4 modalities: the densities of a poor start underflow; the fit still runs.
    std::vector<std::vector<std::int32_t>> rows;
    setMixtureRandomState(21, 22);
    for (int i = 0; i < 60; ++i) {
        std::vector<std::int32_t> row(200);
        for (int j = 0; j < 200; ++j)
            row[j] = mixtureRandom() < 0.8 ? (i < 30 ? 1 : 4) : 1 + static_cast<int>(mixtureRandom() * 4);
        rows.push_back(row);
    }
    const MXLModelType ekj(MXLModelKind::Binary_pk_Ekj, 0);
    MXLEMAlgo em(ekj, MXLStopRuleKind::NBITERATION, 20, 2, binary(rows, std::vector<std::int32_t>(200, 4)),
                 0.0, nullptr, nullptr, nullptr);
    auto& p = parameterOf(*em.model);
    // A start far from the data: every density is below 1e-320.
    for (int j = 0; j < 200; ++j) p.centers[j] = 2, p.centers[200 + j] = 3;
    // A modality off the centre has density 0.01 / 3. Some 190 of the 200 variables of a row miss
    // the centre, giving a product near 1e-470, which a double holds as 0.
    std::fill(p.scatter.begin(), p.scatter.end(), 0.01);
    EXPECT_EQ(p.densityOfSample(0, 0), 0.0);
    EXPECT_EQ(codeOf([&] { em.run(); }), 0);
    std::vector<std::int64_t> labels;
    MXLTable<std::int32_t> partition;
    em.getModel().labelsAndPartition(labels, partition);
    // Rows are compared with row 0 because the number each cluster ends up with is left open.
    for (int i = 1; i < 60; ++i) EXPECT_EQ(labels[i] == labels[0], i < 30) << i;
}

}  // namespace
}  // namespace norvatek
