/*
 * Turns the sentiment dictionary into one string of XML by walking it twice: first for the
 * variables, then for the definitions. The small readers at the top replace missing or oddly typed
 * figures with a default, so an incomplete class entry still gives complete elements. All output
 * is appended to a single string, so the order of the calls is the order of the document.
 */
#include "graphlayout/SentimentNetworkBIF.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cmath>

namespace norvatek {
namespace {

using Json = nlohmann::ordered_json;

// A number as its plain text: whole numbers without a decimal point.
std::string numberText(const Json& value) {
    // A missing figure arrives here as null and prints as 0; other non-numbers are printed as
    // their JSON text.
    if (!value.is_number()) return value.is_null() ? "0" : value.dump();
    const double v = value.get<double>();
    // The size bound keeps the cast to long long in range, and the finite test keeps infinities
    // and NaN away from it. So 3.0 prints as 3, while 0.25 goes to the general format below.
    if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15)
        return fmt::format("{}", static_cast<long long>(v));
    return fmt::format("{}", v);
}

Json figure(const Json& node, const char* key) {
    // A node that is not an object and a missing key both give null, so callers need only one
    // check.
    if (!node.is_object()) return Json();
    auto it = node.find(key);
    return it == node.end() ? Json() : *it;
}

double numberOf(const Json& node, const char* key) {
    const Json v = figure(node, key);
    return v.is_number() ? v.get<double>() : 0.0;
}

double wordCount(const Json& count) {
    if (count.is_number()) return count.get<double>();
    if (count.is_object() && count.contains("Count") && count["Count"].is_number())
        return count["Count"].get<double>();
    return 0.0;
}

void definition(std::string& out, const std::string& forName, const std::string& given,
                const std::string& table) {
    out += "<DEFINITION>\n";
    out += "<FOR>" + forName + "</FOR>\n";
    out += "<GIVEN>" + given + "</GIVEN>\n";
    out += "<TABLE>\n" + table + "\n</TABLE>\n";
    out += "</DEFINITION>\n";
}

void groupDefinitions(std::string& out, const std::string& name, const Json& node, const char* prefix,
                      const char* label, const char* figureKey, const char* wordsKey) {
    // The same escaped tag names the group here and is the GIVEN of each word below; the two must
    // stay identical for the words to hang on their group.
    const std::string tag = XMLNormalize(prefix + name);
    // The f format prints six decimals, so a figure of 3 under Positive becomes "Positive:
    // 3.000000 " with the trailing space.
    definition(out, tag, XMLNormalize(name), fmt::format("{}: {:f} ", label, numberOf(node, figureKey)));
    const Json words = figure(node, wordsKey);
    if (!words.is_object()) return;
    for (const auto& [word, count] : words.items())
        definition(out, XMLNormalize(word), tag, fmt::format("{:f} ", wordCount(count)));
}

}  // namespace

std::string toXMLBIF03(const Json* network) {
    if (!network || !network->is_object()) return "<!--No model built yet-->";
    std::string out = getBIFHeader();
    out += "\n\n<BIF VERSION=\"0.3\">\n<NETWORK>\n";
    std::string networkName;
    for (char c : XMLNormalize("Sentiment Analysis"))
        networkName += c == ' ' ? std::string("__") : std::string(1, c);
    out += "<NAME> " + networkName + " </NAME>\n";
    for (const auto& [name, node] : network->items()) {
        out += "<VARIABLE TYPE=\"nature\">\n";
        out += "<NAME>" + XMLNormalize(name) + "</NAME>\n";
        out += "<OUTCOME>Positive: " + numberText(figure(node, "positive")) + "</OUTCOME>\n";
        out += "<OUTCOME>Negative: " + numberText(figure(node, "negative")) + "</OUTCOME>\n";
        out += "<OUTCOME>Sentiment: " + numberText(figure(node, "sentiment")) + "</OUTCOME>\n";
        out += "</VARIABLE>\n";
    }
    for (const auto& [name, node] : network->items()) {
        // The figure passes through float first, so it is rounded to single precision before
        // printing: 16777217 comes out as 16777216.000000.
        definition(out, XMLNormalize(name), "Class",
                   fmt::format("Sentiment: {:f}",
                               static_cast<double>(static_cast<float>(numberOf(node, "sentiment")))));
        if (!node.is_object()) continue;
        // Ordered JSON keeps insertion order, so the groups come out in the order their keys were
        // written; a class without a group key gets no definition for that group.
        for (const auto& [key, value] : node.items()) {
            if (key == "PositiveNodes")
                groupDefinitions(out, name, node, "POS__", "Positive", "positive", "PositiveNodes");
            if (key == "NegativeNodes")
                groupDefinitions(out, name, node, "NEG__", "Negative", "negative", "NegativeNodes");
        }
    }
    out += "</NETWORK>\n</BIF>\n";
    return out;
}

}  // namespace norvatek
