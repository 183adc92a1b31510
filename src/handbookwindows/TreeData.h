#pragma once
// The nodes of the handbook's source list: groups (folders) and leaves (a handbook page, a folder, a file
// or a web page), with tree queries and round trips through a dictionary, a keyed archive and a copy.
// ChildNode is the node kind the user adds (folders, bookmarks). No Qt here.
//
// A leaf answers itself as its one child (childrenView); it does not own itself. The icon is the name of
// the icon to show ("folder", "url", or the path whose file icon is meant); the view maps it to an image.

#include "platform/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class TreeData;
using TreeNodes = std::vector<std::shared_ptr<TreeData>>;

class TreeData : public platform::Codable {
public:
    TreeData();  // a group titled "Non Parametrics Tests"
    static std::shared_ptr<TreeData> initLeaf();
    static std::shared_ptr<TreeData> treeDatumFromName(const std::string& name, const std::string& value);

    std::string className() const override { return "TreeData"; }

    const std::optional<std::string>& nodeTitle() const { return m_nodeTitle; }
    void setNodeTitle(std::optional<std::string> title) { m_nodeTitle = std::move(title); }
    const std::optional<std::string>& nodeIcon() const { return m_nodeIcon; }
    void setNodeIcon(std::optional<std::string> icon);
    const std::optional<std::string>& urlString() const { return m_urlString; }
    void setURL(std::optional<std::string> url);
    const std::optional<std::string>& pageNumber() const { return m_pageNumber; }
    void setPageNumber(std::optional<std::string> page);
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& value() const { return m_value; }
    void setValue(std::string value) { m_value = std::move(value); }

    bool isLeaf() const { return m_isLeaf; }
    // Switches between leaf and group; the children are dropped either way.
    void setLeaf(bool leaf);
    // The children of a group (empty for a leaf).
    const TreeNodes& children() const { return m_children; }
    TreeNodes& mutableChildren() { return m_children; }
    void setChildren(TreeNodes children);
    // The children as the outline sees them: a leaf's one child is the leaf itself.
    std::vector<TreeData*> childrenView();

    // The titles compared in lower case: negative, zero or positive.
    int compare(const TreeData& other) const;
    // Never for an absolute path; otherwise exactly when the node has an icon.
    bool isDraggable() const;

    // The parent in the forest `roots`; null for a top-level node or one that is not there.
    std::shared_ptr<TreeData> parentFromArray(const TreeNodes& roots) const;
    void removeObjectFromChildren(const TreeData* node);
    TreeNodes descendants() const;
    TreeNodes allChildLeafs() const;
    TreeNodes groupChildren() const;
    bool isDescendantOfOrOneOfNodes(const TreeNodes& nodes) const;
    bool isDescendantOfNodes(const TreeNodes& nodes) const;
    // The index path in `roots`, top-level index first; nothing when the node is not there.
    std::optional<std::vector<std::size_t>> indexPathInArray(const TreeNodes& roots) const;

    // The keys the dictionary, the archive and the copy carry, in order.
    virtual std::vector<std::string> mutableKeys() const;
    nlohmann::ordered_json dictionaryRepresentation() const;
    static std::shared_ptr<TreeData> initWithDictionary(const nlohmann::ordered_json& dictionary);
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    std::shared_ptr<TreeData> copy() const;

    // Registers TreeData and ChildNode for archives.
    static void registerClasses();

protected:
    virtual std::shared_ptr<TreeData> makeEmpty() const { return std::make_shared<TreeData>(); }
    // Value by key as the dictionary holds it (null when absent), and writing it back.
    virtual nlohmann::ordered_json valueForKey(const std::string& key) const;
    virtual void setValueForKey(const std::string& key, const nlohmann::ordered_json& value);
    void readDictionary(const nlohmann::ordered_json& dictionary);

private:
    std::optional<std::string> m_nodeTitle;
    TreeNodes m_children;
    bool m_isLeaf = false;
    std::optional<std::string> m_nodeIcon;
    std::optional<std::string> m_urlString;
    std::optional<std::string> m_pageNumber;
    std::string m_name;
    std::string m_value;
};

// A node the user adds: an empty title, a description and a text.
class ChildNode : public TreeData {
public:
    ChildNode();
    std::string className() const override { return "ChildNode"; }

    const std::string& description() const { return m_description; }
    void setDescription(std::string description) { m_description = std::move(description); }
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

    std::vector<std::string> mutableKeys() const override;

protected:
    std::shared_ptr<TreeData> makeEmpty() const override { return std::make_shared<ChildNode>(); }
    nlohmann::ordered_json valueForKey(const std::string& key) const override;
    void setValueForKey(const std::string& key, const nlohmann::ordered_json& value) override;

private:
    std::string m_description;
    std::string m_text;
};

// A request to add a node to the source list.
struct TreeAdditionObj {
    std::optional<std::string> nodeURL;
    std::optional<std::string> nodeName;
    std::optional<std::string> nodePage;
    bool selectItsParent = false;
};

}  // namespace norvatek
