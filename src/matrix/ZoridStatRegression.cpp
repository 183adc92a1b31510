#include "matrix/ZoridStatRegression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "matrix/Fitsvd.h"
#include "matrix/LimitedPivotQR.h"
#include "matrix/Matrix.h"
#include "matrix/Messages.h"
#include "platform/NumberText.h"
#include "numerics/FitBases.h"
#include "numerics/Fitmed.h"
#include "numerics/NumericsError.h"
#include "platform/Alert.h"
#include "platform/Text.h"

namespace norvatek {

namespace {

const std::string kLinear = "Simple Linear Least-Squares";
const std::string kPolynomial = "Polynomial Regression";
const std::string kLegendre = "Legendre Polynomial";
const std::string kQuadratic = "Quadratic Linear Least-Squares";
const std::string kAbsoluteDeviation = "Least Absolute Deviation";
const std::string kStars(38, '*');

// ---- Data --------------------------------------------------------------------------------------------

bool isInterceptName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "INTERCEPT";
}

// A value as the system reads numbers from text: leading blanks skipped, the leading number, 0 when the
// text does not start with one.
double numberFrom(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0.0;
    return platform::readNumber(std::string_view(text).substr(first)).value_or(0.0);
}

// A variable is missing in a row when its value is "." or it is absent from the row.
bool hasValue(const RegressionRow& row, const std::string& name) {
    const auto it = row.find(name);
    return it != row.end() && it->second != ".";
}

struct Design {
    long n = 0;
    long k = 0;
    zoridMatrix<double> X;
    NumVector<double> y;
};

// The rows with a value for every used variable. A variable named "INTERCEPT" (in any letter case) is
// not read from the data: its column is the constant 1.
Design buildDesign(const std::vector<RegressionRow>& data, const std::string& dependent,
                   const std::vector<std::string>& independent) {
    std::vector<const RegressionRow*> kept;
    for (const auto& row : data) {
        bool complete = hasValue(row, dependent);
        for (const auto& name : independent)
            complete = complete && (isInterceptName(name) || hasValue(row, name));
        if (complete) kept.push_back(&row);
    }
    Design d;
    d.n = static_cast<long>(kept.size());
    d.k = static_cast<long>(independent.size());
    d.X.resize(d.n, d.k);
    d.y.resize(d.n);
    for (long i = 0; i < d.n; ++i) {
        for (long j = 0; j < d.k; ++j)
            d.X[i][j] = isInterceptName(independent[j]) ? 1.0 : numberFrom(kept[i]->at(independent[j]));
        d.y[i] = numberFrom(kept[i]->at(dependent));
    }
    return d;
}

NumVector<double> firstColumn(const Design& d) {
    NumVector<double> x(d.n);
    for (long i = 0; i < d.n; ++i) x[i] = d.X[i][0];
    return x;
}

// ---- Fit ---------------------------------------------------------------------------------------------

const double kNA = std::numeric_limits<double>::quiet_NaN();

// Fitted values, residuals (y - fitted) and the summary statistics of a basis fit with `parameters`
// fitted coefficients; `basis(i)` is the basis vector of observation i.
RegressionFit summarise(const Fitsvd& fit, const NumVector<double>& y, long parameters,
                        const std::function<NumVector<double>(long)>& basis, bool centred) {
    const long n = y.count();
    RegressionFit out;
    out.a.assign(fit.a.begin(), fit.a.end());
    out.chisq = fit.chisq;
    out.nu = n - parameters;
    out.centred = centred;
    // Without the constant its basis column is all zeros: that direction is always below any tolerance,
    // and it is no direction of the user's design.
    out.dropped = centred ? fit.dropped : std::max(0L, fit.dropped - 1);
    out.tolerance = fit.tol;
    double mean = 0.0;
    for (long i = 0; i < n; ++i) mean += y[i];
    mean /= static_cast<double>(n);
    double syy = 0.0, shy = 0.0, shh = 0.0;
    for (long i = 0; i < n; ++i) {
        const NumVector<double> f = basis(i);
        double yhat = 0.0;
        for (long j = 0; j < fit.ma; ++j) yhat += fit.a[j] * f[j];
        out.yhat.push_back(yhat);
        out.e.push_back(y[i] - yhat);
        syy += (y[i] - mean) * (y[i] - mean);
        shy += (yhat - mean) * (y[i] - mean);
        shh += (yhat - mean) * (yhat - mean);
    }
    // Without the constant the fit explains the sums of squares about 0 (R's lm, summary and anova alike),
    // and the correlation is taken about 0 too: sum(yhat y) / sqrt(sum(y^2) sum(yhat^2)), the square root
    // of that R-squared. (The products about the mean beside the total about 0 gave a figure that is
    // neither this nor the correlation of y and yhat.)
    if (!centred) {
        syy = shy = shh = 0.0;
        for (long i = 0; i < n; ++i) {
            syy += y[i] * y[i];
            shy += out.yhat[static_cast<std::size_t>(i)] * y[i];
            shh += out.yhat[static_cast<std::size_t>(i)] * out.yhat[static_cast<std::size_t>(i)];
        }
    }
    out.sst = syy;
    for (long j = 0; j < fit.ma; ++j) {
        const double se =
            out.nu > 0 ? std::sqrt(fit.chisq * fit.covar[j][j] / static_cast<double>(out.nu)) : kNA;
        out.se.push_back(se);
        out.t.push_back(fit.a[j] / se);
    }
    const bool spread = syy > 0.0;
    out.r = spread ? shy / std::sqrt(syy * shh) : kNA;
    out.r2 = spread ? 1.0 - fit.chisq / syy : kNA;
    const double totalDf = static_cast<double>(centred ? n - 1 : n);
    out.adjustedR2 = out.nu > 0 ? 1.0 - (1.0 - out.r2) * totalDf / static_cast<double>(out.nu) : kNA;
    return out;
}

// The basis positions (0-based) of the columns exactly collinear with earlier ones, in the order a
// least-squares fit meets them: the constant first when it is a parameter, then the others in basis order.
std::vector<long> aliasedBasisColumns(long n, const std::function<NumVector<double>(long)>& basis,
                                      bool constantIsParameter) {
    if (n == 0) return {};
    const long ma = basis(0).count();
    // The constant of a fit without it is a column of zeros, no parameter: it is left out of the test.
    const long first = constantIsParameter ? 0 : 1;
    Matrix columns(n, ma - first);
    for (long i = 0; i < n; ++i) {
        const NumVector<double> f = basis(i);
        for (long j = first; j < ma; ++j) columns.set(i, j - first, f[j]);
    }
    std::vector<long> aliased = aliasedColumnsOf(columns);
    for (long& j : aliased) j += first;
    return aliased;
}

// The fit on the basis without the aliased positions, its figures given back in basis order: an aliased
// position's coefficient, standard error and t are NaN.
RegressionFit fitWithout(const std::vector<long>& aliased, const NumVector<double>& y,
                         const std::function<NumVector<double>(long)>& basis, double tolerance, bool centred) {
    const long n = y.count();
    const long ma = basis(0).count();
    std::vector<long> kept;
    for (long j = 0; j < ma; ++j)
        if (std::find(aliased.begin(), aliased.end(), j) == aliased.end()) kept.push_back(j);
    const long k = static_cast<long>(kept.size());
    zoridMatrix<double> design(n, k);
    for (long i = 0; i < n; ++i) {
        const NumVector<double> f = basis(i);
        for (long j = 0; j < k; ++j) design[i][j] = f[kept[static_cast<std::size_t>(j)]];
    }
    const NumVector<double> sig(n, 1.0);
    Fitsvd fit(design, y, sig, identityBasis, tolerance);
    fit.fit();
    // The constant of a model without intercept is a column of zeros: no parameter, and not among `kept`
    // unless it was in the fit.
    long parameters = 0;
    for (long j = 0; j < k; ++j) {
        bool zero = true;
        for (long i = 0; i < n && zero; ++i) zero = design[i][j] == 0.0;
        if (!zero) ++parameters;
    }
    const RegressionFit reduced =
        summarise(fit, y, parameters, [&](long i) { return matrixRow(design, i); }, centred);
    RegressionFit out = reduced;
    out.a.assign(static_cast<std::size_t>(ma), kNA);
    out.se.assign(static_cast<std::size_t>(ma), kNA);
    out.t.assign(static_cast<std::size_t>(ma), kNA);
    for (long j = 0; j < k; ++j) {
        const auto at = static_cast<std::size_t>(kept[static_cast<std::size_t>(j)]);
        out.a[at] = reduced.a[static_cast<std::size_t>(j)];
        out.se[at] = reduced.se[static_cast<std::size_t>(j)];
        out.t[at] = reduced.t[static_cast<std::size_t>(j)];
    }
    out.aliased = aliased;
    return out;
}

// ---- Report ------------------------------------------------------------------------------------------

// Report numbers: fixed notation with four decimals; a statistic that does not exist is "NA".
std::string num(double value) {
    if (!std::isfinite(value)) return "NA";
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(4) << value;
    return out.str();
}

// The platform's description of a list of names: "(", one indented line per name (quoted when it holds
// anything but letters, digits and underscores), commas between, ")".
std::string listDescription(const std::vector<std::string>& names) {
    std::string out = "(\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& name = names[i];
        const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        out += "    " + (plain ? name : "\"" + name + "\"") + (i + 1 < names.size() ? ",\n" : "\n");
    }
    return out + ")\n";
}

// Characters (code points) of a UTF-8 text.
long textCharacterCount(const std::string& text) {
    return static_cast<long>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

class Report {
public:
    Report() { m_out.imbue(std::locale::classic()); }
    // Right-aligned in a field of `width` characters; never cut.
    Report& w(int width, const std::string& item) {
        m_out << std::string(static_cast<std::size_t>(std::max(0L, width - textCharacterCount(item))), ' ')
              << item;
        return *this;
    }
    Report& w(int width, long value) { return w(width, std::to_string(value)); }
    Report& text(const std::string& item) {
        m_out << item;
        return *this;
    }
    Report& line(const std::string& item = "") {
        m_out << item << "\n";
        return *this;
    }
    std::string str() const { return m_out.str(); }

    void coefficientHeader(int firstWidth) {
        if (firstWidth > 0)
            w(firstWidth, "Coefficient");
        else
            text("Coefficient");
        w(12, "Value   ").w(11, "Std").w(11, "t-stat").line();
    }
    void coefficientRow(const RegressionFit& fit, long j) {
        w(12, num(fit.a[j])).text(" +-").w(11, num(fit.se[j])).w(11, num(fit.t[j])).line();
    }
    void observations(const std::string& heading, const Design& d, const RegressionFit& fit) {
        w(12, heading).w(12, "Actual").w(12, "predicted").w(12, "Error").line();
        for (long i = 0; i < d.n; ++i)
            w(12, i).w(12, num(d.y[i])).w(12, num(fit.yhat[i])).w(12, num(fit.e[i])).line();
    }
    // The ANOVA block and the chi-square line shared by the basis models.
    void anovaAndChiSquare(const std::string& anova, const RegressionFit& fit) {
        line(kStars).text(anova).line().line(kStars);
        w(20, "Chi-squared: ").w(12, num(fit.chisq)).line();
    }
    void determination(const std::string& correlationLabel, const std::string& r2Label,
                       const RegressionFit& fit) {
        w(20, correlationLabel).w(12, num(fit.r)).line();
        w(20, r2Label).w(12, num(fit.r2)).line();
        w(20, "Adjusted Coeff Multiple Determination, R-squared Adj: ").w(12, num(fit.adjustedR2)).line();
        if (!fit.centred) line(matrixmsg::kUncentredDetermination);
    }

private:
    std::ostringstream m_out;
};

// The ANOVA table of a basis fit: its deviations row carries the fit's own residual degrees of freedom.
std::string anovaFor(const ZoridStatRegression& service, const Design& d, const RegressionFit& fit) {
    double sse = 0.0;
    for (double e : fit.e) sse += e * e;
    if (!fit.centred) return service.createAnovaTableForRegression(fit.sst, sse, fit.chisq, d.n, d.n - fit.nu, false);
    return service.createAnovaTableForRegression(fit.sst, sse, fit.chisq, d.n, d.n - 1 - fit.nu);
}

// The line saying how many directions of the design the singular-value tolerance left out; nothing when none.
std::string droppedLine(const RegressionFit& fit) {
    if (fit.dropped == 0) return {};
    return platform::stringWithFormat(matrixmsg::kDirectionsDropped, fit.dropped,
                                      platform::stringWithFormat("%g", fit.tolerance));
}

// The line naming the coefficients left out of the fit as exact copies of earlier columns; nothing when
// every column was fitted. `nameOf` names a basis position.
std::string omittedLine(const RegressionFit& fit, const std::function<std::string(long)>& nameOf) {
    if (fit.aliased.empty()) return {};
    std::string line = matrixmsg::kOmittedCollinear;
    for (const long j : fit.aliased) line += " " + nameOf(j);
    return line + "\n";
}

std::string interceptLine(long intercept) {
    return intercept == 1 ? "--With Intercept" : "--Without Intercept";
}

std::string linearSection(const ZoridStatRegression& service, const Design& d, const RegressionFit& r,
                          const std::string& dependent, const std::vector<std::string>& independent,
                          long intercept) {
    Report out;
    out.line().line("Linear Least-Squares fit: ").line(interceptLine(intercept));
    out.w(20, "Dependent Variable:").line(dependent);
    out.w(20, "Independent Variables: ").line().text(listDescription(independent)).line();
    out.line("Coefficients: ").line();
    out.coefficientHeader(20);
    if (intercept == 1) out.w(20, "Intercept").coefficientRow(r, 0);
    for (long j = 1; j <= d.k; ++j) out.w(20, independent[j - 1]).coefficientRow(r, j);
    out.text(omittedLine(r, [&](long j) { return j == 0 ? std::string("Intercept") : independent[j - 1]; }));
    out.text(droppedLine(r));
    out.line().observations("#Obs  ", d, r);
    out.anovaAndChiSquare(anovaFor(service, d, r), r);
    out.determination("Multiple Correlation Coefficient: ", "Coeff Multiple Determination: R-squared: ", r);
    return out.str();
}

std::string seriesSection(const ZoridStatRegression& service, const Design& d, const RegressionFit& r,
                          const std::string& dependent, const std::string& variable, long intercept,
                          bool legendre) {
    Report out;
    out.line().line(legendre ? "Legendre Polynomial Fit:" : "General Polynomial Fit: ");
    out.text("Dependent Variable:").line(dependent).line("Independent Variables: ").line(variable).line();
    out.line("Coefficients: ").line();
    out.coefficientHeader(0);
    if (!legendre) out.text("Intercept ").coefficientRow(r, 0);
    if (legendre && intercept == 1) out.text("Intercept").coefficientRow(r, 0);
    for (long j = 1; j < static_cast<long>(r.a.size()); ++j)
        out.text("alpha_" + std::to_string(j) + "  ").coefficientRow(r, j);
    out.text(omittedLine(r, [](long j) { return j == 0 ? std::string("Intercept") : "alpha_" + std::to_string(j); }));
    out.text(droppedLine(r));
    out.line();
    if (legendre) out.line("Chi-squared: ").w(12, num(r.chisq)).line().line();
    out.observations("Obs#  ", d, r);
    out.anovaAndChiSquare(anovaFor(service, d, r), r);
    out.determination("Correlation Coefficient: ", "Coeff Multiple Determination: R-squared: ", r);
    return out.str();
}

std::string quadraticSection(const ZoridStatRegression& service, const Design& d, const RegressionFit& r,
                             const std::string& dependent, const std::vector<std::string>& independent,
                             long intercept) {
    Report out;
    out.line().text(
        "Quadratic Linear Least-Squares Fit:\n "
        "y=a+Beta_1*x1+Beta_2*x2+Beta_3*x1*x1+Beta_4*x1*x2+Beta_5*x2*x2\n\n");
    out.line().line(interceptLine(intercept));
    out.text("Dependent Variable:").line(dependent).line("Independent Variables: ");
    out.line(independent[0]).line(independent[1]).line();
    out.line("Coefficients: ").line();
    out.coefficientHeader(0);
    if (intercept == 1) out.text("Intercept").coefficientRow(r, 0);
    for (long j = 1; j <= 5; ++j) out.text("Beta_" + std::to_string(j) + "  ").coefficientRow(r, j);
    out.text(omittedLine(r, [](long j) { return j == 0 ? std::string("Intercept") : "Beta_" + std::to_string(j); }));
    out.text(droppedLine(r));
    out.line().observations("Obs#  ", d, r);
    out.anovaAndChiSquare(anovaFor(service, d, r), r);
    out.determination("Correlation Coefficient: ", "Coeff Multiple Determination R-squared: ", r);
    return out.str();
}

std::string absoluteDeviationSection(const Design& d, const std::string& dependent,
                                     const std::string& variable) {
    const NumVector<double> x = firstColumn(d);
    const Fitmed fit(x, d.y);
    RegressionFit r;
    for (long i = 0; i < d.n; ++i) {
        r.yhat.push_back(fit.a + fit.b * x[i]);
        r.e.push_back(d.y[i] - r.yhat.back());
    }
    Report out;
    out.line().line("Least Absolute Deviation:").text("Dependent Variable:").line(dependent);
    out.line("Independent Variable: ").line(variable).line();
    out.line("Coefficients: ").line();
    out.text("Intercept alpha: ").w(12, num(fit.a)).line();
    out.text("Slope beta: ").w(11, num(fit.b)).line().line();
    out.text("Mean Absolute Deviation: ").w(12, num(fit.abdev)).line();
    out.observations("Obs#  ", d, r);
    return out.str();
}

void failModel(std::string& flag, const std::string& reason = matrixmsg::kCheckData) {
    platform::alert(matrixmsg::kModelFailed, reason);
    flag = "YES";
}

// The power to which a variable enters the basis: 1 in the linear fit, 2 in the quadratic surface, the
// degree in the series.
long basisPower(const std::string& model, long seriesTerms) {
    if (model == kQuadratic) return 2;
    if (model == kPolynomial || model == kLegendre) return std::max(1L, seriesTerms - 1);
    return 1;
}

// Why no least-squares fit can be formed from these columns, or nothing: a response that does not vary, or
// a variable whose basis values square beyond the range of double precision (values near 1e300 or 1e-300:
// every standard error came out "NA").
std::optional<std::string> unfittableColumns(const Design& d, const std::string& model, const std::string& dependent,
                                             const std::vector<std::string>& independent, long seriesTerms) {
    bool varies = false;
    for (long i = 1; i < d.n && !varies; ++i) varies = d.y[i] != d.y[0];
    if (!varies) return platform::stringWithFormat(matrixmsg::kResponseDoesNotVary, dependent,
                                                   platform::stringWithFormat("%g", d.y[0]));
    // log10 of the largest and the least normal double.
    const double top = std::log10(std::numeric_limits<double>::max());
    const double bottom = std::log10(std::numeric_limits<double>::min());
    const auto check = [&](const std::string& name, long power, const std::function<double(long)>& value)
        -> std::optional<std::string> {
        double largest = 0.0;
        for (long i = 0; i < d.n; ++i) largest = std::max(largest, std::fabs(value(i)));
        if (largest == 0.0 || !std::isfinite(largest)) return std::nullopt;
        const double squared = 2.0 * static_cast<double>(power) * std::log10(largest);
        if (squared < top && squared > bottom) return std::nullopt;
        return platform::stringWithFormat(matrixmsg::kSquaresBeyondRange, name,
                                          platform::stringWithFormat("%g", largest),
                                          squared >= top ? "overflows" : "underflows");
    };
    if (auto refused = check(dependent, 1, [&](long i) { return d.y[i]; })) return refused;
    const long power = basisPower(model, seriesTerms);
    for (long j = 0; j < d.k; ++j) {
        if (isInterceptName(independent[static_cast<std::size_t>(j)])) continue;
        if (auto refused = check(independent[static_cast<std::size_t>(j)], power, [&](long i) { return d.X[i][j]; }))
            return refused;
        if (model != kLinear && model != kQuadratic) break;  // the one-variable fits use the first alone
    }
    return std::nullopt;
}

}  // namespace

const ZoridStatRegression& ZoridStatRegression::shared() {
    static const ZoridStatRegression instance;
    return instance;
}

RegressionFit ZoridStatRegression::fitBasisModel(const std::string& model, const zoridMatrix<double>& X,
                                                 const NumVector<double>& y, long intercept,
                                                 double tolerance) const {
    regressionIntercept = intercept;
    const NumVector<double> sig(y.count(), 1.0);
    const long withConstant = intercept == 1 ? 1 : 0;
    const bool series = model == kPolynomial || model == kLegendre;
    NumVector<double> x;
    if (series) {
        x.resize(X.nrows());
        for (long i = 0; i < X.nrows(); ++i) x[i] = X[i][0];
    }
    const auto seriesBasis = model == kLegendre ? fleg : fpoly;
    const bool quadratic = model == kQuadratic;
    const Fitsvd::RowBasis rowBasis = quadratic ? quadraticBasis : linearBasis;
    const std::function<NumVector<double>(long)> basis = [&](long i) {
        return series ? seriesBasis(x[i]) : rowBasis(matrixRow(X, i));
    };
    // The series always carry their constant term; the row models only with the intercept (their first
    // basis entry is then 1, else a column of zeros that is no parameter).
    const bool constantIsParameter = series || withConstant == 1;
    const auto aliased = aliasedBasisColumns(y.count(), basis, constantIsParameter);
    if (!aliased.empty()) return fitWithout(aliased, y, basis, tolerance, constantIsParameter);
    if (series) {
        Fitsvd fit(x, y, sig, seriesBasis, tolerance);
        fit.fit();
        return summarise(fit, y, fit.ma, basis, true);
    }
    Fitsvd fit(X, y, sig, rowBasis, tolerance);
    fit.fit();
    const long parameters = (quadratic ? 5 : X.ncols()) + withConstant;
    return summarise(fit, y, parameters, basis, constantIsParameter);
}

void ZoridStatRegression::regressionAnalysis(const std::vector<RegressionRow>& data,
                                             const std::string& dependent,
                                             const std::vector<std::string>& independent,
                                             const std::string& model, std::optional<double> tolerance,
                                             long intercept, std::string& output, std::string& flag,
                                             bool* cancelled) const {
    regressionIntercept = intercept;
    const double tol = tolerance.value_or(1e-5);
    if (dependent.empty() || data.size() < 2) return failModel(flag);
    // A cell that is no number (a peer's "NA" for a missing value) was fitted as 0: refused, naming it.
    std::vector<std::string> variables{dependent};
    for (const auto& name : independent)
        if (!isInterceptName(name)) variables.push_back(name);
    for (std::size_t r = 0; r < data.size(); ++r)
        for (const auto& name : variables) {
            const auto it = data[r].find(name);
            if (it == data[r].end() || it->second == ".") continue;
            const std::string& text = it->second;
            const auto first = text.find_first_not_of(" \t\r\n");
            if (first != std::string::npos && !platform::readNumber(std::string_view(text).substr(first)))
                return failModel(flag, platform::stringWithFormat(matrixmsg::kCellNotANumber, name, text,
                                                                  static_cast<long>(r) + 1, text));
        }
    const Design d = buildDesign(data, dependent, independent);
    if (d.n < 2) return failModel(flag);

    const bool oneVariable = model == kPolynomial || model == kLegendre || model == kAbsoluteDeviation;
    if ((oneVariable && d.k < 1) || (model == kQuadratic && d.k < 2)) return failModel(flag);
    if (oneVariable && d.k >= 2) {
        const char* warning = model == kPolynomial ? matrixmsg::kPolynomialWarning
                              : model == kLegendre ? matrixmsg::kLegendreWarning
                                                   : matrixmsg::kAbsoluteDeviationWarning;
        const int answer =
            platform::alert(matrixmsg::kContinueOrReview, platform::stringWithFormat(warning, independent[0]),
                            {"Ok", "Cancel"});
        if (answer == 1) {
            flag = "YES";
            if (cancelled) *cancelled = true;
            return;
        }
        flag = "NO";
    }

    const bool leastSquares = model == kLinear || model == kPolynomial || model == kLegendre || model == kQuadratic;
    if (leastSquares) {
        const long seriesTerms = model == kLegendre ? fleg(0.0).count() : fpoly(0.0).count();
        if (const auto refused = unfittableColumns(d, model, dependent, independent, seriesTerms))
            return failModel(flag, *refused);
    }
    std::string section;
    try {
        std::optional<RegressionFit> fit;
        if (leastSquares) {
            fit = fitBasisModel(model, d.X, d.y, intercept, tol);
            // As many rows as fitted parameters leave nothing to measure the error by: R-squared 1, every
            // standard error "NA", and no fit to speak of.
            if (fit->nu <= 0) {
                const long parameters = d.n - fit->nu;
                return failModel(flag, platform::stringWithFormat(
                                           d.n == parameters ? matrixmsg::kObsEqualParameters
                                                             : matrixmsg::kFewerObsThanParameters,
                                           d.n, parameters));
            }
        }
        if (model == kLinear) {
            section = linearSection(*this, d, *fit, dependent, independent, intercept);
        } else if (model == kPolynomial || model == kLegendre) {
            section = seriesSection(*this, d, *fit, dependent, independent[0], intercept, model == kLegendre);
        } else if (model == kQuadratic) {
            section = quadraticSection(*this, d, *fit, dependent, independent, intercept);
        } else if (model == kAbsoluteDeviation) {
            section = absoluteDeviationSection(d, dependent, independent[0]);
        }
    } catch (const NumericsError& e) {
        flag = "YES";
        platform::alert(matrixmsg::kReviewDataAndParameters, e.what(), {"Ok", "Cancel"});
        return;
    }
    output = "Regression Analysis Results:\n===========================\n" + section +
             "\n+++++++++++++++++++++++++++++++\n";
}

std::string ZoridStatRegression::createAnovaTableForRegression(double ssY, double /*ssYhat*/, double chiSq,
                                                               long sample, long nindependent, bool centred) const {
    const long k = nindependent;
    const long dfError = centred ? sample - k - 1 : sample - k;
    const long dfTotal = centred ? sample - 1 : sample;
    const double ssr = ssY - chiSq;
    const double msr = k > 0 ? ssr / static_cast<double>(k) : kNA;
    const double mse = dfError > 0 ? chiSq / static_cast<double>(dfError) : kNA;
    const double f = msr / mse;
    // Default stream notation (six significant digits); a figure that does not exist is "NA". A blank
    // before each keeps a figure of eleven characters ("1.51856e-29") apart from the one before it.
    const auto g = [](double value) -> std::string {
        if (!std::isfinite(value)) return " NA";
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << ' ' << value;
        return out.str();
    };
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setw(12) << "Source    "
        << " df  "
        << " SS     "
        << "  MS  "
        << "   F  "
        << "\n";
    out << std::setw(12) << "Regression" << std::setw(8) << k << std::setw(11) << g(ssr) << std::setw(11)
        << g(msr) << std::setw(11) << g(f) << "\n";
    out << std::setw(12) << "Deviations" << std::setw(8) << dfError << std::setw(11) << g(chiSq)
        << std::setw(11) << g(mse) << "\n";
    out << std::setw(12) << "Total     " << std::setw(8) << dfTotal << std::setw(11) << g(ssY)
        << std::setw(11) << " " << std::setw(11) << " "
        << "\n";
    return out.str();
}

}  // namespace norvatek
