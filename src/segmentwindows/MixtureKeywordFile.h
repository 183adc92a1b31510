#pragma once
// The mixture keyword input file: the one input of a run of the mixture library. It names the data file
// and gives the problem size, the numbers of clusters to try, the model types, the selection criteria
// and the estimation strategies, one keyword or one value a line, each line ended by a line feed. The
// library finds each keyword by scanning the file's words from the start, so the blocks keep a fixed
// order. Beside it the options pane writes an XML property list of the options (the options snapshot).

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// What the keyword file is written from: the options dictionary and the pane's file choices and counts.
struct KeywordFileInput {
    const nlohmann::ordered_json* options = nullptr;  // "NbLines", "ListNbCluster", "Strategy1", ...
    std::string dataFile;
    std::optional<std::string> weightFile;     // a chosen file that exists and is not a folder
    std::optional<std::string> partitionFile;  // the same
    std::optional<std::string> initFile;       // the path held by the initialisation-file control
    std::string qualitativeModalityText;
    std::string numberModelsText;
    std::string numberCriteriaText;
};

// The whole text of the keyword file.
std::string keywordFileText(const KeywordFileInput& input);

// The tokens of the modality text: split at ",", ";", ":", "|", blank and tab; empty tokens dropped.
std::vector<std::string> modalityTokens(std::string_view text);

// The options as an XML property list (version 1.0): dictionaries, arrays and strings; numbers as
// integers or reals, booleans as true or false.
std::string propertyListText(const nlohmann::ordered_json& value);

// A value of the options dictionary as the file writes it: a string as it stands, a number as its
// decimal text, anything else (absent included) empty.
std::string optionText(const nlohmann::ordered_json& value);

}  // namespace norvatek
