#pragma once
// A data generator with a number of examples to generate (option "-n", 100 by default).

#include "data/generators/DataGenerator.h"

namespace norvatek {

class ClassificationGenerator : public DataGenerator {
public:
    std::string className() const override { return "ClassificationGenerator"; }
    // The second set-up step: the default number of examples.
    void classificationGenerator() { m_NumExamples = defaultNumExamples(); }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    static long defaultNumExamples() { return 100; }
    void setNumExamples(long n) { m_NumExamples = n; }
    long getNumExamples() const { return m_NumExamples; }
    static std::string numExamplesTipText() { return "The number of examples to generate."; }

private:
    long m_NumExamples = 0;
};

}  // namespace norvatek
