#include "classifiers/regression/MultinomialLogisticRegression.h"

#include "classifiers/regression/LinearRidgeRegression.h"
#include "classifiers/regression/OptimizationLogistic.h"
#include "classifiers/regression/OptionNumberText.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/NominalToBinary.h"
#include "filters/RemoveUseless.h"
#include "filters/ReplaceMissingValues.h"
#include "numerics/Cholesky.h"
#include "numerics/NumericsError.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include "platform/Index.h"

namespace norvatek {

namespace {

constexpr const char* kTitle = "Multinomial Logistic Regression";
constexpr const char* kReweight = "Sum of weights of instances less than 1, please reweight!";
// Without a limit the minimiser is restarted from its last point; this many restarts of 200 iterations
// end the search with the last point.
constexpr long kMaxRestarts = 50;
// The model text of a fit that ended before it converged (the iterations; then the limit -M).
constexpr const char* kStoppedAtLimit =
    "\nNot converged: the fit stopped after %ld iterations at its limit (-M %ld), short of the optimum. "
    "These coefficients are not the estimates; set -M -1 to fit until convergence.\n";
constexpr const char* kNotConverged =
    "\nNot converged: the fit stopped after %ld iterations without meeting its criterion, short of the "
    "optimum. These coefficients are not the estimates.\n";

// Up to this many parameters the Newton steps solve with the whole Hessian (one pass over the data);
// beyond, by conjugate gradients on its products, so that no parameters-by-parameters matrix is formed
// however many attributes there are.
constexpr std::size_t kWholeHessian = 400;

// d with H d = b by the Cholesky factor of the symmetric H (n by n, row-major); false when H is not n by n,
// holds a value that is not finite or is not positive definite.
bool choleskySolve(const std::vector<double>& H, std::size_t n, const std::vector<double>& b, std::vector<double>& d) {
    if (H.size() != n * n || b.size() != n || !std::all_of(H.begin(), H.end(), [](double h) { return std::isfinite(h); }))
        return false;
    const long size = static_cast<long>(n);
    zoridMatrix<double> matrix(size, size);
    for (long i = 0; i < size; ++i) std::copy_n(H.data() + i * size, n, matrix[i]);
    try {
        Cholesky factor(matrix);
        NumVector<double> right(size), x(size);
        std::copy(b.begin(), b.end(), right.data());
        factor.solve(right, x);
        d.assign(x.data(), x.data() + size);
    } catch (const NumericsError&) {
        return false;
    }
    return true;
}

// What the Newton steps after the minimiser did: how many they took, and whether they ended at the optimum.
struct Polish {
    long steps = 0;
    bool atOptimum = false;
};

// Newton steps from the point where the quasi-Newton minimiser stopped, until a step would move no parameter
// by more than 1e-8 of its standard error (the Newton decrement d'H d below 1e-16): the minimiser's
// tolerance leaves the coefficients short of the optimum in their 5th or 6th digit. On a class the data
// nearly separate, the minimiser stops where the objective is flat and far from the optimum of the ridge
// (-0.0673 for -0.0059): the steps go on there, up to a limit, and whether they got to the optimum (the
// gain the Newton step still promises, half the decrement, below 1e-10 of the objective) is said.
Polish newtonPolish(OptimizationLogistic& objective, std::vector<double>& theta) {
    const std::size_t P = theta.size();
    const auto dot = [](const std::vector<double>& a, const std::vector<double>& b) {
        double s = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
        return s;
    };
    double f = objective.objectiveFunction(theta);
    Polish polish;
    const auto promisesLittle = [&f](double decrement) {
        return decrement <= 1e-16 || decrement / 2 <= 1e-10 * std::max(1.0, std::fabs(f));
    };
    for (int round = 0; round < 200 && std::isfinite(f); ++round) {
        const std::vector<double> g = objective.evaluateGradient(theta);
        const std::vector<double>& probabilities = objective.rowProbabilities(theta);
        std::vector<double> d(P, 0.0), r(P), p(P);
        for (std::size_t i = 0; i < P; ++i) p[i] = r[i] = -g[i];
        double rr = dot(r, r);
        const double small = 1e-20 * rr;
        if (P <= kWholeHessian && choleskySolve(objective.hessian(probabilities), P, r, d)) rr = 0.0;
        for (std::size_t it = 0; it < std::min<std::size_t>(2 * P + 10, 500) && rr > small; ++it) {
            const std::vector<double> Hp = objective.hessianTimes(probabilities, p);
            const double pHp = dot(p, Hp);
            if (!(pHp > 0)) break;
            const double alpha = rr / pHp;
            for (std::size_t i = 0; i < P; ++i) {
                d[i] += alpha * p[i];
                r[i] -= alpha * Hp[i];
            }
            const double next = dot(r, r);
            for (std::size_t i = 0; i < P; ++i) p[i] = r[i] + next / rr * p[i];
            rr = next;
        }
        const double decrement = -dot(g, d);
        polish.atOptimum = !(decrement > 1e-16) || promisesLittle(decrement);
        if (!(decrement > 1e-16)) break;
        // Near the optimum the gain of a step is below the rounding of the objective.
        const double noise = 1e-13 * std::max(1.0, std::fabs(f));
        std::vector<double> x(P);
        double fx = NAN;
        bool moved = false;
        for (double t = 1; t > 1e-9 && !moved; t /= 2) {
            for (std::size_t i = 0; i < P; ++i) x[i] = theta[i] + t * d[i];
            fx = objective.objectiveFunction(x);
            moved = std::isfinite(fx) && fx <= f + noise;
        }
        if (!moved) break;
        theta = x;
        f = fx;
        ++polish.steps;
    }
    return polish;
}

// Whether converting nominal predictors and replacing missing values would leave every row as it is: every
// attribute but the class numeric, no value missing.
bool passesUnchanged(const InstancesDataset& data) {
    const long classIndex = data.classIndex();
    for (long a = 0; a < data.numAttributes(); ++a)
        if (a != classIndex && !data.attributeIndex(a)->isNumeric()) return false;
    for (const auto& row : data.enumerateInstances()) {
        if (row->numValues() != data.numAttributes()) return false;
        for (long a = 0; a < row->numValues(); ++a)
            if (a != classIndex && Instance::isMissingValue(row->valueIndex(a))) return false;
    }
    return true;
}

}  // namespace

MultinomialLogisticRegression::MultinomialLogisticRegression() = default;
MultinomialLogisticRegression::~MultinomialLogisticRegression() = default;

// ---- Training ----------------------------------------------------------------------------------------------

void MultinomialLogisticRegression::buildClassifier(InstancesDataset& data) {
    data.deleteWithMissingClass();
    buildClassifier(static_cast<const InstancesDataset&>(data));
}

void MultinomialLogisticRegression::buildClassifier(const InstancesDataset& given) {
    if (!takesClassOf(given, kNominalClass, kTitle)) {
        m_Par = Matrix();
        m_Data.reset();
        return;
    }
    // Rows of weight 0 count as rows removed (their 0 times an infinite log-probability was no number).
    const InstancesDataset& data = rowsToLearn(given);
    usableAttributes(data, kTitle);
    try {
        train(data);
    } catch (const OptimizationError& error) {
        // The fit failed: one alert, and the learner stays without a model.
        platform::alert(error.name(), error.what());
        m_Par = Matrix();
        m_Data.reset();
        setTrainingFailed(true);
    }
}

namespace {

bool usableKind(const AttributeProperties& attribute) {
    return attribute.isNumeric() || attribute.isNominal();
}

}  // namespace

void MultinomialLogisticRegression::train(const InstancesDataset& source) {
    // The filters make their own rows; the data are copied only to drop rows without a class.
    std::shared_ptr<InstancesDataset> kept;
    const InstancesDataset* data = &source;
    const auto& given = source.enumerateInstances();
    if (source.classIndex() < 0 ||
        std::any_of(given.begin(), given.end(), [](const auto& row) { return row->classIsMissing(); })) {
        kept = source.copy();
        kept->deleteWithMissingClass();
        data = kept.get();
    }
    if (!m_NominalToBinary) m_NominalToBinary = std::make_shared<NominalToBinary>();
    m_NominalToBinary->setInputFormat(*data);
    if (!m_ReplaceMissingValues) m_ReplaceMissingValues = std::make_shared<ReplaceMissingValues>();
    std::shared_ptr<InstancesDataset> prepared;
    if (const auto& rows = data->enumerateInstances(); passesUnchanged(*data)) {
        // Both filters would hand back every row as it is: they learn the format and the means, and the
        // prepared data is one copy of the rows, made together in one block.
        auto coded = m_NominalToBinary->getOutputFormat();
        if (!coded) return;
        m_NominalToBinary->batchFinished();
        m_ReplaceMissingValues->setInputFormat(*coded);
        m_structure = InstancesDataset::createFrom(*coded, 0);
        m_ReplaceMissingValues->learnFirstBatch(rows);
        m_ReplaceMissingValues->batchFinished();
        prepared = m_ReplaceMissingValues->getOutputFormat();
        if (!prepared) return;
        struct Block {
            std::vector<double> values;
            std::vector<Instance> rows;
        };
        auto block = std::make_shared<Block>();
        const std::size_t width = static_cast<std::size_t>(data->numAttributes());
        platform::assignHugePaged(block->values, rows.size() * width, 0.0);
        block->rows.reserve(rows.size());
        platform::adviseHugePages(block->rows.data(), rows.size() * sizeof(Instance));
        block->rows.resize(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::span<double> values(block->values.data() + r * width, width);
            const RowValues& source = rows[r]->toDoubleArray();
            std::copy(source.begin(), source.end(), values.begin());
            block->rows[r].instanceInBlock(rows[r]->weight(), values);
            prepared->addOwned(std::shared_ptr<Instance>(block, &block->rows[r]));
        }
    } else {
        auto coded = Filter::useFilter(*data, *m_NominalToBinary);
        if (!coded) return;
        coded->deleteWithMissingClass();
        m_ReplaceMissingValues->setInputFormat(*coded);
        m_structure = InstancesDataset::createFrom(*coded, 0);
        prepared = Filter::useFilter(*coded, *m_ReplaceMissingValues);
        if (!prepared) return;
    }
    if (m_RemoveUseless) {
        if (!m_AttFilter) m_AttFilter = std::make_shared<RemoveUseless>();
        m_AttFilter->setInputFormat(*prepared);
        prepared = Filter::useFilter(*prepared, *m_AttFilter);
        if (!prepared) return;
    }

    m_ClassIndex = prepared->classIndex();
    m_TransformedData = prepared;
    const long K = m_NumClasses = prepared->numClasses();
    const long A = prepared->numAttributes();
    const long P = m_NumPredictors = A - 1;
    const long n = prepared->numInstances();
    const long C = m_Intercept ? P + 1 : P;

    long key = 0;
    if (m_Intercept) m_HashAttributes[std::to_string(key++)] = "Intercept";
    for (long a = 0; a < A; ++a)
        if (a != m_ClassIndex) m_HashAttributes[std::to_string(key++)] = prepared->attributeIndex(a)->name();

    m_Par = Matrix(C, K > 1 ? K - 1 : 0);
    std::vector<double> S1(at(C), 0.0);
    std::vector<double> S2(at(C), 0.0);
    std::vector<double> N(at(std::max(K, 1L)), 0.0);
    std::vector<double> weights(at(n));
    std::vector<double> labels(at(n));
    double W = 0.0;
    if (getDebug()) platform::logMessage(platform::LogLevel::Info, "Extracting data...");
    const auto& rows = prepared->enumerateInstances();
    // The design column of each attribute (-1: the class).
    std::vector<long> columnOf(at(A), -1);
    for (long a = 0, c = m_Intercept ? 1 : 0; a < A; ++a)
        if (a != m_ClassIndex) columnOf[at(a)] = c++;
    // A string or relational attribute (its values are positions in a list) keeps its column, as 0 in every
    // row: its coefficient stays 0 and it plays no part.
    std::vector<bool> usable(at(A), true);
    for (long a = 0; a < A; ++a) usable[at(a)] = usableKind(*prepared->attributeIndex(a));
    // The sums of each predictor in units of a power of two near its largest magnitude: the mean and spread
    // come out the same, and the squares of values near 1e300 or 1e-300 stay numbers.
    // Row by row: every row is read once, as it lies in memory.
    std::vector<double> largest(at(C), 0.0);
    for (const auto& row : rows)
        for (long a = 0; a < A; ++a) {
            const long c = columnOf[at(a)];
            if (c < 0 || !usable[at(a)]) continue;
            if (const double x = std::fabs(row->valueIndex(a)); std::isfinite(x)) largest[at(c)] = std::max(largest[at(c)], x);
        }
    std::vector<double> unit(at(C), 1.0);
    for (long c = 0; c < C; ++c)
        if (largest[at(c)] > 0.0) unit[at(c)] = std::ldexp(1.0, std::ilogb(largest[at(c)]));
    for (long i = 0; i < n; ++i) {
        const auto& row = *rows[at(i)];
        labels[at(i)] = std::trunc(row.classValue());
        weights[at(i)] = row.weight();
        for (long a = 0; a < A; ++a) {
            const long c = columnOf[at(a)];
            if (c < 0) continue;
            const double x = usable[at(a)] ? row.valueIndex(a) / unit[at(c)] : 0.0;
            S1[at(c)] += weights[at(i)] * x;
        }
        const long y = static_cast<long>(labels[at(i)]);
        if (y >= 0 && y < K) N[at(y)] += 1.0;
        W += weights[at(i)];
    }
    // The design: the constant 1 first with an intercept, then the predictors in attribute order,
    // standardised as (x - mean) / sd where sd is not 0 when mean and sd are given.
    const auto fillDesign = [&](const std::vector<double>* mean, const std::vector<double>* sd) {
        Matrix design(n, C);
        for (long i = 0; i < n; ++i) {
            const auto& row = *rows[at(i)];
            double* out = design.A()[i];
            if (m_Intercept) out[0] = 1.0;
            for (long a = 0; a < A; ++a) {
                const long c = columnOf[at(a)];
                if (c < 0) continue;
                const double x = usable[at(a)] ? row.valueIndex(a) : 0.0;
                out[c] = sd && (*sd)[at(c)] != 0.0 ? (x - (*mean)[at(c)]) / (*sd)[at(c)] : x;
            }
        }
        return design;
    };
    if (n > 1 && W <= 1.0) {
        platform::alert(kTitle, kReweight);
        m_Data = fillDesign(nullptr, nullptr);
        return;
    }

    // The squares about the means, in a second pass over the rows: the sum of squares less the weight
    // times the squared mean loses the spread of a predictor far from 0 (an income counted from 1e11).
    for (long i = 0; i < n; ++i) {
        const auto& row = *rows[at(i)];
        for (long a = 0; a < A; ++a) {
            const long c = columnOf[at(a)];
            if (c < 0) continue;
            const double d = (usable[at(a)] ? row.valueIndex(a) / unit[at(c)] : 0.0) - S1[at(c)] / W;
            S2[at(c)] += weights[at(i)] * d * d;
        }
    }
    std::vector<double> mean(at(C), 0.0);
    std::vector<double> sd(at(C), 1.0);
    for (long c = m_Intercept ? 1 : 0; c < C; ++c) {
        const double m = S1[at(c)] / W;
        mean[at(c)] = m * unit[at(c)];
        sd[at(c)] = W > 1.0 ? std::sqrt(S2[at(c)] / (W - 1.0)) * unit[at(c)] : 0.0;
        // Without an intercept the predictors are scaled, not centred: a centring constant would have no
        // coefficient to go into.
        if (!m_Intercept) mean[at(c)] = 0.0;
    }
    if (getDebug()) {
        write("Descriptives...\n");
        for (long k = 0; k < K; ++k)
            write(platform::stringWithFormat(":..:%@\n", platform::stringWithFormat("%@ cases have class %ld\n Variable     Avg       SD    ",
                                                                                   Utilities::doubleToString(N[at(k)], 0), k)));
        for (long j = m_Intercept ? 1 : 0; j < C; ++j) {
            const std::string a = Utilities::doubleToString(static_cast<double>(j), 8, 4);
            const std::string b = Utilities::doubleToString(mean[at(j)], 10, 4);
            const std::string c = Utilities::doubleToString(sd[at(j)], 10, 4);
            write(a + b + c);
            write(a + " " + b + " " + c);
        }
    }
    Matrix design = fillDesign(&mean, &sd);
    if (getDebug()) write("\nIteration History...");

    m_Converged = true;
    m_Iterations = 0;
    if (K < 2) {
        // A single class leaves nothing to fit: every row gets that class.
        m_LL = 0.0;
        m_Data.reset();
        return;
    }
    const long count = C * (K - 1);
    std::vector<double> start(at(count), 0.0);
    if (m_Intercept) {
        for (long k = 0; k < K - 1; ++k) start[at(k * C)] = std::log(N[at(k)] + 1.0) - std::log(N[at(K - 1)] + 1.0);
    } else if (C > 0) {
        Matrix response;
        response.matrixArray(labels);
        const auto beta = regression(design, response, weights, m_Ridge)->getCoefficients();
        if (beta)
            for (long k = 0; k < K - 1; ++k)
                for (long c = 0; c < C; ++c) start[at(k * C + c)] = (*beta)[at(c)];
    }
    const Matrix bounds(2, count, std::numeric_limits<double>::quiet_NaN());

    OptimizationLogistic objective;
    objective.setM_ClassIndex(m_ClassIndex);
    objective.setM_NumClasses(K);
    objective.setM_NumPredictors(P);
    objective.setM_Data(std::move(design));
    objective.setM_Par(m_Par);
    objective.setM_Intercept(m_Intercept);
    objective.setM_Ridge(m_Ridge);
    objective.setDebug(getDebug());
    objective.setInstanceWeights(weights);
    objective.setClassLabels(labels);

    std::vector<double> theta;
    platform::setMessage("Logistic regression: fitting");
    std::int64_t iterations = 0;
    bool converged = false;
    if (m_MaxIts == -1) {
        auto result = objective.findArgmin(start, bounds);
        iterations += objective.getIterations();
        for (long restart = 1; (!result || result->empty()) && restart < kMaxRestarts; ++restart) {
            if (getDebug()) write("200 iterations finished, not enough!");
            platform::setMessage(platform::stringWithFormat("Logistic regression: %ld iterations", iterations));
            result = objective.findArgmin(objective.getVarbValues(), bounds);
            iterations += objective.getIterations();
        }
        if (result && !result->empty()) {
            if (getDebug()) write(" -------------<Converged>--------------");
            theta = *result;
            converged = true;
        } else {
            theta = objective.getVarbValues();
        }
    } else {
        objective.setMaxIteration(m_MaxIts);
        auto result = objective.findArgmin(start, bounds);
        iterations = objective.getIterations();
        converged = result && !result->empty();
        theta = converged ? *result : objective.getVarbValues();
    }
    // A converged fit is taken on to the optimum by Newton steps; the count shown is the total. A fit they do not
    // take to the optimum is short of it, and says so.
    if (converged) {
        const Polish polish = newtonPolish(objective, theta);
        iterations += polish.steps;
        converged = polish.atOptimum;
    }
    platform::setMessage(platform::stringWithFormat(converged ? "Logistic regression: converged after %ld iterations"
                                                              : "Logistic regression: stopped after %ld iterations "
                                                                "without converging",
                                                    iterations));
    m_Converged = converged;
    m_Iterations = static_cast<long>(iterations);
    m_LL = -objective.objectiveFunction(theta);
    m_Data.reset();

    for (long k = 0; k < K - 1; ++k) {
        if (m_Intercept) {
            m_Par.set(0, k, theta[at(k * C)]);
            for (long c = 1; c < C; ++c) {
                double b = theta[at(k * C + c)];
                if (sd[at(c)] != 0.0) {
                    b /= sd[at(c)];
                    m_Par.set(0, k, m_Par.get(0, k) - b * mean[at(c)]);
                }
                m_Par.set(c, k, b);
            }
        } else {
            for (long c = 0; c < C; ++c)
                m_Par.set(c, k, sd[at(c)] != 0.0 ? theta[at(k * C + c)] / sd[at(c)] : theta[at(k * C + c)]);
        }
    }
}

// ---- Prediction --------------------------------------------------------------------------------------------

std::shared_ptr<Instance> MultinomialLogisticRegression::prepare(const Instance& instance) const {
    if (!m_NominalToBinary || !m_ReplaceMissingValues) return nullptr;
    m_NominalToBinary->input(instance);
    m_NominalToBinary->batchFinished();
    auto row = m_NominalToBinary->output();
    if (!row) return nullptr;
    m_ReplaceMissingValues->input(*row);
    m_ReplaceMissingValues->batchFinished();
    row = m_ReplaceMissingValues->output();
    if (row && m_RemoveUseless && m_AttFilter) {
        m_AttFilter->input(*row);
        m_AttFilter->batchFinished();
        row = m_AttFilter->output();
    }
    return row;
}

std::optional<std::vector<double>> MultinomialLogisticRegression::distributionForInstance(const Instance& instance) {
    if (m_Par.getRowDimension() == 0 && m_NumClasses > 0) return std::vector<double>(at(m_NumClasses), 1.0 / static_cast<double>(m_NumClasses));
    const auto row = prepare(instance);
    if (!row) return std::nullopt;
    std::vector<double> design;
    if (m_Intercept) design.push_back(1.0);
    const InstancesDataset* header = row->dataset();
    for (long a = 0; a < row->numAttributes(); ++a)
        if (a != m_ClassIndex) {
            const bool leftOut = header && a < header->numAttributes() && !usableKind(*header->attributeIndex(a));
            design.push_back(leftOut ? 0.0 : row->valueIndex(a));
        }
    return evaluateProbability(design);
}

std::vector<double> MultinomialLogisticRegression::evaluateProbability(const std::vector<double>& design) const {
    const long K = m_NumClasses;
    std::vector<double> v(at(std::max(K, 0L)), 0.0);
    for (long k = 0; k + 1 < K; ++k)
        for (long c = 0; c < m_Par.getRowDimension() && c < static_cast<long>(design.size()); ++c)
            v[at(k)] += m_Par.get(c, k) * design[at(c)];
    std::vector<double> p(at(std::max(K, 0L)));
    for (long m = 0; m < K; ++m) {
        double s = std::exp(-v[at(m)]);
        for (long k = 0; k + 1 < K; ++k) s += std::exp(v[at(k)] - v[at(m)]);
        p[at(m)] = 1.0 / s;
    }
    return p;
}

// ---- Options -----------------------------------------------------------------------------------------------

std::vector<Option> MultinomialLogisticRegression::listOptions() const {
    return {Option("\tUse conjugate gradient descent rather than BFGS updates.", "C", 0, "-C"),
            Option("\tSet the ridge in the log-likelihood.", "R", 1, "-R <ridge>"),
            Option("\tSet the maximum number of iterations (default -1, until convergence).", "M", 1, "-M <number>")};
}

void MultinomialLogisticRegression::setOptions(std::vector<std::string>& options) {
    std::vector<std::string> own = options;
    // An entry beginning with "--" ends this learner's options.
    const auto end = std::find_if(own.begin(), own.end(), [](const std::string& e) { return e.rfind("--", 0) == 0; });
    own.erase(end, own.end());
    // Every value is read before any is set: a refused option leaves the learner as it was.
    const bool conjugateGradient = Utilities::getFlag("C", own);
    const double ridge = getNumberOption("R", own, 0.0, kAnyNumber.second).value_or(1e-8);
    // -1: until the fit converges.
    const long limit = getIntegerOption("M", own, -1, kAnyInteger.second).value_or(-1);
    setUseConjugateGradientDescent(conjugateGradient);
    setRidge(ridge);
    setMaxIts(limit);
    AbstractClassifier::setOptions(own);
    // The framework's own flags were read from its copy; they are no leftovers.
    Utilities::getFlag("output-debug-info", own);
    Utilities::getFlag("do-not-check-capabilities", own);
    Utilities::checkForRemainingOptions(own);
}

std::vector<std::string> MultinomialLogisticRegression::getOptions() const {
    std::vector<std::string> options;
    if (m_useConjugateGradientDescent) options.emplace_back("-C");
    options.push_back("-R " + optionNumberText(m_Ridge));
    options.push_back(platform::stringWithFormat("-M %ld", m_MaxIts));
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(option);
    return options;
}

std::string MultinomialLogisticRegression::globalInfo() const {
    return "Class for building and using a multinomial logistic regression model with a ridge estimator.\n\n"
           "If there are k classes for n instances with m attributes, the parameter matrix B to be calculated "
           "will be an m*(k-1) matrix.\n\nThe probability for class j with the exception of the last class is\n\n"
           "Pj(Xi) = exp(XiBj)/((sum[j=1..(k-1)]exp(Xi*Bj))+1) \n\nThe last class has probability\n\n"
           "1-(sum[j=1..(k-1)]Pj(Xi)) \n\t= 1/((sum[j=1..(k-1)]exp(Xi*Bj))+1)\n\nThe (negative) multinomial "
           "log-likelihood is thus: \n\nL = -sum[i=1..n]{\n\tsum[j=1..(k-1)](Yij * ln(Pj(Xi)))\n\t+(1 - "
           "(sum[j=1..(k-1)]Yij)) \n\t* ln(1 - sum[j=1..(k-1)]Pj(Xi))\n\t} + ridge * (B^2)\n\nIn order to find "
           "the matrix B for which L is minimised, a Quasi-Newton Method is used to search for the optimized "
           "values of the m*(k-1) variables.  Note that before we use the optimization procedure, we 'squeeze' "
           "the matrix B into a m*(k-1) vector.";
}

// ---- Model text ---------------------------------------------------------------------------------------------

std::optional<std::string> MultinomialLogisticRegression::toString() const {
    std::string text = platform::stringWithFormat("Logistic Regression with ridge parameter of %lf\n", m_Ridge);
    if (m_Par.getRowDimension() == 0 || m_Par.getColumnDimension() == 0) return text + ": No model built yet.";
    if (!m_Intercept) text += "Intercept was not selected and is set to 0.0\n";
    const long K = m_NumClasses;
    const long P = m_NumPredictors;
    const long first = m_Intercept ? 1 : 0;
    const long last = m_Intercept ? P : P - 1;
    const auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
    };
    const auto odds = [](double b) {
        const double e = std::exp(b);
        return e > 1e10 ? platform::stringWithFormat(" %lf", e) : Utilities::doubleToString(e, 12, 4);
    };
    const auto label = [this](long k) {
        if (m_structure && m_structure->classAttribute()) return m_structure->classAttribute()->value(k);
        return std::to_string(k);
    };
    long nameWidth = 9;
    if (m_structure)
        for (long a = 0; a < m_structure->numAttributes(); ++a)
            if (a != m_structure->classIndex())
                nameWidth = std::max(nameWidth, static_cast<long>(m_structure->attributeIndex(a)->name().size()));
    nameWidth += 2;
    long columnWidth = 5;
    for (long k = 0; k + 1 < K; ++k) {
        columnWidth = std::max(columnWidth, static_cast<long>(label(k).size()));
        for (long r = first; r <= last; ++r) {
            columnWidth = std::max(columnWidth, static_cast<long>(trim(Utilities::doubleToString(m_Par.get(r, k), 12, 4)).size()));
            columnWidth = std::max(columnWidth, static_cast<long>(trim(odds(m_Par.get(r, k))).size()));
        }
    }
    columnWidth += 2;
    const auto header = [&]() {
        std::string h = Utilities::padLeft(" ", nameWidth) + Utilities::padLeft("Class", columnWidth) + "\n" +
                        Utilities::padRight("Variable", nameWidth);
        for (long k = 0; k + 1 < K; ++k) h += Utilities::padLeft(label(k), columnWidth);
        h += "\n" + std::string(static_cast<std::size_t>(nameWidth + columnWidth * (K - 1)), '=') + "\n";
        return h;
    };
    const auto rowName = [this](long r) {
        const auto found = m_HashAttributes.find(std::to_string(r));
        return Utilities::fixStringLength(found == m_HashAttributes.end() ? std::string() : found->second, 12, false);
    };
    text += "\nCoefficients...\n" + header();
    for (long r = first; r <= last; ++r) {
        text += rowName(r);
        for (long k = 0; k + 1 < K; ++k) text += " " + Utilities::doubleToString(m_Par.get(r, k), 12, 4);
        text += "\n";
    }
    if (m_Intercept) {
        text += "Intercept ";
        for (long k = 0; k + 1 < K; ++k) text += " " + Utilities::doubleToString(m_Par.get(0, k), 10, 4);
    }
    text += "\n";
    text += "\nOdds Ratios...\n" + header();
    for (long r = first; r <= last; ++r) {
        text += rowName(r);
        for (long k = 0; k + 1 < K; ++k) {
            const double e = std::exp(m_Par.get(r, k));
            text += e > 1e10 ? platform::stringWithFormat(" %f", e) : " " + Utilities::doubleToString(e, 12, 4);
        }
        text += "\n";
    }
    text += platform::stringWithFormat("Log Likelihood: %lf \n", m_LL);
    // Coefficients that a limit stopped short of the optimum are not the estimates: the text says so.
    if (!m_Converged)
        text += m_MaxIts == -1 ? platform::stringWithFormat(kNotConverged, m_Iterations)
                               : platform::stringWithFormat(kStoppedAtLimit, m_Iterations, m_MaxIts);
    return text;
}

// ---- Keyed archive -----------------------------------------------------------------------------------------

void MultinomialLogisticRegression::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_NumPredictors, "NumPredictors");
    coder.encodeObject(m_NominalToBinary, "NominalToBinary");
    coder.encodeObject(m_ReplaceMissingValues, "ReplaceMissingValues");
    coder.encodeInt(m_ClassIndex, "ClassIndex");
    coder.encodeInt(m_NumClasses, "NumClasses");
    coder.encodeDouble(m_Ridge, "Ridge");
    if (m_Data) coder.encodeObject(&*m_Data, "Data");
    coder.encodeObject(m_AttFilter, "AttFilter");
    coder.encodeObject(&m_Par, "Par");
    Json names = Json::object();
    for (const auto& [key, name] : m_HashAttributes) names[key] = name;
    coder.encodeJson(names, "HashAttributes");
    coder.encodeObject(m_TransformedData, "TransformedDataset");
    coder.encodeBool(m_Intercept, "Intercept");
    coder.encodeBool(m_RemoveUseless, "RemoveUseless");
    // The header that the model text reads its names and labels from, the iteration limit and the
    // log-likelihood, so a copy prints and fits as the original does.
    coder.encodeObject(m_structure, "Structure");
    coder.encodeInt(m_MaxIts, "MaxIts");
    coder.encodeDouble(m_LL, "LogLikelihood");
    coder.encodeBool(m_Converged, "Converged");
    coder.encodeInt(m_Iterations, "Iterations");
}

void MultinomialLogisticRegression::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_NumPredictors = coder.decodeInt("NumPredictors");
    m_NominalToBinary = coder.decodeObjectOfClass<NominalToBinary>("NominalToBinary");
    m_ReplaceMissingValues = coder.decodeObjectOfClass<ReplaceMissingValues>("ReplaceMissingValues");
    m_ClassIndex = coder.decodeInt("ClassIndex");
    m_NumClasses = coder.decodeInt("NumClasses");
    if (coder.containsValueForKey("Ridge")) m_Ridge = coder.decodeDouble("Ridge");
    m_Data.reset();
    if (auto data = coder.decodeObjectOfClass<Matrix>("Data")) m_Data = *data;
    m_AttFilter = coder.decodeObjectOfClass<RemoveUseless>("AttFilter");
    if (auto par = coder.decodeObjectOfClass<Matrix>("Par")) m_Par = *par;
    m_HashAttributes.clear();
    if (coder.containsValueForKey("HashAttributes")) {
        const Json names = coder.decodeJson("HashAttributes");
        for (auto it = names.begin(); it != names.end(); ++it)
            if (it->is_string()) m_HashAttributes[it.key()] = it->get<std::string>();
    }
    m_TransformedData = coder.decodeObjectOfClass<InstancesDataset>("TransformedDataset");
    if (coder.containsValueForKey("Intercept")) m_Intercept = coder.decodeBool("Intercept");
    m_RemoveUseless = coder.decodeBool("RemoveUseless");
    m_structure = coder.decodeObjectOfClass<InstancesDataset>("Structure");
    if (coder.containsValueForKey("MaxIts")) m_MaxIts = coder.decodeInt("MaxIts");
    if (coder.containsValueForKey("LogLikelihood")) m_LL = coder.decodeDouble("LogLikelihood");
    m_Converged = !coder.containsValueForKey("Converged") || coder.decodeBool("Converged");
    m_Iterations = coder.containsValueForKey("Iterations") ? coder.decodeInt("Iterations") : 0;
    if (!m_TransformedData) return;
    // A trained model: its sizes are those of the data it was trained on, and its coefficients numbers with
    // a row for each predictor (and the intercept) and a column for each class but the last.
    using Coder = platform::KeyedUnarchiver;
    Coder::require(m_NumClasses == m_TransformedData->numClasses(), "NumClasses", "is not the number of the data's classes");
    Coder::require(m_ClassIndex == m_TransformedData->classIndex(), "ClassIndex", "is not the index of the data's class");
    Coder::require(m_NumPredictors == m_TransformedData->numAttributes() - 1, "NumPredictors",
                   "is not the number of the data's attributes besides the class");
    if (m_Par.getRowDimension() == 0) return;
    Coder::require(m_Par.getRowDimension() == (m_Intercept ? m_NumPredictors + 1 : m_NumPredictors) &&
                       m_Par.getColumnDimension() == std::max(m_NumClasses - 1, 0L),
                   "Par", "is not a coefficient for each predictor and class but the last");
    for (long r = 0; r < m_Par.getRowDimension(); ++r)
        for (long k = 0; k < m_Par.getColumnDimension(); ++k)
            Coder::require(std::isfinite(m_Par.get(r, k)), "Par", "holds a coefficient that is not a finite number");
}

}  // namespace norvatek
