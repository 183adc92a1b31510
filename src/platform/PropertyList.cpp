/*
 * Turns an XML property list into a JSON tree by walking the elements under <plist> recursively.
 * Each element's tag picks the JSON type, and anything unexpected ends in malformed, whose
 * exception unwinds the whole read, so no partial tree is returned. The resource variant wraps
 * this for configuration: it turns those failures into a logged warning and an empty object, so
 * its callers can look up keys without checking the root's type.
 */
#include "platform/PropertyList.h"

#include <nlohmann/json.hpp>

#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Resources.h"

#include <pugixml.hpp>

#include <fmt/format.h>
#include <cctype>
#include <charconv>
#include <cstring>

namespace norvatek {
namespace {

using Json = nlohmann::ordered_json;

// Always throws; the Json return type lets callers write it as a return statement in functions
// that must yield a value.
Json malformed(const std::string& path, std::string_view what) {
    throw NorvatekError(fmt::format("The property list \"{}\" is malformed: {}.", path, what));
}

// Parses the whole text apart from surrounding white space. The end check rejects trailing
// characters, as in "12abc", and a value out of range also counts as malformed. An integer stays
// an integer in the tree, while a real such as "3" is stored as floating point.
Json number(const std::string& path, const char* text, bool integer) {
    std::string_view view(text);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.front()))) view.remove_prefix(1);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.back()))) view.remove_suffix(1);
    if (integer) {
        long long value = 0;
        // from_chars accepts a leading minus but no plus.
        if (!view.empty() && view.front() == '+') view.remove_prefix(1);
        auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
        if (ec == std::errc() && end == view.data() + view.size()) return value;
    } else {
        double value = 0;
        auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
        if (ec == std::errc() && end == view.data() + view.size()) return value;
    }
    return malformed(path, fmt::format("\"{}\" is not a number", text));
}

Json value(const std::string& path, const pugi::xml_node& node) {
    const char* kind = node.name();
    if (std::strcmp(kind, "dict") == 0) {
        Json object = Json::object();
        // Keys and values are siblings, so each pass consumes a pair: for
        // <key>a</key><integer>1</integer>, child is the key, entry the integer, and the loop goes
        // on after entry. A repeated key overwrites the earlier value.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") != 0)
                return malformed(path, "a dictionary value has no key");
            pugi::xml_node entry = child.next_sibling();
            while (entry && entry.type() != pugi::node_element) entry = entry.next_sibling();
            if (!entry)
                return malformed(path, fmt::format("the key \"{}\" has no value", child.text().get()));
            object[child.text().get()] = value(path, entry);
            child = entry;
        }
        return object;
    }
    if (std::strcmp(kind, "array") == 0) {
        Json array = Json::array();
        // Nodes that are not elements, such as stray text, are skipped here and in dictionaries.
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) array.push_back(value(path, child));
        return array;
    }
    if (std::strcmp(kind, "string") == 0 || std::strcmp(kind, "date") == 0 || std::strcmp(kind, "data") == 0)
        return node.text().get();
    if (std::strcmp(kind, "integer") == 0) return number(path, node.text().get(), true);
    if (std::strcmp(kind, "real") == 0) return number(path, node.text().get(), false);
    if (std::strcmp(kind, "true") == 0) return true;
    if (std::strcmp(kind, "false") == 0) return false;
    return malformed(path, fmt::format("unknown element <{}>", kind));
}

}  // namespace

nlohmann::ordered_json readPropertyList(const std::string& path) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed)
        throw NorvatekError(
            fmt::format("The property list \"{}\" cannot be read: {}.", path, parsed.description()));
    const pugi::xml_node root = document.child("plist");
    if (!root) return malformed(path, "no <plist> element");
    // The first element is the root value; later siblings are ignored.
    for (pugi::xml_node child : root.children())
        if (child.type() == pugi::node_element) return value(path, child);
    return malformed(path, "the list is empty");
}

nlohmann::ordered_json readPropertyListResource(const std::string& name) {
    const auto path = platform::resourcePath(name, "plist");
    if (!path) {
        platform::logWarning("The property list resource \"{}\" is missing.", name);
        return Json::object();
    }
    try {
        Json contents = readPropertyList(*path);
        // A root array or scalar is well formed but cannot be looked up by key, so it is logged
        // and replaced too.
        if (contents.is_object()) return contents;
        platform::logWarning("The property list resource \"{}\" is not a dictionary.", name);
    } catch (const NorvatekError& error) {
        platform::logWarning("{}", error.what());
    }
    return Json::object();
}

}  // namespace norvatek
