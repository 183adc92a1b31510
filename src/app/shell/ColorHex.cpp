/*
 * Writes colours as hexadecimal text and reads such text back. Writing turns each component into
 * two digits on its own; reading scans the text into one 32-bit number and splits its low three
 * bytes into the components. Bits 24 to 31 are dropped, and text without digits gives black, so
 * reading has no failure result.
 */
#include "app/shell/ColorHex.h"

#include <cstdint>
#include <limits>

namespace norvatek {
namespace {

// Just under 256, so that a component of 1 gives 255 and nothing gives 256.
constexpr double kComponentScale = 255.99998474121094;

QString component(float value) {
    const auto scaled = static_cast<unsigned>(static_cast<double>(value) * kComponentScale);
    return QStringLiteral("%1").arg(scaled, 2, 16, QLatin1Char('0'));
}

int hexDigit(QChar c) {
    return QStringLiteral("0123456789abcdef").indexOf(c.toLower());
}

// A hexadecimal scanner: leading blanks, an optional "0x"/"0X", then digits; saturates on overflow.
std::uint32_t scanHex(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    // The prefix is skipped only when a digit follows it: "0x1f" scans as 1f, while "0xg" reads
    // the 0, stops at the x and gives 0.
    if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0 && i + 2 < text.size() &&
        hexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Clamping after each digit keeps the next multiplication by 16 well inside 64 bits,
        // however long the text is.
        if (value > std::numeric_limits<std::uint32_t>::max())
            value = std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

QColor fromBits(std::uint32_t bits) {
    return QColor::fromRgbF(static_cast<float>((bits >> 16) & 0xff) / 255.0f,
                            static_cast<float>((bits >> 8) & 0xff) / 255.0f,
                            static_cast<float>(bits & 0xff) / 255.0f, 1.0f);
}

}  // namespace

std::optional<QString> hexadecimalValue(const QColor& colour) {
    if (!colour.isValid()) return std::nullopt;
    const QColor rgb = colour.toRgb();
    return QStringLiteral("#") + component(rgb.redF()) + component(rgb.greenF()) + component(rgb.blueF());
}

// Short forms are not widened: "#f00" scans as 0x000f00, which is red 0, green 15, blue 0.
QColor colorFromHexadecimalValue(const QString& text) {
    return fromBits(scanHex(text.startsWith(QLatin1Char('#')) ? text.mid(1) : text));
}

QColor colorWithHexColorString(const QString& text) {
    return fromBits(scanHex(text));
}

}  // namespace norvatek
