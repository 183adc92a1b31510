/*
 * Holds a tree of titled nodes owned through shared pointers, and turns it into JSON, a keyed
 * archive or a copy. Searches and removals go by node identity (the pointer), so two nodes with
 * equal contents stay distinct. Nodes keep no link to their parent, so anything that looks upward
 * needs the list of roots and searches down from it. Storage is driven by a list of keys:
 * mutableKeys names them, and valueForKey and setValueForKey move each one, with ChildNode
 * extending all three. Children are handled apart from the other keys, and on reading only once
 * the leaf flag is known.
 */
#include "handbookwindows/TreeData.h"

#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <unicode/unistr.h>

#include <algorithm>

namespace norvatek {

using Json = nlohmann::ordered_json;

// This title stays only until one is set; reading a dictionary or archive without a title clears
// it to nothing.
TreeData::TreeData() : m_nodeTitle("Non Parametrics Tests") {}

std::shared_ptr<TreeData> TreeData::initLeaf() {
    auto node = std::make_shared<TreeData>();
    node->setLeaf(true);
    return node;
}

std::shared_ptr<TreeData> TreeData::treeDatumFromName(const std::string& name, const std::string& value) {
    auto node = std::make_shared<TreeData>();
    node->setName(name);
    node->setValue(value);
    return node;
}

void TreeData::setNodeIcon(std::optional<std::string> icon) {
    if (icon != m_nodeIcon) m_nodeIcon = std::move(icon);
}

void TreeData::setURL(std::optional<std::string> url) {
    if (url != m_urlString) m_urlString = std::move(url);
}

void TreeData::setPageNumber(std::optional<std::string> page) {
    if (page != m_pageNumber) m_pageNumber = std::move(page);
}

// The children are dropped for either value of the flag, so set the flag first and the children
// afterwards.
void TreeData::setLeaf(bool leaf) {
    m_isLeaf = leaf;
    m_children.clear();
}

void TreeData::setChildren(TreeNodes children) {
    m_children = std::move(children);
}

// A leaf answers itself rather than an empty list. The pointers are not owning and hold only while
// the nodes live.
std::vector<TreeData*> TreeData::childrenView() {
    if (m_isLeaf) return {this};
    std::vector<TreeData*> view;
    for (const auto& child : m_children) view.push_back(child.get());
    return view;
}

namespace {
// A node without a title sorts like one with an empty title.
icu::UnicodeString lowerTitle(const std::optional<std::string>& title) {
    auto text = icu::UnicodeString::fromUTF8(title.value_or(""));
    text.toLower();
    return text;
}
}  // namespace

// Lowering both sides keeps case out of the order: "Zebra" comes after "apple", although a capital
// Z has a lower code than a small a. Titles that differ only in case, such as "Apple" and "apple",
// compare as 0.
int TreeData::compare(const TreeData& other) const {
    return lowerTitle(m_nodeTitle).compare(lowerTitle(other.m_nodeTitle));
}

// A URL starting with a slash rules dragging out even when the node has an icon; otherwise having
// an icon decides.
bool TreeData::isDraggable() const {
    if (m_urlString && m_urlString->starts_with('/')) return false;
    return m_nodeIcon.has_value();
}

// Searches depth first and answers the group whose own list holds this node. Null means either
// that the node is a root or that it is not in the tree; indexPathInArray tells the two apart by
// looking in the roots afterwards.
std::shared_ptr<TreeData> TreeData::parentFromArray(const TreeNodes& roots) const {
    for (const auto& node : roots) {
        if (node.get() == this) return nullptr;
        if (node->isLeaf()) continue;
        const auto& kids = node->children();
        if (std::any_of(kids.begin(), kids.end(), [this](const auto& kid) { return kid.get() == this; }))
            return node;
        if (auto found = parentFromArray(kids)) return found;
    }
    return nullptr;
}

// A match in this node's own list ends the walk here, which also avoids using the iterator that
// erase invalidated. A match inside a subgroup does not stop the loop, so a node shared by several
// subgroups is taken out of each one visited. Erasing may destroy the node if the list was its
// last owner.
void TreeData::removeObjectFromChildren(const TreeData* node) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->get() == node) {
            m_children.erase(it);
            return;
        }
        if (!(*it)->isLeaf()) (*it)->removeObjectFromChildren(node);
    }
}

// Each child comes directly before its own subtree: children A (holding a1 and a2) and B give A,
// a1, a2, B. The node itself is not included.
TreeNodes TreeData::descendants() const {
    TreeNodes out;
    for (const auto& child : m_children) {
        out.push_back(child);
        const auto below = child->descendants();
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

TreeNodes TreeData::allChildLeafs() const {
    TreeNodes out;
    for (const auto& node : descendants())
        if (node->isLeaf()) out.push_back(node);
    return out;
}

TreeNodes TreeData::groupChildren() const {
    TreeNodes out;
    for (const auto& child : m_children)
        if (!child->isLeaf()) out.push_back(child);
    return out;
}

bool TreeData::isDescendantOfOrOneOfNodes(const TreeNodes& nodes) const {
    for (const auto& node : nodes) {
        if (node.get() == this) return true;
        if (!node->isLeaf() && isDescendantOfOrOneOfNodes(node->children())) return true;
    }
    return false;
}

// A listed node does not count as its own descendant, but it does count when it also lies below
// another listed group.
bool TreeData::isDescendantOfNodes(const TreeNodes& nodes) const {
    for (const auto& node : nodes)
        if (!node->isLeaf() && isDescendantOfOrOneOfNodes(node->children())) return true;
    return false;
}

namespace {
std::optional<std::size_t> indexOf(const TreeNodes& nodes, const TreeData* node) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].get() == node) return i;
    return std::nullopt;
}
}  // namespace

// Climbs from the node to its root, collecting the index at each level, and then reverses the
// list. With roots A and B, B holding C and D, and D holding E, the path of E is collected as 0,
// 1, 1 and answered as 1, 1, 0.
std::optional<std::vector<std::size_t>> TreeData::indexPathInArray(const TreeNodes& roots) const {
    std::vector<std::size_t> reversed;
    const TreeData* current = this;
    for (auto parent = parentFromArray(roots); parent; parent = parent->parentFromArray(roots)) {
        const auto index = indexOf(parent->children(), current);
        if (!index) return std::nullopt;
        reversed.push_back(*index);
        current = parent.get();
    }
    // For a node outside the tree the loop never runs, and this lookup is what yields nothing.
    const auto top = indexOf(roots, current);
    if (!top) return std::nullopt;
    reversed.push_back(*top);
    return std::vector<std::size_t>(reversed.rbegin(), reversed.rend());
}

// The page number travels with the other keys, so a handbook link keeps its page through every copy.
std::vector<std::string> TreeData::mutableKeys() const {
    // A new key also needs a branch in valueForKey and setValueForKey; without one its value reads
    // as null and is left out of dictionaries and archives. The JSON keeps the order given here.
    return {"nodeTitle", "isLeaf", "children", "nodeIcon", "urlString", "pageNumber"};
}

namespace {
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json();
}
std::optional<std::string> textOrNothing(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::nullopt;
}
}  // namespace

// Null stands for an unset text and for a key not handled here, including "children", which
// callers treat themselves.
Json TreeData::valueForKey(const std::string& key) const {
    if (key == "nodeTitle") return optionalText(m_nodeTitle);
    if (key == "isLeaf") return m_isLeaf;
    if (key == "nodeIcon") return optionalText(m_nodeIcon);
    if (key == "urlString") return optionalText(m_urlString);
    if (key == "pageNumber") return optionalText(m_pageNumber);
    return {};
}

// The flag is assigned directly, so unlike setLeaf this leaves the children alone. A text key
// given a value that is not a string becomes unset.
void TreeData::setValueForKey(const std::string& key, const Json& value) {
    if (key == "nodeTitle") m_nodeTitle = textOrNothing(value);
    else if (key == "isLeaf") m_isLeaf = value.is_boolean() && value.get<bool>();  // none stores NO
    else if (key == "nodeIcon") setNodeIcon(textOrNothing(value));
    else if (key == "urlString") m_urlString = textOrNothing(value);
    else if (key == "pageNumber") setPageNumber(textOrNothing(value));
}

// A leaf gets no "children" entry, while a group without children gets an empty array. Unset
// values are omitted, and readDictionary turns the missing keys back into unset ones.
Json TreeData::dictionaryRepresentation() const {
    Json dictionary = Json::object();
    for (const auto& key : mutableKeys()) {
        if (key == "children") {
            if (m_isLeaf) continue;
            Json kids = Json::array();
            for (const auto& child : m_children) kids.push_back(child->dictionaryRepresentation());
            dictionary[key] = std::move(kids);
            continue;
        }
        Json value = valueForKey(key);
        if (!value.is_null()) dictionary[key] = std::move(value);
    }
    return dictionary;
}

void TreeData::readDictionary(const Json& dictionary) {
    for (const auto& key : mutableKeys()) {
        if (key == "children") continue;
        // The contains test is required, because indexing a const JSON object with a missing key
        // is not allowed.
        setValueForKey(key, dictionary.contains(key) ? dictionary[key] : Json());
    }
    // The children after the flag: a leaf has none of its own, a group reads its list in order.
    if (m_isLeaf) return;
    TreeNodes kids;
    if (dictionary.contains("children") && dictionary["children"].is_array())
        for (const auto& child : dictionary["children"]) {
            auto node = makeEmpty();
            node->readDictionary(child);
            kids.push_back(std::move(node));
        }
    m_children = std::move(kids);
}

// Either key is enough to choose ChildNode, whatever its value. A ChildNode writes both keys even
// when they are empty, so its own dictionary leads back to the same type.
std::shared_ptr<TreeData> TreeData::initWithDictionary(const Json& dictionary) {
    const bool childNode = dictionary.contains("description") || dictionary.contains("text");
    std::shared_ptr<TreeData> node =
        childNode ? std::static_pointer_cast<TreeData>(std::make_shared<ChildNode>()) : std::make_shared<TreeData>();
    node->readDictionary(dictionary);
    return node;
}

void TreeData::encodeWithCoder(platform::KeyedArchiver& coder) const {
    for (const auto& key : mutableKeys()) {
        if (key == "children") {
            coder.encodeObjects(m_children, key);
            continue;
        }
        const Json value = valueForKey(key);
        if (value.is_boolean()) coder.encodeBool(value.get<bool>(), key);
        else if (value.is_string()) coder.encodeString(value.get<std::string>(), key);
    }
}

// The flag has to be decoded before the children, since it decides whether they are read or passed
// over. Testing for a key's presence keeps an unset text apart from a stored empty one.
void TreeData::initWithCoder(platform::KeyedUnarchiver& coder) {
    for (const auto& key : mutableKeys()) {
        if (key == "children") continue;
        if (key == "isLeaf") setValueForKey(key, coder.decodeBool(key));
        else setValueForKey(key, coder.containsValueForKey(key) ? Json(coder.decodeString(key)) : Json());
    }
    // A leaf is written with its (empty) list of children too: read past it.
    if (m_isLeaf) coder.ignore("children");
    m_children = m_isLeaf ? TreeNodes{} : coder.decodeObjects<TreeData>("children");
}

// The copy has its own list of children, so adding or removing a direct child affects one side
// only, but a change made inside a child shows in both.
std::shared_ptr<TreeData> TreeData::copy() const {
    auto node = makeEmpty();
    for (const auto& key : mutableKeys())
        if (key != "children") node->setValueForKey(key, valueForKey(key));
    node->m_children = m_children;  // the copy shares the child nodes themselves
    return node;
}

void TreeData::registerClasses() {
    platform::ClassRegistry::add<TreeData>();
    platform::ClassRegistry::add<ChildNode>();
}

// The empty title replaces the default that the base constructor has just set.
ChildNode::ChildNode() : m_description("- empty description -") {
    setNodeTitle(std::string());
}

std::vector<std::string> ChildNode::mutableKeys() const {
    auto keys = TreeData::mutableKeys();
    keys.push_back("description");
    keys.push_back("text");
    return keys;
}

Json ChildNode::valueForKey(const std::string& key) const {
    if (key == "description") return m_description;
    if (key == "text") return m_text;
    return TreeData::valueForKey(key);
}

// These two texts have no unset state: a missing or non-string value becomes an empty string,
// which also replaces the placeholder description.
void ChildNode::setValueForKey(const std::string& key, const Json& value) {
    if (key == "description") m_description = value.is_string() ? value.get<std::string>() : std::string();
    else if (key == "text") m_text = value.is_string() ? value.get<std::string>() : std::string();
    else TreeData::setValueForKey(key, value);
}

}  // namespace norvatek
