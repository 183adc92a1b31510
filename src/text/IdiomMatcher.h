#pragma once
// Finds which of a fixed set of phrases occur in a text, in one pass over it (a keyword automaton over
// UTF-16 code units). The sentiment learner uses it to skip the idioms a text cannot hold: of the 555
// built-in idioms a text usually holds none, and a plain search per idiom would read the text 555 times.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class IdiomMatcher {
public:
    explicit IdiomMatcher(const std::vector<std::u16string>& phrases);

    // One flag per phrase, in the order given: whether the phrase occurs somewhere in the text as an exact
    // substring. Empty phrases never occur.
    std::vector<bool> occurring(std::u16string_view text) const;

private:
    struct Node {
        std::vector<std::pair<char16_t, std::int32_t>> next;  // sorted by unit
        std::int32_t fail = 0;
        std::int32_t output = -1;      // the phrase ending here, or -1
        std::int32_t outputLink = -1;  // the nearest node on the fail chain that ends a phrase
    };
    std::int32_t child(std::int32_t node, char16_t unit) const;
    std::int32_t step(std::int32_t node, char16_t unit) const;

    std::vector<Node> m_nodes;
    std::size_t m_phrases;
    // A phrase given twice is reported at each of its positions.
    std::vector<std::vector<std::size_t>> m_sameAs;
};

}  // namespace norvatek
