#pragma once
// Keyed archives: an object graph written as a tree of keyed values plus the class name of each object,
// stored as CBOR. An object reached twice is stored once and comes back as one shared object.
//
// Layout of the tree: {"$archiver": "NorvatekKeyedArchiver", "$version": 1, "$top": {"$ref": i},
// "$objects": [{"$class": name, key: value, ...}, ...]}; an object-valued key holds {"$ref": index}.

#include "platform/Errors.h"
#include "platform/Object.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvatek::platform {

using Json = nlohmann::ordered_json;

// A damaged, truncated or foreign archive, or an object of an unexpected class in it.
class ArchiveError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

class KeyedArchiver {
public:
    KeyedArchiver();

    void encodeDouble(double value, std::string_view key);
    void encodeInt(std::int64_t value, std::string_view key);
    void encodeBool(bool value, std::string_view key);
    void encodeString(std::string_view value, std::string_view key);
    void encodeDoubles(std::span<const double> values, std::string_view key);
    void encodeInts(std::span<const int> values, std::string_view key);
    void encodeStrings(const std::vector<std::string>& values, std::string_view key);
    // A plain value tree (metadata dictionaries, property lists); it must not hold "$ref" objects.
    void encodeJson(const Json& value, std::string_view key);

    // Objects: identity is the address, so the same object encoded twice is stored once.
    void encodeObject(const Codable* object, std::string_view key);
    void encodeObject(const std::shared_ptr<const Codable>& object, std::string_view key) {
        encodeObject(object.get(), key);
    }
    template <typename T>
    void encodeObjects(const std::vector<std::shared_ptr<T>>& objects, std::string_view key) {
        Json refs = Json::array();
        for (const auto& o : objects) refs.push_back(referenceTo(o.get()));
        current()[std::string(key)] = std::move(refs);
    }

    // Finishes the archive with `root` as its top object.
    static Json archivedTree(const Codable& root);
    static std::vector<std::uint8_t> archivedData(const Codable& root);
    // Writes to a temporary file in the same folder, then renames it over `path`; throws ArchiveError
    // when the file cannot be written (the previous file is then left as it was).
    static void archiveRootObject(const Codable& root, const std::string& path);

private:
    Json& current() { return m_objects[m_stack.back()]; }
    Json referenceTo(const Codable* object);

    Json m_objects = Json::array();
    std::vector<std::size_t> m_stack;
    std::unordered_map<const Codable*, std::size_t> m_index;
};

class KeyedUnarchiver {
public:
    explicit KeyedUnarchiver(Json tree);

    bool containsValueForKey(std::string_view key) const;
    // Absent keys give 0, false, the empty text or the empty list; a value of the wrong type throws.
    double decodeDouble(std::string_view key) const;
    std::int64_t decodeInt(std::string_view key) const;
    bool decodeBool(std::string_view key) const;
    std::string decodeString(std::string_view key) const;
    std::vector<double> decodeDoubles(std::string_view key) const;
    std::vector<int> decodeInts(std::string_view key) const;
    std::vector<std::string> decodeStrings(std::string_view key) const;
    Json decodeJson(std::string_view key) const;

    // nullptr for an absent key or an archived nil.
    std::shared_ptr<Codable> decodeObject(std::string_view key);
    template <typename T>
    std::shared_ptr<T> decodeObjectOfClass(std::string_view key) {
        auto object = decodeObject(key);
        if (!object) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed) throw ArchiveError("Unexpected class \"" + object->className() + "\" in archive");
        return typed;
    }
    template <typename T>
    std::vector<std::shared_ptr<T>> decodeObjects(std::string_view key) {
        std::vector<std::shared_ptr<T>> out;
        const Json* refs = find(key);
        if (!refs || refs->is_null()) return out;
        if (!refs->is_array()) throw ArchiveError("Archive value \"" + std::string(key) + "\" is not a list");
        for (const auto& ref : *refs) {
            auto object = objectFor(ref);
            auto typed = std::dynamic_pointer_cast<T>(object);
            if (object && !typed)
                throw ArchiveError("Unexpected class \"" + object->className() + "\" in archive");
            out.push_back(std::move(typed));
        }
        return out;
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
    std::shared_ptr<Codable> objectFor(const Json& ref);

    Json m_tree;
    const Json* m_objects = nullptr;
    std::vector<std::shared_ptr<Codable>> m_decoded;
    std::vector<std::size_t> m_stack;
};

// A deep copy made by archiving and unarchiving, as learners and option holders are copied.
template <typename T>
std::shared_ptr<T> copyByArchiving(const T& object) {
    return KeyedUnarchiver::unarchiveWithData<T>(KeyedArchiver::archivedData(object));
}

}  // namespace norvatek::platform
