/*
 * Supplies the constant prologue and the escaping for writing XML BIF, and the text extraction for
 * reading it. Reading rests on getContent, which joins the text children of an element:
 * elementText trims the result, and tableNumbers splits it at white space into numbers. The
 * functions share no state and raise no alerts; input that is missing or malformed shows as an
 * empty text, a false flag or a shorter list, which the caller has to check.
 */
#include "bayesnet/BIFText.h"

#include "platform/NumberText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <limits>
#include <string_view>

namespace norvatek {

// The literals join into one string that ends with a line feed, so the BIF element can be appended
// directly.
std::string getBIFHeader() {
    return "<?xml version=\"1.0\"?>\n"
           "<!-- DTD for the XMLBIF 0.3 format -->\n"
           "<!DOCTYPE BIF [\n"
           "\t<!ELEMENT BIF ( NETWORK )*>\n"
           "\t      <!ATTLIST BIF VERSION CDATA #REQUIRED>\n"
           "\t<!ELEMENT NETWORK ( NAME, ( PROPERTY | VARIABLE | DEFINITION )* )>\n"
           "\t<!ELEMENT NAME (#PCDATA)>\n"
           "\t<!ELEMENT VARIABLE ( NAME, ( OUTCOME |  PROPERTY )* ) >\n"
           "\t      <!ATTLIST VARIABLE TYPE (nature|decision|utility) \"nature\">\n"
           "\t<!ELEMENT OUTCOME (#PCDATA)>\n"
           "\t<!ELEMENT DEFINITION ( FOR | GIVEN | TABLE | PROPERTY )* >\n"
           "\t<!ELEMENT FOR (#PCDATA)>\n"
           "\t<!ELEMENT GIVEN (#PCDATA)>\n"
           "\t<!ELEMENT TABLE (#PCDATA)>\n"
           "\t<!ELEMENT PROPERTY (#PCDATA)>\n"
           "]>\n";
}

// Works byte by byte, which is sound for UTF-8 because the bytes of a multi-byte character never
// equal an ASCII character. Pass raw text only: ampersands are replaced too, so text that is
// already escaped would be escaped again.
std::string XMLNormalize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string getContent(const pugi::xml_node& element) {
    std::string text = " ";
    // A comment inside an element splits its text into several children. The separator keeps "0.2"
    // and "0.8" on either side of it from fusing into one word. Text inside nested elements is not
    // collected.
    for (const auto& child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += std::string("\n ") + child.value();
    return text;
}

std::string trimmedText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // Since a first character was found, a last one exists too and the length is at least 1.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string elementText(const pugi::xml_node& element) {
    return trimmedText(getContent(element));
}

// Nothing is trimmed, and the first child need not be text: an element as first child gives an
// empty string, a comment its own content.
std::string firstChildText(const pugi::xml_node& element) {
    const auto child = element.first_child();
    return child ? std::string(child.value()) : std::string();
}

PositionText splitPosition(std::string_view text) {
    constexpr auto none = std::string_view::npos;
    const auto open = text.find('(');
    const auto comma = text.find(',');
    const auto close = text.find(')');
    PositionText position;
    // The tests against none are needed besides the order: npos is the largest value, so a missing
    // ")" would pass as standing behind the comma.
    position.wellFormed = open != none && comma != none && close != none && open < comma && comma < close;
    // An end of npos is cut back to the length of the text, so a piece without its closing mark
    // runs to the end.
    const auto cut = [&text](std::size_t from, std::size_t to) {
        return std::string(text.substr(from, std::min(to, text.size()) - from));
    };
    // Falls back to the ")" when no comma follows the "(". So "(73)" gives x = "73" and an empty
    // y, with wellFormed false.
    if (open != none) position.x = cut(open + 1, comma != none && comma > open ? comma : close != none && close > open ? close : none);
    if (comma != none) position.y = cut(comma + 1, close != none && close > comma ? close : none);
    return position;
}

std::vector<double> tableNumbers(const pugi::xml_node& table) {
    const std::string text = getContent(table);
    std::vector<double> numbers;
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    // Only a view into text, which therefore has to live as long as the loop.
    std::string_view rest = text;
    while (true) {
        const auto start = rest.find_first_not_of(kSpace);
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::string_view token = rest.substr(0, rest.find_first_of(kSpace));
        // The token is removed before it is judged, so each pass moves forward whatever it turns
        // out to be.
        rest.remove_prefix(token.size());
        // Read with "." whatever the process locale; "nan" and the infinities are taken as numbers so that
        // the table's check names them as entries that are no probabilities.
        if (const auto number = platform::readNumber(token, platform::NumberRule::Whole)) {
            numbers.push_back(*number);
            continue;
        }
        std::string word(token);
        for (char& c : word)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The sign is noted before it is stripped, so "-Infinity" is recognised as a word and
        // still becomes negative. For "nan" the sign is dropped.
        const bool negative = !word.empty() && word.front() == '-';
        if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.erase(0, 1);
        if (word == "nan") {
            numbers.push_back(std::numeric_limits<double>::quiet_NaN());
        } else if (word == "inf" || word == "infinity") {
            numbers.push_back(negative ? -std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::infinity());
        } else {
            // Ends the whole reading at the first word that is no number: "0.2 0.8 x 0.5" gives
            // two numbers. The caller notices this by the count.
            break;
        }
    }
    return numbers;
}

}  // namespace norvatek
