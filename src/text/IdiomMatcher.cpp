/*
 * Finds which of a fixed list of phrases occur in a text, in one pass, with an Aho-Corasick
 * automaton. The constructor first builds a tree of all phrases, then links each node to the
 * longest suffix that is also in the tree. The occurring method walks the text with step and
 * collects phrases along the output links, answering by position in the original list. Matching
 * compares UTF-16 units exactly and knows no word boundaries.
 */
#include "text/IdiomMatcher.h"

#include <algorithm>
#include <deque>

namespace norvatek {

IdiomMatcher::IdiomMatcher(const std::vector<std::u16string>& phrases)
    : m_phrases(phrases.size()), m_sameAs(phrases.size()) {
    m_nodes.emplace_back();
    for (std::size_t p = 0; p < phrases.size(); ++p) {
        // An empty phrase gets no end node and is never reported as found.
        if (phrases[p].empty()) continue;
        std::int32_t node = 0;
        for (char16_t unit : phrases[p]) {
            std::int32_t next = child(node, unit);
            if (next < 0) {
                next = static_cast<std::int32_t>(m_nodes.size());
                // This reference points into m_nodes, so the insertion must be finished before
                // emplace_back, which may move the nodes.
                auto& edges = m_nodes[static_cast<std::size_t>(node)].next;
                edges.insert(std::lower_bound(edges.begin(), edges.end(), std::pair{unit, std::int32_t{-1}},
                                              [](const auto& a, const auto& b) { return a.first < b.first; }),
                             {unit, next});
                m_nodes.emplace_back();
            }
            node = next;
        }
        auto& end = m_nodes[static_cast<std::size_t>(node)];
        // A node names one phrase only; repeats of the same text are listed under the first and
        // reported with it.
        if (end.output < 0)
            end.output = static_cast<std::int32_t>(p);
        else
            m_sameAs[static_cast<std::size_t>(end.output)].push_back(p);
    }
    // Failure links breadth first: the longest proper suffix of a node's path that is also a path.
    std::deque<std::int32_t> queue;
    for (const auto& [unit, next] : m_nodes[0].next) queue.push_back(next);
    // A failure link leads to a shorter path, so going level by level ensures that the links read
    // here are already final.
    while (!queue.empty()) {
        const std::int32_t node = queue.front();
        queue.pop_front();
        for (const auto& [unit, next] : m_nodes[static_cast<std::size_t>(node)].next) {
            // With "she" and "he", the node "sh" fails to "h"; "h" has a child for e, so "she"
            // gets "he" as its link.
            std::int32_t fail = m_nodes[static_cast<std::size_t>(node)].fail;
            while (fail > 0 && child(fail, unit) < 0) fail = m_nodes[static_cast<std::size_t>(fail)].fail;
            const std::int32_t target = child(fail, unit);
            auto& n = m_nodes[static_cast<std::size_t>(next)];
            n.fail = target >= 0 && target != next ? target : 0;
            const auto& f = m_nodes[static_cast<std::size_t>(n.fail)];
            // Leads to the nearest suffix that is itself a phrase, skipping nodes that end none.
            n.outputLink = f.output >= 0 ? n.fail : f.outputLink;
            queue.push_back(next);
        }
    }
}

// Edges are kept sorted by unit for this binary search; the -1 in the key is not compared.
std::int32_t IdiomMatcher::child(std::int32_t node, char16_t unit) const {
    const auto& edges = m_nodes[static_cast<std::size_t>(node)].next;
    const auto it = std::lower_bound(edges.begin(), edges.end(), std::pair{unit, std::int32_t{-1}},
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return it != edges.end() && it->first == unit ? it->second : -1;
}

std::int32_t IdiomMatcher::step(std::int32_t node, char16_t unit) const {
    for (;;) {
        const std::int32_t next = child(node, unit);
        if (next >= 0) return next;
        // At the root no shorter suffix is left, so the unit is dropped.
        if (node == 0) return 0;
        node = m_nodes[static_cast<std::size_t>(node)].fail;
    }
}

std::vector<bool> IdiomMatcher::occurring(std::u16string_view text) const {
    std::vector<bool> found(m_phrases, false);
    std::int32_t node = 0;
    for (char16_t unit : text) {
        node = step(node, unit);
        // Starts at the node itself if it ends a phrase, else at its nearest phrase suffix. For
        // "she", "he", "hers" and the text "ushers", the e marks "she" and then "he", and the last
        // s marks "hers".
        for (std::int32_t n = m_nodes[static_cast<std::size_t>(node)].output >= 0
                                  ? node
                                  : m_nodes[static_cast<std::size_t>(node)].outputLink;
             n >= 0; n = m_nodes[static_cast<std::size_t>(n)].outputLink) {
            const auto p = static_cast<std::size_t>(m_nodes[static_cast<std::size_t>(n)].output);
            if (found[p]) break;  // its suffixes were marked with it
            found[p] = true;
            for (std::size_t same : m_sameAs[p]) found[same] = true;
        }
    }
    return found;
}

}  // namespace norvatek
