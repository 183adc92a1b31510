#pragma once
// The model object behind the regression windows. A window keeps one `Lme` for its whole life, gives it
// a model specification, lets it prepare the model dataset (missing responses dropped, missing values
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

    // ---- Specification, dataset, output ----------------------------------------------------------------
    const std::shared_ptr<LmeModelStructure>& lmeModelStructure() const { return m_spec; }
    void setLmeModelStructure(std::shared_ptr<LmeModelStructure> spec) { m_spec = std::move(spec); }
    void setModelStructure(std::shared_ptr<LmeModelStructure> spec) { m_spec = std::move(spec); }
    const std::shared_ptr<InstancesDataset>& m_TransformedData() const { return m_transformed; }
    void setM_TransformedData(std::shared_ptr<InstancesDataset> data) { m_transformed = std::move(data); }
    // One text object shared with the statistics object and, during a run, with the dispatcher.
    const std::shared_ptr<std::string>& outputResults() const { return lmeStats->outputResults; }

    // Prepares the model dataset from `data` (left unchanged) and keeps it in m_TransformedData.
    void buildClassifier(const InstancesDataset& data, const std::string& model);

    // Stores the 17 control values in table order and pairs them with the specification's keys in a new
    // control map. False, with an alert, when the count is wrong or no specification is set.
    bool lmeControl(const std::vector<ControlValue>& values);
    const std::optional<LmeControlMap>& lmeControl() const { return m_lmeControl; }

    // All elements of `list` but the last (an empty list gives an empty list).
    static std::vector<std::string> pop(const std::vector<std::string>& list);

    // The econometric regression run: builds the response, design and weight matrices from the working
    // dataset and the specification and calls the run dispatcher, which writes the report. Every refusal
    // sets `status` to "YES" after one alert and calls nothing.
    void dizo_regression(std::string& status);

    // How the econometric run calls the dispatcher (default: run the request). Replaceable so callers can
    // watch or redirect the call.
    std::function<std::int64_t(VozazovStat_DIZO_driver&, const RegressionCall&)> dispatch;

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
