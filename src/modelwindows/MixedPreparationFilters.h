#pragma once
// The two dataset filters of the regression front end's data preparation, for `Lme` to use: missing
// values filled with means and modes, and many-valued nominal attributes turned into f/t indicators.
// They live with the model windows, which hand them to `Lme`: the filter library stays below the
// mixed-model and econometrics engines, and the learners built on it do not depend on them.

#include <memory>

#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "mixed/Lme.h"

namespace norvatek {

class MixedPreparationFilters : public LmePreparationFilters {
public:
    std::shared_ptr<InstancesDataset> replaceMissingValues(const InstancesDataset& data) override {
        m_ReplaceMissingValues = std::make_shared<ReplaceMissingValues>();
        m_ReplaceMissingValues->setInputFormat(data);
        return Filter::useFilter(data, *m_ReplaceMissingValues);
    }
    std::shared_ptr<InstancesDataset> nominalToBinary(const InstancesDataset& data) override {
        // Created once and reconfigured for every preparation.
        if (!m_NominalToBinary) m_NominalToBinary = std::make_shared<NominalToBinary>();
        m_NominalToBinary->setBinaryAttributesNominal(true);
        m_NominalToBinary->setInputFormat(data);
        return Filter::useFilter(data, *m_NominalToBinary);
    }

    // Installs these filters as the ones every new `Lme` gets.
    static void installAsDefault() {
        Lme::setDefaultFilters([] { return std::make_shared<MixedPreparationFilters>(); });
    }

private:
    std::shared_ptr<ReplaceMissingValues> m_ReplaceMissingValues;
    std::shared_ptr<NominalToBinary> m_NominalToBinary;
};

}  // namespace norvatek
