#include "filters/OptionElements.h"

#include "data/core/Utilities.h"
#include "data/text/NumberText.h"

namespace norvatek {

namespace {

bool isOptionName(const std::string& element) {
    return element.size() > 1 && element.front() == '-' && element != "--" && !isNumeric(element) &&
           element.find(' ') == std::string::npos;
}

bool isValue(const std::string& element) {
    return !element.empty() && (element.front() != '-' || isNumeric(element));
}

}  // namespace

std::vector<std::string> optionElements(std::string_view optionText) {
    std::vector<std::string> tokens = Utilities::splitOptions(optionText);
    // A whole option text in quotes ("\"OneR -B 3\"") is read inside its quotes.
    if (tokens.size() == 1 && tokens.front().find_first_of(" \t") != std::string::npos)
        tokens = Utilities::splitOptions(tokens.front());
    std::vector<std::string> elements;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // The first element is the class name.
        if (i > 0 && isOptionName(tokens[i]) && i + 1 < tokens.size() && isValue(tokens[i + 1])) {
            elements.push_back(tokens[i] + " " + tokens[i + 1]);
            ++i;
        } else {
            elements.push_back(tokens[i]);
        }
    }
    return elements;
}

}  // namespace norvatek
