#pragma once
// The contents of the handbook's source list and the rules that build and edit it: entries read from
// the "InitNonParametricTests" property list, the "MY FOLDERS" group, added folders and bookmarks, the
// selection the additions follow, and what may be selected, edited and shown with which icon. No Qt here;
// the sidebar's tree view shows `contents()` and mirrors `selection()`.

#include "handbookwindows/TreeData.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

namespace norvatek::handbook {

inline constexpr const char* kMyFolders = "MY FOLDERS";

// Where a "url" value of the entries list leads: a location and a 0-based page number as text.
struct EntryLocation {
    std::string location;
    std::string pageNumber;
};
// `supportFolder` holds the handbook copies; `htmlResource` finds an HTML resource by name.
EntryLocation decodeEntryURL(const std::string& value, const std::string& supportFolder,
                             const std::function<std::optional<std::string>(const std::string&)>& htmlResource);

// The address a bookmark stores for the typed text: as typed when it names a scheme, else "http://" + it.
std::string bookmarkAddress(const std::string& typed);

// Whether a location opens in the web view.
bool isWebLocation(const std::string& location);

class HandbookSourceList {
public:
    HandbookSourceList();

    const TreeNodes& contents() const { return m_contents; }
    void setContents(TreeNodes contents) { m_contents = std::move(contents); }
    const std::shared_ptr<TreeData>& selection() const { return m_selection; }
    void setSelection(std::shared_ptr<TreeData> node) { m_selection = std::move(node); }

    // Reads the entries of a property list ({"entries": [...]}) and adds "MY FOLDERS" with `places`.
    void populate(const nlohmann::ordered_json& propertyList, const std::vector<std::string>& places);
    void addEntries(const nlohmann::ordered_json& entries);
    void addPlacesSection(const std::vector<std::string>& places);

    void addFolder(const std::string& title);
    void addChild(const TreeAdditionObj& addition);
    void selectParentFromSelection();
    // Replaces `node` by a new leaf at its place; the new leaf becomes the selection.
    std::shared_ptr<TreeData> replaceEntry(const std::shared_ptr<TreeData>& node, const std::string& url,
                                           const std::string& title);

    std::shared_ptr<TreeData> parentOf(const TreeData& node) const { return node.parentFromArray(m_contents); }

    // Called to resolve "file" entries and handbook copies.
    std::string supportFolder;
    std::function<std::optional<std::string>(const std::string&)> htmlResource;

private:
    TreeNodes& childrenAt(const std::shared_ptr<TreeData>& group) {
        return group ? group->mutableChildren() : m_contents;
    }

    TreeNodes m_contents;
    std::shared_ptr<TreeData> m_selection;
};

bool isSpecialGroup(const TreeData& node);
bool isSeparator(const TreeData& node);
bool shouldSelectItem(const TreeData& node);
bool shouldEditItem(const TreeData& node);
// The icon a row shows: "url" for web and file addresses, the path itself for other leaves, "folder"
// for groups; nothing for "MY FOLDERS" and for separators.
std::optional<std::string> iconForNode(const TreeData& node);
// The title a path gets when an entry has none: its last component.
std::string displayNameOfPath(const std::string& path);

}  // namespace norvatek::handbook
