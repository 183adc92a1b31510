#pragma once
// Conversions between colours and hexadecimal colour texts ("#rrggbb").

#include <QColor>
#include <QString>

#include <optional>

namespace norvatek {

// "#" and six lower-case hexadecimal digits for red, green and blue (alpha ignored); nothing for a colour
// that has no RGB form (an invalid colour). Each component is scaled by just under 256 and truncated, so
// only a component of exactly 1 reaches ff. QColor keeps 16 bits per component: a grey built from 0.5
// is stored as 32768/65535 and writes as #808080; 32767/65535 writes as #7f7f7f.
std::optional<QString> hexadecimalValue(const QColor& colour);

// Reads a hexadecimal number from the start of the text after one optional leading "#" (blanks and a
// "0x" prefix are allowed, as a hexadecimal scanner allows them; 0 when there are no digits): red from
// bits 16-23, green 8-15, blue 0-7, opaque.
QColor colorFromHexadecimalValue(const QString& text);

// The same without dropping a "#": a text starting with "#" reads as 0, black.
QColor colorWithHexColorString(const QString& text);

}  // namespace norvatek
