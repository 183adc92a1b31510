#pragma once
// What the word clouds draw into and read from their window: the canvas that shows placed word images
// and tag labels, and the text module's four word lists, which decide a word's colour.

#include "graphlayout/ATGeometry.h"
#include "graphlayout/CloudImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace norvatek {

// A bordered text label of the helix tag cloud.
struct TagLabel {
    std::string text;
    CloudFont font;
    CloudColor foreground;
    CloudColor background;
    CloudColor border = cloudcolors::brown;
    double borderWidth = 1.0;
    // In canvas coordinates: origin at the lower left, y growing upwards.
    ATRect frame;
};

class CloudCanvas {
public:
    virtual ~CloudCanvas() = default;
    virtual double canvasWidth() const = 0;
    // A placed word image; the frame is in cloud raster coordinates (origin at the top left, y down).
    virtual void addImageView(const CloudImage& image, ATRect frame) = 0;
    virtual void addTagLabel(const TagLabel& label) = 0;
    virtual void clearAllSubviews() = 0;
    virtual void setCloudBackgroundColor(CloudColor color) = 0;
    // Shows what was added at once.
    virtual void display() = 0;
};

// The text module's word lists: positive and negative sentiment words, stock and market-index names.
struct SentimentWordLists {
    std::vector<std::string> positive;
    std::vector<std::string> negative;
    std::vector<std::string> stock;
    std::vector<std::string> marketIndex;

    // The colour index of a word: 0 positive, 5 negative, 1 stock, 6 market index (tested in that order),
    // else `otherwise`.
    long colorIndex(const std::string& word, long otherwise) const {
        auto in = [&](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), word) != list.end();
        };
        if (in(positive)) return 0;
        if (in(negative)) return 5;
        if (in(stock)) return 1;
        if (in(marketIndex)) return 6;
        return otherwise;
    }
};

}  // namespace norvatek
