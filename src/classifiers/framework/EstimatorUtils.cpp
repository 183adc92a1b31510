/*
 * Scans dataset columns for ranges, gaps and matching rows, and samples estimators into text that
 * ends up in a file. The scans read rows in stored order and take NaN as a missing value. The
 * writing side shares two members: writeCurve appends to outputResults, and writeTheFile sends
 * that text to the path that saveTextFilesFolder builds and keeps in filePathModel. Folder lookups
 * run from the support folder through the store to the models folder, and a failure at any level
 * raises an alert and travels up as an empty optional.
 */
#include "classifiers/framework/EstimatorUtils.h"

#include "classifiers/framework/Estimator.h"
#include "classifiers/framework/Messages.h"
#include "classifiers/framework/PlainNumber.h"
#include "platform/Files.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Errors.h"
#include "platform/Folders.h"
#include "platform/Text.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>

namespace norvatek {

namespace fs = std::filesystem;
using platform::stringWithFormat;

namespace {

// The largest single-precision value: the "no gap seen" answer of findMinDistance.
constexpr double kLargestFloat = static_cast<double>(std::numeric_limits<float>::max());

// The error_code overloads keep file-system failures from throwing. The final is_directory test
// decides the outcome, so a failed creation and a plain file standing at that path both end in the
// alert.
std::optional<std::string> ensureFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        platform::alert(classifiermsg::kApplicationSupportTitle, classifiermsg::kApplicationSupportMissing);
        return std::nullopt;
    }
    return folder.string();
}

std::string curveLine(double x, double density) {
    return stringWithFormat(" %lf  %f\n", x, density);
}

}  // namespace

std::optional<std::string> EstimatorUtils::bigDataHomeFolder() {
    std::string support;
    try {
        support = platform::applicationSupportFolder();
    } catch (const NorvatekError&) {
        // Same alert as in ensureFolder, so the user sees one message whether the support folder
        // or the store inside it is the problem.
        platform::alert(classifiermsg::kApplicationSupportTitle, classifiermsg::kApplicationSupportMissing);
        return std::nullopt;
    }
    return ensureFolder(fs::path(support) / "BigDataStore");
}

std::optional<std::string> EstimatorUtils::modelsFolder() {
    const auto store = bigDataHomeFolder();
    // The alert has already been raised by bigDataHomeFolder; a second one here would repeat it.
    if (!store) return std::nullopt;
    return ensureFolder(fs::path(*store) / "BigDataModels");
}

long EstimatorUtils::getMinMax(const InstancesDataset& data, long attrIndex,
                               std::vector<double>* minMax) const {
    double min = std::numeric_limits<double>::quiet_NaN();
    double max = min;
    long count = 0;
    for (const auto& row : data.enumerateInstances()) {
        const double value = row->valueIndex(attrIndex);
        if (std::isnan(value)) continue;
        // The first present value seeds both ends, because comparisons with the initial NaN would
        // be false and leave it in place. For 3, missing, 1, 5 the result is min 1, max 5 and
        // count 3.
        if (count == 0) {
            min = max = value;
        } else if (value < min) {
            min = value;
        } else if (value > max) {
            max = value;
        }
        ++count;
    }
    if (minMax == nullptr) {
        platform::alert(classifiermsg::kEstimatorError, classifiermsg::kGetMinMaxError);
        return count;
    }
    if (minMax->size() < 2) minMax->resize(2);
    (*minMax)[0] = min;
    (*minMax)[1] = max;
    return count;
}

double EstimatorUtils::findMinDistance(const InstancesDataset& data, long attrIndex) const {
    double minDistance = kLargestFloat;
    const auto& rows = data.enumerateInstances();
    if (rows.size() < 2) return minDistance;
    std::size_t i = 0;
    while (i < rows.size() && std::isnan(rows[i]->valueIndex(attrIndex))) ++i;
    if (i == rows.size()) return minDistance;
    double previous = rows[i]->valueIndex(attrIndex);
    // Sorted values 1, 1, 1.5, 3 give gaps 0.5 and 1.5, so the answer is 0.5; equal neighbours are
    // passed over. The first missing value ends the walk, which relies on missing values being
    // sorted last.
    for (; i < rows.size(); ++i) {
        const double value = rows[i]->valueIndex(attrIndex);
        if (std::isnan(value)) break;
        if (value != previous) {
            const double gap = value - previous;
            if (gap > 0.0 && gap < minDistance) minDistance = gap;
            previous = value;
        }
    }
    return minDistance;
}

double EstimatorUtils::getInstancesFromClass(const InstancesDataset& data, long attrIndex, long classIndex,
                                             double classValue, InstancesDataset& target) const {
    double counted = 0.0;
    double matched = 0.0;
    for (const auto& row : data.enumerateInstances()) {
        // Rows without the attribute value count on neither side of the share. A row with a
        // missing class still counts in the denominator, since NaN equals no class value. With 10
        // rows, 8 of them present and 2 matching, the answer is 0.25; row weights play no part.
        if (std::isnan(row->valueIndex(attrIndex))) continue;
        counted += 1.0;
        if (row->valueIndex(classIndex) == classValue) {
            target.add(*row);
            matched += 1.0;
        }
    }
    return matched / counted;
}

std::shared_ptr<InstancesDataset> EstimatorUtils::getInstancesFromClass(const InstancesDataset& data,
                                                                        long classIndex,
                                                                        double classValue) const {
    return getInstancesFromValue(data, classIndex, classValue);
}

// Matching is exact equality on the stored number, so passing NaN as the value selects no rows,
// not even those with a missing value.
std::shared_ptr<InstancesDataset> EstimatorUtils::getInstancesFromValue(const InstancesDataset& data,
                                                                        long index, double v) const {
    auto result = InstancesDataset::createFrom(data, 0);
    for (const auto& row : data.enumerateInstances())
        if (row->valueIndex(index) == v) result->add(*row);
    return result;
}

void EstimatorUtils::writeCurve(const std::string& stem, const Estimator& estimator, double min, double max,
                                long numPoints) {
    writeCurveLines(stem, estimator, 1.0, min, max, numPoints);
}

void EstimatorUtils::writeCurve(const std::string& stem, const Estimator& estimator,
                                const Estimator& classEstimator, double classValue, double min, double max,
                                long numPoints) {
    // Checked here as well as in writeCurveLines so that the class estimator is not queried for a
    // curve that will not be written.
    if (stem.empty()) return;
    writeCurveLines(stem, estimator, classEstimator.getProbability(classValue), min, max, numPoints);
}

// The class probability arrives as one constant factor, so the plain and the class-weighted curve
// share this sampling. When the models folder is unavailable the curve is still appended to the
// text collected so far.
void EstimatorUtils::writeCurveLines(const std::string& stem, const Estimator& estimator, double scale,
                                     double min, double max, long numPoints) {
    if (stem.empty()) return;
    // An earlier curve of the same stem is continued; without one the collected text is kept as it is.
    if (const auto folder = modelsFolder()) {
        if (auto earlier = platform::readTextFile((fs::path(*folder) / (stem + ".curv")).string()))
            outputResults = std::move(*earlier);
    }
    std::string curve = curveLine(min, estimator.getProbability(min) * scale);
    if (numPoints >= 2) {
        const double step = (max - min) / static_cast<double>(numPoints - 1);
        // The end points are written outside the loop, so they appear exactly as given even when
        // numPoints is below 2. For min 0, max 1 and 5 points the step is 0.25 and the loop adds
        // 0.25, 0.5 and 0.75. Multiplying k by the step avoids the rounding drift of repeated
        // addition, and the negated test also stops on NaN or an empty range.
        for (long k = 1;; ++k) {
            const double x = min + static_cast<double>(k) * step;
            if (!(x < max)) break;
            curve += curveLine(x, estimator.getProbability(x) * scale);
        }
    }
    curve += curveLine(max, estimator.getProbability(max) * scale);
    outputResults += curve;
    outputResults += "\n";
}

std::optional<std::string> EstimatorUtils::saveTextFilesFolder(const std::string& name) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return saveTextFilesFolder(name, std::chrono::duration<double>(now).count());
}

std::optional<std::string> EstimatorUtils::saveTextFilesFolder(const std::string& name,
                                                               double secondsSince1970) {
    const auto folder = modelsFolder();
    if (!folder) return std::nullopt;
    const platform::DateFormatter dateFormat("d-MMM-yy");
    // The date has day resolution, so the same name on the same day yields the same path.
    filePathModel = (fs::path(*folder) / (name + dateFormat.format(secondsSince1970) + ".zorid")).string();
    return filePathModel;
}

bool EstimatorUtils::writeTheFile(const std::string& name) {
    const auto path = saveTextFilesFolder(name);
    // modelsFolder has already alerted in this case. After a failed write further down,
    // filePathModel still names the intended file.
    if (!path) return false;
    if (const auto failure = platform::writeTextFileAtomically(*path, outputResults)) {
        platform::alert(classifiermsg::kEstimatorError,
                        stringWithFormat(classifiermsg::kEstimatorFileNotWritten, *path, *failure));
        return false;
    }
    return true;
}

std::string EstimatorUtils::cutpointsToString(const std::optional<std::vector<double>>& cutPoints,
                                              const std::vector<double>& cutAndLeft) {
    // No list and an empty list differ: an empty one gives the header with count 0 and the end
    // line.
    if (!cutPoints) return "\n# no cutpoints found - attribute \n";
    std::string text = stringWithFormat("\n#* %ld no cutpoint(s) -\n", static_cast<long>(cutPoints->size()));
    for (std::size_t i = 0; i < cutPoints->size(); ++i) {
        // cutAndLeft may be shorter than the cut points; the lines beyond its end get a blank
        // companion.
        const std::string companion = i < cutAndLeft.size() ? plainNumber(cutAndLeft[i]) : std::string();
        text += stringWithFormat("# %@  %@\n", plainNumber((*cutPoints)[i]), companion);
    }
    text += "# end\n";
    return text;
}

}  // namespace norvatek
