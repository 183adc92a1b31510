/*
 * Keeps an ordered list of base classifiers and turns it into option strings and archive entries
 * and back; the randomizable variant adds a seed to each step. Both setOptions methods drop the
 * result of a protected method that does the parsing, and that result lets a derived learner stop
 * once its base has refused. Parsed values stay in locals until no -B has been refused, so a
 * refusal leaves the stored classifiers and seed as they were.
 */
#include "classifiers/framework/MultipleClassifiersCombiner.h"

#include "classifiers/framework/Messages.h"
#include "filters/OptionElements.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

namespace norvatek {

using platform::stringWithFormat;

std::shared_ptr<AbstractClassifier> MultipleClassifiersCombiner::getClassifier(long index) const {
    // The signed check comes before the cast, since -1 as a std::size_t would be a huge index.
    if (index < 0 || index >= static_cast<long>(m_Classifiers.size())) return nullptr;
    return m_Classifiers[static_cast<std::size_t>(index)];
}

std::string MultipleClassifiersCombiner::getClassifierSpec(long index) const {
    const auto classifier = getClassifier(index);
    // A null entry in the list gives the same empty text as an index out of range.
    if (!classifier) return "";
    return stringWithFormat("%@  %@", classifier->className(),
                            Utilities::joinOptions(classifier->getOptions()));
}

std::vector<Option> MultipleClassifiersCombiner::listOptions() const {
    return {
        Option("\tFull class name of classifier to include, followed\n\tby scheme options. May be specified "
               "multiple times.\n\t(default: \"ZeroR\")",
               "B", 1, "-B <classifier specification>")};
}

void MultipleClassifiersCombiner::setOptions(std::vector<std::string>& options) {
    setCombinerOptions(options);
}

bool MultipleClassifiersCombiner::setCombinerOptions(std::vector<std::string>& options) {
    std::vector<std::shared_ptr<AbstractClassifier>> classifiers;
    // An absent or empty -B ends the scan. The loop relies on getOption taking each -B it returns
    // out of the options; otherwise it would read the same one again.
    while (true) {
        const auto optionText = Utilities::getOption("B", options);
        if (!optionText || optionText->empty()) break;
        auto elements = optionElements(*optionText);
        if (elements.empty()) {
            platform::alert(classifiermsg::kClassifierEvaluationError, classifiermsg::kInvalidClassifierSpec);
            return false;
        }
        const std::string name = elements.front();
        // The name is copied and its slot blanked, not erased: elements X, -S, 3 go on as an empty
        // string, -S, 3. The copy is needed because elements is moved from in the next call.
        elements.front().clear();
        if (auto classifier = AbstractClassifier::forName(name, std::move(elements)))
            classifiers.push_back(classifier);
    }
    // Specifications for which forName returned null were skipped, so this also applies when every
    // -B named such a class.
    if (classifiers.empty()) classifiers.push_back(std::make_shared<ZeroR>());
    m_Classifiers = std::move(classifiers);
    // The base class runs last, on what the -B scan has left in the options.
    AbstractClassifier::setOptions(options);
    return true;
}

std::vector<std::string> MultipleClassifiersCombiner::getOptions() const {
    std::vector<std::string> options;
    for (long i = 0; i < static_cast<long>(m_Classifiers.size()); ++i)
        options.push_back("-B " + getClassifierSpec(i));
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(std::move(option));
    return options;
}

void MultipleClassifiersCombiner::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObjects(m_Classifiers, "Classifiers");
}

void MultipleClassifiersCombiner::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Classifiers = coder.decodeObjects<AbstractClassifier>("Classifiers");
}

std::vector<Option> RandomizableMultipleClassifiersCombiner::listOptions() const {
    return {Option("\tRandom number seed.\n\t(default 1)", "S", 1, "-S <num>")};
}

void RandomizableMultipleClassifiersCombiner::setOptions(std::vector<std::string>& options) {
    setRandomizableOptions(options);
}

bool RandomizableMultipleClassifiersCombiner::setRandomizableOptions(std::vector<std::string>& options) {
    // Without a value the seed becomes 1, so an earlier seed is not kept. It waits in a local
    // until the base has accepted its options.
    const long seed = getIntegerOption("S", options, kAnyInteger.first, kAnyInteger.second).value_or(1);
    if (!setCombinerOptions(options)) return false;
    m_Seed = seed;
    return true;
}

std::vector<std::string> RandomizableMultipleClassifiersCombiner::getOptions() const {
    std::vector<std::string> options{stringWithFormat("-S %ld", m_Seed)};
    for (auto& option : MultipleClassifiersCombiner::getOptions()) options.push_back(std::move(option));
    return options;
}

void RandomizableMultipleClassifiersCombiner::encodeWithCoder(platform::KeyedArchiver& coder) const {
    MultipleClassifiersCombiner::encodeWithCoder(coder);
    coder.encodeInt(m_Seed, "Seed");
}

void RandomizableMultipleClassifiersCombiner::initWithCoder(platform::KeyedUnarchiver& coder) {
    MultipleClassifiersCombiner::initWithCoder(coder);
    // An archive without the key gets 1, the same seed as a new object.
    m_Seed = coder.containsValueForKey("Seed") ? coder.decodeInt("Seed") : 1;
}

}  // namespace norvatek
