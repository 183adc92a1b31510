#pragma once
// An option array written as an XML document: a root "options" element holding "option" elements
// (attribute "name"; "type" one of "flag", "single", "quotes", "hyphens"), whose content is a value text
// or a nested "options" element for a nested option handler. Turned into an option array of one element
// per option ("-N 1-3", "-H", "-W <nested option string>", or "-W", "--", nested elements for the
// "hyphens" type) and into the option string of that array.

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class XMLOptions {
public:
    XMLOptions();
    ~XMLOptions();

    // A new empty document with the root "options".
    void newDocument();
    // Parses the text (or the file); a text that does not parse leaves no document and answers false.
    bool parse(std::string_view xml);
    bool parseFile(const std::string& path);
    bool hasDocument() const { return m_XMLDocument != nullptr; }
    // True when the document has the structure of an option document: an "options" root, "option"
    // children with a name and a known type, each holding a text or one nested "options".
    bool getValidating() const;
    // fixHyphens, then the document (nullptr when there is none).
    pugi::xml_document* getDocument();
    // Moves every "hyphens" option that has a following element behind its siblings.
    void fixHyphens();

    // One element per option, as setOptions reads them.
    std::vector<std::string> toArray();
    // The option string (joinOptions) of the document's / an element's option array.
    std::string toCommandLine();
    std::string toCommandLine(const pugi::xml_node& node) const;
    // The text content of the document, without markup.
    std::string toString() const;

    // Nested "options" elements deeper than this are refused with an alert (and no elements): every level
    // of a quoted option string escapes the level inside it again, which doubles its escapes, so the
    // depth bounds the option string to a fixed multiple of the document.
    static constexpr int MAX_NESTING = 8;

private:
    std::vector<std::string> elementsOf(const pugi::xml_node& node, int depth) const;
    std::vector<std::string> elementsOfOption(const pugi::xml_node& option, int depth) const;
    // The elements of the node, or none after an alert when it nests too deeply.
    std::vector<std::string> checkedElementsOf(const pugi::xml_node& node) const;

    std::unique_ptr<pugi::xml_document> m_XMLDocument;
};

}  // namespace norvatek
