#pragma once
// Small pieces the report printers share: most texts are appended after one blank (a "piece"), line
// ends follow the sink's format, and data items are read with their absent defaults.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/Index.h"

namespace norvatek::report {

inline std::string& out(const VozazovStat_DIZO_model& pmod) { return *pmod.outputResults; }

// One blank, then the text: the widths of the tables count that blank.
inline void piece(std::string& text, std::string_view s) {
    text += ' ';
    text += s;
}

inline void newline(const PRN* prn, std::string& text) {
    if (tex_format(prn))
        text += "\\\\\n";
    else if (rtf_format(prn))
        text += "\\par\n";
    else
        text += "\n";
}

template <typename... Args>
void printf(std::string& text, const char* format, const Args&... args) {
    text += fmt::sprintf(format, args...);
}

inline std::int64_t int_item(const VozazovStat_DIZO_model& pmod, std::string_view key) {
    return roziv_model_get_int(&pmod, key);
}
inline double double_item(const VozazovStat_DIZO_model& pmod, std::string_view key) {
    return roziv_model_get_double(&pmod, key);
}
// The values of an array item of doubles, null when there is none.
inline const std::vector<double>* doubles_item(const VozazovStat_DIZO_model& pmod, std::string_view key) {
    const auto* item = roziv_model_get_item(&pmod, key);
    return item ? std::get_if<std::vector<double>>(&item->value) : nullptr;
}
inline const std::vector<std::int64_t>* ints_item(const VozazovStat_DIZO_model& pmod, std::string_view key) {
    const auto* item = roziv_model_get_item(&pmod, key);
    return item ? std::get_if<std::vector<std::int64_t>>(&item->value) : nullptr;
}

inline std::int64_t count(const RozivList& list) { return static_cast<std::int64_t>(list.size()); }

// A binary logit or probit (not ordered, not multinomial).
inline bool binary_choice(const VozazovStat_DIZO_model& pmod) {
    return (pmod.ci == CI_LOGIT || pmod.ci == CI_PROBIT) && int_item(pmod, "ordered") == 0 &&
           int_item(pmod, "multinom") == 0;
}

}  // namespace norvatek::report
