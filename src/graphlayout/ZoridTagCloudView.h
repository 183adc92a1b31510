#pragma once
// The helix tag cloud: the words of a word-count dictionary as bordered labels along a spiral that starts
// at the centre of the canvas, larger for larger counts, coloured by sentiment group. Each layout starts
// the spiral afresh; no label overlaps another.

#include "graphlayout/CloudCanvas.h"

#include <map>
#include <string>
#include <vector>

namespace norvatek {

class ZoridTagCloudView {
public:
    // The next point of the spiral r = b t + a, t growing by spiralStep; offsets from the centre of size.
    ATPoint getNextPosition();
    static bool checkIntersectionWithView(const ATRect& frame, const std::vector<TagLabel>& labels);
    // Lays the dictionary out for a canvas of that width: the labels in layout order, none without words.
    // The status line counts the labels laid out; the stop button ends the layout with the labels so far.
    std::vector<TagLabel> generateTagViews(double canvasWidth);
    // True when the stop button ended the last layout early.
    bool stopped() const { return m_stopped; }
    static CloudColor TagColorOfIndex(const std::vector<CloudColor>& colors, long index);

    void setRasterizer(TextRasterizer* rasterizer) { m_rasterizer = rasterizer; }
    void setWordLists(SentimentWordLists lists) { m_WordLists = std::move(lists); }
    const std::map<std::string, long>& tagDict() const { return m_tagDict; }
    void setTagDict(std::map<std::string, long> tagDict) { m_tagDict = std::move(tagDict); }
    ATSize size() const { return m_size; }
    void setSize(ATSize size) { m_size = size; }
    float spiralStep() const { return m_spiralStep; }
    void setSpiralStep(float step) { m_spiralStep = step; }
    float a() const { return m_a; }
    void setA(float a) { m_a = a; }
    float b() const { return m_b; }
    void setB(float b) { m_b = b; }
    long spiralCount() const { return m_spiralCount; }

    // The smallest font a word is shrunk to when it is too wide for the canvas.
    static constexpr double kFontFloor = 5.0;

private:
    long m_spiralCount = 0;
    bool m_stopped = false;
    float m_spiralStep = 0.35f;
    float m_a = 5.0f;
    float m_b = 6.0f;
    TextRasterizer* m_rasterizer = nullptr;
    SentimentWordLists m_WordLists;
    std::map<std::string, long> m_tagDict;
    ATSize m_size;
};

}  // namespace norvatek
