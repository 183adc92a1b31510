/*
 * Decides whether a word may stand where it is and where its search begins. Both placers compare
 * the word with every one recorded so far and record it only on success, so a refused word can be
 * moved and offered again. The start strategies only compute a point and leave the word unchanged.
 */
#include "graphlayout/WordPlacer.h"

#include "platform/Random.h"

#include <algorithm>
#include <cstdint>

namespace norvatek {

bool LinearWordPlacer::place(const std::shared_ptr<Word>& word) {
    for (const auto& placed : m_PlacedWords)
        if (placed->collide(*word)) return false;
    m_PlacedWords.push_back(word);
    return true;
}

bool RTreeWordPlacer::place(const std::shared_ptr<Word>& word) {
    const ATRect r{word->getPosition(), word->getDimension()};
    for (const auto& [text, placed] : m_PlacedWordRTree) {
        // Two rectangles are apart when one ends at or before the start of the other on either
        // axis: one from x = 10 with width 20 leaves x = 30 free.
        const bool apart = r.x() >= placed.x() + placed.width() || placed.x() >= r.x() + r.width() ||
                           r.y() >= placed.y() + placed.height() || placed.y() >= r.y() + r.height();
        if (!apart) return false;
    }
    m_PlacedWordRTree.emplace_back(word->getWord(), r);
    return true;
}

ATPoint CenterWordStart::getStartingPoint(ATSize cloud, const Word& word) const {
    // A cloud 100 wide and a word 30 wide give 50 - 15 = 35. A word larger than the cloud gives a
    // negative start.
    const ATSize w = word.getDimension();
    return {static_cast<double>(static_cast<long>(cloud.width / 2 - w.width / 2)),
            static_cast<double>(static_cast<long>(cloud.height / 2 - w.height / 2))};
}

ATPoint RandomWordStart::getStartingPoint(ATSize cloud, const Word& word) const {
    const auto r1 = static_cast<std::uint32_t>(platform::random::nextUInt64() >> 32);
    const auto r2 = static_cast<std::uint32_t>(platform::random::nextUInt64() >> 32);
    const ATSize w = word.getDimension();
    // For a word of any real width the larger value is the cloud's own, so a width of 200 gives
    // starts from 0 to 199.
    const auto xRange = static_cast<long>(std::max(cloud.width, cloud.width - w.width));
    const auto yRange = static_cast<long>(std::max(cloud.height, cloud.height - w.height));
    // A cloud without extent starts every word at its corner.
    return {xRange > 0 ? static_cast<double>(r1 % xRange) : 0.0,
            yRange > 0 ? static_cast<double>(r2 % yRange) : 0.0};
}

}  // namespace norvatek
