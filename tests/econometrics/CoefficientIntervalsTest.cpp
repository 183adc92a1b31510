// The coefficient intervals a request asks for instead of standard errors, through the run dispatcher on
// the sample data: the peers' intervals to the digits printed (95%, Student's t for least squares and the
// normal distribution for maximum likelihood, in a table under the report; the 90% intervals of the inverted
// rank test in the median regression's own table), the rest of the report as with standard errors.
// Reference values: tests/fixtures/econometrics/coefficient_intervals_reference.R and its output beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LocaleFree.h"
#include "ReferenceFiles.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

using Names = std::vector<std::string>;

// The columns of resources/TestData.csv by name.
std::map<std::string, std::vector<double>> sampleDataColumns() {
    std::ifstream in(std::string(NORVATEK_SHARED_DATA_DIR) + "/TestData.csv");
    std::string line, cell;
    std::getline(in, line);
    Names names;
    std::istringstream head(line);
    while (std::getline(head, cell, ',')) names.push_back(cell);
    std::map<std::string, std::vector<double>> columns;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        for (std::size_t j = 0; j < names.size() && std::getline(row, cell, ','); ++j)
            columns[names[j]].push_back(testing::toDouble(cell));
    }
    return columns;
}

struct IntervalCase {
    const char* tag;  // of the reference lines
    const char* word;
    std::int32_t index;
    const char* response;
    Names regressors;
    Names coefficients;  // as printed
    Names headings;      // of the interval table, then of the coefficients' block
    const char* variant = "";
    double fit = 1e-6;  // the relative precision of the estimator's optimum
};

DriverRequest sampleRequest(std::map<std::string, std::vector<double>>& data, const IntervalCase& c,
                            std::shared_ptr<Matrix>& X, std::shared_ptr<Matrix>& y) {
    const long n = static_cast<long>(data[c.response].size());
    X = std::make_shared<Matrix>(n, static_cast<long>(c.regressors.size()) + 1, 1.0);
    y = std::make_shared<Matrix>(n, 1, 0.0);
    for (long t = 0; t < n; ++t) {
        y->set(t, 0, data[c.response][static_cast<std::size_t>(t)]);
        for (std::size_t j = 0; j < c.regressors.size(); ++j)
            X->set(t, static_cast<long>(j) + 1, data[c.regressors[j]][static_cast<std::size_t>(t)]);
    }
    DriverRequest req;
    req.dimensions = X.get();
    req.dependent = y.get();
    req.response = c.response;
    req.fixed = {"Intercept"};
    req.fixed.insert(req.fixed.end(), c.regressors.begin(), c.regressors.end());
    req.nobs = n;
    req.model = c.word;
    req.modelIndex = c.index;
    req.algorithm = "BFGS";
    req.method = "SE";
    req.desiredQuantile = 0.5;
    req.countModel = c.variant;
    if (std::string(c.word) == "TOBIT") req.lowerValue = 0.0;  // zero visits and below censored
    return req;
}

std::string runRequest(const DriverRequest& req, const char* estimation) {
    DriverRequest asked = req;
    asked.estimation = estimation;
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    driver.clock = [] { return 1.7e9; };
    EXPECT_EQ(driver.run(asked), 0) << *driver.outputResults;
    return *driver.outputResults;
}

TEST(CoefficientIntervals, AskedForInsteadOfStandardErrorsTheyAreThePeers) {
    platform::RecordingAlerts alerts;
    auto data = sampleDataColumns();
    const auto peer = testing::readTaggedValues("coefficient_intervals_reference.txt");
    const char* const table = "95% CONFIDENCE INTERVAL";
    const std::string z = "z(0.025) = 1.9600\n\n      VARIABLE         COEFFICIENT      95% CONFIDENCE INTERVAL";
    const IntervalCase cases[] = {
        {"ols", "OLS", 84, "Weight", {"Height", "Sex"}, {"const", "Height", "Sex"},
         {"t(197, 0.025) = 1.972\n\n      VARIABLE         COEFFICIENT      95% CONFIDENCE INTERVAL"}},
        {"logit", "LOGIT", 68, "Status", {"Age"}, {"const", "Age"}, {z}},
        // Each outcome's block of coefficients under its label, as in the model's table. The multinomial fit
        // stops at its quasi-Newton tolerance, a unit of the sixth digit short of the optimum.
        {"mlogit2", "LOGIT", 68, "Group", {"Age"}, {"const", "Age"}, {z, "\n    Group = 2\n"}, "Multinomial", 3e-6},
        {"mlogit3", "LOGIT", 68, "Group", {"Age"}, {"const", "Age"}, {z, "\n    Group = 3\n"}, "Multinomial", 3e-6},
        {"tobit", "TOBIT", 124, "Visits", {"Age"}, {"const", "Age"}, {z}},
        {"quantreg", "QUANTREG", 98, "Income", {"Age"}, {"const", "Age"}, {"With 90 percent confidence intervals"}},
    };
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.tag);
        std::shared_ptr<Matrix> X, y;
        const DriverRequest req = sampleRequest(data, c, X, y);
        const std::string withErrors = runRequest(req, "SE");
        const std::string withIntervals = runRequest(req, "Confidence Intervals");
        EXPECT_EQ(withErrors.find(table), std::string::npos);
        EXPECT_EQ(withErrors.find(c.headings[0]), std::string::npos);
        for (const auto& name : c.coefficients)
            testing::expectPrintedBounds(withIntervals, c.headings, name, peer.at(std::string(c.tag) + " " + name),
                                         c.fit);
        if (std::string(c.word) == "QUANTREG") continue;  // the simplex's table instead of the standard errors
        // The report with standard errors, then the table; tobit's report notes no censoring limit the user
        // did not ask to record.
        EXPECT_EQ(withIntervals.substr(0, withErrors.size()), withErrors);
        EXPECT_NE(withIntervals.find(table, withErrors.size()), std::string::npos);
        EXPECT_EQ(withIntervals.find("(Visits <="), std::string::npos);
    }
    EXPECT_EQ(alerts.count(), 0u);

    // A median regression on the constant alone has no rank-test intervals: those of its standard error.
    std::shared_ptr<Matrix> X, y;
    const DriverRequest constant = sampleRequest(data, {"quantreg", "QUANTREG", 98, "Income", {}, {}, {}}, X, y);
    const std::string report = runRequest(constant, "Confidence Intervals");
    EXPECT_NE(report.find(table), std::string::npos) << report;
}

}  // namespace
}  // namespace norvatek
