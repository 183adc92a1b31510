#pragma once
// Bases of the meta classifiers that combine several base classifiers (-B, once per classifier, each a
// class name followed by its options), with or without a random seed (-S).

#include "classifiers/framework/AbstractClassifier.h"

#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class MultipleClassifiersCombiner : public AbstractClassifier {
public:
    std::string className() const override { return "MultipleClassifiersCombiner"; }

    void setClassifiers(std::vector<std::shared_ptr<AbstractClassifier>> classifiers) {
        m_Classifiers = std::move(classifiers);
    }
    const std::vector<std::shared_ptr<AbstractClassifier>>& getClassifiers() const { return m_Classifiers; }
    std::shared_ptr<AbstractClassifier> getClassifier(long index) const;
    // "name  options" of the base classifier at the index; "" past the end.
    std::string getClassifierSpec(long index) const;
    static std::string classifiersTipText() { return "The base classifiers to be used."; }
    // A member's training failing fails the whole.
    bool trainingFailed() const override {
        if (AbstractClassifier::trainingFailed()) return true;
        for (const auto& member : m_Classifiers)
            if (member && member->trainingFailed()) return true;
        return false;
    }

    std::vector<Option> listOptions() const override;
    // Every -B in order (a 0-R when there is none), then the learner's flags. A -B without a class name
    // alerts and changes nothing.
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: "Classifiers".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // What setOptions does; false (after the alert, nothing changed) when a -B is refused, so that a derived
    // learner applies none of its own options either.
    bool setCombinerOptions(std::vector<std::string>& options);

    std::vector<std::shared_ptr<AbstractClassifier>> m_Classifiers;
};

class RandomizableMultipleClassifiersCombiner : public MultipleClassifiersCombiner {
public:
    std::string className() const override { return "RandomizableMultipleClassifiersCombiner"; }

    void setSeed(long seed) { m_Seed = seed; }
    long getSeed() const { return m_Seed; }
    static std::string seedTipText() { return "The random number seed to be used."; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: the base keys, "Seed".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // What setOptions does: the seed and the base's options, or (false) nothing when either is refused.
    bool setRandomizableOptions(std::vector<std::string>& options);

    long m_Seed = 1;
};

}  // namespace norvatek
