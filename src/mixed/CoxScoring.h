#pragma once
// Proportional-hazards scoring of the additive-model fitter: the additive predictor eta is the log
// relative hazard, the deviance is minus twice the log partial likelihood with Breslow's handling of tied
// event times, and the working response and weights of local scoring come from its score and information.
//
// The observations are sorted by time, ascending, with the events before the censored ones within a tied
// time. Event-time groups: group j (1 .. k) starts at the 1-based observation start(j), the first event
// at its time, and covers the observations up to start(j + 1) - 1 (to n for the last group); its risk set
// is every observation from start(j) on. Arrays hold their elements from the first one; start and mark
// hold 1-based observation numbers. At least one event is needed (the caller refuses a model without).

#include <cstdint>

namespace norvatek::additive {

using Int = std::int64_t;

// eta = mu = 0, the n x q matrix S = 0, and the event-time groups: k, dtime, start and deaths (each with
// room for the number of events).
void cox_setup(Int n, Int q, const double* time, double* S, double* eta, double* mu, Int& k, const Int* delta,
               Int* start, Int* deaths, double* dtime);
// deaths(j): the events of group j.
void cox_death_counts(Int n, Int* deaths, Int k, const Int* start, const Int* delta);
// etasum(j): the sum of eta over the events of group j.
void cox_eta_sums(Int n, Int k, const double* eta, const Int* start, const Int* delta, double* etasum);
// -2 log partial likelihood; expeta (n doubles) receives exp(eta).
double cox_partial_deviance(Int n, const double* etasum, const Int* start, Int k, const Int* deaths,
                            const Int* delta, const double* eta, double* expeta);
// cox_eta_sums, then cox_partial_deviance.
double cox_deviance(Int n, Int k, const double* eta, const Int* start, const Int* delta, const Int* deaths,
                    double* etasum, double* expeta);
// Working response z and weights ww for local scoring, with the work arrays mark (n), risk (k), C, D,
// score and info (n each). An observation whose information is 0 gets weight 0 and z = eta.
void cox_working(double* z, double* ww, Int n, Int k, const Int* deaths, const double* eta, Int* mark,
                 const Int* start, const Int* delta, double* risk, double* C, double* D, double* score,
                 double* info);

}  // namespace norvatek::additive
