#include "platform/KeyedArchive.h"

#include "platform/Files.h"

#include "platform/ClassRegistry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace norvatek::platform {
namespace {

constexpr const char* kArchiverName = "NorvatekKeyedArchiver";

ArchiveError valueError(std::string_view key, std::string_view reason) {
    return ArchiveError("Archive value \"" + std::string(key) + "\" " + std::string(reason));
}

ArchiveError typeError(std::string_view key, const char* expected) {
    return valueError(key, std::string("is not ") + expected);
}

// The whole number a value holds, refused (before any conversion) when it is not whole or lies outside
// [low, high].
std::int64_t wholeNumber(const Json& v, std::string_view key, std::int64_t low, std::int64_t high) {
    const auto outside = [&] {
        return valueError(key, "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    };
    if (v.is_boolean()) return wholeNumber(Json(v.get<bool>() ? 1 : 0), key, low, high);
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (high < 0 || u > static_cast<std::uint64_t>(high)) throw outside();
        // Written as an unsigned number (CBOR writes every whole number of at least 0 so): the low end holds too.
        if (static_cast<std::int64_t>(u) < low) throw outside();
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < low || i > high) throw outside();
        return i;
    }
    if (!v.is_number_float()) throw typeError(key, "a number");
    const double d = v.get<double>();
    // 2^63 is the first double beyond every int64; every double below it and above -2^63 converts.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(d >= -kLimit && d < kLimit) || d != std::trunc(d)) throw outside();
    const auto i = static_cast<std::int64_t>(d);
    if (i < low || i > high) throw outside();
    return i;
}

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// The CRC-32 of the bytes (the polynomial of zlib and PNG): a changed or lost byte of an archive changes it.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFU;
    for (const std::uint8_t b : bytes) c = table[(c ^ b) & 0xFFU] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

// Archived data (and so every archive file) is sealed: the tree's CBOR bytes travel inside an outer CBOR map
// beside their length and CRC-32, and a seal that does not match refuses the archive on load (ArchiveError).
// Unsealed trees written before seals came in still load.
//
// An archive travels sealed: the archive's own CBOR bytes under "$archive" with their length and CRC-32
// beside them, so that a damaged file is refused on load instead of decoding into a model that fails later.
constexpr const char* kSealedKey = "$archive";
constexpr const char* kCheckKey = "$crc32";
constexpr const char* kLengthKey = "$length";

std::vector<std::uint8_t> sealed(std::vector<std::uint8_t> inner) {
    Json seal;
    seal["$archiver"] = kArchiverName;
    seal["$version"] = 2;
    seal[kLengthKey] = inner.size();
    seal[kCheckKey] = crc32(inner);
    seal[kSealedKey] = Json::binary(std::move(inner));
    return Json::to_cbor(seal);
}

// The CBOR parser recurses once per level of nesting, so an input of nested one-element lists would
// exhaust the stack long before memory. Archives keep their objects in one flat list and refer to them by
// index; their values nest a few levels (the records of a tree, a property list), so a depth far beyond
// that is refused before it is reached.
constexpr std::size_t kMaxValueDepth = 512;
// Decoding an object decodes the objects it refers to first; a chain of references as long as the list
// of objects would recurse as deep. Wrappers, filters, headers and nested relational headers stay far
// below this.
constexpr std::size_t kMaxObjectDepth = 256;

// The tree of values CBOR bytes hold, refusing more than kMaxValueDepth levels. A list or record is given
// the room its header announces before its elements are read: a record grown one key at a time copies every
// key and value it holds at each growth (its pairs' keys are constant, so they cannot be moved), which made
// loading a learner holding its training rows spend a fifth of its time copying rows. A damaged header may
// announce any size, so the room given in all stays within the number of bytes read (each element takes at
// least one); past that, a list or record grows as it is read.
class DepthLimitedBuilder {
public:
    DepthLimitedBuilder(Json& root, std::size_t room) : m_root(root), m_room(room) {}
    bool tooDeep() const { return m_tooDeep; }

    bool null() { return place(nullptr); }
    bool boolean(bool v) { return place(v); }
    bool number_integer(Json::number_integer_t v) { return place(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return place(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return place(v); }
    bool string(Json::string_t& v) { return place(v); }
    bool binary(Json::binary_t& v) { return place(std::move(v)); }
    bool key(Json::string_t& v) {
        // A key read twice keeps its place and takes the later value, as in the library's own builder.
        m_element = &m_open.back()->get_ref<Json::object_t&>()[v];
        return true;
    }
    bool start_object(std::size_t n) { return open<Json::object_t>(Json::value_t::object, n); }
    bool end_object() { return close(); }
    bool start_array(std::size_t n) { return open<Json::array_t>(Json::value_t::array, n); }
    bool end_array() { return close(); }
    // Thrown as the library's own builder throws it: as the kind of error met, not as its base.
    template <typename Error>
    [[noreturn]] bool parse_error(std::size_t, const std::string&, const Error& e) {
        throw e;
    }

private:
    // The value put where the next one belongs: the root, the end of the open list or the open record's key.
    template <typename Value>
    Json& placed(Value&& value) {
        if (m_open.empty()) {
            m_root = Json(std::forward<Value>(value));
            return m_root;
        }
        if (m_open.back()->is_array()) {
            auto& array = m_open.back()->get_ref<Json::array_t&>();
            array.emplace_back(std::forward<Value>(value));
            return array.back();
        }
        *m_element = Json(std::forward<Value>(value));
        return *m_element;
    }
    template <typename Value>
    bool place(Value&& value) {
        placed(std::forward<Value>(value));
        return true;
    }
    template <typename Elements>
    bool open(Json::value_t type, std::size_t announced) {
        if (!deeper()) return false;
        Json& value = placed(type);
        value.get_ref<Elements&>().reserve(roomFor(announced));
        m_open.push_back(&value);
        return true;
    }
    std::size_t roomFor(std::size_t announced) {
        // An indefinite length announces std::size_t(-1).
        if (announced > m_room) return 0;
        m_room -= announced;
        return announced;
    }
    bool deeper() {
        m_tooDeep = ++m_depth > kMaxValueDepth;
        return !m_tooDeep;
    }
    bool close() {
        --m_depth;
        m_open.pop_back();
        return true;
    }
    Json& m_root;
    std::vector<Json*> m_open;
    Json* m_element = nullptr;
    std::size_t m_room;
    std::size_t m_depth = 0;
    bool m_tooDeep = false;
};

// The value tree of CBOR bytes; throws ArchiveError for values nested too deep, Json::exception for bytes
// that are not CBOR.
template <typename Bytes>
Json fromCbor(const Bytes& bytes) {
    Json tree;
    DepthLimitedBuilder builder(tree, bytes.size());
    const bool read = Json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::json::input_format_t::cbor);
    if (builder.tooDeep())
        throw ArchiveError("The archive is damaged: its values are nested more than " +
                           std::to_string(kMaxValueDepth) + " levels deep");
    if (!read) throw ArchiveError("The archive is damaged or not an archive");
    return tree;
}

// The archive tree inside a sealed archive after its check; a tree without a seal (written before archives
// were sealed) is answered as it stands.
Json unsealed(Json tree) {
    if (!tree.is_object() || !tree.contains(kSealedKey)) return tree;
    const Json& inner = tree[kSealedKey];
    const Json* check = tree.contains(kCheckKey) ? &tree[kCheckKey] : nullptr;
    const Json* length = tree.contains(kLengthKey) ? &tree[kLengthKey] : nullptr;
    const Json* version = tree.contains("$version") ? &tree["$version"] : nullptr;
    if (tree.size() != 5 || tree.value("$archiver", std::string()) != kArchiverName || !version ||
        *version != 2 || !inner.is_binary() || !check || !check->is_number_unsigned() || !length ||
        !length->is_number_unsigned())
        throw ArchiveError("The archive is damaged: its seal is incomplete");
    const auto& bytes = inner.get_binary();
    if (bytes.size() != length->get<std::uint64_t>() || crc32(bytes) != check->get<std::uint64_t>())
        throw ArchiveError("The archive is damaged: its contents do not match their check");
    return fromCbor(bytes);
}

}  // namespace

KeyedArchiver::KeyedArchiver() : m_objects(std::make_unique<Json>(Json::array())) {}
KeyedArchiver::~KeyedArchiver() = default;

Json& KeyedArchiver::current() { return (*m_objects)[m_stack.back()]; }

void KeyedArchiver::encodeDouble(double value, std::string_view key) { current()[std::string(key)] = value; }
void KeyedArchiver::encodeInt(std::int64_t value, std::string_view key) { current()[std::string(key)] = value; }
void KeyedArchiver::encodeBool(bool value, std::string_view key) { current()[std::string(key)] = value; }
void KeyedArchiver::encodeString(std::string_view value, std::string_view key) {
    current()[std::string(key)] = std::string(value);
}
void KeyedArchiver::encodeDoubles(std::span<const double> values, std::string_view key) {
    current()[std::string(key)] = Json(std::vector<double>(values.begin(), values.end()));
}
void KeyedArchiver::encodeInts(std::span<const int> values, std::string_view key) {
    current()[std::string(key)] = Json(std::vector<int>(values.begin(), values.end()));
}
void KeyedArchiver::encodeStrings(const std::vector<std::string>& values, std::string_view key) {
    current()[std::string(key)] = Json(values);
}
void KeyedArchiver::encodeJson(const Json& value, std::string_view key) { current()[std::string(key)] = value; }

void KeyedArchiver::encodeObject(const Codable* object, std::string_view key) {
    current()[std::string(key)] = referenceTo(object);
}

void KeyedArchiver::encodeObjectList(const std::vector<const Codable*>& objects, std::string_view key) {
    Json refs = Json::array();
    for (const Codable* o : objects) refs.push_back(referenceTo(o));
    current()[std::string(key)] = std::move(refs);
}

Json KeyedArchiver::referenceTo(const Codable* object) {
    if (!object) return nullptr;
    if (auto it = m_index.find(object->archiveIdentity()); it != m_index.end())
        return Json{{"$ref", it->second}};
    const std::size_t index = m_objects->size();
    m_index.emplace(object->archiveIdentity(), index);
    m_objects->push_back(Json{{"$class", object->className()}});
    m_stack.push_back(index);
    object->encodeWithCoder(*this);
    m_stack.pop_back();
    return Json{{"$ref", index}};
}

Json KeyedArchiver::archivedTree(const Codable& root) {
    KeyedArchiver archiver;
    Json top = archiver.referenceTo(&root);
    Json tree;
    tree["$archiver"] = kArchiverName;
    tree["$version"] = 1;
    tree["$top"] = std::move(top);
    tree["$objects"] = std::move(*archiver.m_objects);
    return tree;
}

std::vector<std::uint8_t> KeyedArchiver::archivedData(const Codable& root) {
    return sealed(Json::to_cbor(archivedTree(root)));
}

void KeyedArchiver::archiveRootObject(const Codable& root, const std::string& path) {
    const auto data = archivedData(root);
    if (const auto reason =
            writeTextFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size())))
        throw ArchiveError("Cannot write the archive file " + path + ": " + *reason);
}

KeyedUnarchiver::KeyedUnarchiver(Json tree) : m_tree(std::make_unique<Json>(std::move(tree))) {
    Json& t = *m_tree;
    if (!t.is_object() || !t.contains("$archiver") || t["$archiver"] != kArchiverName || !t.contains("$objects") ||
        !t["$objects"].is_array() || !t.contains("$top"))
        throw ArchiveError("The data is not a Norvatek archive");
    m_objects = &t["$objects"];
    for (const auto& o : *m_objects)
        if (!o.is_object() || !o.contains("$class") || !o["$class"].is_string())
            throw ArchiveError("The archive is damaged: an object has no class");
    m_decoded.resize(m_objects->size());
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

const Json* KeyedUnarchiver::find(std::string_view key) const {
    if (m_stack.empty()) return nullptr;
    auto& read = m_keysRead.back();
    if (std::find(read.begin(), read.end(), key) == read.end()) read.emplace_back(key);
    const Json& object = (*m_objects)[m_stack.back()];
    auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

void KeyedUnarchiver::refuse(std::string_view key, std::string_view reason) { throw valueError(key, reason); }

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return find(key) != nullptr; }

double KeyedUnarchiver::decodeDouble(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return 0.0;
    if (!v->is_number()) throw typeError(key, "a number");
    return v->get<double>();
}

std::int64_t KeyedUnarchiver::decodeInt(std::string_view key) const {
    return decodeIntInRange(key, kInt64Min, kInt64Max);
}

std::int64_t KeyedUnarchiver::decodeIntInRange(std::string_view key, std::int64_t low, std::int64_t high) const {
    const Json* v = find(key);
    return wholeNumber(!v || v->is_null() ? Json(0) : *v, key, low, high);
}

double KeyedUnarchiver::decodeFinite(std::string_view key) const {
    const double v = decodeDouble(key);
    require(std::isfinite(v), key, "is not a finite number");
    return v;
}

double KeyedUnarchiver::decodeCount(std::string_view key) const {
    const double v = decodeDouble(key);
    require(std::isfinite(v) && v >= 0, key, "is not a finite number of at least 0");
    return v;
}

double KeyedUnarchiver::decodePositive(std::string_view key) const {
    const double v = decodeDouble(key);
    require(std::isfinite(v) && v > 0, key, "is not a finite number above 0");
    return v;
}

namespace {

void requireSize(std::size_t got, std::optional<std::size_t> size, std::string_view key) {
    if (size && got != *size) throw valueError(key, "is not a list of " + std::to_string(*size) + " values");
}

}  // namespace

std::vector<double> KeyedUnarchiver::decodeFinites(std::string_view key, std::optional<std::size_t> size) const {
    auto values = decodeDoubles(key);
    requireSize(values.size(), size, key);
    for (const double v : values) require(std::isfinite(v), key, "holds a number that is not finite");
    return values;
}

std::vector<double> KeyedUnarchiver::decodeCounts(std::string_view key, std::optional<std::size_t> size) const {
    auto values = decodeDoubles(key);
    requireSize(values.size(), size, key);
    for (const double v : values)
        require(std::isfinite(v) && v >= 0, key, "holds a number that is not finite or is below 0");
    return values;
}

std::vector<int> KeyedUnarchiver::decodeIndices(std::string_view key, long count,
                                                std::optional<std::size_t> size) const {
    const Json* v = find(key);
    if (!v || v->is_null()) {
        requireSize(0, size, key);
        return {};
    }
    if (!v->is_array()) throw typeError(key, "a list of numbers");
    requireSize(v->size(), size, key);
    std::vector<int> out;
    out.reserve(v->size());
    for (const auto& x : *v)
        out.push_back(static_cast<int>(wholeNumber(x, key, 0, std::min<std::int64_t>(count - 1, INT32_MAX))));
    return out;
}

bool KeyedUnarchiver::decodeBool(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return false;
    if (v->is_boolean()) return v->get<bool>();
    // A flag written as a number is 0 or 1.
    if (v->is_number()) return wholeNumber(*v, key, 0, 1) != 0;
    throw typeError(key, "a flag");
}

std::string KeyedUnarchiver::decodeString(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return {};
    if (!v->is_string()) throw typeError(key, "a text");
    return v->get<std::string>();
}

std::vector<double> KeyedUnarchiver::decodeDoubles(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return {};
    if (!v->is_array()) throw typeError(key, "a list of numbers");
    std::vector<double> out;
    out.reserve(v->size());
    for (const auto& x : *v) {
        if (!x.is_number()) throw typeError(key, "a list of numbers");
        out.push_back(x.get<double>());
    }
    return out;
}

std::vector<int> KeyedUnarchiver::decodeInts(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return {};
    if (!v->is_array()) throw typeError(key, "a list of numbers");
    std::vector<int> out;
    out.reserve(v->size());
    for (const auto& x : *v) {
        if (!x.is_number()) throw typeError(key, "a list of numbers");
        out.push_back(static_cast<int>(wholeNumber(x, key, INT32_MIN, INT32_MAX)));
    }
    return out;
}

std::vector<std::string> KeyedUnarchiver::decodeStrings(std::string_view key) const {
    const Json* v = find(key);
    if (!v || v->is_null()) return {};
    if (!v->is_array()) throw typeError(key, "a list of texts");
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const auto& x : *v) {
        if (!x.is_string()) throw typeError(key, "a list of texts");
        out.push_back(x.get<std::string>());
    }
    return out;
}

Json KeyedUnarchiver::decodeJson(std::string_view key) const {
    const Json* v = find(key);
    return v ? *v : Json();
}

std::shared_ptr<Codable> KeyedUnarchiver::decodeObject(std::string_view key) {
    const bool ownerAllowed = std::exchange(m_ownerAllowed, false);
    const Json* ref = find(key);
    if (!ref) return nullptr;
    return objectFor(*ref, key, ownerAllowed);
}

void KeyedUnarchiver::decodeObjectList(std::string_view key,
                                       const std::function<void(std::shared_ptr<Codable>)>& take) {
    const Json* refs = find(key);
    if (!refs || refs->is_null()) return;
    if (!refs->is_array()) throw typeError(key, "a list");
    const bool membersAllowed = std::exchange(m_membersAllowed, false);
    for (const auto& ref : *refs) take(objectFor(ref, key, membersAllowed));
}

std::shared_ptr<Codable> KeyedUnarchiver::objectFor(const Json& ref, std::string_view key, bool ownerAllowed) {
    if (ref.is_null()) return nullptr;
    if (!ref.is_object() || !ref.contains("$ref") || !ref["$ref"].is_number_unsigned())
        throw typeError(key, "an object reference");
    const auto index = ref["$ref"].get<std::size_t>();
    if (index >= m_decoded.size()) refuse(key, "refers to an object the archive does not hold");
    if (m_decoded[index]) {
        if (!ownerAllowed && std::find(m_stack.begin(), m_stack.end(), index) != m_stack.end())
            refuse(key, "refers to an object that holds it");
        return m_decoded[index];
    }
    if (m_stack.size() >= kMaxObjectDepth)
        throw ArchiveError("The archive is damaged: its objects refer to each other more than " +
                           std::to_string(kMaxObjectDepth) + " levels deep");
    const Json& object = (*m_objects)[index];
    const std::string className = object["$class"].get<std::string>();
    auto codable = std::dynamic_pointer_cast<Codable>(ClassRegistry::create(className));
    if (!codable) throw ArchiveError("Unknown class \"" + className + "\" in archive");
    // Cached before decoding so that a row's reference to its dataset comes back to this same object.
    m_decoded[index] = codable;
    m_stack.push_back(index);
    m_keysRead.emplace_back();
    struct Pop {
        KeyedUnarchiver& u;
        ~Pop() {
            u.m_stack.pop_back();
            u.m_keysRead.pop_back();
        }
    } pop{*this};
    try {
        codable->initWithCoder(*this);
    } catch (const Json::exception& e) {
        const auto& read = m_keysRead.back();
        throw read.empty() ? ArchiveError(std::string("The archive is damaged: ") + e.what())
                           : valueError(read.back(), std::string("is damaged: ") + e.what());
    }
    // A key the class does not read belongs to another class: the object was renamed, and what it holds
    // is not what this class's model is made of.
    const auto& read = m_keysRead.back();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != "$class" && std::find(read.begin(), read.end(), it.key()) == read.end())
            refuse(it.key(), "does not belong to an object of class \"" + className + "\"");
    return codable;
}

std::shared_ptr<Codable> KeyedUnarchiver::decodeTopObject() { return objectFor((*m_tree)["$top"], "$top", false); }

std::shared_ptr<Codable> KeyedUnarchiver::unarchiveObjectWithData(std::span<const std::uint8_t> data) {
    Json tree;
    try {
        tree = unsealed(fromCbor(data));
    } catch (const Json::exception&) {
        throw ArchiveError("The archive is damaged or not an archive");
    }
    KeyedUnarchiver unarchiver(std::move(tree));
    return unarchiver.decodeTopObject();
}

std::shared_ptr<Codable> KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ArchiveError("Cannot open the archive file " + path);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return unarchiveObjectWithData(data);
}

}  // namespace norvatek::platform
