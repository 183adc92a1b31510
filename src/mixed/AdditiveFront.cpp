// The generalized linear and additive model run of the front end: the model data matrix, its labels and
// role map from the prepared dataset, the validation of the family, link and control values, and the hand
// over to the additive-model fitter.

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "mixed/AdditiveModel.h"
#include "mixed/EffectLists.h"
#include "mixed/Lme.h"
#include "mixed/LmeStats.h"
#include "mixed/Messages.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

namespace norvatek {

namespace {

constexpr const char* kSplineModel = "Generalized Linear Model With Spline";
constexpr const char* kWeightsLabel = "weights_var";

bool named(const std::optional<std::string>& name, const char* placeholder) {
    return name && !name->empty() && *name != placeholder;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Values of the attribute named `name` (class attribute left out), missing when there is none.
std::vector<double> columnOf(const InstancesDataset& data, const std::string& name) {
    std::vector<double> v(static_cast<std::size_t>(data.numInstances()), Instance::MISSING_VALUE);
    long index = -1;
    for (long a = 0; a < data.numAttributes() && index < 0; ++a)
        if (a != data.classIndex() && data.attributeIndex(a)->name() == name) index = a;
    if (index < 0) return v;
    for (long i = 0; i < data.numInstances(); ++i) v[static_cast<std::size_t>(i)] = data.instance(i)->valueIndex(index);
    return v;
}

// The fitter's entry from the model data matrix: the role map checked and counted, the matrix copied
// column by column with its missing values marked.
std::int64_t fitFromMatrix(additive::AdditiveFitContext& ctx, const Matrix& matrix, const additive::RoleMap& roles,
                           const std::vector<std::string>& labels, const std::vector<std::string>& dummyLabels,
                           std::vector<std::string>& modelLabels, std::string& output) {
    using additive::Int;
    static const std::vector<std::string> modes = {"response", "predictor", "factor", "denominator", "weight", "censor"};
    Int nterms = 0, nsmooth = 0;
    const auto refuse = [&ctx](const std::string& text) {
        platform::alert(mixedmsg::kModelSpecificationTitle, text);
        ctx.alerted = true;
        return 1;
    };
    for (const auto& [label, role] : roles.entries()) {
        if (!contains(modes, role.mode)) return refuse(mixedmsg::kVariableType);
        if (role.df < 0) return refuse(mixedmsg::kNegativeDf);
        if (role.mode != "predictor" && role.mode != "factor" && role.df != 0)
            return refuse(fmt::sprintf(mixedmsg::kRoleDf, role.mode));
        if (role.mode == "predictor" && role.df > 0) {
            ++nterms;
            if (role.df >= 2) ++nsmooth;
        }
        if (role.mode == "factor" && role.df > 0) nterms += role.df;
    }
    if (ctx.intercept) ++nterms;
    const Int n = matrix.getRowDimension(), m = matrix.getColumnDimension();
    std::vector<double> data(static_cast<std::size_t>(n * m));
    for (Int j = 0; j < m; ++j)
        for (Int i = 0; i < n; ++i) {
            const double v = matrix.get(i, j);
            data[static_cast<std::size_t>(i + j * n)] = std::isnan(v) ? additive::kMissingCode : v;
        }
    additive::AdditiveLabels all{labels, modelLabels, dummyLabels};
    const Int result = additive::additive_model_fit(ctx, roles, n, m, nterms, nsmooth, data.data(), all, output);
    modelLabels = all.terms;
    return result;
}

}  // namespace

std::int64_t LmeStats::getDimensions(const Matrix& data, const additive::RoleMap& roles,
                                     const std::vector<std::string>& labels, const std::vector<std::string>& dummyLabels,
                                     std::vector<std::string>& modelLabels) {
    static const std::vector<std::string> families = {"binomial", "gaussian", "poisson", "gamma", "cox"};
    static const std::vector<std::string> links = {"identity", "logarithmic", "inverse", "logit", "cox"};
    const LmeModelStructure spec = lmeModel ? *lmeModel : LmeModelStructure();
    const std::string family = spec.family.value_or("");
    const std::string link = spec.link.value_or("");
    const auto refuse = [](const char* text) {
        platform::alert(mixedmsg::kModelSpecificationTitle, text);
        return std::int64_t{-1};
    };
    converged = true;
    if (!contains(families, family)) return refuse(mixedmsg::kFamilySpecification);
    if (!contains(links, link)) return refuse(mixedmsg::kLinkSpecification);
    if ((family == "cox") != (link == "cox")) return refuse(mixedmsg::kCoxPair);
    // Counts and positive values have means beyond 1, which the logit link cannot reach: such a fit
    // "converged" with a deviance far above the null deviance.
    if (link == "logit" && (family == "poisson" || family == "gamma")) {
        platform::alert(mixedmsg::kModelSpecificationTitle, fmt::sprintf(mixedmsg::kLogitPair, family));
        return -1;
    }
    additive::AdditiveFitContext ctx;
    ctx.threshold1 = spec.lme_Control.real("tolerance");
    ctx.threshold2 = spec.lme_Control.real("msTol");
    ctx.maxIteration1 = spec.lme_Control.integer("maxIter");
    ctx.maxIteration2 = spec.lme_Control.integer("msMaxIter");
    if (!(ctx.threshold1 > 0.0) && !(ctx.threshold2 > 0.0)) return refuse(mixedmsg::kBadThreshold);
    if (ctx.maxIteration1 <= 0 && ctx.maxIteration2 <= 0) return refuse(mixedmsg::kBadIterations);
    ctx.family = family;
    ctx.link = link;
    ctx.intercept = family == "cox" || spec.lme_Control.flag("msScale");
    ctx.growScratch = growScratch;
    additive::AdditiveResult own;
    ctx.result = additiveResult ? additiveResult : &own;
    if (scratchStore) ctx.scratch = scratchStore;
    platform::StopScope running;
    platform::setMessage(mixedmsg::kFittingAdditive);
    const std::int64_t result = fitFromMatrix(ctx, data, roles, labels, dummyLabels, modelLabels, *outputResults);
    converged = result != 0 || ctx.result->converged;
    platform::clearMessage(converged ? mixedmsg::kFitDone : mixedmsg::kAdditiveNotConvergedStatus);
    if (result == additive::kFitStopped) return -1;  // the report says so; no failure to announce
    if (result != 0) {
        // A refusal has said why in its own alert; a fit that failed has said it in the report.
        if (!ctx.alerted) platform::alert(mixedmsg::kUnsuccessfulTitle, mixedmsg::kUnsuccessful);
        return -1;
    }
    return 0;
}

void Lme::glm_formula(std::string& status) {
    namespace el = effectlists;
    if (!el::checkSpecification(m_spec, status)) return;
    LmeModelStructure& spec = *m_spec;
    if (!m_transformed) {
        status = "YES";
        platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kMissingData);
        return;
    }
    if (!spec.fixed_Effects && spec.response.empty()) {
        status = "YES";
        platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kGlmFormula);
        return;
    }
    auto work = m_transformed->copy();
    InstancesDataset& data = *work;
    if (!el::appendSubsetRows(data, spec.subset, status)) return;
    const long n = data.numInstances();
    const std::vector<std::string> fixed = spec.fixed_Effects ? *spec.fixed_Effects : std::vector<std::string>{};
    const bool intercept = contains(fixed, el::kIntercept);
    const bool weightNamed =
        !spec.weights.empty() && spec.weights != "--Default Weight--" && spec.weights != kWeightsLabel;
    const bool hasDenominator = named(spec.denominator, "--No Denominator Variable--");
    const bool hasCensor = named(spec.censor, "--No Censor Variable--");
    // Nothing reaches the fitter that it cannot fit: rows to fit, and names that are columns (an unknown
    // name would make a column of missing values).
    std::vector<std::string> roleNames;
    if (weightNamed) roleNames.push_back(spec.weights);
    if (hasDenominator) roleNames.push_back(*spec.denominator);
    if (hasCensor) roleNames.push_back(*spec.censor);
    if (!el::checkRows(data, spec.response, status) || !el::checkNames(data, {&fixed, &roleNames}, status) ||
        !el::checkNumbers(data, {&fixed, &roleNames}, status))
        return;

    // The effect columns, one per fixed effect other than the constant, labelled in the same order (a
    // list holding only the constant makes no column).
    std::vector<std::vector<double>> columns;
    std::vector<std::string> labels = {spec.response};
    columns.emplace_back(static_cast<std::size_t>(n), Instance::MISSING_VALUE);
    for (long i = 0; i < n; ++i)
        if (data.classIndex() >= 0) columns[0][static_cast<std::size_t>(i)] = data.instance(i)->valueIndex(data.classIndex());
    spec.lme_Control.set("msScale", intercept);
    const bool spline = spec.m_Model && *spec.m_Model == kSplineModel;
    if (!spline && intercept) columns.emplace_back(static_cast<std::size_t>(n), 1.0);
    for (const auto& effect : fixed) {
        if (effect == el::kIntercept) continue;
        columns.push_back(columnOf(data, effect));
        labels.push_back(effect);
    }
    labels.emplace_back(kWeightsLabel);
    std::vector<double> weights(static_cast<std::size_t>(n));
    const auto weightValues = weightNamed ? columnOf(data, spec.weights) : std::vector<double>{};
    for (long i = 0; i < n; ++i)
        weights[static_cast<std::size_t>(i)] = weightNamed ? weightValues[static_cast<std::size_t>(i)] : data.instance(i)->weight();
    columns.push_back(weights);
    spec.weights = kWeightsLabel;
    if (hasDenominator) {
        labels.push_back(*spec.denominator);
        columns.push_back(columnOf(data, *spec.denominator));
    }
    if (hasCensor) {
        labels.push_back(*spec.censor);
        columns.push_back(columnOf(data, *spec.censor));
    }
    spec.m_Labels = makeTextList(labels);
    for (double w : weights)
        if (!(w > 0.0)) {
            status = "YES";
            platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kBadWeights);
            return;
        }
    spec.intercept = intercept;

    Matrix matrix(n, static_cast<long>(columns.size()));
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (long i = 0; i < n; ++i) matrix.set(i, static_cast<long>(j), columns[j][static_cast<std::size_t>(i)]);

    variablesDictionary = additive::RoleMap();
    std::vector<std::string> terms;
    const std::vector<std::string> nominal = nominalEffects.value_or(std::vector<std::string>{});
    for (const auto& label : labels) {
        additive::Role role;
        const auto eq = label.find('=');
        if (label == spec.response) {
            role = {"response", 0};
        } else if (hasDenominator && label == *spec.denominator) {
            role = {"denominator", 0};
        } else if (label == spec.weights) {
            role = {"weight", 0};
        } else if (hasCensor && label == *spec.censor) {
            role = {"censor", 0};
            spec.lme_Control.set("msScale", true);
        } else if ((eq != std::string::npos && contains(fixed, label.substr(0, eq))) || contains(nominal, label)) {
            role = {"factor", 1};
        } else {
            role = {"predictor", spec.smoothSpline != 0 ? spec.smoothSpline : 1};
        }
        if (role.mode == "factor" || role.mode == "predictor") terms.push_back(label);
        variablesDictionary.set(label, role);
    }
    modelLabels = terms;

    if (!spline) {
        // This run fits only the additive and linear models; the report of an earlier fit must not stand
        // for a model that was not fitted.
        *lmeStats->outputResults = fmt::sprintf(mixedmsg::kNotFittedHere, spec.m_Model.value_or(""));
        return;
    }
    lmeStats->lmeModel = m_spec;
    std::vector<std::string> termLabels = terms;
    // A refused, failed or stopped fit has said why (alert or report); the window is told through the status.
    if (lmeStats->getDimensions(matrix, variablesDictionary, labels, dummyLabels, termLabels) != 0) status = "YES";
    modelLabels = termLabels;
}

}  // namespace norvatek
