#pragma once
// The command option table of the econometrics engine: each command (a command index, 1 to 134)
// accepts long options, each of which sets one bit of a 32-bit option word and may take a parameter.
// Table lookups and flag arithmetic are free functions; the operations that store option parameters or
// write messages belong to the options object, whose parameters live in the engine context so that the
// covariance code finds a cluster variable stored by the command that asked for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"

namespace norvatek {

// Option bits the engine tests by value.
inline constexpr std::int32_t OPT_A = 0x1;
inline constexpr std::int32_t OPT_B = 0x2;
inline constexpr std::int32_t OPT_C = 0x4;  // "cluster"
inline constexpr std::int32_t OPT_O = 0x4000;  // "vcv"
inline constexpr std::int32_t OPT_Q = 0x10000;  // "quiet"
inline constexpr std::int32_t OPT_R = 0x20000;  // "robust"
inline constexpr std::int32_t OPT_S = 0x40000;
inline constexpr std::int32_t OPT_W = 0x400000;  // "wald"
inline constexpr std::int32_t OPT_Y = 0x2000000;
inline constexpr std::int32_t OPT_Z = 0x1000000;

// Parameter kinds of a table row.
inline constexpr std::int64_t OPTPARM_NONE = 0;
inline constexpr std::int64_t OPTPARM_OPTIONAL = 1;
inline constexpr std::int64_t OPTPARM_REQUIRED = 2;
// `valid_long_opt` status of a prefix that fits several rows.
inline constexpr std::int64_t OPT_AMBIGUOUS = 3;

struct roziv_option {
    CommandIndex ci;
    std::int32_t o;
    const char* longopt;
    std::int64_t parminfo;
};

// The rows the engine knows, in table order.
const std::vector<roziv_option>& roziv_option_table();

// ---- Table lookups ---------------------------------------------------------------------------------
int cluster_option_ok(std::int64_t ci);
int matrix_data_option(std::int64_t ci, std::int32_t opt);
std::int32_t opt_from_flag(char letter);
std::int64_t option_parm_status(std::int64_t ci, std::int32_t opt);
bool vcv_option_ok(std::int64_t ci);
bool quiet_option_ok(std::int64_t ci);
// Flag of a long option name for the command, with its parameter kind (or OPT_AMBIGUOUS) in status.
std::int32_t valid_long_opt(std::int64_t ci, std::string_view name, std::int64_t& status);
std::vector<std::string> get_opts_for_command(std::int64_t ci);
// Every long name of the table, sorted by plain byte comparison.
std::vector<std::string> get_all_option_strings();
CommandIndex end_block_ci(std::string_view line);
std::string get_cmdword(std::string_view line);

// ---- Flag arithmetic ---------------------------------------------------------------------------------
std::int32_t transcribe_option_flags(std::int32_t& target, std::int32_t src, std::int32_t test);
std::int32_t delete_option_flags(std::int32_t& target, std::int32_t test);
int incompatible_options(std::int32_t opt, std::int32_t test);
int option_prereq_missing(std::int32_t opt, std::int32_t test, std::int32_t prereq);

// ---- Command-line text helpers -------------------------------------------------------------------------
int maybe_opt_start(std::string_view line, std::size_t position);
std::string& roziv_delete(std::string& text, std::size_t index, std::size_t count);
std::string& tail_strip(std::string& text);
int option_parm_needs_quoting(std::string_view text);

class VozazovStat_DIZO_options {
public:
    explicit VozazovStat_DIZO_options(EngineContext& context = EngineContext::current());

    // The object's messages.
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();

    int opt_is_valid(std::int32_t opt, std::int64_t ci, char letter);
    std::string print_flags(std::int32_t flags, std::int64_t ci) const;

    // ---- Option parameters ----
    const optparm_* matching_optparm(std::int64_t ci, std::int32_t opt) const;
    EngineError real_push_option_param(std::int64_t ci, std::int32_t opt, std::string value, int checked);
    EngineError push_option_param(std::int64_t ci, std::int32_t opt, std::string value);
    EngineError set_optval_string(std::int64_t ci, std::int32_t opt, std::string_view text);
    EngineError set_optval_double(std::int64_t ci, std::int32_t opt, double x);
    std::optional<std::string> get_optval_string(std::int64_t ci, std::int32_t opt) const;
    double get_optval_double(std::int64_t ci, std::int32_t opt) const;
    std::int64_t get_optval_int(std::int64_t ci, std::int32_t opt, std::int64_t* err) const;
    void clear_option_params();
    std::int64_t n_parms() const { return static_cast<std::int64_t>(m_context.optionParameters.size()); }

    // ---- Command-line parsing (options are removed from the line as they are read) ----
    std::int32_t get_short_opts(std::string& line, std::int64_t ci, std::int64_t& err);
    std::int32_t get_long_opts(std::string& line, std::int64_t ci, std::int64_t& err);
    // At line[position] == '=': reads, stores and removes the value.
    EngineError handle_optval(std::string& line, std::size_t position, std::int64_t ci, std::int32_t opt,
                              std::int64_t status);
    std::int32_t get_roziv_options(std::string& line, std::int64_t* err);

    EngineError inapplicable_option_error(std::int64_t ci, std::int32_t opt);
    int check_for_loop_only_options(std::int64_t ci, std::int32_t opt);
    void option_flags_cleanup() { outputResults->clear(); }

private:
    EngineContext& m_context;
};

}  // namespace norvatek
