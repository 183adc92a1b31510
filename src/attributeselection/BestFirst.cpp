/*
 * Searches attribute subsets best first: the most promising pending subset is taken from an open
 * list and expanded by adding or removing single attributes. LinkedList2 keeps the pending subsets
 * sorted by falling merit, so its first link is the next to expand. The best subset is tracked
 * apart from the list, because expanded links are removed and a full list drops its worst.
 * Direction, start set and stale limit must be in place before search runs; toString afterwards
 * reports the number of evaluations and the best merit.
 */
#include "attributeselection/BestFirst.h"

#include "attributeselection/Messages.h"
#include "attributeselection/OptionValues.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace norvatek {

// Positions are shown counting from 1: a set holding 0 and 2 with merit 0.5 becomes "Node: {1,3}
// 0.500000".
std::string Link2::toString() const {
    std::string members;
    for (long i : attributeList(m_data)) members += fmt::format("{}{}", members.empty() ? "" : ",", i + 1);
    return fmt::sprintf("Node: %s  %lf", "{" + members + "}", m_merit);
}

// The pointer leads into the list's own storage, and adding or removing a link can make it
// invalid; search therefore copies the data out before it removes the link. A refused index gives
// one alert and null.
const Link2* LinkedList2::getLinkAt(long index) const {
    if (_linkedList.empty()) {
        platform::alert(asmsg::kBestFirstTitle, asmsg::kListEmpty);
        return nullptr;
    }
    if (index < 0 || index >= lcount()) {
        platform::alert(asmsg::kBestFirstTitle, asmsg::kGetLinkRange);
        return nullptr;
    }
    return &_linkedList[static_cast<std::size_t>(index)];
}

void LinkedList2::removeLinkAt(long index) {
    if (index < 0 || index >= lcount()) {
        platform::alert(asmsg::kBestFirstTitle, asmsg::kRemoveLinkRange);
        return;
    }
    _linkedList.erase(_linkedList.begin() + index);
}

// Keeps the links sorted by falling merit, a new one behind those of equal merit, so ties are
// expanded in order of arrival. An m_MaxSize of 0 or less means no limit.
void LinkedList2::addToList(const std::vector<bool>& data, double merit) {
    const bool full = m_MaxSize > 0 && lcount() >= m_MaxSize;
    if (_linkedList.empty()) {
        _linkedList.emplace_back(data, merit);
        return;
    }
    if (merit > _linkedList.front().merit()) {
        if (full) _linkedList.pop_back();
        _linkedList.insert(_linkedList.begin(), Link2(data, merit));
        return;
    }
    // A full list ignores a newcomer no better than its worst link: with 0.9, 0.7, 0.5 and a limit
    // of 3, another 0.5 is dropped, while 0.7 pushes out 0.5 and lands third.
    if (full && _linkedList.back().merit() >= merit) return;
    auto position = _linkedList.begin();
    while (position != _linkedList.end() && position->merit() >= merit) ++position;
    if (full) {
        // The worst link goes first; the new link then sits in front of the first worse one, or last.
        const auto offset = position - _linkedList.begin();
        // Removing a link can invalidate position, which is why the place was saved as an offset.
        _linkedList.pop_back();
        position = _linkedList.begin() +
                   std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(_linkedList.size()));
    }
    _linkedList.insert(position, Link2(data, merit));
}

BestFirst::BestFirst() {
    resetOptions();
}

void BestFirst::resetOptions() {
    m_maxStale = 5;
    m_searchDirection = 1;
    m_starting.reset();
    m_startRange = Range();
    m_classIndex = -1;
    m_totalEvals = 0;
    m_cacheSize = 1;
    m_debug = false;
}

// The keys 1 to 3 differ from the tag ids 0 to 2; the ids are what m_searchDirection holds and
// what -D accepts. The set is built once and shared.
std::shared_ptr<const TagSet> BestFirst::TAGS_SELECTION() {
    static const auto tags = [] {
        auto set = std::make_shared<TagSet>();
        (*set)[1] = std::make_shared<Tag>(0, "Backward");
        (*set)[2] = std::make_shared<Tag>(1, "Forward");
        (*set)[3] = std::make_shared<Tag>(2, "Bi-directional");
        return std::shared_ptr<const TagSet>(set);
    }();
    return tags;
}

// A refused value leaves the old limit in place. The limit ends the search after that many
// expansions in a row without a better subset, and it is also handed to the open list.
void BestFirst::setSearchTermination(long n) {
    if (n <= 0) {
        platform::alert(asmsg::kBestFirstTitle, asmsg::kBadTermination);
        return;
    }
    m_maxStale = n;
}

// Tag sets are compared by content, not by address, so an equal set built elsewhere is accepted,
// while a foreign one is ignored without an alert. The size check comes first because std::equal
// walks as many entries of ours as tags has.
void BestFirst::setDirection(const SelectedTag& direction) {
    const auto& tags = direction.getTags();
    const auto& ours = *TAGS_SELECTION();
    const bool sameTags =
        tags && tags->size() == ours.size() &&
        std::equal(tags->begin(), tags->end(), ours.begin(), [](const auto& a, const auto& b) {
            return a.first == b.first && a.second->getID() == b.second->getID() &&
                   a.second->getReadable() == b.second->getReadable();
        });
    if (!sameTags) return;
    if (auto tag = direction.getSelectedTag()) m_searchDirection = tag->getID();
}

SelectedTag BestFirst::getDirection() const {
    SelectedTag tag;
    tag.selectedTag(m_searchDirection, TAGS_SELECTION());
    return tag;
}

std::string BestFirst::startSetToString() const {
    return m_starting ? startIndicesToString(*m_starting) : getStartSet();
}

void BestFirst::logGroup(const std::vector<bool>& group, double merit) const {
    if (!m_debug) return;
    std::string text = "Group: ";
    for (long i : attributeList(group)) text += fmt::format("{} ", i + 1);
    text += fmt::sprintf("Merit:  %lf", merit);
    platform::logInfo("{}", text);
}

// Returns nothing when the input is refused; an empty list is a valid result, meaning that no
// subset beat an empty start.
std::optional<std::vector<long>> BestFirst::search(const std::shared_ptr<ASEvaluation>& evaluator,
                                                   const InstancesDataset* data) {
    m_totalEvals = 0;
    if (!evaluator || !data) return std::nullopt;
    if (!evaluator->getSubsetEvaluator()) {
        platform::alert(asmsg::kBestFirstTitle,
                        fmt::sprintf(asmsg::kNotSubsetEvaluatorBang, evaluator->className()));
        return std::nullopt;
    }
    // The class is the target of the evaluation, never a candidate.
    m_classIndex = data->classIndex();
    m_hasClass = m_classIndex >= 0;
    const auto isClass = [&](long i) { return m_hasClass && i == m_classIndex; };
    m_numAttribs = data->numAttributes();
    const auto n = static_cast<std::size_t>(m_numAttribs);

    std::unordered_map<std::vector<bool>, double> cache;
    long stored = 0;
    const long cacheLimit = m_numAttribs * m_cacheSize;
    LinkedList2 open(m_maxStale);

    std::vector<bool> bestGroup(n, false);
    long bestSize = 0;
    // The upper bound has to be set before getSelection so that "last" can resolve; with 10
    // attributes it is position 9.
    m_startRange.setUpper(m_numAttribs - 1);
    if (!getStartSet().empty()) m_starting = m_startRange.getSelection();
    if (m_starting) {
        for (long i : *m_starting)
            if (!isClass(i)) bestGroup[static_cast<std::size_t>(i)] = true;
        bestSize = static_cast<long>(attributeList(bestGroup).size());
    } else if (m_searchDirection == 0) {
        // A backward search without a start set begins with everything but the class, because an
        // empty set would leave nothing to remove.
        setStartSet("1-last");
        m_starting = std::vector<long>();
        for (long i = 0; i < m_numAttribs; ++i)
            if (!isClass(i)) {
                m_starting->push_back(i);
                bestGroup[static_cast<std::size_t>(i)] = true;
            }
        bestSize = static_cast<long>(m_starting->size());
    }
    ++m_totalEvals;
    double bestMerit = evaluator->evaluateSubset(bestGroup);
    open.addToList(bestGroup, bestMerit);
    cache[bestGroup] = bestMerit;

    long stale = 0;
    // With the default limit of 5, the fifth expansion in a row without a better subset ends the
    // search. Until then the remaining links are the points to fall back to when the current path
    // stops improving.
    while (open.lcount() > 0 && stale < m_maxStale) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        std::vector<bool> t = open.getLinkAt(0)->getData();
        open.removeLinkAt(0);
        long size = static_cast<long>(attributeList(t).size());
        bool improved = false;
        std::vector<bool> sweeps;
        if (m_searchDirection == 2)
            sweeps = {true, false};
        else
            sweeps = {m_searchDirection == 1};
        for (bool forward : sweeps) {
            for (std::size_t i = 0; i < n; ++i) {
                // A sweep visits only attributes it can change. For t = {1,0,1} without a class,
                // the forward sweep tries {1,1,1} and the backward one {0,0,1} and {1,0,0}.
                if (isClass(static_cast<long>(i)) || t[i] == forward) continue;
                t[i] = forward;
                size += forward ? 1 : -1;
                double merit;
                if (auto hit = cache.find(t); hit != cache.end()) {
                    merit = hit->second;
                } else {
                    // Ten attributes and a cache size of 1 give a limit of 10, and the test is
                    // "greater than", so the twelfth new subset empties the cache first. Subsets
                    // met again after that are evaluated anew and counted again in m_totalEvals.
                    if (stored > cacheLimit) {
                        cache.clear();
                        stored = 0;
                    }
                    merit = evaluator->evaluateSubset(t);
                    ++m_totalEvals;
                    cache[t] = merit;
                    ++stored;
                }
                open.addToList(t, merit);
                logGroup(t, merit);
                // An addition has to raise the merit by more than 0.00001, so 0.500005 does not
                // replace 0.5. A removal also wins on equal merit if the subset is smaller: 0.5
                // with four attributes replaces 0.5 with five.
                const bool better = forward ? merit - bestMerit > 0.00001
                                            : merit > bestMerit || (merit == bestMerit && size < bestSize);
                if (better) {
                    bestGroup = t;
                    bestMerit = merit;
                    bestSize = size;
                    improved = true;
                    stale = 0;
                }
                // Undoes the trial, so that each child differs from the expanded node in exactly
                // one attribute, in the second sweep too.
                t[i] = !forward;
                size -= forward ? 1 : -1;
            }
        }
        if (!improved) ++stale;
    }
    m_bestMerit = bestMerit;
    return attributeList(bestGroup);
}

std::string BestFirst::toString() const {
    std::string text = "\tBest first.\n\tStart set: ";
    text += m_starting ? startSetToString() + "\n" : "no attributes\n";
    text += "\tSearch direction: ";
    text += m_searchDirection == 1 ? "forward\n" : m_searchDirection == 0 ? "backward\n" : "bi-directional\n";
    text += fmt::sprintf("\tStale search after  %ld  node expansions\n", m_maxStale);
    text += fmt::sprintf("\tTotal number of subsets evaluated:  %ld\n", m_totalEvals);
    // The sign is dropped here, so a merit of -0.25 is shown as 0.250.
    text += "\tMerit of best subset found: " + Utilities::doubleToString(std::fabs(m_bestMerit), 8, 3) + "\n";
    return text;
}

std::string BestFirst::globalInfo() const {
    return "BestFirst:\n\n Searches the space of attribute subsets by greedy hillclimbing augmented with a "
           "backtracking facility. Setting the number of consecutive non-improving nodes allowed controls "
           "the "
           "level of backtracking done. Best first may start with the empty set of attributes and search "
           "forward, or start with the full set of attributes and search backward, or start at any point and "
           "search in both directions (by considering all possible single attribute additions and deletions "
           "at "
           "a given point).\n";
}

std::string BestFirst::lookupCacheSizeTipText() const {
    return "Set the maximum size of the lookup cache of evaluated subsets. This is expressed as a multiplier "
           "of "
           "the number of attributes in the data set.(default = 1).";
}

std::string BestFirst::startSetTipText() const {
    return "Set the start point for the search. This is specified as a comma seperated list off attribute "
           "indexes starting at 1. It can include ranges. Eg. 1,2,5-9,17.";
}

std::vector<Option> BestFirst::listOptions() const {
    return {
        Option("\tSpecify a starting set of attributes.\n\tEg. 1,3,5-7.", "P", 1, "-P <start set>"),
        Option("\tDirection of search. (default = 1).", "D", 1,
               "-D <0 = backward | 1 = forward | 2 = bi-directional>"),
        Option("\tNumber of non-improving nodes to\n\tconsider before terminating search.", "N", 1,
               "-N <num>"),
        Option(
            "\tSize of lookup cache for evaluated subsets.\n\tExpressed as a multiple of the number of \n\t"
            "attributes in the data set. (default = 1)",
            "S", 1, "-S <num>"),
    };
}

void BestFirst::setOptions(std::vector<std::string>& options) {
    // Every value is read before anything is set (the defaults too): a refused value leaves the search as it was.
    const auto start = Utilities::getOption("P", options);
    const auto d = Utilities::getOption("D", options);
    SelectedTag direction;
    direction.selectedTag(d && !d->empty() ? asopt::toLong("D", *d, 0, 2) : 1, TAGS_SELECTION());
    std::optional<long> termination, cacheSize;
    if (auto n = Utilities::getOption("N", options); n && !n->empty()) termination = asopt::toLong("N", *n);
    if (auto s = Utilities::getOption("S", options); s && !s->empty()) cacheSize = asopt::toLong("S", *s, 0, 1000000);
    const bool debug = Utilities::getFlag("Z", options);

    // The reset has to come before the setters or it would wipe what they store. It also supplies
    // the fallback: with -N 0, setSearchTermination alerts and the limit stays at 5.
    resetOptions();
    if (start && !start->empty()) setStartSet(*start);
    setDirection(direction);
    if (termination) setSearchTermination(*termination);
    if (cacheSize) setLookupCacheSize(*cacheSize);
    m_debug = debug;
}

// Each option shares one string with its value: the defaults give "-D  1" and "-N  5", and an
// empty start set is left out.
std::vector<std::string> BestFirst::getOptions() const {
    std::vector<std::string> options;
    // The range text, so that the options read back.
    if (!getStartSet().empty()) options.push_back("-P  " + getStartSet());
    options.push_back(fmt::sprintf("-D  %ld", m_searchDirection));
    options.push_back(fmt::sprintf("-N  %ld", m_maxStale));
    return options;
}

}  // namespace norvatek
