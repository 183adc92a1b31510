/*
 * Turns the figures an Evaluation holds into plain-text reports, and lists a classifier's
 * predictions row by row. The summary, confusion matrix, per-class table and margin curve read the
 * accumulated members and leave them unchanged; when a report cannot be given they raise an alert
 * and return nullopt, which the overloads without a title turn into an empty string. The listing
 * side runs from printClassifications, which reads the test source twice, through
 * appendListingHeading and predictionText to appendPredictionText. Heading and rows both choose
 * their extra attributes with listedAttributes, so names and values stay in the same order.
 */
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/ConfusionMatrix.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/io/DataSourcesConverters.h"
#include "data/options/Range.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>

namespace norvatek {

using platform::stringWithFormat;

namespace {

// A number of the reports: fixed point with d decimals, padded on the left to w.
std::string F(double value, long width, long decimals) {
    return Utilities::doubleToString(value, width, decimals);
}
// A figure of the summary: NA for one that is no number (an error relative to no error of the priors, a
// correlation with a class that does not vary), never the digits of NaN.
std::string F12(double value) {
    return std::isnan(value) ? Utilities::padLeft("NA", 12) : F(value, 12, 4);
}

}  // namespace

std::string Evaluation::toSummaryString() const {
    // An empty result stands for failure here, since even an untitled summary that succeeds holds
    // at least a newline and the total line.
    return toSummaryString("", false).value_or("");
}

std::string Evaluation::toSummaryString(bool printComplexityStatistics) const {
    return toSummaryString("=== Summary ===\n", printComplexityStatistics).value_or("");
}

std::optional<std::string> Evaluation::toSummaryString(std::string_view title,
                                                       bool printComplexityStatistics) const {
    bool complexity = printComplexityStatistics;
    // Without priors the complexity figures are dropped with a warning, and the rest of the
    // summary is still written.
    if (complexity && m_NoPriors_) {
        platform::alert(classifiermsg::kEvaluationWarning, classifiermsg::kPriorsDisabledComplexity);
        complexity = false;
    }
    // The text is built locally inside the try, so an exception from a statistic discards the
    // partial report: the caller gets the whole summary or nullopt.
    try {
        // The number of observations with a known class. At zero, the sections guarded by w > 0
        // are skipped, leaving the title, the total and, where they apply, the unclassified and
        // ignored lines.
        const double w = m_WithClass_;
        std::string text = std::string(title) + "\n";
        if (w > 0 && m_ClassIsNominal_) {
            text += "Correctly Classified Observations or Entities :    " + F12(correct()) + "     \n";
            text += "Incorrectly Classified Observations or Entities:   \n";
            text += stringWithFormat("Count: %@     pct: %@\n", F12(incorrect()), F12(pctIncorrect()));
            text += "Kappa statistic                    " + F12(kappa()) + " \n";
            if (m_CostMatrix_) {
                text += "Total Cost                    " + F12(totalCost()) + " \n";
                text += "Average Cost                    " + F12(avgCost()) + " \n";
            }
            if (complexity) {
                text += "K&B Relative Info Score                    " + F12(KBRelativeInformation()) + " \n";
                text += "K&B Information Score              " +
                        stringWithFormat("%@ bits %@ bits/observation\n", F12(KBInformation()),
                                         F12(KBMeanInformation()));
            }
        }
        if (w > 0 && !m_ClassIsNominal_)
            text += "Correlation coefficient            " + F12(correlationCoefficient()) + " \n";
        // Unlike the K&B lines above, these entropy figures are written for nominal and numeric
        // classes alike.
        if (w > 0 && complexity) {
            const auto bits = [](double total, double mean) {
                return stringWithFormat("%@ bits %@ bits/observation\n", F12(total), F12(mean));
            };
            text += "Class complexity | order 0         " + bits(SFPriorEntropy(), SFMeanPriorEntropy());
            text += "Class complexity | scheme          " + bits(SFSchemeEntropy(), SFMeanSchemeEntropy());
            text += "Complexity improvement     (Sf)    " + bits(SFEntropyGain(), SFMeanEntropyGain());
        }
        if (w > 0) {
            text += "Mean absolute error                " + F12(meanAbsoluteError()) + "\n";
            text += "Root Mean  squared  error           " + F12(rootMeanSquaredError()) + "\n";
        }
        // Relative errors are measured against the error of the priors, so they are left out when
        // priors are disabled, while the absolute errors above still appear.
        if (w > 0 && !m_NoPriors_) {
            text += "Relative absolute error            " + F12(relativeAbsoluteError()) + "\n";
            text += "Root relative squared error        " + F12(rootRelativeSquaredError()) + "\n";
        }
        if (Utilities::gr(unclassified(), 0))
            text += "UnClassified Observations or Entities             " +
                    stringWithFormat("%@     %@ \n", F12(unclassified()), F12(pctUnclassified()));
        text += "Total Number of Observations or Entities          " + F12(w) + "\n";
        if (m_MissingClass_ > 0)
            text += "Ignored Class Unknown Observations or Entities          " + F12(m_MissingClass_) + "\n";
        return text;
    } catch (const std::exception&) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kUnspecifiedError);
        return std::nullopt;
    }
}

std::string Evaluation::toMatrixString() const {
    return toMatrixString("=== Confusion Matrix ===\n").value_or("");
}

std::optional<std::string> Evaluation::toMatrixString(std::string_view title) const {
    // A numeric class has no matrix, and an empty matrix would leave the layout and the cells
    // below with nothing to read.
    if (!m_ClassIsNominal_ || m_ConfusionMatrix_.empty()) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kNoConfusionMatrix);
        return std::nullopt;
    }
    // One layout is worked out for the whole matrix, so the rows share a column width and either
    // all cells show two decimals or none does.
    const auto layout = ConfusionMatrix::layoutOf(m_ConfusionMatrix_, m_NumClasses_);
    const auto id = [&](long i, long width) {
        return ConfusionMatrix::num2ShortID(i, ConfusionMatrix::ID_CHARS, width);
    };
    std::string text = std::string(title) + "\n";
    for (long j = 0; j < m_NumClasses_; ++j)
        text += layout.fractional ? " " + id(j, layout.idWidth - 3) + "  " : " " + id(j, layout.idWidth);
    text += "   <-- classified as\n";
    // Row i is an actual class and column k the class assigned to it, so correct classifications
    // lie on the diagonal. The label at the end of each row ties the short id in the heading to
    // the full class name.
    for (long i = 0; i < m_NumClasses_; ++i) {
        for (long k = 0; k < m_NumClasses_; ++k)
            text += " " + F(confusionCell(i, k), layout.idWidth, layout.fractional ? 2 : 0);
        text += " | " + id(i, layout.idWidth) + " = " + m_ClassNames_[static_cast<std::size_t>(i)] + "\n";
    }
    return text;
}

std::string Evaluation::toClassDetailsString() const {
    return toClassDetailsString("=== Detailed Accuracy By Class ===\n").value_or("");
}

std::optional<std::string> Evaluation::toClassDetailsString(std::string_view title) const {
    if (!m_ClassIsNominal_) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kNoConfusionMatrix);
        return std::nullopt;
    }
    std::string text =
        stringWithFormat("%@ \nTP Rate   FP Rate   Precision   Recall  F-Measure   ROC Area  Class\n", title);
    for (long i = 0; i < m_NumClasses_; ++i) {
        for (double value : {TRUEPositiveRate(i), FALSEPositiveRate(i), precision(i), recall(i), fMeasure(i)})
            text += F(value, 7, 3) + "   ";
        const double roc = areaUnderROC(i);
        // An undefined area prints as a question mark in eleven characters, matching a seven-wide
        // figure and its four blanks, so the class name stays in its column.
        text += std::isnan(roc) ? "  ?        " : F(roc, 7, 3) + "    ";
        text += m_ClassNames_[static_cast<std::size_t>(i)] + "\n";
    }
    text += classifiermsg::kClassDetailsNote;
    text += "=======================================\n";
    return text;
}

std::optional<std::string> Evaluation::toCumulativeMarginDistributionString() const {
    if (!m_ClassIsNominal_) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kMarginNeedsNominal);
        return std::nullopt;
    }
    std::string text;
    // No margin counts gives an empty text, not nullopt: nullopt is kept for a class that is not
    // nominal.
    if (!m_MarginCounts_) return text;
    const double resolution = static_cast<double>(k_MarginResolution_);
    double cumulative = 0.0;
    for (std::size_t i = 0; i < m_MarginCounts_->size(); ++i) {
        const auto count = static_cast<long>((*m_MarginCounts_)[i]);
        // Each printed line pairs a margin with the running percentage up to it. Bin i maps onto
        // -1 to 1 as 2i / resolution - 1, so the middle bin is margin 0. With 200 classified
        // observations, a bin of 50 followed by one of 30 prints 25 and then 40. Bins with no
        // count add no line, as the percentage would not move.
        if (count != 0) {
            cumulative += static_cast<double>(count);
            text += stringWithFormat("%@ %@\n", F(2.0 * static_cast<double>(i) / resolution - 1.0, 7, 3),
                                     F(100.0 * cumulative / m_WithClass_, 7, 3));
        } else if (i == 0) {
            // An empty first bin still gets a line, so the curve starts at margin -1 with 0
            // percent.
            text += stringWithFormat("%@ %@\n", F(-1, 7, 3), F(0, 7, 3));
        }
    }
    return text;
}

std::vector<long> Evaluation::listedAttributes(const Range* range, long numAttributes, long classIndex) {
    std::vector<long> out;
    if (!range) return out;
    // setUpper changes the range, so it is applied to a copy and the caller's range stays as it
    // was. The upper bound is the last zero-based index: with five attributes it is 4, and if the
    // class is 4 a range over everything yields 0, 1, 2, 3. The result is in ascending order and
    // leaves out the class.
    Range bounded = *range;
    bounded.setUpper(numAttributes - 1);
    for (long i = 0; i < numAttributes; ++i)
        if (i != classIndex && bounded.isInRange(i)) out.push_back(i);
    return out;
}

namespace {

// The values of the listed attributes, "(v1,v2,...)", or nothing when none is listed.
void appendAttributeValues(std::string& text, const Instance& row, const std::vector<long>& attributes) {
    if (attributes.empty()) return;
    // The first value is preceded by the opening bracket and later ones by a comma, so no trailing
    // comma has to be removed.
    char separator = '(';
    for (long a : attributes) {
        text += separator;
        row.appendTextIndex(text, a);
        separator = ',';
    }
    text += ')';
}

// An ASCII `field` padded on the left as Utilities::padLeft pads it (length - 1 - its length blanks when
// shorter).
void appendPadLeft(std::string& text, std::string_view field, long length) {
    // A negative length appends nothing at all, not even the field.
    if (length < 0) return;
    const auto n = static_cast<long>(field.size());
    // For "?" and length 10 this adds 8 blanks, giving nine characters. A field of ten or more
    // characters is written whole, without blanks and without being cut.
    if (n < length) text.append(static_cast<std::size_t>(length - 1 - n), ' ');
    text += field;
}

// F(value, 10, 3) + "   " of a numeric listing line, or " " and a padded "?" for a missing value.
void appendNumericColumn(std::string& text, double value, bool missing) {
    if (missing) {
        text += ' ';
        appendPadLeft(text, "?", 10);
        return;
    }
    // Fixed point with three decimals, correctly rounded as the reports' formatter writes it.
    char buffer[400];
    // The largest double has 309 digits before the point, so with sign, point and three decimals
    // it fits in 400 characters. to_chars writes no terminating zero, hence the view built from
    // the returned end.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3).ptr;
    appendPadLeft(text, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), 10);
    text += "   ";
}

}  // namespace

std::string Evaluation::attributeValuesString(const Instance& row, const Range* attRange) {
    std::string text;
    appendAttributeValues(text, row, listedAttributes(attRange, row.numAttributes(), row.classIndex()));
    return text;
}

std::string Evaluation::predictionText(AbstractClassifier& classifier, const Instance& row, long instNum,
                                       const Range* attributesToOutput, bool printDistribution) {
    std::string text;
    // Scratch row for this single call; a caller listing many rows can pass its own to
    // appendPredictionText, along with an attribute list resolved once.
    Instance hidden;
    appendPredictionText(text, classifier, row, hidden, instNum,
                         listedAttributes(attributesToOutput, row.numAttributes(), row.classIndex()),
                         printDistribution);
    return text;
}

void Evaluation::appendPredictionText(std::string& text, AbstractClassifier& classifier, const Instance& row,
                                      Instance& hidden, long instNum, const std::vector<long>& attributes,
                                      bool printDistribution) {
    hidden.instance(row);
    hidden.setDataset(row.dataset());
    // The class is blanked before the classifier sees the row, so the prediction cannot draw on
    // the answer. It comes after the row is loaded, and the actual value is read from the
    // untouched row.
    hidden.setClassMissing();
    const double predicted = classifier.classifyInstance(hidden);
    const double actual = row.classValue();
    const bool missingPrediction = std::isnan(predicted);
    char number[24];
    // instNum counts from zero and is shown from one: 0 becomes "1" behind four blanks.
    const auto numberEnd = std::to_chars(number, number + sizeof number, instNum + 1).ptr;
    appendPadLeft(text, std::string_view(number, static_cast<std::size_t>(numberEnd - number)), 6);
    text += ' ';
    const auto classAttribute = row.classAttribute();
    // A row without a class attribute takes the numeric layout too, because the nominal branch
    // needs the attribute to look up value names.
    if (!classAttribute || !classAttribute->isNominal()) {
        appendNumericColumn(text, actual, std::isnan(actual));
        appendNumericColumn(text, predicted, missingPrediction);
        // The error is signed, predicted minus actual: 2.5 against 2.0 shows 0.500. It is unknown
        // as soon as either side is missing.
        appendNumericColumn(text, predicted - actual, missingPrediction || std::isnan(actual));
    } else {
        const auto question = [] { return " " + Utilities::padLeft("?", 10); };
        // Both classes are shown with their 1-based index.
        const std::string actualText =
            stringWithFormat("%f:%@", actual + 1, row.toStringIndex(row.classIndex()).value_or("?"));
        text += " " + Utilities::padLeft(actualText, 10);
        if (missingPrediction) {
            text += question();
        } else {
            const std::string predictedText =
                stringWithFormat("%f:%@", predicted + 1, classAttribute->value(static_cast<long>(predicted)));
            text += " " + Utilities::padLeft(predictedText, 10);
        }
        // The plus sign marks an error only when both classes are known; a missing prediction or
        // actual class leaves the column blank. Both alternatives are six characters wide, so what
        // follows stays aligned.
        const bool wrong = !missingPrediction && !std::isnan(actual) &&
                           static_cast<long>(predicted) != static_cast<long>(actual);
        text += wrong ? "   +  " : "      ";
        if (missingPrediction) {
            text += " ?";
        } else {
            // The distribution is also asked for the row with its class hidden. If the classifier
            // gives none, or one too short, the missing probabilities count as 0.
            const auto distribution = classifier.distributionForInstance(hidden).value_or(std::vector<double>{});
            const auto probability = [&](std::size_t k) {
                return k < distribution.size() ? distribution[k] : 0.0;
            };
            if (printDistribution) {
                text += " ";
                // Probabilities follow class order, with a star before the predicted one: for
                // predicted index 1 of three classes, the second entry is starred.
                for (long k = 0; k < classAttribute->numValues(); ++k) {
                    if (k > 0) text += ",";
                    if (k == static_cast<long>(predicted)) text += "*";
                    text += Utilities::doubleToString(probability(static_cast<std::size_t>(k)), 3);
                }
            } else {
                text += "  " + Utilities::doubleToString(probability(static_cast<std::size_t>(predicted)), 3);
            }
        }
    }
    text += ' ';
    appendAttributeValues(text, hidden, attributes);
    text += '\n';
}

void Evaluation::appendListingHeading(std::string& text, const InstancesDataset& header,
                                      const Range* attributesToOutput, bool printDistribution) {
    const auto classAttribute = header.classAttribute();
    if (classAttribute && !classAttribute->isNominal()) {
        text += " Obs#     actual  predicted      error";
    } else {
        text += printDistribution ? " Obs#     actual  predicted error distribution"
                                  : " Obs#     actual  predicted error prediction";
    }
    if (attributesToOutput) {
        std::string names;
        // Uses the same selection as the rows, so the names in the heading match the values in
        // brackets at the end of each line.
        for (long a : listedAttributes(attributesToOutput, header.numAttributes(), header.classIndex()))
            names += (names.empty() ? "" : ",") + header.attributeIndex(a)->name();
        text += " (" + names + ")";
    }
    text += "\n";
}

std::string Evaluation::printClassifications(AbstractClassifier& classifier,
                                             const InstancesDataset* /*train*/,
                                             DataSourcesConverters* testSource, long classIndex,
                                             const Range* attributesToOutput, bool printDistribution) {
    std::string text = "Analysis Results\n ======================================\n";
    // With no source or no data the result is the title alone.
    if (!testSource) return text;
    const auto data = testSource->getDataSet();
    if (!data) return text;
    const auto header = data->stringFreeStructure();
    // An index of -1 keeps the class the data already declares, or else takes the last attribute:
    // index 4 of five. Other values are used directly as a zero-based index.
    if (classIndex == -1) {
        if (header->classIndex() < 0) header->setClassIndex(header->numAttributes() - 1);
    } else {
        header->setClassIndex(classIndex);
    }
    appendListingHeading(text, *header, attributesToOutput, printDistribution);
    // The first read served to settle the header and class; the source is reset so that the second
    // read starts again from the beginning.
    testSource->reset();
    const auto rows = testSource->getDataSet();
    if (!rows) return text;
    // The freshly read rows need the class settled on the header, since predictionText takes the
    // class index and actual value from each row.
    rows->setClassIndex(header->classIndex());
    long n = 0;
    for (const auto& row : rows->enumerateInstances())
        text += predictionText(classifier, *row, n++, attributesToOutput, printDistribution);
    return text;
}

}  // namespace norvatek
