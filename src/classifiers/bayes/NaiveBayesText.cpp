// The model text of naive Bayes: a table with one column per class value, or the older listing by class.

#include "classifiers/bayes/Messages.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {
namespace {

// Strips blanks only, so tabs stay; text made of nothing but blanks gives an empty string. It
// drops whatever blanks a number was padded with before the number goes inside parentheses.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Counts UTF-8 characters instead of bytes by skipping continuation bytes (10xxxxxx): "é" is two
// bytes but counts 1. Padding by byte count would push columns out of line after accented names.
long length(const std::string& text) {
    long n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// "%f" prints six decimals, so 3 becomes "3.000000", eight characters. Measuring and printing both
// go through here, which keeps the column wide enough for the counts.
std::string countText(double value) {
    return platform::stringWithFormat("%f", value);
}

// The widths and cells of the table, measured once.
struct Layout {
    // Both widths only grow while toStringTable measures and must be final before the first line
    // is printed, since label() and cell() pad from them.
    long A = 0;  // label column
    long V = 0;  // value columns
    bool kernels = false;

    std::string number(double value, long decimals) const { return Utilities::doubleToString(value, V, decimals); }
    std::string kernelCell(double mean, double weight) const {
        return trimmed(number(mean, 4)) + " (" + trimmed(number(weight, 1)) + ")";
    }
    // Fills A + 3 columns, left-aligned. A longer text is not cut, because pad adds nothing for a
    // count of zero or less.
    std::string label(const std::string& text) const {
        return NaiveBayes::pad(text, " ", A + 3 - length(text), false);
    }
    // Right-aligned in V + 1 columns, so even the widest measured cell keeps one blank before it.
    std::string cell(const std::string& text) const { return NaiveBayes::pad(text, " ", V + 1 - length(text), true); }
};

std::string priorCell(const Layout& layout, const DiscreteEstimator& prior, long c) {
    return "(" + trimmed(layout.number(prior.getProbability(static_cast<double>(c)), 2)) + ")";
}

}  // namespace

// The count is the number of repetitions of padChar, not the final width; callers subtract the
// text length themselves. Zero or a negative count returns the text unchanged.
std::string NaiveBayes::pad(const std::string& text, const std::string& padChar, long count, bool leftPad) {
    std::string padding;
    for (long i = 0; i < count; ++i) padding += padChar;
    return leftPad ? padding + text : text + padding;
}

std::optional<std::string> NaiveBayes::toString() const {
    return m_displayModelInOldFormat ? toStringOriginal() : toStringTable();
}

// Works in two passes: the first finds the widths over all labels and cells, the second prints
// with them. A new kind of row needs its label and cells measured in the first pass as well.
// m_Distributions is indexed by attribute, then by class.
std::string NaiveBayes::toStringTable() const {
    std::string text = "Naive Bayes Classifier";
    if (!m_Instances) return text + ": No model built yet.";
    const auto& header = *m_Instances;
    const long classIndex = header.classIndex();
    const auto classAttribute = header.classAttribute();
    const long classes = m_NumClasses;
    Layout layout;

    for (long k = 0; k < header.numAttributes(); ++k) {
        if (k == classIndex) continue;
        const auto& attribute = *header.attributeIndex(k);
        layout.A = std::max(layout.A, length(attribute.name()));
        if (attribute.isNominal())
            for (long v = 0; v < attribute.numValues(); ++v)
                layout.A = std::max(layout.A, length(attribute.value(v) + "  "));
    }
    auto classValue = [&](long c) { return classAttribute ? classAttribute->value(c) : std::string(); };
    for (long c = 0; c < classes; ++c) layout.V = std::max(layout.V, length(classValue(c)));
    for (const auto& row : m_Distributions) {
        if (row.empty()) continue;
        for (const auto& estimator : row) {
            if (const auto* normal = dynamic_cast<const NormalEstimator*>(estimator.get())) {
                // Estimates the width of a number with four decimals from its magnitude: mean
                // 1234.5 and precision 0.1 give log10 of about 3.09, so 6 + 3 = 9, the length of
                // "1234.5000". A mean of 0 gives minus infinity, so the precision decides; if both
                // are below 1, the fixed 7 is used and no infinity reaches the cast.
                const double larger = std::max(std::log10(std::fabs(normal->getMean())),
                                               std::log10(std::fabs(normal->getPrecision())));
                const long candidate = larger < 0 ? 7 : 6 + static_cast<long>(std::trunc(larger));
                layout.V = std::max(layout.V, candidate);
            } else if (const auto* kernel = dynamic_cast<const KernelEstimator*>(estimator.get())) {
                layout.kernels = true;
                // The label with the highest kernel number is the longest, so measuring that one
                // covers the rest: 12 kernels need 22 characters.
                layout.A = std::max(layout.A, length(platform::stringWithFormat("  K %ld : mean (weight)",
                                                                                 kernel->getNumKernels())));
                const auto means = kernel->getMeans();
                const auto weights = kernel->getWeights();
                for (std::size_t i = 0; i < means.size(); ++i)
                    layout.V = std::max(layout.V, length(layout.kernelCell(means[i], weights[i])));
            } else if (const auto* discrete = dynamic_cast<const DiscreteEstimator*>(estimator.get())) {
                for (double count : discrete->counts()) layout.V = std::max(layout.V, length(countText(count)));
                layout.V = std::max(layout.V, length(countText(discrete->getSumOfCounts())));
            }
        }
    }
    for (long c = 0; c < classes; ++c) layout.V = std::max(layout.V, length(classValue(c)));
    for (long c = 0; c < classes; ++c)
        layout.V = std::max(layout.V, length(priorCell(layout, *m_ClassDistribution, c)));
    // "  weight sum" is the longest fixed label of the normal rows, so A is at least 12. Kernel
    // rows have labels of 13, which the next line allows for.
    layout.A = std::max({layout.A, length("Attribute"), length("  weight sum")});
    if (layout.kernels) layout.A = std::max(layout.A, length("  [precision]"));

    // One less than the label width A + 3, so class names end one column before the cells below,
    // leaving the closing parenthesis of the prior to stick out. With A = 12 and V = 9, names end
    // in column 24 and priors in column 25.
    const long L = layout.A + 2;
    text += "\n\n";
    text += pad("Class", " ", layout.V + layout.A + 3 - length("Class"), true) + "\n";
    text += pad("Attribute", " ", L - length("Attribute"), false);
    for (long c = 0; c < classes; ++c) text += layout.cell(classValue(c));
    text += "\n" + pad("", " ", L + 1, false);
    for (long c = 0; c < classes; ++c) text += layout.cell(priorCell(layout, *m_ClassDistribution, c));
    // As long as a full table row: with A = 12, V = 9 and two classes, 15 + 2 x 10 = 35
    // characters.
    text += "\n" + pad("", "=", L + 1 + classes * (layout.V + 1), false) + " \n";

    for (long k = 0; k < header.numAttributes(); ++k) {
        if (k == classIndex) continue;
        const auto& attribute = *header.attributeIndex(k);
        text += platform::stringWithFormat("%@: \n", attribute.name());
        const auto& row = m_Distributions[static_cast<std::size_t>(k)];
        if (row.empty()) continue;
        // Prints one cell per estimator in class order, so a row must hold as many estimators as
        // there are classes to stay under the headings.
        auto line = [&](const std::string& label, auto cellOf) {
            text += layout.label(label);
            for (const auto& estimator : row) text += layout.cell(cellOf(*estimator));
            text += "\n";
        };
        // The first estimator picks the layout for the whole row. The reference casts below throw
        // std::bad_cast if another class holds a different kind.
        if (dynamic_cast<const NormalEstimator*>(row[0].get())) {
            auto normal = [](const Estimator& e) -> const NormalEstimator& {
                return dynamic_cast<const NormalEstimator&>(e);
            };
            line("  mean", [&](const Estimator& e) { return layout.number(normal(e).getMean(), 4); });
            line("  std. dev.", [&](const Estimator& e) { return layout.number(normal(e).getStdDev(), 4); });
            line("  weight sum", [&](const Estimator& e) { return layout.number(normal(e).getSumOfWeights(), 4); });
            line("  precision", [&](const Estimator& e) { return layout.number(normal(e).getPrecision(), 4); });
            text += "\n";
        } else if (dynamic_cast<const KernelEstimator*>(row[0].get())) {
            auto kernel = [](const Estimator& e) -> const KernelEstimator& {
                return dynamic_cast<const KernelEstimator&>(e);
            };
            line("  [# kernels]",
                 [&](const Estimator& e) { return platform::stringWithFormat(" %ld", kernel(e).getNumKernels()); });
            line("  [std. dev]", [&](const Estimator& e) { return layout.number(kernel(e).getStdDev(), 4); });
            line("  [precision]", [&](const Estimator& e) { return layout.number(kernel(e).getPrecision(), 4); });
            // Classes may have different numbers of kernels, so the rows run to the largest. With
            // 3 and 1 kernels, row K 2 shows the second kernel of one class and "--" for the
            // other.
            long most = 0;
            for (const auto& e : row) most = std::max(most, kernel(*e).getNumKernels());
            for (long i = 1; i <= most; ++i) {
                line(platform::stringWithFormat("  K %ld : mean (weight)", i), [&](const Estimator& e) {
                    const auto& ke = kernel(e);
                    // Must come before the next test, which would also match and print "--" for a
                    // class with no kernels at all.
                    if (ke.getNumKernels() == 0) return std::string("0");
                    if (ke.getNumKernels() < i) return std::string("--");
                    const auto at = static_cast<std::size_t>(i - 1);
                    return layout.kernelCell(ke.getMeans()[at], ke.getWeights()[at]);
                });
            }
            text += "\n";
        } else if (dynamic_cast<const DiscreteEstimator*>(row[0].get())) {
            auto discrete = [](const Estimator& e) -> const DiscreteEstimator& {
                return dynamic_cast<const DiscreteEstimator&>(e);
            };
            for (long v = 0; v < attribute.numValues(); ++v)
                line("  " + attribute.value(v),
                     [&](const Estimator& e) { return countText(discrete(e).getCount(static_cast<double>(v))); });
            line("  [total]", [&](const Estimator& e) { return countText(discrete(e).getSumOfCounts()); });
            text += "\n";
        }
    }
    return text;
}

// Lists class by class and leaves the formatting to each estimator's own toString, so no widths
// are measured.
std::string NaiveBayes::toStringOriginal() const {
    std::string text = "Naive Bayes Model";
    if (!m_Instances) return text + ": No model built yet.";
    // An exception midway raises an alert, and the text built so far is returned with the message
    // appended.
    try {
        const auto classAttribute = m_Instances->classAttribute();
        for (long c = 0; c < m_NumClasses; ++c) {
            text += platform::stringWithFormat(
                "\n\nClass %@ : Prior probability = %@\n\n", classAttribute ? classAttribute->value(c) : std::string(),
                Utilities::doubleToString(m_ClassDistribution->getProbability(static_cast<double>(c)), 4, 2));
            for (long k = 0; k < m_Instances->numAttributes(); ++k) {
                const auto& attribute = *m_Instances->attributeIndex(k);
                const auto& row = m_Distributions[static_cast<std::size_t>(k)];
                // Attributes of zero weight are left out; the size test skips rows with no
                // estimator for this class, including empty ones.
                if (attribute.weight() > 0 && static_cast<std::size_t>(c) < row.size())
                    text += platform::stringWithFormat("%@: %@", attribute.name(), row[static_cast<std::size_t>(c)]->toString());
            }
        }
    } catch (const std::exception& e) {
        platform::alert(bayesmsg::kNaiveBayesException, e.what(), {"OK"});
        text += e.what();
    }
    return text;
}

}  // namespace norvatek
