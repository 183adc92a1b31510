#pragma once
// The pieces of XML BIF 0.3 text that every writer of networks shares.

#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}  // namespace pugi

namespace norvatek {

// The sixteen-line prologue with the document type.
std::string getBIFHeader();
// The five XML special characters escaped; everything else, letters outside ASCII included, kept as it is.
std::string XMLNormalize(std::string_view text);

// The raw text of an element: one blank, then a line feed, a blank and the text of each text child.
std::string getContent(const pugi::xml_node& element);
// The text without white space and line ends at both ends.
std::string trimmedText(std::string_view text);
// getContent without white space at both ends: what a NAME, FOR or GIVEN element names.
std::string elementText(const pugi::xml_node& element);
// The text of the element's first child as the parser gives it (empty without one).
std::string firstChildText(const pugi::xml_node& element);
// The x and y texts of a "position =(x,y)" property: what lies between the first "(" and the first ",",
// and between that "," and the first ")". `wellFormed` is false when one of the three is missing or they
// stand in another order; the texts then hold what could be cut.
struct PositionText {
    bool wellFormed = false;
    std::string x;
    std::string y;
};
PositionText splitPosition(std::string_view text);

// The numbers of a TABLE text, read in order as long as they read.
std::vector<double> tableNumbers(const pugi::xml_node& table);

}  // namespace norvatek
