/*
 * Takes one attribute selection from the input checks to a reusable filter. selectAttributes turns
 * away unusable input, then runSelection builds the evaluator, runs the search and passes the
 * outcome to selectRanked or selectUnranked, which record the positions and append them to the
 * results text. Stored positions count from 0, printed ones from 1. During a run m_trainInstances
 * is the caller's dataset or a transformer's header. The reduceDimensionality methods work from
 * m_attributeFilter and m_transformer, so they need a finished run with cross-validation off.
 */
#include "attributeselection/AttributeSelection_cmd.h"

#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/Messages.h"
#include "attributeselection/Ranker.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/StatusLine.h"

#include <fmt/printf.h>

#include <cmath>

namespace norvatek {

// m_doRank is cleared before setSearch, because setSearch may turn it on from the search's own
// setting; in the other order that setting would be lost.
void AttributeSelection_cmd::attributeSelection() {
    m_numFolds = 10;
    m_doRank = false;
    m_doXval = false;
    m_seed = 1;
    m_ASEvaluator = platform::ClassRegistry::createAs<ASEvaluation>("CfsSubsetEval");
    setSearch(std::make_shared<GreedyStepwise>());
    m_selectionResults.clear();
    m_selectedAttributeSet.reset();
    m_attributeRanking.reset();
}

// A null search is accepted here and turned away later by selectAttributes. The test reads
// m_searchMethod because the move has emptied the parameter.
void AttributeSelection_cmd::setSearch(std::shared_ptr<ASSearch> search) {
    m_searchMethod = std::move(search);
    if (m_searchMethod && m_searchMethod->getRankedOutput()) m_doRank = m_searchMethod->getGenerateRanking();
}

// Every evaluator but an unsupervised one measures attributes against a class.
bool AttributeSelection_cmd::needsClass() const {
    return !m_ASEvaluator->getUnsupervisedAttributeEvaluator();
}

// The driver's own term for subset and single-attribute evaluators (the cross-validation's folds follow it).
bool AttributeSelection_cmd::worksWithoutClass() const {
    return m_ASEvaluator->getSubsetEvaluator() || m_ASEvaluator->getAttributeEvaluator();
}

bool AttributeSelection_cmd::searchIsRanker() const {
    return dynamic_cast<const Ranker*>(m_searchMethod.get()) != nullptr;
}

bool AttributeSelection_cmd::refusesPairing() const {
    if (m_doXval && m_ASEvaluator->getAttributeTransformer()) {
        platform::alert(asmsg::kNotPerformed, asmsg::kCantXvalTransformer);
        return true;
    }
    // This test keeps Ranker away from subset evaluators and the next demands it for attribute
    // evaluators. An evaluator that reports neither kind passes both.
    if (m_ASEvaluator->getSubsetEvaluator() && searchIsRanker()) {
        platform::alert(asmsg::kNotPerformed,
                        fmt::sprintf(asmsg::kSubsetNeedsOtherSearch, m_ASEvaluator->className()));
        return true;
    }
    if (m_ASEvaluator->getAttributeEvaluator() && !searchIsRanker()) {
        platform::alert(asmsg::kNotPerformed, asmsg::kAttributeNeedsRanker);
        return true;
    }
    return false;
}

bool AttributeSelection_cmd::refusesRowless(const InstancesDataset& data) {
    // An index of -1 means there is no class to look at, so an evaluator that needs none accepts
    // rows whose class is missing.
    const long classIndex = needsClass() ? data.classIndex() : -1;
    const bool hasClass = classIndex >= 0 && classIndex < data.numAttributes();
    std::optional<std::string> refusal;
    if (data.numInstances() == 0) {
        refusal = fmt::sprintf(asmsg::kNoRowsToSelectBy, data.relationName());
    } else {
        bool classed = false, weighed = false;
        for (const auto& row : data.enumerateInstances()) {
            // Rows without a class value are skipped before their weight is read. With four rows,
            // three lacking the class and the fourth weighing 0, classed ends true and weighed
            // false, so the zero-weight message is chosen.
            if (hasClass && row->isMissing(classIndex)) continue;
            classed = true;
            weighed = weighed || row->weight() != 0.0;
        }
        // classed can stay false only when hasClass is true, since otherwise the first row sets
        // it, so classIndex is a valid position here.
        if (!classed)
            refusal = fmt::sprintf(asmsg::kClassMissingInEveryRow, data.attributeIndex(classIndex)->name(),
                                   data.relationName());
        else if (!weighed)
            refusal = fmt::sprintf(hasClass ? asmsg::kEveryClassedRowWeighsZero : asmsg::kEveryRowWeighsZero,
                                   data.relationName());
    }
    if (!refusal) return false;
    platform::alert(asmsg::kNotPerformed, *refusal);
    m_evaluatorRefused = true;
    m_selectedAttributeSet.reset();
    m_attributeRanking.reset();
    m_trainInstances = InstancesDataset::createFrom(data, 0);
    return true;
}

// The last run's filter and transformer are dropped before any check, so the reduceDimensionality
// methods alert after every refusal, while missing input or a refused pairing leaves the earlier
// selection and ranking readable.
void AttributeSelection_cmd::selectAttributes(const std::shared_ptr<InstancesDataset>& data) {
    m_evaluatorRefused = false;
    m_transformer.reset();
    m_attributeFilter.reset();
    m_trainInstances = data;
    if (!data || !m_ASEvaluator || !m_searchMethod) {
        platform::alert(asmsg::kNotPerformed,
                        !data ? "No data given." : "No evaluator or search method set.");
        return;
    }
    if (refusesPairing()) return;
    // Asked again because the search may have been reconfigured since setSearch. For a search with
    // ranked output this overrides setRanking.
    if (m_searchMethod->getRankedOutput()) m_doRank = m_searchMethod->getGenerateRanking();
    // Sets the class on the caller's own dataset: with five attributes and no class, position 4
    // becomes the class. It has to precede refusesRowless, which looks for rows with a class
    // value.
    if (needsClass() && data->classIndex() < 0 && data->numAttributes() > 0)
        data->setClassIndex(data->numAttributes() - 1);
    if (refusesRowless(*data)) return;
    platform::StopScope scope;
    platform::setMessage(asmsg::kSelecting);
    try {
        runSelection(data);
        platform::clearMessage("");
    } catch (const platform::StopRequestedError&) {
        if (m_trainInstances) m_trainInstances = InstancesDataset::createFrom(*m_trainInstances, 0);
        platform::clearMessage(asmsg::kStopped);
    }
}

void AttributeSelection_cmd::runSelection(const std::shared_ptr<InstancesDataset>& data) {
    m_ASEvaluator->buildEvaluator(*data);
    // An evaluator that refused the data (after its alert) has no merits: nothing is searched, ranked,
    // selected or reported from it.
    if (m_ASEvaluator->buildFailed()) {
        m_evaluatorRefused = true;
        m_selectedAttributeSet.reset();
        m_attributeRanking.reset();
        m_trainInstances = InstancesDataset::createFrom(*m_trainInstances, 0);
        return;
    }
    if (m_ASEvaluator->getAttributeTransformer()) {
        // From here on positions refer to the transformed attributes, so the field width, the
        // printed names and the filter's input format must come from this header and not from the
        // caller's data.
        if (auto header = m_ASEvaluator->transformedHeader()) m_trainInstances = header;
        m_transformer = m_ASEvaluator;
    }
    // Natural logarithm, cut to a whole number: 20 attributes give log(21) = 3.04, hence 3, and
    // writeRanking pads positions to one more.
    const auto fieldWidth =
        static_cast<long>(std::log(static_cast<double>(m_trainInstances->numAttributes() + 1)));
    std::vector<long> attributeSet;
    if (auto found = m_searchMethod->search(m_ASEvaluator, m_trainInstances.get()))
        attributeSet = m_ASEvaluator->postProcess(std::move(*found));
    if (!m_doRank) m_selectionResults += printSelectionResults();
    if (m_searchMethod->getRankedOutput() && m_doRank) {
        m_attributeRanking = m_searchMethod->rankedAttributes();
        m_selectionResults += printSelectionResults();
        m_selectionResults += "Ranked attributes:\n";
        m_selectionResults += "Merit \t Rank:\n";
        // A search that could not rank (it alerted) selects nothing.
        const long rows = m_attributeRanking ? m_attributeRanking->getRowDimension() : 0;
        // Keeps the count inside the ranking: a search asking for 10 of 4 ranked rows gets 4.
        // Without a ranking rows is 0, so neither writeRanking nor the loop in selectRanked reads
        // the empty optional.
        m_numToSelect = std::clamp(m_searchMethod->getCalculatedNumToSelect(), 0L, rows);
        if (m_numToSelect > 0) writeRanking(*m_attributeRanking, fieldWidth);
        selectRanked();
    } else {
        selectUnranked(attributeSet);
    }
    m_selectionResults += "\nEvaluator Results: \n" + m_ASEvaluator->toString() + "\n";
    m_selectionResults += "\nSearch Results: \n" + m_searchMethod->toString() + "\n";
    if (m_doXval) {
        if (auto summary = CrossValidateAttributes()) m_selectionResults += *summary;
    }
    if (m_selectedAttributeSet && !m_doXval) {
        // Remove drops the attributes it is given, so the selection is inverted to keep them. The
        // input format is the transformer's header where there is one, matching the rows
        // reduceDimensionality converts first.
        m_attributeFilter = std::make_shared<Remove>();
        m_attributeFilter->setAttributeIndicesArray(*m_selectedAttributeSet);
        m_attributeFilter->setInvertSelection(true);
        m_attributeFilter->setInputFormat(*m_trainInstances);
    }
    m_trainInstances = InstancesDataset::createFrom(*m_trainInstances, 0);
}

// Widths from the retained merits: decimals enough for the smallest fraction, digits for the largest
// whole part.
void AttributeSelection_cmd::writeRanking(const Matrix& ranking, long fieldWidth) {
    long decimals = 0;
    long digits = 0;
    for (long r = 0; r < m_numToSelect; ++r) {
        const double m = ranking.get(r, 1);
        const double whole = std::floor(std::fabs(m));
        const double f = std::fabs(m) - whole;
        double p = f;
        // A fraction of 0.25 gives 0.602 + 3 = 3.602, cut to 3 decimals; 0.004 gives 2.398 + 3,
        // cut to 5, so small merits still show their digits.
        if (f > 0) p = std::fabs(std::log10(f)) + 3;
        if (p > static_cast<double>(decimals)) decimals = static_cast<long>(p);
        // Merits below 1 reserve two places; for larger ones the logarithm counts the whole
        // digits: 12.5 gives 1.097, cut to 1, plus 1 makes 2. A ranking of 12.5 and 0.25 gets a
        // column of 3 + 2 + 1 = 6.
        if (whole == 0) {
            digits = std::max(digits, 2L);
        } else if (std::fabs(std::log10(std::fabs(m))) + 1 > static_cast<double>(digits) && m > 0) {
            digits = static_cast<long>(std::fabs(std::log10(std::fabs(m)))) + 1;
        }
    }
    for (long r = 0; r < m_numToSelect; ++r) {
        const long attribute = static_cast<long>(ranking.get(r, 0));
        m_selectionResults +=
            Utilities::doubleToString(ranking.get(r, 1), decimals + digits + 1, decimals) + " " +
            Utilities::doubleToString(static_cast<double>(attribute + 1), fieldWidth + 1, 0) + "  " +
            m_trainInstances->attributeIndex(attribute)->name() + "\n";
    }
}

void AttributeSelection_cmd::selectRanked() {
    std::vector<long> selected;
    for (long r = 0; r < m_numToSelect; ++r)
        selected.push_back(static_cast<long>(m_attributeRanking->get(r, 0)));
    const long classIndex = m_trainInstances->classIndex();
    // A transformer's class is kept even when the evaluator needs none. It goes in last, beyond
    // m_numToSelect, so the loop below does not print it.
    if (classIndex >= 0 && (needsClass() || m_transformer)) selected.push_back(classIndex);
    m_selectedAttributeSet = selected;
    m_selectionResults += "\nSelected attributes: ";
    // Each position is printed as a double ("1.000000,3.000000 : 2").
    for (long r = 0; r < m_numToSelect; ++r) {
        const auto shown = static_cast<double>(selected[static_cast<std::size_t>(r)] + 1);
        m_selectionResults += r + 1 < m_numToSelect ? fmt::sprintf("%lf,", shown)
                                                    : fmt::sprintf("%lf : %ld\n", shown, m_numToSelect);
    }
}

// The printing runs over attributeSet, so the class enters the record but not the text. With {0,
// 2} and a needed class at 4, the record is {0, 2, 4} and the text reads "1.000000,3.000000 : 2".
void AttributeSelection_cmd::selectUnranked(const std::vector<long>& attributeSet) {
    std::vector<long> selected = attributeSet;
    const long classIndex = m_trainInstances->classIndex();
    if (classIndex >= 0 && needsClass()) selected.push_back(classIndex);
    m_selectedAttributeSet = selected;
    m_selectionResults += "\nSelected attributes: ";
    const auto count = static_cast<long>(attributeSet.size());
    for (long i = 0; i < count; ++i) {
        const auto shown = static_cast<double>(attributeSet[static_cast<std::size_t>(i)] + 1);
        m_selectionResults +=
            i + 1 < count ? fmt::sprintf("%lf,", shown) : fmt::sprintf("%lf : %ld\n", shown, count);
    }
    for (long attribute : attributeSet)
        m_selectionResults +=
            "                     " + m_trainInstances->attributeIndex(attribute)->name() + "\n";
}

// Needs both evaluator and search to be set. A nominal class at position 4 called play is written
// as "Class (nominal): 5 play):".
std::string AttributeSelection_cmd::printSelectionResults() const {
    std::string text = "\n\n=== Attribute Selection on all input data ===\n\n Search Method:\n";
    text += " " + m_searchMethod->className();
    text += "\nAttribute ";
    text += m_ASEvaluator->getSubsetEvaluator() ? "Subset Evaluator (" : "Evaluator (";
    // The evaluator's real kind: one that measures attributes against the class is supervised.
    const long classIndex = m_trainInstances ? m_trainInstances->classIndex() : -1;
    if (!needsClass() || classIndex < 0) {
        text += "unsupervised):\n";
    } else {
        const auto& classAttribute = m_trainInstances->attributeIndex(classIndex);
        text += "supervised, Class (";
        text += classAttribute->isNumeric() ? "numeric): " : "nominal): ";
        text += fmt::sprintf("%ld %s):\n", classIndex + 1, classAttribute->name());
    }
    text += m_ASEvaluator->className() + "\n";
    return text;
}

std::optional<std::vector<long>> AttributeSelection_cmd::selectedAttributes() const {
    if (!m_selectedAttributeSet) {
        platform::alert(asmsg::kSelectionErrorTitle, asmsg::kNotPerformed);
        return std::nullopt;
    }
    return m_selectedAttributeSet;
}

// Without a selection the alert comes from selectedAttributes and the result is -1.
long AttributeSelection_cmd::numberAttributesSelected() const {
    const auto selected = selectedAttributes();
    return selected ? static_cast<long>(selected->size()) - 1 : -1;
}

std::optional<Matrix> AttributeSelection_cmd::rankedAttributes() const {
    if (!m_attributeRanking) {
        platform::alert(asmsg::kRankingErrorTitle, asmsg::kRankingNotPerformed);
        return std::nullopt;
    }
    return m_attributeRanking;
}

std::shared_ptr<InstancesDataset> AttributeSelection_cmd::reduceDimensionality(const InstancesDataset& data) {
    if (!m_attributeFilter) {
        platform::alert(asmsg::kSelectionLowerErrorTitle, asmsg::kNoFeatureSelection);
        return nullptr;
    }
    if (!m_transformer) return Filter::useFilter(data, *m_attributeFilter);
    // Rows are converted first because the filter was set up on the transformed header. A row for
    // which convertInstance returns nothing is left out, so the result can hold fewer rows than
    // the data.
    auto transformed = InstancesDataset::createFrom(*m_transformer->transformedHeader(), data.numInstances());
    for (const auto& row : data.enumerateInstances())
        if (auto converted = m_transformer->convertInstance(*row)) transformed->add(*converted);
    return Filter::useFilter(*transformed, *m_attributeFilter);
}

std::shared_ptr<Instance> AttributeSelection_cmd::reduceDimensionalityInstance(const Instance& row) {
    if (!m_attributeFilter) {
        platform::alert(asmsg::kSelectionLowerErrorTitle, asmsg::kNoFeatureSelection);
        return nullptr;
    }
    std::shared_ptr<Instance> converted;
    if (m_transformer) converted = m_transformer->convertInstance(row);
    // The single row forms a batch of its own: it goes in, the batch is closed, and then the
    // result is fetched.
    m_attributeFilter->input(converted ? *converted : row);
    m_attributeFilter->batchFinished();
    return m_attributeFilter->output();
}

}  // namespace norvatek
