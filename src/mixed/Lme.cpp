/*
 * Prepares a regression request and hands it to a fitting driver. buildClassifier has to run
 * first: it leaves the cleaned data in m_transformed, and dizo_regression refuses to run without
 * it. dizo_regression checks the model request in m_spec against a private copy of that data,
 * turns the effect lists into response, weight and design matrices and sends them off through
 * dispatch. It writes into the shared m_spec as it goes, so the filtered lists, admitted labels
 * and command word are still there on the next run.
 */
#include "mixed/Lme.h"

#include <fmt/printf.h>

#include <algorithm>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "econometrics/core/ModelCatalogue.h"
#include "mixed/EffectLists.h"
#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

namespace {
std::function<std::shared_ptr<LmePreparationFilters>()>& defaultFilters() {
    static std::function<std::shared_ptr<LmePreparationFilters>()> factory;
    return factory;
}

// The model named by `name`: a display name with the count distribution or variant, or a command word,
// so a model request whose name an earlier run replaced by its command word runs again.
const EconometricModel* findModel(const std::string& name, const std::string& countModel) {
    const EconometricModel* model = findEconometricModel(name, countModel);
    return model ? model : findCommandWord(name);
}

bool namesNominal(const InstancesDataset& data, const std::vector<std::string>& list) {
    if (list.empty()) return false;
    const auto attribute = data.attributeName(list.front());
    return attribute && attribute->isNominal();
}

double storedValue(const Instance& row, const InstancesDataset& data, const std::string& name) {
    const auto attribute = data.attributeName(name);
    return attribute ? row.valueIndex(attribute->index()) : Instance::MISSING_VALUE;
}
}  // namespace

Lme::Lme(std::shared_ptr<LmePreparationFilters> filters) : m_filters(std::move(filters)) {
    // Filters passed in win over the factory. If there is no factory either, or it gives null,
    // buildClassifier takes its unfiltered path.
    if (!m_filters && defaultFilters()) m_filters = defaultFilters()();
    // dizo_regression calls the driver through this member, so assigning another callable replaces
    // the fit and leaves the preparation as it is. The default passes on call.request alone.
    dispatch = [](VozazovStat_DIZO_driver& driver, const RegressionCall& call) { return driver.run(call.request); };
    fitMixed = [](LmeStats& stats, MixedModelCall& call) { return stats.fitMixedModel(call); };
}

void Lme::setDefaultFilters(std::function<std::shared_ptr<LmePreparationFilters>()> factory) {
    defaultFilters() = std::move(factory);
}

void Lme::buildClassifier(const InstancesDataset& data, const std::string& model) {
    std::vector<std::string> nominal;
    for (long a = 0; a < data.numAttributes(); ++a)
        if (data.attributeIndex(a)->isNominal()) nominal.push_back(data.attributeIndex(a)->name());
    nominalEffects = std::move(nominal);

    auto complete = data.copy();
    // Rows without a response go before the gaps are filled, so the filter cannot make up a
    // response.
    complete->deleteWithMissingClass();
    if (!m_filters) {
        // Without the filters nothing can be filled or expanded: keep the rows with a response as they are.
        m_transformed = complete;
        return;
    }
    auto filled = m_filters->replaceMissingValues(*complete);
    // Only this exact model name gets indicator columns here. Under other names a nominal column
    // stays whole, and dizo_regression later refuses it as a regressor when it has three or more
    // labels, unless the model is a discrete analysis of variance.
    m_transformed = model == "General Linear Model" ? m_filters->nominalToBinary(*filled) : filled;
}

bool Lme::lmeControl(const std::vector<ControlValue>& values) {
    // Values pair with the keys by position, so their number has to match the default keys. On a
    // refusal the stored controls stay as they were.
    if (!m_spec || values.size() != LmeModelStructure::defaultControlKeys().size()) {
        platform::alert(mixedmsg::kSpecErrorTitle, m_spec ? mixedmsg::kFixedEffectsFormula : mixedmsg::kNoSpecification);
        return false;
    }
    controlValues = values;
    m_lmeControl = LmeControlMap(m_spec->controlKeys, values);
    return true;
}

std::vector<std::string> Lme::pop(const std::vector<std::string>& list) {
    if (list.empty()) return {};
    return std::vector<std::string>(list.begin(), list.end() - 1);
}

// Nothing here resets status: it is set on a refusal or a failed fit and otherwise left alone, so
// the caller clears it beforehand.
void Lme::dizo_regression(std::string& status) {
    namespace el = effectlists;
    if (!el::checkSpecification(m_spec, status)) return;
    LmeModelStructure& spec = *m_spec;
    // This has to see the lists before the defaults below are put in, because it tells a list that
    // was never given (null) from an empty one.
    if (!el::checkPrerequisites(m_transformed.get(), spec.regressorEffects, spec.response, status)) return;
    if (!spec.regressorEffects) spec.regressorEffects = makeTextList();
    if (!spec.grouping_Effects) spec.grouping_Effects = makeTextList({el::kIntercept});
    std::vector<std::string>& regressors = *spec.regressorEffects;
    std::vector<std::string>& grouping = *spec.grouping_Effects;

    // The run works on its own copy: subset rows and the row order must not pile up in the window's data.
    auto work = m_transformed->copy();
    InstancesDataset& data = *work;
    if (!el::appendSubsetRows(data, spec.subset, status)) return;
    const bool groupedByIntercept = grouping.size() == 1 && grouping.front() == el::kIntercept;
    const auto& weightList = spec.weightEffects;
    // Null for an unknown model. That is refused only after the data has been checked and the
    // matrices built, so each use until then tests the pointer.
    const EconometricModel* named = findModel(spec.m_Model.value_or(""), spec.countModel);
    const bool bounds = named && named->uses(ModelUse::BoundVariables);  // the response is the bound columns
    if (!el::checkRows(data, spec.response, status, !bounds) ||
        !el::checkNames(data, {&regressors, groupedByIntercept ? nullptr : &grouping, weightList.get()}, status))
        return;
    // The response, its bounds, the regressors and the weights are numbers; an analysis of variance's
    // treatments are factors, whose labels' positions name their groups.
    std::vector<std::string> boundNames;
    if (bounds && spec.lowerDependentVariable) boundNames.push_back(*spec.lowerDependentVariable);
    if (bounds && spec.upperDependentVariable) boundNames.push_back(*spec.upperDependentVariable);
    const bool factors = named && named->discreteAnova;
    // A yes/no column is a 0/1 variable: a regressor's one indicator, and the response of a binary choice.
    const bool binaryChoice = named && (named->word == "LOGIT" || named->word == "PROBIT");
    // For factors the regressor list is passed as null and skipped, yet the response is still
    // tested. A response labelled no and yes gets through for LOGIT and PROBIT alone.
    if (!el::checkNumbers(data, {factors ? nullptr : &regressors}, status, true, binaryChoice, true) ||
        !el::checkNumbers(data, {&boundNames, weightList.get()}, status, false))
        return;

    // Both lists are judged together. Regressors x=a, x=b with the grouping Intercept admit
    // Intercept and x=a; x=b is the reference and is filtered out below, since all levels plus a
    // constant would be linearly dependent.
    std::vector<std::string> candidates = regressors;
    candidates.insert(candidates.end(), grouping.begin(), grouping.end());
    spec.m_Labels = makeTextList(el::admittedLabels(candidates));
    data.sortAttributes(grouping);

    const std::string name = spec.m_Model.value_or("");
    const EconometricModel* model = findModel(name, spec.countModel);
    const bool interval = model && model->uses(ModelUse::BoundVariables);
    const bool anova = model && model->discreteAnova;
    const long n = data.numInstances();

    RegressionCall call;
    if (interval) {
        const auto& lower = spec.lowerDependentVariable;
        const auto& upper = spec.upperDependentVariable;
        if (!lower || !upper || lower->empty() || upper->empty()) {
            status = "YES";
            platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kIntervalBounds);
            return;
        }
        // Column 0 holds the lower bound and column 1 the upper; a bound whose name matches no
        // column is stored as missing.
        call.Z = Matrix(n, 2);
        for (long i = 0; i < n; ++i) {
            const Instance& row = *data.instance(i);
            call.Z.set(i, 0, storedValue(row, data, *lower));
            call.Z.set(i, 1, storedValue(row, data, *upper));
        }
    } else {
        call.Z = Matrix(n, 1);
        const long classIndex = data.classIndex();
        for (long i = 0; i < n; ++i)
            call.Z.set(i, 0, classIndex >= 0 ? data.instance(i)->valueIndex(classIndex) : Instance::MISSING_VALUE);
    }

    // Filtering comes first so that the columns of Y match the names left in regressors.
    el::filterEffects(regressors, *spec.m_Labels);
    const Matrix Y = el::valueColumns(data, regressors);
    Matrix G;
    if (!grouping.empty()) {
        el::filterEffects(grouping, *spec.m_Labels);
        G = el::positionalColumns(data, grouping);
    }

    const bool weightVariable = weightList && !weightList->empty();
    call.W = Matrix(n, 1);
    // Intercept anywhere in the weight list means the rows' own weights; otherwise the first name
    // supplies them and further names add nothing to W.
    const bool fromVariable = weightVariable && std::find(weightList->begin(), weightList->end(),
                                                          el::kIntercept) == weightList->end();
    for (long i = 0; i < n; ++i) {
        const Instance& row = *data.instance(i);
        call.W.set(i, 0, fromVariable ? storedValue(row, data, weightList->front()) : row.weight());
    }
    if (!el::checkWeights(call.W, status)) return;

    if (anova) {
        // Treatment columns then block columns; with no grouping there is nothing to bind.
        const long g = G.getRowDimension() == n ? G.getColumnDimension() : 0;
        const long k = Y.getColumnDimension();
        // Two treatment columns and one block column give n x 3, with the block in column 2. No
        // constant is added.
        call.D = Matrix(n, k + g);
        for (long i = 0; i < n; ++i) {
            for (long j = 0; j < k; ++j) call.D.set(i, j, Y.get(i, j));
            for (long j = 0; j < g; ++j) call.D.set(i, k + j, G.get(i, j));
        }
    } else {
        // This also moves Intercept to the front of regressors, which keeps the names in r.fixed
        // below in the order of the design's columns.
        call.D = el::placeIntercept(regressors, Y);
    }

    // 30 is a floor: maxIter 10 runs with 30, maxIter 200 with 200.
    call.maxit = std::max<std::int64_t>(spec.lme_Control.integer("maxIter"), 30);
    spec.algorithm = spec.lme_Control.text("optimMethod");

    if (!model) {
        status = "YES";
        platform::alert(mixedmsg::kSpecErrorTitle, fmt::sprintf(mixedmsg::kUnknownModel, name));
        return;
    }
    // Both alerts are warnings: the run goes on and status is not touched.
    if (anova) {
        if (!namesNominal(data, regressors))
            platform::alert(mixedmsg::kSpecWarningTitle, mixedmsg::kTreatmentNotNominal);
        if (!grouping.empty() && !namesNominal(data, grouping))
            platform::alert(mixedmsg::kSpecWarningTitle, mixedmsg::kBlockNotNominal);
    }
    spec.m_Model = std::string(model->word);

    if (!dizoDriver) dizoDriver = std::make_shared<VozazovStat_DIZO_driver>();
    VozazovStat_DIZO_driver& driver = *dizoDriver;
    const auto classAttribute = data.classIndex() >= 0 ? data.classAttribute() : nullptr;
    driver.discreteDepVar = classAttribute && classAttribute->isNominal();
    driver.discreteAnova = model->discreteAnova;
    driver.outputResults = lmeStats->outputResults;
    driver.grouping_Effects = grouping;
    driver.verbose = spec.lme_Control.flag("msVerbose");
    lmeStats->lmeModel = m_spec;

    DriverRequest& r = call.request;
    // The request points into call, so call must neither be moved nor go out of scope before the
    // driver has finished.
    r.dimensions = &call.D;
    r.dependent = &call.Z;
    // A yes/no column is named with the label it counts as 1 ("smoker=yes"), as the indicator columns of a
    // nominal column of more labels are.
    r.response = binaryChoice ? el::yesNoName(data, spec.response) : spec.response;
    // A copy, so that the label suffix added to yes/no names stays out of the spec, whose names
    // must still match columns on the next run.
    r.fixed = regressors;
    if (!anova)
        for (std::string& name : r.fixed) name = el::yesNoName(data, name);
    r.nobs = call.Z.getRowDimension();
    r.upperVariable = spec.upperDependentVariable;
    r.lowerVariable = spec.lowerDependentVariable;
    r.upperValue = spec.upperValue;
    r.lowerValue = spec.lowerValue;
    if (weightVariable) r.weightVariable = weightList->front();
    r.weights = &call.W;
    r.model = std::string(model->word);
    r.modelIndex = model->index;
    r.algorithm = *spec.algorithm;
    if (spec.estimationMethod) r.estimation = *spec.estimationMethod;
    r.method = spec.method;
    r.countModel = spec.countModel;
    r.desiredQuantile = spec.desiredQuantile;
    r.info = 0;
    // Counts the constant too: a design of Intercept, age and income gives p = 3.
    call.p = call.D.getColumnDimension();
    call.polynomialOrder = spec.polynomialOrder;
    // A refused or failed fit has said why; the caller learns it through the status.
    if (dispatch(driver, call) != 0) status = "YES";
}

}  // namespace norvatek
