#pragma once
// Error distributions (families) and link functions of the additive-model fitter: deviance, inverse link,
// link value and derivative, and the working weight of iteratively reweighted least squares. Families and
// links are named by exact lower-case texts; an unknown name shows the "Error in Model Specification" alert
// and the computation goes on with a fixed fallback value. The logit link's values are guarded by fixed
// constants, several of them single-precision values kept as they are, so that fits repeat exactly; a
// binomial mean only by the narrow kMeanFloor, as fitted probabilities of 1e-3 are ordinary. Means of the
// gamma and Poisson families and of the logarithmic and inverse links take no floor at a fixed size, which
// would make a fit depend on the units of the response or miss the likelihood of rare events: only a mean
// that is not positive (or a predictor of 0 under the inverse link) is guarded (gamma: no mean, NaN, and
// local scoring halves its step; Poisson under the identity link: the old floor).
//
// Families: "gaussian", "binomial" (y a proportion of den trials), "gamma", "poisson", and "cox", which
// every routine here leaves alone (it is scored by CoxScoring.h). Links: "identity", "logit",
// "logarithmic", "inverse". Arrays hold n observations from their first element.

#include <cstdint>
#include <string_view>

namespace norvatek::additive {

using Int = std::int64_t;

// The guard constants.
inline constexpr double kTinyFloat = 9.999999747378752e-05;  // 1e-4 in single precision
inline constexpr double kTiny = 0.0001;
// A binomial mean is kept within [kMeanFloor, 1 - kMeanFloor] wherever it is divided by or logged
// (deviance, logit derivative, working weight), so that fitted probabilities near 0 or 1 still give the
// weights and working responses of the likelihood, and the deviance stays finite.
inline constexpr double kMeanFloor = 1e-10;
inline constexpr double kLarge = 10000.0;
inline constexpr double kLogitCeiling = 9999.0;
inline constexpr double kLogTiny = -9.210340371976182;        // log 0.0001
inline constexpr double kLogLogitCeiling = 9.21024036697585;  // log 9999

// Sum of the deviance terms; an unknown family alerts and gives -1.
double family_deviance(Int n, const double* mu, const double* y, const double* w, const double* den,
                       std::string_view family);
// mu from eta; an unknown link alerts and leaves mu as it is ("cox" leaves it silently).
void inverse_link(Int n, const double* eta, double* mu, std::string_view link);
// eta for one mean; an unknown link alerts and gives mu.
double link_value(double mu, std::string_view link);
// g'(mu); an unknown link, "cox" included, alerts and gives -1.
double link_derivative(double mu, std::string_view link);
// w / (g'(mu)^2 V(mu)) with the family's variance V (binomial: w den / ...). The link derivative is taken
// first, so a bad link alerts before the family is looked at. "cox" gives 1; an unknown family alerts
// and gives 1.
double working_weight(double w, double mu, double den, std::string_view family, std::string_view link);
// The working response eta + (y - mu) g'(mu), formed so that it stays within doubles whatever the size of
// mu; an unknown link alerts as link_derivative does.
double working_response(double eta, double y, double mu, std::string_view link);

// The single-link building blocks the dispatchers use.
void inverse_logit_vector(Int n, const double* eta, double* mu);
void exp_vector(Int n, const double* eta, double* mu);
void reciprocal_vector(Int n, const double* eta, double* mu);  // NaN where eta is 0 or no number
double identity_value(double mu);
double logit_value(double mu);
double log_value(double mu);
double reciprocal_value(double mu);  // unguarded
double unit_derivative(double mu);
double logit_derivative(double mu);
double log_derivative(double mu);
double inverse_derivative(double mu);
double gaussian_deviance(Int n, const double* mu, const double* y, const double* w);

}  // namespace norvatek::additive
