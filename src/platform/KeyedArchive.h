#pragma once
// Keyed archives: an object graph written as a tree of keyed values plus the class name of each object,
// stored as CBOR. An object reached twice is stored once and comes back as one shared object.
//
// Layout of the tree: {"$archiver": "NorvatekKeyedArchiver", "$version": 1, "$top": {"$ref": i},
// "$objects": [{"$class": name, key: value, ...}, ...]}; an object-valued key holds {"$ref": index}.

#include "platform/Errors.h"
#include "platform/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvatek::platform {

using Json = nlohmann::ordered_json;

// A damaged, truncated or foreign archive, or an object of an unexpected class in it. A value an object
// cannot hold is refused with its key named: "Archive value \"key\" ...".
class ArchiveError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

class KeyedArchiver {
public:
    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    void encodeDouble(double value, std::string_view key);
    void encodeInt(std::int64_t value, std::string_view key);
    void encodeBool(bool value, std::string_view key);
    void encodeString(std::string_view value, std::string_view key);
    void encodeDoubles(std::span<const double> values, std::string_view key);
    void encodeInts(std::span<const int> values, std::string_view key);
    void encodeStrings(const std::vector<std::string>& values, std::string_view key);
    // A plain value tree (metadata dictionaries, property lists); it must not hold "$ref" objects.
    void encodeJson(const Json& value, std::string_view key);

    // Objects: the same object encoded twice is stored once. An object is known by its archive identity, not
    // its address: an object made only to be encoded (a form of the encoder's own data) may be freed once
    // written, and a later one take its address; it is still another object.
    void encodeObject(const Codable* object, std::string_view key);
    void encodeObject(const std::shared_ptr<const Codable>& object, std::string_view key) {
        encodeObject(object.get(), key);
    }
    // A list of objects, each stored once as above; null entries stay null.
    void encodeObjectList(const std::vector<const Codable*>& objects, std::string_view key);
    template <typename T>
    void encodeObjects(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
        std::vector<const Codable*> list;
        list.reserve(objects.size());
        for (const auto& o : objects) list.push_back(o.get());
        encodeObjectList(list, key);
    }

    // Finishes the archive with `root` as its top object.
    static Json archivedTree(const Codable& root);
    static std::vector<std::uint8_t> archivedData(const Codable& root);
    // Writes to a temporary file in the same folder, then renames it over `path`; throws ArchiveError
    // naming the file and the reason when it cannot be written (the previous file is then left as it was).
    static void archiveRootObject(const Codable& root, const std::string& path);

private:
    Json& current();
    Json referenceTo(const Codable* object);

    // Held by pointer so that the many classes including this header need only the Json declaration.
    std::unique_ptr<Json> m_objects;
    std::vector<std::size_t> m_stack;
    // The position of each object written so far, by its archive identity.
    std::unordered_map<std::uint64_t, std::size_t> m_index;
};

class KeyedUnarchiver {
public:
    explicit KeyedUnarchiver(Json tree);
    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    bool containsValueForKey(std::string_view key) const;
    // Absent keys give 0, false, the empty text or the empty list; a value of the wrong type throws. A
    // whole number is refused when it is not whole or does not fit the type, before it is converted.
    double decodeDouble(std::string_view key) const;
    std::int64_t decodeInt(std::string_view key) const;
    bool decodeBool(std::string_view key) const;
    std::string decodeString(std::string_view key) const;
    std::vector<double> decodeDoubles(std::string_view key) const;
    std::vector<int> decodeInts(std::string_view key) const;
    std::vector<std::string> decodeStrings(std::string_view key) const;
    Json decodeJson(std::string_view key) const;

    // ---- Checked readers ---------------------------------------------------------------------------------
    // An archive may have been edited or damaged and sealed again: what an object reads back must be a value
    // it can use. These refuse (ArchiveError naming the key) any other, before it is converted or used; an
    // absent key reads as the plain readers answer it (0, the empty list) and is checked as that value.
    // A whole number from `low` to `high`.
    std::int64_t decodeIntInRange(std::string_view key, std::int64_t low, std::int64_t high) const;
    // A position in a list of `count` elements (0 to count - 1).
    long decodeIndex(std::string_view key, long count) const {
        return static_cast<long>(decodeIntInRange(key, 0, count - 1));
    }
    // A finite number; a count is also not negative, a positive number above 0.
    double decodeFinite(std::string_view key) const;
    double decodeCount(std::string_view key) const;
    double decodePositive(std::string_view key) const;
    // Lists of such numbers; with `size`, a list of exactly that many.
    std::vector<double> decodeFinites(std::string_view key, std::optional<std::size_t> size = std::nullopt) const;
    std::vector<double> decodeCounts(std::string_view key, std::optional<std::size_t> size = std::nullopt) const;
    std::vector<int> decodeIndices(std::string_view key, long count,
                                   std::optional<std::size_t> size = std::nullopt) const;
    // Refuses the archive for the value of `key`: "Archive value \"key\" " followed by `reason`.
    // A value the class writes for the archive's other readers and takes nothing from: not a stranger's key.
    void ignore(std::string_view key) const { find(key); }
    [[noreturn]] static void refuse(std::string_view key, std::string_view reason);
    static void require(bool holds, std::string_view key, std::string_view reason) {
        if (!holds) refuse(key, reason);
    }

    // nullptr for an absent key or an archived nil. An object is made of the objects it refers to, so one
    // that refers to an object still being decoded (itself or an object holding it) is refused: it would
    // make a learner or filter that contains itself. Only decodeOwner takes such a reference.
    std::shared_ptr<Codable> decodeObject(std::string_view key);
    // The object that holds this one (a row's dataset), which may be the object still being decoded.
    template <typename T>
    std::shared_ptr<T> decodeOwner(std::string_view key) {
        m_ownerAllowed = true;
        return decodeObjectOfClass<T>(key);
    }
    template <typename T>
    std::shared_ptr<T> decodeObjectOfClass(std::string_view key) {
        auto object = decodeObject(key);
        if (!object) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) refuse(key, "is an object of class \"" + object->className() + "\", which does not belong here");
        return typed;
    }
    // Decodes the list under `key` in order, handing each object (nullptr for a nil entry) to `take` as
    // soon as it is decoded; an absent or nil list hands nothing.
    void decodeObjectList(std::string_view key, const std::function<void(std::shared_ptr<Codable>)>& take);
    template <typename T>
    std::vector<std::shared_ptr<T>> decodeObjects(std::string_view key) {
        std::vector<std::shared_ptr<T>> out;
        decodeObjectList(key, [&out, key](std::shared_ptr<Codable> object) {
            auto typed = std::dynamic_pointer_cast<T>(object);
            if (object && !typed)
                refuse(key, "holds an object of class \"" + object->className() + "\", which does not belong here");
            out.push_back(std::move(typed));
        });
        return out;
    }

    // The rows a dataset holds, which refer back to it: one of them may be the row being decoded (a row
    // archived on its own brings its dataset).
    template <typename T>
    std::vector<std::shared_ptr<T>> decodeMembers(std::string_view key) {
        m_membersAllowed = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_membersAllowed};
        return decodeObjects<T>(key);
    }

    std::shared_ptr<Codable> decodeTopObject();
    static std::shared_ptr<Codable> unarchiveObjectWithData(std::span<const std::uint8_t> data);
    static std::shared_ptr<Codable> unarchiveObjectWithFile(const std::string& path);
    template <typename T>
    static std::shared_ptr<T> unarchiveWithData(std::span<const std::uint8_t> data) {
        auto object = unarchiveObjectWithData(data);
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (object && !typed) throw ArchiveError("Unexpected class \"" + object->className() + "\" in archive");
        return typed;
    }

private:
    const Json* find(std::string_view key) const;
    std::shared_ptr<Codable> objectFor(const Json& ref, std::string_view key, bool ownerAllowed);

    std::unique_ptr<Json> m_tree;
    const Json* m_objects = nullptr;
    std::vector<std::shared_ptr<Codable>> m_decoded;
    std::vector<std::size_t> m_stack;
    // The keys each object on the stack has read: an object whose archive holds a key its class does not
    // read is another class's object under this class's name, and is refused.
    mutable std::vector<std::vector<std::string>> m_keysRead;
    // Set by decodeOwner for the one reference it reads.
    bool m_ownerAllowed = false;
    // Set by decodeMembers for the list it reads.
    bool m_membersAllowed = false;
};

// A deep copy made by archiving and unarchiving, as learners and option holders are copied.
template <typename T>
std::shared_ptr<T> copyByArchiving(const T& object) {
    return KeyedUnarchiver::unarchiveWithData<T>(KeyedArchiver::archivedData(object));
}

}  // namespace norvatek::platform
