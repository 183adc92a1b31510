/*
 * Trains a two-class logistic model by coordinate descent under a Gaussian or Laplacian prior, and
 * classifies rows with it. Training copies the data with an intercept column in front, stores it
 * by column, settles the hyperparameter, then alternates sweeps and the stopping test until the
 * margins settle or the sweep limit is reached. The margins in m_R are shared state: they start at
 * 0 with the coefficients and move with each step, so the two must change together. Prediction
 * passes a row through the filter kept from training and pairs its values with coefficients one
 * position further on.
 */
#include "classifiers/bayes/BayesianLogisticRegression.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "classifiers/bayes/Messages.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "filters/Filter.h"
#include "filters/NormalizeAttribute.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

namespace norvatek {

using platform::stringWithFormat;

BayesianLogisticRegression::BayesianLogisticRegression() = default;
BayesianLogisticRegression::~BayesianLogisticRegression() = default;

// ---- Tags -----------------------------------------------------------------------------------------------------

namespace {

std::shared_ptr<const TagSet> makeTags(std::initializer_list<std::pair<long, const char*>> entries) {
    auto set = std::make_shared<TagSet>();
    for (const auto& [id, readable] : entries) (*set)[id] = std::make_shared<Tag>(id, readable);
    return set;
}

// A selection over this table (or an equal copy of it): the selected ID; nothing otherwise.
std::optional<long> selectedID(const SelectedTag& selection, const TagSet& table) {
    const auto& tags = selection.getTags();
    // Equal sizes, plus each id of the selection being found in the table, make the two key sets
    // identical, so no check in the other direction is needed.
    if (!tags || tags->size() != table.size()) return std::nullopt;
    for (const auto& [id, tag] : *tags)
        if (!table.count(id) || table.at(id)->getReadable() != tag->getReadable()) return std::nullopt;
    const auto selected = selection.getSelectedTag();
    if (!selected) return std::nullopt;
    return selected->getID();
}

}  // namespace

const std::shared_ptr<const TagSet>& BayesianLogisticRegression::TAGS_PRIOR() {
    // Built on the first call and shared from then on, so selections made by the getter point to
    // the same table.
    static const auto tags = makeTags({{GAUSSIAN, "Gaussian"}, {LAPLACIAN, "Laplacian"}});
    return tags;
}

const std::shared_ptr<const TagSet>& BayesianLogisticRegression::TAGS_HYPER_METHOD() {
    static const auto tags =
        makeTags({{NORM_BASED, "Norm-based"}, {CV_BASED, "CV-based"}, {SPECIFIC_VALUE, "Specific Value"}});
    return tags;
}

void BayesianLogisticRegression::setHyperparameterSelectionID(long id) {
    // The range test takes the ids to be consecutive, from NORM_BASED up to SPECIFIC_VALUE. A
    // refused id leaves the earlier selection in place.
    if (id < NORM_BASED || id > SPECIFIC_VALUE) {
        platform::alert(blrmsg::kErrorTitle, blrmsg::kWrongSelection);
        return;
    }
    m_HyperparameterSelection = id;
}

void BayesianLogisticRegression::setHyperparameterSelection(const SelectedTag& selection) {
    // A selection made over a different table is ignored without an alert; only an id outside the
    // range raises one.
    if (const auto id = selectedID(selection, *TAGS_HYPER_METHOD())) setHyperparameterSelectionID(*id);
}

SelectedTag BayesianLogisticRegression::getHyperparameterSelection() const {
    SelectedTag tag;
    tag.selectedTag(m_HyperparameterSelection, TAGS_HYPER_METHOD());
    return tag;
}

void BayesianLogisticRegression::setPriorClassID(long id) {
    if (id != GAUSSIAN && id != LAPLACIAN) {
        platform::alert(blrmsg::kErrorTitle, blrmsg::kWrongPrior);
        return;
    }
    m_PriorClass = id;
}

void BayesianLogisticRegression::setPriorClass(const SelectedTag& selection) {
    if (const auto id = selectedID(selection, *TAGS_PRIOR())) setPriorClassID(*id);
}

SelectedTag BayesianLogisticRegression::getPriorClass() const {
    SelectedTag tag;
    tag.selectedTag(m_PriorClass, TAGS_PRIOR());
    return tag;
}

// ---- Training -------------------------------------------------------------------------------------------------

void BayesianLogisticRegression::reset() {
    // The coefficients are not cleared here: m_Trained is what keeps prediction from using old
    // ones, and initialize assigns them afresh.
    m_Trained = false;
    m_Filter.reset();
    m_Instances.reset();
    m_Prior.reset();
    m_Columns.clear();
    m_Y.clear();
}

void BayesianLogisticRegression::appendDebug(const std::string& text) {
    if (m_Debug && m_outputResults) *m_outputResults += text;
}

// Picks a name for the intercept column that the header does not use yet. A first attribute "age"
// gives "(intercept)", a first attribute "(intercept)" gives "(intercept)0", and "(intercept)4"
// gives "(intercept)5", before the search for a free name moves further.
std::string BayesianLogisticRegression::interceptName(const InstancesDataset& header) {
    const std::string base = "(intercept)";
    const std::string first = header.attributeIndex(0)->name();
    long next = -1;  // "(intercept)" itself
    if (first.rfind(base, 0) == 0) {
        const std::string rest = first.substr(first.find(')') + 1);
        // The base ends at the first closing bracket, so rest is what follows it. Text that is not
        // a number reads as 0 and gives 1.
        next = rest.empty() ? 0 : std::strtol(rest.c_str(), nullptr, 10) + 1;
    }
    const auto nameOf = [&](long k) { return k < 0 ? base : base + std::to_string(k); };
    // A column of that name elsewhere in the data would make the insertion fail: take the next free name.
    while (header.attributeName(nameOf(next))) ++next;
    return nameOf(next);
}

// Prepares all that the sweeps read. The order matters: the hyperparameter rules need the copy,
// the columns and the count of left-out attributes, and the zeroed working vectors need the final
// number of columns. False means the values were too large to work with.
bool BayesianLogisticRegression::initialize(const InstancesDataset& data) {
    m_Change = 0.0;
    const InstancesDataset* source = &data;
    // Declared outside the branch because source may point to it until the rows have been copied.
    std::shared_ptr<InstancesDataset> normalised;
    if (m_NormalizeData) {
        // Kept as a member so that score can put new rows through the same normalisation as the
        // training rows.
        m_Filter = std::make_shared<NormalizeAttribute>();
        m_Filter->setInputFormat(data);
        normalised = Filter::useFilter(data, *m_Filter);
        source = normalised.get();
    }
    // The training copy with the intercept column in front: the header gets it first, then each row is made
    // once with 1.0 before its values (rather than every row copied and then widened).
    auto copy = InstancesDataset::createFrom(*source, source->numInstances());
    // From here on, attribute a of the source is column a + 1 of the copy.
    copy->insertAttributeAt(*AttributeProperties::numeric(interceptName(*source)), 0);
    // A string or relational attribute (its values are positions in a list) is 0 in every row: its
    // coefficient stays 0 and it plays no part, the norms of the rows included.
    std::vector<long> leftOut;
    for (long a = 0; a < source->numAttributes(); ++a) {
        const auto& attribute = *source->attributeIndex(a);
        // Positions are stored already shifted for the widened rows. The class is exempt, since
        // zeroing it would destroy the labels read into m_Y.
        if (a != source->classIndex() && !attribute.isNumeric() && !attribute.isNominal()) leftOut.push_back(a + 1);
    }
    m_LeftOutAttributes = static_cast<long>(leftOut.size());
    for (const auto& row : source->enumerateInstances()) {
        std::vector<double> values;
        values.reserve(row->toDoubleArray().size() + 1);
        values.push_back(1.0);
        values.insert(values.end(), row->toDoubleArray().begin(), row->toDoubleArray().end());
        for (const long k : leftOut) values[static_cast<std::size_t>(k)] = 0.0;
        copy->addOwned(Instance::make(row->weight(), std::move(values)));
    }
    m_Instances = std::move(copy);
    // Read from the widened copy, so it counts the intercept column; score relies on this when it
    // compares it with k + 1.
    m_ClassIndex = m_Instances->classIndex();
    m_iterationCounter = 0;
    m_StoppedAtLimit = false;

    // Columns for the sweeps; missing values count as absent.
    const long d = m_Instances->numAttributes(), n = m_Instances->numInstances();
    // One vector per attribute, because a sweep visits all rows for one coefficient at a time. The
    // class keeps an empty vector so that column and coefficient indices stay aligned.
    m_Columns.assign(static_cast<std::size_t>(d), {});
    m_Y.resize(static_cast<std::size_t>(n));
    bool missing = false;
    for (long j = 0; j < d; ++j)
        if (j != m_ClassIndex) m_Columns[j].resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        const auto& values = m_Instances->instance(i)->toDoubleArray();
        m_Y[i] = classSgn(values[m_ClassIndex]);
        for (long j = 0; j < d; ++j) {
            if (j == m_ClassIndex) continue;
            const bool absent = std::isnan(values[j]);
            missing = missing || absent;
            // A 0 adds nothing to a margin, which matches score, where a missing value is skipped.
            m_Columns[j][i] = absent ? 0.0 : values[j];
        }
    }
    if (missing) platform::alert(blrmsg::kErrorTitle, blrmsg::kMissingValuesAbsent);
    // The hyperparameter rules and the sweeps sum squares of the values: values whose squares leave the range
    // of numbers give coefficients of no meaning (infinite sums, then NaN), so such data are refused by name.
    double squares = 0.0, largest = 0.0;
    long widest = -1;
    for (long j = 0; j < d; ++j) {
        if (j == m_ClassIndex) continue;
        for (const double x : m_Columns[j]) {
            // The running sum can overflow even when the single squares do not. A value of 1e200
            // is enough alone: its square, 1e400, is beyond the range of a double and becomes
            // infinite.
            squares += x * x;
            if (std::fabs(x) > largest) {
                largest = std::fabs(x);
                widest = j;
            }
        }
    }
    if (!std::isfinite(squares) && widest >= 0) {
        platform::alert(blrmsg::kErrorTitle, stringWithFormat(blrmsg::kValuesOutOfRange,
                                                              m_Instances->attributeIndex(widest)->name(),
                                                              fmt::format("{:.3g}", largest)));
        return false;
    }

    // With SPECIFIC_VALUE neither branch runs and the value set beforehand stays. The other two
    // methods overwrite it.
    if (m_HyperparameterSelection == CV_BASED) {
        m_HyperparameterValue = CVBasedHyperparameter();
        appendDebug(stringWithFormat("CV-based Hyperparameter: %lf", m_HyperparameterValue));
    } else if (m_HyperparameterSelection == NORM_BASED) {
        m_HyperparameterValue = normBasedHyperParameter();
        appendDebug(stringWithFormat("Norm-based Hyperparameter: %lf", m_HyperparameterValue));
    }
    // Coefficients of 0 and margins of 0 agree with each other; starting from other coefficients
    // would require computing m_R from them first.
    m_BetaVector.assign(static_cast<std::size_t>(d), 0.0);
    m_DeltaBeta.assign(static_cast<std::size_t>(d), 0.0);
    m_DeltaUpdate.assign(static_cast<std::size_t>(d), 0.0);
    // The first step of a coefficient is limited to between -1 and 1; sweep then adapts this limit
    // separately for each one.
    m_Delta.assign(static_cast<std::size_t>(d), 1.0);
    m_Hyperparameters.assign(static_cast<std::size_t>(d), m_HyperparameterValue);
    m_R.assign(static_cast<std::size_t>(n), 0.0);
    m_DeltaR.assign(static_cast<std::size_t>(n), 0.0);
    if (m_PriorClass == GAUSSIAN)
        m_Prior = std::make_shared<GaussianPriorImpl>();
    else
        m_Prior = std::make_shared<LaplacePriorImpl>();
    return true;
}

// Class value 0 against one other: a class of any other kind or number of values is refused.
bool BayesianLogisticRegression::classIsBinary(const InstancesDataset& data) {
    const auto classAttribute = data.classAttribute();
    // Data without a class attribute pass this test and are left to the class check that follows
    // in buildClassifier.
    if (!classAttribute || (classAttribute->isNominal() && classAttribute->numValues() == 2)) return true;
    platform::alert(blrmsg::kErrorTitle,
                    classAttribute->isNominal()
                        ? stringWithFormat(blrmsg::kTwoClassesOnly, classAttribute->name(), classAttribute->numValues())
                        : stringWithFormat(blrmsg::kNominalClassOnly, classAttribute->name()));
    return false;
}

// Discards the old model, checks the class, prepares the data and sweeps until told to stop.
// m_Trained is set last, so leaving early by a refusal or an exception leaves a model that does
// not predict.
void BayesianLogisticRegression::buildClassifier(const InstancesDataset& given) {
    reset();
    setTrainingFailed(!classIsBinary(given));
    if (trainingFailed() || !takesClassOf(given, kNominalClass, blrmsg::kErrorTitle)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    usableAttributes(data, blrmsg::kErrorTitle);
    if (!initialize(data)) {
        // By now initialize may have set the filter and the training copy, so these are dropped
        // again with the rest.
        reset();
        m_BetaVector.clear();
        setTrainingFailed(true);
        return;
    }
    do {
        // Asked once before each sweep, so a stop request takes effect between sweeps and leaves
        // no half-trained model in use.
        if (platform::pollStopRequest()) {
            reset();
            throw platform::StopRequestedError();
        }
        sweep();
    } while (!stoppingCriterion());
    // Computed once from the final coefficients; toString reports these figures.
    m_Prior->computelogLikelihood(m_BetaVector, m_Columns, m_Y);
    m_Prior->computePenalty(m_BetaVector, m_Hyperparameters);
    m_Prior->m_Instances = m_Instances;
    m_Prior->R = m_R;
    m_Trained = true;
}

// One pass over the coefficients. Each gets a proposed step from the prior, the step is cut to the
// coefficient's limit, and the margins are updated at once, so the next coefficient already works
// with the result.
void BayesianLogisticRegression::sweep() {
    // Needed to measure the net movement of the margins at the end; m_R itself is changed in
    // place.
    const std::vector<double> before = m_R;
    const long d = static_cast<long>(m_BetaVector.size());
    for (long j = 0; j < d; ++j) {
        if (j == m_ClassIndex) continue;
        const auto& column = m_Columns[j];
        m_DeltaUpdate[j] = m_Prior->update(column, m_Y, m_BetaVector[j], m_Hyperparameters[j], m_R, m_Delta[j]);
        // With a limit of 1, a proposal of 3 is cut to 1 and the next limit is max(2, 0.5) = 2. A
        // proposal of 0.1 is taken whole and the limit shrinks to max(0.2, 0.5) = 0.5. So the
        // limit grows while steps are large and at most halves per sweep.
        m_DeltaBeta[j] = std::min(std::max(-m_Delta[j], m_DeltaUpdate[j]), m_Delta[j]);
        for (std::size_t i = 0; i < column.size(); ++i) {
            if (column[i] == 0.0) continue;
            // A margin is the row's weighted sum times its class sign, so the change carries m_Y
            // too.
            m_DeltaR[i] = column[i] * m_DeltaBeta[j] * m_Y[i];
            m_R[i] += m_DeltaR[i];
        }
        m_BetaVector[j] += m_DeltaBeta[j];
        m_Delta[j] = std::max(2.0 * std::fabs(m_DeltaBeta[j]), m_Delta[j] / 2.0);
    }
    m_SweepChange = 0.0;
    // Taken per row over the whole sweep: movements by different coefficients that cancel out in a
    // row do not count.
    for (std::size_t i = 0; i < m_R.size(); ++i) m_SweepChange += std::fabs(m_R[i] - before[i]);
}

bool BayesianLogisticRegression::stoppingCriterion() {
    // Converged when the sweep moved the margins little relative to their size. (DeltaR holds, per row, only
    // the change of the last coefficient that touched it, so comparing its sum from one sweep to the next
    // would stop as soon as that coefficient rests, long before the others have converged.)
    double sumR = 1.0, sumDelta = 0.0;
    for (double r : m_R) sumR += std::fabs(r);
    for (double dr : m_DeltaR) sumDelta += std::fabs(dr);
    const double ratio = m_SweepChange / sumR;
    appendDebug(stringWithFormat(" %lf <= %lf", ratio, m_Tolerance));
    // A NaN ratio compares false, so only the sweep limit ends such a run.
    const bool converged = ratio <= m_Tolerance;
    const bool stop = converged || m_iterationCounter >= m_maxIterations;
    // A run that converges just as it reaches the limit counts as converged.
    m_StoppedAtLimit = stop && !converged;
    m_LastRatio = ratio;
    ++m_iterationCounter;
    m_Change = sumDelta;
    return stop;
}

double BayesianLogisticRegression::normBasedHyperParameter() const {
    // The attributes left out (all 0) are not counted.
    const double d = static_cast<double>(m_Instances->numAttributes() - m_LeftOutAttributes);
    const double n = static_cast<double>(m_Instances->numInstances());
    double S = 0.0;
    for (const auto& column : m_Columns)
        for (double x : column) S += x * x;
    // The number of columns divided by the mean squared length of a row. The intercept's ones
    // count in S; the class column is empty and adds nothing, but it is counted in d. With
    // intercept, one input and class, and two rows with inputs 1 and 3, S is 1 + 1 + 1 + 9 = 12,
    // the mean is 6 and the result is 3 / 6 = 0.5.
    return d / (S / n);
}

double BayesianLogisticRegression::getLoglikeliHood(const std::vector<double>& betas,
                                                    const InstancesDataset& data) const {
    // There is no prior before training or after a reset, and the answer is then 0.
    if (!m_Prior) return 0.0;
    m_Prior->computelogLikelihood(betas, data);
    return m_Prior->getLoglikelihood();
}

// ---- Classification and text ----------------------------------------------------------------------------------

double BayesianLogisticRegression::score(const Instance& instance) {
    std::shared_ptr<Instance> filtered;
    const Instance* row = &instance;
    // Present only if normalisation was on in training. If the filter hands back no row, the given
    // one is scored as it is.
    if (m_Filter) {
        m_Filter->input(instance);
        filtered = m_Filter->output();
        if (filtered) row = filtered.get();
    }
    const auto& values = row->toDoubleArray();
    // The incoming row has no intercept column, so coefficient 0 is added alone and value k goes
    // with coefficient k + 1. With coefficients 0.5, 2, 0, the class at index 2 and a first value
    // of 3, the score is 0.5 + 2 * 3 = 6.5.
    double s = m_BetaVector.empty() ? 0.0 : m_BetaVector[0];
    for (std::size_t k = 0; k < values.size() && k + 1 < m_BetaVector.size(); ++k)
        if (static_cast<long>(k + 1) != m_ClassIndex && !std::isnan(values[k])) s += m_BetaVector[k + 1] * values[k];
    return s;
}

double BayesianLogisticRegression::classifyInstance(const Instance& instance) {
    if (!m_Trained) return Instance::missingValue();
    const double p = logisticLinkFunction(score(instance));
    // The comparison is strict: a probability equal to the threshold gives class value 0.
    return m_Threshold < p ? 1.0 : 0.0;
}

// A refused or untrained model answers nothing: it answered the first value with certainty.
std::optional<std::vector<double>> BayesianLogisticRegression::distributionForInstance(const Instance& instance) {
    if (!m_Trained) return std::nullopt;
    return AbstractClassifier::distributionForInstance(instance);
}

std::optional<std::string> BayesianLogisticRegression::toString() const {
    if (!m_Trained) return std::string(blrmsg::kNoModel);
    static const char* labels[] = {"Norm-Based Hyperparameter Selection: ",
                                   "Cross-Validation Based Hyperparameter Selection: ", "Specified Hyperparameter: "};
    // Labels are stored from position 0 while the ids start at 1; an id outside 1 to 3 gives an
    // empty label rather than a read past the array.
    const std::string label =
        m_HyperparameterSelection >= 1 && m_HyperparameterSelection <= 3 ? labels[m_HyperparameterSelection - 1] : "";
    std::string text = stringWithFormat("%@%lf\n\n", label, m_HyperparameterValue);
    text += "Regression Coefficients\n=========================\n\n";
    for (long j = 0; j < static_cast<long>(m_BetaVector.size()); ++j) {
        // Coefficients of exactly 0 are left out of the list, which covers the left-out attributes
        // and those a Laplacian prior holds at 0.
        if (j == m_ClassIndex || m_BetaVector[j] == 0.0) continue;
        text += m_Instances->attributeIndex(j)->name() + " : " + fmt::format("{}", m_BetaVector[j]) + "\n";
    }
    text += "===========================\n\n";
    // The penalty is added as it stands, so its sign has to come from computePenalty.
    const double logPosterior = m_Prior->getLoglikelihood() + m_Prior->getPenalty();
    text += stringWithFormat("Likelihood: %lf\n\nPenalty: %lf\n\nRegularized Log Posterior: %lf\n",
                             m_Prior->getLoglikelihood(), m_Prior->getPenalty(), logPosterior);
    text += "===========================\n\n";
    // Coefficients that the limit of sweeps stopped are not the posterior mode: the text says so.
    if (m_StoppedAtLimit)
        text += stringWithFormat(blrmsg::kStoppedAtLimit, m_maxIterations, m_LastRatio, m_Tolerance);
    return text;
}

}  // namespace norvatek
