/*
 * Collects styled pieces of text as a running report and turns numbers and JSON values into text
 * for it. writeBlock and clear alter the list and then call the changed callback if one is set,
 * while plainText joins the pieces without their styles. describe walks a JSON value recursively
 * and uses the number and quoting helpers for its leaves.
 */
#include "workspace/ResultsText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace norvatek {

void ResultsText::writeBlock(const std::vector<TextPiece>& pieces, std::string_view separator) {
    // An empty block adds no gap and gives no notice of change.
    if (pieces.empty()) return;
    if (m_pieces.empty())
        m_pieces.push_back(pieces.front());
    else {
        m_pieces.push_back({"\n\n\n", TextStyle::Plain});
        m_pieces.push_back(pieces.front());
    }
    m_pieces.push_back({std::string(separator), TextStyle::Plain});
    // The first piece went in ahead of the separator as the heading, so the rest starts at 1.
    for (std::size_t i = 1; i < pieces.size(); ++i)
        if (!pieces[i].text.empty()) m_pieces.push_back(pieces[i]);
    if (changed) changed();
}

void ResultsText::clear() {
    m_pieces.clear();
    if (changed) changed();
}

std::string ResultsText::plainText() const {
    std::string text;
    for (const auto& piece : m_pieces) text += piece.text;
    return text;
}

namespace {

template <typename T>
std::string shortestText(T value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Without a precision, to_chars writes the shortest text that reads back as the same value.
    // That is at most 24 characters for a double, so 32 suffice.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

}  // namespace

std::string ResultsText::numberText(double value) {
    return shortestText(value);
}
std::string ResultsText::floatText(float value) {
    // Stays a float: 0.1f gives "0.1", but widened to double it would give "0.10000000149011612".
    return shortestText(value);
}

namespace {

// Keys and texts made only of letters, digits, "_" and "." stand bare; others are quoted.
std::string quoted(const std::string& text) {
    const bool bare = !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '.';
    });
    if (bare) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string ResultsText::describe(const nlohmann::ordered_json& value, int indent) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    const std::string inner(static_cast<std::size_t>(indent) + 4, ' ');
    if (value.is_object()) {
        std::vector<std::string> keys;
        for (const auto& item : value.items()) keys.push_back(item.key());
        // ordered_json keeps insertion order; sorting makes the text independent of it.
        std::sort(keys.begin(), keys.end());
        std::string text = "{\n";
        for (const auto& key : keys)
            text += inner + quoted(key) + " = " + describe(value.at(key), indent + 4) + ";\n";
        return text + pad + "}";
    }
    if (value.is_array()) {
        std::string text = "(\n";
        for (std::size_t i = 0; i < value.size(); ++i) {
            text += inner + describe(value[i], indent + 4);
            text += i + 1 < value.size() ? ",\n" : "\n";
        }
        return text + pad + ")";
    }
    // Must precede is_number, which is also true for floats.
    if (value.is_number_float()) return numberText(value.get<double>());
    if (value.is_number()) return value.dump();
    if (value.is_string()) return quoted(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    return "";
}

}  // namespace norvatek
