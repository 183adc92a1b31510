#pragma once
// Enumerated option values. A Tag is one value (an identifier, its short upper-case name as typed in an
// option, and a readable text); a SelectedTag is a tag set with the position of the chosen tag in it.
// Tag sets are ordered by key, which fixes the positions that a selection refers to.

#include "platform/Object.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class Tag : public platform::Codable {
public:
    Tag() = default;
    Tag(long id, std::string_view readable) { tag(id, readable); }
    Tag(long id, std::string_view idStr, std::string_view readable) { tag(id, idStr, readable); }

    // The name is the identifier in decimal.
    void tag(long id, std::string_view readable) { tag(id, "", readable); }
    // The name is stored in upper case; an empty name becomes the identifier in decimal.
    void tag(long id, std::string_view idStr, std::string_view readable);

    long getID() const { return m_ID; }
    const std::string& getIDStr() const { return m_IDStr; }
    const std::string& getReadable() const { return m_Readable; }
    std::string toString() const { return m_IDStr; }

    // "<A|B>" ("<>" for none): the synopsis of an option's values.
    static std::string toOptionList(const std::vector<std::string>& items);
    // "\t\tID = readable\n" per tag.
    static std::string toOptionSynopsis(const std::vector<std::shared_ptr<Tag>>& tags);

    // Keys "ID", "IDStr", "Readable".
    std::string className() const override { return "Tag"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_ID = 0;
    std::string m_IDStr;
    std::string m_Readable;
};

// A tag set, enumerated in key order.
using TagSet = std::map<long, std::shared_ptr<Tag>>;

class SelectedTag : public platform::Codable {
public:
    // Selects the first tag (in key order) with this identifier and keeps a copy of the set. Alerts
    // "Regression" / "Selected tag is not valid" and changes nothing when there is none.
    void selectedTag(long id, std::shared_ptr<const TagSet> tags);
    // Selects the first tag whose readable text or name equals the text, case ignored, and keeps the set
    // itself. Same alert when none matches.
    void selectedTagString(std::string_view text, std::shared_ptr<const TagSet> tags);

    // The selected tag; nothing before a selection succeeded.
    std::shared_ptr<Tag> getSelectedTag() const;
    const std::shared_ptr<const TagSet>& getTags() const { return m_Tags; }
    long m_Selected() const { return m_SelectedPosition; }
    void setM_Selected(long position) { m_SelectedPosition = position; }
    void setM_Tags(std::shared_ptr<const TagSet> tags) { m_Tags = std::move(tags); }
    // The selected tag's name ("" when none is selected).
    std::string toString() const;
    // Same tag set (tags compared by identity) and the very same selected tag.
    bool equals(const SelectedTag* other) const;

    // Keys "Selected", "Tags" (the tags in key order) and "TagKeys".
    std::string className() const override { return "SelectedTag"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_SelectedPosition = 1;
    std::shared_ptr<const TagSet> m_Tags;
};

}  // namespace norvatek
