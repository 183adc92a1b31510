#pragma once
// The model object behind the regression windows. A window keeps one `Lme` for its whole life, gives it
// a model request, lets it prepare the model dataset (missing responses dropped, missing values
// filled, many-valued nominal predictors turned into one indicator per value) and starts a run, which
// reports into the shared output text.
//
// The two dataset filters the preparation uses live in a library above this one; they are reached
// through `LmePreparationFilters`, which that side implements and hands in (or installs as the default).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/core/InstancesDataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "matrix/Matrix.h"
#include "mixed/LmeModelStructure.h"
#include "mixed/FormulaTerm.h"
#include "mixed/LmeStats.h"

namespace norvatek {

class LmePreparationFilters {
public:
    virtual ~LmePreparationFilters() = default;
    // A new dataset in which every missing value is replaced by the attribute's mean (numeric) or mode
    // (nominal) over `data`. Each call uses a filter of its own.
    virtual std::shared_ptr<InstancesDataset> replaceMissingValues(const InstancesDataset& data) = 0;
    // A new dataset in which every nominal attribute other than the class with more than two values is
    // replaced, at its place, by one nominal f/t attribute per value, named "name=value".
    virtual std::shared_ptr<InstancesDataset> nominalToBinary(const InstancesDataset& data) = 0;
};

// Everything the econometric run hands to the run dispatcher. The request points into the matrices of
// this record, so the record is passed by reference and not copied while the request is in use.
struct RegressionCall {
    Matrix D, Z, W;
    DriverRequest request;
    std::int64_t p = 0;
    std::int64_t maxit = 0;
    double lglik = 0.0;
    std::optional<double> polynomialOrder;
};

class Lme {
public:
    explicit Lme(std::shared_ptr<LmePreparationFilters> filters = nullptr);

    // The filters a new `Lme` gets when none is handed in.
    static void setDefaultFilters(std::function<std::shared_ptr<LmePreparationFilters>()> factory);

    // ---- Model request, dataset, output ----------------------------------------------------------------
    const std::shared_ptr<LmeModelStructure>& lmeModelStructure() const { return m_spec; }
    void setLmeModelStructure(std::shared_ptr<LmeModelStructure> spec) { m_spec = std::move(spec); }
    void setModelStructure(std::shared_ptr<LmeModelStructure> spec) { m_spec = std::move(spec); }
    const std::shared_ptr<InstancesDataset>& m_TransformedData() const { return m_transformed; }
    void setM_TransformedData(std::shared_ptr<InstancesDataset> data) { m_transformed = std::move(data); }
    // One text object shared with the statistics object and, during a run, with the dispatcher.
    const std::shared_ptr<std::string>& outputResults() const { return lmeStats->outputResults; }

    // Prepares the model dataset from `data` (left unchanged) and keeps it in m_TransformedData.
    void buildClassifier(const InstancesDataset& data, const std::string& model);

    // Stores the 17 control values in table order and pairs them with the model request's keys in a new
    // control map. False, with an alert, when the count is wrong or no model request is set.
    bool lmeControl(const std::vector<ControlValue>& values);
    const std::optional<LmeControlMap>& lmeControl() const { return m_lmeControl; }

    // All elements of `list` but the last (an empty list gives an empty list).
    static std::vector<std::string> pop(const std::vector<std::string>& list);

    // The econometric regression run: builds the response, design and weight matrices from the working
    // dataset and the model request and calls the run dispatcher, which writes the report. Every refusal
    // sets `status` to "YES" after one alert and calls nothing.
    void dizo_regression(std::string& status);

    // How the econometric run calls the dispatcher (default: run the request). Replaceable so callers can
    // watch or redirect the call.
    std::function<std::int64_t(VozazovStat_DIZO_driver&, const RegressionCall&)> dispatch;

    // ---- Formula terms (they change no argument; nothing is the absent term) ----------------------------
    // The bar terms of a compound term, nested as the term nests them.
    static std::optional<FormulaTerm> findbars(const FormulaTerm& term);
    // The term itself when it holds no "|", nothing when "|" is its operator.
    static std::optional<FormulaTerm> nobars(const FormulaTerm& term);
    // Every bar operator replaced by "+"; a term of fewer than two elements alerts.
    static std::optional<FormulaTerm> subbars(const FormulaTerm& term);
    // Every listed name (a one-element list) replaced by the number 1; an empty list alerts.
    static std::optional<FormulaTerm> subnms(const FormulaTerm& term, const std::vector<std::string>& nlist);
    // The two sides of a term holding "/"; a term whose operator is "/" alerts.
    static std::optional<FormulaTerm> slashTerms(const FormulaTerm& term);
    // On the first two names A, B of the list (fewer: the list itself): A, A*B; B, A*B; A, B, A*B.
    static std::vector<std::string> makeInteraction(const std::vector<std::string>& names);
    static std::vector<std::string> makeNestedInteraction(const std::vector<std::string>& names);
    static std::vector<std::string> makeFactorialInteraction(const std::vector<std::string>& names);
    // Each "A/B" as A, A*B; other texts as they are.
    static std::vector<std::string> expandSlash(const std::vector<std::string>& texts);

    // ---- Mixed-effects frame ------------------------------------------------------------------------
    // Fixed and random formula texts (absent: "Intercept" alone) into the model request's effect lists;
    // the data with one new column per interaction, the data itself without interactions, or null after
    // the alert of the first bad term.
    std::shared_ptr<InstancesDataset> mixedEffectsFrame(const std::shared_ptr<InstancesDataset>& data,
                                                        const std::optional<std::string>& fixed,
                                                        const std::optional<std::string>& random);
    // A nested within B in `data`: their numbers of values differ and no value of A occurs twice.
    static bool isNested(const InstancesDataset& data, const std::string& a, const std::string& b);
    // A copy of the data with one column per interaction text "A*B" in front of the copied columns.
    static std::shared_ptr<InstancesDataset> createNewAttributes(const InstancesDataset& data,
                                                                 const std::vector<std::string>& texts);

    // ---- Grouping ---------------------------------------------------------------------------------
    // The individuals of the (sorted) data: m_Individuals, m_IndividualsID and m_ObsByIndividuals.
    void createIDAndVecCounts(const InstancesDataset& data);
    // Per column of grouping codes, the number of distinct successive differences; isLast gets the flags.
    std::vector<double> MEdims(const Matrix& F);
    static std::vector<std::int64_t>& offsets(std::int64_t N, const std::vector<std::int64_t>& ncols,
                                              std::vector<std::int64_t>& lstrow, bool triangle);
    // Successive differences, 0 last.
    static std::vector<double> lengths(const std::vector<double>& x);

    // ---- The mixed-effects run ----------------------------------------------------------------------
    // Builds the design and the individuals and fits the model through the statistics object, which
    // writes the header and the report. A refusal sets `status` to "YES" after one alert and fits
    // nothing; a fit that stops with a code sets it too, after writing the code into the report.
    void lme_Repeated(std::string& status);
    // How the run hands its fit over (default: the statistics object's fit). Replaceable so callers can
    // watch the call.
    std::function<std::int64_t(LmeStats&, MixedModelCall&)> fitMixed;

    // ---- The generalized linear and additive model run --------------------------------------------------
    // The model data matrix (response, linear columns, weights, denominator, censor), its labels and the
    // role map from the prepared dataset, and for "Generalized Linear Model With Spline" the fit through
    // the statistics object. A refusal sets `status` to "YES" after one alert.
    void glm_formula(std::string& status);
    additive::RoleMap variablesDictionary;

    // ---- Fields --------------------------------------------------------------------------------------
    std::optional<std::vector<std::string>> nominalEffects;
    std::shared_ptr<LmeStats> lmeStats = std::make_shared<LmeStats>();
    std::vector<ControlValue> controlValues;
    std::optional<double> m_Individuals;
    std::vector<double> m_ObsByIndividuals;
    std::optional<std::vector<std::string>> m_IndividualsID;
    std::optional<Matrix> isLast;
    std::vector<std::string> dummyLabels = {"    ", "Level 2:", "cv:", "linear:", "missing:"};
    std::optional<std::vector<std::string>> modelLabels;
    std::shared_ptr<VozazovStat_DIZO_driver> dizoDriver;
    bool m_checksTurnedOff = false;

private:
    std::shared_ptr<LmePreparationFilters> m_filters;
    std::shared_ptr<LmeModelStructure> m_spec;
    std::shared_ptr<InstancesDataset> m_transformed;
    std::optional<LmeControlMap> m_lmeControl;
};

}  // namespace norvatek
