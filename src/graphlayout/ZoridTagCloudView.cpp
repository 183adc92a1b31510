/*
 * Lays out words as text labels along a spiral, the most frequent first. The counts are sorted and
 * spread apart, each word gets a font size from its count, and its label moves along the spiral
 * until it overlaps no earlier one. The spiral counter and the font scale carry over from word to
 * word, so each label depends on those before it.
 */
#include "graphlayout/ZoridTagCloudView.h"

#include "graphlayout/Messages.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

// Rectangles without area intersect nothing, and those that only share an edge do not count as
// overlapping.
bool intersects(const ATRect& a, const ATRect& b) {
    return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 && a.x() < b.x() + b.width() &&
           b.x() < a.x() + a.width() && a.y() < b.y() + b.height() && b.y() < a.y() + a.height();
}

}  // namespace

ATPoint ZoridTagCloudView::getNextPosition() {
    // The radius grows in step with the angle, which draws a spiral around the middle of the view.
    // Each call moves the counter on, so repeated calls give successive points.
    const float t = static_cast<float>(m_spiralCount) * m_spiralStep;
    ++m_spiralCount;
    const float r = m_b * t + m_a;
    const long x = static_cast<long>(std::cos(static_cast<double>(t)) * r);
    const long y = static_cast<long>(r * std::sin(static_cast<double>(t)));
    const float halfW = static_cast<float>(m_size.width / 2);
    const float halfH = static_cast<float>(m_size.height / 2);
    return {static_cast<double>(static_cast<float>(x) + halfW),
            static_cast<double>(static_cast<float>(y) + halfH)};
}

bool ZoridTagCloudView::checkIntersectionWithView(const ATRect& frame, const std::vector<TagLabel>& labels) {
    return std::any_of(labels.begin(), labels.end(),
                       [&](const TagLabel& l) { return intersects(frame, l.frame); });
}

CloudColor ZoridTagCloudView::TagColorOfIndex(const std::vector<CloudColor>& colors, long index) {
    // The index is first wrapped into 0 to 6, negatives included (-1 becomes 6, 10 becomes 3),
    // then into the size of the list. An empty list gives the clear colour.
    return colors.empty() ? cloudcolors::clear
                          : colors[static_cast<std::size_t>(((index % 7) + 7) % 7) % colors.size()];
}

std::vector<TagLabel> ZoridTagCloudView::generateTagViews(double canvasWidth) {
    std::vector<TagLabel> labels;
    m_stopped = false;
    if (m_tagDict.empty() || !m_rasterizer) return labels;
    m_spiralCount = 0;  // every layout starts at the centre
    using namespace cloudcolors;
    const std::vector<CloudColor> colors{green, yellow, purple, white, orange, red, blue};

    // Words by descending count, ties by word; counts raised to be strictly decreasing along the list.
    std::vector<std::pair<std::string, long>> words(m_tagDict.begin(), m_tagDict.end());
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& x, const auto& y) { return x.second > y.second; });
    // Works from the back, so each raise is seen by the word before it: 5, 5, 5 becomes 7, 6, 5.
    // The early return for an empty dictionary keeps size() - 1 from wrapping around.
    for (std::size_t n = words.size() - 1; n >= 1; --n)
        if (words[n - 1].second <= words[n].second) words[n - 1].second = words[n].second + 1;

    const long max = words.front().second;
    const long min = words.back().second;
    // The added 1 keeps the divisor above zero when there is a single word.
    const float span = static_cast<float>(max - min + 1);
    const double widthLimit = canvasWidth - 30;
    float scale = 14.0f;
    ATPoint previous;
    long colorIndex = 0;
    for (const auto& [word, count] : words) {
        if (platform::pollStopRequest()) {
            m_stopped = true;
            break;
        }
        if (labels.size() % 25 == 0)
            platform::setMessage(platform::stringWithFormat(graphlayoutmsg::kPlacingWords,
                                                            static_cast<long>(labels.size()),
                                                            static_cast<long>(words.size())));
        // The index of the previous word is passed back in, so colour choice can depend on the
        // order of the list.
        colorIndex = m_WordLists.colorIndex(word, colorIndex);
        const float v = static_cast<float>(count - min + 1);
        // With counts 7, 6, 5 the span is 3: the top word gets 14 + 10 = 24 and the last gets
        // ceil(14 / 3) + 10 = 15.
        float fontSize = std::ceil(scale * v / span) + 10.0f;
        TagLabel label;
        label.text = word;
        label.foreground = TagColorOfIndex(colors, colorIndex);
        label.background = CloudColor{0, 0, 0, 0.8f};
        double tw = 0;
        double th = 0;
        // Has to run after each change of fontSize, since it refreshes both the label's font and
        // the measured width and height.
        auto measure = [&] {
            label.font = CloudFont{"Helvetica", fontSize, false, false};
            m_rasterizer->measure(word, label.font, tw, th);
        };
        measure();
        // A word too wide for the canvas shrinks, for this and all later words, down to the font floor.
        while (tw >= widthLimit) {
            // The base here is 5, not 10, so the first step is a large one: a top word at 24 drops
            // to ceil(12) + 5 = 17.
            const float smaller = std::ceil(v * (scale - 2.0f) / span) + 5.0f;
            // Leaves before touching scale or fontSize, so the word keeps its last measured size
            // even if it is still too wide.
            if (smaller < kFontFloor) break;
            scale -= 2.0f;
            fontSize = smaller;
            measure();
            if (scale <= 0.0f) break;
        }
        ATPoint p = getNextPosition();
        const double dx = std::ceil(tw) + 1;
        const double dy = fontSize + th;
        // A spiral point too near the left or top edge for this label is replaced by a step right
        // and down from the previous centre.
        const ATPoint centre = (p.x > dx && p.y > dy) ? p : previous + ATPoint{dx, dy};
        label.frame = makeRect(centre.x - dx / 2, centre.y - dy / 2, dx, th);
        while (checkIntersectionWithView(label.frame, labels)) {
            p = getNextPosition();
            // Frames on a retry are wider by the font size, all of it on the left: dx = 41 with
            // font 24 gives a width of 65 that starts 45 before the point.
            label.frame = makeRect(p.x - std::ceil(dx / 2 + fontSize), p.y - std::ceil(th / 2),
                                   std::ceil(dx + fontSize), std::ceil(th));
        }
        labels.push_back(label);
        // This is the centre first tried, not the spiral point where the label may have ended up.
        previous = centre;
    }
    if (!m_stopped)
        platform::clearMessage(platform::stringWithFormat(graphlayoutmsg::kWordsPlaced, static_cast<long>(labels.size()),
                                                          static_cast<long>(words.size())));
    return labels;
}

}  // namespace norvatek
