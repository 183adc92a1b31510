/*
 * Keeps weighted counts in a square matrix, one row per actual and one column per predicted class,
 * and sums, weights and prints them. The number of class names sets the size that the loops run
 * over. Counts enter through addCount, the statistics read the cells back, and toString asks
 * layoutOf for one common cell width before it prints.
 */
#include "classifiers/framework/ConfusionMatrix.h"

#include "classifiers/framework/CostMatrix.h"
#include "classifiers/framework/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"

namespace norvatek {

// The names must be stored before the matrix is made, because size() counts them.
void ConfusionMatrix::confusionMatrix(std::vector<std::string> classNames) {
    m_ClassNames = std::move(classNames);
    matrix(size(), size());
}

// Each count is multiplied by the cost in the same row and column, so the costs must have the
// actual class as row too.
std::shared_ptr<ConfusionMatrix> ConfusionMatrix::makeWeighted(const CostMatrix& costs) const {
    if (costs.size() != size()) {
        platform::alert(classifiermsg::kConfusionMatrixTitle, classifiermsg::kCostConfusionSize);
        return nullptr;
    }
    auto weighted = std::make_shared<ConfusionMatrix>(m_ClassNames);
    for (long i = 0; i < size(); ++i)
        for (long j = 0; j < size(); ++j)
            weighted->setElement(i, j, getElement(i, j) * costs.getElement(i, j));
    return weighted;
}

void ConfusionMatrix::addCount(double predicted, double actual, double weight) {
    if (std::isnan(predicted)) {
        platform::alert(classifiermsg::kConfusionMatrixTitle, classifiermsg::kNoPredictedValue);
        return;
    }
    if (std::isnan(actual)) {
        platform::alert(classifiermsg::kConfusionMatrixTitle, classifiermsg::kNoActualValue);
        return;
    }
    // The arguments swap here, as the row is the actual class. The NaN checks must come first,
    // because NaN converts to no valid index.
    addElement(static_cast<long>(actual), static_cast<long>(predicted), weight);
}

// The chosen class counts as positive and all others together as negative: its row holds tp and
// fn, its column tp and fp.
TwoClassStats ConfusionMatrix::getTwoClassStats(long classIndex) const {
    double tp = 0, fp = 0, tn = 0, fn = 0;
    for (long i = 0; i < size(); ++i) {
        for (long j = 0; j < size(); ++j) {
            const double cell = getElement(i, j);
            if (i == classIndex) {
                (j == classIndex ? tp : fn) += cell;
            } else {
                (j == classIndex ? fp : tn) += cell;
            }
        }
    }
    TwoClassStats stats;
    stats.twoClassStats(tp, fp, tn, fn);
    return stats;
}

double ConfusionMatrix::correct() const {
    double sum = 0;
    for (long i = 0; i < size(); ++i) sum += getElement(i, i);
    return sum;
}

double ConfusionMatrix::incorrect() const {
    return total() - correct();
}

double ConfusionMatrix::total() const {
    double sum = 0;
    for (long i = 0; i < size(); ++i)
        for (long j = 0; j < size(); ++j) sum += getElement(i, j);
    return sum;
}

ConfusionMatrix::Layout ConfusionMatrix::layoutOf(const std::vector<double>& cells, long size) {
    double max = 0.0;
    bool fractional = false;
    for (double cell : cells) {
        // The factor leaves room for the minus sign: -15 is scanned as 150 and gets three
        // characters.
        const double scanned = cell < 0 ? cell * -10.0 : cell;
        max = std::max(max, scanned);
        if (!fractional && std::fabs(scanned - std::rint(scanned)) >= 0.01) fractional = true;
    }
    long width = size > 0 ? static_cast<long>(std::log(static_cast<double>(size)) / std::log(26.0)) : 0;
    // The cast drops the fraction and the return adds 1: 150 gives 2 + 1 = 3, and 150.25 gives 5 +
    // 1 = 6, with its point and two decimals.
    if (max > 0) width = std::max(width, static_cast<long>(std::log10(max) + (fractional ? 3 : 0)));
    return {1 + width, fractional};
}

std::string ConfusionMatrix::toString(std::string_view title) const {
    std::vector<double> cells;
    for (long i = 0; i < size(); ++i)
        for (long j = 0; j < size(); ++j) cells.push_back(getElement(i, j));
    const Layout layout = layoutOf(cells, size());
    std::string text = std::string(title) + "\n";
    for (long j = 0; j < size(); ++j) {
        text += layout.fractional ? " " + num2ShortID(j, ID_CHARS, layout.idWidth - 3) + "  "
                                  : " " + num2ShortID(j, ID_CHARS, layout.idWidth);
    }
    text += "     actual class\n";
    for (long i = 0; i < size(); ++i) {
        for (long k = 0; k < size(); ++k)
            text +=
                " " + Utilities::doubleToString(getElement(i, k), layout.idWidth, layout.fractional ? 2 : 0);
        text += " | ";
        text += " " + num2ShortID(i, ID_CHARS, layout.idWidth);
        text += " = " + className(i) + "\n";
    }
    return text;
}

std::string ConfusionMatrix::num2ShortID(long number, std::string_view chars, long width) {
    if (width <= 0) return {};
    std::string id(static_cast<std::size_t>(width), ' ');
    const long k = static_cast<long>(chars.size());
    long n = number;
    for (long position = width - 1; position >= 0 && n >= 0; --position) {
        id[static_cast<std::size_t>(position)] = chars[static_cast<std::size_t>(n % k)];
        // Taking off 1 makes "aa" follow "z": 26 gives 'a', then 26 / 26 - 1 = 0 gives another
        // 'a', and the next value, -1, ends the loop.
        n = n / k - 1;
    }
    return id;
}

}  // namespace norvatek
