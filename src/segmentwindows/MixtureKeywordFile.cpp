/*
 * Turns the options dictionary into two texts: the keyword input of the mixture library and an XML
 * property list. keywordFileText takes the blocks in their fixed order, looks each option up with
 * keywordMember, turns it into text with optionText and gathers the lines in a KeywordWriter.
 * Strategies and their algorithms are nested dictionaries, written by writeStrategy and
 * writeAlgorithm. propertyListText shares none of this: it walks any JSON value recursively and
 * builds an XML tree. Both only return text; saving it is left to the caller.
 */
#include "segmentwindows/MixtureKeywordFile.h"

#include "platform/TextLines.h"
#include "segmentwindows/WindowControls.h"

#include <nlohmann/json.hpp>

#include <pugixml.hpp>

#include <sstream>

namespace norvatek {

using Json = nlohmann::ordered_json;

namespace {

// Gives a shared null for a missing key or a parent that is not an object, so nested lookups need
// no checks. Otherwise the result refers into the object and is valid only as long as that is.
const Json& keywordMember(const Json& object, const char* key) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The algorithms that iterate until a rule stops them; for any other name writeAlgorithm ends
// after the name.
bool hasStopRule(const std::string& algorithm) {
    return algorithm == "EM" || algorithm == "CEM" || algorithm == "SEM";
}

class KeywordWriter {
public:
    void line(std::string_view text) {
        m_text.append(text);
        m_text.push_back('\n');
    }
    // An empty value still takes its line, so the keyword is then followed by a blank one.
    void block(const char* keyword, const std::string& value) {
        line(keyword);
        line(value);
    }
    // Moves the text out, so it is the last call on a writer.
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

void writeAlgorithm(KeywordWriter& out, const Json& algorithm) {
    const std::string name = optionText(keywordMember(algorithm, "Algorithm"));
    out.block("Algorithm", name);
    if (!hasStopRule(name)) return;
    const std::string rule = optionText(keywordMember(algorithm, "StopRule"));
    out.block("StopRule", rule);
    out.block("StopRuleValue", optionText(keywordMember(algorithm, "StopRuleValue")));
    // The epsilon has no keyword of its own: it is the second line under StopRuleValue, as in
    // "StopRuleValue", "200", "0.001".
    if (rule == "NBITERATION_EPSILON") out.line(optionText(keywordMember(algorithm, "StopRuleEpsilon")));
}

void writeStrategy(KeywordWriter& out, const Json& strategy, bool first, const std::optional<std::string>& initFile) {
    const std::string initType = optionText(keywordMember(strategy, "InitType"));
    out.block("InitType", initType);
    if (first && (initType == "USER" || initType == "USER_PARTITION")) out.block("InitFile", initFile.value_or(""));
    const std::string count = optionText(keywordMember(strategy, "NbAlgorithm"));
    out.block("NbAlgorithm", count);
    const Json& algorithm1 = keywordMember(strategy, "Algorithm1");
    writeAlgorithm(out, algorithm1);
    // The first strategy goes on to a second algorithm only after one that iterates to a stopping rule.
    const bool secondAllowed = !first || hasStopRule(optionText(keywordMember(algorithm1, "Algorithm")));
    if (integerValue(count) >= 2 && secondAllowed) writeAlgorithm(out, keywordMember(strategy, "Algorithm2"));
}

// Entries 0 to n - 1 of a list option, n the integer value of its count option (at most the list's size).
void writeList(KeywordWriter& out, const char* keyword, const Json& list, const Json& count) {
    out.line(keyword);
    const int n = integerValue(optionText(count));
    // The list may hold more entries than are in use: with a count of 1 and two entries only the
    // first is written. The size test guards against a count that is too large.
    for (int i = 0; i < n && list.is_array() && static_cast<std::size_t>(i) < list.size(); ++i)
        out.line(optionText(list[static_cast<std::size_t>(i)]));
}

void appendPropertyListValue(pugi::xml_node parent, const Json& value) {
    if (value.is_object()) {
        pugi::xml_node dict = parent.append_child("dict");
        for (const auto& [key, item] : value.items()) {
            dict.append_child("key").text().set(key.c_str());
            appendPropertyListValue(dict, item);
        }
    } else if (value.is_array()) {
        pugi::xml_node array = parent.append_child("array");
        for (const auto& item : value) appendPropertyListValue(array, item);
    } else if (value.is_boolean()) {
        // In a property list a boolean is the element name itself, without text.
        parent.append_child(value.get<bool>() ? "true" : "false");
    } else if (value.is_number_integer()) {
        // Tested before is_number, which is true of integers as well and would write them as
        // reals.
        parent.append_child("integer").text().set(value.dump().c_str());
    } else if (value.is_number()) {
        parent.append_child("real").text().set(value.dump().c_str());
    } else {
        // Null also ends here and becomes an empty string element.
        parent.append_child("string").text().set(value.is_string() ? value.get<std::string>().c_str() : "");
    }
}

}  // namespace

std::string optionText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
}

std::vector<std::string> modalityTokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : text) {
        // Line ends separate too, so text pasted over several lines gives one token a line.
        const bool separator = c == ',' || c == ';' || c == ':' || c == '|' || c == ' ' || c == '\t' ||
                               c == '\n' || c == '\r';
        if (!separator) {
            token.push_back(c);
        } else if (!token.empty()) {
            tokens.push_back(std::move(token));
            // A moved-from string has no specified content; clearing makes it empty for the next
            // token.
            token.clear();
        }
    }
    // The last token has no separator after it: for "2, 3" the loop stores "2" and this line "3".
    if (!token.empty()) tokens.push_back(std::move(token));
    return tokens;
}

std::string keywordFileText(const KeywordFileInput& input) {
    // Stands in for absent options, so that the lookups below find nothing instead of following a
    // null pointer.
    static const Json empty = Json::object();
    const Json& options = input.options ? *input.options : empty;
    KeywordWriter out;
    out.block("NbLines", optionText(keywordMember(options, "NbLines")));
    out.block("PbDimension", optionText(keywordMember(options, "PbDimension")));
    out.block("NbNbCluster", optionText(keywordMember(options, "NbNbCluster")));
    out.line("ListNbCluster");
    const Json& clusters = keywordMember(options, "ListNbCluster");
    if (clusters.is_array())
        for (const auto& count : clusters) out.line(optionText(count));
    if (!platform::trimWhiteSpace(input.qualitativeModalityText).empty()) {
        out.line("NbModality");
        for (const std::string& token : modalityTokens(input.qualitativeModalityText)) out.line(token);
    }
    out.block("DataFile", input.dataFile);
    if (input.weightFile) out.block("WeightFile", *input.weightFile);
    // The field's text only decides whether the block appears; the count and the entries come from
    // the options, which must therefore be stored beforehand.
    if (!input.numberModelsText.empty()) {
        out.block("NbModel", optionText(keywordMember(options, "NbModel")));
        writeList(out, "ListModel", keywordMember(options, "ListModel"), keywordMember(options, "NbModel"));
    }
    if (input.partitionFile) out.block("PartitionFile", *input.partitionFile);
    if (!input.numberCriteriaText.empty()) {
        out.block("NbCriterion", optionText(keywordMember(options, "NbCriterion")));
        writeList(out, "ListCriterion", keywordMember(options, "ListCriterion"), keywordMember(options, "NbCriterion"));
    }
    const Json& strategies = keywordMember(options, "NbStrategy");
    // Without a strategy count the whole section is left out. With one, Strategy1 is written
    // whatever the number, and Strategy2 from 2 upwards.
    if (!strategies.is_null()) {
        out.block("NbStrategy", optionText(strategies));
        writeStrategy(out, keywordMember(options, "Strategy1"), true, input.initFile);
        if (integerValue(optionText(strategies)) >= 2)
            writeStrategy(out, keywordMember(options, "Strategy2"), false, input.initFile);
    }
    return out.take();
}

std::string propertyListText(const Json& value) {
    pugi::xml_document document;
    // pugixml would add a declaration by itself, but without the encoding.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node plist = document.append_child("plist");
    plist.append_attribute("version") = "1.0";
    appendPropertyListValue(plist, value);
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    return text.str();
}

}  // namespace norvatek
