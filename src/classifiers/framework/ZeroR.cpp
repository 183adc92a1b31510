/*
 * Reduces the training rows to one constant, the weighted mean or the index of the heaviest class,
 * which then answers for whatever row is asked. buildClassifier gathers its sums in m_ClassValue
 * or m_Counts and turns them into the prediction, and the other methods read these fields. Whether
 * m_Counts is set decides the form of the distribution, while m_Class, null before a model is
 * built, supplies the label for the texts.
 */
#include "classifiers/framework/ZeroR.h"

#include "classifiers/framework/ClassifierMessages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

std::string ZeroR::globalInfo() {
    return "Class for building and using a 0-R classifier. Predicts the mean (for a numeric class) or the "
           "mode "
           "(for a nominal class).";
}

void ZeroR::buildClassifier(const InstancesDataset& data) {
    // Cleared before the class is checked, so a refused dataset leaves the learner unbuilt instead
    // of keeping its former model.
    m_Class.reset();
    m_ClassValue = 0.0;
    m_Counts.reset();
    if (!takesClassOf(data, kNominalOrNumericClass, classifiermsg::kClassifierError)) return;
    m_Class = data.classAttribute();
    if (!m_Class) return;
    const bool nominal = m_Class->isNominal();
    double sum = 0.0;
    if (nominal) {
        // The sum starts at the number of classes to match the one given to each count, so the
        // shares add up to 1. With two classes of weight 3 and 1 the counts are 4 and 2, the sum
        // is 6 and the distribution 0.667 and 0.333.
        m_Counts = std::vector<double>(static_cast<std::size_t>(m_Class->numValues()), 1.0);
        sum = static_cast<double>(m_Class->numValues());
    }
    // Rows with a missing class are passed over; fractional weights count in full.
    for (const auto& row : data.enumerateInstances()) {
        const double value = row->classValue();
        if (std::isnan(value)) continue;
        if (nominal) {
            (*m_Counts)[static_cast<std::size_t>(value)] += row->weight();
        } else {
            m_ClassValue += value * row->weight();
        }
        sum += row->weight();
    }
    if (!nominal) {
        // Without any weight the prediction stays 0 instead of becoming 0 / 0.
        if (Utilities::gr(sum, 0)) m_ClassValue /= sum;
        return;
    }
    m_ClassValue = static_cast<double>(Utilities::maxIndex(*m_Counts));
    if (sum > 0) Utilities::normalize(*m_Counts, sum);
}

std::optional<std::vector<double>> ZeroR::distributionForInstance(const Instance& /*instance*/) {
    if (m_Counts) return *m_Counts;
    return std::vector<double>{m_ClassValue};
}

std::optional<std::string> ZeroR::toString() const {
    if (!m_Class) return std::string("ZeroR: No model built yet.");
    if (m_Class->isNominal())
        return platform::stringWithFormat("ZeroR predicts class value: %@",
                                          m_Class->value(static_cast<long>(m_ClassValue)));
    return platform::stringWithFormat("ZeroR predicts class value: %lf", m_ClassValue);
}

std::string ZeroR::toSource(const std::string& className) const {
    std::string text = platform::stringWithFormat("class %@  {\n", className);
    text += "  public static double classify(Object[] i) {\n";
    if (m_Class && m_Class->isNominal())
        text += platform::stringWithFormat("    // always predicts label %@ \n",
                                           m_Class->value(static_cast<long>(m_ClassValue)));
    // For a nominal class this is the label's index, 1.000000 for the second label; a mean is
    // rounded to six decimals.
    text += platform::stringWithFormat("    return %lf;\n", m_ClassValue);
    return text + "  }\n}\n";
}

void ZeroR::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDouble(m_ClassValue, "ClassValue");
    if (m_Counts) coder.encodeDoubles(*m_Counts, "Counts");
    coder.encodeObject(m_Class.get(), "Class");
}

void ZeroR::initWithCoder(platform::KeyedUnarchiver& coder) {
    // Decoded first, since the kind of class and its number of values decide how the other keys
    // are read and checked.
    m_Class = coder.decodeObjectOfClass<AttributeProperties>("Class");
    m_Counts.reset();
    if (m_Class && m_Class->isNominal()) {
        // The prediction is the class distribution and its most likely class.
        const long classes = m_Class->numValues();
        m_ClassValue = static_cast<double>(coder.decodeIndex("ClassValue", classes));
        m_Counts = coder.decodeCounts("Counts", static_cast<std::size_t>(classes));
        double sum = 0.0;
        for (double p : *m_Counts) sum += p;
        // The tolerance leaves room for rounding in the division by the sum.
        coder.require(std::fabs(sum - 1.0) <= 1e-9, "Counts", "are not probabilities summing to 1");
    } else {
        m_ClassValue = coder.decodeFinite("ClassValue");
        if (coder.containsValueForKey("Counts")) m_Counts = coder.decodeDoubles("Counts");
    }
}

}  // namespace norvatek
