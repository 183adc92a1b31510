/*
 * Reads a data model from XML and opens or creates the store file that belongs to it. Adding a
 * store either checks an existing file and takes over its identifier, or makes an identifier and
 * writes a new file. The coordinator's path doubles as the sign that a store is open. Saving a
 * context goes through the coordinator, which builds the whole document anew from the model and
 * the identifier.
 */
#include "platform/DataStore.h"

#include "platform/Files.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <filesystem>
#include <random>
#include <sstream>

namespace norvatek::platform {
namespace {

constexpr const char* kStoreDomain = "NorvatekStoreErrorDomain";

// A new identifier for a store: 32 hexadecimal digits.
std::string newIdentifier() {
    std::random_device device;
    std::string out;
    // Each draw is padded to eight digits, so that four make 32: a draw of 255 adds 000000FF,
    // where unpadded it would add only FF.
    for (int i = 0; i < 4; ++i) out += fmt::format("{:08X}", device());
    return out;
}

std::string fileName(const std::string& path) {
    return std::filesystem::u8path(path).filename().string();
}

StoreError unreadable(const std::string& path, std::string reason) {
    return {kStoreDomain, 259,
            fmt::format("The file \"{}\" couldn't be opened because it isn't in the correct format.", fileName(path)),
            std::move(reason)};
}

}  // namespace

std::optional<ManagedObjectModel> ManagedObjectModel::fromFile(const std::string& path, std::string* reason) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(std::filesystem::u8path(path).c_str());
    const auto fail = [&](std::string why) -> std::optional<ManagedObjectModel> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    // A missing file ends here too, since load_file reports it as a failed parse.
    if (!parsed) return fail(fmt::format("{} (at byte {})", parsed.description(), parsed.offset));
    const pugi::xml_node root = document.child("model");
    if (!root || std::string(root.attribute("name").as_string()).empty())
        return fail("the document is not a data model with a name");
    ManagedObjectModel model;
    model.name = root.attribute("name").as_string();
    // A model without a version attribute counts as version 1.
    model.version = root.attribute("version").as_int(1);
    for (const pugi::xml_node entity : root.children("entity")) model.entities.emplace_back(entity.attribute("name").as_string());
    return model;
}

std::optional<StoreError> PersistentStoreCoordinator::addXMLStore(const std::string& path) {
    std::error_code ec;
    const auto file = std::filesystem::u8path(path);
    std::string identifier;
    if (std::filesystem::exists(file, ec)) {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(file.c_str());
        if (!parsed) return unreadable(path, fmt::format("{} (at byte {})", parsed.description(), parsed.offset));
        const pugi::xml_node root = document.child("store");
        if (!root) return unreadable(path, "the document is not a data store");
        // Only the model's name has to match; the store's version attribute is not read.
        if (root.attribute("model").as_string() != m_model.name)
            return unreadable(path, fmt::format("the store was made for the model \"{}\", not \"{}\"",
                                                root.attribute("model").as_string(), m_model.name));
        // child_value gives an empty string for a missing element as well as an empty one, so the
        // one check below covers both.
        identifier = root.child_value("identifier");
        if (identifier.empty()) return unreadable(path, "the store has no identifier");
        // Assigned only after every check has passed, so a refused file leaves a store added
        // earlier as it was.
        m_path = path;
        m_identifier = identifier;
        return std::nullopt;
    }
    // writeStore takes the path and the identifier from these members, so both must be set before
    // it runs.
    m_path = path;
    m_identifier = newIdentifier();
    if (auto error = writeStore()) {
        // hasStore goes by the path alone, so a failed creation must leave it empty.
        m_path.clear();
        m_identifier.clear();
        return error;
    }
    return std::nullopt;
}

std::string PersistentStoreCoordinator::documentText() const {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("store");
    root.append_attribute("model") = m_model.name.c_str();
    root.append_attribute("version") = static_cast<long long>(m_model.version);
    root.append_child("identifier").text().set(m_identifier.c_str());
    // The objects of the store's entities; this application stores none.
    root.append_child("objects");
    std::ostringstream text;
    document.save(text, "    ", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

std::optional<StoreError> PersistentStoreCoordinator::writeStore() const {
    // Reached when a save is asked for before a store was added, or after its creation failed.
    if (m_path.empty()) return StoreError{kStoreDomain, 9999, "Failed to initialize the store", "The store has no file."};
    // A returned value is the reason for a failure; an empty optional means the file was written.
    if (const auto reason = writeTextFileAtomically(m_path, documentText()))
        return StoreError{kStoreDomain, 513,
                          fmt::format("The file \"{}\" could not be saved.", fileName(m_path)), *reason};
    return std::nullopt;
}

std::optional<StoreError> ManagedObjectContext::save() {
    // The context must hold a coordinator by now, as the pointer is used directly.
    return m_coordinator->writeStore();
}

}  // namespace norvatek::platform
