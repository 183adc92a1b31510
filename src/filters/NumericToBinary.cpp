/*
 * Turns numeric columns into zero or non-zero flags, reusing the input handling and queueing of
 * NominalToBinary. Its setInputFormat and input call the two overrides here, one for the header
 * and one for each row. Columns map one to one, so the expansion table of the base class is not
 * used.
 */
#include "filters/NumericToBinary.h"

#include "filters/Messages.h"

namespace norvatek {

bool NumericToBinary::setInputFormat(const InstancesDataset& instanceInfo) {
    NominalToBinary::setInputFormat(instanceInfo);
    return true;
}

const char* NumericToBinary::inputErrorTitle() const { return filtermsg::kNumericToBinaryTitle; }

void NumericToBinary::buildOutputFormat() {
    const long classIndex = m_InputFormat->classIndex();
    AttributeList attributes;
    for (long j = 0; j < m_InputFormat->numAttributes(); ++j) {
        const auto& attribute = m_InputFormat->attributeIndex(j);
        // The labels stand in the order "0", "1" so that the number written by convertInstance is
        // also the label index.
        if (attribute->isNumeric() && j != classIndex)
            attributes.push_back(AttributeProperties::nominal(attribute->name() + "_binarized", {"0", "1"}));
        else
            attributes.push_back(attribute->copy());
    }
    auto output = InstancesDataset::create(m_InputFormat->relationName(), std::move(attributes), 0);
    // No column is added or dropped, so the class index carries over unchanged.
    output->setClassIndex(classIndex);
    setOutputFormat(output.get());
}

void NumericToBinary::convertInstance(const Instance& instance) {
    const long classIndex = m_InputFormat->classIndex();
    std::vector<double> values = instance.toDoubleArray();
    const long n = std::min(instance.numValues(), m_InputFormat->numAttributes());
    for (long j = 0; j < n; ++j) {
        if (j == classIndex || !m_InputFormat->attributeIndex(j)->isNumeric()) continue;
        double& value = values[static_cast<std::size_t>(j)];
        // -2.5 and 0.001 both become 1; negative zero compares equal to zero and becomes 0.
        if (!Instance::isMissingValue(value)) value = value == 0.0 ? 0.0 : 1.0;
    }
    queueConverted(instance, std::move(values));
}

}  // namespace norvatek
