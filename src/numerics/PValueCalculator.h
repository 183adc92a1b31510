#pragma once
// The p-value layer: cumulative distribution functions, right-tail probabilities, one- and two-sided
// p-values, critical values, inverses and densities of the standard normal, Student, chi-square, F
// ("snedecor"), binomial, Poisson, gamma, Weibull and generalized error distributions, over the
// special-function library, with one missing-value convention: a scalar operation returns NA (the
// largest finite double) when its arguments are out of range or the library reported an error.
// Array forms work in place and return a status (0, 2 for invalid parameters, 36 for a failed set-up).
// Also: the inverse Mills ratio, the bivariate normal cdf, ln x!, 5% critical values, dispatch by a
// one-character distribution code, the cointegration trace p-value and the p-value reports.

#include <cfloat>
#include <string>

#include "numerics/MathLib.h"

namespace norvatek {

class PValueCalculator {
public:
    static constexpr double NA = DBL_MAX;

    // Normal.
    double normal_cdf(double x);
    double normal_cdf_comp(double x);
    double normal_pvalue_1(double x);
    double normal_pvalue_2(double x);
    double normal_cdf_inverse(double p);
    double normal_critval(double a);
    double normal_pdf(double x);
    double log_normal_pdf(double x);
    int normal_pdf_array(double* x, long n);

    // Student (real degrees of freedom).
    double student_cdf(double df, double x);
    double student_cdf_comp(double df, double x);
    double student_pvalue_1(double df, double x);
    double student_pvalue_2(double df, double x);
    double student_cdf_inverse(double df, double p);
    double student_critval(double df, double a);
    int student_pdf_array(double* x, long n, double df);
    double student_pdf(double df, double x);

    // Chi-square.
    double chisq_cdf(double df, double x);
    double chisq_cdf_comp(double df, double x);
    double chisq_critval(long df, double a);
    double chisq_cdf_inverse(long df, double p);
    int chisq_pdf_array(long df, double* x, long n);
    double chisq_pdf(long df, double x);

    // F.
    double snedecor_cdf(long dfn, long dfd, double x);
    double snedecor_cdf_comp(long dfn, long dfd, double x);
    double snedecor_critval(long dfn, long dfd, double a);
    double snedecor_cdf_inverse(long dfn, long dfd, double p);
    int snedecor_pdf_array(long dfn, long dfd, double* x, long n);
    double snedecor_pdf(long dfn, long dfd, double x);
    // 1/B(p, q).
    double Binv(double p, double q);

    // Binomial.
    double binomial_cdf(long n, long k, double p);
    double binomial_cdf_comp(long n, long k, double p);
    double binomial_cdf_inverse(long n, long k, double y);
    double binomial_critval(long n, double p, double a);
    double binomial_pmf(long n, long k, double p);
    int binomial_pmf_array(long n, double* x, long m, double p);

    // Poisson.
    double poisson_cdf(long k, double lambda);
    double poisson_cdf_comp(long k, double lambda);
    double poisson_cdf_inverse(long k, double p);
    double poisson_critval(double lambda, double a);
    double poisson_pmf(long k, double lambda);
    int poisson_pmf_array(double* x, long n, double lambda);
    double x_factorial(double x);

    // Gamma: control 1 means shape and scale, anything else mean and variance.
    double gamma_cdf(int control, double s1, double s2, double x);
    double gamma_cdf_comp(int control, double s1, double s2, double x);
    double gamma_cdf_inverse(double shape, double scale, double p);
    int gamma_pdf_array(double* x, long n, double shape, double scale);
    double gamma_pdf(double shape, double scale, double x);

    // Weibull (shape k, scale l).
    double weibull_cdf(double k, double l, double x);
    double weibull_cdf_comp(double k, double l, double x);
    double weibull_critval(double k, double l, double a);
    int weibull_pdf_array(double* x, long n, double k, double l);
    double weibull_pdf(double k, double l, double x);

    // Generalized error distribution with shape nu and unit variance.
    double GED_pdf(double nu, double x);
    int GED_pdf_array(double* x, long n, double nu);
    double GED_cdf(double nu, double x);
    double GED_cdf_comp(double nu, double x);
    double GED_cdf_inverse(double nu, double a);

    double gamma_function(double x);
    double ln_gamma(double x);
    double digamma(double x);

    // Inverse Mills ratio phi(x)/Phi(-x); never NA.
    double invmills(double x);
    // P(X <= a, Y <= b) for standard normals with correlation rho; NA for |rho| > 1.
    double bvnorm_cdf(double rho, double a, double b);
    double bvnorm_integral(double rho, double a, double b);
    double log_x_factorial(double x);
    double tcrit95(long df);
    double rhocrit95(long n);

    // Dispatch by distribution code (z t X F B P G W E J).
    int check_params(char code, const double* params, double x);
    double cdf_by_code(char code, const double* params, double x);
    double pvalue_by_code(char code, const double* params, double x);
    double pdf_by_code(char code, const double* params, double x);
    int pdf_array_by_code(char code, const double* params, double* x, long n);
    double critval_by_code(char code, const double* params, double a);
    double cdf_inverse_by_code(char code, const double* params, double p);
    // Right-tail p-value of the cointegration trace statistic tr (n common trends tested, case det of
    // the deterministic terms, sample size T; T outside 1..9999 uses the asymptotic moments).
    double johansen_trace_pvalue(long n, long det, long T, double tr);

    // Reports appended to output().
    void print_pvalue(char code, const double* params, double x, double pv);
    void print_critval(char code, const double* params, double a, double c);
    bool print_area_right(double x, double pv);
    const std::string& output() const { return output_; }

private:
    // Runs one library call and turns a report into NA. A flag left set by an earlier call that nobody
    // read is cleared first, so it cannot turn this valid call into NA.
    template <typename F>
    double library(F&& call) {
        cephes::take_math_error();
        const double value = call();
        return cephes::take_math_error() != 0 ? NA : value;
    }
    double gedLambda(double nu, double& g1, double& g3);

    std::string output_;
};

}  // namespace norvatek
