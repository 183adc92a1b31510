/*
 * Searches attribute subsets one flip at a time and records each accepted step as a row of a
 * ranking. The work comes in two phases that share the current subset, the evaluator and the
 * recorded rows: search with data starts afresh and stops at the first step that fails to win, and
 * rankedAttributes calls search again without data to carry on from there. The ranking phase ends
 * by clearing that shared state, so it needs a new search before it can run again.
 */
#include "attributeselection/GreedyStepwise.h"

#include "attributeselection/Messages.h"
#include "attributeselection/OptionValues.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/ParallelFor.h"
#include "platform/StatusLine.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <limits>
#include <cmath>

namespace norvatek {

GreedyStepwise::GreedyStepwise() {
    resetOptions();
}

// A step count of -1 means that no search has got as far as setting up its ranking, which
// rankedAttributes checks; 0 means one has, but no step is recorded.
void GreedyStepwise::resetOptions() {
    m_doRank = false;
    m_best_group.clear();
    m_ASEval.reset();
    m_Instances.reset();
    m_rankedAtts.reset();
    m_rankedSoFar = -1;
}

bool GreedyStepwise::wins(double merit, double bar) const {
    if (m_backward || m_conservativeSelection) return merit >= bar;
    return merit > bar;
}

std::pair<long, double> GreedyStepwise::bestStep(double best) {
    // A ranking run does not start from the current merit, so a step that makes the subset worse
    // can still be taken.
    double bar = m_doRank ? kNoThreshold : best;
    std::vector<long> candidates;
    for (long i = 0; i < m_numAttribs; ++i) {
        if (m_hasClass && i == m_classIndex) continue;
        // Backwards the candidates are the attributes inside the subset, forwards those outside
        // it.
        if (m_backward == static_cast<bool>(m_best_group[static_cast<std::size_t>(i)]))
            candidates.push_back(i);
    }
    std::vector<double> merits(candidates.size());
    // Each task flips its attribute in a private copy of the subset and writes to its own slot of
    // merits, so tasks need no lock here. The evaluator itself is shared, so evaluateSubset has to
    // cope with concurrent calls when more than one slot is used.
    platform::parallelFor(0, static_cast<long>(candidates.size()), m_poolSize, [&](long k) {
        std::vector<bool> subset = m_best_group;
        const auto i = static_cast<std::size_t>(candidates[static_cast<std::size_t>(k)]);
        subset[i] = !subset[i];
        merits[static_cast<std::size_t>(k)] = m_ASEval->evaluateSubset(subset);
    });
    long chosen = -1;
    // The bar rises with each win, so the last winner is the best candidate. From a bar of 0.50,
    // merits of 0.60, 0.70 and 0.70 pick the second candidate in a plain forward search and the
    // third in a backward or conservative one, where ties go to the higher index.
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (wins(merits[k], bar)) {
            chosen = candidates[k];
            bar = merits[k];
        }
    }
    return {chosen, bar};
}

void GreedyStepwise::logStep(double merit) const {
    if (!m_debug) return;
    std::string text = "Best subset found so far: ";
    // Indices are 0-based inside the search and printed 1-based.
    for (long i : attributeList(m_best_group)) text += fmt::format("{} ", i + 1);
    text += fmt::sprintf("\nMerit: %lf", merit);
    platform::logInfo("{}", text);
}

// Non-null data clears the previous state and starts a new search; null data continues with the
// stored attributes, subset and ranking rows. Returns nothing if there is no stored data, no
// evaluator, or an evaluator that cannot score subsets.
std::optional<std::vector<long>> GreedyStepwise::search(const std::shared_ptr<ASEvaluation>& evaluator,
                                                        const InstancesDataset* data) {
    if (data) {
        resetOptions();
        m_Instances = InstancesDataset::createFrom(*data, 0);
    }
    m_ASEval = evaluator;
    if (!m_Instances || !m_ASEval) return std::nullopt;
    m_numAttribs = m_Instances->numAttributes();
    if (m_best_group.empty()) m_best_group.assign(static_cast<std::size_t>(m_numAttribs), false);
    // On a new search this exit comes before the ranking is set up, so a later rankedAttributes
    // call is refused as well.
    if (!m_ASEval->getSubsetEvaluator()) {
        platform::alert(asmsg::kGreedyTitle, fmt::sprintf(asmsg::kNotSubsetEvaluator, m_ASEval->className()));
        return std::nullopt;
    }
    m_startRange.setUpper(m_numAttribs - 1);
    // An empty start text means no start set, whatever an earlier search used.
    m_starting.reset();
    if (!getStartSet().empty()) m_starting = m_startRange.getSelection();
    // The class is the target of the evaluation, never a candidate.
    m_classIndex = m_Instances->classIndex();
    m_hasClass = m_classIndex >= 0;
    // A step takes its attribute out of the candidates for good, so one row per attribute is
    // enough for both phases together, provided the direction does not change between them.
    if (!m_rankedAtts) {
        m_rankedAtts = Matrix(m_numAttribs, 2);
        m_rankedSoFar = 0;
    }
    // Seeds the subset only while no step is recorded. Doing it again on a continued run would put
    // back attributes that a backward search has already removed.
    if (m_rankedSoFar <= 0) {
        if (m_starting) {
            for (long i : *m_starting)
                if (!(m_hasClass && i == m_classIndex)) m_best_group[static_cast<std::size_t>(i)] = true;
        } else if (m_backward) {
            for (long i = 0; i < m_numAttribs; ++i)
                if (!(m_hasClass && i == m_classIndex)) m_best_group[static_cast<std::size_t>(i)] = true;
        }
    }
    // A forward search without a start set asks for the merit of an empty subset here, so the
    // evaluator has to accept one.
    double best = m_ASEval->evaluateSubset(m_best_group);
    if (m_debug && m_poolSize >= 2) platform::logInfo("Evaluating subsets in parallel...");
    for (;;) {
        // Leaving by this exception keeps the steps recorded so far in the members but skips the
        // update of m_bestMerit.
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        const auto [chosen, merit] = bestStep(best);
        if (chosen < 0) break;
        m_best_group[static_cast<std::size_t>(chosen)] = !m_best_group[static_cast<std::size_t>(chosen)];
        logStep(merit);
        // Column 0 holds the 0-based attribute index, column 1 the merit of the whole subset after
        // the step, not a score of the attribute alone.
        m_rankedAtts->set(m_rankedSoFar, 0, static_cast<double>(chosen));
        m_rankedAtts->set(m_rankedSoFar, 1, merit);
        ++m_rankedSoFar;
        best = merit;
    }
    m_bestMerit = best;
    return attributeList(m_best_group);
}

// Extends the rows left by search to a full ranking, copies them out and then clears the search
// state. A second call without a new search therefore alerts and returns nothing.
std::optional<Matrix> GreedyStepwise::rankedAttributes() {
    if (!m_rankedAtts || m_rankedSoFar == -1) {
        platform::alert(asmsg::kGreedyTitle, asmsg::kSearchBeforeRanking);
        return std::nullopt;
    }
    m_doRank = true;
    // The evaluator parameter refers to m_ASEval itself here. That works because null data skips
    // resetOptions, which would empty the member before search reads it.
    search(m_ASEval, nullptr);
    // The stored matrix has a row for every attribute, but the class and the attributes of a
    // forward start set never get a step. With 10 attributes including the class, at most 9 rows
    // are filled, and only filled rows are copied.
    Matrix ranking(m_rankedSoFar, 2);
    for (long r = 0; r < m_rankedSoFar; ++r) {
        ranking.set(r, 0, m_rankedAtts->get(r, 0));
        ranking.set(r, 1, m_rankedAtts->get(r, 1));
    }
    resetOptions();
    // Not touched by resetOptions; toString uses it to choose the ranking explanation over the
    // merit line.
    m_doneRanking = true;
    // The search state is already cleared at this point, so asking for too many attributes also
    // means searching again before the next ranking.
    if (m_numToSelect > ranking.getRowDimension()) {
        platform::alert(asmsg::kGreedyTitle, asmsg::kMoreThanExist);
        return std::nullopt;
    }
    if (m_numToSelect <= 0) {
        if (m_threshold == kNoThreshold)
            m_calculatedNumToSelect = ranking.getRowDimension();
        else
            determineNumToSelectFromThreshold(ranking);
    }
    return ranking;
}

void GreedyStepwise::determineNumToSelectFromThreshold(const Matrix& ranking) {
    m_calculatedNumToSelect = countAboveThreshold(ranking, m_threshold);
}

long GreedyStepwise::getCalculatedNumToSelect() {
    // A configured count of 0 or more overrides the computed one; the default of -1 keeps what
    // rankedAttributes worked out from the threshold or the ranking length.
    if (m_numToSelect >= 0) m_calculatedNumToSelect = m_numToSelect;
    return m_calculatedNumToSelect;
}

std::string GreedyStepwise::startSetToString() const {
    return m_starting ? startIndicesToString(*m_starting) : getStartSet();
}

std::string GreedyStepwise::toString() const {
    std::string text = "\tGreedy Stepwise (";
    text += m_backward ? "backwards).\n \tStart set: " : "forwards).\n \tStart set: ";
    if (m_starting)
        text += startSetToString() + "\n";
    else
        text += m_backward ? "all attributes\n" : "no attributes\n";
    if (m_doneRanking) {
        text +=
            m_backward
                ? "\n\tRanking is the order that attributes were removed, starting \n\twith all attributes. "
                  "The "
                  "merit scores in the left \n\tcolumn are the goodness of the remaining attributes in the "
                  "n\tsubset after removing the corresponding in the right column n\tattribute from the "
                  "subset.\n"
                : "\n\tRanking is the order that attributes were added, starting  n\twith no attributes. The "
                  "merit scores in the left column n\tare the goodness of the subset after the adding the "
                  "n\tcorresponding attribute in the right column to the subset.\n";
    } else {
        // The merit is printed without its sign, so a subset scored -0.25 is shown as a positive
        // 0.25.
        text +=
            "\tMerit of best subset found: " + Utilities::doubleToString(std::fabs(m_bestMerit), 8, 3) + "\n";
    }
    if (m_threshold != kNoThreshold && m_doneRanking)
        text +=
            "\tThreshold for discarding attributes: " + Utilities::doubleToString(m_threshold, 8, 4) + "\n";
    return text;
}

std::string GreedyStepwise::globalInfo() const {
    return "GreedyStepwise :\n\nPerforms a greedy forward or backward search through the space of attribute "
           "subsets. May start with no/all attributes or from an arbitrary point in the space. Stops when "
           "the "
           "addition/deletion of any remaining attributes results in a decrease in evaluation. Can also "
           "produce "
           "a ranked list of attributes by traversing the space from one side to the other and recording the "
           "order that attributes are selected.\n";
}

std::string GreedyStepwise::thresholdTipText() const {
    return "Set threshold by which attributes can be discarded. Default value results in no attributes being "
           "discarded. Use in conjunction with generateRanking";
}

std::string GreedyStepwise::numToSelectTipText() const {
    return "Specify the number of attributes to retain. The default value (-1) indicates that all attributes "
           "are to be retained. Use either this option or a threshold to reduce the attribute set.";
}

std::string GreedyStepwise::startSetTipText() const {
    return "Set the start point for the search. This is specified as a comma  seperated list off attribute "
           "indexes starting at 1. It can include ranges. Eg. 1,2,5-9,17.";
}

std::string GreedyStepwise::conservativeForwardSelectionTipText() const {
    return "If true (and forward search is selected) then attributes  will continue to be added to the best "
           "subset as long as merit does  not degrade.";
}

std::vector<Option> GreedyStepwise::listOptions() const {
    return {
        Option("\tUse conservative forward search", "C", 0, "-C"),
        Option("\tUse conservative a backward instead of forward search", "B", 0, "-B"),
        Option("\tSpecify a starting set of attributes.\n\tEg. 1,3,5-7.", "P", 1, "-P <start set>"),
        Option("\t Produce a ranked list of attributes", "R", 0, "-R"),
        Option("\tSpecify a theshold by which attributes \n\tmay be discarded from the ranking. \n\tUse in "
               "conjuction with -R",
               "T", 1, "-T <threshold"),
        Option("\tSpecify number of attributes to select", "N", 1, "-N <num to select>"),
        Option(numExecutionSlotsTipText() + "  (default 1 ) \n", "num-slots", 1, "-num-slots <int>"),
        Option("\tPrint debugging output", "D", 0, "-D"),
    };
}

void GreedyStepwise::setOptions(std::vector<std::string>& options) {
    // Every value is read before anything is set (the defaults too): a refused value leaves the search as it was.
    const bool backwards = Utilities::getFlag("B", options);
    const bool conservative = Utilities::getFlag("C", options);
    const auto start = Utilities::getOption("P", options);
    const bool ranking = Utilities::getFlag("R", options);
    // These stay unset when the option is absent or its text is empty, and the current setting is
    // then kept. The flags differ: leaving one out switches it off.
    std::optional<double> threshold;
    if (auto t = Utilities::getOption("T", options); t && !t->empty()) threshold = asopt::toDouble("T", *t);
    std::optional<long> numToSelect, slots;
    if (auto n = Utilities::getOption("N", options); n && !n->empty())
        numToSelect = asopt::toLong("N", *n, -1, std::numeric_limits<long>::max());
    if (auto s = Utilities::getOption("num-slots", options); s && !s->empty())
        slots = asopt::toLong("num-slots", *s, 1, 1024);
    const bool debug = Utilities::getFlag("D", options);

    resetOptions();
    // Has to come before setGenerateRanking, because switching to backwards turns the ranking
    // request off. In this order, giving both -B and -R leaves the ranking requested.
    setSearchBackwards(backwards);
    setConservativeForwardSelection(conservative);
    if (start && !start->empty()) setStartSet(*start);
    setGenerateRanking(ranking);
    if (threshold) setThreshold(*threshold);
    if (numToSelect) setNumToSelect(*numToSelect);
    if (slots) setNumExecutionSlots(*slots);
    setDebuggingOutput(debug);
}

std::vector<std::string> GreedyStepwise::getOptions() const {
    std::vector<std::string> options;
    if (m_backward) options.emplace_back("-B");
    if (m_conservativeSelection) options.emplace_back("-C");
    // The range text, not the 0-based form of the last search, so that the options read back.
    if (!getStartSet().empty()) options.push_back("-P " + getStartSet());
    if (m_rankingRequested) options.emplace_back("-R");
    // The threshold, count and slots are listed even at their defaults, each as one string holding
    // both flag and value.
    options.push_back(fmt::sprintf("-T %lf", m_threshold));
    options.push_back(fmt::sprintf("-N %ld", m_numToSelect));
    options.push_back(fmt::sprintf("-num-slots %ld", m_poolSize));
    if (m_debug) options.emplace_back("-D");
    return options;
}

}  // namespace norvatek
