/*
 * Turns a property list of test names and descriptions into two ordered dictionaries and their
 * union. shared() locates the resource and hands it to read(), which checks the structure and
 * collects the pairs through readNames. The private constructor then builds the union once.
 * Structural errors travel as NorvatekError; shared() catches them, logs a warning and falls back
 * to an empty catalogue.
 */
#include "distributions/TestCatalogue.h"

#include <cstring>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace norvatek {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kParametricKey = "Parametric Statistics";
constexpr const char* kNonParametricKey = "Non Parametric Statistics";

[[noreturn]] void malformed(const std::string& path, const std::string& what) {
    throw NorvatekError(fmt::format("The test catalogue \"{}\" is malformed: {}.", path, what));
}

// Returns the node itself if it is an element, otherwise the next sibling that is one, skipping
// comments and text. The null node at the end of the list stops the callers' loops.
pugi::xml_node nextElement(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

// A <dict> of <key>/<string> pairs, in file order.
Json readNames(const std::string& path, pugi::xml_node dict) {
    Json names = Json::object();
    for (pugi::xml_node key = nextElement(dict.first_child()); key; key = nextElement(key.next_sibling())) {
        const pugi::xml_node value = nextElement(key.next_sibling());
        if (std::strcmp(key.name(), "key") != 0 || !value)
            malformed(path, "a test entry has no name or no description");
        if (std::strcmp(value.name(), "string") != 0)
            malformed(path, fmt::format("the description of \"{}\" is not a string", key.text().get()));
        // A name that occurs twice keeps its first position and takes the later description.
        names[key.text().get()] = value.text().get();
        // Moving to the value makes the loop step continue with the following key, so pairs are
        // consumed two elements at a time.
        key = value;
    }
    return names;
}

}  // namespace

TestCatalogue::TestCatalogue(Json parametric, Json nonParametric)
    : m_parametric(std::move(parametric)), m_nonParametric(std::move(nonParametric)) {
    auto merged = std::make_shared<Json>(m_nonParametric);
    // Reads the members, since the parameters have been moved from. A name found in both
    // dictionaries keeps its non-parametric position but gets the parametric description.
    for (const auto& [name, description] : m_parametric.items()) (*merged)[name] = description;
    m_merged = std::move(merged);
}

TestCatalogue TestCatalogue::read(const std::string& path) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed)
        throw NorvatekError(
            fmt::format("The test catalogue \"{}\" cannot be read: {}.", path, parsed.description()));
    // Without a plist element the lookups yield null nodes, which the next check reports as
    // malformed.
    const pugi::xml_node root = nextElement(document.child("plist").first_child());
    if (!root || std::strcmp(root.name(), "dict") != 0) malformed(path, "the list is not a dictionary");
    Json parametric = Json::object(), nonParametric = Json::object();
    for (pugi::xml_node key = nextElement(root.first_child()); key; key = nextElement(key.next_sibling())) {
        const pugi::xml_node value = nextElement(key.next_sibling());
        if (std::strcmp(key.name(), "key") != 0 || !value) malformed(path, "a key has no value");
        const std::string name = key.text().get();
        // Other keys and values that are not dictionaries are passed over; a section not found
        // stays an empty object.
        if (std::strcmp(value.name(), "dict") == 0) {
            if (name == kParametricKey) parametric = readNames(path, value);
            if (name == kNonParametricKey) nonParametric = readNames(path, value);
        }
        key = value;
    }
    return TestCatalogue(std::move(parametric), std::move(nonParametric));
}

const TestCatalogue& TestCatalogue::shared() {
    // The language runs this initialiser once, even when several threads arrive together.
    static const TestCatalogue catalogue = [] {
        if (const auto path = platform::resourcePath("TestStatistics", "plist")) {
            try {
                return read(*path);
            } catch (const NorvatekError& error) {
                platform::logWarning("{}", error.what());
            }
        } else {
            platform::logWarning("The property list resource \"TestStatistics\" is missing.");
        }
        return TestCatalogue(Json::object(), Json::object());
    }();
    return catalogue;
}

}  // namespace norvatek
