#pragma once
// The descriptive-statistics module of the econometrics engine: statistics of one or two series over an
// inclusive observation range (NA values skipped; a NaN is a value and spreads), and Wald tests that a set
// of a model's coefficients is jointly zero.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

struct VozazovStat_DIZO_model;
class VozazovStat_DIZO_utils;
struct VozazovStat_DIZO_dataset;
struct VMatrix;
struct CoeffIntervals_;
class Matrix;

// A frequency distribution: distinct values with counts, or equal-width bins [edges[j], edges[j+1]).
struct FreqDist {
    std::string name;
    std::int64_t discrete = 0;
    std::int64_t dist = 0;  // tested against: 0 none, 2 normal, 3 gamma
    std::int64_t nbins = 0;
    double mean = NA;
    double sd = NA;
    std::vector<double> midpoints;
    std::vector<double> edges;  // empty for a discrete distribution
    std::vector<std::int64_t> counts;
    double test = NA;
    std::int64_t n = 0;
    std::int64_t t1 = 0, t2 = 0;
};

// A cross-tabulation of two discrete series: distinct values ascending (a value seen only where the other
// series is missing keeps its row or column, with total 0), counts of the complete pairs.
struct Xtab {
    std::string rowname, colname;
    std::int64_t rows = 0, cols = 0;
    std::vector<double> rowvals, colvals;
    std::vector<std::int64_t> rowtotals, coltotals;
    std::vector<std::vector<std::int64_t>> counts;
    std::int64_t n = 0;        // complete pairs
    std::int64_t missing = 0;  // observations of the range without a complete pair
    std::int64_t t1 = 0, t2 = 0;
};

// Mahalanobis distances of the observations (NA where none was computed), indexed by observation.
struct MahalDist {
    RozivList list;
    std::int64_t n = 0;
    std::vector<double> d;
};

// Summary statistics of a list of series; entry i of every array belongs to list[i].
struct Summary {
    std::int32_t opt = 0;
    std::int64_t n = 0;  // the largest count of valid observations over the listed series
    std::vector<std::int64_t> misscount;
    RozivList list;
    std::vector<double> mean, median, sd, skew, xkurt, low, high, cv, perc05, perc95, iqr;
    double sw = NA;  // within and between s.d. of a single panel series
    double sb = NA;
};

// Operator codes of restricted statistics: "<", "=", ">" by their character codes, and three more.
inline constexpr std::int32_t OP_NEQ = 21;
inline constexpr std::int32_t OP_GTE = 22;
inline constexpr std::int32_t OP_LTE = 23;
inline constexpr std::int32_t OP_LT = 60;
inline constexpr std::int32_t OP_EQ = 61;
inline constexpr std::int32_t OP_GT = 62;

class VozazovStat_DIZO_describe {
public:
    explicit VozazovStat_DIZO_describe(EngineContext& context = EngineContext::current());

    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();

    using Series = std::span<const double>;
    // A copy of the series in which every value that is not a finite number (NaN, an infinity) is NA:
    // the operations that take a series of the dataset treat such a value as missing.
    static std::vector<double> missingMarked(Series x);

    // ---- One series ----
    std::int64_t good_obs(Series x, std::int64_t n, double* first) const;
    std::int64_t dizo_minmax(std::int64_t t1, std::int64_t t2, Series x, double* min, double* max) const;
    double dizo_min(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_max(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_sum(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_mean(std::int64_t t1, std::int64_t t2, Series x) const;
    static int eval_ytest(double y, std::int32_t op, double test);
    double dizo_restricted_mean(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int32_t yop,
                                double yval) const;
    double dizo_sst(std::int64_t t1, std::int64_t t2, Series x) const;
    double real_dizo_variance(std::int64_t t1, std::int64_t t2, Series x, std::int64_t asy) const;
    double dizo_variance(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_restricted_variance(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int32_t yop,
                                    double yval) const;
    double dizo_stddev(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_restricted_stddev(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int32_t yop,
                                  double yval) const;
    // Bartlett weights; m < 0 picks the cube root of the (trimmed) length.
    double dizo_long_run_variance(std::int64_t t1, std::int64_t t2, Series x, std::int64_t m) const;
    double dizo_skewness(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_kurtosis(std::int64_t t1, std::int64_t t2, Series x) const;

    // ---- Two series (complete pairs); `missing` gets the number of observations left out ----
    double dizo_covar(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int64_t* missing) const;
    double dizo_corr(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int64_t* missing) const;
    double dizo_corr_rsq(std::int64_t t1, std::int64_t t2, Series x, Series y) const;

    // ---- Order statistics (selection on a copy; the series is never reordered) ----
    // The value of 0-based rank k; a is partly reordered.
    static double find_hoare(std::vector<double>& a, std::int64_t n, std::int64_t k);
    // Interpolates between ranks nl and nh = nl + 1 with one selection and one scan.
    static double find_hoare_inexact(std::vector<double>& a, double P, double xmin, double xmax, double frac,
                                     std::int64_t n, std::int64_t nl, std::int64_t nh);
    // NA with *err set (2, 13) when the quantile does not exist; option bit 0x10000 silences the line.
    double dizo_quantile(std::int64_t t1, std::int64_t t2, Series x, double p, std::int32_t opt, std::int64_t* err);
    double dizo_median(std::int64_t t1, std::int64_t t2, Series x);
    // Every p[i] becomes its quantile (NA when it does not exist); 1 when some p was outside (0, 1).
    static EngineError dizo_array_quantiles(std::vector<double>& x, std::int64_t n, std::vector<double>& p,
                                            std::int64_t k);
    static double dizo_array_quantile(std::vector<double>& x, std::int64_t n, double p);
    // The valid values of series v over the sample, ascending; *n in: the least count, out: the count.
    std::vector<double> dizo_sorted_series(std::int64_t v, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                           std::int64_t* n, std::int64_t* err);

    // ---- Moments and normality ----
    // Kurtosis is the excess; skewness and kurtosis use divisor n, the standard deviation n - k.
    int dizo_moments(std::int64_t t1, std::int64_t t2, Series x, double* xbar, double* std, double* skew,
                     double* kurt, std::int64_t k) const;
    static EngineError series_get_moments(std::int64_t t1, std::int64_t t2, Series x, double* skew,
                                          double* xkurt, std::int64_t* pn);
    // Raw kurtosis (no subtraction of 3).
    static int get_moments(const Matrix& M, std::int64_t row, double* skew, double* kurt);
    static double dh_root_b1_to_z1(double rb1, double n);
    static double dh_b2_to_z2(double b1, double b2, double n);
    static double doornik_chisq(double skew, double xkurt, std::int64_t n);
    EngineError multivariate_normality_test(const std::shared_ptr<Matrix>& E,
                                            const std::shared_ptr<Matrix>& Sigma);

    // ---- Summary statistics and their report (option 0x40000: mean, extremes, s.d. only; 0x2: no heading) ----
    std::unique_ptr<Summary> summary_new(const RozivList& list, std::int32_t opt) const;
    static void free_summary(Summary& s);
    static bool summary_has_missing_values(const Summary& s);
    std::unique_ptr<Summary> get_summary(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                         std::int64_t* err);
    // Over the observations whose rv is neither NA nor 0.
    std::unique_ptr<Summary> get_summary_restricted(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                    std::span<const double> rv, std::int32_t opt, std::int64_t* err);
    void output_line(const std::string& line, int dblspc);
    void prhdr(const std::string& heading, const VozazovStat_DIZO_dataset& dset, int missing);
    void printf15(double x);
    void summary_print_val(double x, std::int64_t digits, std::int64_t places);
    void summary_print_varname(const std::string& name, std::int64_t len);
    void print_summary_single(const Summary& s, std::int64_t digits, std::int64_t places,
                              const VozazovStat_DIZO_dataset& dset);
    void print_summary(const Summary& s, const VozazovStat_DIZO_dataset& dset);
    std::int64_t list_summary(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);

    // ---- Correlation matrix (option 0x100000: complete rows only; 0x4: covariances) ----
    // Constant series leave `list`; null with *err set (2, 13, 35) on failure.
    std::unique_ptr<VMatrix> corrlist(RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                      std::int64_t* err);
    EngineError max_corrcov_matrix(VMatrix& v, const VozazovStat_DIZO_dataset& dset, int flag) const;
    EngineError uniform_corrcov_matrix(VMatrix& v, const VozazovStat_DIZO_dataset& dset, int flag) const;
    void print_corrmat(const VMatrix& v, const VozazovStat_DIZO_dataset& dset);
    void printcorr(const VMatrix& v);
    EngineError dizo_corrmx(RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);

    // ---- Confidence intervals (to the output text) and sample lines (to `out`) ----
    void text_print_model_confints(const CoeffIntervals_& cf);
    // The critical value's line and the column headings of the table.
    void print_confints_heading(const CoeffIntervals_& cf);
    void print_coeff_interval(const CoeffIntervals_& cf, std::int64_t i);
    static void print_smpl(const VozazovStat_DIZO_dataset& dset, std::int64_t fulln, std::string& out);
    static void print_sample_obs(const VozazovStat_DIZO_dataset& dset, std::string& out);
    static void print_var_smpl(std::int64_t v, const VozazovStat_DIZO_dataset& dset, std::string& out);

    // ---- Frequency distributions (0x4000 gamma, 0x1000000 normal, 0x40000 no bins, 0x800000 no statistics
    //      for a discrete series, 0x8 discrete form) ----
    static std::unique_ptr<FreqDist> freq_new();
    static int freq_add_arrays(FreqDist& f, std::int64_t n);
    EngineError freq_setup(std::int64_t v, const VozazovStat_DIZO_dataset& dset, std::int64_t* pn,
                           double* pxmax, double* pxmin, std::int64_t* nbins, double* binwidth);
    void freq_dist_stat(FreqDist& f, Series x, std::int32_t opt, std::int64_t k) const;
    std::unique_ptr<FreqDist> get_discrete_freq(std::int64_t v, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                                std::int64_t* err);
    // fmin and fwid NA and nbins <= 0 for automatic bins; params is the s.d. correction.
    std::unique_ptr<FreqDist> get_freq(std::int64_t v, const VozazovStat_DIZO_dataset& dset, double fmin, double fwid,
                                       std::int64_t nbins, std::int64_t params, std::int32_t opt, std::int64_t* err);
    // One row per bin or value: midpoint (or value), count.
    std::shared_ptr<Matrix> freqdist_matrix(Series x, std::int64_t t1, std::int64_t t2, std::int64_t* err);

    // ---- The frequency command and report (0x2000 nbins, 0x1000 min, 0x400000 binwidth, 0x40000 silent,
    //      0x10000 quiet) ----
    EngineError check_freq_opts(std::int32_t opt, std::int64_t* n_bin, double* fmin, double* fwid);
    // graph: the plot request in, whether a plot was written out (may be null).
    EngineError freqdist(std::int64_t v, const VozazovStat_DIZO_dataset& dset, std::int64_t* graph,
                         std::int32_t opt);
    void print_freq(const FreqDist* f, std::int64_t v, const VozazovStat_DIZO_dataset* dset);
    void print_freq_test(const FreqDist& f);
    void record_freq_test(const FreqDist& f);

    // ---- Cross-tabulation (0x4 column, 0x20000 row percentages, 0x1000000 zero cells) ----
    static std::unique_ptr<Xtab> xtab_new(std::int64_t n, std::int64_t t1, std::int64_t t2);
    static int xtab_allocate_arrays(Xtab& tab, std::int64_t rows, std::int64_t cols);
    static int compare_xtab_rows(const double* a, const double* b);
    std::unique_ptr<Xtab> get_xtab(std::int64_t rvarno, std::int64_t cvarno, const VozazovStat_DIZO_dataset& dset,
                                   std::int64_t* err);
    static std::shared_ptr<Matrix> xtab_to_matrix(const Xtab* tab);
    void print_xtab(const Xtab& tab, std::int32_t opt);
    EngineError crosstab(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    std::unique_ptr<Xtab> single_crosstab(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                          std::int64_t* err);

    // ---- A model's series and its error distribution (codes 47 uhat, 53 usq, 48 yhat, 50 ahat, 51 h) ----
    std::vector<double> get_fit_or_resid(const VozazovStat_DIZO_model& pmod, const VozazovStat_DIZO_dataset& dset,
                                         std::int32_t idx, std::string& vname, std::string& vlabel, std::int64_t* err);
    EngineError genr_fit_resid(const VozazovStat_DIZO_model& pmod, VozazovStat_DIZO_dataset& dset,
                               std::int32_t idx);
    EngineError model_error_dist(const VozazovStat_DIZO_model& pmod, VozazovStat_DIZO_dataset& dset,
                                 std::int32_t opt);

    // ---- Correlograms (0x1 text plot, 0x40 plot script, 0x10000 quiet, 0x20000 residuals) ----
    static std::string series_get_graph_name(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
    static std::int64_t auto_acf_order(std::int64_t T);
    double dizo_acf(std::int64_t k, std::int64_t t1, std::int64_t t2, Series y, double ybar) const;
    static int get_pacf(std::vector<double>& pacf, const std::vector<double>& acf, std::int64_t m);
    double ljung_box(std::int64_t m, std::int64_t t1, std::int64_t t2, Series y, std::int64_t* err);
    std::shared_ptr<Matrix> acf_vec(Series x, std::int64_t order, const VozazovStat_DIZO_dataset* dset, std::int64_t n,
                                    std::int64_t* err);
    EngineError corrgram(std::int64_t v, std::int64_t order, std::int64_t nparam,
                         const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    static void corrgm_min_max(const std::vector<double>& acf, const std::vector<double>* pacf, std::int64_t m,
                               double pm, double* ymin, double* ymax);
    EngineError corrgram_graph(const std::string& vname, const std::vector<double>& acf, std::int64_t m,
                               const std::vector<double>* pacf, double pm, std::int32_t opt);
    int corrgm_ascii_plot(const std::string& vname, const std::vector<double>& acf, std::int64_t m);
    double dizo_xcf(std::int64_t k, std::int64_t t1, std::int64_t t2, Series x, Series y, double xbar,
                    double ybar) const;
    static EngineError xcf_data_check(Series x, Series y, std::int64_t T, int* badvar);
    std::shared_ptr<Matrix> real_xcf_vec(Series x, Series y, std::int64_t p, std::int64_t T, std::int64_t* err);
    std::shared_ptr<Matrix> xcf_vec(Series x, Series y, std::int64_t p, const VozazovStat_DIZO_dataset* dset,
                                    std::int64_t n, std::int64_t* err);
    EngineError xcorrgram(const RozivList& list, std::int64_t order, const VozazovStat_DIZO_dataset& dset,
                          std::int32_t opt);
    EngineError xcorrgm_graph(const std::string& xname, const std::string& yname,
                              const std::vector<double>& xcf, std::int64_t m, const double* pm, bool allpos);
    int xcorrgm_ascii_plot(const std::vector<double>& xcf, std::int64_t m);

    // ---- Spectrum and fractional integration (0x4000 Bartlett, 0x800 log, 0x8 degrees, 0x20 fractional
    //      integration, 0x1 / 0x40 the GPH test, 0x10000 quiet, 0x20000 residuals) ----
    static std::int64_t roundup_mod(std::int64_t i, double x);
    static std::int64_t auto_spectrum_order(std::int64_t T, std::int32_t opt);
    // dens[1..N] at the Fourier frequencies 2 pi j / T; dens[0] is not used.
    std::vector<double> pergm_compute_density(Series x, std::int64_t t1, std::int64_t t2, std::int64_t L,
                                              bool bartlett, std::int64_t* err);
    EngineError pergm_or_fractint(Series x, std::int64_t t1, std::int64_t t2, std::int64_t width,
                                  const std::string* vname, std::int32_t opt, std::shared_ptr<Matrix>* pmat);
    EngineError periodogram(std::int64_t v, std::int64_t width, const VozazovStat_DIZO_dataset& dset,
                            std::int32_t opt);
    std::shared_ptr<Matrix> periodogram_func(Series x, std::int64_t t1, std::int64_t t2, std::int64_t width,
                                             std::int64_t* err);
    EngineError fractint(std::int64_t v, std::int64_t order, const VozazovStat_DIZO_dataset& dset,
                         std::int32_t opt);
    EngineError finalize_fractint(const std::vector<double>& dens, std::int64_t t1, std::int64_t t2,
                                  std::int64_t width, const std::string& vname, std::int32_t opt);
    static EngineError fract_int_GPH(std::int64_t T, std::int64_t m, const std::vector<double>& dens,
                                     double* d, double* se);
    void pergm_print(const std::string& vname, const std::vector<double>& dens, std::int64_t T, std::int64_t L,
                     std::int32_t opt);
    EngineError pergm_graph(const std::string& vname, std::int64_t T, std::int64_t L,
                            const std::vector<double>& dens, std::int32_t opt);

    // ---- Two-sample tests on list[0] and list[1] (option 0x4000: separate variances) ----
    EngineError means_test(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    EngineError vars_test(const RozivList& list, const VozazovStat_DIZO_dataset& dset);

    // ---- Mahalanobis distances (option 0x40000: save as a series; 0x200000: print the covariance matrix) ----
    static std::unique_ptr<MahalDist> mahal_dist_new(const RozivList& list, std::int64_t n);
    // Pairwise covariances around each series' own mean; null with *err set (2) on failure.
    std::shared_ptr<Matrix> covariance_matrix_from_varlist(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                                           std::vector<double>* means, std::int64_t* err) const;
    std::int64_t mdist_saver(VozazovStat_DIZO_dataset& dset);
    EngineError real_mahalanobis_distance(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                          std::int32_t opt, MahalDist* md);
    EngineError mahalanobis_distance(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    std::unique_ptr<MahalDist> get_mahal_distances(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                   std::int32_t opt, std::int64_t* err);

    // ---- Normality tests (0x1 all, 0x8 Doornik-Hansen, 0x400000 Shapiro-Wilk, 0x800 Lilliefors, 0x200
    //      Jarque-Bera, 0x10000 silent); Shapiro-Wilk is computed in double precision ----
    EngineError dizo_normality_test(const std::string& vname, const VozazovStat_DIZO_dataset& dset,
                                    std::int32_t opt);
    EngineError shapiro_wilk(Series x, std::int64_t t1, std::int64_t t2, double* W, double* pval);
    static EngineError sw_sample_check(std::int64_t n, std::int64_t nu);
    static void sw_coeff(std::int64_t n, std::int64_t h, std::vector<double>& a);
    EngineError sw_w(const std::vector<double>& x, std::int64_t n, std::int64_t nu,
                     const std::vector<double>& a, double* W, double* pval);
    static double poly(const double* c, int k, double x);
    static EngineError lilliefors_test(Series x, std::int64_t t1, std::int64_t t2, double* L, double* pval);
    static double lilliefors_pval(std::int64_t N, double D);
    static double round2(double x);
    EngineError skew_kurt_test(Series x, std::int64_t t1, std::int64_t t2, double* test, double* pval,
                               std::int32_t opt) const;
    void print_normality_stat(std::int32_t opt, double test, double pval);
    // The line of a test that gave no result: its name, "NA" and the reason its error code stands for.
    void print_normality_na(std::int32_t opt, std::int64_t err);

    // ---- Gini coefficient and Lorenz curve ----
    // NA with *err set (2) on failure; `lorenz` (when given) gets the cumulative shares of the sorted values.
    double gini_coeff(Series x, std::int64_t t1, std::int64_t t2, std::vector<double>* lorenz, std::int64_t* err);
    double dizo_gini(std::int64_t t1, std::int64_t t2, Series x);
    std::int64_t gini(std::int64_t v, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    int lorenz_graph(const std::string& vname, const std::vector<double>& lz);

    // ---- Wald tests (a null test list tests every coefficient but the constant) ----
    // One byte per coefficient, 1 = tested; empty with *err set (13 or 2) on failure.
    std::vector<char> mask_from_test_list(const RozivList* list, const VozazovStat_DIZO_model& pmod,
                                          std::int64_t* err) const;
    EngineError wald_test(const RozivList* list, VozazovStat_DIZO_model& pmod, double* chisq,
                          double* F) const;
    double wald_omit_F(const RozivList* list, VozazovStat_DIZO_model& pmod) const;
    double wald_omit_chisq(const RozivList* list, VozazovStat_DIZO_model& pmod) const;
};

}  // namespace norvatek
