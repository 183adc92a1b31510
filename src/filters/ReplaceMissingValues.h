#pragma once
// Fills every missing value of a nominal or numeric (or date) attribute with the attribute's mode or
// weighted mean over the first batch. Later rows are filled at once with those values. The class value
// and string and relational values pass through unchanged, missing or not.

#include "filters/PotentialClassIgnorer.h"

#include <optional>
#include <span>

namespace norvatek {

class ReplaceMissingValues : public PotentialClassIgnorer {
public:
    ReplaceMissingValues() : m_ModesAndMeans(std::vector<double>{}) {}

    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool input(const Instance& instance) override;
    bool batchFinished() override;
    void convertInstance(const Instance& instance);
    // The modes and means that these rows as the first batch give, without converting them (a learner
    // that converts its rows itself); later rows are then filled at once.
    void learnFirstBatch(const std::vector<std::shared_ptr<Instance>>& rows);
    // Fills the missing values of a row's values (in the input format's order) with the modes and means.
    void fillMissing(std::span<double> values) const;

    // One value per input attribute: the mode's label index, the weighted mean, or 0 for other kinds;
    // missing for a nominal attribute without labels. None between setInputFormat and the first batch end.
    const std::optional<std::vector<double>>& m_ModesAndMeansField() const { return m_ModesAndMeans; }

    std::string globalInfo() const override {
        return "Replaces all missing values for nominal and numeric attributes in a dataset with the modes and "
               "means from the training data.";
    }

    // Keys "ModesAndMeans" (absent while none), then those of Filter.
    std::string className() const override { return "ReplaceMissingValues"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void computeModesAndMeans(const std::vector<std::shared_ptr<Instance>>& rows);

    std::optional<std::vector<double>> m_ModesAndMeans;
};

}  // namespace norvatek
