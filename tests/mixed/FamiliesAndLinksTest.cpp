#include "mixed/FamiliesAndLinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "MixedTestSupport.h"
#include "platform/Alert.h"

namespace norvatek::additive {
namespace {

void expectRelativeClose(double actual, double wanted, double relative) {
    EXPECT_NEAR(actual, wanted, relative * std::max(1.0, std::fabs(wanted)));
}

TEST(FamiliesAndLinks, MatchRAwayFromTheClamps) {
    // Rows "family_<i>_<family>_<link>": mu y w den, then R's dev.resids, linkfun, 1/mu.eta,
    // w mu.eta^2 / variance and linkinv(0.4) (additive_models.R).
    platform::RecordingAlerts alerts;
    int rows = 0;
    for (const auto& [name, v] : test::additiveReference()) {
        if (name.rfind("family_", 0) != 0) continue;
        ++rows;
        std::istringstream parts(name);
        std::string prefix, index, family, link;
        std::getline(parts, prefix, '_');
        std::getline(parts, index, '_');
        std::getline(parts, family, '_');
        std::getline(parts, link, '_');
        SCOPED_TRACE(name);
        const double mu = v[0], y = v[1], w = v[2], den = v[3];
        expectRelativeClose(family_deviance(1, &mu, &y, &w, &den, family), v[4], 1e-13);
        expectRelativeClose(link_value(mu, link), v[5], 1e-13);
        expectRelativeClose(link_derivative(mu, link), v[6], 1e-13);
        expectRelativeClose(working_weight(w, mu, den, family, link), v[7], 1e-13);
        const double eta = 0.4;
        double inverse = 0.0;
        inverse_link(1, &eta, &inverse, link);
        expectRelativeClose(inverse, v[8], 1e-13);
    }
    EXPECT_EQ(rows, 12);
    EXPECT_TRUE(alerts.empty());
}

TEST(FamiliesAndLinks, ClampsAndGuards) {
    platform::RecordingAlerts alerts;
    EXPECT_EQ(link_value(1.0, "logit"), 9.21024036697585);
    EXPECT_EQ(link_value(0.0, "logit"), -9.210340371976182);
    EXPECT_EQ(link_value(0.0, "logarithmic"), -9.210340371976182);
    EXPECT_EQ(link_value(0.0, "inverse"), INFINITY);  // not guarded
    // The inverse link is 1 / eta for every predictor but 0 (and no number), which give no mean; before, every
    // predictor below 1e-4 gave a mean of 10,000, so incomes in dollars could not be fitted.
    const std::vector<double> eta = {0.0, -1.0, NAN, 0.5, 2e-5, 1e-200};
    std::vector<double> mu(eta.size());
    inverse_link(static_cast<Int>(eta.size()), eta.data(), mu.data(), "inverse");
    EXPECT_TRUE(std::isnan(mu[0]) && std::isnan(mu[2]));
    EXPECT_EQ(mu[1], -1.0);
    EXPECT_EQ(mu[3], 2.0);
    EXPECT_EQ(mu[4], 1.0 / 2e-5);
    EXPECT_EQ(mu[5], 1e200);
    EXPECT_EQ(link_derivative(0.0, "logarithmic"), 10000.0);
    // No floor on a positive mean: the logarithmic link and the gamma deviance in any units (before, means
    // and responses below 1e-4 were scored as 1e-4).
    EXPECT_EQ(link_derivative(1e-6, "logarithmic"), 1e6);
    EXPECT_EQ(link_value(1e-6, "logarithmic"), std::log(1e-6));
    for (const double unit : {1e-9, 1.0, 1e9}) {
        const double m = 1.0 * unit, y = 2.0 * unit, w = 1.5, one = 1.0;
        EXPECT_NEAR(family_deviance(1, &m, &y, &w, &one, "gamma"), 2.0 * w * (1.0 - std::log(2.0)), 1e-15) << unit;
        EXPECT_DOUBLE_EQ(working_weight(w, m, 1.0, "gamma", "inverse"), w * m * m) << unit;
        EXPECT_DOUBLE_EQ(working_response(1.0 / m, 3.0 * m, m, "inverse"), -1.0 / m) << unit;
    }
    const double negative = -1.0, two = 2.0, w1 = 1.0;
    EXPECT_TRUE(std::isnan(family_deviance(1, &negative, &two, &w1, &w1, "gamma")));
    // A binomial mean is kept within [1e-10, 1 - 1e-10] (R's binomial family keeps it off 0 and 1 likewise):
    // a mean of 0.001 is scored as it is, and the working weight is that of the likelihood, w den mu (1 - mu)
    // for the logit link.
    const double top = 1.0 - 1e-10;
    EXPECT_DOUBLE_EQ(link_derivative(1.0, "logit"), 1.0 / (top * (1.0 - top)));
    EXPECT_DOUBLE_EQ(link_derivative(0.001, "logit"), 1.0 / (0.001 * 0.999));
    EXPECT_DOUBLE_EQ(working_weight(2.0, 0.001, 3.0, "binomial", "logit"), 6.0 * 0.001 * 0.999);

    // Binomial means 0 and 1 are scored as 1e-10 and 1 - 1e-10; responses 0 and 1 have no saturated part.
    struct Case {
        double mu, y, scoredAs;
    };
    for (const auto& c : {Case{0.0, 0.3, 1e-10}, Case{1.0, 0.3, 1.0 - 1e-10}, Case{0.001, 0.3, 0.001},
                          Case{0.2, 0.0, 0.2}, Case{0.2, 1.0, 0.2}}) {
        const double w = 2.0, den = 3.0;
        const double expected =
            -2.0 * den * w * (c.y * std::log(c.scoredAs) + (1 - c.y) * std::log(1 - c.scoredAs)) +
            (c.y * (1 - c.y) > 0 ? 2.0 * den * w * (c.y * std::log(c.y) + (1 - c.y) * std::log(1 - c.y))
                                 : 0.0);
        EXPECT_NEAR(family_deviance(1, &c.mu, &c.y, &w, &den, "binomial"), expected, 1e-12)
            << c.mu << " " << c.y;
    }
    // A Poisson response of 0 contributes 2 w mu.
    const double mu0 = 1.7, y0 = 0.0, w0 = 1.5, one = 1.0;
    EXPECT_DOUBLE_EQ(family_deviance(1, &mu0, &y0, &w0, &one, "poisson"), 2 * w0 * mu0);
    EXPECT_EQ(working_weight(3.0, 0.4, 1.0, "cox", "identity"), 1.0);
    EXPECT_TRUE(alerts.empty());
}

TEST(FamiliesAndLinks, UnknownNamesAlertAndFallBack) {
    const std::string title = "Error in Model Specification";
    const double mu = 0.3, y = 0.5, w = 2.0, den = 1.0, eta = 0.7;
    struct Case {
        std::string name;
        double result, fallback;
    };
    std::vector<Case> cases;
    {
        platform::RecordingAlerts alerts;
        double out = 0.25;
        inverse_link(1, &eta, &out, "probit");
        cases.push_back({"inverse link", out, 0.25});
        cases.push_back({"deviance", family_deviance(1, &mu, &y, &w, &den, "normal"), -1.0});
        cases.push_back({"link value", link_value(mu, "probit"), mu});
        cases.push_back({"link derivative of cox", link_derivative(mu, "cox"), -1.0});
        cases.push_back({"working weight", working_weight(w, mu, den, "normal", "identity"), 1.0});
        // A bad link alerts first; the family then divides by its squared fallback -1.
        cases.push_back({"working weight, bad link", working_weight(w, mu, den, "gaussian", "probit"), w});
        const std::string link = "(  error in link specification )";
        const std::vector<std::string> texts = {link, "  error in family specification ",   link,
                                                link, "(  error in family specification )", link};
        ASSERT_EQ(alerts.count(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(alerts.alerts()[i].title, title);
            EXPECT_EQ(alerts.alerts()[i].informativeText, texts[i]) << i;
        }
    }
    for (const auto& c : cases) EXPECT_EQ(c.result, c.fallback) << c.name;
}

}  // namespace
}  // namespace norvatek::additive
