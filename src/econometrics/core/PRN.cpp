/*
 * Answers questions about the output format held in a PRN and appends the matching layout marks to
 * a caller's string. The queries all go through one bit test, and the layout functions use them to
 * choose between TeX and RTF, adding nothing for other formats.
 */
#include "econometrics/core/PRN.h"

#include <fmt/printf.h>

#include "econometrics/core/EngineTypes.h"
#include "platform/DecimalSeparator.h"

namespace norvatek {
namespace {
// All the requested bits must be set, and a null prn matches no format. A TeX document therefore
// satisfies both tex_format and tex_doc_format.
bool has(const PRN* prn, std::int32_t bits) { return prn && (prn->format & bits) == bits; }
}  // namespace

bool plain_format(const PRN* prn) { return has(prn, PRN_FORMAT_TXT); }
bool tex_format(const PRN* prn) { return has(prn, PRN_FORMAT_TEX); }
bool rtf_format(const PRN* prn) { return has(prn, PRN_FORMAT_RTF); }
bool csv_format(const PRN* prn) { return has(prn, PRN_FORMAT_CSV); }
bool tex_doc_format(const PRN* prn) { return has(prn, PRN_FORMAT_TEX | PRN_FORMAT_DOC); }
bool rtf_doc_format(const PRN* prn) { return has(prn, PRN_FORMAT_RTF | PRN_FORMAT_DOC); }
bool tex_eqn_format(const PRN* prn) { return has(prn, PRN_FORMAT_TEX | PRN_FORMAT_EQN); }
std::int32_t prn_format(const PRN* prn) { return prn ? prn->format : 0; }
char prn_delim(const PRN* prn) { return prn ? prn->delim : ','; }
bool roziv_print_has_minus(const PRN* prn) { return has(prn, PRN_FORMAT_HAS_MINUS); }

void roziv_print_set_has_minus(PRN* prn) {
    if (prn) prn->format |= PRN_FORMAT_HAS_MINUS;
}

void set_csv_delim(PRN* prn) {
    // A comma cannot separate fields when it is also the decimal mark, so a tab is used then.
    if (prn) prn->delim = platform::decimalSeparator() == "," ? '\t' : ',';
}

void ensure_vsep(const PRN* prn, std::string& out) {
    if (tex_format(prn))
        out += "\n\\vspace{1ex}\n";
    else if (rtf_format(prn))
        out += "\\par\n";
}

void model_format_start(const PRN* prn, std::string& out) {
    if (tex_format(prn))
        out += "\\begin{center}\n";
    else if (rtf_format(prn))
        out += rtf_doc_format(prn) ? "{\\rtf1\\par\n\\qc " : "\\par\n\\qc ";
}

void model_format_end(const PRN* prn, std::string& out) {
    if (tex_format(prn)) {
        out += "\n\\end{center}\n";
        // The document is closed after the centred block, which must end inside it.
        if (tex_doc_format(prn)) out += "\n\\end{document}\n";
    } else if (rtf_doc_format(prn)) {
        // Closes the brace that model_format_start opens only for RTF documents.
        out += "\n}\n";
    }
}

std::int64_t char_len(std::string_view text) { return utf8Length(text); }

std::string plain_print_double(int d, double x) { return fmt::sprintf("%.*f", d, x); }

}  // namespace norvatek
