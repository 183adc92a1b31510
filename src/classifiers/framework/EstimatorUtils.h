#pragma once
// Helpers of the density estimators: the range of an attribute, the smallest gap between its sorted
// values, the rows of one class value or one attribute value, and estimators written out as text (a
// density curve sampled at evenly spaced points, a list of cut points). Collected text is written as a
// file into the models folder of the big-data store, inside the application-support folder:
// <support>/BigDataStore/BigDataModels/<name><d-MMM-yy>.zorid.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Estimator;
class InstancesDataset;

class EstimatorUtils {
public:
    // The text collected for the next file write.
    std::string outputResults;
    // The full path of the file named by the last saveTextFilesFolder.
    std::string filePathModel;

    // The big-data store folder, created with its parents when missing; nothing (after the alert) when it
    // cannot be created.
    static std::optional<std::string> bigDataHomeFolder();
    // The store's models folder, created when missing; nothing after the alert.
    static std::optional<std::string> modelsFolder();

    // Puts the smallest and largest present value of attribute a at positions 0 and 1 of `minMax`
    // (appending when it is shorter; NaN when no value is present) and answers the number of present
    // values. Without a list: alert, nothing stored.
    long getMinMax(const InstancesDataset& data, long attrIndex, std::vector<double>* minMax) const;
    // The smallest positive difference between the values of consecutive rows, walking from the first
    // row with a value up to the first row without one (the rows are expected sorted by the attribute);
    // the largest single-precision value when there is no such difference.
    double findMinDistance(const InstancesDataset& data, long attrIndex) const;
    // Adds to `target` copies of the rows whose value at attrIndex is present and whose class value
    // equals classValue; answers the share of such rows among the rows with a present value (NaN when no
    // row has one).
    double getInstancesFromClass(const InstancesDataset& data, long attrIndex, long classIndex,
                                 double classValue, InstancesDataset& target) const;
    // A new dataset (the data's header) of the rows whose value at the index equals the given value.
    std::shared_ptr<InstancesDataset> getInstancesFromClass(const InstancesDataset& data, long classIndex,
                                                            double classValue) const;
    std::shared_ptr<InstancesDataset> getInstancesFromValue(const InstancesDataset& data, long index,
                                                            double v) const;

    // Appends the estimator's density at numPoints evenly spaced points of [min, max] to outputResults,
    // after the text of "<stem>.curv" in the models folder when that file exists. Nothing for an empty stem.
    void writeCurve(const std::string& stem, const Estimator& estimator, double min, double max,
                    long numPoints);
    // As above, each density multiplied by the class estimator's probability of the class value.
    void writeCurve(const std::string& stem, const Estimator& estimator, const Estimator& classEstimator,
                    double classValue, double min, double max, long numPoints);

    // The path of the file `name` written today (the date in the pattern "d-MMM-yy") in the models folder,
    // which is created when missing; stored in filePathModel. Nothing when the folder cannot be made.
    std::optional<std::string> saveTextFilesFolder(const std::string& name);
    // The same for the date given in seconds since 1970.
    std::optional<std::string> saveTextFilesFolder(const std::string& name, double secondsSince1970);
    // Writes outputResults to that file, whole or not at all; false after an alert when it cannot.
    bool writeTheFile(const std::string& name);

    // A header line with the number of cut points, one line per cut point with its companion value, an
    // end line; without a list, the "no cutpoints found" text.
    static std::string cutpointsToString(const std::optional<std::vector<double>>& cutPoints,
                                         const std::vector<double>& cutAndLeft);

private:
    void writeCurveLines(const std::string& stem, const Estimator& estimator, double scale, double min,
                         double max, long numPoints);
};

}  // namespace norvatek
