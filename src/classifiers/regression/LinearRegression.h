#pragma once
// Least-squares linear regression of a numeric class on the other attributes, with weighted rows.
// Nominal attributes are coded as binary indicators and missing values replaced (both filters are kept
// and applied to every predicted row); the attributes are standardised for the fit and the coefficients
// turned back into coefficients of the coded values. Colinear attributes can be removed, attributes
// selected by the Akaike criterion (M5 method or greedy search), and fit statistics computed.
//
// With the intercept on, the fit has a constant term (the predictors are centred on their weighted means
// for the solve); with it off, the model goes through the origin (no centring, constant 0).

#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/Instance.h"
#include "data/options/Tag.h"
#include "platform/KeyedArchive.h"
#include "platform/OptionalJson.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class NominalToBinary;
class ReplaceMissingValues;

class LinearRegression : public AbstractClassifier {
public:
    static constexpr long SELECTION_M5 = 0;
    static constexpr long SELECTION_NONE = 1;
    static constexpr long SELECTION_GREEDY = 2;
    // Keys 1, 2, 3 hold the tags 0 "M5 method", 1 "No attribute selection", 2 "Greedy method".
    static const std::shared_ptr<const TagSet>& TAGS_SELECTION();

    LinearRegression();
    ~LinearRegression() override;

    // ---- Training and prediction ---------------------------------------------------------------------
    // Needs a numeric class; rows with a missing class are ignored (the caller's dataset is not changed).
    void buildClassifier(const InstancesDataset& data) override;
    // The row goes through the kept filters first; missing when no model exists.
    double classifyInstance(const Instance& instance) override;
    void turnChecksOn() { m_checksTurnedOff = false; }
    void turnChecksOff() { m_checksTurnedOff = true; }

    // ---- Model --------------------------------------------------------------------------------------------
    // One coefficient per selected attribute in attribute order, then the constant; nothing before
    // training.
    std::optional<std::vector<double>> getCoefficients() const override;
    // 1 for a selected attribute of the coded data, 0 otherwise (the class is never selected).
    std::optional<std::vector<long>> selectedAttributes() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_TransformedData; }
    long numParameters() const { return static_cast<long>(m_Coefficients.size()) - 1; }

    // ---- The steps of training (on the coded training data) -----------------------------------------
    std::vector<double> doRegression(const std::vector<bool>& selected);
    // Deselects the attribute with the largest standardised coefficient above 1.5; false when none.
    bool deselectColinearAttributes(std::vector<bool>& selected, const std::vector<double>& coefficients);
    void findBestModel();
    // Unweighted sum of squared errors over the coded training rows.
    double calculateSE(const std::vector<bool>& selected, const std::vector<double>& coefficients) const;
    // The squared error of calculateSE in units of a power of two near the class's spread (the model search
    // compares only ratios of such errors, which stay numbers for classes near 1e300 or 1e-300).
    double searchError(const std::vector<bool>& selected, const std::vector<double>& coefficients) const;
    double regressionPrediction(const Instance& row, const std::vector<bool>& selected,
                                const std::vector<double>& coefficients) const;
    // The model's value for a row already in the coded layout (no filters applied); missing without a
    // model.
    double predictCoded(const Instance& row) const {
        return m_Coefficients.empty() ? Instance::missingValue()
                                      : regressionPrediction(row, m_SelectedAttributes, m_Coefficients);
    }

    // ---- Options: -S method, -C, -R ridge, -minimal, -additional-stats --------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    SelectedTag getAttributeSelectionMethod() const;
    // Taken only when the tag comes from the selection-method table.
    void setAttributeSelectionMethod(const SelectedTag& method);
    double getRidge() const { return m_Ridge; }
    void setRidge(double ridge) { m_Ridge = ridge; }
    bool getEliminateColinearAttributes() const { return m_EliminateColinearAttributes; }
    void setEliminateColinearAttributes(bool eliminate) { m_EliminateColinearAttributes = eliminate; }
    bool getMinimal() const { return m_Minimal; }
    void setMinimal(bool minimal) { m_Minimal = minimal; }
    bool getOutputAdditionalStats() const { return m_outputAdditionalStats; }
    void setOutputAdditionalStats(bool on) { m_outputAdditionalStats = on; }
    // The debug output of this learner (alerts and log lines of the model search).
    bool getDebug() const { return b_Debug; }
    void setDebug(bool debug) { b_Debug = debug; }

    // ---- Fields ---------------------------------------------------------------------------------------
    bool m_InterceptField() const { return m_Intercept; }
    void setM_Intercept(bool intercept) { m_Intercept = intercept; }
    // A configured binary-coding filter to train with (a copy is kept); nothing resets it to a new one.
    void setNamesLeftOutAttributes(bool names) { m_NamesLeftOutAttributes = names; }
    void setM_TransformFilter(const NominalToBinary& filter);
    const std::shared_ptr<NominalToBinary>& m_TransformFilterField() const { return m_TransformFilter; }
    const std::shared_ptr<ReplaceMissingValues>& m_MissingFilterField() const { return m_MissingFilter; }
    long m_AttributeSelectionField() const { return m_AttributeSelection; }
    long m_ClassIndexField() const { return m_ClassIndex; }
    double m_ClassMeanField() const { return m_ClassMean; }
    double m_ClassStdDevField() const { return m_ClassStdDev; }
    const std::vector<double>& m_MeansField() const { return m_Means; }
    const std::vector<double>& m_StdDevsField() const { return m_StdDevs; }
    double m_AICField() const { return m_AIC; }
    bool m_ModelBuiltField() const { return m_ModelBuilt; }
    // Fit statistics (with -additional-stats).
    long m_dfField() const { return m_df; }
    double m_RSquaredField() const { return m_RSquared; }
    double m_RSquaredAdjField() const { return m_RSquaredAdj; }
    double m_FStatField() const { return m_FStat; }
    const std::optional<std::vector<double>>& m_StdErrorOfCoefField() const { return m_StdErrorOfCoef; }
    const std::optional<std::vector<double>>& m_TStatsField() const { return m_TStats; }

    // ---- Texts -------------------------------------------------------------------------------------------
    // The model: class name, one term per selected attribute, the constant and the Akaike value; the
    // statistics table with -additional-stats. Fixed texts before training and for a -minimal model.
    std::optional<std::string> toString() const override;
    std::string globalInfo() const;
    std::string attributeSelectionMethodTipText() const;
    std::string ridgeTipText() const { return "The value of the Ridge parameter."; }
    std::string eliminateColinearAttributesTipText() const { return "Eliminate colinear attributes."; }
    std::string minimalTipText() const;
    std::string outputAdditionalStatsTipText() const;
    std::string debugTipText() const { return "Outputs debug information to the console."; }

    // ---- Keyed archive: the model and every setting that shapes it ------------------------------------
    std::string className() const override { return "LinearRegression"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // The attributes left out of the fit as exact copies of attributes before them (model text names them).
    const std::vector<long>& aliasedAttributes() const { return m_AliasedAttributes; }

private:
    void computeAdditionalStats();
    // Deselects every selected attribute exactly collinear with selected attributes before it, in the rows
    // the fit weighs and as the fit takes them (centred with an intercept), and keeps their indices.
    void deselectAliasedAttributes(const InstancesDataset& data);
    // The row through the binary-coding and missing-value filters (the row itself with checks off).
    std::shared_ptr<Instance> filtered(const Instance& instance);

    bool m_EliminateColinearAttributes = true;
    bool m_checksTurnedOff = false;
    double m_Ridge = 1.0e-8;
    bool m_Minimal = false;
    bool m_ModelBuilt = false;
    std::vector<double> m_Coefficients;
    std::vector<bool> m_SelectedAttributes;
    std::vector<long> m_AliasedAttributes;
    std::shared_ptr<InstancesDataset> m_TransformedData;
    std::shared_ptr<ReplaceMissingValues> m_MissingFilter;
    std::shared_ptr<NominalToBinary> m_TransformFilter;
    double m_ClassStdDev = 0.0;
    // Whether a training names the attributes of kinds it leaves out in an alert (a learner that trains many
    // linear regressions on its data names them once itself).
    bool m_NamesLeftOutAttributes = true;
    // A power of two near the class's spread: the class is fitted and its errors are summed in this unit.
    double m_ClassUnit = 1.0;
    double m_ClassMean = 0.0;
    long m_ClassIndex = 1;
    std::vector<double> m_Means;
    std::vector<double> m_StdDevs;
    bool m_outputAdditionalStats = false;
    long m_df = 0;
    double m_RSquared = 0.0;
    double m_RSquaredAdj = 0.0;
    double m_FStat = 0.0;
    std::optional<std::vector<double>> m_StdErrorOfCoef;
    std::optional<std::vector<double>> m_TStats;
    bool b_Debug = false;
    long m_AttributeSelection = SELECTION_M5;
    platform::OptionalJson tags;  // an object from construction on
    bool m_Intercept = true;
    double m_AIC = 0.0;
};

}  // namespace norvatek
