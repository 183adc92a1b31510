/*
 * Trains, applies, prints and archives one decision or regression tree. Training works on row
 * positions: it shuffles them, holds out the first fold, turns the other rows into columns with
 * presorted row lists and hands these to Tree, which is then pruned and backfitted with the
 * held-out rows. The result sits in m_Tree, or in m_zeroR when the class is the only attribute,
 * and prediction and the model text use whichever is set. Both are cleared before training starts,
 * so a refused or stopped training leaves no model. A tree keeps its own copy of the settings, so
 * these must be in place before it is grown or decoded.
 */
#include "classifiers/trees/REPTree.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "classifiers/framework/ZeroR.h"
#include "classifiers/trees/Messages.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/Messages.h"
#include "platform/Random.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/ThreadGenerator.h"

#include <nlohmann/json.hpp>

namespace norvatek {

using platform::stringWithFormat;

REPTree::REPTree() = default;
REPTree::~REPTree() = default;

std::string REPTree::globalInfo() {
    return "Fast decision tree learner. Builds a decision/regression tree using information gain/variance and "
           "prunes it using reduced-error pruning (with backfitting).  Only sorts values for numeric attributes "
           "once. Missing values are dealt with by splitting the corresponding instances into pieces (i.e. as "
           "in C4.5).";
}

// ---- Training -----------------------------------------------------------------------------------------------

namespace {

// The grow set (the data rows at `grow`, in that order) as columns, with the row lists of the root: per
// attribute the rows with a known value (numeric attributes in increasing order of value) followed by the
// rows with a missing value.
TreeGrowData growData(const InstancesDataset& source, const std::vector<long>& grow, TreeRows& rows) {
    // Row numbers in the result are positions in `grow`, not in the dataset: with grow = {7, 2},
    // row 0 of each column is dataset row 7. Whoever goes back to the dataset has to map through
    // `grow` first.
    TreeGrowData data;
    const long attributes = source.numAttributes(), n = static_cast<long>(grow.size());
    data.classIndex = source.classIndex();
    data.nominalClass = source.classAttribute()->isNominal();
    data.numClasses = source.numClasses();
    data.nominal.resize(static_cast<std::size_t>(attributes));
    data.usable.resize(static_cast<std::size_t>(attributes));
    data.numValues.resize(static_cast<std::size_t>(attributes));
    data.values.assign(static_cast<std::size_t>(attributes), {});
    rows.indices.assign(static_cast<std::size_t>(attributes), {});
    rows.weights.assign(static_cast<std::size_t>(attributes), {});
    std::vector<double> weights(static_cast<std::size_t>(n));
    data.classValues.resize(static_cast<std::size_t>(n));
    for (long j = 0; j < attributes; ++j) {
        const auto& attribute = *source.attributeIndex(j);
        data.nominal[j] = attribute.isNominal();
        data.usable[j] = attribute.isNominal() || attribute.isNumeric();
        data.numValues[j] = attribute.isNominal() ? attribute.numValues() : 0;
        // The class has its own column in classValues. Its entries in values and in both row lists
        // stay empty, so code that walks the attributes must skip classIndex.
        if (j != data.classIndex) data.values[j].resize(static_cast<std::size_t>(n));
    }
    for (long r = 0; r < n; ++r) {
        const Instance& row = *source.instance(grow[r]);
        weights[r] = row.weight();
        const auto& values = row.toDoubleArray();
        for (long j = 0; j < attributes; ++j) {
            if (j == data.classIndex)
                data.classValues[r] = values[j];
            else
                data.values[j][r] = values[j];
        }
    }
    for (long j = 0; j < attributes; ++j) {
        if (j == data.classIndex) continue;
        std::vector<long> order;
        // A nominal attribute needs no sorting, so two passes keep the row order within the known
        // and within the missing values. For the values {1, NaN, 0} the order is 0, 2, 1.
        if (data.nominal[j]) {
            order.reserve(static_cast<std::size_t>(n));
            for (long r = 0; r < n; ++r)
                if (!std::isnan(data.values[j][r])) order.push_back(r);
            for (long r = 0; r < n; ++r)
                if (std::isnan(data.values[j][r])) order.push_back(r);
        } else {
            order = Utilities::sort(data.values[j]);
        }
        rows.weights[j].reserve(order.size());
        // Weights are stored in the order of the attribute's own row list, so entry i of
        // weights[j] belongs to entry i of indices[j]. Both lists must be reordered or split
        // together.
        for (long r : order) rows.weights[j].push_back(weights[r]);
        rows.indices[j] = std::move(order);
    }
    return data;
}

// Shuffles the positions: each changes place with one at or before it, so every order is equally likely.
void shuffle(std::vector<long>& positions) {
    // Runs from the end and draws from 0 to j inclusive, so a position may stay where it is. A
    // list of n positions uses n - 1 draws, and an empty or single-element list uses none, which
    // matters for later draws from the same generator.
    for (long j = static_cast<long>(positions.size()) - 1; j > 0; --j)
        std::swap(positions[j], positions[platform::random::nextBounded(static_cast<std::uint64_t>(j + 1))]);
}

// Orders the positions so that every fold of a cross-validation holds the classes in about the same
// proportions: rows of each class value gathered behind the first of it, then dealt out over the folds.
void stratify(std::vector<long>& positions, const InstancesDataset& data, long numFolds) {
    // With fewer than two folds the order is left as it was; the caller decides whether training
    // can go on.
    if (numFolds < 2) {
        platform::alert(datamsg::kErrorInTheData, datamsg::kFoldsGreaterThanOne);
        return;
    }
    const long n = static_cast<long>(positions.size()), c = data.classIndex();
    const auto classOf = [&](long k) { return data.instance(positions[k])->valueIndex(c); };
    // Each round swaps the rows of one class value forward behind its first row. For the classes a
    // b a b b a the first round gives a a a b b b and leaves index at 3, the first b; the loop's
    // ++index then makes that b the reference of the next round. The inner loop advances index
    // too, so the two steps belong together.
    for (long index = 1; index < n; ++index) {
        const double first = classOf(index - 1);
        for (long j = index; j < n; ++j)
            if (classOf(j) == first) std::swap(positions[index++], positions[j]);
    }
    std::vector<long> dealt;
    dealt.reserve(positions.size());
    // Fold by fold, takes every numFolds-th row of the gathered order. With a a a b b b and 3
    // folds the picks are 0 3, 1 4 and 2 5, one a and one b each. The folds lie one after the
    // other in the result, the larger ones first, and buildClassifier relies on this when it cuts
    // off the first.
    for (long start = 0; start < numFolds && start < n; ++start)
        for (long i = start; i < n; i += numFolds) dealt.push_back(positions[i]);
    positions = std::move(dealt);
}

// A numeric class whose squared deviations lie beyond the range of numbers (values near 1e300), or whose
// squares lose their digits below it (values near 1e-300): the tree's errors and its model text cannot hold
// them. Nothing for a nominal class.
const char* classOutOfRange(const InstancesDataset& data) {
    if (data.classAttribute()->isNominal()) return nullptr;
    const long c = data.classIndex();
    // lo and hi start as an empty range, so without a known class value hi stays below lo and the
    // test after the loop ends the check. The declaration order matters, because hi is computed
    // from lo.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo, weights = 0.0, sum = 0.0;
    for (const auto& row : data.enumerateInstances()) {
        const double y = row->valueIndex(c);
        if (std::isnan(y)) continue;
        lo = std::min(lo, y), hi = std::max(hi, y);
        weights += row->weight(), sum += row->weight() * y;
    }
    // A constant class has no deviations to measure and is accepted, however large or small its
    // value. This also covers data without class values, and so keeps the division below from
    // running on no rows.
    if (!(hi > lo)) return nullptr;
    const double mean = sum / weights;
    double squares = 0.0;
    for (const auto& row : data.enumerateInstances()) {
        const double y = row->valueIndex(c);
        if (!std::isnan(y)) squares += row->weight() * (y - mean) * (y - mean);
    }
    if (!std::isfinite(squares) || !std::isfinite(mean)) return treemsg::kClassTooLarge;
    const double range = hi - lo;
    // The bound is the smallest normal double divided by the machine epsilon, about 1e-292, which
    // leaves room for the full digits of a square. A range of 1e-150 squares to 1e-300 and is
    // refused; a range of 1e-140 squares to 1e-280 and passes.
    if (range * range < std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon())
        return treemsg::kClassTooSmall;
    return nullptr;
}

}  // namespace

void REPTree::buildClassifier(const InstancesDataset& given) {
    // The old model goes before the first check, so each early return below leaves the learner
    // without a model rather than with one from earlier data.
    m_zeroR.reset();
    m_Tree.reset();
    setTrainingFailed(false);
    if (given.classIndex() < 0) {
        platform::alert(datamsg::kErrorInTheData, datamsg::kClassIndexNegative);
        setTrainingFailed(true);
        return;
    }
    if (!takesClassOf(given, kNominalOrNumericClass, treemsg::kTreeErrorTitle)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // Has to come before any sums are formed for the tree, and also before the ZeroR fallback, so
    // an out-of-range class is refused whichever model would be built.
    if (const char* refusal = classOutOfRange(data)) {
        failTraining(treemsg::kTreeErrorTitle, stringWithFormat(refusal, data.classAttribute()->name()));
        return;
    }
    // A string or relational attribute is no split (its values are positions in a list): left out, with a word.
    usableAttributes(data, treemsg::kTreeErrorTitle);
    // One attribute means the class alone: there is nothing to split on, so ZeroR takes over and
    // m_Tree stays null.
    if (data.numAttributes() == 1) {
        m_zeroR = std::make_shared<ZeroR>();
        m_zeroR->buildClassifier(data);
        return;
    }
    // The rows with a class value, shuffled (and stratified for a nominal class); one fold is held out.
    // The shuffles draw from a generator seeded by the seed option, so equal data and options give equal trees.
    platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_Settings.seed));
    std::vector<long> rows;
    rows.reserve(static_cast<std::size_t>(data.numInstances()));
    // Rows without a class value must go here, because growAndPrune uses a nominal class value as
    // an array index and would spoil its sums with NaN for a numeric one.
    for (long r = 0; r < data.numInstances(); ++r)
        if (!data.instance(r)->isMissing(data.classIndex())) rows.push_back(r);
    shuffle(rows);
    if (data.classAttribute()->isNominal()) stratify(rows, data, m_Settings.numFolds);
    // Without pruning all rows are used for growing, and the limits on the number of folds below
    // do not apply.
    if (m_Settings.noPruning) {
        growAndPrune(data, rows, nullptr);
        return;
    }
    const long n = static_cast<long>(rows.size()), k = m_Settings.numFolds;
    // More folds than rows would leave some folds empty. With k between 2 and n, both the held-out
    // part and the grow part get at least one row; data without usable rows ends here too, since k
    // is then above n.
    if (k < 2 || k > n) {
        platform::alert(datamsg::kErrorInTheData, k < 2 ? datamsg::kFoldsAtLeastTwo : datamsg::kMoreFoldsThanInstances);
        setTrainingFailed(true);
        return;
    }
    // The size of the first fold, n / k rounded up: 10 rows in 3 folds hold out 4 and grow on 6.
    // It must equal the number of rows stratify deals to its first fold (positions 0, 3, 6 and 9
    // here), otherwise the held-out part would cut into the next fold.
    const long held = n / k + (n % k > 0 ? 1 : 0);
    const std::vector<long> prune(rows.begin(), rows.begin() + held);
    std::vector<long> grow(rows.begin() + held, rows.end());
    // Breaks up the fold order that stratify left in the remaining rows. It continues the random
    // sequence of the first shuffle, so adding, dropping or moving a shuffle changes the tree a
    // given seed produces.
    shuffle(grow);
    growAndPrune(data, grow, &prune);
}

// Brings two separate datasets into the form of the position-based overload. Nothing is shuffled
// or checked here: the caller's row order is kept, and the prune rows must have the same attribute
// layout as the grow set, since they are read under its header.
void REPTree::growAndPrune(const InstancesDataset& grow, const InstancesDataset* prune) {
    std::vector<long> growRows(static_cast<std::size_t>(grow.numInstances()));
    std::iota(growRows.begin(), growRows.end(), 0L);
    if (!prune) {
        growAndPrune(grow, growRows, nullptr);
        return;
    }
    // The prune set's rows after the grow set's, in one dataset with the grow set's header.
    auto both = grow.copy();
    for (const auto& row : prune->enumerateInstances()) both->add(*row);
    std::vector<long> pruneRows(static_cast<std::size_t>(prune->numInstances()));
    // Numbering continues after the grow rows: with 5 grow rows and 3 prune rows the prune
    // positions are 5, 6 and 7.
    std::iota(pruneRows.begin(), pruneRows.end(), grow.numInstances());
    growAndPrune(*both, growRows, &pruneRows);
}

// Does the actual training for all callers. Each row in `grow` needs a class value. The tree is
// built in a local pointer and stored in m_Tree as the last step, so an exception on the way
// leaves no half-built model.
void REPTree::growAndPrune(const InstancesDataset& data, const std::vector<long>& grow,
                           const std::vector<long>* prune) {
    m_zeroR.reset();
    m_Tree.reset();
    const bool nominalClass = data.classAttribute()->isNominal();
    TreeRows rows;
    const TreeGrowData columns = growData(data, grow, rows);
    std::vector<double> classProbs(static_cast<std::size_t>(columns.numClasses), 0.0);
    // The sums about the first class value: the variance of class values far from 0 keeps its digits.
    double s = 0.0, ss = 0.0, totalWeight = 0.0;
    // For the class values 1000001 and 1000003 with weight 1, the sums become s = 2 and ss = 4
    // instead of an ss of about 2e12, where small differences would be lost. The mean is recovered
    // as 1000001 + 2 / 2 = 1000002.
    const double origin = nominalClass || grow.empty() ? 0.0 : columns.classValues[0];
    for (std::size_t r = 0; r < grow.size(); ++r) {
        const double w = data.instance(grow[r])->weight();
        const double y = columns.classValues[r];
        totalWeight += w;
        if (nominalClass) {
            classProbs[static_cast<std::size_t>(y)] += w;
        } else {
            s += w * (y - origin);
            ss += w * (y - origin) * (y - origin);
        }
    }
    double initialVariance = 0.0;
    // With no rows or no weight the division is skipped, and the variance and the starting
    // prediction stay 0. For a numeric class the single entry of classProbs holds the mean; for a
    // nominal class the entries are weight sums, not yet probabilities.
    if (!nominalClass && totalWeight > 0.0) {
        initialVariance = Tree::singleVariance(s, ss, totalWeight) / totalWeight;
        classProbs[0] = origin + s / totalWeight;
    }

    // A constant copy shared by the nodes, so a setter called after training does not alter the
    // rules of a tree that already exists.
    auto settings = std::make_shared<const TreeSettings>(m_Settings);
    auto tree = std::make_unique<Tree>();
    try {
        // The variance limit is passed as an absolute number: a training variance of 4 with a
        // proportion of 0.001 gives 0.004. It is 0 for a nominal class. The row lists are moved
        // into the tree and must not be used afterwards.
        tree->buildTree(std::move(rows), columns, totalWeight, classProbs, InstancesDataset::createFrom(data, 0),
                        settings, m_Settings.minNum, initialVariance * m_Settings.minVarianceProp, 0,
                        m_Settings.maxDepth);
    } catch (const platform::StopRequestedError&) {
        // Only the status line is tidied up here. The exception goes on to the caller, and the
        // local tree is freed with it.
        platform::clearMessage(treemsg::kStopped);
        throw;
    }
    if (prune) {
        // All held-out rows have to be in the tree before pruning starts, because pruning judges
        // nodes by their errors on these rows. Backfitting comes last: it folds the same rows into
        // the leaf statistics, after which they could no longer serve as an independent test.
        for (long r : *prune) tree->insertHoldOutInstance(*data.instance(r), data.instance(r)->weight(), tree.get());
        tree->reducedErrorPrune();
        tree->backfitHoldOutSet();
    }
    // Numbers are given only now, since pruning can remove nodes.
    tree->numberNodes(1);
    m_Tree = std::move(tree);
}

std::optional<std::vector<double>> REPTree::distributionForInstance(const Instance& instance) {
    // At most one of the two models is set after training. With neither, the result is empty,
    // which callers must tell apart from a distribution.
    if (m_zeroR) return m_zeroR->distributionForInstance(instance);
    if (!m_Tree) return std::nullopt;
    return m_Tree->distributionForInstance(instance);
}

std::shared_ptr<REPTree> REPTree::clone() const {
    auto copy = std::make_shared<REPTree>();
    copy->m_Settings = m_Settings;
    copy->m_Debug = m_Debug;
    copy->m_DoNotCheckCapabilities = m_DoNotCheckCapabilities;
    // Sharing is enough for ZeroR, because retraining replaces the pointer and not the object. The
    // tree has a single owner and is therefore cloned.
    copy->m_zeroR = m_zeroR;  // never changed after training
    copy->m_Tree = m_Tree ? m_Tree->clone() : nullptr;
    copy->PRINTED_NODES = PRINTED_NODES;
    return copy;
}

// ---- Output -----------------------------------------------------------------------------------------------

std::optional<std::string> REPTree::toString() const {
    if (m_zeroR) return "No attributes other than class. Using ZeroR.\n\n " + m_zeroR->toString().value_or("");
    if (!m_Tree) return std::string(treemsg::kNoModel);
    std::string text;
    for (const char* line : treemsg::kModelHeader) text += std::string(line) + "\n";
    text += " " + m_Tree->toString(0, nullptr) + " \n";
    text += " \n";
    text += "Size of the tree : " + std::to_string(numNodes()) + "\n";
    return text;
}

std::string REPTree::graph() const {
    std::string body;
    // A missing tree raises an alert but still gives a well-formed graph with no nodes. A ZeroR
    // model takes this path too, as it has no tree to draw.
    if (!m_Tree)
        platform::alert(treemsg::kTreeErrorTitle, treemsg::kNoModel);
    else
        m_Tree->toGraph(body, 0, nullptr);
    return "digraph Tree {\n edge [style=bold]\n  " + body + "\n}\n";
}

std::string REPTree::toSource(const std::string& className) {
    if (!m_Tree) {
        platform::alert(treemsg::kTreeErrorTitle, treemsg::kNoModel);
        return {};
    }
    // The tree supplies two pieces of text: the statements that go inside classify, and the
    // definitions placed after that method. The generated p starts as NaN, which is what classify
    // returns if those statements assign nothing.
    const auto [call, definitions] = m_Tree->toSource(className, m_Tree.get(), *this);
    return stringWithFormat(
        "class %@ {\n\n  public static double classify(Object [] i)\n    throws Exception {\n\n    double p = "
        "Double.NaN;\n%@ return p;\n}\n %@}\n",
        className, call, definitions);
}

double REPTree::getMeasure(const std::string& name) const {
    const auto lower = [](std::string text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII text.
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Without a tree, also when ZeroR is in use, the size is 0 and no alert is shown.
    if (lower(name) == "measuretreesize") return static_cast<double>(numNodes());
    platform::alert(treemsg::kIllegalOption, stringWithFormat(treemsg::kMeasureNotSupported, name));
    return std::numeric_limits<double>::quiet_NaN();
}

// ---- Options and archive -----------------------------------------------------------------------------------

std::vector<Option> REPTree::listOptions() const {
    return {Option("\tSet minimum number of instances per leaf (default 2).", "M", 1,
                   "-M <minimum number of instances>"),
            Option("\tSet minimum numeric class variance proportion\n \tof train variance for split (default 1e-3).",
                   "V", 1, "-V <minimum variance for split>"),
            Option("\tNumber of folds for reduced error pruning (default 3).", "N", 1, "-N <number of folds>"),
            Option("\tSeed for random data shuffling (default 1).", "S", 1, "-S <seed>"),
            Option("\tNo pruning.", "P", 0, "-P"),
            Option("\tMaximum tree depth (default -1, no maximum)", "L", 1, "-L")};
}

void REPTree::setOptions(std::vector<std::string>& options) {
    const bool unchecked = takeCapabilityFlag(options);
    constexpr double kLargest = std::numeric_limits<double>::max();
    // Every value is checked before any is set: a refused option leaves the tree's settings as they were.
    TreeSettings settings = m_Settings;
    // An option that is absent goes back to its default, not to its present value: passing only
    // "-N 5" sets 5 folds and returns the minimum leaf weight to 2.
    settings.minNum = getNumberOption("M", options, 0.0, kLargest).value_or(2.0);
    settings.minVarianceProp = getNumberOption("V", options, 0.0, kLargest).value_or(0.001);
    // One fold passes here, but buildClassifier needs at least two when it prunes.
    settings.numFolds = getIntegerOption("N", options, 1, kMaxFolds).value_or(3);
    settings.seed = getIntegerOption("S", options, std::numeric_limits<long>::min(),
                                                std::numeric_limits<long>::max())
                        .value_or(1);
    settings.noPruning = Utilities::getFlag("P", options);
    settings.maxDepth = getIntegerOption("L", options, -1, std::numeric_limits<long>::max()).value_or(-1);
    settings.initialCount = getNumberOption("I", options, 0.0, kLargest).value_or(0.0);
    settings.spreadInitialCount = Utilities::getFlag("R", options);
    m_Settings = settings;
    m_DoNotCheckCapabilities = unchecked;
    // Has to follow all the reads above, which take their options out of the list; what is left at
    // this point is an option nobody knows.
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> REPTree::getOptions() const {
    std::vector<std::string> options{stringWithFormat("-M %lf", m_Settings.minNum),
                                     stringWithFormat("-V %lf", m_Settings.minVarianceProp),
                                     stringWithFormat("-N %ld", m_Settings.numFolds),
                                     stringWithFormat("-S %ld", m_Settings.seed),
                                     stringWithFormat("-L %ld", m_Settings.maxDepth)};
    // -P and -R carry no value, so they are written only when set, while the options with a value
    // are written in every case.
    if (m_Settings.noPruning) options.push_back("-P");
    options.push_back(stringWithFormat("-I %f", m_Settings.initialCount));
    if (m_Settings.spreadInitialCount) options.push_back("-R");
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(std::move(option));
    appendCapabilityFlag(options);
    return options;
}

namespace {

using platform::Json;

// The subtree as node records in pre-order, each naming its number of successors, so that the archive
// holds a flat list whatever the depth of the tree. The header is stored once, by the learner.
void appendRecords(const Tree& node, Json& records) {
    // The successor count is what lets the reader rebuild the shape from a flat list. A root with
    // two leaves gives three records with the counts 2, 0 and 0. Records must be appended before
    // those of their children, in successor order.
    Json record = Json::object();
    record["Attribute"] = node.m_Attribute;
    // A leaf has attribute -1 and no split point, so the key is left out there, as ClassProbs is
    // for nodes that hold none.
    if (node.m_Attribute >= 0) record["SplitPoint"] = node.m_SplitPoint;
    record["Successors"] = node.m_Successors.size();
    record["Prop"] = node.m_Prop;
    if (node.m_ClassProbs) record["ClassProbs"] = *node.m_ClassProbs;
    record["Distribution"] = node.m_Distribution;
    record["HoldOutDist"] = node.m_HoldOutDist;
    record["HoldOutError"] = node.m_HoldOutError;
    records.push_back(std::move(record));
    for (const auto& child : node.m_Successors) appendRecords(*child, records);
}

[[noreturn]] void damaged(const std::string& what = "a node that does not fit the tree or its header") {
    platform::KeyedUnarchiver::refuse("TreeNodes", "holds " + what);
}

std::vector<double> numbers(const Json& record, const char* key) {
    // A missing key, a value that is no array and an entry that is no number (null included) are
    // all refused. An empty array is accepted and gives an empty vector, so a caller that needs a
    // certain length must check it.
    const auto found = record.find(key);
    if (found == record.end() || !found->is_array()) damaged();
    std::vector<double> out;
    for (const auto& x : *found) {
        if (!x.is_number()) damaged();
        out.push_back(x.get<double>());
    }
    return out;
}

// How far a saved class probability may lie outside [0, 1]: the rounding of class weights summed from
// pieces of rows, as trees trained before those weights were kept at 0 or above hold it (-1.06e-16).
constexpr double kProbabilityRounding = 1e-9;

// The subtree whose root record is at `next`; `next` moves past its last record.
std::unique_ptr<Tree> treeFromRecords(const Json& records, std::size_t& next,
                                      const std::shared_ptr<InstancesDataset>& header,
                                      const std::shared_ptr<const TreeSettings>& settings) {
    // Reached with next at the end when a count promises more children than there are records, so
    // a cut-off list is refused instead of being read past its end.
    if (next >= records.size() || !records[next].is_object()) damaged();
    const Json& record = records[next++];
    auto node = std::make_unique<Tree>();
    node->m_Info = header;
    node->m_Settings = settings;
    // An absent key yields null, which fails the type tests below, so missing and wrongly typed
    // entries are handled alike.
    const auto attribute = record.value("Attribute", Json());
    const auto successors = record.value("Successors", Json());
    if (!attribute.is_number_integer() || !successors.is_number_unsigned()) damaged();
    node->m_Attribute = attribute.get<long>();
    const auto count = successors.get<std::size_t>();
    // A split must name an attribute of the header other than the class, and a node is a leaf
    // exactly when it has no successors. Attribute -1 with 2 successors is refused, and so is
    // attribute 3 with none.
    if (node->m_Attribute < -1 || node->m_Attribute >= header->numAttributes() ||
        node->m_Attribute == header->classIndex() || (node->m_Attribute == -1) != (count == 0))
        damaged();
    if (node->m_Attribute >= 0) {
        const auto split = record.value("SplitPoint", Json());
        if (!split.is_number()) damaged();
        node->m_SplitPoint = split.get<double>();
        const auto& splitAttribute = *header->attributeIndex(node->m_Attribute);
        // A nominal split has one branch for each value of the attribute, any other split has two.
        // A nominal attribute with 3 values thus needs a count of 3; a mismatch would leave values
        // without a branch.
        const std::size_t branches = splitAttribute.isNominal() ? static_cast<std::size_t>(splitAttribute.numValues()) : 2;
        if (count != branches) damaged();
        // A numeric split compares each value with its point (a nominal split has none).
        if (!splitAttribute.isNominal() && std::isnan(node->m_SplitPoint))
            damaged("a node whose \"SplitPoint\" is not a number");
    }
    node->m_Prop = numbers(record, "Prop");
    if (record.contains("ClassProbs")) {
        // What a leaf predicts: a distribution over the classes, or the one number of a numeric class.
        auto probs = numbers(record, "ClassProbs");
        const bool nominal = header->classAttribute()->isNominal();
        const std::size_t size = nominal ? static_cast<std::size_t>(header->numClasses()) : 1;
        double sum = 0.0;
        bool sound = probs.size() == size;
        // Refuses infinite and NaN entries for both kinds of class; the range test applies to a
        // nominal class only, since a numeric prediction may be any finite number. An entry of
        // -1e-16 passes, one of -0.01 does not.
        for (double p : probs) {
            sound = sound && std::isfinite(p) &&
                    (!nominal || (p >= -kProbabilityRounding && p <= 1.0 + kProbabilityRounding));
            sum += p;
        }
        // The sum is tested on the values as saved, before the clamping below changes them. Its
        // tolerance is wider than that of a single entry because the roundings of all classes add
        // up.
        if (!sound || (nominal && std::fabs(sum - 1.0) > 1e-6))
            damaged(nominal ? "a node whose \"ClassProbs\" are not probabilities of its classes summing to 1"
                            : "a node whose \"ClassProbs\" is not one finite number");
        // Trees saved before their class weights were kept from dropping below 0 hold a rounding beyond
        // [0, 1]: they are read as the probabilities they stand for.
        if (nominal)
            for (double& p : probs) p = std::clamp(p, 0.0, 1.0);
        node->m_ClassProbs = std::move(probs);
    }
    node->m_Distribution = numbers(record, "Distribution");
    node->m_HoldOutDist = numbers(record, "HoldOutDist");
    const auto error = record.value("HoldOutError", Json());
    if (!error.is_number()) damaged();
    node->m_HoldOutError = error.get<double>();
    // Each call reads a whole subtree and leaves next at the following sibling. For a root with
    // two leaves, next goes from 1 to 2 to 3, the length of the list.
    for (std::size_t b = 0; b < count; ++b)
        node->m_Successors.push_back(treeFromRecords(records, next, header, settings));
    return node;
}

}  // namespace

void REPTree::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDouble(m_Settings.minNum, "MinNum");
    coder.encodeDouble(m_Settings.minVarianceProp, "MinVarianceProp");
    coder.encodeInt(m_Settings.numFolds, "NumFolds");
    coder.encodeInt(m_Settings.seed, "Seed");
    coder.encodeBool(m_Settings.noPruning, "NoPruning");
    coder.encodeInt(m_Settings.maxDepth, "MaxDepth");
    coder.encodeDouble(m_Settings.initialCount, "InitialCount");
    coder.encodeBool(m_Settings.spreadInitialCount, "SpreadInitialCount");
    coder.encodeBool(m_Debug, "Debug");
    // The trained model: the fallback or the tree with the header it was grown on.
    if (m_zeroR) coder.encodeObject(m_zeroR.get(), "ZeroR");
    if (m_Tree) {
        // The header is needed to read the nodes back: attribute numbers, branch counts and class
        // sizes are checked against it.
        coder.encodeObject(m_Tree->m_Info.get(), "TreeHeader");
        Json records = Json::array();
        appendRecords(*m_Tree, records);
        coder.encodeJson(records, "TreeNodes");
    }
}

void REPTree::initWithCoder(platform::KeyedUnarchiver& coder) {
    // Everything returns to its starting state first, so a key missing from the archive means the
    // default and not a value left from earlier use.
    m_Settings = TreeSettings();
    m_zeroR.reset();
    m_Tree.reset();
    PRINTED_NODES = 0;
    if (coder.containsValueForKey("MinNum")) m_Settings.minNum = coder.decodeDouble("MinNum");
    if (coder.containsValueForKey("MinVarianceProp")) m_Settings.minVarianceProp = coder.decodeDouble("MinVarianceProp");
    if (coder.containsValueForKey("NumFolds")) m_Settings.numFolds = coder.decodeInt("NumFolds");
    if (coder.containsValueForKey("Seed")) m_Settings.seed = coder.decodeInt("Seed");
    if (coder.containsValueForKey("NoPruning")) m_Settings.noPruning = coder.decodeBool("NoPruning");
    if (coder.containsValueForKey("MaxDepth")) m_Settings.maxDepth = coder.decodeInt("MaxDepth");
    if (coder.containsValueForKey("InitialCount")) m_Settings.initialCount = coder.decodeDouble("InitialCount");
    if (coder.containsValueForKey("SpreadInitialCount"))
        m_Settings.spreadInitialCount = coder.decodeBool("SpreadInitialCount");
    if (coder.containsValueForKey("Debug")) m_Debug = coder.decodeBool("Debug");
    m_zeroR = coder.decodeObjectOfClass<ZeroR>("ZeroR");
    if (coder.containsValueForKey("TreeNodes")) {
        const auto header = coder.decodeObjectOfClass<InstancesDataset>("TreeHeader");
        const Json records = coder.decodeJson("TreeNodes");
        // The class index is tested before any node is read, because the node checks ask the
        // header for its class attribute.
        if (!header || header->classIndex() < 0 || !records.is_array()) damaged();
        std::size_t next = 0;
        // The settings must be decoded by now, since the tree receives a copy of them and would
        // otherwise keep the defaults.
        auto tree = treeFromRecords(records, next, header, std::make_shared<const TreeSettings>(m_Settings));
        // Records left over mean that the successor counts do not describe the whole list, so the
        // archive is refused rather than read in part.
        if (next != records.size()) damaged();
        // Node numbers are not archived and are given anew, starting at 1 as after training. The
        // tree is stored only once all checks have passed.
        tree->numberNodes(1);
        m_Tree = std::move(tree);
    }
}

}  // namespace norvatek
