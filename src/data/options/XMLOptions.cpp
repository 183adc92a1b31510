/*
 * Keeps a tree of option elements and flattens it into an option array or a command line. Loading
 * checks only that the XML is well formed; getValidating tests the structure separately and
 * changes nothing. toArray goes through getDocument, which first moves options of type "hyphens"
 * to the end of their lists, and then elementsOf and elementsOfOption call each other down the
 * tree. Nesting is limited, and exceeding the limit gives an alert and an empty result instead of
 * a partial one.
 */
#include "data/options/XMLOptions.h"

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>

namespace norvatek {
namespace {

// Needed because the documents are loaded with white-space-only text kept, so the indentation
// between elements shows up as nodes.
bool isWhiteSpaceText(const pugi::xml_node& node) {
    if (node.type() != pugi::node_pcdata && node.type() != pugi::node_cdata) return false;
    const std::string_view v = node.value();
    return std::all_of(v.begin(), v.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

bool isElementNamed(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && name == node.name();
}

// Without recursion: a document may nest far deeper than the stack allows.
void collectText(const pugi::xml_node& node, std::string& out) {
    struct Collector : pugi::xml_tree_walker {
        std::string& text;
        explicit Collector(std::string& into) : text(into) {}
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
            return true;
        }
    } collector(out);
    // traverse is not a const member; the copy is only a handle to the same tree node.
    pugi::xml_node start = node;
    start.traverse(collector);
}

// Declared ahead because validOption and validOptions call each other.
bool validOptions(const pugi::xml_node& options, int depth);

// Requires a name and a known type, a missing type counting as "single", and at most one nested
// list. Text between the children is ignored.
bool validOption(const pugi::xml_node& option, int depth) {
    if (!option.attribute("name")) return false;
    const std::string type = option.attribute("type").as_string("single");
    if (type != "flag" && type != "single" && type != "quotes" && type != "hyphens") return false;
    int nested = 0;
    for (const auto& child : option.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) continue;
        // An option at depth MAX_NESTING may hold no further list, the same limit that
        // elementsOfOption applies; it also bounds this recursion.
        if (!isElementNamed(child, "options") || ++nested > 1 || depth >= XMLOptions::MAX_NESTING ||
            !validOptions(child, depth + 1))
            return false;
    }
    return true;
}

bool validOptions(const pugi::xml_node& options, int depth) {
    for (const auto& child : options.children()) {
        if (isWhiteSpaceText(child)) continue;
        if (!isElementNamed(child, "option") || !validOption(child, depth)) return false;
    }
    return true;
}

}  // namespace

XMLOptions::XMLOptions() = default;
XMLOptions::~XMLOptions() = default;

// The new root has no children, which getValidating already accepts.
void XMLOptions::newDocument() {
    m_XMLDocument = std::make_unique<pugi::xml_document>();
    m_XMLDocument->append_child("options");
}

bool XMLOptions::parse(std::string_view xml) {
    auto doc = std::make_unique<pugi::xml_document>();
    // White-space-only text is kept so that an option value consisting of blanks survives.
    // load_buffer works on its own copy, so the caller's text need not outlive the call.
    if (!doc->load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        // A failed load also drops the earlier document; until another one is loaded, toArray and
        // toString come back empty and getValidating answers false.
        m_XMLDocument.reset();
        return false;
    }
    m_XMLDocument = std::move(doc);
    return true;
}

bool XMLOptions::parseFile(const std::string& path) {
    auto doc = std::make_unique<pugi::xml_document>();
    if (!doc->load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        m_XMLDocument.reset();
        return false;
    }
    m_XMLDocument = std::move(doc);
    return true;
}

bool XMLOptions::getValidating() const {
    if (!m_XMLDocument) return false;
    const auto root = m_XMLDocument->document_element();
    return isElementNamed(root, "options") && validOptions(root, 0);
}

pugi::xml_document* XMLOptions::getDocument() {
    fixHyphens();
    return m_XMLDocument.get();
}

// Once flattened, everything after the "--" of a hyphens option belongs to its nested list, so a
// sibling placed after it would end up in the wrong list. With a hyphens option A before a flag B,
// the order becomes B, A. The nodes are collected before the first move, so moving them does not
// disturb the loop.
void XMLOptions::fixHyphens() {
    if (!m_XMLDocument) return;
    for (const auto& found : m_XMLDocument->select_nodes(".//option[@type='hyphens']")) {
        pugi::xml_node option = found.node();
        bool elementFollows = false;
        for (auto next = option.next_sibling(); next; next = next.next_sibling())
            if (next.type() == pugi::node_element) elementFollows = true;
        if (elementFollows) option.parent().append_move(option);
    }
}

namespace {
// Thrown to leave all levels of the recursion at once; checkedElementsOf catches it.
struct NestedTooDeeply {};
}  // namespace

// The type decides the shape. A single option C with text 0.25 gives one element, "-C 0.25". A
// quotes option W packs its nested list into one value, and a hyphens option W gives "-W", "--"
// and then the nested elements separately, the form that partitionOptions takes apart.
std::vector<std::string> XMLOptions::elementsOfOption(const pugi::xml_node& option, int depth) const {
    const std::string flag = std::string("-") + option.attribute("name").as_string();
    const std::string type = option.attribute("type").as_string();
    pugi::xml_node nested;
    for (const auto& child : option.children())
        if (isElementNamed(child, "options")) nested = child;
    // Tested before any descent and whatever the type is, so the recursion cannot go deeper than
    // the limit.
    if (nested && depth >= MAX_NESTING) throw NestedTooDeeply{};

    if (type == "single") {
        // Only the first child is read; if it is absent or an element, its value is empty and the
        // bare flag results.
        const std::string value = option.first_child().value();
        return {value.empty() ? flag : flag + " " + value};
    }
    if (type == "quotes") {
        if (!nested) return {flag};
        // joinOptions quotes and escapes the inner elements, so each quotes level adds one layer
        // that a splitOptions call removes again.
        return {flag + " " + Utilities::joinOptions(elementsOf(nested, depth + 1))};
    }
    if (type == "hyphens") {
        // The "--" is written even without a nested list; checkForRemainingOptions accepts it at
        // the end of an array.
        std::vector<std::string> out{flag, "--"};
        if (nested)
            for (auto& e : elementsOf(nested, depth + 1)) out.push_back(std::move(e));
        return out;
    }
    return {flag};
}

// Accepts a single option or a list of them, and gives nothing for other nodes. The depth is
// passed on unchanged here and grows only where an option opens a nested list.
std::vector<std::string> XMLOptions::elementsOf(const pugi::xml_node& node, int depth) const {
    if (isElementNamed(node, "option")) return elementsOfOption(node, depth);
    std::vector<std::string> out;
    if (!isElementNamed(node, "options")) return out;
    for (const auto& child : node.children()) {
        if (isWhiteSpaceText(child) || child.type() == pugi::node_comment) continue;
        // An unsupported child costs an alert and is skipped; the remaining options are still
        // converted.
        if (!isElementNamed(child, "option")) {
            const std::string name = child.type() == pugi::node_element ? child.name() : "text";
            platform::alert(datamsg::kReorderAttributes,
                            platform::stringWithFormat(datamsg::kUnsupportedTag, name));
            continue;
        }
        for (auto& e : elementsOfOption(child, depth)) out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::string> XMLOptions::checkedElementsOf(const pugi::xml_node& node) const {
    try {
        return elementsOf(node, 0);
    } catch (const NestedTooDeeply&) {
        platform::alert(datamsg::kXmlOptionsTitle,
                        platform::stringWithFormat(datamsg::kOptionsNestedTooDeeply, long{MAX_NESTING}));
        return {};
    }
}

std::vector<std::string> XMLOptions::toArray() {
    // getDocument is called for its reordering as well as for the null test.
    if (!getDocument()) return {};
    return checkedElementsOf(m_XMLDocument->document_element());
}

std::string XMLOptions::toCommandLine() {
    return Utilities::joinOptions(toArray());
}

// Works on the node as it stands: being const, it does not move hyphens options, so their order is
// right only if getDocument or toArray has run since the tree last changed.
std::string XMLOptions::toCommandLine(const pugi::xml_node& node) const {
    return Utilities::joinOptions(checkedElementsOf(node));
}

// Gives the text content alone, in document order and with its white space; names and attributes
// do not appear.
std::string XMLOptions::toString() const {
    std::string out;
    if (m_XMLDocument) collectText(*m_XMLDocument, out);
    return out;
}

}  // namespace norvatek
