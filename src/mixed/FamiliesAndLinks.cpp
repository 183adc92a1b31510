#include "mixed/FamiliesAndLinks.h"

#include <cmath>

#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek::additive {

namespace {

void specificationAlert(const char* text) {
    platform::alert(mixedmsg::kModelSpecificationTitle, text);
}

// A binomial mean kept off 0 and 1.
double boundedMean(double mu) {
    return std::fmin(std::fmax(mu, kMeanFloor), 1.0 - kMeanFloor);
}

double binomialTerm(double mu, double y, double w, double den) {
    const double m = boundedMean(mu);
    double term = -2.0 * den * w * (y * std::log(m) + (1.0 - y) * std::log(1.0 - m));
    if (y * (1.0 - y) > 0.0) term += 2.0 * den * w * (y * std::log(y) + (1.0 - y) * std::log(1.0 - y));
    return term;
}

// No floor on y or mu: the family is the same in any units, and a floor at a fixed size (1e-4) would score
// incomes in thousands of dollars and in cents differently. The front end admits positive responses only;
// a mean that is not positive has no deviance (NaN), and local scoring halves the step that made it.
double gammaTerm(double mu, double y, double w) {
    if (!(mu > 0.0)) return std::nan("");
    return 2.0 * w * ((y - mu) / mu - std::log(y / mu));
}

// log mu for every positive mean, however rare the event: a floor at 1e-4 scored counts whose fitted means
// lie below it by another likelihood. Only a mean that is not positive (the identity link) takes the floor.
double poissonTerm(double mu, double y, double w) {
    const double saturated = y > 0.0 ? y * std::log(y) : 0.0;
    const double logMean = y > 0.0 ? y * std::log(mu > 0.0 ? mu : kTinyFloat) : 0.0;
    return 2.0 * w * (saturated - logMean - (y - mu));
}

}  // namespace

double gaussian_deviance(Int n, const double* mu, const double* y, const double* w) {
    double sum = 0.0;
    for (Int i = 0; i < n; ++i) sum += w[i] * (y[i] - mu[i]) * (y[i] - mu[i]);
    return sum;
}

double family_deviance(Int n, const double* mu, const double* y, const double* w, const double* den,
                       std::string_view family) {
    double sum = 0.0;
    if (family == "gaussian") return gaussian_deviance(n, mu, y, w);
    if (family == "binomial") {
        for (Int i = 0; i < n; ++i) sum += binomialTerm(mu[i], y[i], w[i], den[i]);
        return sum;
    }
    if (family == "gamma") {
        for (Int i = 0; i < n; ++i) sum += gammaTerm(mu[i], y[i], w[i]);
        return sum;
    }
    if (family == "poisson") {
        for (Int i = 0; i < n; ++i) sum += poissonTerm(mu[i], y[i], w[i]);
        return sum;
    }
    if (family == "cox") return 0.0;
    specificationAlert(mixedmsg::kFamilyErrorDeviance);
    return -1.0;
}

void inverse_logit_vector(Int n, const double* eta, double* mu) {
    for (Int i = 0; i < n; ++i) {
        const double e = std::exp(eta[i]);
        mu[i] = std::isinf(e) ? 1.0 : e / (e + 1.0);  // inf / inf would be no number
    }
}

void exp_vector(Int n, const double* eta, double* mu) {
    for (Int i = 0; i < n; ++i) mu[i] = std::exp(eta[i]);
}

// 1 / eta in any units of the response (incomes in dollars have predictors near 1e-5); a predictor of 0 or
// no number has no mean (NaN), which local scoring does not take.
void reciprocal_vector(Int n, const double* eta, double* mu) {
    for (Int i = 0; i < n; ++i) mu[i] = eta[i] != 0.0 && std::isfinite(eta[i]) ? 1.0 / eta[i] : std::nan("");
}

void inverse_link(Int n, const double* eta, double* mu, std::string_view link) {
    if (link == "identity") {
        for (Int i = 0; i < n; ++i) mu[i] = eta[i];
    } else if (link == "logit") {
        inverse_logit_vector(n, eta, mu);
    } else if (link == "logarithmic") {
        exp_vector(n, eta, mu);
    } else if (link == "inverse") {
        reciprocal_vector(n, eta, mu);
    } else if (link != "cox") {
        specificationAlert(mixedmsg::kLinkError);
    }
}

double identity_value(double mu) {
    return mu;
}

double logit_value(double mu) {
    const double a = mu / std::fmax(kTiny, 1.0 - mu);
    if (a < kTiny) return kLogTiny;
    if (a > kLogitCeiling) return kLogLogitCeiling;
    return std::log(a);
}

// log mu for every positive mean, whatever its size; only a mean that is not positive takes the guard.
double log_value(double mu) {
    return mu > 0.0 ? std::log(mu) : kLogTiny;
}

double reciprocal_value(double mu) {
    return 1.0 / mu;
}

double link_value(double mu, std::string_view link) {
    if (link == "identity") return identity_value(mu);
    if (link == "logit") return logit_value(mu);
    if (link == "logarithmic") return log_value(mu);
    if (link == "inverse") return reciprocal_value(mu);
    if (link == "cox") return mu;
    specificationAlert(mixedmsg::kLinkError);
    return mu;
}

double unit_derivative(double) {
    return 1.0;
}

double logit_derivative(double mu) {
    const double m = boundedMean(mu);
    return 1.0 / (m * (1.0 - m));
}

double log_derivative(double mu) {
    return mu > 0.0 ? 1.0 / mu : kLarge;
}

double inverse_derivative(double mu) {
    return -1.0 / (mu * mu);
}

double link_derivative(double mu, std::string_view link) {
    if (link == "identity") return unit_derivative(mu);
    if (link == "logit") return logit_derivative(mu);
    if (link == "logarithmic") return log_derivative(mu);
    if (link == "inverse") return inverse_derivative(mu);
    specificationAlert(mixedmsg::kLinkError);
    return -1.0;
}

// w / (g'(mu)^2 V(mu)), for the gamma family as w / (g'(mu) mu)^2: under the inverse link g'^2 V is 1 / mu^2,
// whose factor g'^2 = 1 / mu^4 alone leaves the range of doubles for means beyond about 1e77 (or below
// 1e-77).
double working_weight(double w, double mu, double den, std::string_view family, std::string_view link) {
    const double g = link_derivative(mu, link);
    if (family == "gaussian") return w / (g * g);
    if (family == "binomial") {
        const double m = boundedMean(mu);
        return (w * den) / (g * g * m * (1.0 - m));
    }
    if (family == "gamma") {
        // g' mu, which under the inverse link is -1 / mu: g' = -1 / mu^2 itself is 0 beyond 1.3e154.
        const double d = link == "inverse" ? -1.0 / mu : g * mu;
        return w / (d * d);
    }
    if (family == "poisson") {
        // w mu under the logarithmic link, whatever the size of mu: a floor on the variance at 1e-4 made every
        // fit whose means fall below it converge to a weighted score equation instead of the likelihood's.
        if (link == "logarithmic" && mu > 0.0) return w * mu;
        return w / (g * g * (mu > 0.0 ? mu : kTiny));
    }
    if (family == "cox") return 1.0;
    specificationAlert(mixedmsg::kFamilyErrorWeight);
    return 1.0;
}

double working_response(double eta, double y, double mu, std::string_view link) {
    // (y - mu) / mu^2 as ((y - mu) / mu) / mu: mu^2 itself over- or underflows for means beyond 1e154.
    if (link == "inverse") return eta - ((y - mu) / mu) / mu;
    return eta + (y - mu) * link_derivative(mu, link);
}

}  // namespace norvatek::additive
