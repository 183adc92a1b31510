/*
 * Lets a learner wrap a base classifier and pass options through to it. The wrapper's own options
 * and the base's share one list, split by "--": setOptions takes the list apart and creates the
 * base by name, and getOptions puts such a list together again. The iterated variant adds a count
 * and, on training, fills m_Classifiers with that many copies for its subclasses to train. The
 * base pointer may be null, which the methods here allow for.
 */
#include "classifiers/framework/SingleClassifierEnhancer.h"

#include "classifiers/framework/Messages.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

namespace norvatek {

using platform::stringWithFormat;

// Creates the ZeroR directly, because a virtual call in a constructor would not reach a subclass's
// defaultClassifierString. A subclass with another default gets it through setOptions, or has to
// set it itself.
SingleClassifierEnhancer::SingleClassifierEnhancer() : m_Classifier(std::make_shared<ZeroR>()) {}

std::string SingleClassifierEnhancer::getClassifierSpec() const {
    if (!m_Classifier) return {};
    return stringWithFormat("%@ %@", m_Classifier->className(),
                            Utilities::joinOptions(m_Classifier->getOptions()));
}

// The list depends on the classifier held at the moment: its options follow the wrapper's own,
// behind an entry without a flag that serves as a heading.
std::vector<Option> SingleClassifierEnhancer::listOptions() const {
    std::vector<Option> options{Option(
        stringWithFormat("\tFull name of base classifier.\n\t(default: %@)", defaultClassifierString()), "W",
        1, "-W")};
    for (auto& option : AbstractClassifier::listOptions()) options.push_back(std::move(option));
    if (m_Classifier) {
        options.emplace_back(
            "", "", 0, stringWithFormat("\nOptions specific to classifier:%@", m_Classifier->className()));
        for (auto& option : m_Classifier->listOptions()) options.push_back(std::move(option));
    }
    return options;
}

// Always replaces the base classifier, so settings made on the former one are lost. Without -W, or
// with an empty name, the default class is created.
void SingleClassifierEnhancer::setOptions(std::vector<std::string>& options) {
    AbstractClassifier::setOptions(options);
    // The capability flag, which the base read from a copy, is no conflict for the enhancer's own reading.
    takeCapabilityFlag(options);
    auto name = Utilities::getOption("W", options).value_or("");
    if (name.empty()) name = defaultClassifierString();
    auto baseOptions = Utilities::partitionOptions(options).value_or(std::vector<std::string>{});
    // Goes through the virtual setter, so a subclass that overrides it also sees classifiers
    // chosen by option.
    setClassifier(AbstractClassifier::forName(name, std::move(baseOptions)));
}

// The order is -W, the flags every learner has, then "--" and the base's options. The separator
// keeps a base flag from being read as the wrapper's own, and is left out when the base has no
// options.
std::vector<std::string> SingleClassifierEnhancer::getOptions() const {
    std::vector<std::string> options;
    if (m_Classifier) options.push_back("-W " + m_Classifier->className());
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(std::move(option));
    if (m_Classifier) {
        const auto base = m_Classifier->getOptions();
        if (!base.empty()) {
            options.push_back("--");
            options.insert(options.end(), base.begin(), base.end());
        }
    }
    return options;
}

void SingleClassifierEnhancer::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_Classifier.get(), "Classifier");
}

void SingleClassifierEnhancer::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Classifier = coder.decodeObjectOfClass<AbstractClassifier>("Classifier");
}

// ---- Iterated ------------------------------------------------------------------------------------------

void IteratedSingleClassifierEnhancer::buildClassifier(const InstancesDataset& data) {
    // Clears the mark of an earlier training first, so that a failure reported afterwards belongs
    // to this call.
    setTrainingFailed(false);
    if (!m_Classifier) {
        failTraining(classifiermsg::kIteratedTitle, classifiermsg::kNoBaseClassifier);
        return;
    }
    // A subclass finds the copies in m_Classifiers after calling this method. When makeCopies
    // gives nothing, the list is empty, so loops over it should go by its size and not by
    // m_NumIterations.
    m_Classifiers = AbstractClassifier::makeCopies(m_Classifier.get(), m_NumIterations)
                        .value_or(std::vector<std::shared_ptr<AbstractClassifier>>{});
    // The copies are for the iterated learners built on this class, which train and combine them; this
    // class itself predicts nothing, so its own training fails.
    AbstractClassifier::buildClassifier(data);
}

std::vector<Option> IteratedSingleClassifierEnhancer::listOptions() const {
    std::vector<Option> options{Option("\tNumber of iterations.\n\t(default 10)", "I", 1, "-I <num>")};
    for (auto& option : SingleClassifierEnhancer::listOptions()) options.push_back(std::move(option));
    return options;
}

void IteratedSingleClassifierEnhancer::setOptions(std::vector<std::string>& options) {
    // Each iteration keeps a copy of the base learner: the count is bounded.
    m_NumIterations = getIntegerOption("I", options, 1, kMaxIterations).value_or(10);
    SingleClassifierEnhancer::setOptions(options);
}

std::vector<std::string> IteratedSingleClassifierEnhancer::getOptions() const {
    std::vector<std::string> options{stringWithFormat("-I %ld", m_NumIterations)};
    for (auto& option : SingleClassifierEnhancer::getOptions()) options.push_back(std::move(option));
    return options;
}

// Both levels write into the same archive, so their keys must differ: "Classifier" is the template
// and "Classifiers" holds the copies.
void IteratedSingleClassifierEnhancer::encodeWithCoder(platform::KeyedArchiver& coder) const {
    SingleClassifierEnhancer::encodeWithCoder(coder);
    coder.encodeInt(m_NumIterations, "NumIterations");
    coder.encodeObjects(m_Classifiers, "Classifiers");
}

void IteratedSingleClassifierEnhancer::initWithCoder(platform::KeyedUnarchiver& coder) {
    SingleClassifierEnhancer::initWithCoder(coder);
    // An archive without the count gets 10, the same default as the member and the option.
    m_NumIterations = coder.containsValueForKey("NumIterations") ? coder.decodeInt("NumIterations") : 10;
    m_Classifiers = coder.decodeObjects<AbstractClassifier>("Classifiers");
}

}  // namespace norvatek
