#pragma once
// Best-first search through attribute subsets: greedy hill climbing with backtracking. It expands the most
// promising subset found so far into every subset one attribute away (forwards, backwards or both), keeps
// the best few unexpanded subsets in a bounded open list ordered by merit, and stops after a set number of
// consecutive expansions that found nothing better. A cache of merits keeps a subset reached twice from
// being evaluated twice. The class attribute is never a candidate.

#include "attributeselection/ASSearch.h"
#include "data/options/Range.h"
#include "data/options/Tag.h"

#include <memory>

namespace norvatek {

// One subset of the open list with its merit.
class Link2 {
public:
    Link2() = default;
    Link2(std::vector<bool> data, double merit) : m_data(std::move(data)), m_merit(merit) {}
    const std::vector<bool>& getData() const { return m_data; }
    double merit() const { return m_merit; }
    // "Node: " with the member positions (1-based) and the merit.
    std::string toString() const;

private:
    std::vector<bool> m_data;
    double m_merit = 0.0;
};

// The open list: links ordered by merit, highest first; a new link goes behind links of equal merit. With a
// maximum size (0 = unbounded) a full list drops its worst link, or refuses a link no better than it.
class LinkedList2 {
public:
    LinkedList2() = default;
    explicit LinkedList2(long maxSize) : m_MaxSize(maxSize) {}
    void linkedList2(long maxSize) { m_MaxSize = maxSize; }
    long lcount() const { return static_cast<long>(_linkedList.size()); }
    // Alerts and answers nothing on an empty list or a position outside it.
    const Link2* getLinkAt(long index) const;
    void removeLinkAt(long index);
    void addToList(const std::vector<bool>& data, double merit);

private:
    long m_MaxSize = 0;
    std::vector<Link2> _linkedList;
};

class BestFirst : public ASSearch {
public:
    BestFirst();

    bool getStartSetHandler() const override { return true; }

    std::optional<std::vector<long>> search(const std::shared_ptr<ASEvaluation>& evaluator,
                                            const InstancesDataset* data) override;
    std::string toString() const override;
    // 5 non-improving expansions, forward, no start set, cache size 1, debugging off.
    void resetOptions();
    void bestFirst() { resetOptions(); }

    // Alert "Best First Error" and no change for values of 0 or less.
    void setSearchTermination(long n);
    long getSearchTermination() const { return m_maxStale; }
    // Negative sizes are ignored.
    void setLookupCacheSize(long size) {
        if (size >= 0) m_cacheSize = size;
    }
    long getLookupCacheSize() const { return m_cacheSize; }
    // Takes the selected tag's identifier when the tag set is the direction tags.
    void setDirection(const SelectedTag& direction);
    SelectedTag getDirection() const;
    long direction() const { return m_searchDirection; }
    void setStartSet(std::string_view startSet) { m_startRange.setRanges(startSet); }
    std::string getStartSet() const { return m_startRange.getRanges(); }
    std::string startSetToString() const;
    long totalEvaluations() const { return m_totalEvals; }
    double bestMerit() const { return m_bestMerit; }

    // The direction tags: 0 "Backward", 1 "Forward", 2 "Bi-directional".
    static std::shared_ptr<const TagSet> TAGS_SELECTION();

    std::string globalInfo() const override;
    std::string lookupCacheSizeTipText() const;
    std::string startSetTipText() const;
    std::string searchTerminationTipText() const {
        return "Specify the number of consecutive non-improving nodes to allow before terminating the "
               "search.";
    }
    std::string directionTipText() const { return "Set the direction of the search."; }

    // -P, -D, -N, -S (and the unlisted -Z for debugging).
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    std::string className() const override { return "BestFirst"; }

private:
    void logGroup(const std::vector<bool>& group, double merit) const;

    long m_maxStale = 5;
    long m_searchDirection = 1;
    std::optional<std::vector<long>> m_starting;
    Range m_startRange;
    bool m_hasClass = false;
    long m_classIndex = -1;
    long m_numAttribs = 0;
    long m_totalEvals = 0;
    bool m_debug = false;
    double m_bestMerit = 0.0;
    long m_cacheSize = 1;
};

}  // namespace norvatek
