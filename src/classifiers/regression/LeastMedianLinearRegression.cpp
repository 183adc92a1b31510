/*
 * Trains a linear regression that outlying rows cannot easily pull away, and predicts with it.
 * Training codes and completes the rows into m_Data, decides how many subsamples to draw, fits and
 * scores one regression per subsample, and refits on the rows that lie close to the best one. The
 * steps hand their results on through fields, so their order matters: m_currentRegression is
 * whichever model findResiduals measures, and m_ls is the one that answers predictions. A new row
 * passes through the same two filters, kept from training, before m_ls sees it.
 */
#include "classifiers/regression/LeastMedianLinearRegression.h"

#include "classifiers/regression/LinearRegression.h"
#include "classifiers/regression/RegressionMessages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/NominalToBinary.h"
#include "filters/RemoveRange.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <cmath>
#include <limits>

namespace norvatek {

namespace {

// Subsample counts for sample sizes 1 to 6: below the threshold every combination is drawn.
constexpr long kCombinationThresholds[] = {100, 50, 22, 17, 15, 14};

void logDebugText(const std::string& text) {
    platform::logMessage(platform::LogLevel::Info, text);
}

}  // namespace

LeastMedianLinearRegression::LeastMedianLinearRegression() = default;
LeastMedianLinearRegression::~LeastMedianLinearRegression() = default;

// Each call gives a separate object, which matters because the best regression is kept by pointer
// while the search goes on fitting others.
std::shared_ptr<LinearRegression> LeastMedianLinearRegression::newRegression() {
    auto regression = std::make_shared<LinearRegression>();
    std::vector<std::string> options{"-S 1"};
    regression->setOptions(options);
    regression->setM_Intercept(true);
    regression->setNamesLeftOutAttributes(false);  // this learner names them once
    return regression;
}

void LeastMedianLinearRegression::buildClassifier(const InstancesDataset& given) {
    // Dropping the old model first means that a training refused or stopped later leaves no model,
    // and classifyInstance then answers with the missing value.
    m_ls.reset();
    if (!takesClassOf(given, kNumericClass, regressionmsg::kLeastMedianError)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // The regressions leave out a string or relational attribute: said once here.
    usableAttributes(data, regressionmsg::kLeastMedianError);
    // Works on a copy, so deleting the rows without a class leaves the caller's data as it was.
    auto copy = data.copy();
    copy->deleteWithMissingClass();
    cleanUpData(*copy);
    if (!m_Data) return;
    const double spread = m_Data->stdDevIndex(m_Data->classIndex());
    // A power of two near the spread: 10 gives 8, since 10 lies between 2^3 and 2^4. Dividing by
    // it changes only the exponent of a number within the normal range, so no rounding enters the
    // comparisons. A spread that is zero, infinite or NaN falls back to 1.
    m_ResidualUnit = spread > 0.0 && std::isfinite(spread) ? std::ldexp(1.0, std::ilogb(spread)) : 1.0;
    m_bestRegression.reset();
    m_currentRegression.reset();
    m_ls.reset();
    getSamples();
    findBestRegression();
    buildRLSRegression();
}

// Clears m_Data first, so a null m_Data afterwards tells buildClassifier that a filter gave no
// result. Both filters stay in fields because classifyInstance must send new rows through them in
// this same order: nominal values are coded first, then missing ones replaced.
void LeastMedianLinearRegression::cleanUpData(const InstancesDataset& data) {
    m_Data.reset();
    m_TransformFilter = std::make_shared<NominalToBinary>();
    m_TransformFilter->setInputFormat(data);
    auto coded = Filter::useFilter(data, *m_TransformFilter);
    if (!coded) return;
    m_MissingFilter = std::make_shared<ReplaceMissingValues>();
    m_MissingFilter->setInputFormat(*coded);
    m_Data = Filter::useFilter(*coded, *m_MissingFilter);
    if (m_Data) m_Data->deleteWithMissingClass();
}

// Sets m_samples from the sample size and the row count. With size 4, 10 rows are below the
// threshold 17 and give C(10, 4) = 210 subsamples, while 50 rows give 20 * 4 = 80. Only the count
// equals the number of combinations: the rows are drawn at random, so the same subsample can come
// up again. After an alert the count is 0 and the search loop does not run.
void LeastMedianLinearRegression::getSamples() {
    const long n = m_Data->numInstances();
    if (m_samplesize > 6) {
        m_samples = 30;
    } else if (m_samplesize < 1) {
        platform::alert(regressionmsg::kLeastMedianError, regressionmsg::kSampleSizeBelowOne);
        m_samples = 0;
    } else if (n < 2) {
        platform::alert(regressionmsg::kLeastMedianError, regressionmsg::kTooFewRows);
        // The two size checks above have to come before the table lookup below, which is valid for
        // sizes 1 to 6 only.
        m_samples = 0;
    } else if (n < kCombinationThresholds[m_samplesize - 1]) {
        m_samples = static_cast<long>(combinations(n, m_samplesize));
    } else {
        m_samples = 20 * m_samplesize;
    }
    if (m_debug)
        logDebugText(platform::stringWithFormat("m_samplesize: %ld\n m_samples: %ld\n m_randomseed: %ld\n",
                                                m_samplesize, m_samples, static_cast<long>(m_randomseed)));
}

std::int64_t LeastMedianLinearRegression::combinations(long n, long r) {
    if (n < r) {
        platform::alert(regressionmsg::kLeastMedianError, regressionmsg::kCombinationError);
        return 0;
    }
    // C(n, r) equals C(n, n - r), so the smaller of the two gives the shorter loop. For C(10, 4)
    // the running value is 7, 28, 84, 210.
    const long m = std::min(r, n - r);
    std::int64_t c = 1;
    // Multiplying and dividing in turn keeps every intermediate value an exact binomial coefficient.
    for (long i = 1; i <= m; ++i) c = c * (n - m + i) / i;
    return c;
}

void LeastMedianLinearRegression::setRandom() {
    platform::random::seed(static_cast<std::uint64_t>(m_randomseed));
}

// Fits and scores m_samples regressions, leaving the one with the lowest median in
// m_bestRegression. Seeding comes first, so the draws depend on the seed and not on earlier use of
// the generator.
void LeastMedianLinearRegression::findBestRegression() {
    setRandom();
    // Starting at infinity lets the first finite median win. If no subsample is drawn it stays
    // infinite, which buildWeight takes as the sign to keep every row.
    m_bestMedian = m_bestScaledMedian = std::numeric_limits<double>::infinity();
    if (m_debug) logDebugText("Starting:");
    // At least 1, because the remainder below would otherwise divide by zero for fewer than 100
    // subsamples.
    const long progressStep = std::max(1L, m_samples / 100);
    for (long i = 0; i < m_samples; ++i) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        // With 80 subsamples the status line changes at subsamples 1 and 51; runs of 50 or fewer
        // show nothing.
        if (i % 50 == 0 && m_samples > 50)
            platform::setMessage(platform::stringWithFormat("Robust regression: subsample %ld of %ld", i + 1, m_samples));
        if (m_debug && i % progressStep == 0) logDebugText("*");
        genRegression();
        getMedian();
    }
    if (m_debug) logDebugText("");
    // Puts the winner back in place of the last regression tried, because buildWeight measures
    // residuals through m_currentRegression.
    m_currentRegression = m_bestRegression;
}

void LeastMedianLinearRegression::genRegression() {
    m_currentRegression = newRegression();
    selectSubSample(*m_Data);
    if (m_SubSample) m_currentRegression->buildClassifier(*m_SubSample);
}

// The filter removes the rows it is given; with the selection inverted it keeps the drawn rows and
// removes the rest.
void LeastMedianLinearRegression::selectSubSample(const InstancesDataset& data) {
    m_SplitFilter = std::make_shared<RemoveRange>();
    m_SplitFilter->setInvertSelection(true);
    m_SplitFilter->setInputFormat(data);
    m_SplitFilter->setInstancesIndices(selectIndices(data));
    m_SubSample = Filter::useFilter(data, *m_SplitFilter);
}

std::string LeastMedianLinearRegression::selectIndices(const InstancesDataset& data) {
    const long n = data.numInstances();
    std::string text;
    for (long i = 0; i < m_samplesize; ++i) {
        // A 31-bit draw scaled to [0, 1): every position 1..n can come out.
        const auto draw = platform::random::nextUInt64() >> 33;
        // The largest draw is 2147483647, so the quotient stays below 1. With 10 rows, a draw of
        // 1073741824 gives 0.5, then 5, and position 6 after adding 1. Draws are independent, so a
        // position can repeat within one subsample.
        m_Random = static_cast<double>(draw) / 2147483648.0;
        const long index = static_cast<long>(std::floor(m_Random * static_cast<double>(n))) + 1;
        if (i > 0) text += ",";
        text += std::to_string(index);
    }
    return text + "\n";
}

// Measures m_currentRegression on all training rows, not just its subsample, and overwrites the
// results of the previous call. The last call in training comes from buildWeight, so the residuals
// and m_SSR kept afterwards belong to the best subsample regression, not to the refitted m_ls.
void LeastMedianLinearRegression::findResiduals() {
    m_SSR = 0.0;
    const long n = m_Data->numInstances();
    m_Residuals.assign(static_cast<std::size_t>(n), 0.0);
    m_ScaledResiduals.assign(static_cast<std::size_t>(n), 0.0);
    for (long i = 0; i < n; ++i) {
        const auto& row = *m_Data->instance(i);
        // The rows of the training data are already coded as every regression here reads them.
        const double prediction = m_currentRegression ? m_currentRegression->predictCoded(row) : 0.0;
        const double residual = prediction - row.classValue();
        const double scaled = residual / m_ResidualUnit;
        m_Residuals[static_cast<std::size_t>(i)] = residual * residual;
        m_ScaledResiduals[static_cast<std::size_t>(i)] = scaled * scaled;
        m_SSR += residual * residual;
    }
}

void LeastMedianLinearRegression::getMedian() {
    findResiduals();
    // Selecting reorders the list, so it works on a copy: m_ScaledResiduals has to stay in row
    // order for buildWeight.
    std::vector<double> residuals = m_ScaledResiduals;
    const long c = static_cast<long>(residuals.size());
    if (c == 0) return;
    // For an even count this is the upper of the two middle values: 10 residuals give position 5,
    // the sixth smallest.
    const long k = c / 2;
    select(residuals, 0, c - 1, k);
    const double median = residuals[static_cast<std::size_t>(k)];
    // The strict comparison keeps the earlier regression on a tie and rejects a NaN median.
    if (median < m_bestScaledMedian) {
        m_bestScaledMedian = median;
        m_bestMedian = median * m_ResidualUnit * m_ResidualUnit;
        m_bestRegression = m_currentRegression;
    }
}

// Quickselect: after each partition the pivot is in its final place, and only the side containing
// k is searched further, so the rest is never fully sorted. k must lie within l..r.
void LeastMedianLinearRegression::select(std::vector<double>& values, long l, long r, long k) {
    while (l < r) {
        const long q = partition(values, l, r);
        if (k < q) r = q - 1;
        else if (k > q) l = q + 1;
        else return;
    }
}

// Moves the last value to its sorted place and returns that position, with no larger values before
// it and no smaller ones after. For 5, 1, 4, 2, 3 the pivot is 3; swapping 5 with 2 and then 4
// with the pivot gives 2, 1, 3, 5, 4 and position 2.
long LeastMedianLinearRegression::partition(std::vector<double>& values, long l, long r) {
    const double pivot = values[static_cast<std::size_t>(r)];
    long i = l - 1;
    long j = r;
    while (true) {
        // Needs no bound check, because the pivot at r stops the scan at the latest. The scan from
        // the right has no such stop and tests j against l.
        while (values[static_cast<std::size_t>(++i)] < pivot) {
        }
        while (j > l && values[static_cast<std::size_t>(--j)] > pivot) {
        }
        if (i >= j) break;
        std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(j)]);
    }
    std::swap(values[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(r)]);
    return i;
}

// Must run while m_currentRegression is still the best one. With 25 rows, 5 attributes (the class
// counted) and a scaled median of 4, the scale is 2 * 1.4826 * 1.25 = 3.7065, so rows with a
// scaled residual of about 9.27 or more get weight 0.
void LeastMedianLinearRegression::buildWeight() {
    findResiduals();
    const long n = m_Data->numInstances();
    const long p = m_Data->numAttributes();
    const double base = std::sqrt(m_bestScaledMedian) * 1.4826;
    // Equal row and attribute counts would divide by zero, so the correction is left out there.
    const double scalefactor = n == p ? base : base * (1.0 + 5.0 / static_cast<double>(n - p));
    m_scalefactor = scalefactor * m_ResidualUnit;
    m_weight.assign(m_ScaledResiduals.size(), 0.0);
    for (std::size_t i = 0; i < m_ScaledResiduals.size(); ++i) {
        const double residual = std::sqrt(m_ScaledResiduals[i]);
        // No subsample drawn: the scale is infinite and every row keeps its weight.
        const bool keep = std::isinf(m_bestScaledMedian) || residual == 0.0 || residual / scalefactor < 2.5;
        m_weight[i] = keep ? 1.0 : 0.0;
    }
}

void LeastMedianLinearRegression::buildRLSRegression() {
    buildWeight();
    m_RLSData = m_Data->copy();
    // Goes from the last row to the first, so a deletion does not shift the positions still to be
    // checked against m_weight.
    for (long i = static_cast<long>(m_weight.size()) - 1; i >= 0; --i)
        if (m_weight[static_cast<std::size_t>(i)] == 0.0) m_RLSData->deleteRow(i);
    if (m_RLSData->numInstances() > 0) {
        m_ls = newRegression();
        m_ls->buildClassifier(*m_RLSData);
        m_currentRegression = m_ls;
    } else {
        platform::alert(regressionmsg::kRegressionWarning, regressionmsg::kRlsUnbuilt);
        // With no row left to refit on, the best subsample regression becomes the final model; it
        // is null if none was chosen, and predictions are then missing values.
        m_ls = m_bestRegression;
    }
}

double LeastMedianLinearRegression::classifyInstance(const Instance& instance) {
    // Covers a learner never trained as well as one whose last training was refused or stopped.
    if (!m_ls || !m_TransformFilter || !m_MissingFilter) return Instance::missingValue();
    m_TransformFilter->input(instance);
    m_TransformFilter->batchFinished();
    auto coded = m_TransformFilter->output();
    if (!coded) return Instance::missingValue();
    m_MissingFilter->input(*coded);
    m_MissingFilter->batchFinished();
    auto row = m_MissingFilter->output();
    if (!row) return Instance::missingValue();
    // The row gets a plain pointer to the training data, which m_Data keeps alive during the
    // prediction.
    if (m_Data) row->setDataset(m_Data.get());
    return m_ls->classifyInstance(*row);
}

std::optional<std::string> LeastMedianLinearRegression::toString() const {
    if (!m_ls) return std::string(regressionmsg::kLmsNotBuilt);
    return m_ls->toString();
}

std::optional<std::vector<double>> LeastMedianLinearRegression::getCoefficients() const {
    return m_ls ? m_ls->getCoefficients() : std::nullopt;
}

std::optional<std::vector<long>> LeastMedianLinearRegression::selectedAttributes() const {
    return m_ls ? m_ls->selectedAttributes() : std::nullopt;
}

std::vector<Option> LeastMedianLinearRegression::listOptions() const {
    return {Option("\tSet sample size\n \t(default: 4)\n", "S", 4, "-S <sample size>"),
            Option("\tSet the seed used to generate samples\n\t(default: 0)\n", "G", 4, "-G <seed>"),
            Option("\tProduce debugging output\n\t(default no debugging output)\n", "D", 0, "-D")};
}

// Replaces all settings instead of merging: without -S the size returns to 4, without -G the seed
// to 0, and without -D debugging is turned off.
void LeastMedianLinearRegression::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the learner as it was.
    const bool unchecked = takeCapabilityFlag(options);
    const long sampleSize = getIntegerOption("S", options, 0, std::numeric_limits<std::int32_t>::max()).value_or(4);
    const long seed = getIntegerOption("G", options, kAnyInteger.first, kAnyInteger.second).value_or(0);
    setSampleSize(sampleSize);
    setRandomSeed(seed);
    setDebug(Utilities::getFlag("D", options));
    m_DoNotCheckCapabilities = unchecked;
}

std::vector<std::string> LeastMedianLinearRegression::getOptions() const {
    std::vector<std::string> options{platform::stringWithFormat("-S %ld", m_samplesize),
                                     platform::stringWithFormat("-G %ld", static_cast<long>(m_randomseed))};
    if (m_debug) options.emplace_back("-D");
    appendCapabilityFlag(options);
    return options;
}

std::string LeastMedianLinearRegression::globalInfo() const {
    return "Implements a least median sqaured linear regression utilising the existing LinearRegression class to "
           "form predictions. Least squared regression functions are generated from random subsamples of the "
           "data. The least squared regression with the lowest meadian squared error is chosen as the final "
           "model.\n\nThe basis of the algorithm is\n\n";
}

// The residual unit, the scaled residuals and the scaled median are not written: buildClassifier
// computes them anew, and prediction does not read them. The key names must match those in
// initWithCoder.
void LeastMedianLinearRegression::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDoubles(m_Residuals, "Residuals");
    coder.encodeDoubles(m_weight, "Weight");
    coder.encodeDouble(m_SSR, "SSR");
    coder.encodeDouble(m_scalefactor, "Scalefactor");
    coder.encodeDouble(m_bestMedian, "BestMedian");
    coder.encodeInt(m_samplesize, "Samplesize");
    coder.encodeInt(m_samples, "Samples");
    coder.encodeObject(m_currentRegression, "CurrentRegression");
    coder.encodeObject(m_bestRegression, "BestRegression");
    coder.encodeObject(m_ls, "LS");
    coder.encodeObject(m_Data, "Data");
    coder.encodeObject(m_RLSData, "RLSData");
    coder.encodeObject(m_SubSample, "SubSample");
    coder.encodeObject(m_MissingFilter, "MissingFilter");
    coder.encodeObject(m_TransformFilter, "TransformFilter");
    // The seed decides the subsamples: a copy must draw the same ones.
    coder.encodeInt(m_randomseed, "RandomSeed");
}

void LeastMedianLinearRegression::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Residuals = coder.decodeDoubles("Residuals");
    m_weight = coder.decodeDoubles("Weight");
    m_SSR = coder.decodeDouble("SSR");
    m_scalefactor = coder.decodeDouble("Scalefactor");
    m_bestMedian = coder.decodeDouble("BestMedian");
    // An archive without this key keeps the current size, 4 for a new object, where a size of 0
    // would make the next training alert and draw nothing.
    if (coder.containsValueForKey("Samplesize")) m_samplesize = coder.decodeInt("Samplesize");
    m_samples = coder.decodeInt("Samples");
    m_currentRegression = coder.decodeObjectOfClass<LinearRegression>("CurrentRegression");
    m_bestRegression = coder.decodeObjectOfClass<LinearRegression>("BestRegression");
    m_ls = coder.decodeObjectOfClass<LinearRegression>("LS");
    m_Data = coder.decodeObjectOfClass<InstancesDataset>("Data");
    m_RLSData = coder.decodeObjectOfClass<InstancesDataset>("RLSData");
    m_SubSample = coder.decodeObjectOfClass<InstancesDataset>("SubSample");
    m_MissingFilter = coder.decodeObjectOfClass<ReplaceMissingValues>("MissingFilter");
    m_TransformFilter = coder.decodeObjectOfClass<NominalToBinary>("TransformFilter");
    m_randomseed = coder.decodeInt("RandomSeed");
}

}  // namespace norvatek
