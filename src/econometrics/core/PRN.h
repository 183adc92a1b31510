#pragma once
// The print sink of the econometrics engine. It holds no text: it says in which format a report is
// wanted (plain text, TeX, RTF or CSV) and, for CSV, the field delimiter. Reports grow in the output text
// of the object that prints.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvatek {

// Format bits.
inline constexpr std::int32_t PRN_FORMAT_TXT = 0x01;
inline constexpr std::int32_t PRN_FORMAT_TEX = 0x02;
inline constexpr std::int32_t PRN_FORMAT_DOC = 0x04;
inline constexpr std::int32_t PRN_FORMAT_RTF = 0x08;
inline constexpr std::int32_t PRN_FORMAT_EQN = 0x20;
inline constexpr std::int32_t PRN_FORMAT_CSV = 0x80;
inline constexpr std::int32_t PRN_FORMAT_HAS_MINUS = 0x800;

struct PRN {
    // Reserved for output files and a buffer; nothing reads or writes them.
    std::string fp;
    std::string fpaux;
    std::int64_t savepos = 0;
    std::int64_t fixed = 0;
    std::string fname;

    std::int32_t format = 0;
    char delim = 0;
};

// Format predicates; an absent sink answers false (0 for the format, ',' for the delimiter).
bool plain_format(const PRN* prn);
bool tex_format(const PRN* prn);
bool rtf_format(const PRN* prn);
bool csv_format(const PRN* prn);
bool tex_doc_format(const PRN* prn);
bool rtf_doc_format(const PRN* prn);
bool tex_eqn_format(const PRN* prn);
std::int32_t prn_format(const PRN* prn);
char prn_delim(const PRN* prn);
bool roziv_print_has_minus(const PRN* prn);
void roziv_print_set_has_minus(PRN* prn);
// Tab when the user's decimal separator is a comma, else ','.
void set_csv_delim(PRN* prn);

// Pieces around a report, appended to `out` in the sink's format.
void ensure_vsep(const PRN* prn, std::string& out);
void model_format_start(const PRN* prn, std::string& out);
void model_format_end(const PRN* prn, std::string& out);

// Characters (code points) of a UTF-8 text.
std::int64_t char_len(std::string_view text);
// x in fixed-point notation with d decimals ("." whatever the process locale).
std::string plain_print_double(int d, double x);

}  // namespace norvatek
