/*
 * Trains and applies a boosted logistic model in which each iteration fits one simple linear
 * function per class. Training turns the class into a numeric column, picks the number of
 * iterations by a fixed count, an information criterion, cross-validation or the training error,
 * then refits that many on all the rows. The functions lie in one flat table, class by class, of
 * which the first m_numRegressions per class count. The matrices F and P carry the class scores
 * and probabilities from one iteration to the next. Prediction, the coefficient matrix and the
 * text are all derived from that table.
 */
#include "classifiers/regression/LogisticBase.h"

#include "classifiers/framework/Evaluation.h"
#include "classifiers/regression/RegressionMessages.h"
#include "data/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include "platform/Index.h"

namespace norvatek {

namespace {

// Starting point for the running minima of the searches and, negated, for the maximum in probs.
constexpr double kLargest = 3.4028234663852886e38;

// Called before the work of each iteration. A stop request leaves the training as an exception,
// which the loops here do not catch. The message comes with every tenth call and counts from 1:
// iteration 0 shows as 1, iteration 10 as 11.
void pollStop(long iteration) {
    if (platform::pollStopRequest()) throw platform::StopRequestedError();
    if (iteration % 10 == 0) platform::setMessage(platform::stringWithFormat("LogitBoost: iteration %ld", iteration + 1));
}

}  // namespace

LogisticBase::LogisticBase() = default;
LogisticBase::~LogisticBase() = default;

// Selects how buildClassifier finds the number of iterations. It also switches the information
// criterion off and clears m_numParameters, so a caller that wants the criterion has to set it
// after this call.
void LogisticBase::logisticBase(long fixedNumIterations, bool useCrossValidation, bool errorOnProbabilities) {
    m_fixedNumIterations = fixedNumIterations;
    m_useCrossValidation = useCrossValidation;
    m_errorOnProbabilities = errorOnProbabilities;
    m_maxIterations = 500;
    m_useAIC = false;
    m_numParameters = 0.0;
}

// ---- Data ----------------------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> LogisticBase::getNumericData(const InstancesDataset& data) {
    auto numeric = InstancesDataset::createFrom(data, data.numInstances());
    const long c = numeric->classIndex();
    // The class is unset before its column is deleted, and the numeric column goes in at the same
    // position. The other attributes thus keep their indices, on which the fitted functions rely.
    numeric->setClassIndex(-1);
    numeric->deleteAttributeAt(c);
    numeric->insertAttributeAt(*AttributeProperties::numeric("pseudo class"), c);
    numeric->setClassIndex(c);
    // The rows bring their class index along as the number in the new column; columnsOf reads it
    // back from there.
    for (long i = 0; i < data.numInstances(); ++i) numeric->add(*data.instance(i));
    return numeric;
}

// Turns the rows into one array per attribute, values[attribute][row], once per training set, so
// that the fits of the many iterations need not go through the instances again.
LogisticBase::Columns LogisticBase::columnsOf(const InstancesDataset& data) {
    Columns columns;
    const long n = data.numInstances();
    const long A = data.numAttributes();
    columns.rows = n;
    columns.values.assign(at(A), std::vector<double>(at(n)));
    columns.weights.resize(at(n));
    columns.classes.resize(at(n));
    for (long i = 0; i < n; ++i) {
        const auto& row = *data.instance(i);
        for (long k = 0; k < A; ++k) columns.values[at(k)][at(i)] = row.valueIndex(k);
        columns.weights[at(i)] = row.weight();
        const double y = row.classValue();
        // A NaN is the one value unequal to itself: a missing class becomes -1, and errorOf passes
        // over such rows.
        columns.classes[at(i)] = y == y ? static_cast<long>(y) : -1;
    }
    return columns;
}

// One indicator per class: class 1 of 3 gives the row 0, 1, 0. A missing class equals no index, so
// its row is all zeros.
Matrix LogisticBase::getYs(const InstancesDataset& data) const {
    Matrix Y(data.numInstances(), m_numClasses);
    for (long i = 0; i < data.numInstances(); ++i)
        for (long j = 0; j < m_numClasses; ++j)
            Y.set(i, j, data.instance(i)->classValue() == static_cast<double>(j) ? 1.0 : 0.0);
    return Y;
}

// Creates a separate function object for each place; filling the table with copies of one pointer
// would make all places share one fit. With 3 classes and 500 iterations there are 1500, and class
// 2, iteration 10 lies at 2 * 500 + 10 = 1010.
LogisticBase::Table LogisticBase::startRegressions() const {
    Table table(at(m_numClasses * iterationsPerClass()));
    for (auto& function : table) {
        function = std::make_shared<SimpleLinearRegressionModels>();
        function->setSuppressErrorMessage(true);
    }
    return table;
}

// The table holds shared pointers, so copying the vector would still share the functions. Adding
// each model to a fresh function gives a table that can be fitted without touching the source.
LogisticBase::Table LogisticBase::copyRegressions(const Table& table) const {
    Table copy = startRegressions();
    for (std::size_t i = 0; i < copy.size() && i < table.size(); ++i) copy[i]->addModel(*table[i]);
    return copy;
}

const SimpleLinearRegressionModels& LogisticBase::regression(long j, long i) const {
    return *m_regressions[at(j * m_tableIterations + i)];
}

// ---- F values and probabilities ---------------------------------------------------------------------------

std::vector<double> LogisticBase::probs(const std::vector<double>& values) {
    // Subtracting the largest value before exp changes no probability but keeps the exponents at
    // or below 0. Scores 1000 and 1000 would overflow; shifted they give 1 and 1, hence 0.5 each.
    // Scores 2 and 0 give 1 and 0.135, hence 0.88 and 0.12.
    double top = -kLargest;
    for (double v : values)
        if (v > top) top = v;
    std::vector<double> e(values.size());
    double sum = 0.0;
    for (std::size_t k = 0; k < values.size(); ++k) sum += e[k] = std::exp(values[k] - top);
    Utilities::normalize(e, sum);
    return e;
}

// In each iteration the outputs of the classes are centred on their mean and scaled by (J - 1) /
// J. For three classes with outputs 1, 2 and 6 the mean is 3, and the scores gain -1.33, -0.67 and
// 2. addIteration must use the same formula, or training and prediction would disagree.
std::vector<double> LogisticBase::getFsInst(const Instance& instance) const {
    const long J = m_numClasses;
    std::vector<double> F(at(J), 0.0);
    std::vector<double> f(at(J));
    for (long i = 0; i < m_numRegressions; ++i) {
        double mean = 0.0;
        for (long j = 0; j < J; ++j) mean += f[at(j)] = m_regressions[at(j * m_tableIterations + i)]->classifyInstance(instance);
        mean /= static_cast<double>(J);
        for (long j = 0; j < J; ++j) F[at(j)] += (f[at(j)] - mean) * static_cast<double>(J - 1) / static_cast<double>(J);
    }
    return F;
}

Matrix LogisticBase::getFs(const InstancesDataset& data) const {
    Matrix F(data.numInstances(), m_numClasses);
    for (long i = 0; i < data.numInstances(); ++i) {
        const auto values = getFsInst(*data.instance(i));
        for (long j = 0; j < m_numClasses; ++j) F.set(i, j, values[at(j)]);
    }
    return F;
}

Matrix LogisticBase::getProbs(const Matrix& F) const {
    Matrix P(F.getRowDimension(), F.getColumnDimension());
    std::vector<double> row(at(F.getColumnDimension()));
    for (long i = 0; i < F.getRowDimension(); ++i) {
        for (long j = 0; j < F.getColumnDimension(); ++j) row[at(j)] = F.get(i, j);
        const auto p = probs(row);
        for (long j = 0; j < F.getColumnDimension(); ++j) P.set(i, j, p[at(j)]);
    }
    return P;
}

// The response that the next function is fitted to, limited to Z_MAX either way because it grows
// without bound as p nears the wrong end. For p = 0.25 and actual 1 it is 4; for p = 0.75 and
// actual 0 it is -4. With p from 0 to 1 and a positive Z_MAX it is not 0, which performIteration
// needs, as it divides by it.
double LogisticBase::getZ(double actual, double p) const {
    if (actual == 1.0) return std::min(1.0 / p, Z_MAX);
    return std::max(-1.0 / (1.0 - p), -Z_MAX);
}

// Sums over the true class of each row. A row with a missing class has no 1 in Y and adds nothing;
// instance weights do not enter.
double LogisticBase::negativeLogLikelihood(const Matrix& Y, const Matrix& P) const {
    double sum = 0.0;
    for (long i = 0; i < Y.getRowDimension(); ++i)
        for (long j = 0; j < m_numClasses; ++j)
            if (Y.get(i, j) == 1.0) sum -= std::log(P.get(i, j));
    return sum;
}

// Adds the step of iteration t alone, so the scores need not be summed again over all earlier
// iterations. It must run exactly once per iteration and matrix.
void LogisticBase::addIteration(long t, const Columns& rows, Matrix& F) const {
    const long J = m_numClasses;
    std::vector<double> f(at(J));
    for (long i = 0; i < rows.rows; ++i) {
        double mean = 0.0;
        for (long j = 0; j < J; ++j) {
            const auto& function = *m_regressions[at(j * m_tableIterations + t)];
            // A function that found no useful attribute has no column to read, so it is given 0.
            const double x = function.foundUsefulAttribute() ? rows.values[at(function.getAttributeIndex())][at(i)] : 0.0;
            mean += f[at(j)] = function.predictValue(x);
        }
        mean /= static_cast<double>(J);
        for (long j = 0; j < J; ++j) F.set(i, j, F.get(i, j) + static_cast<double>(J - 1) * (f[at(j)] - mean) / static_cast<double>(J));
    }
}

// ---- One iteration ------------------------------------------------------------------------------------------

bool LogisticBase::performIteration(long iteration, const Matrix& Y, Matrix& F, Matrix& P,
                                    const InstancesDataset& numeric) {
    return performIteration(iteration, Y, F, P, columnsOf(numeric));
}

// One boosting step for all classes. The fits all use the P from before the step; F and P change
// only once each class has its function. On false both are unchanged, and the functions already
// fitted for this iteration stay outside m_numRegressions.
bool LogisticBase::performIteration(long iteration, const Matrix& Y, Matrix& F, Matrix& P, const Columns& numeric) {
    const long J = m_numClasses;
    const long n = numeric.rows;
    std::vector<double> z(at(n));
    std::vector<double> w(at(n));
    for (long j = 0; j < J; ++j) {
        double S = 0.0;
        for (long i = 0; i < n; ++i) {
            const double p = P.get(i, j);
            const double y = Y.get(i, j);
            z[at(i)] = getZ(y, p);
            // Where z is not limited, this is the instance weight times p(1 - p): for y = 1 and p
            // = 0.25, 0.75 / 4 = 0.1875. The difference y - p and z have the same sign, so the
            // weight does not turn negative.
            w[at(i)] = numeric.weights[at(i)] * (y - p) / z[at(i)];
            S += w[at(i)];
        }
        std::vector<long> kept;
        const std::vector<long>* rows = nullptr;
        // If all the weights are 0 there is nothing to share out or scale, and the divisions below
        // would give no numbers; the fit then gets the rows as they are.
        if (S > 0.0) {
            // Trimming walks the sort order from its end and keeps rows until they hold 1 -
            // m_weightTrimBeta of the total weight. With a beta of 0.1 and shares met as 0.5, 0.3,
            // 0.15 and 0.05, the first three are kept, since 0.8 is below 0.9 and 0.95 is not.
            if (m_weightTrimBeta > 0.0) {
                const std::vector<long> order = Utilities::sort(w);
                double share = 0.0;
                for (long r = n - 1; r >= 0 && share < 1.0 - m_weightTrimBeta; --r) {
                    kept.push_back(order[at(r)]);
                    share += w[at(order[at(r)])] / S;
                }
                rows = &kept;
            }
            // Scales the weights in use so that they sum to the number of rows in use: four rows
            // with a sum of 2 are each doubled. Trimmed rows keep their old weight, as the fit is
            // told to pass over them.
            double sum = 0.0;
            const long count = rows ? static_cast<long>(rows->size()) : n;
            for (long r = 0; r < count; ++r) sum += w[at(rows ? (*rows)[at(r)] : r)];
            for (long r = 0; r < count; ++r) w[at(rows ? (*rows)[at(r)] : r)] *= static_cast<double>(count) / sum;
        }
        auto& function = *m_regressions[at(j * m_tableIterations + iteration)];
        function.fit(*m_numericDataHeader, numeric.values, z, w, rows);
        // One class without a useful attribute ends the whole step, because the centring in
        // addIteration needs an output from every class.
        if (!function.foundUsefulAttribute()) return false;
    }
    addIteration(iteration, numeric, F);
    std::vector<double> row(at(J));
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < J; ++j) row[at(j)] = F.get(i, j);
        const auto p = probs(row);
        for (long j = 0; j < J; ++j) P.set(i, j, p[at(j)]);
    }
    return true;
}

// ---- Training ----------------------------------------------------------------------------------------------

void LogisticBase::buildClassifier(const InstancesDataset& data) {
    // The old model is cleared before the data is checked, so a refused training leaves a
    // classifier that predicts nothing and not one that still answers from earlier data.
    m_numClasses = 0;
    m_numRegressions = 0;
    m_regressions.clear();
    m_numericDataHeader.reset();
    if (!takesClassOf(data, kNominalClass, regressionmsg::kLogisticRegressionError)) return;
    m_train = data.copy();
    m_numClasses = m_train->numClasses();
    // The row length of the table has to be set before any function is looked up, and the number
    // of classes before the table is made.
    m_tableIterations = iterationsPerClass();
    m_regressions = startRegressions();
    m_numRegressions = 0;
    m_numericData = getNumericData(*m_train);
    // A header without rows is kept apart from the training data, since prediction needs it after
    // cleanup has dropped the rows.
    m_numericDataHeader = InstancesDataset::createFrom(*m_numericData, 0);
    if (m_fixedNumIterations > 0) {
        // A class of one value leaves nothing to boost: every row is that value (a boosting step divided by
        // the probability of the others, 0, and its intercepts were no numbers).
        performBoosting(m_numClasses > 1 ? m_fixedNumIterations : 0);
    } else if (m_useAIC) {
        performBoostingInfCriterion();
    } else if (m_useCrossValidation) {
        // The folds that choose the number of iterations need a row each: with fewer rows there is no
        // choice to make and no model (a model of no iterations was kept and saved as a fit).
        if (m_train->numInstances() < m_numFoldsBoosting) {
            // Back to the state of a refused training, for the class count and the table are
            // already set by now.
            m_regressions.clear();
            m_numRegressions = 0;
            m_numClasses = 0;
            m_numericDataHeader.reset();
            cleanup();
            failTraining(datamsg::kErrorInTheData, datamsg::kMoreFoldsThanInstances);
            return;
        }
        performBoostingCV();
    } else {
        performBoosting();
    }
    cleanup();
}

namespace {

// The probabilities that go with scores of zero: 0.25 each for four classes. Zero classes would
// divide by 0 and get 0.
Matrix uniform(long rows, long classes) {
    return Matrix(rows, classes, classes > 0 ? 1.0 / static_cast<double>(classes) : 0.0);
}

}  // namespace

// Fits the given number of iterations on all the training rows, starting from scores of zero. It
// may end sooner, and m_numRegressions then counts just the completed ones. The count must not
// exceed the iterations per class of the table.
void LogisticBase::performBoosting(long iterations) {
    const Columns train = columnsOf(*m_numericData);
    const Matrix Y = getYs(*m_train);
    Matrix F(train.rows, m_numClasses);
    Matrix P = uniform(train.rows, m_numClasses);
    long done = 0;
    for (long t = 0; t < iterations; ++t) {
        pollStop(t);
        if (!performIteration(t, Y, F, P, train)) break;
        ++done;
    }
    m_numRegressions = done;
}

// Weighted average over the rows that have a class. On probabilities, p = 0.7, 0.3 with actual
// class 0 gives (0.3 + 0.3) / 2 = 0.3; otherwise a row counts as fully right or fully wrong. The
// strict comparison lets the first class win a tie, so scores of zero predict class 0.
double LogisticBase::errorOf(const Columns& rows, const Matrix& F, bool onProbabilities) const {
    const long J = m_numClasses;
    double withClass = 0.0;
    double error = 0.0;
    std::vector<double> row(at(J));
    for (long i = 0; i < rows.rows; ++i) {
        const long actual = rows.classes[at(i)];
        if (actual < 0) continue;
        const double w = rows.weights[at(i)];
        for (long j = 0; j < J; ++j) row[at(j)] = F.get(i, j);
        const auto p = probs(row);
        withClass += w;
        if (onProbabilities) {
            double absSum = 0.0;
            for (long j = 0; j < J; ++j) absSum += std::fabs(p[at(j)] - (j == actual ? 1.0 : 0.0));
            error += w * absSum / static_cast<double>(J);
        } else {
            // The first class of largest probability, as the evaluation predicts.
            long predicted = -1;
            double best = 0.0;
            for (long j = 0; j < J; ++j)
                if (p[at(j)] > best) {
                    best = p[at(j)];
                    predicted = j;
                }
            if (predicted >= 0 && predicted != actual) error += w;
        }
    }
    return error / withClass;
}

// Boosts until the limit, a failed step or too long a run without improvement, and returns the
// number of completed iterations. The error after t iterations is added to E[t]; the caller fills
// E[0], the error of the empty model.
long LogisticBase::greedySearch(const Columns& train, const Matrix& Y, Matrix& F, Matrix& P, const Columns& measured,
                                Matrix& measuredF, bool onProbabilities, std::vector<double>& E, long limit) {
    // When the errors are measured on the training rows, both references name one matrix.
    // performIteration has then already added the step, and adding it again would count it twice.
    const bool sameRows = &measuredF == &F;
    long t = 0;
    long u = 0;
    double best = kLargest;
    while (t < limit) {
        pollStop(t);
        if (!performIteration(t, Y, F, P, train)) break;
        if (!sameRows) addIteration(t, measured, measuredF);
        ++t;
        m_numRegressions = t;
        E[at(t)] += errorOf(measured, measuredF, onProbabilities);
        // Tested before the new error is compared. With m_heuristicStop = 2 and the best error at
        // iteration 5, iterations 6, 7 and 8 raise u to 3, and the loop ends after iteration 9.
        if (u > m_heuristicStop) break;
        // In cross-validation E[t] already holds the errors of the earlier folds, so the best is
        // judged on the running sum and not on this fold alone.
        if (E[at(t)] < best) {
            best = E[at(t)];
            u = 0;
        } else {
            ++u;
        }
    }
    return t;
}

void LogisticBase::performBoosting() {
    const Columns train = columnsOf(*m_numericData);
    const Matrix Y = getYs(*m_train);
    Matrix F(train.rows, m_numClasses);
    Matrix P = uniform(train.rows, m_numClasses);
    // One place more than the iterations, because index 0 stands for the model without any.
    std::vector<double> E(at(m_maxIterations + 1), 0.0);
    // The training-set way always measures the error rate.
    E[0] = errorOf(train, F, false);
    const long done = greedySearch(train, Y, F, P, train, F, false, E, m_maxIterations);
    const long best = getBestIteration(E, done);
    m_numRegressions = 0;
    // The search went past the best iteration, so the final fit starts again on new, unfitted
    // functions.
    m_regressions = startRegressions();
    performBoosting(best);
}

void LogisticBase::performBoostingCV() {
    long limit = m_maxIterations;
    // Stratifying rearranges the rows, so it works on a copy and m_train stays as it is for the
    // final fit.
    auto all = m_train->copy();
    all->stratify(m_numFoldsBoosting);
    std::vector<double> E(at(m_maxIterations + 1), 0.0);
    // Shares its functions with m_regressions, but each fold replaces m_regressions with copies
    // before fitting. The backup thus stays unfitted and can serve the final fit.
    const Table backup = m_regressions;
    for (long fold = 0; fold < m_numFoldsBoosting; ++fold) {
        const auto train = all->trainCV(m_numFoldsBoosting, fold);
        const auto test = all->testCV(m_numFoldsBoosting, fold);
        if (!train || !test) break;
        m_numRegressions = 0;
        m_regressions = copyRegressions(backup);
        const Columns trainRows = columnsOf(*getNumericData(*train));
        const Columns testRows = columnsOf(*getNumericData(*test));
        const Matrix Y = getYs(*train);
        Matrix F(trainRows.rows, m_numClasses);
        Matrix P = uniform(trainRows.rows, m_numClasses);
        Matrix testF(testRows.rows, m_numClasses);
        E[0] += errorOf(testRows, testF, m_errorOnProbabilities);
        const long done = greedySearch(trainRows, Y, F, P, testRows, testF, m_errorOnProbabilities, E, limit);
        // Each later fold runs at most as far as the shortest one so far, so that E up to the
        // limit sums over all the folds run. If the folds stop at 120 and then 80, entries 81 to
        // 120 lack the second fold and are not considered.
        limit = std::min(limit, done);
    }
    const long best = getBestIteration(E, limit);
    m_numRegressions = 0;
    m_regressions = backup;
    performBoosting(best);
}

// Like the search on the training error, but it weighs the fit against the number of iterations,
// so no separate test rows are needed.
void LogisticBase::performBoostingInfCriterion() {
    const Columns train = columnsOf(*m_numericData);
    const Matrix Y = getYs(*m_train);
    Matrix F(train.rows, m_numClasses);
    Matrix P = uniform(train.rows, m_numClasses);
    long t = 0;
    long u = 0;
    long best = 0;
    double smallest = kLargest;
    while (t < m_maxIterations) {
        pollStop(t);
        if (!performIteration(t, Y, F, P, train)) break;
        ++t;
        m_numRegressions = t;
        const double l = negativeLogLikelihood(Y, P);
        if (u > m_heuristicStop) break;
        // Lower is better. Ten iterations, 2 further parameters and a negative log-likelihood of
        // 50 give 2 * 12 + 100 = 124; another iteration pays off only if it lowers the likelihood
        // term by more than 1.
        const double criterion = 2.0 * (static_cast<double>(t) + m_numParameters) + 2.0 * l;
        ++u;
        if (criterion < smallest) {
            u = 0;
            best = t;
        }
        smallest = std::min(smallest, criterion);
    }
    m_numRegressions = 0;
    m_regressions = startRegressions();
    performBoosting(best);
}

long LogisticBase::getBestIteration(const std::vector<double>& errors, long maxIteration) {
    long best = 0;
    double error = errors.empty() ? 0.0 : errors[0];
    for (long i = 1; i <= maxIteration && at(i) < errors.size(); ++i)
        if (errors[at(i)] < error) {
            error = errors[at(i)];
            best = i;
        }
    return best;
}

double LogisticBase::getErrorRate(const InstancesDataset& data) {
    Evaluation evaluation;
    evaluation.evaluation(data);
    evaluation.evaluateModelClassifier(*this, data, nullptr);
    return evaluation.errorRate();
}

double LogisticBase::getMeanAbsoluteError(const InstancesDataset& data) {
    Evaluation evaluation;
    evaluation.evaluation(data);
    evaluation.evaluateModelClassifier(*this, data, nullptr);
    return evaluation.meanAbsoluteError();
}

// The training data shrinks to its header and is not dropped, because initWithCoder checks the
// number of classes against it.
void LogisticBase::cleanup() {
    m_train = m_train ? InstancesDataset::createFrom(*m_train, 0) : nullptr;
    m_numericData.reset();
}

// ---- Prediction, coefficients and text ----------------------------------------------------------------------

std::optional<std::vector<double>> LogisticBase::distributionForInstance(const Instance& instance) {
    // Nothing is returned before a training has succeeded. The header is attached to a copy of the
    // row, so the caller's instance keeps its own dataset.
    if (m_numClasses <= 0 || !m_numericDataHeader) return std::nullopt;
    auto row = instance.copy();
    row->setDataset(m_numericDataHeader.get());
    return probs(getFsInst(*row));
}

// Sums the functions of each class into one linear formula: column 0 is the intercept, column k +
// 1 the slope of attribute k. For three classes, slopes 0.6 and 0.3 on one attribute give 0.9 * 2
// / 3 = 0.6. The centring is left out; it shifts all classes by the same amount and changes no
// probability.
Matrix LogisticBase::getCoefficientMatrix() const {
    const long J = m_numClasses;
    const long A = m_numericDataHeader ? m_numericDataHeader->numAttributes() : 0;
    Matrix C(J, A + 1);
    for (long j = 0; j < J; ++j)
        for (long i = 0; i < m_numRegressions; ++i) {
            const auto& function = regression(j, i);
            C.set(j, 0, C.get(j, 0) + function.getIntercept());
            if (function.foundUsefulAttribute())
                C.set(j, function.getAttributeIndex() + 1, C.get(j, function.getAttributeIndex() + 1) + function.getSlope());
        }
    const double factor = J > 0 ? static_cast<double>(J - 1) / static_cast<double>(J) : 0.0;
    for (long j = 0; j < J; ++j)
        for (long k = 0; k <= A; ++k) C.set(j, k, C.get(j, k) * factor);
    return C;
}

// Each place holds the attribute's own index if the class uses it and -1 if not; toString and
// percentAttributesUsed test for the -1.
Matrix LogisticBase::getUsedAttributes() const {
    const Matrix C = getCoefficientMatrix();
    const long J = C.getRowDimension();
    const long A = C.getColumnDimension() - 1;
    Matrix U(J, std::max(A, 0L));
    // An attribute no iteration chose has the coefficient 0 exactly; a chosen one of large values has a
    // coefficient that is small but not 0 (below 1e-8 for values of 1e10), and is used.
    for (long j = 0; j < J; ++j)
        for (long k = 0; k < A; ++k) U.set(j, k, C.get(j, k + 1) == 0.0 ? -1.0 : static_cast<double>(k));
    return U;
}

// An attribute counts once however many classes use it. The class column is left out of the total:
// 5 columns with 2 used give 2 / 4, or 50 percent. Fewer than 2 columns would leave nothing to
// divide by.
double LogisticBase::percentAttributesUsed() const {
    const Matrix U = getUsedAttributes();
    const long A = U.getColumnDimension();
    if (A < 2) return 0.0;
    long used = 0;
    for (long k = 0; k < A; ++k) {
        bool any = false;
        for (long j = 0; j < U.getRowDimension(); ++j) any = any || U.get(j, k) != -1.0;
        if (any) ++used;
    }
    return static_cast<double>(used) / static_cast<double>(A - 1) * 100.0;
}

std::optional<std::string> LogisticBase::toString() const {
    const Matrix C = getCoefficientMatrix();
    const Matrix U = getUsedAttributes();
    std::string text;
    for (long j = 0; j < m_numClasses; ++j) {
        text += platform::stringWithFormat("\nClass %ld :\n", j);
        text += platform::stringWithFormat("%@ + \n", Utilities::doubleToString(C.get(j, 0), 4, 2));
        // Without a header the matrix of used attributes has no columns, so this list stays empty
        // and the header is not dereferenced below.
        std::vector<long> terms;
        for (long k = 0; k < U.getColumnDimension(); ++k)
            if (U.get(j, k) != -1.0) terms.push_back(static_cast<long>(U.get(j, k)));
        for (std::size_t t = 0; t < terms.size(); ++t) {
            text += platform::stringWithFormat("[%@]", m_numericDataHeader->attributeIndex(terms[t])->name());
            text += platform::stringWithFormat(" * %@", Utilities::doubleToString(C.get(j, terms[t] + 1), 4, 2));
            if (t + 1 < terms.size()) text += " +";
            text += "\n";
        }
    }
    return text;
}

// ---- Keyed archive -----------------------------------------------------------------------------------------

void LogisticBase::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_numericDataHeader, "NumericDataHeader");
    coder.encodeObject(m_numericData, "NumericData");
    coder.encodeObject(m_train, "Train");
    coder.encodeBool(m_useCrossValidation, "UseCrossValidation");
    coder.encodeBool(m_errorOnProbabilities, "ErrorOnProbabilities");
    coder.encodeInt(m_fixedNumIterations, "FixedNumIterations");
    coder.encodeInt(m_heuristicStop, "HeuristicStop");
    coder.encodeInt(m_numRegressions, "NumRegressions");
    coder.encodeInt(m_maxIterations, "MaxIterations");
    // The whole table is written, including functions beyond m_numRegressions, since the reader
    // checks its full size.
    coder.encodeObjects(m_regressions, "Regressions");
    coder.encodeInt(m_numClasses, "NumClasses");
    coder.encodeBool(m_useAIC, "UseAIC");
    coder.encodeDouble(m_weightTrimBeta, "WeightTrimBeta");
    coder.encodeDouble(m_numParameters, "NumParameters");
    coder.encodeDouble(Z_MAX, "ZMAX");
    coder.encodeInt(m_numFoldsBoosting, "NumFoldBoosting");
    // The table's iterations per class (a fixed count can exceed the maximum).
    coder.encodeInt(m_tableIterations, "TableIterations");
}

void LogisticBase::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_numericDataHeader = coder.decodeObjectOfClass<InstancesDataset>("NumericDataHeader");
    m_numericData = coder.decodeObjectOfClass<InstancesDataset>("NumericData");
    m_train = coder.decodeObjectOfClass<InstancesDataset>("Train");
    m_useCrossValidation = coder.decodeBool("UseCrossValidation");
    m_errorOnProbabilities = coder.decodeBool("ErrorOnProbabilities");
    m_fixedNumIterations = coder.decodeInt("FixedNumIterations");
    m_heuristicStop = coder.decodeInt("HeuristicStop");
    // Held in a local until the table has been decoded and checked; the member is set at the very
    // end.
    const auto numRegressions = coder.decodeIntInRange("NumRegressions", 0, INT32_MAX);
    m_maxIterations = coder.decodeInt("MaxIterations");
    m_regressions = coder.decodeObjects<SimpleLinearRegressionModels>("Regressions");
    // One function per class and iteration, each there: prediction sums the first NumRegressions of each
    // class's row of the table.
    m_numClasses = coder.decodeIntInRange("NumClasses", 0, INT32_MAX);
    if (m_train)
        platform::KeyedUnarchiver::require(m_numClasses == m_train->numClasses(), "NumClasses",
                                           "is not the number of the training data's classes");
    m_useAIC = coder.decodeBool("UseAIC");
    m_weightTrimBeta = coder.decodeDouble("WeightTrimBeta");
    m_numParameters = coder.decodeDouble("NumParameters");
    if (coder.containsValueForKey("ZMAX")) Z_MAX = coder.decodeDouble("ZMAX");
    if (coder.containsValueForKey("NumFoldBoosting")) m_numFoldsBoosting = coder.decodeInt("NumFoldBoosting");
    // Without the TableIterations key the row length follows from the table: 1500 functions for 3
    // classes make 500. A table that does not divide evenly fails the next check: 10 functions for
    // 3 classes give 3, and 3 * 3 is not 10.
    const auto functions = static_cast<std::int64_t>(m_regressions.size());
    m_tableIterations = coder.containsValueForKey("TableIterations")
                            ? coder.decodeIntInRange("TableIterations", 0, INT32_MAX)
                            : (m_numClasses > 0 ? functions / m_numClasses : 0);
    platform::KeyedUnarchiver::require(
        m_numClasses * m_tableIterations == functions &&
            std::ranges::none_of(m_regressions, [](const auto& r) { return !r; }),
        "Regressions", "is not one function for each class and iteration");
    // Prediction indexes the table up to this count without a test of its own, so a larger count
    // would read into the next class's functions or past the end.
    platform::KeyedUnarchiver::require(numRegressions <= m_tableIterations, "NumRegressions",
                                       "is more than the iterations of the table of functions");
    m_numRegressions = numRegressions;
}

}  // namespace norvatek
