#pragma once
// How a word of a cloud looks: a font scaler maps its frequency to a font size, an angle generator gives
// rotation angles and a colour palette gives colours. Random choices draw from the platform generator.

#include "graphlayout/CloudImage.h"

#include <cstdint>
#include <vector>

namespace norvatek {

// Frequency to font size; differences of the integer arguments are taken in integers, the result is not
// clamped.
class FontScalar {
public:
    virtual ~FontScalar() = default;
    virtual double scale(long value, long minValue, long maxValue) const = 0;

protected:
    FontScalar(long minFont, long maxFont) : m_MinFont(minFont), m_MaxFont(maxFont) {}
    long m_MinFont;
    long m_MaxFont;
};

class LinearFontScalar : public FontScalar {
public:
    LinearFontScalar(long minFont = 0, long maxFont = 0) : FontScalar(minFont, maxFont) {}
    double scale(long value, long minValue, long maxValue) const override;
};

class SqrtFontScalar : public FontScalar {
public:
    SqrtFontScalar(long minFont = 0, long maxFont = 0) : FontScalar(minFont, maxFont) {}
    double scale(long value, long minValue, long maxValue) const override;
};

class LogFontScalar : public FontScalar {
public:
    LogFontScalar(long minFont = 0, long maxFont = 0) : FontScalar(minFont, maxFont) {}
    double scale(long value, long minValue, long maxValue) const override;
};

// Rotation angles in radians, handed out in turn or at random.
class AngleGenerator {
public:
    // init: three steps and no angles (every answer is 0).
    AngleGenerator() = default;
    // angleGenerator: 90, 0 and -90 degrees.
    static AngleGenerator angleGenerator();
    // angleGenerator: with one angle in degrees.
    static AngleGenerator angleGenerator(long degrees);
    // angleGenerator:toDegrees:steps: `steps` angles from `second` to `first` degrees.
    static AngleGenerator angleGenerator(double first, double second, long steps);
    // angleGeneratorArray: the given angles in radians.
    static AngleGenerator angleGeneratorArray(std::vector<double> radians);

    double next();
    double randomNext() const;
    std::vector<double> calculateThetas(double a, double b) const;
    static double degreesToRadians(double degrees);
    const std::vector<double>& thetas() const { return m_Thetas; }

private:
    long m_Steps = 3;
    std::vector<double> m_Thetas;
    long m_Next = 0;
};

// Colours handed out in turn, by index or at random.
class ColorPalette {
public:
    ColorPalette() = default;
    explicit ColorPalette(std::vector<CloudColor> colors) : m_Colors(std::move(colors)) {}
    // The seven colours of the clouds: green, yellow, purple, white, orange, red, blue.
    static ColorPalette standard();
    void colorPalette(long count);  // appends that many clear colours
    CloudColor next();
    // The colour at that index; an index beyond the palette wraps round.
    CloudColor sentimentNext(long index) const;
    CloudColor randomNext() const;
    const std::vector<CloudColor>& getColors() const { return m_Colors; }

private:
    std::vector<CloudColor> m_Colors;
    std::uint64_t m_Next = 0;
};

}  // namespace norvatek
