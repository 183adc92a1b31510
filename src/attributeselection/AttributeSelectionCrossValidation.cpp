// Cross-validation of an attribute selection and the entry from option strings.
#include "attributeselection/AttributeSelection_cmd.h"
#include "attributeselection/Messages.h"
#include "attributeselection/OptionValues.h"
#include "attributeselection/Ranker.h"
#include "classifiers/framework/OptionElements.h"
#include "data/core/Utilities.h"
#include "data/io/DataSourcesConverters.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"
#include "platform/ThreadGenerator.h"

#include <fmt/printf.h>

#include <cmath>

namespace norvatek {

std::optional<std::string> AttributeSelection_cmd::CrossValidateAttributes() {
    // Every run starts from empty sums, so a driver may cross-validate again.
    m_rankResults.reset();
    m_subsetResults.reset();
    // Shuffling and stratifying work on a copy, so the training data keeps its row order.
    auto shuffled = m_trainInstances->copy();
    {
        // The folds come from the driver's seed: the same seed gives the same folds on every run.
        platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_seed));
        shuffled->randomize();
    }
    // Stratifying arranges the rows by class and so has to follow the shuffle, which would undo
    // it.
    if (stratifiesFolds()) shuffled->stratify(m_numFolds);
    for (long fold = 0; fold < m_numFolds; ++fold) {
        // A stop request is honoured between folds. The exception leaves partial sums behind,
        // which the next run clears at its start.
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        platform::setMessage(
            fmt::format("Cross-validating the selection: fold {} of {}", fold + 1, m_numFolds));
        auto split = shuffled->trainCV(m_numFolds, fold);
        // The split alerts once about a fold count it cannot serve; no fold then has data.
        if (!split) break;
        selectAttributesCVSplit(split);
    }
    // If no fold ran, neither set of sums exists, and CVResultsString alerts and returns nothing.
    return CVResultsString();
}

// The folds are stratified only for an evaluator that the driver counts as needing a class (neither a
// subset nor a single-attribute evaluator) on a nominal class.
bool AttributeSelection_cmd::stratifiesFolds() const {
    const long classIndex = m_trainInstances->classIndex();
    return !worksWithoutClass() && classIndex >= 0 && m_trainInstances->attributeIndex(classIndex)->isNominal();
}

// Adds one fold to the totals: builds the evaluator on the fold's training rows, searches, and
// records either the merits and ranks or the chosen attributes. CVResultsString later turns the
// totals into text.
void AttributeSelection_cmd::selectAttributesCVSplit(const std::shared_ptr<InstancesDataset>& split) {
    // Without training data set beforehand, the first split stands in for it, since the summaries
    // need its attribute names and class.
    if (!m_trainInstances) m_trainInstances = split;
    // Both totals are created on the first fold, though only one of them is filled, depending on
    // whether the search ranks.
    if (!m_rankResults && !m_subsetResults) {
        const long n = split->numAttributes();
        m_subsetResults = std::vector<double>(static_cast<std::size_t>(n), 0.0);
        // One column per attribute: row 0 sums the merits, row 1 the ranks, row 2 the squared
        // merits and row 3 the squared ranks.
        m_rankResults = Matrix(4, n);
    }
    m_ASEvaluator->buildEvaluator(*split);
    std::vector<long> attributeSet;
    // A search that finds nothing leaves the set empty, so this fold adds nothing to the subset
    // counts.
    if (auto found = m_searchMethod->search(m_ASEvaluator, split.get()))
        attributeSet = m_ASEvaluator->postProcess(std::move(*found));
    // CVResultsString tests the same condition to choose the summary; the two must stay alike, or
    // it would print totals that were never filled.
    if (m_searchMethod->getRankedOutput() && m_doRank) {
        const auto ranking = m_searchMethod->rankedAttributes();
        if (!ranking) return;
        auto& sums = *m_rankResults;
        for (long r = 0; r < ranking->getRowDimension(); ++r) {
            const auto a = static_cast<long>(ranking->get(r, 0));
            const double m = ranking->get(r, 1);
            // Ranks start at 1, which lets rankingSummary take a rank sum of 0 to mean "never
            // ranked". An attribute ranked 1st with merit 0.4 and 3rd with merit 0.2 in two folds
            // gets the merit sum 0.6 and rank sum 4, with squares 0.20 and 10.
            const double rank = static_cast<double>(r + 1);
            sums.set(0, a, sums.get(0, a) + m);
            sums.set(2, a, sums.get(2, a) + m * m);
            sums.set(1, a, sums.get(1, a) + rank);
            sums.set(3, a, sums.get(3, a) + rank * rank);
        }
    } else {
        // An attribute's total is the number of folds whose selection held it.
        for (long a : attributeSet) (*m_subsetResults)[static_cast<std::size_t>(a)] += 1.0;
    }
}

namespace {

// Mean of the sum over n folds and the deviation (divisor n) from the sum of squares; 0 unless positive.
std::pair<double, double> meanAndDeviation(double sum, double sumOfSquares, double n) {
    const double mean = sum / n;
    // Mean square minus squared mean. For ranks 1 and 3 over two folds the sum is 4 and the
    // squares 10: the mean is 2, the spread (10 - 2 * 4) / 2 = 1 and the deviation 1.
    const double spread = (sumOfSquares - n * mean * mean) / n;
    // Rounding can push the spread of equal values slightly below 0, where the square root would
    // not be a number.
    return {mean, spread > 0 ? std::sqrt(spread) : 0.0};
}

}  // namespace

// Replaces the sums in m_rankResults by means and deviations as it goes, so it expects the raw
// sums of a finished run and can be applied to them only once.
std::string AttributeSelection_cmd::rankingSummary() {
    auto& sums = *m_rankResults;
    const double n = static_cast<double>(m_numFolds);
    // The natural logarithm plus one is at least the number of digits of the highest attribute
    // number: 100 attributes give 4 + 1 = 5 columns for up to 3 digits.
    const long fieldWidth =
        static_cast<long>(std::log(static_cast<double>(m_trainInstances->numAttributes()))) + 1;
    std::string text = "average merit      average rank  attribute\n";
    std::vector<double> meanRanks;
    for (long a = 0; a < sums.getColumnDimension(); ++a) {
        const auto [meanMerit, meritDeviation] = meanAndDeviation(sums.get(0, a), sums.get(2, a), n);
        const auto [meanRank, rankDeviation] = meanAndDeviation(sums.get(1, a), sums.get(3, a), n);
        sums.set(0, a, meanMerit);
        sums.set(2, a, meritDeviation);
        sums.set(1, a, meanRank);
        sums.set(3, a, rankDeviation);
        meanRanks.push_back(meanRank);
    }
    // The sort yields attribute positions ordered by mean rank, so the best ranked attribute is
    // printed first.
    for (long a : Utilities::sort(meanRanks)) {
        // A ranked attribute has a mean rank above 0; the ones left out here, such as a class the
        // search did not rank, appeared in no fold's ranking.
        if (!(sums.get(1, a) > 0)) continue;
        text += Utilities::doubleToString(sums.get(0, a), 6, 3) + " +-" +
                Utilities::doubleToString(sums.get(2, a), 6, 3) + "   " +
                Utilities::doubleToString(sums.get(1, a), fieldWidth + 2, 1) + " +-" +
                Utilities::doubleToString(sums.get(3, a), 5, 2) + "  " +
                Utilities::doubleToString(static_cast<double>(a + 1), fieldWidth, 0) + " " +
                m_trainInstances->attributeIndex(a)->name() + "\n";
    }
    return text;
}

std::string AttributeSelection_cmd::subsetSummary() const {
    const long fieldWidth =
        static_cast<long>(std::log(static_cast<double>(m_trainInstances->numAttributes()))) + 1;
    std::string text = "number of folds (%)  attribute\n";
    const long classIndex = m_trainInstances->classIndex();
    const auto& counts = *m_subsetResults;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const auto attribute = static_cast<long>(i);
        // The class gets a line only with a subset evaluator.
        if (attribute == classIndex && !m_ASEvaluator->getSubsetEvaluator()) continue;
        if (attribute >= m_trainInstances->numAttributes()) break;
        // An attribute chosen in 7 of 10 folds shows the count 7 and 70 %. Numbers are printed
        // 1-based, although positions are counted from 0.
        text += Utilities::doubleToString(counts[i], 12, 0) + "(" +
                Utilities::doubleToString(counts[i] / static_cast<double>(m_numFolds) * 100.0, 3, 0) +
                " %)  " + Utilities::doubleToString(static_cast<double>(attribute + 1), fieldWidth, 0) + " " +
                m_trainInstances->attributeIndex(attribute)->name() + "\n";
    }
    return text;
}

std::optional<std::string> AttributeSelection_cmd::CVResultsString() {
    // Both the totals and the training data are needed, so asking for results before a
    // cross-validation ends in an alert and no text.
    if ((!m_rankResults && !m_subsetResults) || !m_trainInstances) {
        platform::alert(asmsg::kNotPerformed, asmsg::kNotPerformed);
        return std::nullopt;
    }
    std::string text = fmt::sprintf("\n\n=== Attribute selection  %ld fold cross-validation ", m_numFolds);
    // The heading asks the same predicate that decided the stratifying, so it tells how the folds
    // were made.
    text += fmt::sprintf(stratifiesFolds() ? "(stratified), seed:  %ld===\n\n" : "seed:  %ld===\n\n", m_seed);
    if (m_searchMethod->getRankedOutput() && m_doRank)
        text += rankingSummary();
    else
        text += subsetSummary();
    return text;
}

// ---- Entry from option strings --------------------------------------------------------------------------

std::optional<std::string> AttributeSelection_cmd::selectAttributesOptions(
    const std::shared_ptr<ASEvaluation>& evaluator, std::vector<std::string> options) {
    const auto trainFile = Utilities::getOption("i", options);
    const bool help = Utilities::getFlag("h", options);
    // Help wins over a training file: when -h is given the file is not read.
    if (!help && trainFile && !trainFile->empty()) {
        auto data = DataSourcesConverters::read(*trainFile);
        if (!data) return std::nullopt;
        return selectAttributesOptionsTrain(evaluator, std::move(options), data);
    }
    platform::alert(asmsg::kSelectionLowerErrorTitle, help ? asmsg::kHelpRequested : asmsg::kNoTrainingFile);
    return std::nullopt;
}

std::optional<std::string> AttributeSelection_cmd::selectAttributesOptionsTrain(
    const std::shared_ptr<ASEvaluation>& evaluator, std::vector<std::string> options,
    const std::shared_ptr<InstancesDataset>& train) {
    try {
        // The numeric options are parsed inside this call, so one refused value ends the whole
        // request before a selection starts.
        return selectWithCheckedOptions(evaluator, std::move(options), train);
    } catch (const OptionValueError&) {
        return std::nullopt;  // the option's alert has said which value was refused
    }
}

std::optional<std::string> AttributeSelection_cmd::selectWithCheckedOptions(
    const std::shared_ptr<ASEvaluation>& evaluator, std::vector<std::string> options,
    const std::shared_ptr<InstancesDataset>& train) {
    if (!evaluator || !train) return std::nullopt;
    AttributeSelection_cmd driver;
    const bool help = Utilities::getFlag("h", options);
    // Counted from 1 as in the options; it stays empty when the data has no class and -c is not
    // given, and the data then goes on without one.
    std::optional<long> classPosition;
    if (train->classIndex() >= 0) classPosition = train->classIndex() + 1;
    if (auto c = Utilities::getOption("c", options); c && !c->empty()) {
        if (*c == "first")
            classPosition = 1;
        else if (*c == "last")
            classPosition = train->numAttributes();
        else
            classPosition = asopt::toLong("c", *c);
    }
    if (classPosition) {
        // The check comes after "first" and "last" are resolved, so it also catches data without
        // attributes, where "last" gives 0.
        if (*classPosition < 1 || *classPosition > train->numAttributes()) {
            platform::alert(asmsg::kNotPerformed, asmsg::kClassOutOfRange);
            return std::nullopt;
        }
        // This changes the caller's dataset, not a copy. With five attributes "last" is position 5
        // and class index 4.
        train->setClassIndex(*classPosition - 1);
    }
    if (auto x = Utilities::getOption("x", options); x && !x->empty()) {
        driver.setFolds(asopt::toLong("x", *x, 2, 100000));
        driver.setXval(true);
    } else {
        // Without -x there is no cross-validation; the fold count is still given a value.
        driver.setFolds(10);
        driver.setXval(false);
    }
    const auto seed = Utilities::getOption("n", options);
    // Seed 1 when none is given, so repeated runs use the same folds.
    driver.setSeed(seed && !seed->empty() ? asopt::toLong("n", *seed) : 1);
    std::shared_ptr<ASSearch> search;
    if (auto s = Utilities::getOption("s", options); s && !s->empty()) {
        auto elements = optionElements(asopt::trimmed(*s));
        const std::string name = elements.empty() ? "" : elements.front();
        // The class name is taken off so that only the search's own options are passed on.
        if (!elements.empty()) elements.erase(elements.begin());
        search = ASSearch::forName(name, std::move(elements));
        if (!search) return std::nullopt;
    } else if (evaluator->getAttributeEvaluator()) {
        // Single attributes can simply be ranked, so such an evaluator needs no -s; any other
        // evaluator stops here with an alert.
        search = std::make_shared<Ranker>();
    } else {
        platform::alert(asmsg::kNotPerformed, asmsg::kNoSearchGiven);
        return std::nullopt;
    }
    driver.setSearch(search);
    // The evaluator gets the options after the driver has taken its own, and whatever it leaves
    // too is reported by the check that follows.
    evaluator->setOptions(options);
    Utilities::checkForRemainingOptions(options);
    // Help waits until the evaluator and search are known, because the text lists the options of
    // both; nothing is selected.
    if (help) {
        platform::alert(asmsg::kNotPerformed, "\n" + makeOptionString(*evaluator, search.get()).value_or(""));
        return std::nullopt;
    }
    driver.setEvaluator(evaluator);
    driver.selectAttributes(train);
    if (driver.evaluatorRefused()) return std::nullopt;  // the evaluator's alert has said why
    return driver.toResultsString();
}

std::optional<std::string> AttributeSelection_cmd::makeOptionString(const ASEvaluation& evaluator,
                                                                    const ASSearch* search) const {
    // Only a subset evaluator insists on a search; for others the text simply leaves out the
    // search's block.
    if (!search && evaluator.getSubsetEvaluator()) {
        platform::alert(asmsg::kNotPerformed, asmsg::kNoSearchGiven);
        return std::nullopt;
    }
    std::string text =
        "\n\nGeneral options:\n\n-h\n\tdisplay this help\n-i <name of input file>\n\tSets training file.\n"
        "-c <class index>\n(\tSets the class index for supervised attribute\n\tselection. Default=last "
        "column.\n-s <class name>\n\tSets search method for subset evaluators.\n-x <number of "
        "folds>\n\tPerform a "
        "cross validation.\n-n <random number seed>\n\tUse in conjunction with -x.\n";
    // Writes one heading and then each option's synopsis with its description below; used for the
    // evaluator first and then the search.
    const auto block = [&text](const std::string& name, const std::vector<Option>& listed) {
        text += "\nOptions specific to " + name + " :\n\n";
        for (const auto& option : listed) text += option.synopsis() + "\n" + option.description() + "\n";
    };
    block(evaluator.className(), evaluator.listOptions());
    if (search) block(search->className(), search->listOptions());
    return text;
}

}  // namespace norvatek
