#include "mixed/FamiliesAndLinks.h"

#include <cmath>

#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek::additive {

namespace {

// max(v, floor), where a NaN v also gives the floor.
double atLeast(double v, double floor) {
    return v > floor ? v : floor;
}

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

double gammaTerm(double mu, double y, double w) {
    const double m = atLeast(mu, kTinyFloat);
    return 2.0 * w * ((y - mu) / m - std::log(atLeast(y, kTinyFloat) / m));
}

double poissonTerm(double mu, double y, double w) {
    const double saturated = y > 0.0 ? y * std::log(y) : 0.0;
    return 2.0 * w * (saturated - y * std::log(atLeast(mu, kTinyFloat)) - (y - mu));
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

void reciprocal_vector(Int n, const double* eta, double* mu) {
    for (Int i = 0; i < n; ++i) mu[i] = eta[i] < kTinyFloat || std::isnan(eta[i]) ? kLarge : 1.0 / eta[i];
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

double log_value(double mu) {
    return mu <= kTiny ? kLogTiny : std::log(mu);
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
    return mu <= kTinyFloat ? kLarge : 1.0 / mu;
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

double working_weight(double w, double mu, double den, std::string_view family, std::string_view link) {
    const double g = link_derivative(mu, link);
    const double b = g * g;
    if (family == "gaussian") return w / b;
    if (family == "binomial") {
        const double m = boundedMean(mu);
        return (w * den) / (b * m * (1.0 - m));
    }
    if (family == "gamma") return w / (b * mu * mu);
    if (family == "poisson") return w / (b * std::fmax(kTiny, mu));
    if (family == "cox") return 1.0;
    specificationAlert(mixedmsg::kFamilyErrorWeight);
    return 1.0;
}

}  // namespace norvatek::additive
