// The reduced-error-pruning tree: options, fold sets, growing, pruning and backfitting against a step-by-step
// numpy reference, prediction with missing values, the text, graph and source forms, and root splits and
// training accuracy against scikit-learn trees (tests/fixtures/classifiers/make_reptree_fixtures.py).

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LocaleFree.h"
#include "classifiers/framework/DataInvariants.h"
#include "classifiers/trees/Messages.h"
#include "classifiers/trees/REPTree.h"
#include "classifiers/trees/TreeClasses.h"
#include "data/core/AttributeProperties.h"
#include "data/core/DataClasses.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "platform/Text.h"

using namespace norvatek;

namespace {

const double kQuietNaN = std::nan("");

std::string fixturePath(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/" + name;
}

// A CSV fixture with numeric attributes and the class last: nominal with the given labels, else numeric.
std::shared_ptr<InstancesDataset> loadCsv(const std::string& name, const std::vector<std::string>& labels = {}) {
    std::ifstream in(fixturePath(name));
    EXPECT_TRUE(in) << name;
    std::string line;
    std::getline(in, line);
    std::vector<std::shared_ptr<AttributeProperties>> attributes;
    std::stringstream header(line);
    for (std::string field; std::getline(header, field, ',');)
        attributes.push_back(field == "class" && !labels.empty() ? AttributeProperties::nominal(field, labels)
                                                                 : AttributeProperties::numeric(field));
    AttributeList list(attributes.begin(), attributes.end());
    auto data = InstancesDataset::create(name, list);
    data->setClassIndex(static_cast<long>(attributes.size()) - 1);
    while (std::getline(in, line)) {
        std::vector<double> values;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            if (values.size() + 1 == attributes.size() && !labels.empty())
                values.push_back(static_cast<double>(std::find(labels.begin(), labels.end(), field) - labels.begin()));
            else
                values.push_back(norvatek::testing::toDouble(field));
        }
        data->add(*Instance::make(1.0, values));
    }
    return data;
}

std::map<std::string, std::vector<double>> readExpectations() {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(fixturePath("reptree_reference.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, key;
        words >> kind >> key;
        for (double v; words >> v;) out[key].push_back(v);
    }
    return out;
}

// x numeric, g nominal (a, b, c), class nominal (yes, no) or numeric.
std::shared_ptr<InstancesDataset> xgDataset(bool nominalClass) {
    AttributeList list{AttributeProperties::numeric("x"), AttributeProperties::nominal("g", {"a", "b", "c"}),
                       nominalClass ? AttributeProperties::nominal("class", {"yes", "no"})
                                    : AttributeProperties::numeric("class")};
    auto data = InstancesDataset::create("xg", list);
    data->setClassIndex(2);
    return data;
}

std::vector<double> parseList(const std::string& text) {
    std::vector<double> out;
    std::istringstream words(text);
    for (std::string w; words >> w;) out.push_back(w == "none" ? kQuietNaN : norvatek::testing::toDouble(w));
    return out;
}

// Pre-order list of the nodes.
void preorder(const Tree& node, std::vector<const Tree*>& out) {
    out.push_back(&node);
    for (const auto& child : node.m_Successors) preorder(*child, out);
}

void expectNearEach(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-10 * std::max(1.0, std::fabs(want[i]))) << what << " " << i;
}

}  // namespace

TEST(REPTree, OptionsRoundTripAndRefusals) {
    platform::RecordingAlerts alerts;
    REPTree tree;
    EXPECT_EQ(tree.getOptions(), (std::vector<std::string>{"-M 2.000000", "-V 0.001000", "-N 3", "-S 1", "-L -1",
                                                           "-I 0.000000"}));
    tree.setMinVarianceProp(0.0005);
    tree.setMinNum(1.5);
    tree.setNoPruning(true);
    tree.setSpreadInitialCount(true);
    tree.setInitialCount(0.25);
    auto options = tree.getOptions();
    REPTree back;
    back.setOptions(options);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(back.getMinVarianceProp(), 0.0005);
    EXPECT_EQ(back.getMinNum(), 1.5);
    EXPECT_TRUE(back.getNoPruning());
    EXPECT_TRUE(back.getSpreadInitialCount());
    EXPECT_EQ(back.getInitialCount(), 0.25);
    EXPECT_EQ(back.getOptions(), tree.getOptions());
    // The framework's copy goes through the settings archive.
    registerTreeClasses();
    const auto copy = std::dynamic_pointer_cast<REPTree>(AbstractClassifier::makeCopy(tree));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getOptions(), tree.getOptions());

    // The debug flag is the base class's: this learner reports it as left over.
    tree.setDebug(true);
    options = tree.getOptions();
    EXPECT_EQ(options.back(), "-output-debug-info");
    back.setOptions(options);
    EXPECT_TRUE(alerts.contains("Conflicting Options Found!"));

    // One fold cannot hold a prune set out: the dataset's alert, no model, no crash.
    alerts.clear();
    REPTree oneFold;
    std::vector<std::string> n1{"-N 1"};
    oneFold.setOptions(n1);
    oneFold.buildClassifier(*loadCsv("iris.csv", {"setosa", "versicolor", "virginica"}));
    EXPECT_TRUE(alerts.contains("Error in the data", "Number of folds must be at least 2!"));
    EXPECT_EQ(oneFold.toString(), std::string(treemsg::kNoModel));
    EXPECT_EQ(oneFold.numNodes(), 0);
}

// The class weights of a split are summed by adding and taking away the pieces of rows whose x2 is missing:
// where no weight is left, the sum ended a rounding below 0, which made a leaf's probabilities -1.06e-16 and
// 1.0000000000000009, and the archive of the tree it trained was refused. A tree is a distribution at every
// node, and comes back from its archive predicting as it did; a saved tree holding such a rounding is read.
TEST(REPTree, ATreeGrownFromPiecesOfRowsComesBackFromItsArchive) {
    registerTreeClasses();
    registerDataClasses();
    const double m = kQuietNaN;
    const std::vector<std::array<double, 3>> rows{
        {11, m, 0},    {8, -0.6, 0},  {8, -0.4, 0}, {14, 0.2, 1},  {12, 1.9, 1},  {11, 0.6, 0},
        {10, 0.6, 0},  {14, -0.4, 1}, {6, 0.5, 0},  {9, 0.7, 1},   {11, 0.8, 1},  {7, 0.2, 0},
        {8, 0.6, 0},   {9, 0.8, 1},   {13, m, 1},   {8, 0.1, 0},   {8, -1.5, 0},  {7, -1, 0},
        {4, m, 0},     {14, m, 1},    {9, 1.3, 1},  {12, 1.1, 1},  {5, -0.8, 0},  {7, -0.9, 0},
        {7, 0, 1},     {11, m, 1},    {8, 0.3, 1},  {7, -0.4, 0},  {12, -0.9, 0}, {15, m, 1}};
    AttributeList list{AttributeProperties::numeric("x1"), AttributeProperties::numeric("x2"),
                       AttributeProperties::nominal("class", {"neg", "pos"})};
    auto data = InstancesDataset::create("pieces", list);
    data->setClassIndex(2);
    for (const auto& r : rows) data->add(*Instance::make(1.0, {r[0], r[1], r[2]}));
    REPTree tree;
    tree.buildClassifier(*data);
    std::vector<const Tree*> nodes;
    preorder(*tree.root(), nodes);
    for (const Tree* node : nodes)
        for (double p : node->m_ClassProbs.value_or(std::vector<double>{})) {
            EXPECT_GE(p, 0.0);
            EXPECT_LE(p, 1.0);
        }
    const auto copy = AbstractClassifier::makeCopy(tree);
    ASSERT_TRUE(copy);
    for (const auto& row : data->enumerateInstances())
        EXPECT_EQ(copy->distributionForInstance(*row), tree.distributionForInstance(*row));

    auto archive = platform::KeyedArchiver::archivedTree(tree);
    for (auto& object : archive["$objects"])
        if (object.contains("TreeNodes"))
            for (auto& node : object["TreeNodes"])
                if (node.contains("ClassProbs")) node["ClassProbs"] = {-1.06e-16, 1.0000000000000009};
    const auto saved =
        platform::KeyedUnarchiver::unarchiveWithData<AbstractClassifier>(platform::Json::to_cbor(archive));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->distributionForInstance(*data->instance(0)), (std::vector<double>{0.0, 1.0}));
}

TEST(REPTree, PruneSetIsTheFirstFold) {
    // 10 rows of a numeric class, 3 folds: 4 rows are held out, 6 grow the tree.
    auto data = xgDataset(false);
    for (int i = 0; i < 10; ++i) data->add(*Instance::make(1.0, {double(i), double(i % 2), double(i * i)}));
    REPTree tree;
    tree.setMaxDepth(0);
    tree.buildClassifier(*data);
    ASSERT_TRUE(tree.root());
    EXPECT_EQ(tree.root()->m_HoldOutDist[0], 4.0);
    EXPECT_EQ(tree.root()->m_Distribution[1], 6.0);
}

TEST(REPTree, GrowPruneAndBackfitMatchTheStepByStepReference) {
    std::ifstream in(fixturePath("reptree_nodes.txt"));
    ASSERT_TRUE(in);
    std::vector<std::vector<double>> rows;
    std::map<std::string, std::vector<std::string>> nodes;
    std::string line, current;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "row") {
            std::vector<double> r;
            for (std::string w; words >> w;)
                r.push_back(w == "?" ? kQuietNaN : norvatek::testing::toDouble(w));
            rows.push_back(r);
        } else if (kind == "tree") {
            words >> current;
        } else if (kind == "node") {
            nodes[current].push_back(line.substr(5));
        }
    }
    for (const std::string kind : {"nominal", "numeric"}) {
        SCOPED_TRACE(kind);
        const bool nominal = kind == "nominal";
        auto grow = xgDataset(nominal), prune = xgDataset(nominal);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            (i < 20 ? grow : prune)->add(*Instance::make(r[4], {r[0], r[1], nominal ? r[2] : r[3]}));
        }
        REPTree tree;
        tree.growAndPrune(*grow, prune.get());
        std::vector<const Tree*> got;
        preorder(*tree.root(), got);
        ASSERT_EQ(got.size(), nodes[kind].size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            // "attribute split | distribution | hold-out | error | probabilities | proportions"
            std::vector<std::string> parts;
            std::stringstream fields(nodes[kind][k]);
            for (std::string part; std::getline(fields, part, '|');) parts.push_back(part);
            const auto head = parseList(parts[0]);
            const Tree& node = *got[k];
            EXPECT_EQ(node.m_Attribute, static_cast<long>(head[0]));
            if (node.m_Attribute != -1 && !std::isnan(head[1])) {
                EXPECT_NEAR(node.m_SplitPoint, head[1], 1e-12);
            }
            expectNearEach(node.m_Distribution, parseList(parts[1]), "distribution");
            expectNearEach(node.m_HoldOutDist, parseList(parts[2]), "hold-out");
            EXPECT_NEAR(node.m_HoldOutError, parseList(parts[3])[0], 1e-9);
            const auto probs = parseList(parts[4]);
            if (std::isnan(probs[0]))
                EXPECT_FALSE(node.m_ClassProbs);
            else
                expectNearEach(node.m_ClassProbs.value_or(std::vector<double>{}), probs, "probabilities");
            expectNearEach(node.m_Prop, parseList(parts.size() > 5 ? parts[5] : ""), "proportions");
        }
        if (!nominal) {
            // A row reaching the branch of label c, which no growing row had, gets its parent's prediction.
            const auto parent = got[6]->m_ClassProbs;
            ASSERT_TRUE(parent);
            const auto row = Instance::make(1.0, {7.0, 2.0, kQuietNaN});
            row->setDataset(grow.get());
            EXPECT_EQ(tree.distributionForInstance(*row), parent);
        }
    }
}

TEST(REPTree, PruningAndPredictionEdgeCases) {
    // One row of class yes below 3 and three of class no above: a split with proportions 0.25 and 0.75.
    auto data = xgDataset(true);
    data->add(*Instance::make(1.0, {1.0, 0.0, 0.0}));
    for (int i = 0; i < 3; ++i) data->add(*Instance::make(1.0, {5.0, 0.0, 1.0}));
    REPTree tree;
    tree.setMinNum(1.0);
    tree.growAndPrune(*data, nullptr);
    ASSERT_EQ(tree.numNodes(), 3);
    EXPECT_EQ(tree.root()->m_Prop, (std::vector<double>{0.25, 0.75}));
    const auto missing = Instance::make(1.0, {kQuietNaN, 0.0, kQuietNaN});
    missing->setDataset(data.get());
    EXPECT_EQ(tree.distributionForInstance(*missing), (std::vector<double>{0.25, 0.75}));

    // An empty prune set reaches no node: every error is 0, equal errors prune, and the one leaf left
    // predicts from the growing statistics.
    auto empty = xgDataset(true);
    tree.growAndPrune(*data, empty.get());
    EXPECT_EQ(tree.numNodes(), 1);
    EXPECT_EQ(tree.distributionForInstance(*missing), (std::vector<double>{0.25, 0.75}));

    // Depth limits and the class-only fallback.
    const auto iris = loadCsv("iris.csv", {"setosa", "versicolor", "virginica"});
    for (const auto& [depth, nodes] : std::vector<std::pair<long, long>>{{0, 1}, {1, 3}}) {
        REPTree limited;
        limited.setNoPruning(true);
        limited.setMaxDepth(depth);
        limited.buildClassifier(*iris);
        EXPECT_EQ(limited.numNodes(), nodes) << depth;
    }
    platform::RecordingAlerts alerts;
    auto classOnly = InstancesDataset::create("c", {AttributeProperties::nominal("class", {"yes", "no"})});
    classOnly->setClassIndex(0);
    classOnly->add(*Instance::make(1.0, {1.0}));
    REPTree fallback;
    fallback.buildClassifier(*classOnly);
    EXPECT_EQ(fallback.toString()->rfind("No attributes other than class. Using ZeroR.\n\n ", 0), 0u);
    fallback.graph();
    EXPECT_TRUE(alerts.contains("Regression Tree Error", "Regression Tree: No model built yet."));
    EXPECT_TRUE(std::isnan(fallback.getMeasure("foo")));
    EXPECT_TRUE(alerts.contains("Illegal option", "foo not supported (REPTree)"));
    EXPECT_EQ(tree.getMeasure("MEASURETREESIZE"), 1.0);
}

TEST(REPTree, TextGraphAndSource) {
    // A leaf of class yes grown on 12 (2 not yes) and held out on 5 (1 misclassified).
    auto header = xgDataset(true);
    Tree leaf;
    leaf.m_Info = header;
    leaf.m_Distribution = {10, 2};
    leaf.m_HoldOutDist = {4, 1};
    leaf.m_ClassProbs = std::vector<double>{10.0 / 12, 2.0 / 12};
    EXPECT_EQ(leaf.leafString(nullptr), " : yes (12/2) [5/1]");

    // Two splits: x at 2.125, then g (its labels with a quote and a tab) below it.
    AttributeList list{AttributeProperties::numeric("x"), AttributeProperties::nominal("g", {"q\"1", "t\t2"}),
                       AttributeProperties::nominal("class", {"yes", "no"})};
    auto data = InstancesDataset::create("xg", list);
    data->setClassIndex(2);
    for (const auto& r : std::vector<std::vector<double>>{{2, 0, 0}, {2, 0, 0}, {2, 1, 1}, {2, 1, 1}, {2.25, 0, 1},
                                                          {3, 0, 1}, {3, 1, 1}})
        data->add(*Instance::make(1.0, r));
    REPTree tree;
    tree.setMinNum(1.0);
    tree.growAndPrune(*data, nullptr);
    ASSERT_EQ(tree.numNodes(), 5);
    const std::string text = *tree.toString();
    std::vector<std::string> lines;
    std::stringstream split(text);
    for (std::string l; std::getline(split, l);) lines.push_back(l);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(lines[i], treemsg::kModelHeader[i]);
    EXPECT_EQ(text.substr(text.find(" =================\n") + 19),
              " \nx < 2.13\n|   g = q\"1 : yes (2/0) [0/0]\n|   g = t\t2 : no (2/0) [0/0]\nx >= 2.13 : no (3/0) "
              "[0/0] \n \nSize of the tree : 5\n");

    EXPECT_EQ(tree.graph(),
              "digraph Tree {\n edge [style=bold]\n  N1 [label=\"1:x\"]\nN1 ->N2[label=\" < 2.13\"]\nN2 "
              "[label=\"2:g\"]\nN2 ->N3[label=\" = q\\\"1\"]\nN3 [label=\"3 : yes (2/0) [0/0]\"shape=box]\nN2 "
              "->N4[label=\" = t\\t2\"]\nN4 [label=\"4 : no (2/0) [0/0]\"shape=box]\nN1 ->N5[label=\" >= "
              "2.13\"]\nN5 [label=\"5 : no (3/0) [0/0]\"shape=box]\n\n}\n");

    tree.resetID();
    EXPECT_EQ(tree.toSource("Rules"),
              "class Rules {\n\n  public static double classify(Object [] i)\n    throws Exception {\n\n    double p "
              "= Double.NaN;\n    p = Rules.N1(i);\n return p;\n}\n   static double N1(Object []i) {\n    double p = "
              "Double.NaN;\n    /* x */\n    if (i[0] == null) {\n      p = 1;\n    } else if (((Double) "
              "i[0]).doubleValue() < 2.125) {\n      p = Rules.N3(i);\n    } else if (true) {\n      p = 1;\n    "
              "}\n    return p;\n  }\n  static double N3(Object []i) {\n    double p = Double.NaN;\n    /* g */\n    "
              "if (i[1] == null) {\n      p = 0;\n    } else if (i[1].equals(\"q\\\"1\")) {\n      p = 0;\n    } "
              "else if (i[1].equals(\"t\t2\")) {\n      p = 1;\n    }\n    return p;\n  }\n}\n");
}

TEST(REPTree, RootSplitsAndAccuracyMatchScikitLearnTrees) {
    const auto expect = readExpectations();
    platform::random::seed(3);
    struct Case {
        std::string file, key;
        std::vector<std::string> labels;
    };
    for (const Case& c : std::vector<Case>{{"breast_cancer.csv", "bc_root", {"malignant", "benign"}}, {"diabetes.csv", "diabetes_root", {}}}) {
        SCOPED_TRACE(c.file);
        REPTree tree;
        tree.setNoPruning(true);
        tree.buildClassifier(*loadCsv(c.file, c.labels));
        // scikit-learn thresholds lie between float32 copies of the values.
        EXPECT_EQ(tree.root()->m_Attribute, static_cast<long>(expect.at(c.key)[0]));
        EXPECT_NEAR(tree.root()->m_SplitPoint, expect.at(c.key)[1], 1e-5 * std::fabs(expect.at(c.key)[1]));
    }
    const auto iris = loadCsv("iris.csv", {"setosa", "versicolor", "virginica"});
    REPTree full;
    full.setNoPruning(true);
    full.setMinNum(1.0);
    full.buildClassifier(*iris);
    long correct = 0;
    for (const auto& row : iris->enumerateInstances()) correct += full.classifyInstance(*row) == row->valueIndex(4);
    EXPECT_EQ(static_cast<double>(correct) / iris->numInstances(), expect.at("iris_full_accuracy")[0]);
}

// A regression tree of mtcars scaled by 10^k is the tree of mtcars with its values scaled: the split search
// started from the largest single-precision number (no variance of values beyond 1e19 was below it) and a
// split had to reduce the squared error by an absolute 1e-8 (none did at 1e-10), so the scaled data grew a
// single leaf. Splits of equal merit (one partition through two attributes) and prunings of equal error are
// decided alike at every scale. A class whose squared deviations leave the range of numbers is refused.
TEST(REPTree, ClassValuesCountedFromAnOriginGrowTheSameTree) {
    // The split of a numeric class is chosen by the variance in its branches, which does not change when a
    // constant is added to the class: the tree is the same, its predictions moved by the constant. The
    // variances came from the sum of squares less the squared sum over the weight, which for mpg counted
    // from 1e8 was rounding alone, and chose other splits.
    auto base = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/filters/mtcars.csv");
    ASSERT_TRUE(base);
    base->setClassIndex(0);
    REPTree plain;
    plain.buildClassifier(*base);
    for (const double origin : {1e4, 1e8, 1e10}) {
        SCOPED_TRACE(origin);
        auto moved = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/filters/mtcars.csv");
        moved->setClassIndex(0);
        for (long i = 0; i < moved->numInstances(); ++i)
            moved->instance(i)->setValue(0, moved->instance(i)->valueIndex(0) + origin);
        REPTree tree;
        tree.buildClassifier(*moved);
        for (long i = 0; i < base->numInstances(); ++i)
            EXPECT_NEAR(tree.classifyInstance(*moved->instance(i)) - origin, plain.classifyInstance(*base->instance(i)),
                        1e-9 + 1e-14 * origin)
                << "row " << i;
    }
}

TEST(REPTree, ScaledDataGrowsTheScaledTreeOrIsRefusedNamingTheScale) {
    registerTreeClasses();  // the scaled trees are copied through their archives
    auto mtcars = DataSourcesConverters::read(std::string(NORVATEK_FIXTURES_DIR) + "/filters/mtcars.csv");
    ASSERT_TRUE(mtcars);
    mtcars->setClassIndex(0);
    norvatek::testing::expectRescaledOrRefused("REPTree", [](const InstancesDataset&) { return std::make_shared<REPTree>(); }, *mtcars);
    const struct {
        int power;
        const char* refusal;
    } cases[] = {{300, treemsg::kClassTooLarge}, {-300, treemsg::kClassTooSmall}};
    for (const auto& c : cases) {
        platform::RecordingAlerts alerts;
        REPTree tree;
        tree.buildClassifier(*norvatek::testing::scaledData(*mtcars, c.power));
        EXPECT_TRUE(tree.trainingFailed());
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().informativeText, platform::stringWithFormat(c.refusal, "mpg"));
    }
}
