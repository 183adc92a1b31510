// Bayesian logistic regression: hyperparameter selection by cross-validation, options and archive.

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/BayesianLogisticRegression.h"
#include "classifiers/bayes/Messages.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/Filter.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/ThreadGenerator.h"

namespace norvatek {

using platform::stringWithFormat;

namespace {

// Cuts blanks on the left only, so that a range text such as " R:1-8,2" still shows its form
// letter first. The result is a view into the caller's text, not a copy, and must not outlive it.
// A text of nothing but blanks gives an empty view.
std::string_view trimLeft(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

// The number the whole text (blanks around it aside) reads as; not a number (no candidate) otherwise, so
// that "3x" or "1e20abc" is never taken for 3 or 1e20.
double candidateNumber(std::string_view text) {
    // Not-a-number fails every ordering test. The callers therefore write their checks as !(v >
    // 0.0) rather than v <= 0.0, which such a value would slip through.
    return platform::readNumber(text, platform::NumberRule::Whole).value_or(std::nan(""));
}

// Each candidate value is a model fitted per fold: a range asking for more is refused as a whole.
constexpr std::size_t kMaxCandidates = 10000;

}  // namespace

// The two kinds of failure are kept apart. Nothing comes back when there is no text, no colon or
// an unknown form letter, and an empty list when the form is known but its values are refused.
// CVBasedHyperparameter() falls back to the specified value in both cases, but alerts only for the
// empty list.
std::optional<std::vector<double>> BayesianLogisticRegression::candidates(const std::optional<std::string>& range) {
    if (!range) return std::nullopt;
    const std::string_view text = trimLeft(*range);
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // The form must match exactly: blanks before the letter are gone by now, but "r:" or "R :"
    // names no form.
    const std::string_view form = text.substr(0, colon), rest = text.substr(colon + 1);
    std::vector<double> values;
    if (form == "R") {
        // The first dash ends the start value and the first comma ends the end value:
        // "0.01-316,3.16" splits into 0.01, 316 and 3.16. A missing separator, or a comma ahead of
        // the dash, gives the empty list.
        const auto dash = rest.find('-'), comma = rest.find(',');
        if (dash == std::string_view::npos || comma == std::string_view::npos || comma < dash) return values;
        const double start = candidateNumber(rest.substr(0, dash));
        const double end = candidateNumber(rest.substr(dash + 1, comma - dash - 1));
        const double multiplier = candidateNumber(rest.substr(comma + 1));
        // Only a start above 0, an end at or above it and a multiplier above 1 give a list that ends; one
        // of more than kMaxCandidates values is refused before it is made.
        if (!(start > 0.0) || !(multiplier > 1.0) || !(start <= end) || !std::isfinite(end)) return values;
        // The quotient is the number of multiplications that fit between start and end, one less
        // than the length of the list. For 0.01-316,3.16 it is log(31600) / log(3.16), about
        // 9.005, hence ten values. If end / start overflows to infinity, a finite multiplier still
        // leaves the quotient infinite and the range is refused.
        if (std::log(end / start) / std::log(multiplier) >= static_cast<double>(kMaxCandidates)) return values;
        // The end is a bound, not necessarily a candidate: 1-8,2 gives 1, 2, 4 and 8, while
        // 0.01-316,3.16 stops near 314.2 because the next product, about 993, lies above 316.
        for (double v = start; v <= end; v *= multiplier) values.push_back(v);
        return values;
    }
    if (form == "L") {
        std::size_t from = 0;
        // The test is <= so that an empty last item is looked at too. After the final comma of
        // "L:3,5," from equals the size, the item is empty, and the whole list is refused instead
        // of being read as 3 and 5.
        while (from <= rest.size()) {
            const auto comma = rest.find(',', from);
            const auto item = rest.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
            const double v = candidateNumber(item);
            // A hyperparameter of 0 or below (or one that is no finite number) has no prior: such a list
            // is refused as a whole, as is one of more than kMaxCandidates values.
            if (!(v > 0.0) || !std::isfinite(v) || values.size() >= kMaxCandidates) return std::vector<double>{};
            // Order and duplicates are kept as written. Order matters to the caller, which prefers
            // the earlier of two candidates that score the same.
            values.push_back(v);
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        return values;
    }
    return std::nullopt;
}

// Fits one model per candidate and fold, sums the log-likelihood of the held-out rows over the
// folds and returns the candidate with the largest sum. m_Instances must be set beforehand. Its
// rows are reordered in place, so anything taken from it by row position before this call no
// longer matches afterwards. m_HyperparameterValue itself is not changed; the caller has to use
// the returned value.
double BayesianLogisticRegression::CVBasedHyperparameter() {
    const auto list = candidates(m_HyperparameterRange);
    if (!list) return m_HyperparameterValue;
    if (list->empty()) {
        platform::alert(blrmsg::kErrorTitle,
                        stringWithFormat(blrmsg::kRangeWithoutCandidates, *m_HyperparameterRange, m_HyperparameterValue));
        return m_HyperparameterValue;
    }
    registerBayesClasses();  // the fold models are made through the archive
    {
        // The fold shuffle draws from a generator seeded by -seed: equal data and options, equal choice.
        platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_seed));
        // randomize() is handed no generator, so the seeded one has to be alive while it runs. The
        // block ends its life right after the shuffle, before the folds are made and the models
        // trained.
        m_Instances->randomize();
    }
    // Has to follow the shuffle: shuffling afterwards would undo the even spread of the classes
    // over the folds.
    m_Instances->stratify(m_NumFolds);
    // A fold count the data cannot take: the dataset has alerted; no fold model is trained.
    if (m_NumFolds < 2 || m_NumFolds > m_Instances->numInstances()) {
        m_Instances->testCV(m_NumFolds, 0);
        return m_HyperparameterValue;
    }
    // The folds are made once, ahead of the loop over the candidates, so that each candidate is
    // measured on the same splits and the sums can be compared. All training and test sets stay in
    // memory until the method returns.
    std::vector<std::shared_ptr<InstancesDataset>> trains, tests;
    for (long b = 0; b < m_NumFolds; ++b) {
        trains.push_back(m_Instances->trainCV(m_NumFolds, b));
        tests.push_back(m_Instances->testCV(m_NumFolds, b));
    }
    // Starting at minus infinity lets any finite sum win, even a very negative one. If no
    // candidate reaches a sum above that, for instance because all sums are not a number, the
    // specified value is returned.
    double best = -std::numeric_limits<double>::infinity(), chosen = m_HyperparameterValue;
    for (double c : *list) {
        double total = 0.0;
        for (long b = 0; b < m_NumFolds; ++b) {
            // The fold model: this classifier through its archive, with the candidate as its value.
            auto fold = std::dynamic_pointer_cast<BayesianLogisticRegression>(AbstractClassifier::makeCopy(*this));
            // The copy brings along this object's selection method. Left at CV_BASED, training the
            // fold model would start a cross-validation of its own; with SPECIFIC_VALUE it takes
            // the candidate set on the next line.
            fold->m_HyperparameterSelection = SPECIFIC_VALUE;
            fold->m_HyperparameterValue = c;
            fold->m_PriorClass = m_PriorClass;
            fold->m_Threshold = m_Threshold;
            fold->m_Tolerance = m_Tolerance;
            fold->buildClassifier(*trains[b]);
            double likelihood = 0.0;
            // Each row adds -log(1 + exp(-y * s)), the log-probability of its true class, with y =
            // -1 or +1 and s its score. For s = 2 that is about -0.127 when y = +1 and -2.127 when
            // y = -1, so confident mistakes cost most. The test rows share the attribute layout
            // the fold was trained on and go to score() unchanged.
            for (const auto& row : tests[b]->enumerateInstances())
                likelihood -= log1pExp(-classSgn(row->valueIndex(m_ClassIndex)) * fold->score(*row));
            appendDebug("Fold  " + fmt::format("{}", c) + " Hyperparameter: ");
            appendDebug("===================================");
            appendDebug(stringWithFormat(" Likelihood: %lf", likelihood));
            // A plain sum is enough, without dividing by the number of rows: every candidate is
            // judged on the same held-out rows.
            total += likelihood;
        }
        // The strict comparison keeps the first of equal candidates, which in an R range is the
        // smallest. A sum that is not a number is never chosen.
        if (total > best) {
            best = total;
            chosen = c;
        }
    }
    return chosen;
}

// ---- Options --------------------------------------------------------------------------------------------------

std::string BayesianLogisticRegression::thresholdTipText() {
    return "Set the threshold for classifiction. The logistic function doesn't return a class label but an "
           "estimate of p(y=+1|B,x(i)). These estimates need to be converted to binary class label predictions. "
           "values above the threshold are assigned class +1.";
}

std::string BayesianLogisticRegression::hyperparameterRangeTipText() {
    return "Hyperparameter value range. In case of CV-based Hyperparameters, you can specify the range in two "
           "ways: \nComma-Separated: L: 3,5,6 (This will be a list of possible values.)\nRange: R:0.01-316,3.16 "
           "(This will take values from 0.01-316 (inclusive) in multiplications of 3.16";
}

// The defaults quoted in these texts are plain literals. They have to be kept in step with the
// member initialisers in the class, and the option names with setOptions() and getOptions().
std::vector<Option> BayesianLogisticRegression::listOptions() const {
    return {
        Option("\tShow Debugging Output\n", "D", 0, "-D"),
        Option("\tDistribution of the Prior (1=Gaussian, 2=Laplacian)\n\t(default: 1=Gaussian)", "P", 1,
               "-P <integer>"),
        Option("\tHyperparameter Selection Method (1=Norm-based, 2=CV-based, 3=specific value)\n\t(default: "
               "1=Norm-based)",
               "H", 1, "-H <integer>"),
        Option("\tSpecified Hyperparameter Value (use in conjunction with -H 3)\n\t(default: 0.27)", "V", 1,
               "-V <double>"),
        Option("\tHyperparameter Range (use in conjunction with -H 2)\n\t(format: R:start-end,multiplier OR "
               "L:val(1), val(2), ..., val(n))\n\t(default: R:0.01-316,3.16)",
               "R", 1, "-R <string>"),
        Option("\tTolerance Value\n\t(default: 0.0005)", "Tl", 1, "-Tl <double"),
        Option("\tThreshold Value\n\t(default: 0.5)", "S", 1, "-S <double"),
        Option("\tNumber Of Folds (use in conjuction with -H 2)\n\t(default: 2)", "F", 1, "-F <integer>"),
        Option("\tMax Number of Iterations\n\t(default: 100)", "I", 1, "-I <integer>"),
        Option("\tNormalize the data", "N", 0, "-N"),
        Option("\tSeed for randomizing instances order\n\tin CV-based hyperparameter selection\n\t(default: 1)",
               "seed", 1, "-seed <number>"),
    };
}

// Works in two phases, reading into locals and then storing. A numeric option that is not given
// leaves its member alone, whereas the flags -D and -N are set from their presence, so leaving one
// out switches it off.
void BayesianLogisticRegression::setOptions(std::vector<std::string>& options) {
    const bool unchecked = takeCapabilityFlag(options);
    constexpr double kLargest = std::numeric_limits<double>::max();
    // Every value is checked before any is set: a refused option leaves the learner as it was.
    const bool debug = Utilities::getFlag("D", options);
    const auto tolerance = getNumberOption("Tl", options, 0.0, kLargest);
    const auto threshold = getNumberOption("S", options, 0.0, 1.0);
    // The bounds double as the list of valid IDs. This holds only while the selection constants
    // run without a gap from NORM_BASED to SPECIFIC_VALUE; the same goes for the two priors under
    // -P.
    const auto selection = getIntegerOption("H", options, NORM_BASED, SPECIFIC_VALUE);
    const auto hyperparameter = getNumberOption("V", options, 0.0, kLargest);
    auto range = Utilities::getOption("R", options);
    const auto prior = getIntegerOption("P", options, GAUSSIAN, LAPLACIAN);
    // Any integer is accepted here because the upper limit depends on the number of rows.
    // CVBasedHyperparameter() checks the count once the data is known.
    const auto folds = getIntegerOption("F", options, kAnyInteger.first, kAnyInteger.second);
    const auto seed = getIntegerOption("seed", options, kAnyInteger.first, kAnyInteger.second);
    const auto iterations = getIntegerOption("I", options, 0, kAnyInteger.second);
    m_Debug = debug;
    if (tolerance) m_Tolerance = *tolerance;
    if (threshold) m_Threshold = *threshold;
    if (selection) m_HyperparameterSelection = *selection;
    if (hyperparameter) m_HyperparameterValue = *hyperparameter;
    m_HyperparameterRange = std::move(range);
    if (prior) m_PriorClass = *prior;
    if (folds) m_NumFolds = *folds;
    if (seed) setSeed(*seed);
    if (iterations) m_maxIterations = *iterations;
    m_NormalizeData = Utilities::getFlag("N", options);
    m_DoNotCheckCapabilities = unchecked;
    // Has to stay behind the last read: the options read above are taken out of the list, so
    // whatever is left is unknown to this class. A new option must be read before this line.
    Utilities::checkForRemainingOptions(options);
}

// Gives the current settings in the form setOptions() reads, with name and value together in one
// string, such as "-Tl 0.000500".
std::vector<std::string> BayesianLogisticRegression::getOptions() const {
    std::vector<std::string> options;
    if (m_Debug) options.push_back("-D");
    options.push_back(stringWithFormat("-Tl %lf", m_Tolerance));
    options.push_back(stringWithFormat("-S %lf", m_Threshold));
    options.push_back(stringWithFormat("-H %ld", m_HyperparameterSelection));
    // Shortest exact form: "%lf" would turn a small value into 0.000000 on the way back.
    const std::string fixed = stringWithFormat("%lf", m_HyperparameterValue);
    double back = 0;
    // The fixed form is kept only if it reads back as exactly the same number. 0.27 becomes
    // "0.270000", which reads back equal and stays; 0.0000001 becomes "0.000000", reads back as 0
    // and is written as "1e-07" instead.
    const auto read = std::from_chars(fixed.data(), fixed.data() + fixed.size(), back);
    options.push_back("-V " + (read.ec == std::errc() && back == m_HyperparameterValue
                                   ? fixed
                                   : fmt::format("{}", m_HyperparameterValue)));
    if (m_HyperparameterRange) options.push_back("-R " + *m_HyperparameterRange);
    options.push_back(stringWithFormat("-P %ld", m_PriorClass));
    options.push_back(stringWithFormat("-F %ld", m_NumFolds));
    options.push_back(stringWithFormat("-seed %ld", m_seed));
    options.push_back(stringWithFormat("-I %ld", m_maxIterations));
    if (m_NormalizeData) options.push_back("-N");
    appendCapabilityFlag(options);
    return options;
}

// ---- Archive --------------------------------------------------------------------------------------------------

namespace {

std::vector<std::shared_ptr<Tag>> tagList(const TagSet& tags) {
    std::vector<std::shared_ptr<Tag>> out;
    for (const auto& [id, tag] : tags) out.push_back(tag);
    return out;
}

}  // namespace

// The key strings, odd spellings included, are the archive's format: initWithCoder() looks up the
// same ones, and a changed key would cut off archives already written. The fold models of the
// cross-validation are copied through this method too, so a setting without a key here does not
// reach them unless it is assigned there.
void BayesianLogisticRegression::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(nullptr, "LogLikelihood");
    coder.encodeObject(nullptr, "InputHyperparameterValues");
    coder.encodeBool(m_NormalizeData, "NormalizeData");
    coder.encodeDouble(m_Tolerance, "Tolerance");
    coder.encodeDouble(m_Threshold, "Threshold");
    coder.encodeObjects(tagList(*TAGS_PRIOR()), "Tags_Prior");
    coder.encodeInt(m_PriorClass, "PriorClass");
    coder.encodeInt(m_NumFolds, "NumFolds");
    coder.encodeObjects(tagList(*TAGS_HYPER_METHOD()), "Tags_Method");
    coder.encodeInt(m_HyperparameterSelection, "HyperparameterSelection");
    coder.encodeInt(m_ClassIndex, "ClassIndex");
    coder.encodeDouble(m_HyperparameterValue, "HyperparameterValue");
    // The missing key stands for "no range"; initWithCoder() turns it back into an empty optional.
    if (m_HyperparameterRange) coder.encodeString(*m_HyperparameterRange, "HyperparameterRange");
    coder.encodeInt(m_maxIterations, "maxInterations");
    coder.encodeInt(m_iterationCounter, "iterationCounter");
    coder.encodeDoubles(m_BetaVector, "BetaVecro");
    coder.encodeDoubles(m_DeltaBeta, "DeltaBeta");
    coder.encodeDoubles(m_Delta, "Delta");
    coder.encodeDoubles(m_DeltaUpdate, "DeltaUpdate");
    coder.encodeDoubles(m_Hyperparameters, "Hyperparameters");
    coder.encodeDoubles(m_R, "R");
    coder.encodeDoubles(m_DeltaR, "DeltaR");
    coder.encodeDouble(m_Change, "Change");
    // The training copy goes into the archive with the model, so the size of an archive grows with
    // the data, and so does the cost of each copy made through it.
    coder.encodeObject(m_Instances.get(), "Instances");
    coder.encodeObject(m_Prior.get(), "PriorUpdate");
    // Beyond the published keys: the normalisation filter, so that a restored model normalises as it did.
    coder.encodeObject(m_Filter.get(), "Filter");
    coder.encodeBool(m_Trained, "ModelBuilt");
    coder.encodeInt(m_seed, "Seed");
    coder.encodeBool(m_StoppedAtLimit, "StoppedAtLimit");
    coder.encodeDouble(m_LastRatio, "LastChange");
}

// Starts from a freshly constructed object, so members without a key, such as m_Columns, m_Y and
// m_SweepChange, end up at their defaults and nothing of an earlier model survives. These working
// values are not restored by decoding.
void BayesianLogisticRegression::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = BayesianLogisticRegression();
    // Written for other readers of the archive: the learner keeps no such values.
    for (const char* key : {"LogLikelihood", "InputHyperparameterValues", "Tags_Method", "Tags_Prior"}) coder.ignore(key);
    m_NormalizeData = coder.decodeBool("NormalizeData");
    m_Tolerance = coder.decodeDouble("Tolerance");
    // A row's class is whether its score's probability exceeds the threshold.
    m_Threshold = coder.decodeFinite("Threshold");
    m_PriorClass = coder.decodeInt("PriorClass");
    m_NumFolds = coder.decodeInt("NumFolds");
    m_HyperparameterSelection = coder.decodeInt("HyperparameterSelection");
    m_ClassIndex = coder.decodeInt("ClassIndex");
    m_HyperparameterValue = coder.decodeDouble("HyperparameterValue");
    m_HyperparameterRange = coder.containsValueForKey("HyperparameterRange")
                                ? std::optional<std::string>(coder.decodeString("HyperparameterRange"))
                                : std::nullopt;
    m_maxIterations = coder.decodeInt("maxInterations");
    m_iterationCounter = coder.decodeInt("iterationCounter");
    // The coefficients enter every score, so they are read as finite numbers, like the threshold.
    // The arrays below are state of the fitting and are read as plain doubles.
    m_BetaVector = coder.decodeFinites("BetaVecro");
    m_DeltaBeta = coder.decodeDoubles("DeltaBeta");
    m_Delta = coder.decodeDoubles("Delta");
    m_DeltaUpdate = coder.decodeDoubles("DeltaUpdate");
    m_Hyperparameters = coder.decodeDoubles("Hyperparameters");
    m_R = coder.decodeDoubles("R");
    m_DeltaR = coder.decodeDoubles("DeltaR");
    m_Change = coder.decodeDouble("Change");
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
    m_Prior = coder.decodeObjectOfClass<Prior>("PriorUpdate");
    m_Filter = coder.decodeObjectOfClass<Filter>("Filter");
    // Without the key, the model counts as trained when both a prior and coefficients were stored;
    // one of them alone is not enough.
    m_Trained = coder.containsValueForKey("ModelBuilt") ? coder.decodeBool("ModelBuilt")
                                                         : (m_Prior && !m_BetaVector.empty());
    // This key and the two below are optional. When one is absent its member keeps the default
    // from the reset above: seed 1, not stopped at the limit, last change 0.
    if (coder.containsValueForKey("Seed")) m_seed = coder.decodeInt("Seed");
    if (coder.containsValueForKey("StoppedAtLimit")) m_StoppedAtLimit = coder.decodeBool("StoppedAtLimit");
    if (coder.containsValueForKey("LastChange")) m_LastRatio = coder.decodeFinite("LastChange");
}

}  // namespace norvatek
