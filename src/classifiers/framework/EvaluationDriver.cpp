#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/AbstractOutput.h"
#include "classifiers/framework/Drawable.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/Messages.h"
#include "platform/Files.h"
#include "classifiers/framework/ThresholdCurve.h"
#include "data/core/InstancesDataset.h"
#include "data/DataErrors.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/io/DataSourcesConverters.h"
#include "data/options/Range.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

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

}  // namespace

std::shared_ptr<CostMatrix> Evaluation::handleCostOption(const std::string& fileName, long /*numClasses*/) {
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
            costs->costMatrix(m_NumClasses_);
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
    const double sst = m_SumSqrClass_ - m_SumClass_ * m_SumClass_ / m_WithClass_;
    const double sse = m_SumSqrErr_;
    const double ssr = sst - sse;
    const auto number = [](double v) { return Utilities::doubleToString(v, 12, 4); };
    const auto label = [](const char* text) { return Utilities::padLeft(text, 10); };
    std::string text = "\n\nANOVA Table\n";
    for (const char* heading : {"Source\t", "df\t", "SS\t", "MS\t", "F\n"})
        text += stringWithFormat(" %20s", label(heading));
    text += stringWithFormat(" %20s", label("\nRegression\t"));
    if (p > 0) {
        const double msr = ssr / p;
        for (double v : {p, ssr, msr, msr / (sse / (n - p - 1))})
            text += stringWithFormat("%20s   ", number(v));
    }
    text += stringWithFormat(" %20s", label("\nError\t"));
    if (n - p >= 2) {
        for (double v : {n - p - 1, sse, sse / (n - p - 1)}) text += stringWithFormat("%20s   ", number(v));
    }
    text += stringWithFormat("%20s   ", label(" \n"));
    text += stringWithFormat("%20s", label("Total\t"));
    text += stringWithFormat("%20s   ", number(n - 1));
    text += stringWithFormat("%20s   \n", number(sst));
    text += stringWithFormat("\n\nCoefficient of Multiple Determination:   %@\n", number(ssr / sst));
    text += stringWithFormat("Adjusted Coefficient of Multiple Determination:   %@\n",
                             number(1 - (sse / sst) * (n - 1) / (n - q)));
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
    std::string report;
    if (Utilities::getFlag("h", opts) || Utilities::getFlag("help", opts))
        endRun(kEvaluationHelpTitle, stringWithFormat(kHelpRequestedFormat, makeOptionString(classifier)));

    // ---- Options and data ------------------------------------------------------------------------------
    std::vector<std::string> hidden;
    ClassRule classRule;
    bool noCV = false, hasTrain = false, hasTest = false, printPredictions = false;
    bool classDetails = false, noModelText = false, noTrainingEvaluation = false, complexity = false;
    bool marginsOnly = false, graphOnly = false, printDistribution = false;
    long folds = 2, splitPercentage = -1;
    std::optional<std::string> modelFile, thresholdFile, thresholdLabel;
    std::optional<Range> attributeRange;
    std::shared_ptr<DataSourcesConverters> trainSource, testSource;
    std::shared_ptr<InstancesDataset> header;
    std::shared_ptr<CostMatrix> costs;
    try {
        if (const auto disable = Utilities::getOption("disable", opts)) {
            std::string_view rest = *disable;
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                hidden.push_back(std::string(rest.substr(0, comma)));
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        }
        {
            std::vector<std::string> probe = opts;
            const auto model = Utilities::getOption("l", probe);
            if (model && endsWith(lower(*model), ".xml")) endRun(kEvaluationError, kXmlNotSupported);
        }
        noCV = Utilities::getFlag("no-cv", opts);
        const auto classOption = Utilities::getOption("c", opts);
        modelFile = Utilities::getOption("l", opts);
        Utilities::getOption("d", opts);
        const auto testFile = Utilities::getOption("T", opts);
        const auto foldsOption = getIntegerOption("x", opts, 0, kMaxFolds);
        if (foldsOption) folds = *foldsOption;
        // The seed fixes the shuffles of the split and the folds.
        if (const auto seed = getIntegerOption("s", opts, std::numeric_limits<long>::min(),
                                                          std::numeric_limits<long>::max()))
            platform::random::seed(static_cast<std::uint64_t>(*seed));

        if (data && modelFile && !testFile) endRun(kEvaluationError, kTrainAndModelFile);
        if (!data && !modelFile) endRun(kEvaluationError, kNoTrainingNoModel);
        if (!data && modelFile && !testFile) endRun(kEvaluationError, kNoTrainingNoTest);

        if (classOption) {
            if (*classOption == "first") {
                classRule.given = 1;
            } else if (*classOption == "last") {
                classRule.last = true;
            } else {
                classRule.given = integerOptionValue("c", *classOption, 1,
                                                                std::numeric_limits<long>::max());
            }
        }
        if (data) {
            hasTrain = true;
            // The dataset's own class wins over -c.
            if (data->classIndex() >= 0) classRule = ClassRule{data->classIndex() + 1, false};
            trainSource = sourceOver(data);
        }
        if (testFile) {
            testSource = std::make_shared<DataSourcesConverters>();
            testSource->dataSource(*testFile);
            hasTest = true;
        }
        if (modelFile) {
            const std::string name = lower(*modelFile);
            if (endsWith(name, ".gz") || endsWith(name, ".koml")) endRun(kEvaluationError, kCsvOptionsOnly);
        }

        std::shared_ptr<InstancesDataset> testHeader;
        if (testSource) {
            testHeader = testSource->getStructure();
            if (!testHeader) endRun(kEvaluationError, stringWithFormat(kTestFileUnreadable, *testFile));
            classRule.apply(*testHeader);
        } else {
            const auto split = Utilities::getOption("split-percentage", opts);
            if (split && foldsOption) endRun(kEvaluationError, kSplitWithCrossValidation);
            if (split) {
                const double percentage = numberOptionValue(
                    "split-percentage", *split, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
                if (!(percentage >= 1 && percentage < 100)) endRun(kEvaluationError, kSplitOutOfRange);
                splitPercentage = static_cast<long>(percentage);
            }
            const bool preserveOrder = Utilities::getFlag("preserve-order", opts);
            if (preserveOrder && !split) endRun(kEvaluationError, kSplitMissing);
            if (split && data) {
                // The caller's rows stay as they are: the split shuffles a copy.
                auto rows = std::make_shared<InstancesDataset>();
                rows->instances(*data);
                classRule.apply(*rows);
                if (!preserveOrder) rows->randomize();
                const long n = rows->numInstances();
                const long trainSize = n * splitPercentage / 100;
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
                trainSource = sourceOver(trainPart);
                testSource = sourceOver(testPart);
                testHeader = testSource->getStructure();
                classRule.apply(*testHeader);
                hasTest = true;
            }
        }
        if (hasTrain) {
            header = trainSource->getStructure();
            classRule.apply(*header);
            if (hasTest && !header->equalHeaders(*testHeader))
                endRun(kEvaluationError, kTrainTestIncompatible);
        } else {
            header = testHeader;
        }
        if (!header) endRun(kEvaluationError, kNoTemplate);

        if (const auto costFile = Utilities::getOption("m", opts); costFile && !costFile->empty()) {
            costs = handleCostOption(*costFile, m_NumClasses_);
            if (!costs) throw RunEnded{};  // the file could not be read: no run with other costs
        }
        classDetails = Utilities::getFlag("i", opts);
        noModelText = Utilities::getFlag("o", opts);
        noTrainingEvaluation = Utilities::getFlag("v", opts);
        complexity = Utilities::getFlag("k", opts);
        marginsOnly = Utilities::getFlag("r", opts);
        graphOnly = Utilities::getFlag("g", opts);
        Utilities::getOption("z", opts);
        printDistribution = Utilities::getFlag("distribution", opts);
        thresholdFile = Utilities::getOption("threshold-file", opts);
        thresholdLabel = Utilities::getOption("threshold-label", opts);
        Utilities::getFlag("force-batch-training", opts);
        const auto classifications = Utilities::getOption("classifications", opts);
        const auto predictions = Utilities::getOption("p", opts);
        if (classifications) {
            const auto output = AbstractOutput::fromCommandline(*classifications);
            if (!output)
                endRun(kModelingEvaluationError, stringWithFormat(kOutputClassFailed, *classifications));
            output->setHeader(*header);
            noModelText = true;
        }
        if (predictions) {
            noModelText = true;
            printPredictions = true;
            if (*predictions != "0") attributeRange = Range(*predictions);
        }
        if (printDistribution && !predictions) endRun(kEvaluationErrorLower, kCannotPrintDistribution);
        if (complexity && !hasTrain) endRun(kEvaluationError, kComplexityNeedsTraining);
        // Cross-validation needs a fold count the training rows can be split into; refused before training.
        if (!testSource && !noCV && hasTrain) {
            if (folds < 2) endRun("Error in the data", "Number of folds must be at least 2!");
            if (folds > data->numInstances())
                endRun("Error in the data", "Can't have more folds than instances!");
        }
        Utilities::checkForRemainingOptions(opts);
        if (modelFile) Utilities::checkForRemainingOptions(opts);
    } catch (const OptionValueError&) {
        throw RunEnded{};  // the option's own alert has said why
    } catch (const NorvatekError& error) {
        endRun(kModelingEvaluationError, stringWithFormat(kUnableToPrintPredictions, error.what()));
    }

    // ---- Evaluations, training ---------------------------------------------------------------------------
    const long classIndex = header->classIndex();
    const auto headerCopy = InstancesDataset::createFrom(*header, 0);
    const bool nominal = headerCopy->classAttribute() && headerCopy->classAttribute()->isNominal();
    Evaluation trainingEvaluation, testEvaluation;
    for (Evaluation* evaluation : {&trainingEvaluation, &testEvaluation}) {
        evaluation->evaluation(*headerCopy, costs);
        evaluation->setDiscardPredictions(false);
        evaluation->dontDisplayMetrics(hidden);
    }
    // A cost matrix the data refuses ends the run (the evaluation has said why).
    if (costs && !trainingEvaluation.m_CostMatrix()) return std::nullopt;
    if (!hasTrain) testEvaluation.useNoPriors();

    const auto untrained = AbstractClassifier::makeCopy(classifier);
    std::shared_ptr<InstancesDataset> trainData;
    if (hasTrain) trainData = trainSource->getDataSet(classIndex);
    double trainTime = 0.0;
    if (!modelFile && trainData) {
        trainingEvaluation.setPriors(*trainData);
        testEvaluation.setPriors(*trainData);
        platform::setMessage("Training the model...");
        const auto start = std::chrono::steady_clock::now();
        if (!AbstractClassifier::trainForReport(classifier, *trainData)) throw RunEnded{};
        trainTime = secondsSince(start);
    }

    if (graphOnly) {
        if (auto* drawable = dynamic_cast<Drawable*>(&classifier)) return drawable->graph();
    }
    if (!noModelText && !marginsOnly)
        report += stringWithFormat("\n%@\n", classifier.toString().value_or(""));
    if (costs && !marginsOnly) report += "\n=== Evaluation Cost Matrix ===\n\n" + costs->toString();

    std::optional<std::string> predictionText;
    const Range* range = attributeRange ? &*attributeRange : nullptr;
    if (printPredictions) {
        if (noCV && !testSource) {
            predictionText = "\n=== Predictions on training data ===\n\n" +
                             printClassifications(classifier, headerCopy.get(), trainSource.get(), classIndex,
                                                  range, printDistribution);
        } else {
            predictionText = "\n=== Predictions on test data ===\n\n";
            if (testSource)
                *predictionText += printClassifications(classifier, headerCopy.get(), testSource.get(),
                                                        classIndex, range, printDistribution);
        }
    }

    // ---- Evaluation on the training data ---------------------------------------------------------------
    const bool split = splitPercentage > 0;
    if (trainData && !noTrainingEvaluation) {
        platform::setMessage("Evaluating the model on the training data...");
        const auto start = std::chrono::steady_clock::now();
        if ((hasTest || noCV) && !costs) {
            long n = 0;
            for (const auto& row : trainData->enumerateInstances()) {
                if (n++ % 1000 == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
                trainingEvaluation.evaluateModelOnceClassifier(classifier, *row);
            }
        } else {
            trainingEvaluation.evaluateModelClassifier(classifier, *trainData, &report);
        }
        const double testTime = secondsSince(start);
        if (marginsOnly) return trainingEvaluation.toCumulativeMarginDistributionString().value_or("");
        if (!printPredictions) {
            report += stringWithFormat("\nTime taken to build model: %@ seconds",
                                       Utilities::doubleToString(trainTime, 2));
            report += split ? "\nTime taken to test model on training split: "
                            : "\nTime taken to test model on training data: ";
            report += stringWithFormat("%@ seconds", Utilities::doubleToString(testTime, 2));
            report += trainingEvaluation
                          .toSummaryString(split ? "\n\n=== Error on training split ===\n"
                                                 : "\n\n=== Error on training data ===\n",
                                           complexity)
                          .value_or("");
            if (nominal) {
                if (classDetails) report += "\n\n" + trainingEvaluation.toClassDetailsString();
                report += "\n\n" + trainingEvaluation.toMatrixString();
            }
        }
    }
    if (!nominal) {
        const auto coefficients = classifier.getCoefficients();
        report += trainingEvaluation.anovaTable(trainData ? trainData->numInstances() : 0,
                                                coefficients ? static_cast<long>(coefficients->size()) : 0);
    }
    report += stringWithFormat("Estimation Statistics for: %@\n%@\n\n", classifier.className(),
                               classifier.toString().value_or(""));

    // ---- Testing -----------------------------------------------------------------------------------------
    bool tested = false;
    if (testSource) {
        platform::setMessage("Evaluating the model on the test data...");
        testSource->reset();
        const auto structure = testSource->getStructure(classIndex);
        long n = 0;
        while (testSource->hasMoreElements()) {
            if (n++ % 1000 == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
            const auto row = testSource->nextElement(*structure);
            if (!row) break;
            testEvaluation.evaluateModelOnceAndRecordPrediction(classifier, *row);
        }
        tested = true;
        if (!printPredictions)
            report += "\n\n" + testEvaluation
                                   .toSummaryString(split ? "\n\n=== Error on test split ===\n"
                                                          : "\n\n=== Error on test data ===\n",
                                                    complexity)
                                   .value_or("");
    } else if (!noCV && trainData) {
        const auto learner = AbstractClassifier::makeCopy(*untrained);
        if (printPredictions) {
            // The listing ends the report (nothing else is added after it): the folds write their lines
            // straight into it instead of into a text of their own that would be copied there.
            predictionText.reset();
            report += "\n \n=== Predictions under cross-validation ===\n\n";
            if (!testEvaluation.crossValidateModel(*learner, *trainData, folds, &report)) throw RunEnded{};
        } else {
            if (!testEvaluation.crossValidateModel(*learner, *trainData, folds, nullptr)) throw RunEnded{};
            report += testEvaluation
                          .toSummaryString(nominal ? "\n\n\n=== Stratified Cross-Validation ===\n"
                                                   : "\n\n\n=== Cross-Validation ===\n",
                                           complexity)
                          .value_or("");
        }
        tested = true;
    }
    if (nominal && !printPredictions && tested) {
        if (classDetails) report += "\n\n" + testEvaluation.toClassDetailsString();
        report += "\n\n" + testEvaluation.toMatrixString();
    }
    if (predictionText) {
        report += "\n ";
        report += *predictionText;
    }

    if (thresholdFile && nominal) {
        long classValue = 0;
        if (thresholdLabel) {
            classValue = headerCopy->classAttribute()->indexOfValue(*thresholdLabel);
            if (classValue < 0)
                endRun(kEvaluationError, stringWithFormat(kClassLabelUnknown, *thresholdLabel));
        }
        const auto predictions = testEvaluation.predictions();
        const auto curve = predictions ? ThresholdCurve::getCurve(*predictions, classValue) : nullptr;
        if (curve) DataSourcesConverters().write(*thresholdFile, curve);
    }
    platform::clearMessage("Ready");
    return report;
}

std::string AbstractClassifier::runClassifier(AbstractClassifier& learner,
                                              std::shared_ptr<InstancesDataset> data,
                                              const std::vector<std::string>& options) {
    if (!m_Evaluation) m_Evaluation = std::make_shared<Evaluation>();
    if (data) m_Evaluation->evaluation(*data);
    return m_Evaluation->evaluateModelClassifier(learner, std::move(data), options).value_or("");
}

}  // namespace norvatek
