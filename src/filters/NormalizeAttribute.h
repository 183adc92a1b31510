#pragma once
// Maps every numeric attribute except the class linearly from the [minimum, maximum] of the first batch
// onto [translation, translation + scale], by default [0, 1]. Later values outside the first batch's
// range map outside the output range (nothing is clipped); a constant attribute, or one without known
// values in the first batch, maps to 0.

#include "filters/FirstBatchStatisticsFilter.h"

#include <optional>

namespace norvatek {

class NormalizeAttribute : public FirstBatchStatisticsFilter {
public:
    double getScale() const { return m_Scale; }
    void setScale(double scale) { m_Scale = scale; }
    double getTranslation() const { return m_Translation; }
    void setTranslation(double translation) { m_Translation = translation; }
    const std::optional<std::vector<double>>& getMinArray() const { return m_MinArray; }
    const std::optional<std::vector<double>>& getMaxArray() const { return m_MaxArray; }
    // The statistics that rows with these values (one row after another, each as long as the input
    // format) as the first batch give, without converting them (a learner that converts its rows itself);
    // later rows are then converted at once, as convertRow converts a row's values in place.
    void learnFirstBatch(std::span<const double> values);
    void convertRow(std::span<double> values) { convertValues(values); }

    std::string globalInfo() const override {
        return "Normalizes all numeric values in the given dataset (apart from the class attribute, if set). "
               "The resulting values are by default in [0,1] for the data used to compute the normalization "
               "intervals. But with the scale and translation parameters one can change that, e.g., with "
               "scale = 2.0 and translation = -1.0 you get values in the range [-1,+1].";
    }
    std::string scaleTipText() const { return "The factor for scaling the output range (default: 1)."; }
    std::string translationTipText() const { return "The translation of the output range (default: 0)."; }

    // -S <scale>, -T <translation>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "Scale", "Translation", "MinArray", "MaxArray", then those of Filter.
    std::string className() const override { return "NormalizeAttribute"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool hasStatistics() const override { return m_MinArray.has_value(); }
    void discardStatistics() override;
    void computeStatistics(const InstancesDataset& rows) override;
    void convertValues(std::span<double> values) override;
    const char* inputTitle() const override;
    const char* inputText() const override;

private:
    // The value at the position widens its range.
    void takeIn(long position, double v);

    std::optional<std::vector<double>> m_MinArray;
    std::optional<std::vector<double>> m_MaxArray;
    double m_Translation = 0.0;
    double m_Scale = 1.0;
};

}  // namespace norvatek
