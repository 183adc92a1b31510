#pragma once
// A rasterizer for the cloud tests that does not depend on fonts: a text of n characters at size s is a
// box n * s / 2 wide and s high, opaque all over (its background), so placements can be worked out by hand.

#include "graphlayout/CloudImage.h"
#include "graphlayout/QtTextRasterizer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

namespace norvatek::testing {

class BoxRasterizer : public QtTextRasterizer {
public:
    void measure(const std::string& text, const CloudFont& font, double& width, double& height) override {
        width = static_cast<double>(text.size()) * font.size / 2;
        height = font.size;
    }
    CloudImage imageWithString(const std::string& text, const CloudFont& font, CloudColor,
                               CloudColor) override {
        double w = 0;
        double h = 0;
        measure(text, font, w, h);
        CloudImage image = CloudImage::blank(w, h);
        std::fill(image.pixels.begin(), image.pixels.end(), 0x33000000u);
        return image;
    }
};

// The committed count table of 200 words (tests/fixtures/graphlayout/make-word-counts.py wrote it).
inline std::map<std::string, long> wordCountTable() {
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/graphlayout/word-counts.csv");
    std::string line;
    std::getline(in, line);
    std::map<std::string, long> out;
    while (std::getline(in, line)) {
        const auto comma = line.rfind(',');
        out[line.substr(0, comma)] = std::stol(line.substr(comma + 1));
    }
    return out;
}

}  // namespace norvatek::testing
