#pragma once
// The text a report view shows, as styled runs. The logic appends text with a style; the application
// renders the runs in its own text widget. Only the styles the matrix and report writers use exist.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvatek {

enum class RichTextStyle {
    Plain,            // the view's default font and colour
    TitleBoldBlue12,  // bold system font of size 12, blue text
    MessageFont11,    // the system message font of size 11
};

struct RichTextRun {
    std::size_t start = 0;   // byte offset into string()
    std::size_t length = 0;  // bytes
    RichTextStyle style = RichTextStyle::Plain;

    bool operator==(const RichTextRun&) const = default;
};

class RichTextView {
public:
    const std::string& string() const { return m_text; }
    const std::vector<RichTextRun>& runs() const { return m_runs; }
    bool isRichText() const { return m_richText; }
    void setRichText(bool rich) { m_richText = rich; }

    // Appends text in the given style at the end.
    void append(std::string_view text, RichTextStyle style = RichTextStyle::Plain) {
        if (text.empty()) return;
        m_runs.push_back({m_text.size(), text.size(), style});
        m_text.append(text);
    }
    // Replaces the whole text.
    void setString(std::string_view text, RichTextStyle style = RichTextStyle::Plain) {
        m_text.clear();
        m_runs.clear();
        append(text, style);
    }
    void selectAll() { m_selection = {0, m_text.size()}; }
    // Byte range of the selection: start and length.
    std::pair<std::size_t, std::size_t> selection() const { return m_selection; }

private:
    std::string m_text;
    std::vector<RichTextRun> m_runs;
    bool m_richText = false;
    std::pair<std::size_t, std::size_t> m_selection{0, 0};
};

}  // namespace norvatek
