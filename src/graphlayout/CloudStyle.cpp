#include "graphlayout/CloudStyle.h"

#include "platform/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace norvatek {
namespace {

std::uint32_t random32() {
    return static_cast<std::uint32_t>(platform::random::nextUInt64() >> 32);
}

}  // namespace

namespace {

// The font size of `value` on the scale from minValue to maxValue, measured by `measure` (the square
// root, the logarithm): a value outside the range (a count below 0) takes the nearer end, and a range
// without width (every count 0) the smallest font, so that no word gets a size that is not a number.
template <class Measure>
double scaled(long value, long minValue, long maxValue, long minFont, long maxFont, Measure measure) {
    if (maxValue <= minValue) return static_cast<double>(minFont);
    const long v = std::clamp(value, minValue, maxValue);
    const double low = measure(static_cast<double>(minValue));
    const double share =
        (measure(static_cast<double>(v)) - low) / (measure(static_cast<double>(maxValue)) - low);
    return share * static_cast<double>(maxFont - minFont) + static_cast<double>(minFont);
}

}  // namespace

double LinearFontScalar::scale(long value, long minValue, long maxValue) const {
    return scaled(value, minValue, maxValue, m_MinFont, m_MaxFont, [](double v) { return v; });
}

// Counts below 0 have no square root: the scale then starts at the smallest value.
double SqrtFontScalar::scale(long value, long minValue, long maxValue) const {
    if (minValue < 0) minValue = std::min(0L, maxValue);
    return scaled(value, minValue, maxValue, m_MinFont, m_MaxFont, [](double v) { return std::sqrt(v); });
}

// The logarithm of a scale that starts at 0 or below is taken from 1 above its start.
double LogFontScalar::scale(long value, long minValue, long maxValue) const {
    const double shift = minValue > 0 ? 0.0 : 1.0 - static_cast<double>(minValue);
    return scaled(value, minValue, maxValue, m_MinFont, m_MaxFont,
                  [shift](double v) { return std::log(v + shift); });
}

AngleGenerator AngleGenerator::angleGenerator() {
    AngleGenerator g;
    g.m_Steps = 3;
    g.m_Thetas = g.calculateThetas(-90, 90);
    return g;
}

AngleGenerator AngleGenerator::angleGenerator(long degrees) {
    AngleGenerator g;
    g.m_Steps = 1;
    g.m_Thetas = {degreesToRadians(static_cast<double>(degrees))};
    return g;
}

AngleGenerator AngleGenerator::angleGenerator(double first, double second, long steps) {
    AngleGenerator g;
    g.m_Steps = steps;
    g.m_Thetas = g.calculateThetas(first, second);
    return g;
}

AngleGenerator AngleGenerator::angleGeneratorArray(std::vector<double> radians) {
    AngleGenerator g;
    g.m_Steps = static_cast<long>(radians.size());
    g.m_Thetas = std::move(radians);
    return g;
}

double AngleGenerator::next() {
    if (m_Thetas.empty()) return 0.0;
    const double angle = m_Thetas[static_cast<std::size_t>(m_Next % static_cast<long>(m_Thetas.size()))];
    ++m_Next;
    return angle;
}

double AngleGenerator::randomNext() const {
    if (m_Thetas.empty()) return 0.0;
    return m_Thetas[random32() % m_Thetas.size()];
}

std::vector<double> AngleGenerator::calculateThetas(double a, double b) const {
    std::vector<double> out;
    if (m_Steps <= 0) return out;
    // One step is the first angle alone.
    if (m_Steps == 1) return {degreesToRadians(a)};
    for (long i = 0; i < m_Steps; ++i)
        out.push_back(
            degreesToRadians((a - b) / static_cast<double>(m_Steps - 1) * static_cast<double>(i) + b));
    return out;
}

double AngleGenerator::degreesToRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

ColorPalette ColorPalette::standard() {
    using namespace cloudcolors;
    return ColorPalette({green, yellow, purple, white, orange, red, blue});
}

void ColorPalette::colorPalette(long count) {
    for (long i = 0; i < count; ++i) m_Colors.push_back(cloudcolors::clear);
}

CloudColor ColorPalette::next() {
    if (m_Colors.empty()) return cloudcolors::clear;
    return m_Colors[m_Next++ % m_Colors.size()];
}

CloudColor ColorPalette::sentimentNext(long index) const {
    if (m_Colors.empty() || index < 0) return cloudcolors::clear;
    return m_Colors[static_cast<std::size_t>(index) % m_Colors.size()];
}

CloudColor ColorPalette::randomNext() const {
    if (m_Colors.empty()) return cloudcolors::clear;
    return m_Colors[random32() % m_Colors.size()];
}

}  // namespace norvatek
