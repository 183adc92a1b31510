#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/AbstractOutput.h"
#include "classifiers/framework/Drawable.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/Messages.h"
#include "classifiers/framework/ThresholdCurve.h"
#include "data/DataErrors.h"
#include "data/core/InstancesDataset.h"
#include "data/core/LabelOrder.h"
#include "data/core/Utilities.h"
#include "data/io/DataSourcesConverters.h"
#include "data/options/OptionValues.h"
#include "data/options/Range.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/ThreadGenerator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

namespace norvatek {

using namespace classifiermsg;
using platform::stringWithFormat;

namespace {

// The run ends after its alert.
struct RunEnded {};

[[noreturn]] void endRun(const char* title, const std::string& text) {
    platform::alert(title, text);
    throw RunEnded{};
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Which attribute is the class: a 1-based index given (by the dataset or -c), "last", or the header's own.
struct ClassRule {
    long given = 0;  // 1-based; 0 when none was given
    bool last = false;

    void apply(InstancesDataset& header) const {
        if (given > 0) {
            header.setClassIndex(given - 1);
        } else if (header.classIndex() < 0 || last) {
            header.setClassIndex(header.numAttributes() - 1);
        }
    }
};

std::shared_ptr<DataSourcesConverters> sourceOver(std::shared_ptr<InstancesDataset> data) {
    auto source = std::make_shared<DataSourcesConverters>();
    source->dataSourceInstances(std::move(data));
    return source;
}

// True when the class takes fewer than two values in the part.
bool classTooUniform(const InstancesDataset& part) {
    return part.classIndex() < 0 || part.attributeStats(part.classIndex()).distinctCount() < 2;
}

// ---- Reading the options and the data -------------------------------------------------------------------

// What the options and the data ask of a run, read and checked before anything is trained.
struct DriverPlan {
    std::vector<std::string> hidden;  // the metrics the reports leave out
    ClassRule classRule;
    bool noCV = false, hasTrain = false, hasTest = false, printPredictions = false;
    bool classDetails = false, noModelText = false, noTrainingEvaluation = false, complexity = false;
    bool marginsOnly = false, graphOnly = false, printDistribution = false;
    bool foldsGiven = false;
    long folds = 2, splitPercentage = -1;
    // The seed of the run's own generator (-s): the split and the folds draw from it alone, so a learner or
    // filter that draws, or reseeds the process-wide generator, while it trains changes neither.
    std::uint64_t seed = 1;
    std::optional<std::string> modelFile, testFile, thresholdFile, thresholdLabel;
    std::optional<Range> attributeRange;
    std::shared_ptr<DataSourcesConverters> trainSource, testSource;
    std::shared_ptr<InstancesDataset> header, testHeader;
    std::shared_ptr<CostMatrix> costs;
};

// The metric names of -disable, separated by commas.
std::vector<std::string> hiddenMetrics(std::vector<std::string>& opts) {
    std::vector<std::string> hidden;
    if (const auto disable = Utilities::getOption("disable", opts)) {
        std::string_view rest = *disable;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            hidden.push_back(std::string(rest.substr(0, comma)));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return hidden;
}

void refuseXmlModel(const std::vector<std::string>& opts) {
    std::vector<std::string> probe = opts;
    const auto model = Utilities::getOption("l", probe);
    if (model && endsWith(lower(*model), ".xml")) endRun(kEvaluationError, kXmlNotSupported);
}

ClassRule classRuleOption(const std::string& option) {
    if (option == "first") return ClassRule{1, false};
    if (option == "last") return ClassRule{0, true};
    return ClassRule{integerOptionValue("c", option, 1, std::numeric_limits<long>::max()), false};
}

// Where the rows come from (the training rows given, a test file, a saved model), which attribute is the
// class, the folds and the seed; a run without training rows or test rows to evaluate is refused.
void readSources(DriverPlan& plan, const std::shared_ptr<InstancesDataset>& data,
                 std::vector<std::string>& opts) {
    plan.noCV = Utilities::getFlag("no-cv", opts);
    const auto classOption = Utilities::getOption("c", opts);
    plan.modelFile = Utilities::getOption("l", opts);
    Utilities::getOption("d", opts);
    plan.testFile = Utilities::getOption("T", opts);
    const auto foldsOption = getIntegerOption("x", opts, 0, Evaluation::kMaxFolds);
    plan.foldsGiven = foldsOption.has_value();
    if (foldsOption) plan.folds = *foldsOption;
    // The seed fixes the shuffles of the split and the folds (1 when none is given).
    if (const auto seed =
            getIntegerOption("s", opts, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()))
        plan.seed = static_cast<std::uint64_t>(*seed);

    if (data && plan.modelFile && !plan.testFile) endRun(kEvaluationError, kTrainAndModelFile);
    if (!data && !plan.modelFile) endRun(kEvaluationError, kNoTrainingNoModel);
    if (!data && plan.modelFile && !plan.testFile) endRun(kEvaluationError, kNoTrainingNoTest);
    if (classOption) plan.classRule = classRuleOption(*classOption);
}

void openSources(DriverPlan& plan, const std::shared_ptr<InstancesDataset>& data) {
    if (data) {
        plan.hasTrain = true;
        // The dataset's own class wins over -c.
        if (data->classIndex() >= 0) plan.classRule = ClassRule{data->classIndex() + 1, false};
        plan.trainSource = sourceOver(data);
    }
    if (plan.testFile) {
        plan.testSource = std::make_shared<DataSourcesConverters>();
        plan.testSource->dataSource(*plan.testFile);
        plan.hasTest = true;
    }
    if (plan.modelFile) {
        const std::string name = lower(*plan.modelFile);
        if (endsWith(name, ".gz") || endsWith(name, ".koml")) endRun(kEvaluationError, kCsvOptionsOnly);
    }
}

// The training rows must hold one that a learner can learn from and an evaluation can count (a class value,
// a weight other than 0): otherwise the run ends before anything is split, trained or counted, naming the
// data and why. A model of nothing would print statistics of nothing ("Total Number of Observations or
// Entities 0.0000").
void refuseDataWithoutUsableRows(const DriverPlan& plan, const InstancesDataset& data) {
    auto header = InstancesDataset::createFrom(data, 0);
    plan.classRule.apply(*header);
    const long classIndex = header->classIndex();
    if (data.numInstances() == 0)
        endRun(kEvaluationError, stringWithFormat(kNoRowsToEvaluate, data.relationName()));
    if (classIndex < 0 || classIndex >= data.numAttributes()) return;  // refused with the header
    bool classed = false;
    for (const auto& row : data.enumerateInstances()) {
        if (row->isMissing(classIndex)) continue;
        if (row->weight() != 0.0) return;
        classed = true;
    }
    if (!classed)
        endRun(kEvaluationError,
               stringWithFormat(kClassMissingInEveryRow, header->attributeIndex(classIndex)->name(),
                                data.relationName()));
    endRun(kEvaluationError, stringWithFormat(kEveryClassedRowWeighsZero, data.relationName()));
}

long splitPercentageOption(const std::string& option) {
    const double percentage =
        numberOptionValue("split-percentage", option, std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::max());
    if (!(percentage >= 1 && percentage < 100)) endRun(kEvaluationError, kSplitOutOfRange);
    return static_cast<long>(percentage);
}

// The training and test parts of a split. The caller's rows stay as they are: the split shuffles a copy, and
// shuffles again (ten tries in all) while a part holds fewer than two classes.
void splitRows(DriverPlan& plan, const InstancesDataset& data, bool preserveOrder) {
    platform::random::ThreadGenerator draws(plan.seed);
    auto rows = std::make_shared<InstancesDataset>();
    rows->instances(data);
    plan.classRule.apply(*rows);
    if (!preserveOrder) rows->randomize();
    const long n = rows->numInstances();
    const long trainSize = n * plan.splitPercentage / 100;
    std::shared_ptr<InstancesDataset> trainPart, testPart;
    for (int attempt = 1;; ++attempt) {
        trainPart = std::make_shared<InstancesDataset>();
        trainPart->instances(*rows, 0, trainSize);
        testPart = std::make_shared<InstancesDataset>();
        testPart->instances(*rows, trainSize, n - trainSize);
        if (attempt >= 10 || (!classTooUniform(*trainPart) && !classTooUniform(*testPart))) break;
        platform::alert(kEvaluationWarning, kSplitNotSuccessful);
        rows->randomize();
    }
    plan.trainSource = sourceOver(trainPart);
    plan.testSource = sourceOver(testPart);
    plan.testHeader = plan.testSource->getStructure();
    plan.classRule.apply(*plan.testHeader);
    plan.hasTest = true;
}

// The header of the test rows: of the test file, or of the part of the training rows a split sets aside.
void readTestHeader(DriverPlan& plan, const std::shared_ptr<InstancesDataset>& data,
                    std::vector<std::string>& opts) {
    if (plan.testSource) {
        plan.testHeader = plan.testSource->getStructure();
        if (!plan.testHeader) endRun(kEvaluationError, stringWithFormat(kTestFileUnreadable, *plan.testFile));
        plan.classRule.apply(*plan.testHeader);
        return;
    }
    const auto split = Utilities::getOption("split-percentage", opts);
    if (split && plan.foldsGiven) endRun(kEvaluationError, kSplitWithCrossValidation);
    if (split) plan.splitPercentage = splitPercentageOption(*split);
    const bool preserveOrder = Utilities::getFlag("preserve-order", opts);
    if (preserveOrder && !split) endRun(kEvaluationError, kSplitMissing);
    if (split && data) splitRows(plan, *data, preserveOrder);
}

// A test file whose header is the training rows' but for the order of the labels of its nominal columns (a
// delimited text file numbers them as its rows first show them) is read in the training header's label order;
// a label the training rows do not have is refused by name. False when the headers differ otherwise.
bool readTestInTrainingLabelOrder(DriverPlan& plan) {
    if (!plan.testFile || !plan.testSource) return false;
    plan.testSource->reset();
    const auto rows = plan.testSource->getDataSet();
    if (!rows) return false;
    plan.classRule.apply(*rows);
    const auto reading = readInLabelOrderOf(*plan.header, *rows);
    if (!reading.rows) return false;
    if (!reading.unseen.empty())
        endRun(kEvaluationError, stringWithFormat(kTestLabelUnseen, reading.unseen.front().attribute,
                                                  reading.unseen.front().label));
    plan.testSource = sourceOver(reading.rows);
    plan.testHeader = plan.testSource->getStructure();
    plan.classRule.apply(*plan.testHeader);
    return true;
}

// The header every evaluation reads: the training rows', which the test rows must match, or the test rows'.
void settleHeader(DriverPlan& plan) {
    if (plan.hasTrain) {
        plan.header = plan.trainSource->getStructure();
        plan.classRule.apply(*plan.header);
        if (plan.hasTest && !plan.header->equalHeaders(*plan.testHeader) && !readTestInTrainingLabelOrder(plan))
            endRun(kEvaluationError, kTrainTestIncompatible);
    } else {
        plan.header = plan.testHeader;
    }
    if (!plan.header) endRun(kEvaluationError, kNoTemplate);
}

void readCostFile(DriverPlan& plan, Evaluation& driver, std::vector<std::string>& opts) {
    if (const auto costFile = Utilities::getOption("m", opts); costFile && !costFile->empty()) {
        // The triple form names cells by class index and needs the size of the matrix: the class count of
        // the header every evaluation reads (the driver's own evaluation knows no data yet).
        plan.costs = driver.handleCostOption(*costFile, plan.header->numClasses());
        if (!plan.costs) throw RunEnded{};  // the file could not be read: no run with other costs
    }
}

// What the report shows: details, model text, margins, the graph, the predictions and where they go.
void readOutputOptions(DriverPlan& plan, std::vector<std::string>& opts) {
    plan.classDetails = Utilities::getFlag("i", opts);
    plan.noModelText = Utilities::getFlag("o", opts);
    plan.noTrainingEvaluation = Utilities::getFlag("v", opts);
    plan.complexity = Utilities::getFlag("k", opts);
    plan.marginsOnly = Utilities::getFlag("r", opts);
    plan.graphOnly = Utilities::getFlag("g", opts);
    Utilities::getOption("z", opts);
    plan.printDistribution = Utilities::getFlag("distribution", opts);
    plan.thresholdFile = Utilities::getOption("threshold-file", opts);
    plan.thresholdLabel = Utilities::getOption("threshold-label", opts);
    Utilities::getFlag("force-batch-training", opts);
    const auto classifications = Utilities::getOption("classifications", opts);
    const auto predictions = Utilities::getOption("p", opts);
    if (classifications) {
        const auto output = AbstractOutput::fromCommandline(*classifications);
        if (!output) endRun(kModelingEvaluationError, stringWithFormat(kOutputClassFailed, *classifications));
        output->setHeader(*plan.header);
        plan.noModelText = true;
    }
    if (predictions) {
        plan.noModelText = true;
        plan.printPredictions = true;
        if (*predictions != "0") plan.attributeRange = Range(*predictions);
    }
    if (plan.printDistribution && !predictions) endRun(kEvaluationErrorLower, kCannotPrintDistribution);
}

void refuseImpossibleRun(const DriverPlan& plan, const InstancesDataset* data) {
    if (plan.complexity && !plan.hasTrain) endRun(kEvaluationError, kComplexityNeedsTraining);
    // Cross-validation needs a fold count the training rows can be split into; refused before training.
    if (!plan.testSource && !plan.noCV && plan.hasTrain) {
        if (plan.folds < 2) endRun("Error in the data", "Number of folds must be at least 2!");
        if (plan.folds > data->numInstances())
            endRun("Error in the data", "Can't have more folds than instances!");
    }
}

DriverPlan planRun(Evaluation& driver, const std::shared_ptr<InstancesDataset>& data,
                   std::vector<std::string>& opts) {
    DriverPlan plan;
    try {
        plan.hidden = hiddenMetrics(opts);
        refuseXmlModel(opts);
        readSources(plan, data, opts);
        openSources(plan, data);
        if (data) refuseDataWithoutUsableRows(plan, *data);
        readTestHeader(plan, data, opts);
        settleHeader(plan);
        readCostFile(plan, driver, opts);
        readOutputOptions(plan, opts);
        refuseImpossibleRun(plan, data.get());
        Utilities::checkForRemainingOptions(opts);
        if (plan.modelFile) Utilities::checkForRemainingOptions(opts);
    } catch (const OptionValueError&) {
        throw RunEnded{};  // the option's own alert has said why
    } catch (const NorvatekError& error) {
        endRun(kModelingEvaluationError, stringWithFormat(kUnableToPrintPredictions, error.what()));
    }
    return plan;
}

// ---- Training, evaluating, testing ---------------------------------------------------------------------

// One run of the plan: the evaluation on the training rows, the one on the test rows or the folds, and the
// report they write.
class DriverRun {
public:
    DriverRun(const DriverPlan& plan, AbstractClassifier& classifier)
        : m_plan(plan),
          m_classifier(classifier),
          m_classIndex(plan.header->classIndex()),
          m_headerCopy(InstancesDataset::createFrom(*plan.header, 0)),
          m_nominal(m_headerCopy->classAttribute() && m_headerCopy->classAttribute()->isNominal()) {}

    // False when the data refuses the cost matrix.
    bool prepareEvaluations() {
        for (Evaluation* evaluation : {&m_training, &m_test}) {
            evaluation->evaluation(*m_headerCopy, m_plan.costs);
            evaluation->setDiscardPredictions(false);
            evaluation->dontDisplayMetrics(m_plan.hidden);
        }
        if (m_plan.costs && !m_training.m_CostMatrix()) return false;
        if (!m_plan.hasTrain) m_test.useNoPriors();
        return true;
    }

    void train() {
        if (m_plan.hasTrain) m_trainData = m_plan.trainSource->getDataSet(m_classIndex);
        if (m_plan.modelFile || !m_trainData) return;
        m_training.setPriors(*m_trainData);
        m_test.setPriors(*m_trainData);
        platform::setMessage("Training the model...");
        const auto start = std::chrono::steady_clock::now();
        if (!AbstractClassifier::trainForReport(m_classifier, *m_trainData)) throw RunEnded{};
        m_trainTime = secondsSince(start);
    }

    void writeModelText() {
        if (!m_plan.noModelText && !m_plan.marginsOnly)
            report += stringWithFormat("\n%@\n", m_classifier.toString().value_or(""));
        if (m_plan.costs && !m_plan.marginsOnly)
            report += "\n=== Evaluation Cost Matrix ===\n\n" + m_plan.costs->toString();
    }

    // The predictions on the training rows (without cross-validation or test rows) or on the test rows.
    void listPredictions() {
        if (!m_plan.printPredictions) return;
        const Range* range = m_plan.attributeRange ? &*m_plan.attributeRange : nullptr;
        if (m_plan.noCV && !m_plan.testSource) {
            m_predictionText =
                "\n=== Predictions on training data ===\n\n" +
                Evaluation::printClassifications(m_classifier, m_headerCopy.get(), m_plan.trainSource.get(),
                                                 m_classIndex, range, m_plan.printDistribution);
            return;
        }
        m_predictionText = "\n=== Predictions on test data ===\n\n";
        if (m_plan.testSource)
            *m_predictionText +=
                Evaluation::printClassifications(m_classifier, m_headerCopy.get(), m_plan.testSource.get(),
                                                 m_classIndex, range, m_plan.printDistribution);
    }

    // The margins when only they are asked for; otherwise nothing, the training summary in the report.
    std::optional<std::string> evaluateOnTrainingData() {
        if (!m_trainData || m_plan.noTrainingEvaluation) return std::nullopt;
        platform::setMessage("Evaluating the model on the training data...");
        const auto start = std::chrono::steady_clock::now();
        if ((m_plan.hasTest || m_plan.noCV) && !m_plan.costs) {
            long n = 0;
            for (const auto& row : m_trainData->enumerateInstances()) {
                if (n++ % 1000 == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
                m_training.evaluateModelOnceClassifier(m_classifier, *row);
            }
        } else {
            // Titled, so that these lines are not taken for the test rows' that may follow.
            report += "\n=== Predictions on training data ===\n\n";
            m_training.evaluateModelClassifier(m_classifier, *m_trainData, &report);
        }
        const double testTime = secondsSince(start);
        if (m_plan.marginsOnly) return m_training.toCumulativeMarginDistributionString().value_or("");
        writeTrainingSummary(testTime);
        return std::nullopt;
    }

    void writeEstimationStatistics() {
        if (!m_nominal) {
            const auto coefficients = m_classifier.getCoefficients();
            const long rows = m_trainData ? m_trainData->numInstances() : 0;
            const long parameters = coefficients ? static_cast<long>(coefficients->size()) : 0;
            if (coefficients && m_trainData) refuseWhatNoFitAnswers(parameters);
            report += m_training.anovaTable(rows, parameters);
        }
        report += stringWithFormat("Estimation Statistics for: %@\n%@\n\n", m_classifier.className(),
                                   m_classifier.toString().value_or(""));
    }

    // A model of coefficients on no more rows than it has coefficients leaves nothing to measure its error
    // by, and a class that does not vary leaves nothing to explain: the run ends with the reason instead of
    // a table of "NA", infinite or meaningless figures.
    void refuseWhatNoFitAnswers(long parameters) const {
        const InstancesDataset& data = *m_trainData;
        const long classIndex = data.classIndex();
        long rows = 0;
        std::optional<double> first;
        bool varies = false;
        for (const auto& row : data.enumerateInstances()) {
            const double value = row->valueIndex(classIndex);
            if (std::isnan(value) || !(row->weight() > 0)) continue;
            ++rows;
            if (!first) first = value;
            varies = varies || value != *first;
        }
        if (rows <= parameters)
            endRun(kEvaluationError,
                   stringWithFormat(rows == parameters ? kObsEqualCoefficients : kFewerObsThanCoefficients,
                                    rows, parameters));
        if (first && !varies)
            endRun(kEvaluationError, stringWithFormat(kClassDoesNotVary, data.classAttribute()->name(),
                                                      stringWithFormat("%g", *first)));
    }

    void testOrCrossValidate(const AbstractClassifier& untrained) {
        if (m_plan.testSource) {
            evaluateOnTestRows();
            m_tested = true;
        } else if (!m_plan.noCV && m_trainData) {
            crossValidate(untrained);
            m_tested = true;
        }
    }

    void writeTestDetails() {
        if (m_tested) writeDetails(m_test);
        if (m_predictionText) {
            report += "\n ";
            report += *m_predictionText;
        }
    }

    // The threshold curve of the test predictions for the class value named (the first by default).
    void writeThresholdCurve() {
        if (!m_plan.thresholdFile || !m_nominal) return;
        long classValue = 0;
        if (m_plan.thresholdLabel) {
            classValue = m_headerCopy->classAttribute()->indexOfValue(*m_plan.thresholdLabel);
            if (classValue < 0)
                endRun(kEvaluationError, stringWithFormat(kClassLabelUnknown, *m_plan.thresholdLabel));
        }
        const auto predictions = m_test.predictions();
        const auto curve = predictions ? ThresholdCurve::getCurve(*predictions, classValue) : nullptr;
        if (curve) DataSourcesConverters().write(*m_plan.thresholdFile, curve);
    }

    std::string report;

private:
    bool split() const { return m_plan.splitPercentage > 0; }

    // Every evaluation of the run gives its summary whether or not its rows are listed: a listing alone
    // leaves the user to work the figures out from its lines. Only the per-class details and the confusion
    // matrix of a nominal class are left out beside a listing, which gives each row's outcome.
    void writeDetails(const Evaluation& evaluation) {
        if (!m_nominal || m_plan.printPredictions) return;
        if (m_plan.classDetails) report += "\n\n" + evaluation.toClassDetailsString();
        report += "\n\n" + evaluation.toMatrixString();
    }

    void writeTrainingSummary(double testTime) {
        report += stringWithFormat("\nTime taken to build model: %@ seconds",
                                   Utilities::doubleToString(m_trainTime, 2));
        report += split() ? "\nTime taken to test model on training split: "
                          : "\nTime taken to test model on training data: ";
        report += stringWithFormat("%@ seconds", Utilities::doubleToString(testTime, 2));
        report += m_training
                      .toSummaryString(split() ? "\n\n=== Error on training split ===\n"
                                               : "\n\n=== Error on training data ===\n",
                                       m_plan.complexity)
                      .value_or("");
        writeDetails(m_training);
    }

    void evaluateOnTestRows() {
        platform::setMessage("Evaluating the model on the test data...");
        auto& source = *m_plan.testSource;
        source.reset();
        const auto structure = source.getStructure(m_classIndex);
        long n = 0;
        while (source.hasMoreElements()) {
            if (n++ % 1000 == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
            const auto row = source.nextElement(*structure);
            if (!row) break;
            m_test.evaluateModelOnceAndRecordPrediction(m_classifier, *row);
        }
        report += "\n\n" + m_test
                               .toSummaryString(split() ? "\n\n=== Error on test split ===\n"
                                                        : "\n\n=== Error on test data ===\n",
                                                m_plan.complexity)
                               .value_or("");
    }

    void crossValidate(const AbstractClassifier& untrained) {
        const auto learner = AbstractClassifier::makeCopy(untrained);
        // The folds are drawn from the seed alone, whatever the training before them drew.
        platform::random::ThreadGenerator draws(m_plan.seed);
        if (m_plan.printPredictions) {
            // The listing ends the report (nothing else is added after it): the folds write their lines
            // straight into it instead of into a text of their own that would be copied there.
            m_predictionText.reset();
            const std::size_t listing = report.size();
            report += "\n \n=== Predictions under cross-validation ===\n\n";
            if (!m_test.crossValidateModel(*learner, *m_trainData, m_plan.folds, &report)) throw RunEnded{};
            // The folds' figures stand before their listing, where they stand in a run without one.
            report.insert(listing, crossValidationSummary());
            return;
        }
        if (!m_test.crossValidateModel(*learner, *m_trainData, m_plan.folds, nullptr)) throw RunEnded{};
        report += crossValidationSummary();
    }

    std::string crossValidationSummary() const {
        return m_test
            .toSummaryString(m_nominal ? "\n\n\n=== Stratified Cross-Validation ===\n"
                                       : "\n\n\n=== Cross-Validation ===\n",
                             m_plan.complexity)
            .value_or("");
    }

    const DriverPlan& m_plan;
    AbstractClassifier& m_classifier;
    const long m_classIndex;
    const std::shared_ptr<InstancesDataset> m_headerCopy;
    const bool m_nominal;
    Evaluation m_training, m_test;
    std::shared_ptr<InstancesDataset> m_trainData;
    std::optional<std::string> m_predictionText;
    double m_trainTime = 0.0;
    bool m_tested = false;
};

}  // namespace

std::shared_ptr<CostMatrix> Evaluation::handleCostOption(const std::string& fileName, long numClasses) {
    if (fileName.empty()) return nullptr;
    const auto text = platform::readTextFile(fileName);
    if (!text) {
        platform::alert(kEvaluationError, stringWithFormat(kCostFileUnreadable, fileName));
        return nullptr;
    }
    // The matrix form begins with a line of two numbers (rows and columns); the triple form's lines hold
    // three numbers each and need the class count for the size. A file neither reads as is refused: costs
    // the file does not give are never replaced by defaults.
    auto costs = std::make_shared<CostMatrix>();
    bool read = false;
    bool seen = false;
    for (std::string_view rest = *text; !rest.empty() && !seen;) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t comment = line.find('%');
        if (comment != std::string_view::npos) line = line.substr(0, comment);
        long fields = 0;
        bool inField = false;
        for (char c : line) {
            const bool separator = std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';';
            if (!separator && !inField) ++fields;
            inField = !separator;
        }
        if (fields == 0) continue;
        seen = true;
        if (fields == 3) {
            costs->costMatrix(numClasses);
            read = costs->readOldFormat(*text);
        } else {
            read = costs->costMatrixString(*text);
        }
    }
    if (!seen) read = costs->costMatrixString(*text);
    if (!read) {
        platform::alert(kEvaluationError, stringWithFormat(kCostFileRefused, fileName));
        return nullptr;
    }
    return costs;
}

std::string Evaluation::makeOptionString(const AbstractClassifier& /*classifier*/) {
    return "\n\nGeneral options:\n\n\n Please check the manual for all the general options";
}

std::string Evaluation::getGlobalInfo(const AbstractClassifier& classifier) {
    return classifier.toString().value_or("");
}

std::string Evaluation::anovaTable(long numTrainingRows, long numCoefficients) const {
    const double n = static_cast<double>(numTrainingRows);
    const double q = static_cast<double>(numCoefficients);
    const double p = q - 1;
    const CentredSums centred = centredSums(m_WithClass_);
    const double sst = std::ldexp(centred.actual, 2 * centred.unitActual);
    const double sse = m_SumSqrErr_.value();
    const double ssr = sst - sse;
    // The share of the total the errors leave, from the sums in their units: the sums themselves overflow or
    // vanish for a class beyond 1e154 or below 1e-154, where the share, the determination and F are numbers.
    const double unexplained = m_SumSqrErr_.over(centred.actual, centred.unitActual);
    // A figure that is no number (the determination of a class that does not vary) prints as NA.
    const auto number = [](double v) {
        return std::isnan(v) ? Utilities::padLeft("NA", 12) : Utilities::doubleToString(v, 12, 4);
    };
    const auto label = [](const char* text) { return Utilities::padLeft(text, 10); };
    // A fit that is not least squares (least median of squares) can leave squared errors above the total:
    // then no part of the total is explained, and the regression row and the determination say "NA"
    // instead of a negative sum of squares and F.
    const bool explained = !(unexplained > 1 + 1e-9);  // rounding aside; no share (a class that never varies) is NA
    std::string text = "\n\nANOVA Table\n";
    for (const char* heading : {"Source\t", "df\t", "SS\t", "MS\t", "F\n"})
        text += stringWithFormat(" %20s", label(heading));
    text += stringWithFormat(" %20s", label("\nRegression\t"));
    if (p > 0) {
        const double msr = ssr / p;
        text += stringWithFormat("%20s   ", number(p));
        for (double v : {ssr, msr, (1 - unexplained) / unexplained * (n - p - 1) / p})
            text += stringWithFormat("%20s   ", explained ? number(v) : Utilities::padLeft("NA", 12));
    }
    text += stringWithFormat(" %20s", label("\nError\t"));
    if (n - p >= 2) {
        for (double v : {n - p - 1, sse, sse / (n - p - 1)}) text += stringWithFormat("%20s   ", number(v));
    }
    text += stringWithFormat("%20s   ", label(" \n"));
    text += stringWithFormat("%20s", label("Total\t"));
    text += stringWithFormat("%20s   ", number(n - 1));
    text += stringWithFormat("%20s   \n", number(sst));
    if (!explained) {
        text += stringWithFormat("\n\n%@\n", kSquaredErrorsAboveTotal);
        return text;
    }
    text += stringWithFormat("\n\nCoefficient of Multiple Determination:   %@\n", number(1 - unexplained));
    text += stringWithFormat("Adjusted Coefficient of Multiple Determination:   %@\n",
                             number(1 - unexplained * (n - 1) / (n - q)));
    return text;
}

std::optional<std::string> Evaluation::evaluateModel(const std::string& className,
                                                     std::shared_ptr<InstancesDataset> data,
                                                     const std::vector<std::string>& options) {
    auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(className);
    if (!learner) {
        platform::alert("Class Error", stringWithFormat("Can't find a class called %@", className));
        return std::nullopt;
    }
    return evaluateModelClassifier(*learner, std::move(data), options);
}

std::optional<std::string> Evaluation::evaluateModelClassifier(AbstractClassifier& classifier,
                                                               std::shared_ptr<InstancesDataset> data,
                                                               const std::vector<std::string>& options) {
    platform::StopScope running;
    // One run is one action: an alert it meets again (a split tried anew, a fold that says what the full
    // training said) is shown once.
    const platform::UserActionScope action;
    try {
        return runDriver(classifier, std::move(data), options);
    } catch (const RunEnded&) {
        return std::nullopt;
    } catch (const OptionValueError&) {
        return std::nullopt;  // a learner's option refused with its alert
    } catch (const platform::StopRequestedError&) {
        platform::clearMessage(kStoppedByUser);
        return std::nullopt;
    }
}

std::optional<std::string> Evaluation::runDriver(AbstractClassifier& classifier,
                                                 std::shared_ptr<InstancesDataset> data,
                                                 const std::vector<std::string>& options) {
    std::vector<std::string> opts = options;
    if (Utilities::getFlag("h", opts) || Utilities::getFlag("help", opts))
        endRun(kEvaluationHelpTitle, stringWithFormat(kHelpRequestedFormat, makeOptionString(classifier)));
    const DriverPlan plan = planRun(*this, data, opts);
    // Every draw of the run (a learner's that takes no seed of its own too) comes from the run's seed.
    platform::random::ThreadGenerator draws(plan.seed);
    DriverRun run(plan, classifier);
    // A cost matrix the data refuses ends the run (the evaluation has said why).
    if (!run.prepareEvaluations()) return std::nullopt;
    const auto untrained = AbstractClassifier::makeCopy(classifier);
    run.train();
    if (plan.graphOnly)
        if (auto* drawable = dynamic_cast<Drawable*>(&classifier)) return drawable->graph();
    run.writeModelText();
    run.listPredictions();
    if (auto margins = run.evaluateOnTrainingData()) return margins;
    run.writeEstimationStatistics();
    run.testOrCrossValidate(*untrained);
    run.writeTestDetails();
    run.writeThresholdCurve();
    platform::clearMessage("Ready");
    return std::move(run.report);
}

std::string AbstractClassifier::runClassifier(AbstractClassifier& learner,
                                              std::shared_ptr<InstancesDataset> data,
                                              const std::vector<std::string>& options) {
    if (!m_Evaluation) m_Evaluation = std::make_shared<Evaluation>();
    // Data without a class index take their last attribute as the class in the run; prepared as they are,
    // the evaluation asked each of their rows for a class and alerted for every one (152 alerts on iris).
    if (data && data->classIndex() >= 0) m_Evaluation->evaluation(*data);
    return m_Evaluation->evaluateModelClassifier(learner, std::move(data), options).value_or("");
}

}  // namespace norvatek
