/*
 * Checks and reshapes the effect lists of a model run before the fit. The checks end in one shared
 * refusal, which marks the status, alerts the user and gives false, so a caller can chain them and
 * stop at the first failure. The name and number checks and both matrix builders find their
 * columns through attributeColumns, which leaves the class attribute out. A list is to be filtered
 * before its value columns are read, and placeIntercept comes last, because names and columns have
 * to stay in the same order.
 */
#include "mixed/EffectLists.h"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>
#include <optional>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek::effectlists {

namespace {
bool refuseEffect(std::string& status, const std::string& text) {
    status = "YES";
    platform::alert(mixedmsg::kSpecErrorTitle, text);
    return false;
}

bool listContains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// For each entry, the indexes of the non-class attributes carrying its name, in index order.
std::vector<std::vector<long>> attributeColumns(const InstancesDataset& data, const std::vector<std::string>& list) {
    // One slot per entry, empty for Intercept and for unknown names, so columns[e] belongs to
    // list[e]. Two attributes of the same name both land in one slot.
    std::vector<std::vector<long>> columns(list.size());
    const long classIndex = data.classIndex();
    for (std::size_t e = 0; e < list.size(); ++e) {
        if (list[e] == kIntercept) continue;
        for (long a = 0; a < data.numAttributes(); ++a)
            if (a != classIndex && data.attributeIndex(a)->name() == list[e]) columns[e].push_back(a);
    }
    return columns;
}
}  // namespace

bool checkSpecification(const std::shared_ptr<LmeModelStructure>& spec, std::string& status) {
    return spec ? true : refuseEffect(status, mixedmsg::kNoSpecification);
}

bool checkPrerequisites(const InstancesDataset* data, const TextList& mainList, const std::string& response,
                        std::string& status) {
    if (!data) return refuseEffect(status, mixedmsg::kMissingData);
    if (!mainList && response.empty()) return refuseEffect(status, mixedmsg::kFixedEffectsFormula);
    return true;
}

bool checkRows(const InstancesDataset& data, const std::string& response, std::string& status, bool classResponse) {
    const long classIndex = data.classIndex();
    // The first usable row ends the search. When the class attribute is not the response, any row
    // will do, so just an empty dataset is refused.
    for (long i = 0; i < data.numInstances(); ++i)
        if (!classResponse || (classIndex >= 0 && !std::isnan(data.instance(i)->valueIndex(classIndex)))) return true;
    return refuseEffect(status, fmt::sprintf(mixedmsg::kNoUsableRows, response));
}

bool checkNames(const InstancesDataset& data, std::initializer_list<const std::vector<std::string>*> lists,
                std::string& status) {
    for (const auto* list : lists) {
        if (!list) continue;
        const auto columns = attributeColumns(data, *list);
        for (std::size_t e = 0; e < list->size(); ++e)
            if ((*list)[e] != kIntercept && columns[e].empty())
                return refuseEffect(status, fmt::sprintf(mixedmsg::kUnknownEffect, (*list)[e]));
    }
    return true;
}

bool isYesNo(const AttributeProperties& attribute) {
    const auto* labels = attribute.isNominal() ? attribute.enumerateValues() : nullptr;
    return labels && labels->size() == 2;
}

std::string yesNoName(const InstancesDataset& data, const std::string& name) {
    const auto attribute = data.attributeName(name);
    // A name that already holds '=' is kept, so a label is not added twice. For a column smoker
    // with the labels no and yes the result is smoker=yes.
    if (!attribute || !isYesNo(*attribute) || name.find('=') != std::string::npos) return name;
    return name + "=" + (*attribute->enumerateValues())[1];
}

bool checkNumbers(const InstancesDataset& data, std::initializer_list<const std::vector<std::string>*> lists,
                  std::string& status, bool classResponse, bool yesNoResponse, bool yesNoRegressors) {
    // The indicator columns the preparation makes of a nominal effect are nominal with the labels "f" and
    // "t" (false, true): their positions are their values, 0 and 1; so are those of a yes/no column where
    // the fit takes it as a 0/1 variable.
    const auto holdsLabels = [](const AttributeProperties& attribute, bool yesNo) {
        if (attribute.isNumeric()) return false;
        if (yesNo && isYesNo(attribute)) return false;
        const auto* labels = attribute.isNominal() ? attribute.enumerateValues() : nullptr;
        return !(labels && *labels == std::vector<std::string>{"f", "t"});
    };
    const long classIndex = data.classIndex();
    // The response is tested on its own because attributeColumns skips the class attribute, so
    // naming it in a list would not reach it.
    if (classResponse && classIndex >= 0 && holdsLabels(*data.attributeIndex(classIndex), yesNoResponse))
        return refuseEffect(
            status, fmt::sprintf(mixedmsg::kLabelsNotNumbers, data.attributeIndex(classIndex)->name()));
    for (const auto* list : lists) {
        if (!list) continue;
        const auto columns = attributeColumns(data, *list);
        for (std::size_t e = 0; e < list->size(); ++e)
            for (const long a : columns[e])
                if (holdsLabels(*data.attributeIndex(a), yesNoRegressors))
                    return refuseEffect(status, fmt::sprintf(mixedmsg::kLabelsNotNumbers, (*list)[e]));
    }
    return true;
}

bool appendSubsetRows(InstancesDataset& data, const std::vector<double>& subset, std::string& status) {
    // Taken before anything is appended, so the subset numbers, which start at 0, refer to the
    // original rows alone.
    const long n = data.numInstances();
    // A first pass over the whole subset, so the copying loop meets only whole numbers in range.
    // With 10 rows, 9 passes, while 10 and 2.5 are refused.
    for (double row : subset)
        if (!(row >= 0 && row < static_cast<double>(n)) || row != std::floor(row))
            return refuseEffect(status, fmt::sprintf(mixedmsg::kSubsetOutside, static_cast<long>(row), n - 1));
    for (double row : subset) {
        auto copy = data.instance(static_cast<long>(row))->copy();
        copy->setDataset(&data);
        data.addOwned(std::move(copy));
    }
    return true;
}

// Walks the sorted names and holds back one level at a time, releasing it when another level of
// the same variable follows. From a=1, a=2, a=3, b=1, b=2 it holds a=1, releases it at a=2,
// releases a=2 at a=3, admits b=1 directly and is left holding b=2; a=1, a=2 and b=1 come out.
std::vector<std::string> admittedLabels(const std::vector<std::string>& candidates) {
    std::vector<std::string> names = candidates;
    // Sorting puts the levels of one variable side by side, which the single held name relies on.
    // The order is by bytes, so x=10 comes before x=2, and of the levels 1, 2 and 10 the reference
    // is x=2.
    std::sort(names.begin(), names.end());
    // A last level listed twice would follow itself and so be admitted, hence duplicates go first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<std::string> labels;
    bool fresh = true;
    std::optional<std::string> pending;
    std::string previous;
    for (const std::string& name : names) {
        const auto eq = name.find('=');
        if (eq == std::string::npos) {
            labels.push_back(name);
            fresh = true;
            continue;
        }
        const std::string cur = name.substr(0, eq);
        if (fresh) {
            pending = name;
            previous = cur;
            fresh = false;
        } else if (cur == previous) {
            labels.push_back(*pending);
            pending = name;
        } else {
            // The variable has changed: the name still held was the last level of the one before
            // and is dropped as its reference. With fresh set, the next level starts a new hold.
            labels.push_back(name);
            fresh = true;
        }
    }
    return labels;
}

void sortRows(InstancesDataset& data, const std::vector<std::string>& names) {
    const long n = data.numInstances();
    if (names.empty() || n < 2 || data.numAttributes() == 0) return;
    std::vector<long> keys;
    for (const auto& name : names) {
        const auto attribute = data.attributeName(name);
        keys.push_back(attribute ? attribute->index() : 0);
    }
    const auto& rows = data.enumerateInstances();
    std::vector<long> order(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        for (long k : keys) {
            const double x = rows[static_cast<std::size_t>(a)]->valueIndex(k);
            const double y = rows[static_cast<std::size_t>(b)]->valueIndex(k);
            const bool mx = std::isnan(x), my = std::isnan(y);
            // NaN must not reach the < below, where it would break the ordering std::stable_sort
            // requires. Two missing values count as equal and the next key decides.
            if (mx != my) return my;  // missing values last
            if (!mx && x != y) return x < y;
        }
        return false;
    });
    // Apply the order by exchanges: position p receives the row that was at order[p].
    std::vector<long> where(static_cast<std::size_t>(n)), at(static_cast<std::size_t>(n));
    // where[r] is the present position of original row r, at[p] the original row now at p; each
    // exchange updates both, as they are inverses. For order 2, 0, 1 the loop swaps positions 0
    // and 2, then 1 and 2, and finds the third row in place.
    for (long i = 0; i < n; ++i) where[static_cast<std::size_t>(i)] = at[static_cast<std::size_t>(i)] = i;
    for (long p = 0; p < n; ++p) {
        const long q = where[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])];
        if (q == p) continue;
        data.swap(p, q);
        const long moved = at[static_cast<std::size_t>(p)];
        at[static_cast<std::size_t>(q)] = moved;
        where[static_cast<std::size_t>(moved)] = q;
        at[static_cast<std::size_t>(p)] = order[static_cast<std::size_t>(p)];
        where[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])] = p;
    }
}

void filterEffects(std::vector<std::string>& list, const std::vector<std::string>& labels) {
    std::erase_if(list, [&](const std::string& e) { return e != kIntercept && !listContains(labels, e); });
}

Matrix valueColumns(const InstancesDataset& data, const std::vector<std::string>& list) {
    const long n = data.numInstances();
    const long k = static_cast<long>(list.size()) - (listContains(list, kIntercept) ? 1 : 0);
    Matrix m(n, k);
    const auto columns = attributeColumns(data, list);
    for (long i = 0; i < n; ++i) {
        const Instance& row = *data.instance(i);
        // c runs over the whole row, so columns pack to the left in list order, and the test
        // against k keeps a name matching several attributes from writing past the matrix.
        long c = 0;
        for (const auto& attributes : columns)
            for (long a : attributes)
                if (c < k) m.set(i, c++, row.valueIndex(a));
    }
    return m;
}

Matrix positionalColumns(const InstancesDataset& data, const std::vector<std::string>& list) {
    const long n = data.numInstances();
    Matrix m(n, static_cast<long>(list.size()));
    const auto columns = attributeColumns(data, list);
    for (std::size_t l = 0; l < list.size(); ++l) {
        if (columns[l].empty()) continue;
        // Where several attributes share the name, the first one fills the column, so column l
        // still stands for entry l.
        const long a = columns[l].front();
        for (long i = 0; i < n; ++i) m.set(i, static_cast<long>(l), data.instance(i)->valueIndex(a));
    }
    return m;
}

Matrix placeIntercept(std::vector<std::string>& list, const Matrix& values) {
    const auto at = std::find(list.begin(), list.end(), kIntercept);
    if (at == list.end()) return values;
    const long n = values.getRowDimension();
    if (list.size() == 1) return Matrix(n, 1, 1.0);
    // List and design change together: age, Intercept with one value column becomes Intercept, age
    // with ones in column 0 and age in column 1.
    list.erase(at);
    list.insert(list.begin(), kIntercept);
    const long k = values.getColumnDimension();
    Matrix design(n, k + 1, 1.0);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < k; ++j) design.set(i, j + 1, values.get(i, j));
    return design;
}

bool checkWeights(const Matrix& weights, std::string& status) {
    // Only column 0 is read, and NaN <= 0 is false, which is how a missing weight gets through.
    for (long i = 0; i < weights.getRowDimension(); ++i)
        if (weights.get(i, 0) <= 0.0) return refuseEffect(status, mixedmsg::kBadWeights);
    return true;
}

}  // namespace norvatek::effectlists
