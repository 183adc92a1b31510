/*
 * Ranks attributes one at a time by the merit an evaluator gives them. A search settles which
 * attributes take part, collects their merits into two parallel lists, and has those lists turned
 * into a two-column matrix of attribute index and merit, best first. Building that matrix also
 * works out how many attributes to retain when no positive number was requested, so the count
 * depends on a ranking having been made. The evaluator must already be built, since the search
 * only queries it.
 */
#include "attributeselection/Ranker.h"

#include "attributeselection/Messages.h"
#include "attributeselection/OptionValues.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek {

Ranker::Ranker() {
    resetOptions();
}

// The number to select is left alone here, so a setOptions call without -N keeps the current one.
void Ranker::resetOptions() {
    m_starting.reset();
    m_startRange = Range();
    m_attributeList.reset();
    m_attributeMerit.reset();
    m_threshold = kNoThreshold;
}

std::optional<std::vector<long>> Ranker::search(const std::shared_ptr<ASEvaluation>& evaluator,
                                                const InstancesDataset* data) {
    // Both refusals come before any member is changed, so an earlier ranking survives them.
    if (!evaluator || !data) return std::nullopt;
    if (!evaluator->getAttributeEvaluator()) {
        platform::alert(asmsg::kRankerTitle,
                        fmt::sprintf(asmsg::kNotAttributeEvaluator, evaluator->className()));
        return std::nullopt;
    }
    m_numAttribs = data->numAttributes();
    // The class is what the merits are measured against: it is never ranked.
    m_classIndex = data->classIndex();
    m_hasClass = m_classIndex >= 0;
    // A transformer is ranked in its own output space: if the data have 10 attributes and the
    // transformed header 4, indices 0 to 3 are evaluated and returned, and the class is the
    // header's. Without a header the figures taken from the data stand.
    if (evaluator->getAttributeTransformer()) {
        if (auto header = evaluator->transformedHeader()) {
            m_numAttribs = header->numAttributes();
            m_hasClass = header->classIndex() >= 0;
            m_classIndex = header->classIndex();
        }
    }
    // The upper bound is the last zero-based index and has to be set before the selection is read,
    // because the attribute count may just have changed with the header.
    m_startRange.setUpper(m_numAttribs - 1);
    if (!getStartSet().empty()) m_starting = m_startRange.getSelection();
    std::vector<long> list;
    for (long i = 0; i < m_numAttribs; ++i)
        if (!inStarting(i)) list.push_back(i);
    std::vector<double> merits;
    merits.reserve(list.size());
    for (long i : list) {
        // A stop request leaves by exception before the two lists are replaced, so the previous
        // attributes and merits stay paired with each other.
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        merits.push_back(evaluator->evaluateAttribute(i));
    }
    // Entry k of one list belongs to entry k of the other; replace them together.
    m_attributeList = std::move(list);
    m_attributeMerit = std::move(merits);
    // Besides ordering the lists just stored, this call refreshes the calculated number to select.
    const auto ranking = *rankedAttributes();
    std::vector<long> result;
    for (long r = 0; r < ranking.getRowDimension(); ++r)
        result.push_back(static_cast<long>(ranking.get(r, 0)));
    return result;
}

// The class counts as a starting attribute even when the start set does not name it, which is what
// keeps it out of the ranking.
bool Ranker::inStarting(long attribute) const {
    if (m_hasClass && attribute == m_classIndex) return true;
    if (!m_starting) return false;
    return std::find(m_starting->begin(), m_starting->end(), attribute) != m_starting->end();
}

std::optional<Matrix> Ranker::rankedAttributes() {
    if (!m_attributeList || !m_attributeMerit) {
        platform::alert(asmsg::kRankerTitle, asmsg::kRankerNoSearch);
        return Matrix(0, 2);
    }
    // A merit that is not a number ranks last.
    std::vector<double> keys = *m_attributeMerit;
    // Only the sort keys are altered; the matrix still reports the original NaN merit.
    for (double& key : keys)
        if (std::isnan(key)) key = -std::numeric_limits<double>::infinity();
    const auto order = Utilities::sort(keys);
    const auto n = static_cast<long>(order.size());
    Matrix ranking(n, 2);
    for (long r = 0; r < n; ++r) {
        // The sort order is ascending and is read from its end. Merits 0.2, 0.9, 0.5 give the
        // order 0, 2, 1, so row 0 takes position 1 with merit 0.9. The position points into the
        // evaluated list and must be mapped to an attribute index, as the two differ once an
        // attribute is skipped.
        const auto position = static_cast<std::size_t>(order[static_cast<std::size_t>(n - 1 - r)]);
        ranking.set(r, 0, static_cast<double>((*m_attributeList)[position]));
        ranking.set(r, 1, (*m_attributeMerit)[position]);
    }
    // A positive number to select takes precedence, and the threshold is then not consulted. No
    // rows are cut in either case.
    if (m_numToSelect <= 0) {
        if (m_threshold == kNoThreshold)
            m_calculatedNumToSelect = n;
        else
            determineNumToSelectFromThreshold(ranking);
    }
    return ranking;
}

void Ranker::determineNumToSelectFromThreshold(const Matrix& ranking) {
    m_calculatedNumToSelect = countAboveThreshold(ranking, m_threshold);
}

long Ranker::getCalculatedNumToSelect() {
    // A requested number is capped by what was evaluated: 10 requested with 4 merits gives 4, and
    // before a search it gives 0. With -1 the count from the last ranking is returned, so a
    // threshold changed since then has no effect until rankedAttributes runs again.
    if (m_numToSelect >= 0) {
        const long evaluated = m_attributeMerit ? static_cast<long>(m_attributeMerit->size()) : 0;
        m_calculatedNumToSelect = std::min(m_numToSelect, evaluated);
    }
    return m_calculatedNumToSelect;
}

std::string Ranker::startSetToString() const {
    // Before a search has resolved the start set, its range text is returned as typed. Afterwards
    // the indices are listed one-based, so 0, 2, 3 reads "1,3,4".
    if (!m_starting) return getStartSet();
    std::string text;
    for (std::size_t i = 0; i < m_starting->size(); ++i) {
        const long entry = (*m_starting)[i];
        const bool written = !(m_hasClass && entry == m_classIndex);
        if (written) text += fmt::sprintf("%ld", entry + 1);
        if (i + 1 < m_starting->size() && written) text += ",";
    }
    return text;
}

std::string Ranker::toString() const {
    std::string text = "\tAttribute ranking.\n";
    if (m_starting) text += "\tIgnored attributes: " + startSetToString() + "\n";
    if (m_threshold != kNoThreshold)
        text +=
            "\tThreshold for discarding attributes: " + Utilities::doubleToString(m_threshold, 8, 4) + "\n";
    return text;
}

std::string Ranker::numToSelectTipText() const {
    return "Specify the number of attributes to retain. The default value (-1) indicates that all attributes "
           "are to be retained. Use either this option or a threshold to reduce the attribute set.";
}

std::string Ranker::thresholdTipText() const {
    return "Set threshold by which attributes can be discarded. Default value results in no attributes being "
           "discarded. Use either this option or numToSelect to reduce the attribute set.";
}

std::string Ranker::startSetTipText() const {
    return "Specify a set of attributes to ignore.  When generating the ranking, Ranker will not evaluate "
           "the "
           "attributes in this list. This is specified as a comma seperated list off attribute indexes "
           "starting "
           "at 1. It can include ranges. Eg. 1,2,5-9,17.";
}

std::vector<Option> Ranker::listOptions() const {
    return {
        Option("\tSpecify a starting set of attributes.\n\tEg. 1,3,5-7.\n\tAny starting attributes specified "
               "are\n\tignored during the ranking.",
               "P", 1, "-P <start set>"),
        Option("\tSpecify a theshold by which attributes\n\tmay be discarded from the ranking.", "T", 1,
               "-T <threshold>"),
        Option("\tSpecify number of attributes to select", "N", 1, "-N <num to select>"),
    };
}

void Ranker::setOptions(std::vector<std::string>& options) {
    // Every value is read before anything is set (the defaults too): a refused value leaves the search as it was.
    const auto start = Utilities::getOption("P", options);
    std::optional<double> threshold;
    // An empty value is treated like an absent option.
    if (auto t = Utilities::getOption("T", options); t && !t->empty()) threshold = asopt::toDouble("T", *t);
    std::optional<long> numToSelect;
    if (auto n = Utilities::getOption("N", options); n && !n->empty())
        numToSelect = asopt::toLong("N", *n, -1, std::numeric_limits<long>::max());

    resetOptions();
    if (start && !start->empty()) setStartSet(*start);
    if (threshold) setThreshold(*threshold);
    if (numToSelect) setNumToSelect(*numToSelect);
}

std::vector<std::string> Ranker::getOptions() const {
    std::vector<std::string> options;
    // The range text, so that the options read back.
    if (!getStartSet().empty()) options.push_back("-P " + getStartSet());
    // The threshold and the number are written even at their defaults, unlike the start set.
    options.push_back(fmt::sprintf("-T %lf", m_threshold));
    options.push_back(fmt::sprintf("-N %ld", m_numToSelect));
    return options;
}

}  // namespace norvatek
