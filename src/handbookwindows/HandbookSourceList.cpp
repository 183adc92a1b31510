/*
 * Builds and edits the tree of handbook entries, and decides how its nodes may be selected, edited
 * and shown. Additions go where m_selection points: a group receives children, a leaf stands for
 * its group, and no selection means the top level. populate reads the entries recursively, opening
 * a group, filling it and stepping back to its parent, then adds the places. Each step must
 * therefore leave the selection where the next one expects it.
 */
#include "handbookwindows/HandbookSourceList.h"

#include <nlohmann/json.hpp>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <filesystem>

namespace norvatek::handbook {

using Json = nlohmann::ordered_json;

namespace {

// Splits at every punctuation character, keeping empty parts.
std::vector<std::string> splitAtPunctuation(const std::string& value) {
    // The text is walked by code point, so a character made of two UTF-16 units is not cut in
    // half. The last part is added after the loop, so even an empty value yields one part and
    // callers may read the front.
    const auto text = icu::UnicodeString::fromUTF8(value);
    std::vector<std::string> parts;
    icu::UnicodeString part;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (u_ispunct(c)) {
            // toUTF8String appends to its argument, so each part needs a fresh string.
            std::string utf8;
            parts.push_back(part.toUTF8String(utf8));
            part.remove();
        } else {
            part.append(c);
        }
    }
    std::string utf8;
    parts.push_back(part.toUTF8String(utf8));
    return parts;
}

std::string textOf(const Json& dictionary, const char* key) {
    const auto it = dictionary.find(key);
    return it != dictionary.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

EntryLocation decodeEntryURL(const std::string& value, const std::string& supportFolder,
                             const std::function<std::optional<std::string>(const std::string&)>& htmlResource) {
    // A full address would lose everything after its scheme when split: it is kept whole.
    if (value.find("://") != std::string::npos) return {value, "0"};
    const auto parts = splitAtPunctuation(value);
    // The stem picks the document and the second part the page: "NorvatekTests#12" leads to
    // NorvatekTests.pdf in the support folder at page "12". An unknown stem becomes the location
    // itself, without the parts after it.
    const std::string& stem = parts.front();
    const auto inSupport = [&](const char* file) { return (std::filesystem::path(supportFolder) / file).string(); };
    const std::string page = parts.size() >= 2 ? parts[1] : "0";
    if (stem == "NorvatekDDistributionRelations") return {inSupport("NorvatekDistributionRelations.pdf"), page};
    if (stem == "NorvatekTestChoice") return {inSupport("NorvatekTestChoice.pdf"), page};
    if (stem == "NorvatekTests") return {inSupport("NorvatekTests.pdf"), page};
    if (stem == "NorvatekDistributions") return {inSupport("NorvatekDistributions.pdf"), page};
    if (stem == "file") {
        const std::string name = parts.size() >= 2 ? parts[1] : std::string();
        const auto path = htmlResource ? htmlResource(name) : std::nullopt;
        return {"file://" + path.value_or(name + ".html"), "0"};
    }
    return {stem, "0"};
}

std::string bookmarkAddress(const std::string& typed) {
    if (typed.find("://") != std::string::npos) return typed;
    return "http://" + typed;
}

bool isWebLocation(const std::string& location) {
    return location.starts_with("http://") || location.starts_with("https://") ||
           location.starts_with("file:///");
}

HandbookSourceList::HandbookSourceList() = default;

void HandbookSourceList::populate(const Json& propertyList, const std::vector<std::string>& places) {
    // The key is tested before the lookup, because operator[] on a const JSON object requires the
    // key to exist.
    if (propertyList.is_object() && propertyList.contains("entries")) addEntries(propertyList["entries"]);
    addPlacesSection(places);
}

void HandbookSourceList::addEntries(const Json& entries) {
    if (!entries.is_array()) return;
    for (const auto& entry : entries) {
        if (!entry.is_object()) continue;
        // The order of these tests decides: an entry with several of the keys is handled by the
        // first that matches, and one with none of them becomes a group.
        if (entry.contains("separator")) {
            addChild({std::nullopt, std::nullopt, std::nullopt, true});
        } else if (entry.contains("folder")) {
            addChild({textOf(entry, "url"), textOf(entry, "folder"), std::nullopt, true});
        } else if (entry.contains("url")) {
            const auto where = decodeEntryURL(textOf(entry, "url"), supportFolder, htmlResource);
            addChild({where.location, textOf(entry, "name"), where.pageNumber, true});
        } else {
            std::string title = " ";
            for (const char* key : {"group1", "group2", "group3", "group"})
                if (entry.contains(key)) {
                    title = textOf(entry, key);
                    break;
                }
            // addFolder selects the new group, the recursive call fills it, and the last step
            // returns to the parent. Without that step, the following entries would land inside
            // this group.
            addFolder(title);
            addEntries(entry.contains("entries") ? entry["entries"] : Json::array());
            selectParentFromSelection();
        }
    }
}

void HandbookSourceList::addPlacesSection(const std::vector<std::string>& places) {
    addFolder(kMyFolders);
    for (const auto& place : places) addChild({place, std::nullopt, std::nullopt, true});
    selectParentFromSelection();
}

void HandbookSourceList::addFolder(const std::string& title) {
    auto group = std::make_shared<ChildNode>();
    group->setNodeTitle(title);
    if (m_selection && m_selection->isLeaf()) {
        // Before the selected leaf, as its sibling.
        auto parent = parentOf(*m_selection);
        auto& siblings = childrenAt(parent);
        const auto at = std::find(siblings.begin(), siblings.end(), m_selection);
        // The position is looked up before this assignment, because the search compares against
        // m_selection.
        m_selection = parent;
        siblings.insert(at, group);
    } else {
        childrenAt(m_selection).push_back(group);
    }
    m_selection = group;
}

void HandbookSourceList::addChild(const TreeAdditionObj& addition) {
    // A leaf holds no children, so the addition goes to the end of the leaf's group.
    if (m_selection && m_selection->isLeaf()) selectParentFromSelection();
    auto leaf = std::make_shared<ChildNode>();
    leaf->setLeaf(true);
    // An addition without a URL keeps this empty title, and isSeparator recognizes a separator by
    // exactly that pair. A URL that is present but empty means a blank bookmark instead and gets
    // placeholder values below.
    leaf->setNodeTitle(std::nullopt);
    leaf->setPageNumber(addition.nodePage);
    if (addition.nodeURL) {
        if (!addition.nodeURL->empty()) {
            leaf->setURL(addition.nodeURL);
            leaf->setNodeTitle(addition.nodeName && !addition.nodeName->empty()
                                   ? *addition.nodeName
                                   : displayNameOfPath(*addition.nodeURL));
        } else {
            leaf->setURL(std::string("http://"));
            leaf->setNodeTitle(std::string("Untitled"));
        }
    }
    childrenAt(m_selection).push_back(leaf);
    m_selection = leaf;
    if (addition.selectItsParent) selectParentFromSelection();
}

void HandbookSourceList::selectParentFromSelection() {
    if (!m_selection) return;
    // When there is no parent, the selection becomes empty and childrenAt uses the top level for
    // later additions.
    m_selection = parentOf(*m_selection);
}

std::shared_ptr<TreeData> HandbookSourceList::replaceEntry(const std::shared_ptr<TreeData>& node,
                                                           const std::string& url, const std::string& title) {
    auto parent = parentOf(*node);
    auto& siblings = childrenAt(parent);
    // Nodes are compared by identity, not by content. If the node is not in the tree, the result
    // is null and the selection stays as it was. The replacement is a new object that takes over
    // only the page number, so pointers to the old node no longer refer to the tree.
    const auto at = std::find(siblings.begin(), siblings.end(), node);
    if (at == siblings.end()) return nullptr;
    auto leaf = std::make_shared<ChildNode>();
    leaf->setLeaf(true);
    leaf->setURL(url);
    leaf->setNodeTitle(title.empty() ? std::string("Untitled") : title);
    leaf->setPageNumber(node->pageNumber());
    *at = leaf;
    m_selection = leaf;
    return leaf;
}

bool isSpecialGroup(const TreeData& node) {
    // Any group without an icon that bears exactly this title counts, wherever it stands in the
    // tree.
    return !node.isLeaf() && !node.nodeIcon() && node.nodeTitle() == std::string(kMyFolders);
}

bool isSeparator(const TreeData& node) {
    return node.isLeaf() && !node.urlString() && node.nodeTitle().value_or("").empty();
}

bool shouldSelectItem(const TreeData& node) {
    return !isSpecialGroup(node);
}

bool shouldEditItem(const TreeData& node) {
    if (isSpecialGroup(node)) return false;
    // Entries that point to an absolute path, such as the copies in an absolute support folder,
    // cannot be edited; web addresses can.
    return !(node.urlString() && node.urlString()->starts_with('/'));
}

std::optional<std::string> iconForNode(const TreeData& node) {
    if (isSpecialGroup(node) || isSeparator(node)) return std::nullopt;
    if (!node.isLeaf()) return std::string("folder");
    if (!node.urlString()) return std::nullopt;
    if (node.urlString()->starts_with("http://") || node.urlString()->starts_with("file:///"))
        return std::string("url");
    return node.urlString();
}

std::string displayNameOfPath(const std::string& path) {
    // Trailing slashes give an empty file name, so the path is shortened first: "/a/b/" is named
    // "b". The root has no shorter parent, which ends the loop, and the path itself is returned.
    std::filesystem::path p(path);
    while (!p.empty() && p.filename().empty() && p.has_parent_path() && p != p.parent_path()) p = p.parent_path();
    const auto name = p.filename().string();
    return name.empty() ? path : name;
}

}  // namespace norvatek::handbook
