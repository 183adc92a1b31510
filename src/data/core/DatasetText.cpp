// The writers of the native dataset format: dataset, declaration line, row and value texts.

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/ShortDecimal.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <iterator>

namespace norvatek {
namespace {

// quote(), and also every text the reader would otherwise take apart or read differently: the empty text,
// ".", texts holding ";", "|", "&" or "<" (unquoted values are read as HTML), and texts that begin with a
// single quote (unquoted names lose such quotes).
std::string formatQuote(std::string_view text) {
    const bool needs = text.empty() || text == "." || text.front() == '\'' ||
                       text.find_first_of(";|&<") != std::string_view::npos;
    if (!needs) return Utilities::quote(text);
    const std::string quoted = Utilities::quote(text);
    if (!quoted.empty() && quoted.front() == '"') return quoted;
    return "\"" + Utilities::backQuoteChars(text) + "\"";
}

// A number as the reader will read it back to the same double: the plain six-decimal text wherever that is
// exact (3, 0.1, -2.5), otherwise the shortest text that is (1/3, 4e-07, 1e+20, -0), so that saving and
// loading never changes a value.
std::string exactNumberText(double value) {
    if (value == 0.0 && std::signbit(value)) return "-0";  // "0" would read back as +0
    std::string text = Utilities::doubleToString(value, 6);
    if (!std::isfinite(value)) return text;
    double back = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
    if (res.ec == std::errc() && back == value) return text;
    return fmt::format("{}", value);
}

// exactNumberText(value) appended to `out`, without a text per value. Below 1e9 the shortest text that
// reads back decides alone: with no exponent and at most six decimals it is also the six-decimal text (the
// value lies closer to it than half a millionth), and with more decimals no six-decimal text reads back.
// The short decimal writer finds the commonest of these texts directly; other values take the long way.
void appendExactNumberText(std::string& out, double value) {
    char shortText[platform::kShortDecimalRoom];
    if (const char* end = platform::writeShortDecimal(shortText, value)) {
        out.append(shortText, static_cast<std::size_t>(end - shortText));
        return;
    }
    if (std::isfinite(value) && value != 0.0 && std::fabs(value) < 1e9) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        if (text.find('e') == std::string_view::npos) {
            // With more decimals it is also the text of the general formatter (the same shortest digits,
            // written without an exponent below 1e16), so it is not made a second time.
            out += text;
            return;
        }
    }
    out += exactNumberText(value);
}

std::string nativeNumberText(double value) {
    std::string out;
    appendExactNumberText(out, value);
    return out;
}

}  // namespace

std::string InstancesDataset::toString() const {
    std::string out = "@dataset " + formatQuote(m_RelationName) + "\n\n";
    for (const auto& attribute : *m_Attributes) out += attribute->toString() + "\n";
    out += "\n@data\n";
    out += stringWithoutHeader();
    return out;
}

std::string InstancesDataset::stringWithoutHeader() const {
    std::string out;
    bool first = true;
    for (const auto& row : m_Instances) {
        if (!row) continue;
        if (!first) out += '\n';
        first = false;
        out += row->toString();
    }
    return out;
}

std::string AttributeProperties::toString() const {
    std::string out = "@variable " + formatQuote(m_Name_) + " ";
    switch (m_Type_) {
        case NUMERIC:
            out += "numeric";
            break;
        case NOMINAL: {
            out += '{';
            if (m_Values_)
                for (std::size_t i = 0; i < m_Values_->values.size(); ++i) {
                    if (i > 0) out += ',';
                    out += formatQuote(m_Values_->values[i]);
                }
            out += '}';
            break;
        }
        case STRING:
            out += "string";
            break;
        case DATE:
            out += "date " + formatQuote(getDateFormat());
            break;
        case RELATIONAL:
            out += "relational\n";
            if (m_Header_)
                for (const auto& nested : m_Header_->enumerateAttributes()) out += nested->toString() + "\n";
            out += "@end " + formatQuote(m_Name_);
            break;
        default:
            out += "UNKNOWN";
    }
    return out;
}

long Instance::attributeIndexOf(const AttributeProperties& attribute) {
    return attribute.index();
}

void Instance::appendValuesText(std::string& out) const {
    platform::StagedText staged(out);
    for (long i = 0; i < numAttributes(); ++i) {
        if (i > 0) staged.put(',');
        const bool numeric =
            !m_Dataset || m_Dataset->attributeIndex(i)->type() == AttributeProperties::NUMERIC;
        if (numeric && !isMissing(i)) {
            if (!staged.putShortDecimal(valueIndex(i))) appendExactNumberText(staged.flushed(), valueIndex(i));
        } else {
            staged.flushed() += toStringIndex(i).value_or("");
        }
    }
}

void Instance::appendText(std::string& out) const {
    appendValuesText(out);
    if (!(m_Weight == 1.0)) {
        out += ",{,";
        appendExactNumberText(out, m_Weight);
        out += '}';
    }
}

std::string Instance::toStringNoWeight() const {
    std::string out;
    appendValuesText(out);
    return out;
}

std::string Instance::toString() const {
    std::string out;
    appendText(out);
    return out;
}

void Instance::appendTextIndex(std::string& out, long position) const {
    const double value = valueIndex(position);
    if (isMissingValue(value)) {
        out += '?';
    } else if (!m_Dataset || m_Dataset->attributeIndex(position)->type() == AttributeProperties::NUMERIC) {
        appendExactNumberText(out, value);
    } else {
        out += toStringIndex(position).value_or("?");
    }
}

std::optional<std::string> Instance::toStringIndex(long position) const {
    if (isMissing(position)) return "?";
    if (!m_Dataset) return nativeNumberText(valueIndex(position));
    switch (m_Dataset->attributeIndex(position)->type()) {
        case AttributeProperties::NUMERIC:
            return nativeNumberText(valueIndex(position));
        case AttributeProperties::NOMINAL:
        case AttributeProperties::STRING:
        case AttributeProperties::DATE:
        case AttributeProperties::RELATIONAL: {
            const auto text = stringValueIndex(position);
            if (!text) return std::nullopt;
            return formatQuote(*text);
        }
        default:
            platform::alert(datamsg::kInstanceError, datamsg::kUnknownAttributeType);
            return std::nullopt;
    }
}

}  // namespace norvatek
