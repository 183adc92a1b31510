// The survival tests of the hypothesis-test dispatcher: how the selected columns are read as survival
// data (time, censoring, strata, groups or expected probabilities), ordered and handed to the
// survival-curve comparison, and how its results are recorded.

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/printf.h>

#include "data/core/PresentValues.h"
#include "distributions/Messages.h"
#include "distributions/SurvivalCurveComparison.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/NumberText.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

// NaN compares false with everything, itself included, so missing values are tested with isnan and
// sorted through before().
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// The columns one survival request reads; an empty name is a column it does not use.
struct SurvivalColumns {
    std::string time, censoring, strata, group, offset;
};

// One observation as read from its row.
struct SurvivalRecord {
    // The defaults stand for columns a request does not use: each row is an event, in one stratum
    // and one group. Time and offset have no neutral value and start as missing.
    double time = kMissing, censoring = 1.0, strata = 1.0, group = 0.0, offset = kMissing;
};

// The numbers of the columns one request reads, looked up once; nullptr for a column it does not use or
// the table lacks (missing in every row).
struct SurvivalColumnValues {
    // The pointers lead into storage the table owns, such as the parsed columns TextRowColumns
    // keeps, so the table must outlive this object.
    const std::vector<double>* time = nullptr;
    const std::vector<double>* censoring = nullptr;
    const std::vector<double>* strata = nullptr;
    const std::vector<double>* group = nullptr;
    const std::vector<double>* offset = nullptr;

    SurvivalColumnValues(const NumberColumns& table, const SurvivalColumns& columns) {
        // An empty name is caught here because TextRowColumns answers an unknown name with a
        // column of NaN, not with nullptr.
        const auto find = [&table](const std::string& name) {
            return name.empty() ? nullptr : table.numbers(name);
        };
        time = find(columns.time);
        censoring = find(columns.censoring);
        strata = find(columns.strata);
        group = find(columns.group);
        offset = find(columns.offset);
    }
};

SurvivalRecord readRecord(std::size_t row, const SurvivalColumns& columns, const SurvivalColumnValues& values) {
    // A cell without a value (an infinite one among them) is missing.
    const auto cell = [row](const std::vector<double>* column) {
        return column && isPresentValue((*column)[row]) ? (*column)[row] : kMissing;
    };
    SurvivalRecord record;
    record.time = cell(values.time);
    // An unused column keeps its default, while a used one with an empty cell turns to NaN. That
    // difference lets complete() drop a row for a missing stratum but keep it when no strata were
    // asked for.
    if (!columns.censoring.empty()) record.censoring = cell(values.censoring);
    if (!columns.strata.empty()) record.strata = cell(values.strata);
    if (!columns.group.empty()) record.group = cell(values.group);
    if (!columns.offset.empty()) record.offset = cell(values.offset);
    return record;
}

// The offset counts only when its column is in use, since its default is NaN and would otherwise
// reject the rows of a grouped request.
bool complete(const SurvivalRecord& r, const SurvivalColumns& columns) {
    return !std::isnan(r.time) && !std::isnan(r.censoring) && !std::isnan(r.strata) && !std::isnan(r.group) &&
           (columns.offset.empty() || !std::isnan(r.offset));
}

// Ascending with NaN last: a strict weak ordering.
bool before(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// Stratum ascending, then time ascending, then events before censored times; rows of one stratum form
// one run in time order.
void orderRecords(std::vector<SurvivalRecord>& records) {
    std::stable_sort(records.begin(), records.end(), [](const SurvivalRecord& a, const SurvivalRecord& b) {
        // Two values differ when either comes before the other; testing it this way treats two NaN
        // values as equal and goes on to the next key.
        if (before(a.strata, b.strata) || before(b.strata, a.strata)) return before(a.strata, b.strata);
        if (before(a.time, b.time) || before(b.time, a.time)) return before(a.time, b.time);
        // The swapped arguments reverse this key: 1 comes before 0, and a missing censoring value
        // comes ahead of both.
        return before(b.censoring, a.censoring);
    });
}

// Grouped and GroupedStrata compare groups, the latter with the third Sample 1 column as strata.
// OneSample reads its expected probabilities from the first Sample 2 column. Refused goes with a
// filled Refusal.
enum class SurvivalForm { Grouped, GroupedStrata, OneSample, Refused };

struct Refusal {
    const char* title;
    const char* text;
};

// The form of the request from the numbers of Sample 1 and Sample 2 columns and whether a group column
// is given; `refusal` is set for the combinations that make no test.
SurvivalForm chooseForm(std::size_t k1, std::size_t k2, bool hasGroup, Refusal& refusal) {
    using namespace distmsg;
    // With a time column alone, a group column gives Grouped unless two or more Sample 2 columns
    // are chosen as well; a single one passes and is not read. Without a group, at least one
    // Sample 2 column is needed for the probabilities.
    if (k1 == 1) {
        if (hasGroup && k2 >= 2)
            refusal = {kSurvivalGroupsAndOffset, kSurvivalEitherInformative};
        else if (!hasGroup && k2 == 0)
            refusal = {kSurvivalNoOffset, kSurvivalNoOffsetInformative};
        else
            return hasGroup ? SurvivalForm::Grouped : SurvivalForm::OneSample;
        return SurvivalForm::Refused;
    }
    if (!hasGroup) {
        // Time and status with expected probabilities: the one-sample test with its own event indicator.
        if (k1 == 2 && k2 >= 1) return SurvivalForm::OneSample;
        refusal = {kSurvivalSelectGroup, kSurvivalEitherBrowserInformative};
        return SurvivalForm::Refused;
    }
    // Two Sample 1 columns are time and censoring; a third adds strata. The case of no column at
    // all is turned away by the caller before this point.
    if (k2 == 0) return k1 == 2 ? SurvivalForm::Grouped : SurvivalForm::GroupedStrata;
    refusal = k1 == 2 ? Refusal{kSurvivalGroupsAndLoadedOffset, kSurvivalEitherBrowserInformative}
                      : Refusal{kSurvivalStrataGroupsAndOffset, kSurvivalEitherInformative};
    return SurvivalForm::Refused;
}

// Positions of the truncated codes in their sorted list of distinct values.
long indexCodes(const std::vector<SurvivalRecord>& records, double SurvivalRecord::*field,
                NumVector<long>& index) {
    std::vector<long> codes;
    codes.reserve(records.size());
    // Values 3.7, 1, 3 and 8 become codes 3, 1, 3, 8 with the distinct list 1, 3, 8, so the
    // indices are 1, 0, 1, 2 and the count is 3. The indices have no gaps, as the comparison
    // requires, and records sorted by this field get ascending indices. The field must not be NaN,
    // which has no integer value; complete() sees to that.
    for (const SurvivalRecord& r : records) codes.push_back(static_cast<long>(std::trunc(r.*field)));
    std::vector<long> distinct = codes;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    index.resize(static_cast<long>(codes.size()));
    for (std::size_t i = 0; i < codes.size(); ++i)
        index[static_cast<long>(i)] =
            std::lower_bound(distinct.begin(), distinct.end(), codes[i]) - distinct.begin();
    return static_cast<long>(distinct.size());
}

nlohmann::ordered_json flatten(const zoridMatrix<double>& m) {
    auto values = nlohmann::ordered_json::array();
    // Row by row, so with three groups the value of stratum s and group g lands at position 3 * s
    // + g.
    for (long i = 0; i < m.nrows(); ++i)
        for (long j = 0; j < m.ncols(); ++j) values.push_back(m[i][j]);
    return values;
}

}  // namespace

void ZoridStatDistributions::sortArrayDict(const std::vector<TextRow>& rows,
                                           std::vector<NumberRow>& sortedArray,
                                           const std::vector<std::string>& xArray,
                                           const std::optional<std::string>& strata,
                                           const std::optional<std::string>& group) const {
    SurvivalColumns columns;
    if (!xArray.empty()) columns.time = xArray[0];
    if (xArray.size() >= 2) columns.censoring = xArray[1];
    if (strata) columns.strata = *strata;
    if (group) columns.group = *group;
    const TextRowColumns table(rows);
    const SurvivalColumnValues values(table, columns);
    std::vector<SurvivalRecord> records;
    records.reserve(rows.size());
    // Incomplete rows stay in, unlike in calculateSurvivalTest: their missing cells come out as
    // NaN, and a missing stratum or time sorts to the end.
    for (std::size_t row = 0; row < rows.size(); ++row) records.push_back(readRecord(row, columns, values));
    orderRecords(records);

    sortedArray.clear();
    sortedArray.reserve(records.size());
    for (const SurvivalRecord& r : records) {
        NumberRow sorted;
        if (!columns.time.empty()) sorted[columns.time] = r.time;
        if (!columns.censoring.empty()) sorted[columns.censoring] = r.censoring;
        // The stratum is written even when none was requested, under the name "strata" and with
        // the default 1.
        sorted[strata ? columns.strata : std::string("strata")] = r.strata;
        if (group) sorted[columns.group] = r.group;
        sortedArray.push_back(std::move(sorted));
    }
}

bool ZoridStatDistributions::calculateSurvivalTest(const std::vector<TextRow>& rows,
                                                   const std::string& testStatistic,
                                                   const std::vector<std::string>& variableOne,
                                                   const std::vector<std::string>& variableTwo,
                                                   const std::optional<std::string>& group,
                                                   std::optional<double> statistic, bool& flag) {
    // The temporary column table lives until the call returns, which covers the pointers taken
    // from it.
    return calculateSurvivalTest(TextRowColumns(rows), testStatistic, variableOne, variableTwo, group, statistic,
                                 flag);
}

// Runs one request from column choice to recorded result. Read flag to learn of trouble: it is set
// on a refusal or a failed comparison and otherwise left as passed in. The return value is false
// after a refusal and for the Wilcoxon test, and true for the log-rank test even when the
// comparison itself fails.
bool ZoridStatDistributions::calculateSurvivalTest(const NumberColumns& rows,
                                                   const std::string& testStatistic,
                                                   const std::vector<std::string>& variableOne,
                                                   const std::vector<std::string>& variableTwo,
                                                   const std::optional<std::string>& group,
                                                   std::optional<double> statistic, bool& flag) {
    auto refuse = [&flag](const char* title, const char* text) {
        platform::alert(title, text, {"Ok"});
        flag = true;
        return false;
    };
    // This must precede chooseForm, which would take zero columns with a group for the stratified
    // form and lead to reading variableOne[2].
    if (variableOne.empty()) return refuse(distmsg::kCheckDataTitle, distmsg::kSurvivalNoTime);
    const bool hasGroup = group && !group->empty();
    Refusal refusal{};
    const SurvivalForm form = chooseForm(variableOne.size(), variableTwo.size(), hasGroup, refusal);
    if (form == SurvivalForm::Refused) return refuse(refusal.title, refusal.text);

    SurvivalColumns columns;
    columns.time = variableOne[0];
    if (variableOne.size() >= 2) columns.censoring = variableOne[1];
    if (form == SurvivalForm::GroupedStrata) columns.strata = variableOne[2];
    // OneSample implies at least one Sample 2 column, and the other two forms imply a group name,
    // so neither access can miss.
    if (form == SurvivalForm::OneSample)
        columns.offset = variableTwo[0];
    else
        columns.group = *group;

    const SurvivalColumnValues values(rows, columns);
    std::vector<SurvivalRecord> records;
    records.reserve(rows.rowCount());
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        if (SurvivalRecord r = readRecord(row, columns, values); complete(r, columns)) records.push_back(r);
    // The one-sample sums do not depend on order, so those records stay in table order. The group
    // comparison needs strata in runs and ascending times.
    if (form != SurvivalForm::OneSample) orderRecords(records);

    const long n = static_cast<long>(records.size());
    // offset is given a size only in the one-sample form, because survival_curve_test chooses its
    // test by that count.
    NumVector<double> time(n), offset;
    NumVector<long> status(n), strata(n, 1L), groupIndex(n, 0L);
    for (long i = 0; i < n; ++i) {
        const SurvivalRecord& r = records[static_cast<std::size_t>(i)];
        // The status is used as an event count, so anything but 0 or 1 would distort the sums.
        if (r.censoring != 0.0 && r.censoring != 1.0)
            return refuse(distmsg::kSurvivalCensoringTitle, distmsg::kSurvivalCensoringText);
        time[i] = r.time;
        status[i] = static_cast<long>(r.censoring);
    }
    long ngroup = 1, nstrat = 1;
    if (form == SurvivalForm::OneSample) {
        offset.resize(n);
        for (long i = 0; i < n; ++i) {
            const double p = records[static_cast<std::size_t>(i)].offset;
            if (p < 0.0 || p > 1.0)
                return refuse(distmsg::kSurvivalOffsetTitle, distmsg::kSurvivalOffsetText);
            offset[i] = p;
        }
    } else {
        // Without a complete row ngroup becomes 0, and the comparison answers with its message
        // about too few groups.
        ngroup = indexCodes(records, &SurvivalRecord::group, groupIndex);
        if (form == SurvivalForm::GroupedStrata)
            nstrat = indexCodes(records, &SurvivalRecord::strata, strata);
    }

    const bool wilcoxon = testStatistic == distmsg::kSurvivalWilcoxon;
    // The log-rank test uses rho 0. Wilcoxon takes the whole part of the statistic but at least 1:
    // 2.7 gives 2, while 0.4 or no value gives 1.
    const double rho = wilcoxon ? std::max(1.0, std::trunc(statistic.value_or(0.0))) : 0.0;
    zoridMatrix<double> obs, exp, var;
    NumVector<double> kaplan;
    double chisq = 0.0, pvalue = 1.0;
    std::string message;
    survival_curve_test(ngroup, nstrat, time, status, strata, groupIndex, rho, offset, obs, exp, chisq, var,
                        kaplan, pvalue, message);
    // Nothing is recorded after a failure, since the matrices may be partly filled.
    if (!message.empty()) {
        if (message.back() == '\n') message.pop_back();
        platform::alert(distmsg::kSurvivalFailedTitle, message, {"Ok"});
        flag = true;
        return !wilcoxon;
    }

    auto result = nlohmann::ordered_json::object();
    // The estimates exist only for a nonzero rho. kaplan and groupIndex both follow the sorted
    // records, so each list runs by stratum and then by time. Its key carries the group's index,
    // not the code found in the column.
    if (rho != 0.0 && form != SurvivalForm::OneSample)
        for (long g = 0; g < ngroup; ++g) {
            auto values = nlohmann::ordered_json::array();
            for (long i = 0; i < n; ++i)
                if (groupIndex[i] == g) values.push_back(kaplan[i]);
            result[fmt::sprintf(distmsg::kSurvivalKaplanMeierKey, g)] = std::move(values);
        }
    result[distmsg::kSurvivalObservedKey] = flatten(obs);
    result[distmsg::kSurvivalExpectedKey] = flatten(exp);
    result[distmsg::kSurvivalChiSquaredKey] = chisq;
    result[distmsg::kSurvivalPValueKey] = pvalue;
    setStatisticsEntry(testStatistic, std::move(result));
    return !wilcoxon;
}

}  // namespace norvatek
