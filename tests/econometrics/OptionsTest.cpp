// The command option table: lookups, parameters, parsing and flag texts.

#include <gtest/gtest.h>

#include <type_traits>

#include "econometrics/core/Messages.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"

namespace norvatek {
namespace {

// Pins down the engine's error codes and its command option table: what a name, letter or flag
// maps to, and which texts come back. Pure lookups are called directly, while stored parameters
// and message output go through an options object built on an EngineContext. Parameter values live
// in that context, so two objects over one context see the same values. A parse takes a command
// line and a command number, returns the flags OR-ed together, strips the options from the line
// and files their values for the getters to read later.
TEST(ErrorCodes, TextsAreBoundedAndCode50RepeatsCode10) {
    EXPECT_STREQ(roziv_errmsg(50), roziv_errmsg(10));
    EXPECT_STREQ(roziv_errmsg(23), "One or more \"added\" vars were already present");
    EXPECT_STREQ(roziv_errmsg(43), "Maximum length of command line (16384 bytes) exceeded");
    // Codes on either side of the table answer a null pointer, not a placeholder text, so a caller
    // has to test the result before printing it.
    for (std::int64_t code : {0, 1, 51, -1, 52, 1000}) EXPECT_EQ(roziv_errmsg(code), nullptr) << code;
}

// A routine of the engine answers a named code: a bare number neither converts nor constructs, and a
// number kept in a record comes back as the same code.
static_assert(!std::is_convertible_v<int, EngineError>);
static_assert(!std::is_constructible_v<EngineError, int>);
// The way out is closed too: code() has to be called to get the number, so an answer cannot slip
// into integer arithmetic or a comparison with a bare number.
static_assert(!std::is_convertible_v<EngineError, std::int64_t>);

TEST(ErrorCodes, NamedAnswersKeepTheirNumbers) {
    constexpr EngineError nan = E_NAN;
    EXPECT_EQ(nan.code(), 36);
    EXPECT_TRUE(static_cast<bool>(nan));
    // A default-constructed EngineError means no error, which lets callers write a plain truth
    // test.
    EXPECT_FALSE(static_cast<bool>(EngineError{}));
    EXPECT_EQ(EngineError::fromStored(45), E_NOT_POSITIVE_DEFINITE);
    EXPECT_STREQ(roziv_errmsg(EngineError::fromStored(45).code()), "Matrix is not positive definite");
    EXPECT_EQ(end_block_ci("end system"), CI_SYSTEM);
    EXPECT_EQ(CI_SYSTEM, 122);
}

TEST(OptionTable, LongOptionLookup) {
    struct Case {
        std::int64_t ci;
        const char* name;
        std::int32_t flag;
        std::int64_t status;
    };
    // A zero flag alone does not say why a lookup failed: "nonsense" gives status 0, but "r" for
    // command 96 gives status 3 because it is ambiguous. With a flag found, status 2 marks an
    // option that needs a value, as cluster does.
    const Case cases[] = {
        {84, "rob", 0x20000, 0},       {84, "s", 0x40000, 0},       {84, "robust", 0x20000, 0},
        {84, "cluster", 0x4, 2},       {84, "wald", 0x400000, 0},   {3, "wald", 0x400000, 0},
        {62, "vcv", 0x4000, 0},        {3, "quiet", 0x10000, 0},    {98, "intervals", 0x100, 1},
        {68, "p", 0x8000, 0},          {96, "r", 0, 3},             {84, "nonsense", 0, 0},
        {84, "", 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a lookup that leaves the status unset fails the
        // test.
        std::int64_t status = -1;
        EXPECT_EQ(valid_long_opt(c.ci, c.name, status), c.flag) << c.ci << " " << c.name;
        EXPECT_EQ(status, c.status) << c.ci << " " << c.name;
    }
}

TEST(OptionTable, OptionsOfACommand) {
    // The vectors compare by position, so order counts as well as content. The list is narrower
    // than the lookup: "wald" is accepted for command 84 above but does not appear here.
    EXPECT_EQ(get_opts_for_command(84),
              (std::vector<std::string>{"print-final", "jackknife", "no-df-corr", "vcv", "robust", "quiet",
                                        "simple-print", "anova", "cluster"}));
    EXPECT_EQ(get_opts_for_command(3), (std::vector<std::string>{"quiet"}));
    EXPECT_EQ(get_opts_for_command(62), (std::vector<std::string>{"vcv", "quiet"}));
    EXPECT_TRUE(get_opts_for_command(200).empty());
    const auto all = get_all_option_strings();
    EXPECT_EQ(all.size(), 255u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
}

TEST(OptionTable, LettersSetsAndArithmetic) {
    EXPECT_EQ(opt_from_flag('a'), 0x1);
    EXPECT_EQ(opt_from_flag('x'), 0x800000);
    // The last two letters break the sequence: x is bit 23, but y takes bit 25 and z bit 24, so a
    // flag cannot be computed from the letter's place in the alphabet.
    EXPECT_EQ(opt_from_flag('y'), 0x2000000);
    EXPECT_EQ(opt_from_flag('z'), 0x1000000);
    EXPECT_EQ(opt_from_flag('A'), 0);
    EXPECT_EQ(incompatible_options(0x20000 | 0x4, 0x20000 | 0x4), 40);
    EXPECT_EQ(incompatible_options(0x20000, 0x20000 | 0x4), 0);
    // Two shared bits do not always clash: this pair answers 0, where 0x20000 with 0x4 gives 40.
    EXPECT_EQ(incompatible_options(0x2000000 | 0x1, 0x2000000 | 0x1), 0);
    EXPECT_EQ(option_prereq_missing(0x4, 0x4, 0x20000), 40);
    EXPECT_EQ(option_prereq_missing(0x4 | 0x20000, 0x4, 0x20000), 0);
    EXPECT_EQ(cluster_option_ok(68), 1);
    EXPECT_EQ(cluster_option_ok(131), 0);
    EXPECT_EQ(end_block_ci("end nls"), 81);
    EXPECT_EQ(end_block_ci("end"), 32);
    EXPECT_EQ(end_block_ci("end foo"), 32);
    EXPECT_EQ(get_cmdword("ols y const x"), "ols");
    // With an assignment the command is the word after the arrow, and a quoted name on its left
    // may contain blanks.
    EXPECT_EQ(get_cmdword("m1 <- logit y x"), "logit");
    EXPECT_EQ(get_cmdword("\"my model\" <- probit y x"), "probit");
}

TEST(OptionParameters, FreshObjectFindsNothing) {
    EngineContext context;
    VozazovStat_DIZO_options options(context);
    EXPECT_FALSE(options.get_optval_string(68, 0x4));
    EXPECT_EQ(options.get_optval_double(124, 0x800), NA);
    std::int64_t err = 0;
    EXPECT_EQ(options.get_optval_int(124, 0x800, &err), 0);
    EXPECT_EQ(err, 2);
    // Reset because the call before left 2. For this option a missing value is no error, in line
    // with its status 1 in the lookup cases.
    err = 0;
    options.get_optval_int(98, 0x100, &err);
    EXPECT_EQ(err, 0);
}

TEST(OptionParameters, StoredValuesAreSharedThroughTheContext) {
    EngineContext context;
    VozazovStat_DIZO_options writer(context);
    EXPECT_EQ(writer.push_option_param(84, 0x20000, "x"), 2);  // robust takes no value
    EXPECT_EQ(writer.push_option_param(68, 0x4, "race"), 0);
    EXPECT_EQ(writer.set_optval_double(124, 0x800, 2.5), 0);
    EXPECT_EQ(writer.push_option_param(68, 0x4, "state"), 0);  // replaces
    VozazovStat_DIZO_options reader(context);
    // Two entries remain from four pushes: the refused one left nothing behind, and "state" took
    // the place of "race" under the same command and flag.
    EXPECT_EQ(reader.n_parms(), 2);
    EXPECT_EQ(reader.get_optval_string(68, 0x4), "state");
    EXPECT_DOUBLE_EQ(reader.get_optval_double(124, 0x800), 2.5);
    // The texts do not follow bit order: 0x10000 and 0x20000 come before 0x4. A stored value is
    // appended after an equals sign, and quoted if it contains a blank, as the next check shows.
    EXPECT_EQ(reader.print_flags(0x4 | 0x20000 | 0x10000, 68), " --quiet --robust --cluster=state");
    reader.set_optval_string(124, 0x1000, "a b");
    EXPECT_EQ(reader.print_flags(0x1000, 124), " --rlimit=\"a b\"");
    reader.clear_option_params();
    EXPECT_EQ(writer.n_parms(), 0);
}

TEST(OptionParsing, LongOptionsAreReadAndRemoved) {
    EngineContext context;
    VozazovStat_DIZO_options options(context);
    std::string line = "ols y const x --rob --cluster=firm --s";
    std::int64_t err = 0;
    EXPECT_EQ(options.get_long_opts(line, 84, err), 0x20000 | 0x4 | 0x40000);
    EXPECT_EQ(err, 0);
    // Only the option texts go; the blank before each stays, so three options leave three trailing
    // blanks.
    EXPECT_EQ(line, "ols y const x   ");
    EXPECT_EQ(options.get_optval_string(84, 0x4), "firm");

    line = "ols y x --cluster=\"my var\" --vcv";
    EXPECT_EQ(options.get_long_opts(line, 84, err), 0x4 | 0x4000);
    // The quotes are dropped from the stored value, and the blank inside them does not end it. It
    // also replaces "firm" from the first parse.
    EXPECT_EQ(options.get_optval_string(84, 0x4), "my var");
}

TEST(OptionParsing, LongOptionFailures) {
    struct Case {
        const char* line;
        std::int64_t ci;
        std::int64_t err;
        const char* message;
    };
    const Case cases[] = {
        {"ols y x --foo", 84, 1, "Invalid option '--foo' line='ols y x --foo', ci = 84\n"},
        {"probit y x --r", 96, 1, "Ambiguous option '--r' line='probit y x --r', ci = 96\n"},
        {"ols y x --robust=1", 84, 19, ""},
        {"ols y x --cluster", 84, 19, "The option '--cluster' requires a parameter"},
        {"ols y x --cluster=\"firm", 84, 19, ""},
    };
    for (const auto& c : cases) {
        // A new context for each case keeps parameters and messages of one failure out of the
        // next.
        EngineContext context;
        VozazovStat_DIZO_options options(context);
        std::string line = c.line;
        std::int64_t err = 0;
        EXPECT_EQ(options.get_long_opts(line, c.ci, err), 0) << c.line;
        EXPECT_EQ(err, c.err) << c.line;
        EXPECT_EQ(*options.outputResults, c.message) << c.line;
    }
}

TEST(OptionParsing, ShortOptions) {
    EngineContext context;
    VozazovStat_DIZO_options options(context);
    // Hyphens inside quotes or within a word, as in "a -b" and x-y, must not be read as options.
    std::string line = "ols y -x -rq \"a -b\" x-y";
    std::int64_t err = 0;
    // "-x" is not an option of OLS; "-rq" would be.
    EXPECT_EQ(options.get_short_opts(line, 84, err), 0);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(*options.outputResults, "Invalid option '-x'");

    line = "ols y -rq \"a -b\" x-y -q";
    err = 0;
    // Letters may be bundled: -rq sets both flags, and the later -q repeats one without effect.
    EXPECT_EQ(options.get_short_opts(line, 84, err), 0x20000 | 0x10000);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(line, "ols y  \"a -b\" x-y ");
}

TEST(OptionMessages, InapplicableAndLoopOnly) {
    EngineContext context;
    VozazovStat_DIZO_options options(context);
    EXPECT_EQ(options.inapplicable_option_error(84, 0x20000), 40);
    EXPECT_EQ(*options.outputResults, " --robust: inapplicable option");
    options.option_flags_cleanup();
    EXPECT_EQ(options.check_for_loop_only_options(84, 0x8000), 1);
    EXPECT_EQ(*options.outputResults, "Warning: option ignored outside of loop\n");
    // The same flag is an ordinary option of command 68, so no warning is due there.
    EXPECT_EQ(options.check_for_loop_only_options(68, 0x8000), 0);
}

}  // namespace
}  // namespace norvatek
