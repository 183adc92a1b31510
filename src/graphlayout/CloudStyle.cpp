#include "graphlayout/CloudStyle.h"

#include "platform/Random.h"

#include <cmath>
#include <numbers>

namespace norvatek {
namespace {

std::uint32_t random32() {
    return static_cast<std::uint32_t>(platform::random::nextUInt64() >> 32);
}

}  // namespace

double LinearFontScalar::scale(long value, long minValue, long maxValue) const {
    return static_cast<double>(value - minValue) / static_cast<double>(maxValue - minValue) *
               static_cast<double>(m_MaxFont - m_MinFont) +
           static_cast<double>(m_MinFont);
}

double SqrtFontScalar::scale(long value, long minValue, long maxValue) const {
    const double low = std::sqrt(static_cast<double>(minValue));
    return (std::sqrt(static_cast<double>(value)) - low) / (std::sqrt(static_cast<double>(maxValue)) - low) *
               static_cast<double>(m_MaxFont - m_MinFont) +
           static_cast<double>(m_MinFont);
}

double LogFontScalar::scale(long value, long minValue, long maxValue) const {
    const double low = std::log(static_cast<double>(minValue));
    return (std::log(static_cast<double>(value)) - low) / (std::log(static_cast<double>(maxValue)) - low) *
               static_cast<double>(m_MaxFont - m_MinFont) +
           static_cast<double>(m_MinFont);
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
