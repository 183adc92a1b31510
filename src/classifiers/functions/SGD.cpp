#include "classifiers/functions/SGD.h"

#include "classifiers/functions/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/NominalToBinary.h"
#include "filters/NormalizeAttribute.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/KeyedArchive.h"
#include "platform/Memory.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/ThreadGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace norvatek {
namespace {

void alert(const std::string& text) {
    platform::alert(functionsmsg::kSGDError, text, {"OK"});
}

std::shared_ptr<Instance> through(Filter& filter, const Instance& row) {
    filter.input(row);
    auto out = filter.output();
    return out ? out : row.copy();
}

}  // namespace

const std::shared_ptr<const TagSet>& SGD::TAGS_SELECTION() {
    static const std::shared_ptr<const TagSet> tags = [] {
        auto set = std::make_shared<TagSet>();
        (*set)[1] = std::make_shared<Tag>(HINGE, "Hinge loss (SVM)");
        (*set)[2] = std::make_shared<Tag>(LOGLOSS, "Log loss (logistic regression)");
        (*set)[3] = std::make_shared<Tag>(SQUAREDLOSS, "Squared loss (regression)");
        (*set)[4] = std::make_shared<Tag>(EPSILON_INSENSITIVE, "Epsilon-insensitive loss (SVM regression)");
        (*set)[5] = std::make_shared<Tag>(HUBER, "Huber loss (robust regression)");
        return set;
    }();
    return tags;
}

SGD::SGD() = default;
SGD::~SGD() = default;

std::string SGD::globalInfo() {
    return functionsmsg::kSGDInfo;
}

void SGD::reset() {
    m_t = 1.0;
    m_weights.reset();
    m_scale = 1.0;
    m_diverged = false;
    m_epochLosses.clear();
    m_converged = false;
}

bool SGD::weightsAreFinite() const {
    if (!m_weights || !std::isfinite(m_scale)) return false;
    return std::all_of(m_weights->begin(), m_weights->end(), [](double w) { return std::isfinite(w); });
}

// Each step of the squared loss moves the weights by the learning rate times the error times the row: on
// numbers far from [0, 1] every step overshoots more than the last, until the weights are no numbers at all.
// Nothing can be reported from them.
void SGD::dropDivergedModel() {
    const auto updates = static_cast<long>(m_t) - 1;  // the count starts at 1
    m_weights.reset();
    m_scale = 1.0;
    m_diverged = true;
    failTraining(functionsmsg::kSGDDivergedTitle,
                 platform::stringWithFormat(functionsmsg::kSGDDiverged, updates,
                                            platform::stringWithFormat("%g", m_learningRate)),
                 {"OK"});
}

std::optional<std::vector<double>> SGD::getWeights() const {
    if (!m_weights) return std::nullopt;
    auto w = *m_weights;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) w[i] *= m_scale;
    return w;
}

void SGD::foldScale() {
    if (!m_weights || m_scale == 1.0) return;
    for (std::size_t i = 0; i + 1 < m_weights->size(); ++i) (*m_weights)[i] *= m_scale;
    m_scale = 1.0;
}

// ---- Training -------------------------------------------------------------------------------------------

// The class the loss can learn: two labels for the hinge and log losses, a number for the others.
bool SGD::classFitsLoss(const InstancesDataset& data) const {
    const auto classAttribute = data.classAttribute();
    if (!classAttribute) return true;  // the dataset itself reports a missing class
    const std::string& name = classAttribute->name();
    std::string refusal;
    if (m_loss == HINGE || m_loss == LOGLOSS) {
        if (!classAttribute->isNominal())
            refusal = platform::stringWithFormat(functionsmsg::kSGDNominalClassOnly, name);
        else if (classAttribute->numValues() != 2)
            refusal = platform::stringWithFormat(functionsmsg::kSGDTwoClassesOnly, name, classAttribute->numValues());
    } else if (!classAttribute->isNumeric()) {
        refusal = platform::stringWithFormat(functionsmsg::kSGDNumericClassOnly, name);
    }
    if (refusal.empty()) return true;
    platform::alert(functionsmsg::kSGDError, refusal);
    return false;
}

void SGD::buildClassifier(const InstancesDataset& given) {
    reset();
    setTrainingFailed(!classFitsLoss(given));
    // Every attribute is a weight's factor: a string or relational attribute, whose values are positions in a
    // list, is refused.
    if (trainingFailed() || !takesClassOf(given, kNominalOrNumericClass, functionsmsg::kSGDError) ||
        !takesAttributeKindsOf(given, functionsmsg::kSGDError))
        return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    if (buildFromValues(data)) return;
    // The rows are copied once, by the first step that changes them: each filter makes its own rows, and
    // the data itself is copied only to drop rows without a class or when no filter runs.
    std::shared_ptr<InstancesDataset> rows;
    const InstancesDataset* source = &data;
    const auto& listed = data.enumerateInstances();
    if (data.classIndex() < 0 ||
        std::any_of(listed.begin(), listed.end(), [](const auto& row) { return row->classIsMissing(); })) {
        rows = data.copy();
        rows->deleteWithMissingClass();
        source = rows.get();
    }
    if (source->numInstances() > 0 && !m_dontReplaceMissing) {
        m_replaceMissing = std::make_shared<ReplaceMissingValues>();
        m_replaceMissing->setInputFormat(data);
        rows = Filter::useFilter(*source, *m_replaceMissing);
        source = rows.get();
    }
    for (long a = 0; a < source->numAttributes(); ++a) {
        if (a == source->classIndex() || source->attributeIndex(a)->isNumeric()) continue;
        m_nominalToBinary = std::make_shared<NominalToBinary>();
        m_nominalToBinary->setInputFormat(*source);
        rows = Filter::useFilter(*source, *m_nominalToBinary);
        source = rows.get();
        break;
    }
    if (!m_dontNormalize && source->numInstances() > 0) {
        m_normalize = std::make_shared<NormalizeAttribute>();
        m_normalize->setInputFormat(*source);
        rows = Filter::useFilter(*source, *m_normalize);
    }
    if (!rows) rows = data.copy();
    m_numInstances = static_cast<double>(rows->numInstances());
    m_weights = std::vector<double>(static_cast<std::size_t>(rows->numAttributes() + 1), 1.0);
    m_scale = 1.0;
    m_data = InstancesDataset::createFrom(*rows, 0);
    if (rows->numInstances() > 0) {
        // The shuffle draws from a generator seeded by the seed option: equal data and options, equal model.
        platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(getSeed()));
        rows->randomize();
        try {
            train(*rows, true);
        } catch (const platform::StopRequestedError&) {
            // A stopped training leaves no half-trained model behind.
            reset();
            throw;
        }
    }
}

// Numbers only, every class known: the rows' values are read once into one array, where the missing values
// are filled and the numbers normalised with the filters' statistics of these rows (the filters then
// convert later rows as they would after converting these), shuffled as the dataset would be, and trained
// on, without a dataset of converted rows in between. False when the data need the general path.
bool SGD::buildFromValues(const InstancesDataset& data) {
    const long n = data.numInstances();
    const long width = data.numAttributes();
    const long classIndex = data.classIndex();
    const auto& rows = data.enumerateInstances();
    if (n == 0 || classIndex < 0) return false;
    for (long a = 0; a < width; ++a)
        if (a != classIndex && !data.attributeIndex(a)->isNumeric()) return false;
    if (std::any_of(rows.begin(), rows.end(), [width](const auto& row) {
            return row->numAttributes() != width || row->classIsMissing();
        }))
        return false;
    const auto w = static_cast<std::size_t>(width);
    // Large arrays, asked for in huge pages: touching fresh memory page by page costs more than the copy.
    const auto hugeArray = [](std::size_t size) {
        std::vector<double> array;
        platform::assignHugePaged(array, size, 0.0);
        return array;
    };
    // The shuffle draws from a generator seeded by the seed option, as the dataset's own shuffle does. The
    // rows are laid out in the shuffled order, so that every epoch walks the array from its start to its
    // end (in the rows' own order each step reached a row anywhere in it, a wait on memory for each).
    std::vector<long> order(static_cast<std::size_t>(n));
    for (long r = 0; r < n; ++r) order[static_cast<std::size_t>(r)] = r;
    {
        platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(getSeed()));
        for (long j = n - 1; j > 0; --j) {
            const auto k = static_cast<long>(platform::random::nextBounded(static_cast<std::size_t>(j + 1)));
            std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(k)]);
        }
    }
    std::vector<double> values = hugeArray(static_cast<std::size_t>(n) * w);
    for (long r = 0; r < n; ++r) {
        const RowValues& row = rows[static_cast<std::size_t>(order[static_cast<std::size_t>(r)])]->toDoubleArray();
        std::copy(row.begin(), row.end(), values.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * w));
    }
    const auto rowAt = [&](long r) { return std::span<double>(values.data() + static_cast<std::size_t>(r) * w, w); };
    if (!m_dontReplaceMissing) {
        m_replaceMissing = std::make_shared<ReplaceMissingValues>();
        m_replaceMissing->setInputFormat(data);
        m_replaceMissing->learnFirstBatch(rows);
        for (long r = 0; r < n; ++r) m_replaceMissing->fillMissing(rowAt(r));
    }
    if (!m_dontNormalize) {
        m_normalize = std::make_shared<NormalizeAttribute>();
        m_normalize->setInputFormat(data);
        m_normalize->learnFirstBatch(values);
        // One alert per kind of trouble for the whole batch, however many rows meet it.
        platform::UserActionScope oneAlertEach;
        for (long r = 0; r < n; ++r) m_normalize->convertRow(rowAt(r));
    }
    m_numInstances = static_cast<double>(n);
    m_weights = std::vector<double>(w + 1, 1.0);
    m_scale = 1.0;
    m_data = InstancesDataset::createFrom(data, 0);
    std::vector<double> classes(static_cast<std::size_t>(n));
    for (long r = 0; r < n; ++r) {
        classes[static_cast<std::size_t>(r)] = rowAt(r)[static_cast<std::size_t>(classIndex)];
        order[static_cast<std::size_t>(r)] = r;  // the array's rows are already in the shuffled order
    }
    try {
        const auto classAttribute = data.classAttribute();
        const double unit = classAttribute && !classAttribute->isNominal() ? responseUnit(classes) : 1.0;
        train(values, std::move(classes), order, width, classIndex, unit);
    } catch (const platform::StopRequestedError&) {
        reset();
        throw;
    }
    return true;
}

double SGD::responseUnit(const std::vector<double>& classes) {
    // In units of a power of two near the largest magnitude, so that squares of values near 1e300 or 1e-300
    // stay numbers.
    double largest = 0.0, count = 0.0;
    for (const double y : classes)
        if (std::isfinite(y)) largest = std::max(largest, std::fabs(y)), count += 1.0;
    if (!(largest > 0.0)) return 1.0;
    const double p = std::ldexp(1.0, std::ilogb(largest));
    double mean = 0.0;
    for (const double y : classes)
        if (std::isfinite(y)) mean += y / p;
    mean /= count;
    double squares = 0.0;
    for (const double y : classes)
        if (std::isfinite(y)) squares += (y / p - mean) * (y / p - mean);
    const double sd = count > 1.0 ? std::sqrt(squares / (count - 1.0)) * p : 0.0;
    return sd > 0.0 && std::isfinite(sd) ? sd : largest;
}

void SGD::train(const InstancesDataset& data, bool inResponseUnits) {
    // The rows' values side by side, in the shuffled order, read once: the epochs then walk one array
    // instead of reaching into every row object; the steps are those of the streaming update.
    const long n = data.numInstances();
    const long width = data.numAttributes();
    std::vector<double> values(static_cast<std::size_t>(n * width));
    std::vector<double> classes(static_cast<std::size_t>(n));
    std::vector<long> order(static_cast<std::size_t>(n));
    for (long r = 0; r < n; ++r) {
        const Instance& row = *data.instance(r);
        for (long j = 0; j < width; ++j) values[static_cast<std::size_t>(r * width + j)] = row.valueIndex(j);
        classes[static_cast<std::size_t>(r)] = row.classValue();
        order[static_cast<std::size_t>(r)] = r;
    }
    const auto classAttribute = data.classAttribute();
    const double unit =
        inResponseUnits && classAttribute && !classAttribute->isNominal() ? responseUnit(classes) : 1.0;
    train(values, std::move(classes), order, width, data.classIndex(), unit);
}

void SGD::train(const std::vector<double>& values, std::vector<double> classes, const std::vector<long>& order,
                long width, long classIndex, double unit) {
    // In the class's units of `unit`: the class and the losses' margin divided by it, the weights learnt
    // multiplied by it at the end. No epoch takes no step: the weights stay as they start.
    const double epsilon = m_epsilon;
    if (m_epochs <= 0) unit = 1.0;
    if (unit != 1.0) {
        for (double& y : classes) y /= unit;
        m_epsilon = epsilon / unit;
    }
    struct RestoreUnits {
        SGD& sgd;
        double epsilon, unit;
        ~RestoreUnits() {
            sgd.m_epsilon = epsilon;
            if (unit == 1.0 || !sgd.m_weights) return;
            sgd.foldScale();
            for (double& w : *sgd.m_weights) w *= unit;
        }
    } restore{*this, epsilon, unit};
    // The stop request is polled every few thousand updates: an epoch over a large dataset can take seconds.
    constexpr long kPollEvery = 4096;
    const auto classAttribute = m_data ? m_data->classAttribute() : nullptr;
    const bool nominal = classAttribute && classAttribute->isNominal();
    long updates = 0;
    // The mean loss of each epoch, or of each half of a lone epoch.
    const auto rows = static_cast<long>(order.size());
    const long window = m_epochs >= 2 ? rows : std::max(1L, (rows + 1) / 2);
    double lossSum = 0.0;
    long inWindow = 0, position = 0;
    m_trackLoss = true;
    m_epochLosses.clear();
    const auto closeWindow = [&] {
        if (inWindow > 0) m_epochLosses.push_back(lossSum / static_cast<double>(inWindow));
        lossSum = 0.0;
        inWindow = 0;
    };
    for (long e = 0; e < m_epochs; ++e) {
        if (e % 10 == 0)
            platform::setMessage(platform::stringWithFormat(functionsmsg::kSGDProgress, e + 1, m_epochs));
        for (const long r : order) {
            if (++position > window) {
                closeWindow();
                position = 1;
            }
            if (++updates % kPollEvery == 0 && platform::pollStopRequest()) {
                m_trackLoss = false;
                foldScale();
                throw platform::StopRequestedError();
            }
            const double classValue = classes[static_cast<std::size_t>(r)];
            if (std::isnan(classValue)) continue;
            if (!update(std::span<const double>(values.data() + r * width, static_cast<std::size_t>(width)),
                        classIndex, classValue, nominal)) {
                m_trackLoss = false;
                return;
            }
            lossSum += m_lastLoss;
            ++inWindow;
        }
    }
    closeWindow();
    m_trackLoss = false;
    foldScale();
    if (!weightsAreFinite()) {
        dropDivergedModel();
        return;
    }
    judgeDescent();
}

void SGD::judgeDescent() {
    const auto& losses = m_epochLosses;
    m_converged = false;
    if (losses.size() < 2) return;
    const double first = losses.front(), last = losses.back(), before = losses[losses.size() - 2];
    // Steps that overshoot more each time make the loss grow however finite the weights still are: that is
    // no model (a weight of 1e71 once passed for one).
    if (!(last <= 2.0 * first)) {
        const auto epochs = static_cast<long>(losses.size());
        m_weights.reset();
        m_scale = 1.0;
        m_diverged = true;
        failTraining(functionsmsg::kSGDDivergedTitle,
                     platform::stringWithFormat(functionsmsg::kSGDLossGrew, epochs,
                                                platform::stringWithFormat("%g", first),
                                                platform::stringWithFormat("%g", last),
                                                platform::stringWithFormat("%g", m_learningRate)),
                     {"OK"});
        return;
    }
    m_converged = std::fabs(last - before) <= 1e-3 * std::fabs(before);
}

double SGD::dotProd(std::span<const double> values, const std::vector<double>& weights, long classIndex) {
    const long n = std::min(static_cast<long>(weights.size()) - 1, static_cast<long>(values.size()));
    double result = 0.0;
    for (long i = 0; i < n; ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        if (i != classIndex && !Instance::isMissingValue(v)) result += v * weights[static_cast<std::size_t>(i)];
    }
    return result;
}

bool SGD::update(std::span<const double> values, long classIndex, double classValue, bool nominalClass) {
    auto& w = *m_weights;
    const double score = m_scale * dotProd(values, w, classIndex);
    const double bias = w.back();
    double y = 1.0, z;
    if (nominalClass) {
        y = classValue == 0 ? -1.0 : 1.0;
        z = y * (score + bias);
    } else {
        z = classValue - (score + bias);
    }
    // A weight that is no longer a finite number makes every later score one too (infinity times a value of
    // 0 included): the first such score ends the training.
    if (!std::isfinite(z)) {
        dropDivergedModel();
        return false;
    }
    if (w.size() > 1) {
        const double N = m_numInstances == 0 ? m_t : m_numInstances;
        const double shrink = 1.0 - (m_learningRate * m_lambda) / N;
        if (shrink > 1e-9) {
            m_scale *= shrink;
            if (m_scale < 1e-9) foldScale();
        } else {
            foldScale();
            for (std::size_t i = 0; i + 1 < w.size(); ++i) w[i] *= shrink;
        }
    }
    if (m_trackLoss) m_lastLoss = loss(z);
    const bool step = m_loss == HINGE ? z < 1 : (m_loss == EPSILON_INSENSITIVE ? std::fabs(z) > m_epsilon : true);
    if (step) {
        const double g = m_learningRate * y * dloss(z);
        const long n = std::min(static_cast<long>(w.size()) - 1, static_cast<long>(values.size()));
        for (long i = 0; i < n; ++i) {
            const double v = values[static_cast<std::size_t>(i)];
            if (i == classIndex || Instance::isMissingValue(v)) continue;
            w[static_cast<std::size_t>(i)] += g * v / m_scale;
        }
        w.back() += g;
    }
    m_t += 1.0;
    return true;
}

double SGD::dotProd(const Instance& instance, const std::vector<double>& weights, long classIndex) {
    const long n = static_cast<long>(weights.size()) - 1;
    double result = 0.0;
    const long stored = instance.numValues();
    for (long p = 0, i = 0; p < stored && i < n;) {
        const long index = instance.index(p);
        if (index == i) {
            if (i != classIndex && !instance.isMissingSparse(p))
                result += instance.valueSparse(p) * weights[static_cast<std::size_t>(i)];
            ++p;
            ++i;
        } else if (index > i) {
            ++i;
        } else {
            ++p;
        }
    }
    return result;
}

double SGD::loss(double z) const {
    switch (m_loss) {
        case HINGE: return z < 1 ? 1.0 - z : 0.0;
        case LOGLOSS: return z < 0 ? std::log1p(std::exp(z)) - z : std::log1p(std::exp(-z));
        case EPSILON_INSENSITIVE: return std::max(0.0, std::fabs(z) - m_epsilon);
        case HUBER:
            return std::fabs(z) <= m_epsilon ? 0.5 * z * z : m_epsilon * (std::fabs(z) - 0.5 * m_epsilon);
        default: return 0.5 * z * z;  // squared loss, and the codes that train with its derivative
    }
}

double SGD::dloss(double z) const {
    switch (m_loss) {
        case HINGE: return z < 1 ? 1.0 : 0.0;
        case LOGLOSS: return z < 0 ? 1.0 / (std::exp(z) + 1.0) : std::exp(-z) / (1.0 + std::exp(-z));
        case EPSILON_INSENSITIVE: return z > m_epsilon ? 1.0 : (z < -m_epsilon ? -1.0 : 0.0);
        case HUBER: return std::fabs(z) <= m_epsilon ? z : (z > m_epsilon ? m_epsilon : -m_epsilon);
        default: return z;  // squared loss, and the codes that train with its derivative
    }
}

std::shared_ptr<Instance> SGD::filtered(const Instance& instance) const {
    std::shared_ptr<Instance> row;
    for (Filter* f : {static_cast<Filter*>(m_replaceMissing.get()), m_nominalToBinary.get(),
                      static_cast<Filter*>(m_normalize.get())}) {
        if (!f) continue;
        row = through(*f, row ? *row : instance);
    }
    return row;
}

void SGD::updateClassifier(const Instance& original, bool filter) {
    if (m_diverged) return;  // said once, when the weights left the finite numbers
    if (!m_weights) {
        alert(functionsmsg::kSGDNotTrained);
        return;
    }
    if (std::isnan(original.classValue())) return;
    // A row of weight 0 counts as no row (its step would still shrink the weights).
    if (!takesRowWeight(original, functionsmsg::kSGDError) || original.weight() == 0.0) return;
    std::shared_ptr<Instance> converted = filter ? filtered(original) : nullptr;
    const Instance& row = converted ? *converted : original;
    const auto classAttribute = m_data ? m_data->classAttribute() : nullptr;
    const RowValues& values = row.toDoubleArray();
    if (update(std::span<const double>(values.data(), values.size()), row.classIndex(), row.classValue(),
               classAttribute && classAttribute->isNominal()) &&
        !weightsAreFinite())
        dropDivergedModel();
}

// ---- Prediction and text ------------------------------------------------------------------------------

bool SGD::filterInPlace(const Instance& instance) {
    if (m_nominalToBinary) return false;
    const auto& replace = m_replaceMissing;
    const auto& normalize = m_normalize;
    if (replace && (!replace->getInputFormat() || !replace->m_ModesAndMeansField())) return false;
    if (normalize && (!normalize->getInputFormat() || !normalize->getMinArray())) return false;
    m_filteredValues.assign(instance.toDoubleArray().begin(), instance.toDoubleArray().end());
    if (replace) replace->fillMissing(m_filteredValues);
    if (normalize) normalize->convertRow(m_filteredValues);
    return true;
}

std::optional<std::vector<double>> SGD::distributionForInstance(const Instance& original) {
    if (!m_weights) return std::nullopt;
    double f;
    if (filterInPlace(original)) {
        f = m_scale * dotProd(std::span<const double>(m_filteredValues), *m_weights, original.classIndex()) +
            m_weights->back();
    } else {
        auto converted = filtered(original);
        const Instance& row = converted ? *converted : original;
        f = m_scale * dotProd(row, *m_weights, row.classIndex()) + m_weights->back();
    }
    const auto classAttribute = m_data ? m_data->classAttribute() : nullptr;
    if (!classAttribute || !classAttribute->isNominal()) return std::vector<double>{f};
    if (m_loss == LOGLOSS) {
        if (f <= 0) {
            const double p0 = 1.0 / (std::exp(f) + 1.0);
            return std::vector<double>{p0, 1.0 - p0};
        }
        const double p1 = 1.0 / (1.0 + std::exp(-f));
        return std::vector<double>{1.0 - p1, p1};
    }
    return f <= 0 ? std::vector<double>{1.0, 0.0} : std::vector<double>{0.0, 1.0};
}

std::optional<std::string> SGD::toString() const {
    if (!m_weights) return std::string("Stochastic Gradient Descent (SGD): No model built yet.\n");
    static const char* const names[] = {"Hinge loss (SVM)\n\n", "Log loss (logistic regression)\n\n",
                                        "Squared loss (linear regression)\n\n",
                                        "Epsilon-insensitive loss (SVM regression)\n\n",
                                        "Huber loss (robust regression)\n\n"};
    std::string text = "SGD:\n\nLoss function: ";
    if (m_loss >= 0 && m_loss <= 4) text += names[m_loss];
    const auto w = *getWeights();
    const long classIndex = m_data ? m_data->classIndex() : -1;
    const auto classAttribute = m_data ? m_data->classAttribute() : nullptr;
    text += platform::stringWithFormat("%@ =\n\n", classAttribute ? classAttribute->name() : std::string());
    bool first = true;
    for (std::size_t i = 0; i + 1 < w.size(); ++i) {
        if (static_cast<long>(i) == classIndex) continue;
        text += first ? "   " : " + ";
        first = false;
        const std::string name = m_data && static_cast<long>(i) < m_data->numAttributes()
                                     ? m_data->attributeIndex(static_cast<long>(i))->name()
                                     : std::string();
        text += platform::stringWithFormat("%@ %@%@\n", Utilities::doubleToString(w[i], 12, 4),
                                           m_normalize ? std::string("(normalized) ") : std::string(), name);
    }
    const double b = w.back();
    text += b > 0 ? " + " + Utilities::doubleToString(b, 12, 4) : " - " + Utilities::doubleToString(-b, 12, 4);
    return text;
}

// ---- Aggregation ----------------------------------------------------------------------------------------

bool SGD::aggregate(const platform::Object& object) {
    const auto* other = dynamic_cast<const SGD*>(&object);
    if (!m_weights || !other) {
        alert(functionsmsg::kSGDNoModel);
        return false;
    }
    if (!other->m_data || !m_data || !m_data->equalHeaders(*other->m_data)) {
        const auto message = m_data && other->m_data ? m_data->equalHeadersMsg(*other->m_data) : std::nullopt;
        alert(platform::stringWithFormat(functionsmsg::kSGDHeadersDontMatch, message.value_or("no header")));
        return false;
    }
    const auto theirs = other->getWeights();
    if (!theirs || theirs->size() != m_weights->size()) {
        alert(functionsmsg::kSGDWeightLength);
        return false;
    }
    foldScale();
    for (std::size_t i = 0; i < theirs->size(); ++i) (*m_weights)[i] += (*theirs)[i];
    ++m_numModels;
    return true;
}

void SGD::finalizeAggregation() {
    if (m_numModels == 0) {
        alert(functionsmsg::kSGDNothingToFinalize);
        return;
    }
    foldScale();
    for (auto& w : *m_weights) w /= static_cast<double>(m_numModels + 1);
    m_numModels = 0;
}

// ---- Options ---------------------------------------------------------------------------------------------

void SGD::setLossFunction(const SelectedTag& selection) {
    const auto& tags = selection.getTags();
    const auto& ours = TAGS_SELECTION();
    if (!tags || tags->size() != ours->size()) return;
    for (const auto& [key, tag] : *ours) {
        const auto it = tags->find(key);
        if (it == tags->end() || it->second != tag) return;
    }
    if (const auto selected = selection.getSelectedTag()) m_loss = selected->getID();
}

SelectedTag SGD::getLossFunction() const {
    SelectedTag selection;
    selection.selectedTag(m_loss, TAGS_SELECTION());
    return selection;
}

std::vector<Option> SGD::listOptions() const {
    return {Option(functionsmsg::kLossHelp, "F", 1, "-F"),
            Option(functionsmsg::kLearningRateHelp, "L", 1, "-L"),
            Option(functionsmsg::kLambdaHelp, "R", 1, "-R <double>"),
            Option(functionsmsg::kEpochsHelp, "E", 1, "-E <integer>"),
            Option(functionsmsg::kEpsilonHelp, "C", 1, "-C <double>"),
            Option(functionsmsg::kDontNormalizeHelp, "N", 0, "-N"),
            Option(functionsmsg::kDontReplaceMissingHelp, "M", 0, "-M")};
}

void SGD::setOptions(std::vector<std::string>& options) {
    // The learner's own values are read before anything is set (the base's options, the model's reset): a
    // refused value leaves the learner as it was.
    const bool unchecked = takeCapabilityFlag(options);
    auto number = [&](const char* name) { return getNumberOption(name, options, 0.0, kAnyNumber.second); };
    std::optional<SelectedTag> lossFunction;
    if (const auto loss = getIntegerOption("F", options, HINGE, HUBER)) {
        lossFunction.emplace();
        lossFunction->selectedTag(*loss, TAGS_SELECTION());
    }
    const auto lambda = number("R");
    const auto learningRate = number("L");
    // No pass at all (0) prepares a learner for streaming; a negative count is no count.
    const auto epochs = getIntegerOption("E", options, 0, kAnyInteger.second);
    const auto epsilon = number("C");
    const bool dontNormalize = Utilities::getFlag("N", options);
    const bool dontReplaceMissing = Utilities::getFlag("M", options);

    if (!setRandomizableOptions(options)) return;
    reset();
    if (lossFunction) setLossFunction(*lossFunction);
    if (lambda) setLambda(*lambda);
    if (learningRate) setLearningRate(*learningRate);
    if (epochs) setEpochs(*epochs);
    if (epsilon) setEpsilon(*epsilon);
    setDontNormalize(dontNormalize);
    setDontReplaceMissing(dontReplaceMissing);
    m_DoNotCheckCapabilities = unchecked;
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> SGD::getOptions() const {
    std::vector<std::string> options = {
        platform::stringWithFormat("-F %ld", m_loss), platform::stringWithFormat("-L %f", m_learningRate),
        platform::stringWithFormat("-R %f", m_lambda), platform::stringWithFormat("-E %ld", m_epochs),
        platform::stringWithFormat("-C %f", m_epsilon)};
    if (m_dontNormalize) options.push_back("-N");
    if (m_dontReplaceMissing) options.push_back("-M");
    for (auto& o : RandomizableMultipleClassifiersCombiner::getOptions()) options.push_back(std::move(o));
    appendCapabilityFlag(options);
    return options;
}

std::string SGD::lossFunctionTipText() { return functionsmsg::kLossTip; }
std::string SGD::learningRateTipText() { return functionsmsg::kLearningRateTip; }
std::string SGD::lambdaTipText() { return functionsmsg::kLambdaTip; }
std::string SGD::epochsTipText() { return functionsmsg::kEpochsTip; }
std::string SGD::epsilonTipText() { return functionsmsg::kEpsilonTip; }
std::string SGD::dontNormalizeTipText() { return functionsmsg::kDontNormalizeTip; }
std::string SGD::dontReplaceMissingTipText() { return functionsmsg::kDontReplaceMissingTip; }

// ---- Archive -------------------------------------------------------------------------------------------

void SGD::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_nominalToBinary.get(), "NominalToBinary");
    coder.encodeObject(m_replaceMissing.get(), "missing");
    coder.encodeDouble(m_lambda, "lambda");
    coder.encodeDouble(m_learningRate, "learningRate");
    if (const auto w = getWeights()) coder.encodeDoubles(*w, "weights");
    coder.encodeInt(m_epochs, "epochs");
    coder.encodeDouble(m_epsilon, "epsilon");
    coder.encodeInt(static_cast<std::int64_t>(m_t), "iteration");
    coder.encodeDouble(m_numInstances, "instances");
    std::vector<std::shared_ptr<Tag>> tags;
    for (const auto& [key, tag] : *TAGS_SELECTION()) tags.push_back(tag);
    coder.encodeObjects(tags, "tagsSelection");
    coder.encodeBool(m_Debug, "Debug");
    coder.encodeBool(m_dontNormalize, "normalize");
    coder.encodeBool(m_dontReplaceMissing, "replaceMissing");
    coder.encodeObject(m_data.get(), "data");
    coder.encodeInt(m_loss, "loss");
    coder.encodeObject(m_normalize.get(), "normalizeFilter");
    coder.encodeInt(getSeed(), "Seed");
    // The members its options name ("-B"), which a copy gives back among its options.
    coder.encodeObjects(m_Classifiers, "Classifiers");
}

void SGD::initWithCoder(platform::KeyedUnarchiver& coder) {
    coder.ignore("tagsSelection");  // the fixed table of losses, written for other readers
    m_nominalToBinary = coder.decodeObjectOfClass<Filter>("NominalToBinary");
    m_replaceMissing = coder.decodeObjectOfClass<ReplaceMissingValues>("missing");
    m_lambda = coder.decodeFinite("lambda");
    m_learningRate = coder.decodeFinite("learningRate");
    m_weights.reset();
    if (coder.containsValueForKey("weights")) m_weights = coder.decodeFinites("weights");
    m_scale = 1.0;
    m_epochs = coder.decodeIntInRange("epochs", 0, INT32_MAX);
    m_epsilon = coder.decodeDouble("epsilon");
    m_t = static_cast<double>(coder.decodeInt("iteration"));
    m_numInstances = coder.decodeDouble("instances");
    m_Debug = coder.decodeBool("Debug");
    m_dontNormalize = coder.decodeBool("normalize");
    m_dontReplaceMissing = coder.decodeBool("replaceMissing");
    m_data = coder.decodeObjectOfClass<InstancesDataset>("data");
    m_loss = coder.containsValueForKey("loss") ? coder.decodeIntInRange("loss", HINGE, HUBER) : HINGE;
    m_normalize = coder.decodeObjectOfClass<NormalizeAttribute>("normalizeFilter");
    setSeed(coder.containsValueForKey("Seed") ? coder.decodeInt("Seed") : 1);
    m_Classifiers = coder.decodeObjects<AbstractClassifier>("Classifiers");
    if (!m_weights) return;
    // A trained model answers for the class of its header: two labels for the hinge and log losses, a
    // number for the others, with a weight for each of the header's attributes and the bias.
    const auto classAttribute = m_data ? m_data->classAttribute() : nullptr;
    const bool nominal = m_loss == HINGE || m_loss == LOGLOSS;
    coder.require(classAttribute && (nominal ? classAttribute->isNominal() && classAttribute->numValues() == 2
                                             : classAttribute->isNumeric()),
                  "data", "is not a header whose class the model's loss learns");
    coder.require(static_cast<long>(m_weights->size()) == m_data->numAttributes() + 1, "weights",
                  "is not one weight for each attribute of the header and the bias");
}

}  // namespace norvatek
