#include "data/generators/ClassificationGenerator.h"

#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Text.h"

#include <charconv>

namespace norvatek {

std::vector<Option> ClassificationGenerator::listOptions() const {
    auto options = DataGenerator::listOptions();
    options.emplace_back(platform::stringWithFormat("\tThe number of examples to generate (default %ld )",
                                                    defaultNumExamples()),
                         "n", 1, "-n <num>");
    return options;
}

void ClassificationGenerator::setOptions(std::vector<std::string>& options) {
    // The count is read before the base reads its own and set after: a refused value leaves the generator
    // as it was. A blacklisted count is the base's to drop. Every example is made in memory: the count is
    // bounded.
    const long numExamples = isOnBlacklist("n") ? defaultNumExamples()
                                                : getIntegerOption("n", options, 0, 100000000).value_or(defaultNumExamples());
    DataGenerator::setOptions(options);
    setNumExamples(numExamples);
}

std::vector<std::string> ClassificationGenerator::getOptions() const {
    auto options = DataGenerator::getOptions();
    options.push_back(platform::stringWithFormat("-n %ld", m_NumExamples));
    return options;
}

}  // namespace norvatek
