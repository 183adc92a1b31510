#pragma once
// The pane's output view without a widget: the styled text that test results, contingency tables and
// analysis-of-variance tables are written into, one block below the other until it is cleared. A window
// shows it (and redraws on `changed`); tests read the plain text.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

enum class TextStyle {
    Plain,       // the view's default attributes (separators, the breaks between blocks)
    Heading,     // bold system font 12 pt, blue
    ColumnLine,  // bold system font 12 pt, brown
    Body,        // message font 11 pt, default colour
};

struct TextPiece {
    std::string text;
    TextStyle style = TextStyle::Body;
    bool operator==(const TextPiece&) const = default;
};

class ResultsText {
public:
    // Separators written after the first piece of a block.
    static constexpr std::string_view kResultsSeparator =
        "=================================================\n";
    static constexpr std::string_view kTableSeparator =
        "======================================================\n";

    // Writes one block: below the text already there after three line breaks (or replacing an empty
    // view), its first piece, the separator, then the further pieces; pieces without text are dropped.
    void writeBlock(const std::vector<TextPiece>& pieces, std::string_view separator);
    void clear();

    const std::vector<TextPiece>& pieces() const { return m_pieces; }
    std::string plainText() const;
    bool empty() const { return m_pieces.empty(); }

    // Called after every change.
    std::function<void()> changed;

    // The text form of a result entry: a dictionary of named values as "{", one line per entry indented
    // by four blanks, key " = " value ";" in ascending order of the keys, and "}"; a list as "(" and ")"
    // around its items, one per line, separated by commas; a number in its shortest exact form.
    static std::string describe(const nlohmann::ordered_json& value, int indent = 0);
    // The shortest text that reads back to the number ("nan" and "inf" for the special values).
    static std::string numberText(double value);
    static std::string floatText(float value);

private:
    std::vector<TextPiece> m_pieces;
};

}  // namespace norvatek
