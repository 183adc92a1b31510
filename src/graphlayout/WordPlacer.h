#pragma once
// Word placers, which admit a word at its position against the words placed so far (rectangle mode), and
// start strategies, which say where the search for a word's place begins.

#include "graphlayout/Word.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class RectangleWordPlacer {
public:
    virtual ~RectangleWordPlacer() = default;
    virtual void reset() {}
    // True when the word may stand at its position; the word is then recorded.
    virtual bool place(const std::shared_ptr<Word>&) { return false; }
};

// Admits a word when no recorded word collides with it (the recorded word's checker decides).
class LinearWordPlacer : public RectangleWordPlacer {
public:
    void reset() override { m_PlacedWords.clear(); }
    bool place(const std::shared_ptr<Word>& word) override;

private:
    std::vector<std::shared_ptr<Word>> m_PlacedWords;
};

// Admits a word when its rectangle overlaps no recorded rectangle; rectangles that only share an edge do
// not overlap.
class RTreeWordPlacer : public RectangleWordPlacer {
public:
    void reset() override { m_PlacedWordRTree.clear(); }
    bool place(const std::shared_ptr<Word>& word) override;

private:
    std::vector<std::pair<std::string, ATRect>> m_PlacedWordRTree;
};

class WordStartStrategy {
public:
    virtual ~WordStartStrategy() = default;
    virtual ATPoint getStartingPoint(ATSize, const Word&) const { return {}; }
};

// The point that centres the word in the cloud.
class CenterWordStart : public WordStartStrategy {
public:
    ATPoint getStartingPoint(ATSize cloud, const Word& word) const override;
};

// A uniform point of the cloud's extent.
class RandomWordStart : public WordStartStrategy {
public:
    ATPoint getStartingPoint(ATSize cloud, const Word& word) const override;
};

}  // namespace norvatek
