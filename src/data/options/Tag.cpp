/*
 * Holds the named values an enumerated option can take and the choice of one of them. A selection
 * is stored as a position in the key-ordered set, not as a tag or a key, and getSelectedTag looks
 * the tag up anew on each call. Set and position therefore belong together: replacing one without
 * the other can make the selection point at a different tag or at none. The archive keeps both,
 * with the keys beside the tags, so that the order can be rebuilt.
 */
#include "data/options/Tag.h"

#include "data/Messages.h"
#include "data/text/UnicodeText.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

namespace norvatek {
namespace {

void notValid() {
    platform::alert(datamsg::kTagTitle, datamsg::kTagNotValid);
}

}  // namespace

void Tag::tag(long id, std::string_view idStr, std::string_view readable) {
    m_ID = id;
    m_IDStr = idStr.empty() ? platform::stringWithFormat("%ld", id) : upperCase(idStr);
    m_Readable = std::string(readable);
}

std::string Tag::toOptionList(const std::vector<std::string>& items) {
    std::string out = "<";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += '|';
        out += items[i];
    }
    return out + ">";
}

std::string Tag::toOptionSynopsis(const std::vector<std::shared_ptr<Tag>>& tags) {
    std::string out;
    for (const auto& t : tags) out += "\t\t" + t->getIDStr() + " = " + t->getReadable() + "\n";
    return out;
}

void Tag::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_ID, "ID");
    coder.encodeString(m_IDStr, "IDStr");
    coder.encodeString(m_Readable, "Readable");
}

// The name is taken as archived, without the upper-casing that tag() applies.
void Tag::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_ID = static_cast<long>(coder.decodeInt("ID"));
    m_IDStr = coder.decodeString("IDStr");
    m_Readable = coder.decodeString("Readable");
}

// The position counts map entries, null ones included: in a set with keys 2, 5 and 9, the tag
// under key 5 is at position 1. The copied map shares its Tag objects with the caller's, but later
// insertions into the caller's map cannot shift the position.
void SelectedTag::selectedTag(long id, std::shared_ptr<const TagSet> tags) {
    if (tags) {
        long position = 0;
        for (const auto& [key, t] : *tags) {
            if (t && t->getID() == id) {
                m_SelectedPosition = position;
                m_Tags = std::make_shared<const TagSet>(*tags);
                return;
            }
            ++position;
        }
    }
    notValid();
}

void SelectedTag::selectedTagString(std::string_view text, std::shared_ptr<const TagSet> tags) {
    if (tags) {
        const std::string wanted = upperCase(text);
        long position = 0;
        for (const auto& [key, t] : *tags) {
            // Both texts are tested tag by tag, so the readable text of an earlier tag wins over
            // the name of a later one.
            if (t && (upperCase(t->getReadable()) == wanted || upperCase(t->getIDStr()) == wanted)) {
                m_SelectedPosition = position;
                // Moving the pointer leaves the map being iterated alive, now owned by m_Tags, and
                // the return follows at once.
                m_Tags = std::move(tags);
                return;
            }
            ++position;
        }
    }
    notValid();
}

// The range test is needed because setM_Selected accepts any position, and the initial position of
// 1 exists before there is a set.
std::shared_ptr<Tag> SelectedTag::getSelectedTag() const {
    if (!m_Tags || m_SelectedPosition < 0 || m_SelectedPosition >= static_cast<long>(m_Tags->size()))
        return nullptr;
    return std::next(m_Tags->begin(), m_SelectedPosition)->second;
}

std::string SelectedTag::toString() const {
    const auto t = getSelectedTag();
    return t ? t->toString() : std::string();
}

bool SelectedTag::equals(const SelectedTag* other) const {
    if (!other || typeid(*other) != typeid(*this)) return false;
    // Comparing the maps compares keys and tag pointers, so a set copied by selectedTag still
    // equals the one it came from. Two objects without a set also count as having the same set.
    const bool sameSet = (m_Tags == other->m_Tags) || (m_Tags && other->m_Tags && *m_Tags == *other->m_Tags);
    return sameSet && getSelectedTag() == other->getSelectedTag();
}

void SelectedTag::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_SelectedPosition, "Selected");
    // Without a set, "Tags" is left out altogether; initWithCoder takes its absence as the sign to
    // read no set.
    if (!m_Tags) return;
    std::vector<std::shared_ptr<Tag>> tags;
    platform::Json keys = platform::Json::array();
    for (const auto& [key, t] : *m_Tags) {
        keys.push_back(key);
        tags.push_back(t);
    }
    coder.encodeObjects(tags, "Tags");
    coder.encodeJson(keys, "TagKeys");
}

void SelectedTag::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_SelectedPosition = static_cast<long>(coder.decodeInt("Selected"));
    if (!coder.containsValueForKey("Tags")) return;
    const auto tags = coder.decodeObjects<Tag>("Tags");
    const platform::Json keys = coder.decodeJson("TagKeys");
    auto set = std::make_shared<TagSet>();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        // Where no key was archived, the index serves as the key, which keeps the archived order
        // and so the meaning of the position.
        const long key = (keys.is_array() && i < keys.size()) ? keys[i].get<long>() : static_cast<long>(i);
        (*set)[key] = tags[i];
    }
    m_Tags = std::move(set);
}

}  // namespace norvatek
