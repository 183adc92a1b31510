#include "bayesnet/BIFText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

namespace norvatek {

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
    for (const auto& child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += std::string("\n ") + child.value();
    return text;
}

std::string trimmedText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string elementText(const pugi::xml_node& element) {
    return trimmedText(getContent(element));
}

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
    position.wellFormed = open != none && comma != none && close != none && open < comma && comma < close;
    const auto cut = [&text](std::size_t from, std::size_t to) {
        return std::string(text.substr(from, std::min(to, text.size()) - from));
    };
    if (open != none) position.x = cut(open + 1, comma != none && comma > open ? comma : close != none && close > open ? close : none);
    if (comma != none) position.y = cut(comma + 1, close != none && close > comma ? close : none);
    return position;
}

std::vector<double> tableNumbers(const pugi::xml_node& table) {
    std::string text = getContent(table);
    for (char& c : text)
        if (c == '\n') c = ' ';
    std::vector<double> numbers;
    const char* cursor = text.c_str();
    for (;;) {
        char* end = nullptr;
        const double w = std::strtod(cursor, &end);
        if (end == cursor) break;
        numbers.push_back(w);
        cursor = end;
    }
    return numbers;
}

}  // namespace norvatek
