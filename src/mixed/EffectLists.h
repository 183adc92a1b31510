#pragma once
// The data preparation the econometric and mixed-effects runs share: prerequisites, default grouping,
// subset rows, the admitted names, row order, effect filtering, value columns, the constant term and the
// weight check. Failures set the caller's status text to "YES" after one alert.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data/core/InstancesDataset.h"
#include "matrix/Matrix.h"
#include "mixed/LmeModelStructure.h"

namespace norvatek::effectlists {

inline constexpr const char* kIntercept = "Intercept";

// No model request: alert, status "YES", false.
bool checkSpecification(const std::shared_ptr<LmeModelStructure>& spec, std::string& status);

// No dataset, or neither a main effect list nor a response: alert, status "YES", false.
bool checkPrerequisites(const InstancesDataset* data, const TextList& mainList, const std::string& response,
                        std::string& status);

// No row to fit (an empty dataset, or, when the class attribute is the response, every response missing):
// alert naming the response, status "YES", false. Comes before any arithmetic, so no fitter meets an
// empty design.
bool checkRows(const InstancesDataset& data, const std::string& response, std::string& status,
               bool classResponse = true);

// The first name of the lists that is neither "Intercept" nor a column other than the response: alert
// naming it, status "YES", false (it would otherwise make a column of zeros or of missing values).
bool checkNames(const InstancesDataset& data, std::initializer_list<const std::vector<std::string>*> lists,
                std::string& status);

// The first of the response (the class attribute, when `classResponse`) and the columns the lists name that
// holds labels rather than numbers (a nominal, string or relational column): alert naming it, status "YES",
// false. Its values are the positions of its labels, which no fit takes for numbers, whatever the labels
// look like ("21.0" as much as "red"). A date column holds numbers (its seconds), and so does an indicator
// column the preparation makes of a nominal effect (labels "f" and "t": 0 and 1).
// With `yesNoRegressors`, a nominal column of exactly two labels named in the lists is a 0/1 indicator (its
// second label 1), as the indicator columns are; with `yesNoResponse` so is such a response.
bool checkNumbers(const InstancesDataset& data, std::initializer_list<const std::vector<std::string>*> lists,
                  std::string& status, bool classResponse = true, bool yesNoResponse = false,
                  bool yesNoRegressors = false);

// A nominal column of exactly two labels: a yes/no column, whose label positions are 0 and 1.
bool isYesNo(const AttributeProperties& attribute);
// The name a yes/no column has in a report: "name=label", the label counted as 1 (its second); other names
// as they are (an indicator column made of a nominal effect already has that form).
std::string yesNoName(const InstancesDataset& data, const std::string& name);

// Appends a copy of each listed row. Rows outside the data, or not whole numbers, refuse the lot with an
// alert before anything is appended.
bool appendSubsetRows(InstancesDataset& data, const std::vector<double>& subset, std::string& status);

// The admitted names: the candidates without duplicates, in byte order, with every indicator level but
// a variable's last admitted (the last is the reference level).
std::vector<std::string> admittedLabels(const std::vector<std::string>& candidates);

// Sorts the rows by the attributes the names give, the first name the major key (a name that matches no
// attribute sorts by the first attribute; missing values last). The sort is stable, so rows equal in one
// name stay in the order the later names gave them: the rows of each group end up together.
void sortRows(InstancesDataset& data, const std::vector<std::string>& names);

// Keeps, in order, the entries that are admitted or "Intercept".
void filterEffects(std::vector<std::string>& list, const std::vector<std::string>& labels);

// n x k stored values of the listed attributes (class attribute left out; "Intercept" skipped). An entry
// that names no attribute fills no column, so trailing columns stay zero.
Matrix valueColumns(const InstancesDataset& data, const std::vector<std::string>& list);

// n x g, column l holding the attribute named by entry l (zero when it names none).
Matrix positionalColumns(const InstancesDataset& data, const std::vector<std::string>& list);

// The design of a list and its value columns: ones before the values when the list holds "Intercept"
// (moved to the front of the list), the values alone otherwise.
Matrix placeIntercept(std::vector<std::string>& list, const Matrix& values);

// The first weight <= 0 alerts and gives false; a weight that is not a number passes.
bool checkWeights(const Matrix& weights, std::string& status);

}  // namespace norvatek::effectlists
