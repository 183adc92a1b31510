/*
 * Turns the options in a command line into a bit mask plus stored parameter strings, and turns
 * such a mask back into text. kOptionTable ties a command index and one flag bit to a long name
 * and a parameter rule; beside it, vcv and quiet are also granted by ranges of command numbers.
 * get_short_opts and get_long_opts cut the options they accept out of the caller's line and return
 * the mask, while a value after a long option goes through handle_optval into
 * m_context.optionParameters. The later readers, print_flags and the get_optval methods, look that
 * value up by command and bit, so they must run before clear_option_params. Messages about
 * rejected options are appended to *outputResults.
 */
#include "econometrics/core/VozazovStat_DIZO_options.h"

#include <fmt/printf.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/Messages.h"

namespace norvatek {
namespace {

// Rows of the commands the estimators use, the loop-control rows and the rows whose parameter is
// optional. The row order within a command is the order in which flag texts list the options.
const std::vector<roziv_option> kOptionTable = {
    {CI_INTREG, 0x20000, "robust", 0},
    {CI_INTREG, 0x4, "cluster", 2},
    {CI_INTREG, 0x200000, "verbose", 0},
    {CI_LOGISTIC, 0x1000, "ymax", 2},
    {CI_LOGIT, 0x1000, "multinomial", 0},
    {CI_LOGIT, 0x8000, "p-values", 0},
    {CI_LOGIT, 0x20000, "robust", 0},
    {CI_LOGIT, 0x4, "cluster", 2},
    {CI_LOGIT, 0x200000, "verbose", 0},
    {CI_NEGBIN, 0x40, "opg", 0},
    {CI_NEGBIN, 0x1000, "model1", 0},
    {CI_NEGBIN, 0x20000, "robust", 0},
    {CI_NEGBIN, 0x4, "cluster", 2},
    {CI_NEGBIN, 0x200000, "verbose", 0},
    {CI_OLS, 0x20, "print-final", 0},
    {CI_OLS, 0x200, "jackknife", 0},
    {CI_OLS, 0x2000, "no-df-corr", 0},
    {CI_OLS, 0x4000, "vcv", 0},
    {CI_OLS, 0x20000, "robust", 0},
    {CI_OLS, 0x10000, "quiet", 0},
    {CI_OLS, 0x40000, "simple-print", 0},
    {CI_OLS, 0x200000, "anova", 0},
    {CI_OLS, 0x4, "cluster", 2},
    {CI_POISSON, 0x20000, "robust", 0},
    {CI_POISSON, 0x4, "cluster", 2},
    {CI_POISSON, 0x200000, "verbose", 0},
    {CI_PROBIT, 0x8000, "p-values", 0},
    {CI_PROBIT, 0x20000, "robust", 0},
    {CI_PROBIT, 0x4, "cluster", 2},
    {CI_PROBIT, 0x200000, "verbose", 0},
    {CI_PROBIT, 0x10, "random-effects", 0},
    {CI_PROBIT, 0x40, "quadpoints", 2},
    {CI_QUANTREG, 0x100, "intervals", 1},
    {CI_QUANTREG, 0x2000, "no-df-corr", 0},
    {CI_QUANTREG, 0x20000, "robust", 0},
    {CI_TOBIT, 0x800, "llimit", 2},
    {CI_TOBIT, 0x1000, "rlimit", 2},
    {CI_TOBIT, 0x20000, "robust", 0},
    {CI_TOBIT, 0x4, "cluster", 2},
    {CI_TOBIT, 0x200000, "verbose", 0},
    {CI_WLS, 0x20000, "robust", 0},
    {CI_LOOP_CONTROL, 0x4, "continue", 0},
    {CI_LOOP_CONTROL, 0x2000, "next", 0},
    {CI_LOOP_CONTROL, 0x10000, "quit", 0},
    {CI_PLOT_OPTION, 0x100000, "plot", 1},
    {CI_GRAPH_STYLE, 0x800, "with-lines", 1},
    {CI_GRAPH_STYLE, 0x1000, "with-impulses", 1},
    {CI_GRAPH_STYLE, 0x8000, "with-lp", 1},
    {CI_AUTO_OPTION, 0x1, "auto", 1},
    {CI_SAVE_OPTION, 0x40000, "save", 1},
    {CI_IMPULSE_RESPONSES, 0x100, "impulse-responses", 1},
};

// Separate from kOptionTable and not used when parsing: a name added here does not become a valid
// option until some command has a row for it. A new long name in the table has to be added here by
// hand as well, or get_all_option_strings will not report it.
const std::vector<std::string> kAllOptionNames = {
    "accessors", "addstats", "aggr", "all", "anova", "append", "arch", "arma-init", "asy", "asymptotic",
    "auto", "autocorr", "auxiliary", "balanced", "bartlett", "between", "binwidth", "bootstrap", "both",
    "breusch-pagan", "by", "byobs", "c", "chi-square", "close", "cluster", "coloffset", "cols", "column",
    "comfac", "comment", "complete", "conditional", "contiguous", "continue", "continuous", "control",
    "covariance", "cross", "cross-section", "crt", "csv", "ct", "ctt", "cubes-only", "cubic-fit", "dat",
    "data", "database", "dataset", "db", "decimal-comma", "degrees", "delete", "description", "dhansen",
    "difference", "diffuse", "discrete", "dpdstyle", "drop-empty", "drop-first", "drop-last", "dummy",
    "dynamic", "equal", "exit", "exponential", "factorized", "fcp", "filter", "fixed-cols", "fixed-effects",
    "force", "format", "from-file", "full", "func", "gamma", "geomean", "gls", "gmm", "gnu-R", "gnu-octave",
    "gph", "graph-name", "gui-graph", "gzipped", "hausman-reg", "hessian", "hilu", "ikey",
    "impulse-responses", "index", "input", "integrate", "intervals", "inverse-fit", "iterate", "jackknife",
    "jbera", "jitter", "jmulti", "kendall", "lags", "lagselect", "lbfgs", "lillie", "liml", "linear-fit",
    "list", "llimit", "lm", "loess-fit", "log", "loglogistic", "lognormal", "logs", "matrix", "matrix-diff",
    "mean-y", "medians", "min", "ml", "model1", "monochrome", "multi", "multinomial", "nbins", "nc",
    "nerlove", "next", "no-corc", "no-dates", "no-df-corr", "no-gradient-check", "no-header", "no-missing",
    "no-scaling", "no-stats", "no-tests", "normal", "normality", "notches", "numerical", "odbc", "okey",
    "omit-obs", "one-scale", "opg", "orthdev", "out-of-sample", "outliers", "output", "overwrite",
    "p-values", "panel", "panel-vars", "plot", "pooled", "preserve", "print-final", "progress-bar",
    "progressive", "pwe", "quadpoints", "quadratic-fit", "quiet", "quit", "radians", "random",
    "random-effects", "rank-sum", "raw", "rc", "replace", "restrict", "restructure", "rev", "reverse",
    "rlimit", "robust", "robust-hac", "rolling", "row", "rowmask", "rowoffset", "rtf", "save", "save-all",
    "save-ehat", "save-xbeta", "scalars", "seasonals", "semilog-fit", "send-data", "sheet", "show-plot",
    "sign", "signed-rank", "silent", "simple", "simple-print", "single-yaxis", "skip-df", "spearman",
    "special-time-series", "squares", "squares-only", "stacked-cross-section", "stacked-time-series",
    "static", "stdresid", "suppress-fitted", "swilk", "system", "t-ratios", "tall", "test-down", "test-only",
    "tex", "time", "time-dummies", "time-series", "tkey", "to-file", "traditional", "translations", "trend",
    "trim", "two-step", "type", "uc", "unequal-vars", "uniform", "unit-weights", "unrestrict-init",
    "variance-decomp", "vcv", "verbose", "wald", "weibull", "weights", "white", "white-nocross",
    "with-impulses", "with-lines", "with-lp", "write", "www", "x-12-arima", "y-diff-only", "ymax",
    "z-scores", "zeros",
};

// Both ends of a pair are included, so {5, 10} accepts 5 and 10, and a single command is written
// as {27, 27}.
bool inRanges(std::int64_t ci, std::initializer_list<std::pair<int, int>> ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [ci](auto r) { return ci >= r.first && ci <= r.second; });
}

// The cast is needed because std::isspace is undefined for negative values, which a plain char can
// hold for bytes above 127.
bool isWhite(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
// Compares character codes directly, so the current locale cannot widen the set of flag letters.
bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// Compares the whole value of opt, so pass one flag at a time: a mask such as 0x20004 finds
// nothing even where 0x20000 and 0x4 both have rows. The result points into the constant table and
// stays valid, and it is null when there is no row.
const roziv_option* findRow(std::int64_t ci, std::int32_t opt) {
    for (const auto& row : kOptionTable)
        if (row.ci == ci && row.o == opt) return &row;
    return nullptr;
}

template <typename... Args>
void appendf(std::string& text, const char* format, const Args&... args) {
    text += fmt::sprintf(format, args...);
}

// One word of at most `width` characters after leading white space, as "%Ns" reads it.
std::string_view scanWord(std::string_view text, std::size_t& pos, std::size_t width) {
    while (pos < text.size() && isWhite(text[pos])) ++pos;
    // The width counts from here, after the blanks, so leading white space does not use it up.
    const std::size_t start = pos;
    while (pos < text.size() && !isWhite(text[pos]) && pos - start < width) ++pos;
    // pos is left just behind the word, which lets a caller go on reading from there. An empty
    // result means that only white space was left.
    return text.substr(start, pos - start);
}

}  // namespace

const std::vector<roziv_option>& roziv_option_table() { return kOptionTable; }

// The ranges are bare command indices, so renumbering the commands means editing them here and in
// quiet_option_ok. Each command listed here is also covered by the ranges there, so a command that
// takes vcv takes quiet too.
bool vcv_option_ok(std::int64_t ci) {
    return inRanges(ci, {{1, 1}, {5, 10}, {27, 27}, {29, 29}, {44, 44}, {46, 46}, {50, 50}, {52, 52},
                         {57, 57}, {62, 62}, {67, 68}, {75, 75}, {79, 81}, {84, 85}, {89, 89}, {93, 93},
                         {96, 96}, {98, 98}, {124, 125}, {131, 131}});
}

bool quiet_option_ok(std::int64_t ci) {
    return inRanges(ci, {{1, 10},  {13, 13},  {17, 17},   {19, 21},   {27, 27},   {29, 29},   {37, 41},
                         {44, 44}, {46, 46},  {50, 50},   {52, 52},   {57, 57},   {60, 60},   {62, 62},
                         {65, 68}, {70, 71},  {75, 75},   {78, 82},   {84, 86},   {89, 89},   {93, 93},
                         {96, 96}, {98, 98},  {103, 105}, {122, 122}, {124, 126}, {129, 129}, {131, 132}});
}

// The bit alone does not settle it, since 0x4 is "cluster" for the estimators but "continue" for
// CI_LOOP_CONTROL; the name of the row has to match as well.
int cluster_option_ok(std::int64_t ci) {
    const auto* row = findRow(ci, OPT_C);
    return row && std::string_view(row->longopt) == "cluster" ? 1 : 0;
}

int matrix_data_option(std::int64_t ci, std::int32_t opt) {
    if (!(opt & 0x800000)) return 0;
    const auto* row = findRow(ci, 0x800000);
    return row && std::string_view(row->longopt) == "matrix" ? 1 : 0;
}

// Letters a to x map to bits 0 to 23: 'c' gives 0x4 and 'r' gives 1 << 17 = 0x20000, the bit of
// the "robust" rows. The letters y and z take their bits from the named constants instead of the
// shift, and any other character gives 0, which matches no row.
std::int32_t opt_from_flag(char letter) {
    if (letter >= 'a' && letter <= 'x') return std::int32_t{1} << (letter - 'a');
    if (letter == 'y') return OPT_Y;
    if (letter == 'z') return OPT_Z;
    return 0;
}

// An option without a row gives 0, the same answer as a row whose option takes no parameter, so
// callers cannot tell the two apart.
std::int64_t option_parm_status(std::int64_t ci, std::int32_t opt) {
    const auto* row = findRow(ci, opt);
    return row ? row->parminfo : 0;
}

// Resolves a long name, or an unambiguous start of one, to its flag bit and puts the row's
// parameter rule in status. A return of 0 means no option was chosen; status is then OPT_AMBIGUOUS
// if several rows fitted and 0 otherwise.
std::int32_t valid_long_opt(std::int64_t ci, std::string_view name, std::int64_t& status) {
    status = 0;
    // An empty name would count as the start of each of the command's rows in the prefix search
    // below.
    if (name.empty()) return 0;
    // These two shared options must be spelled in full here. "quie" is refused for CI_LOGIT, which
    // has no quiet row, but works for CI_OLS, whose own row takes part in the prefix search.
    if (vcv_option_ok(ci) && name == "vcv") return OPT_O;
    if (quiet_option_ok(ci) && name == "quiet") return OPT_Q;
    // Exact names are tried over the whole table first, so a full name wins even if a longer name
    // of the same command begins with it.
    for (const auto& row : kOptionTable) {
        if (row.ci == ci && name == row.longopt) {
            status = row.parminfo;
            return row.o;
        }
    }
    // For CI_PROBIT, "r" fits both "robust" and "random-effects" and is ambiguous, while "ro"
    // leaves only "robust". For CI_LOGIT, "r" is already enough. A new row can therefore make
    // abbreviations ambiguous that worked before.
    const roziv_option* match = nullptr;
    int matches = 0;
    for (const auto& row : kOptionTable) {
        const std::string_view longopt(row.longopt);
        if (row.ci == ci && longopt.size() > name.size() && longopt.substr(0, name.size()) == name) {
            ++matches;
            match = &row;
        }
    }
    if (matches >= 2) {
        status = OPT_AMBIGUOUS;
        return 0;
    }
    if (matches == 1) {
        status = match->parminfo;
        return match->o;
    }
    // Reached only when no row fits. "wald" must be written in full and is accepted whatever the
    // command; status is still 0, so it takes no parameter.
    return name == "wald" ? OPT_W : 0;
}

std::vector<std::string> get_opts_for_command(std::int64_t ci) {
    std::vector<std::string> names;
    for (const auto& row : kOptionTable)
        if (row.ci == ci) names.emplace_back(row.longopt);
    // CI_OLS has its own "vcv" and "quiet" rows, so adding the shared names would risk listing
    // them twice.
    if (ci != CI_OLS) {
        if (vcv_option_ok(ci)) names.emplace_back("vcv");
        if (quiet_option_ok(ci)) names.emplace_back("quiet");
    }
    return names;
}

std::vector<std::string> get_all_option_strings() { return kAllOptionNames; }

// The first four characters are skipped unchecked, as in "end nls", where the word is read from
// index 4. An unknown word, or a line with nothing after those four characters, gives plain
// CI_END.
CommandIndex end_block_ci(std::string_view line) {
    if (line.size() <= 4) return CI_END;
    std::size_t pos = 4;
    // Eight characters is just enough for "restrict", the longest name in the list; a smaller
    // width would stop it from matching.
    const auto word = scanWord(line, pos, 8);
    static const std::array<std::pair<const char*, CommandIndex>, 7> blocks = {{{"nls", CI_NLS},
                                                                                {"mle", CI_MLE},
                                                                                {"gmm", CI_GMM},
                                                                                {"restrict", CI_RESTRICT},
                                                                                {"kalman", CI_KALMAN},
                                                                                {"foreign", CI_FOREIGN},
                                                                                {"system", CI_SYSTEM}}};
    for (const auto& [name, ci] : blocks)
        if (word == name) return ci;
    return CI_END;
}

// Finds the command word, looking past a result name if there is one: both "m1 <- ols y x" and
// "\"my model\" <- ols y x" give "ols". The word is cut to eight characters, so longer command
// words come back shortened.
std::string get_cmdword(std::string_view line) {
    std::size_t pos = 0;
    if (!line.empty() && line[0] == '"') {
        const auto close = line.find('"', 1);
        // Without a closing quote the position moves to the end of the line, and the result is an
        // empty string.
        pos = close == std::string_view::npos ? line.size() : close + 1;
        while (pos < line.size() && line[pos] == ' ') ++pos;
        if (line.substr(pos, 2) == "<-") pos += 2;
        return std::string(scanWord(line, pos, 8));
    }
    std::size_t p = 0;
    const auto first = scanWord(line, p, std::string_view::npos);
    if (!first.empty()) {
        while (p < line.size() && isWhite(line[p])) ++p;
        // The arrow is recognised only when white space separates it from the first word, because
        // that word runs up to the next white space. If nothing follows the arrow, the first word
        // itself is returned below.
        if (line.substr(p, 2) == "<-") {
            p += 2;
            const auto word = scanWord(line, p, 8);
            if (!word.empty()) return std::string(word);
        }
    }
    pos = 0;
    return std::string(scanWord(line, pos, 8));
}

// Adds to target those bits of src that are also in test, and clears nothing: src 0x20004 with
// test 0x20000 adds just 0x20000. Stored parameters are keyed by command and are not carried over.
std::int32_t transcribe_option_flags(std::int32_t& target, std::int32_t src, std::int32_t test) {
    target |= (src & test);
    return target;
}

// Clears bits only; a parameter stored for a cleared flag stays in m_context.optionParameters.
std::int32_t delete_option_flags(std::int32_t& target, std::int32_t test) {
    target &= ~test;
    return target;
}

// Returns 40 when opt holds two or more of the flags in test. For opt 0x20004 and test 0x20006,
// bits 2 and 17 are shared, so the count is 2 and the result is 40. Only bits 0 to 24 are counted.
int incompatible_options(std::int32_t opt, std::int32_t test) {
    int common = 0;
    for (int bit = 0; bit <= 24; ++bit) {
        const std::int32_t flag = std::int32_t{1} << bit;
        if ((opt & flag) && (test & flag)) ++common;
    }
    return common >= 2 ? 40 : 0;
}

// One flag from prereq is enough to satisfy the condition, even if prereq holds several. The check
// does not apply when opt has none of the flags in test.
int option_prereq_missing(std::int32_t opt, std::int32_t test, std::int32_t prereq) {
    return (opt & test) && !(opt & prereq) ? 40 : 0;
}

// A dash can open an option only at the start of the line or after white space, and only outside
// double quotes. In "\"a -b\" -c" the dash at 3 is inside the quotes and refused, while the one at
// 7 follows two quotes and is accepted.
int maybe_opt_start(std::string_view line, std::size_t position) {
    if (position == 0) return 1;
    // The bounds test must come first, since it protects the read of the character before
    // position.
    if (position > line.size() || !isWhite(line[position - 1])) return 0;
    bool inside = false;
    // A quote after a backslash does not switch the state, so escaped quotes do not count towards
    // the pairing.
    for (std::size_t i = 0; i < position; ++i)
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) inside = !inside;
    return inside ? 0 : 1;
}

std::string& roziv_delete(std::string& text, std::size_t index, std::size_t count) {
    // std::string::erase throws when the index lies beyond the end, so such calls are ignored. A
    // count that is too large is clipped by erase itself.
    if (index < text.size()) text.erase(index, count);
    return text;
}

// Strips spaces but no other white space, and leaves at least one character: a string of three
// spaces becomes one space, and an empty string stays empty.
std::string& tail_strip(std::string& text) {
    while (text.size() > 1 && text.back() == ' ') text.pop_back();
    return text;
}

// A space or '=' would end an unquoted value in handle_optval, so print_flags needs quotes around
// such values for the text to be read back whole.
int option_parm_needs_quoting(std::string_view text) {
    return text.find_first_of("=%, ") != std::string_view::npos ? 1 : 0;
}

// ---- The options object ----------------------------------------------------------------------------------

VozazovStat_DIZO_options::VozazovStat_DIZO_options(EngineContext& context) : m_context(context) {}

// Expects a single flag, as findRow does. A nonzero letter asks for a message on failure; with
// letter 0 the check is silent.
int VozazovStat_DIZO_options::opt_is_valid(std::int32_t opt, std::int64_t ci, char letter) {
    if (opt == OPT_Q && quiet_option_ok(ci)) return 1;
    if (opt == OPT_O && vcv_option_ok(ci)) return 1;
    if (findRow(ci, opt)) return 1;
    if (letter != 0) appendf(*outputResults, econmsg::kInvalidShortOption, letter);
    return 0;
}

// Commands whose flags are never written back as text: loop control and two commands without a word here.
constexpr std::array<std::int64_t, 3> kCommandsWithoutFlagText = {CI_LOOP_CONTROL, 45, 101};

// Writes each flag with a leading space, in table order: for CI_LOGIT, 0x20004 with the stored
// cluster value "id" gives " --robust --cluster=id". Bits that have neither a row nor a shared
// rule are left out without notice.
std::string VozazovStat_DIZO_options::print_flags(std::int32_t flags, std::int64_t ci) const {
    std::string text;
    if (std::ranges::find(kCommandsWithoutFlagText, ci) != kCommandsWithoutFlagText.end() || flags == 0)
        return text;
    if ((flags & OPT_O) && vcv_option_ok(ci)) {
        text += " --vcv";
        // Clearing the bit keeps the table loop from printing the option again for a command that
        // also has its own row, as CI_OLS does. The quiet bit is handled the same way.
        flags &= ~OPT_O;
    }
    if ((flags & OPT_Q) && quiet_option_ok(ci)) {
        text += " --quiet";
        flags &= ~OPT_Q;
    }
    for (const auto& row : kOptionTable) {
        if (row.ci != ci || !(flags & row.o)) continue;
        text += " --";
        text += row.longopt;
        if (row.parminfo == 0) continue;
        const auto* parm = matching_optparm(ci, row.o);
        // An option whose parameter was not stored, or is empty, is printed by name alone.
        if (!parm || parm->val.empty()) continue;
        text += option_parm_needs_quoting(parm->val) ? "=\"" + parm->val + "\"" : "=" + parm->val;
    }
    return text;
}

// The pointer refers to an entry in m_context.optionParameters, so do not keep it across a call
// that stores or clears parameters.
const optparm_* VozazovStat_DIZO_options::matching_optparm(std::int64_t ci, std::int32_t opt) const {
    for (const auto& parm : m_context.optionParameters)
        if (parm.ci == ci && parm.opt == opt) return &parm;
    return nullptr;
}

EngineError VozazovStat_DIZO_options::real_push_option_param(std::int64_t ci, std::int32_t opt,
                                                             std::string value, int checked) {
    // With checked 0 the table must say that the option takes a parameter, and an option without a
    // row is refused. Callers that pass 1 skip this test.
    if (!checked && option_parm_status(ci, opt) == OPTPARM_NONE) return E_DATA;
    for (auto& parm : m_context.optionParameters) {
        if (parm.ci == ci && parm.opt == opt) {
            // Replacing the old value keeps one entry per command and flag, which matters because
            // matching_optparm returns the first match and would go on finding a stale one.
            parm.val = std::move(value);
            return E_OK;
        }
    }
    m_context.optionParameters.push_back({ci, opt, std::move(value)});
    return E_OK;
}

EngineError VozazovStat_DIZO_options::push_option_param(std::int64_t ci, std::int32_t opt,
                                                        std::string value) {
    return real_push_option_param(ci, opt, std::move(value), 0);
}

EngineError VozazovStat_DIZO_options::set_optval_string(std::int64_t ci, std::int32_t opt,
                                                        std::string_view text) {
    return real_push_option_param(ci, opt, std::string(text), 1);
}

// "%g" keeps six significant digits, so 0.123456789 is stored as "0.123457" and get_optval_double
// reads back the rounded number. Use set_optval_string where more digits matter.
EngineError VozazovStat_DIZO_options::set_optval_double(std::int64_t ci, std::int32_t opt, double x) {
    return real_push_option_param(ci, opt, fmt::sprintf("%g", x), 1);
}

std::optional<std::string> VozazovStat_DIZO_options::get_optval_string(std::int64_t ci, std::int32_t opt) const {
    const auto* parm = matching_optparm(ci, opt);
    if (!parm) return std::nullopt;
    return parm->val;
}

// NA marks a parameter that was not stored, unlike get_optval_int, which returns 0 in that case.
double VozazovStat_DIZO_options::get_optval_double(std::int64_t ci, std::int32_t opt) const {
    const auto* parm = matching_optparm(ci, opt);
    return parm ? leadingDouble(parm->val) : NA;
}

// A missing parameter gives 0, and only a required one also sets *err. In all other cases *err is
// left as it was, so the caller must set it beforehand.
std::int64_t VozazovStat_DIZO_options::get_optval_int(std::int64_t ci, std::int32_t opt, std::int64_t* err) const {
    const auto* parm = matching_optparm(ci, opt);
    if (!parm) {
        if (err && option_parm_status(ci, opt) == OPTPARM_REQUIRED) *err = E_DATA;
        return 0;
    }
    return leadingInteger(parm->val);
}

// Drops the parameters of all commands, not just those of the current one.
void VozazovStat_DIZO_options::clear_option_params() { m_context.optionParameters.clear(); }

// Takes clusters such as "-rv" out of line and returns their combined flags. Words starting with
// "--" are passed over, since the first dash has no letter after it and the second has no white
// space before it, so long options may still be in the line. err is written only on failure.
std::int32_t VozazovStat_DIZO_options::get_short_opts(std::string& line, std::int64_t ci, std::int64_t& err) {
    std::int32_t flags = 0;
    std::size_t pos = 0;
    while ((pos = line.find('-', pos)) != std::string::npos) {
        std::size_t end = pos + 1;
        while (end < line.size() && isLowerLetter(line[end])) ++end;
        const bool letters = end > pos + 1;
        const bool closed = end == line.size() || isWhite(line[end]);
        // A dash that is part of the command text is stepped over, not reported: "-1" has no
        // letters, "a-b" has no white space before the dash, and "-c=5" does not end in white
        // space.
        if (!maybe_opt_start(line, pos) || !letters || !closed) {
            ++pos;
            continue;
        }
        // The whole cluster is checked before it is cut, so one bad letter leaves that cluster in
        // the line. Clusters accepted earlier have already gone.
        for (std::size_t i = pos + 1; i < end; ++i) {
            const std::int32_t bit = opt_from_flag(line[i]);
            if (!opt_is_valid(bit, ci, line[i])) {
                err = E_FAILED;
                return 0;
            }
            flags |= bit;
        }
        // pos stays put because the rest of the line moves down to it. The blanks around the
        // cluster remain.
        line.erase(pos, end - pos);
    }
    return flags;
}

// Cuts "--name" and "--name=value" out of line and returns the combined flags. err must be 0 on
// entry, because it is tested after each option and an old error would end the scan with 0. On
// failure, options handled earlier are already gone from the line and their parameters are already
// stored.
std::int32_t VozazovStat_DIZO_options::get_long_opts(std::string& line, std::int64_t ci, std::int64_t& err) {
    std::int32_t flags = 0;
    std::size_t pos = 0;
    while ((pos = line.find("--", pos)) != std::string::npos) {
        if (!maybe_opt_start(line, pos)) {
            pos += 2;
            continue;
        }
        std::size_t end = pos + 2;
        while (end < line.size() && line[end] != ' ' && line[end] != '=' && end - (pos + 2) < 31) ++end;
        // The name ends at a space, at '=' or after 31 characters, which is longer than any name
        // in kOptionTable.
        const std::string name = line.substr(pos + 2, end - (pos + 2));
        std::int64_t status = 0;
        const std::int32_t opt = valid_long_opt(ci, name, status);
        if (opt == 0) {
            appendf(*outputResults,
                    status == OPT_AMBIGUOUS ? econmsg::kAmbiguousLongOption : econmsg::kInvalidLongOption, name);
            // Shows the line as it now stands, without the options that were cut before this one.
            appendf(*outputResults, econmsg::kOptionLine, line, ci);
            err = E_FAILED;
            return 0;
        }
        // Once the name is gone, pos is at the character that followed it, so a value shows up as
        // '=' right there, which is also where handle_optval expects it.
        line.erase(pos, end - pos);
        if (pos < line.size() && line[pos] == '=') {
            if (status == OPTPARM_NONE) {
                err = E_SYNTAX;
                return 0;
            }
            err = handle_optval(line, pos, ci, opt, status).code();
        } else if (status == OPTPARM_REQUIRED) {
            appendf(*outputResults, econmsg::kOptionNeedsParameter, name);
            err = E_SYNTAX;
            return 0;
        }
        flags |= opt;
        if (err != 0) return 0;
    }
    return flags;
}

// position must be that of the '=' sign. The value is stored first and "=value" is cut from the
// line only if that worked, so a failure leaves the text in place. An empty value, quoted or not,
// is a syntax error.
EngineError VozazovStat_DIZO_options::handle_optval(std::string& line, std::size_t position, std::int64_t ci,
                                                    std::int32_t opt, std::int64_t status) {
    std::string value;
    std::size_t remove = 0;
    if (position + 1 < line.size() && line[position + 1] == '"') {
        const auto close = line.find('"', position + 2);
        if (close == std::string::npos || close == position + 2) return E_SYNTAX;
        value = line.substr(position + 2, close - (position + 2));
        // Counts the '=' and the two quotes: for ="my file" the value has 7 characters and 10 are
        // removed.
        remove = value.size() + 3;
    } else {
        std::size_t end = position + 1;
        while (end < line.size() && line[end] != ' ' && line[end] != '=') ++end;
        if (end == position + 1) return E_SYNTAX;
        value = line.substr(position + 1, end - (position + 1));
        remove = value.size() + 1;
    }
    if (status != OPTPARM_OPTIONAL && status != OPTPARM_REQUIRED) return E_DATA;
    // The parameter rule was tested on the line above through status, so the table check is
    // skipped with 1. This matters for options accepted without a row, which that check would
    // refuse.
    const EngineError result = real_push_option_param(ci, opt, std::move(value), 1);
    if (!result) line.erase(position, remove);
    return result;
}

std::int32_t VozazovStat_DIZO_options::get_roziv_options(std::string&, std::int64_t*) { return 0; }

EngineError VozazovStat_DIZO_options::inapplicable_option_error(std::int64_t ci, std::int32_t opt) {
    appendf(*outputResults, econmsg::kInapplicableOption, print_flags(opt, ci));
    return E_OPTIONS;
}

int VozazovStat_DIZO_options::check_for_loop_only_options(std::int64_t ci, std::int32_t opt) {
    if (ci == CI_OLS && (opt & 0x8000)) {
        appendf(*outputResults, econmsg::kLoopOnlyOption, print_flags(0x8000, CI_OLS));
        return 1;
    }
    return 0;
}

}  // namespace norvatek
