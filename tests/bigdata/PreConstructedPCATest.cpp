// Reference scores and eigenvalues: tests/fixtures/attributeselection/make_references.py (sklearn PCA on
// iris columns standardised with ddof 1, which equals R prcomp(iris[, 1:4], scale. = TRUE)).
#include "bigdata/BigDataClasses.h"
#include "bigdata/PreConstructedPCA.h"
#include "classifiers/framework/ConfigurationWalk.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/DataClasses.h"
#include "data/core/Utilities.h"
#include "data/io/DataSourcesConverters.h"
#include "filters/FilterClasses.h"
#include "data/TempFolder.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

class PreConstructedPCATest : public ::testing::Test {
protected:
    void SetUp() override {
        registerFilterClasses();
        iris = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/filters/iris.csv");
        iris->setClassIndex(4);
    }

    std::vector<NumericStats> statsOf(const InstancesDataset& data, long columns) const {
        std::vector<NumericStats> all;
        for (long a = 0; a < columns; ++a) {
            NumericStats stats(data.attributeIndex(a)->name());
            for (const auto& row : data.enumerateInstances())
                stats.update(row->valueIndex(a), 1.0, false, false);
            stats.computeDerived();
            all.push_back(stats);
        }
        return all;
    }

    // The correlation (or covariance) matrix of the first four columns.
    std::shared_ptr<Matrix> matrixOf(bool covariance) const {
        auto m = std::make_shared<Matrix>(4, 4);
        for (long i = 0; i < 4; ++i)
            for (long j = 0; j < 4; ++j) {
                const auto x = iris->attributeToDoubleArray(i), y = iris->attributeToDoubleArray(j);
                const double r = Utilities::correlation(x, y, static_cast<long>(x.size()));
                m->set(i, j, covariance ? r * std::sqrt(Utilities::variance(x) * Utilities::variance(y)) : r);
            }
        return m;
    }

    // A header holding the data attributes followed by their summary attributes.
    std::shared_ptr<InstancesDataset> withSummaries(const InstancesDataset& data, long columns) const {
        AttributeList attributes;
        for (const auto& a : data.enumerateAttributes()) attributes.push_back(a->copy());
        for (const auto& stats : statsOf(data, columns)) attributes.push_back(stats.makeAttribute());
        auto header = InstancesDataset::create(data.relationName(), std::move(attributes));
        header->setClassIndex(data.classIndex());
        return header;
    }

    std::shared_ptr<InstancesDataset> iris;
    platform::RecordingAlerts alerts;
};

TEST_F(PreConstructedPCATest, IrisScoresFromCorrelationAndCovariance) {
    PreConstructedPCA pca;
    pca.preConstructedPCAStats(*InstancesDataset::createFrom(*iris, 0), matrixOf(false), statsOf(*iris, 4),
                               false, false);
    pca.setInputFormat(*iris);
    ASSERT_TRUE(pca.isConstructed());
    auto eigen = *pca.eigenvalues();
    std::sort(eigen.rbegin(), eigen.rend());
    const double values[] = {2.918497816532, 0.914030471468, 0.146756875571, 0.020714836429};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(eigen[static_cast<std::size_t>(i)], values[i], 1e-9);
    // 0.95 of the variance takes two components; the class comes last.
    const auto format = pca.getOutputFormat();
    ASSERT_EQ(format->numAttributes(), 3);
    EXPECT_EQ(format->classIndex(), 2);

    const auto scores = Filter::useFilter(*iris, pca);
    const double expected[3][2] = {{-2.257141175648, 0.478423832125},
                                   {1.098102437614, 0.860091033196},
                                   {0.957448488428, -0.024250426980}};
    const long rows[] = {0, 50, 149};
    for (int c = 0; c < 2; ++c) {
        const double sign = std::copysign(1.0, scores->instance(0)->valueIndex(c) * expected[0][c]);
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(sign * scores->instance(rows[r])->valueIndex(c), expected[r][c], 1e-9) << r << c;
    }
    EXPECT_EQ(scores->instance(149)->valueIndex(2), 2.0);
    EXPECT_NE(pca.toString().find("Correlation  matrix\n"), std::string::npos);

    PreConstructedPCA covariance;
    Strings options{"-covariance", "-M 1"};
    covariance.setOptions(options);
    covariance.preConstructedPCAStats(*InstancesDataset::createFrom(*iris, 0), matrixOf(true),
                                      statsOf(*iris, 4), false, true);
    covariance.setInputFormat(*iris);
    const auto first = Filter::useFilter(*iris, covariance);
    ASSERT_EQ(first->numAttributes(), 2);  // -M 1: one component whatever the variance
    EXPECT_NEAR(std::fabs(first->instance(50)->valueIndex(0)), 1.284825688858, 1e-9);
    EXPECT_NEAR(std::fabs(first->instance(149)->valueIndex(0)), 1.390188861948, 1e-9);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(PreConstructedPCATest, FromAHeaderWithSummaryAttributes) {
    // The statistics travel as labels with six decimals, so scores agree to about 1e-6.
    PreConstructedPCA pca;
    pca.preConstructedPCA(*withSummaries(*iris, 4), matrixOf(false), false, false);
    pca.setInputFormat(*iris);
    const auto scores = Filter::useFilter(*iris, pca);
    EXPECT_NEAR(std::fabs(scores->instance(50)->valueIndex(0)), 1.098102437614, 1e-5);

    // A class named like the end of another attribute's name keeps that attribute's summary.
    using A = AttributeProperties;
    auto widths = InstancesDataset::create(
        "w", {A::numeric("Petal.Width"), A::numeric("Sepal.Width"), A::numeric("Width")});
    for (double r = 0; r < 6; ++r) widths->add(*Instance::make(1.0, {r, std::fmod(r * 7, 5), r * r}));
    widths->setClassIndex(2);
    auto identity = std::make_shared<Matrix>(2, 2);
    identity->set(0, 0, 1);
    identity->set(1, 1, 1);
    identity->set(0, 1, 0.8);
    identity->set(1, 0, 0.8);
    PreConstructedPCA byName;
    byName.preConstructedPCA(*withSummaries(*widths, 3), identity, false, false);
    byName.setInputFormat(*widths);
    EXPECT_TRUE(byName.isConstructed());
    EXPECT_TRUE(alerts.empty());
    // r = 0.8: eigenvalues 1.8 and 0.2; 0.9 after the first, so both are kept by default, one with -R 0.85.
    auto eigen = *byName.eigenvalues();
    std::sort(eigen.begin(), eigen.end());
    EXPECT_NEAR(eigen[0], 0.2, 1e-12);
    EXPECT_NEAR(eigen[1], 1.8, 1e-12);
    EXPECT_EQ(byName.getOutputFormat()->numAttributes(), 3);
    PreConstructedPCA fewer;
    Strings r{"-R 0.85"};
    fewer.setOptions(r);
    fewer.preConstructedPCA(*withSummaries(*widths, 3), identity, false, false);
    fewer.setInputFormat(*widths);
    EXPECT_EQ(fewer.getOutputFormat()->numAttributes(), 2);
}

// The filter is a registered class, so a filtered learner names it and copies it: a copy carries the matrix,
// the headers and the statistics it was constructed with (it came back with "No matrix and/or header
// supplied!" and filtered nothing), and once set up its decomposition; the copies of a filtered naive Bayes
// predict as the original.
TEST_F(PreConstructedPCATest, CopiesCarryTheMatrixHeaderAndSetUp) {
    registerBigDataClasses();
    FilteredClassifier named;
    Strings options{"-F \"PreConstructedPCA -R 0.9 -M 3\"", "-W NaiveBayes"};
    named.setOptions(options);
    ASSERT_TRUE(dynamic_cast<PreConstructedPCA*>(named.getFilter().get()));
    EXPECT_EQ(named.getFilter()->getOptions(), (Strings{"-R 0.900000", "-A 5", "-M 3"}));
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;

    const struct {
        const char* name;
        bool covariance;
        Strings options;
        bool fromSummaries;
    } cases[] = {
        {"correlation", false, {}, false},
        {"covariance, one component", true, {"-covariance", "-M 1"}, false},
        {"from summary attributes", false, {"-R 0.99"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::expectConfigurationComesBack(
            [&] {
                auto pca = std::make_shared<PreConstructedPCA>();
                auto given = c.options;
                pca->setOptions(given);
                if (c.fromSummaries)
                    pca->preConstructedPCA(*withSummaries(*iris, 4), matrixOf(c.covariance), false, c.covariance);
                else
                    pca->preConstructedPCAStats(*InstancesDataset::createFrom(*iris, 0), matrixOf(c.covariance),
                                                statsOf(*iris, 4), false, c.covariance);
                auto learner = std::make_shared<FilteredClassifier>();
                learner->setFilter(pca);
                learner->setClassifier(AbstractClassifier::forName("NaiveBayes", {}));
                return learner;
            },
            *iris);
    }
}

TEST_F(PreConstructedPCATest, RefusalsAndLeftOutAttributes) {
    // A numeric attribute without its summary: the count check stops the set-up and rows are refused.
    auto header = withSummaries(*iris, 3);
    PreConstructedPCA short3;
    short3.preConstructedPCA(*header, matrixOf(false), false, false);
    EXPECT_TRUE(alerts.contains("PCA Error",
                                "Incorrect number of summary attributes - was expecting 4  but not found 3"));
    short3.setInputFormat(*iris);
    EXPECT_FALSE(short3.isConstructed());
    EXPECT_FALSE(short3.input(*iris->instance(0)));
    EXPECT_TRUE(alerts.contains("PCA Error Data!", "Principal components has not been performed yet!"));

    // A constant attribute is left out (its row and column too); a missing value counts as the mean.
    auto data = iris->copy();
    for (const auto& row : data->enumerateInstances()) row->setValue(1, 3.0);
    auto matrix = matrixOf(false);
    PreConstructedPCA constant;
    constant.preConstructedPCAStats(*InstancesDataset::createFrom(*data, 0), matrix, statsOf(*data, 4), false,
                                    false);
    constant.setInputFormat(*data);
    ASSERT_TRUE(constant.isConstructed());
    EXPECT_EQ(constant.eigenvalues()->size(), 3u);
    EXPECT_EQ(
        constant.toString().rfind("Attributes removed from the analysis (all missing values or constant "
                                  "values):\n\nSepal.Width \n\n",
                                  0),
        0u);
    auto means = Instance::make(1.0, {std::nan(""), 7.0, std::nan(""), std::nan(""), 1.0});
    means->setDataset(data.get());
    constant.input(*means);
    const auto row = constant.output();
    for (long c = 0; c + 1 < row->numAttributes(); ++c) EXPECT_NEAR(row->valueIndex(c), 0.0, 1e-12);

    // A matrix that does not fit the attributes.
    PreConstructedPCA wrong;
    wrong.preConstructedPCAStats(*InstancesDataset::createFrom(*iris, 0), std::make_shared<Matrix>(3, 3),
                                 statsOf(*iris, 4), false, false);
    wrong.setInputFormat(*iris);
    EXPECT_TRUE(
        alerts.contains("Missing Model Data!", "Matrix dimensions do not match number of attributes"));
    EXPECT_FALSE(wrong.isConstructed());

    PreConstructedPCA nothing;
    Strings missing{"-matrix /nonexistent/m.txt"};
    nothing.setOptions(missing);
    nothing.setInputFormat(*iris);
    EXPECT_TRUE(alerts.contains(
        "PCA Error", "The matrix file  /nonexistent/m.txt  does not seem to exist on the file system!"));
    EXPECT_TRUE(alerts.contains("No matrix and/or header supplied!", "No matrix and/or header supplied!"));
}

// Built from its two files inside a filtered learner, the filter gives the loaded header the class of the
// data it is set up for, and the class is the last value of every output row: the first set-up read the header
// before it had an input format, so the output had no class and naive Bayes, given rows without their class,
// crashed in the cross-validation.
TEST_F(PreConstructedPCATest, BuiltFromFilesItKeepsTheClassInsideAFilteredLearner) {
    registerBigDataClasses();
    testing::TempFolder folder;
    const auto matrix = matrixOf(false);
    std::string matrixText = "4 4\n";
    for (long i = 0; i < 4; ++i)
        for (long j = 0; j < 4; ++j) matrixText += fmt::format("{}{}", matrix->get(i, j), j == 3 ? "\n" : " ");
    const std::string header = folder.write("header.txt", withSummaries(*iris, 4)->toString());
    const std::string matrixFile = folder.write("matrix.txt", matrixText);

    PreConstructedPCA pca;
    Strings options{"-header " + header, "-matrix " + matrixFile};
    pca.setOptions(options);
    pca.setInputFormat(*InstancesDataset::createFrom(*iris, 0));
    ASSERT_TRUE(pca.isConstructed());
    const auto output = pca.getOutputFormat();
    ASSERT_EQ(output->classIndex(), output->numAttributes() - 1);
    EXPECT_EQ(output->classAttribute()->name(), "Species");
    ASSERT_TRUE(pca.input(*iris->instance(120)));
    EXPECT_EQ(pca.output()->classValue(), iris->instance(120)->classValue());

    auto learner = AbstractClassifier::forName(
        "FilteredClassifier", {"-F \"PreConstructedPCA -header " + header + " -matrix " + matrixFile + "\"",
                               "-W NaiveBayes"});
    ASSERT_TRUE(learner);
    alerts.clear();
    const std::string report = AbstractClassifier().runClassifier(*learner, iris->copy(), {"-x 10", "-s 1"});
    EXPECT_NE(report.find("Correctly Classified Observations"), std::string::npos) << report;
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
}

}  // namespace
}  // namespace norvatek
