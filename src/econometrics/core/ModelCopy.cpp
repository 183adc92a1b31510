// Copies of model records, their text serialisation, settings kept under older keys, list conversions,
// and the coefficients and covariance of a model as matrices.

#include <algorithm>

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// Attribute values and element text: the five characters XML reserves are written as entities, so any
// name or stored text reads back as it was.
std::string escaped(std::string_view text) {
    // Each input character is handled once, so the ampersands of the entities just written are not
    // escaped again. Replacing in several passes would need the ampersand done first.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}
}  // namespace

// ---- Copies -----------------------------------------------------------------------------------------------------

std::shared_ptr<ARINFO> copy_ar_info(const ARINFO& source) {
    auto copy = std::make_shared<ARINFO>();
    // An empty arlist has no count to read, so the copy stays an empty record and rho and sderr
    // are not carried over.
    if (source.arlist.empty()) return copy;
    const std::int64_t n = source.arlist[0];
    copy->arlist = source.arlist;
    // At most arlist[0] values are kept, and never more than the source holds: with a count of 2
    // and 5 stored values, 2 are copied; with 1 stored value, 1.
    copy->rho = copyvec(source.rho, std::min<std::int64_t>(n, static_cast<std::int64_t>(source.rho.size())));
    copy->sderr = copyvec(source.sderr, std::min<std::int64_t>(n, static_cast<std::int64_t>(source.sderr.size())));
    return copy;
}

int copy_model_params(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source) {
    target.params = source.params;
    return 0;
}

int copy_model_tests(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source) {
    target.tests = source.tests;
    return 0;
}

int VozazovStat_DIZO_modelling::copy_model(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source) {
    // Copying a model onto itself would gain nothing, so it returns success at once.
    if (&target == &source) return 0;
    // The target keeps its own report text and utility object; everything else is the source's, and
    // nothing but shared list and matrix items is left in common.
    auto output = target.outputResults;
    // Both pointers have to be saved before the assignment below, which overwrites every member of
    // the target.
    auto utils = target.utils;
    target = source;
    target.outputResults = output;
    target.utils = utils;
    // After the assignment the target still points at the source's own arinfo record. Replacing it
    // keeps a later change to one model's lags or rho from showing in the other.
    if (source.arinfo) target.arinfo = copy_ar_info(*source.arinfo);
    copy_model_tests(target, source);
    copy_model_params(target, source);
    // The result of copying the data items is the result of the whole copy. A failure here leaves
    // the target already overwritten, so the caller should discard it, as roziv_model_copy does.
    return copy_model_data_items(target, source);
}

std::unique_ptr<VozazovStat_DIZO_model> VozazovStat_DIZO_modelling::roziv_model_copy(
    const VozazovStat_DIZO_model& source) {
    auto copy = std::make_unique<VozazovStat_DIZO_model>();
    // The copy was made with its own report text and utility object, and copy_model keeps those.
    // On failure the half-filled record is freed and the caller gets null.
    if (copy_model(*copy, source) != 0) return nullptr;
    // The assignment brought the source's count along, but nobody holds a reference to the new
    // record yet.
    copy->refcount = 0;
    return copy;
}

// ---- Serialisation ------------------------------------------------------------------------------------------------

int VozazovStat_DIZO_modelling::roziv_model_serialize(const VozazovStat_DIZO_model& model, std::int64_t flags) {
    // Text is appended to the shared report buffer and never cleared here, so the order in which
    // the serialize methods are called is the order of the output. The start tag is left open
    // after its last attribute.
    std::string& out = *outputResults;
    out += fmt::sprintf("<roziv-model ID=\"%ld\" name=\"%s\" saveflags=\"%ld\" ", model.ID,
                        escaped(model.name ? *model.name : "none"), flags);
    if (model.depvar) out += fmt::sprintf("depvar=\"%s\" ", escaped(*model.depvar));
    out += fmt::sprintf("t1=\"%ld\" t2=\"%ld\" nobs=\"%ld\" ", model.t1, model.t2, model.nobs);
    // Only the start of the element: the writer of a whole model follows it with the tests and the data
    // items (serialize_model_tests, serialize_model_data_items), so writing them here as well put them in
    // the text twice.
    out += fmt::sprintf("full_n=\"%ld\" ncoeff=\"%ld\" dfn=\"%ld\" dfd=\"%ld\" ", model.full_n, model.ncoeff,
                        model.dfn, model.dfd);
    return 0;
}

int VozazovStat_DIZO_modelling::serialize_model_tests(const VozazovStat_DIZO_model& model) {
    // A model without tests writes no element at all, unlike the data items, whose element appears
    // even with a count of zero.
    if (model.tests.empty()) return 0;
    *outputResults += fmt::sprintf("<tests count=\"%ld\">\n", model.ntests());
    for (const auto& test : model.tests) serialize_test(test);
    *outputResults += "</tests>\n";
    return 0;
}

int VozazovStat_DIZO_modelling::serialize_test(const ModelTest_& test) {
    std::string& out = *outputResults;
    out += fmt::sprintf("<test type=\"%ld\" ", test.type);
    // Optional attributes are left out instead of being written empty, so a reader has to treat an
    // absent param, crit, alpha or opt as not set.
    if (test.param && !test.param->empty()) out += fmt::sprintf("param=\"%s\" ", escaped(*test.param));
    out += fmt::sprintf("teststat=\"%ld\" ", static_cast<std::int64_t>(test.teststat));
    out += fmt::sprintf("dfn=\"%ld\" ", test.dfn);
    out += fmt::sprintf("dfd=\"%ld\" ", test.dfd);
    out += fmt::sprintf("order=\"%ld\" ", test.order);
    out += fmt::sprintf("value=\"%.15g\" ", test.value);
    out += fmt::sprintf("pvalue=\"%.15g\" ", test.pvalue);
    // alpha belongs to the critical value, so a missing crit drops both. These two carry the 6
    // significant digits of %g, while the statistic and its p-value carry 15.
    if (!na(test.crit)) {
        out += fmt::sprintf("crit=\"%g\" ", test.crit);
        out += fmt::sprintf("alpha=\"%g\" ", test.alpha);
    }
    if (test.opt != 0) out += fmt::sprintf("opt=\"%u\" ", static_cast<std::uint32_t>(test.opt));
    out += "/>\n";
    return 0;
}

// Continues the data-item start tag that serialize_model_data_items has opened, and closes the
// element itself. Called on its own it would write a fragment without a beginning.
void VozazovStat_DIZO_modelling::serialize_coeff_sep(const CoeffSep& sep) {
    *outputResults += fmt::sprintf(" pos=\"%ld\"", sep.pos) + " string=\"" + escaped(sep.str) + "\"/>\n";
}

void VozazovStat_DIZO_modelling::serialize_vcv_info(const VCVInfo_& vi) {
    std::string& out = *outputResults;
    out += fmt::sprintf(" vmaj=\"%ld\"", vi.vmaj);
    out += fmt::sprintf(" vmin=\"%ld\"", vi.vmin);
    // vmaj and vmin are written even when zero, the others only when positive. A record with vmaj
    // 2, vmin 2, order 4 and bw 3.5 gives those four attributes and no flags. The missing-value
    // test keeps an NA bandwidth out of the text.
    if (vi.order > 0) out += fmt::sprintf(" order=\"%ld\"", vi.order);
    if (vi.flags > 0) out += fmt::sprintf(" flags=\"%ld\"", vi.flags);
    if (vi.bw > 0 && !na(vi.bw)) out += fmt::sprintf(" bw=\"%.12g\"", vi.bw);
    out += "/>\n";
}

int VozazovStat_DIZO_modelling::serialize_model_data_items(const VozazovStat_DIZO_model& model) {
    std::string& out = *outputResults;
    out += fmt::sprintf("<data-items count=\"%ld\">\n", model.n_data_items());
    for (const auto& item : model.data_items) {
        out += fmt::sprintf("<data-item key=\"%s\" type=\"%s\"", escaped(item.key), roziv_type_name(item.type));
        // Both the type and the key must match. The same record under another key takes the
        // general path below, which writes its key and type but no value.
        if (const auto* sep = std::get_if<CoeffSep>(&item.value); sep && item.key == "coeffsep") {
            serialize_coeff_sep(*sep);
            // The helper has already closed the element, so going on would add a second closing
            // tag. The same holds for vcv_info below.
            continue;
        }
        if (const auto* vi = std::get_if<VCVInfo_>(&item.value); vi && item.key == "vcv_info") {
            serialize_vcv_info(*vi);
            continue;
        }
        // Finishes the start tag for the array types. An empty array gets no count attribute, so a
        // reader must take its absence as zero elements.
        auto counted = [&](std::size_t n) { out += n > 0 ? fmt::sprintf(" count=\"%ld\">\n", n) : std::string(">\n"); };
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    // Text follows the bracket directly, without the line break the other types
                    // get, because a break would become part of the stored string.
                    out += ">" + escaped(v);
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    out += fmt::sprintf(">\n%ld", v);
                } else if constexpr (std::is_same_v<T, double>) {
                    out += fmt::sprintf(">\n%.15g", v);
                } else if constexpr (std::is_same_v<T, std::shared_ptr<RozivList>>) {
                    out += ">\n";
                    if (v) {
                        // A list carries its length in the content, not in a count attribute: the
                        // entries 2, 5, 7 are written as 3 2 5 7. A null list writes nothing,
                        // which sets it apart from an empty one, written as 0.
                        out += fmt::sprintf("%ld ", static_cast<std::int64_t>(v->size()));
                        for (auto e : *v) out += fmt::sprintf("%ld ", e);
                    }
                } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
                    counted(v.size());
                    for (auto e : v) out += fmt::sprintf("%ld ", e);
                } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                    counted(v.size());
                    for (auto e : v) out += fmt::sprintf("%.15g ", e);
                } else if constexpr (std::is_same_v<T, std::vector<std::complex<double>>>) {
                    // The count is the number of complex values, so twice as many numbers follow,
                    // real part before imaginary part.
                    counted(v.size());
                    for (const auto& e : v) out += fmt::sprintf("%.15g %.15g ", e.real(), e.imag());
                } else {
                    // matrices and records carry no value in this form
                    out += ">\n";
                }
            },
            item.value);
        out += "</data-item>\n";
    }
    out += "</data-items>\n";
    return 0;
}

// ---- Compatibility ------------------------------------------------------------------------------------------------

int roziv_model_set_int_compat(VozazovStat_DIZO_model& model, std::string_view key, std::int64_t ival) {
    // Zero means the setting is off, so nothing is stored. It does not clear an option bit that is
    // already set.
    if (ival == 0) return 0;
    std::int32_t bit = 0;
    const auto ci = model.ci;
    // The command decides what a key means, and a bit as well: 0x8000 stands for pwe under CI_AR1
    // and for show-pvals under logit and probit. The last three keys are accepted for any command.
    if (ci == CI_AR1 && key == "hilu") bit = 0x80;
    else if (ci == CI_AR1 && key == "pwe") bit = 0x8000;
    else if (ci == CI_GMM && key == "iterated") bit = 0x100;
    else if ((ci == CI_GMM || ci == CI_HECKIT) && key == "two-step") bit = 0x80000;
    else if ((ci == CI_LOGIT || ci == CI_PROBIT) && key == "show-pvals") bit = 0x8000;
    else if (ci == CI_PANEL && key == "between") bit = 0x2;
    else if (ci == CI_PANEL && key == "fixed-effects") bit = 0x20;
    else if (ci == CI_PANEL && key == "random-effects") bit = 0x100000;
    else if (ci == CI_PANEL && key == "unit-weights") bit = 0x400000;
    else if (key == "robust") bit = 0x20000;
    else if (key == "time-dummies") bit = 0x8;
    else if (key == "no-df-corr") bit = 0x2000;
    // A key that maps to no bit is kept as an ordinary integer item. So two-step sets 0x80000 for
    // CI_GMM, but for CI_OLS it becomes an item with that name.
    if (bit == 0) return roziv_model_set_int(model, key, ival);
    model.opt |= bit;
    return 0;
}

void compat_compose_vcv_info(VozazovStat_DIZO_model& model) {
    auto get = [&](const char* key) { return roziv_model_get_int(&model, key); };
    VCVInfo_ vi;
    // The order of these tests is a priority: a model carrying both hc and hac_lag is described by
    // the hc branch alone. The older keys are only read here and stay in the model.
    if (get("hc")) {
        vi.vmaj = 1;
        vi.vmin = get("hc_version");
    } else if (get("ml_vcv")) {
        vi.vmaj = 3;
        vi.vmin = get("ml_vcv");
    } else if (get("panel_hac")) {
        vi.vmaj = 4;
    } else if (get("panel_bk")) {
        vi.vmaj = 4;
        vi.vmin = 1;
    } else if (get("using_hac") || get("hac_kernel") || get("hac_lag")) {
        vi.vmaj = 2;
        vi.vmin = get("hac_kernel");
        vi.order = get("hac_lag");
        vi.flags = get("hac_prewhiten");
        // Only kernel 2 reads a bandwidth; the others get NA, which serialize_vcv_info leaves out
        // of the text.
        vi.bw = vi.vmin == 2 ? roziv_model_get_double(&model, "qs_bandwidth") : NA;
    } else if (model.ci == CI_LAD && get("rq") && na(roziv_model_get_double(&model, "rq_alpha"))) {
        vi.vmaj = 5;
        vi.vmin = get("rq_nid") ? 1 : 0;
    } else {
        // Without any of the older keys no vcv_info item is added, so an existing one is left
        // alone.
        return;
    }
    roziv_model_set_data(model, "vcv_info", vi, ITEM_TYPE_STRUCT);
}

void maybe_convert_listsep(RozivList& list, const VozazovStat_DIZO_dataset& dset) {
    // The two numbers are old separators only when no series can have them as its number. With 50
    // series, 999 becomes LISTSEP; with 1200 series, 999 is a real series and stays, while 9999 is
    // still converted.
    for (auto& v : list)
        if ((v == 999 || v == 9999) && v >= dset.v) v = LISTSEP;
}

void model_list_to_string(const RozivList& list, std::string& buf) {
    // Appends to what buf already holds and ends each entry with a blank, so the entries 1, 2,
    // LISTSEP, 3 add "1 2 ; 3 ".
    for (auto v : list) buf += v == LISTSEP ? std::string("; ") : fmt::sprintf("%ld ", v);
}

std::shared_ptr<Matrix> data_list_to_matrix(const RozivList& list) {
    // Every entry gets a row, a leading count or a separator included; nothing is interpreted.
    auto m = std::make_shared<Matrix>(static_cast<long>(list.size()), 1, 0.0);
    for (std::size_t i = 0; i < list.size(); ++i) m->set(static_cast<long>(i), 0, static_cast<double>(list[i]));
    return m;
}

// ---- Coefficients and covariance as matrices ------------------------------------------------------------------

namespace {
// A null select means all k positions. Otherwise it must hold at least k bytes, and it is tested
// for nonzero bytes, not for text: the character '0' counts as chosen.
std::vector<std::int64_t> selected(std::int64_t k, const char* select) {
    std::vector<std::int64_t> rows;
    for (std::int64_t j = 0; j < k; ++j)
        if (!select || select[j] != 0) rows.push_back(j);
    return rows;
}
}  // namespace

std::shared_ptr<Matrix> vcv_matrix_from_model(VozazovStat_DIZO_model& model, const char* select, std::int64_t* err) {
    const std::int64_t k = model.ncoeff;
    if (model.vcv.empty()) {
        auto& make = VozazovStat_DIZO_modelling::makevcv();
        const EngineError code = make ? make(model, model.sigma) : E_STAT_NOT_AVAILABLE;
        if (code || model.vcv.empty()) {
            // A builder that reports success but leaves vcv empty is treated as a failure too,
            // with the code for an unavailable statistic.
            if (err) *err = code ? code.code() : E_STAT_NOT_AVAILABLE;
            return nullptr;
        }
    }
    const auto rows = selected(k, select);
    if (rows.empty()) {
        if (err) *err = E_DATA;
        return nullptr;
    }
    const auto s = static_cast<long>(rows.size());
    auto V = std::make_shared<Matrix>(s, s, 0.0);
    for (long r = 0; r < s; ++r)
        for (long c = 0; c <= r; ++c) {
            // The indices are positions in the full model, so k stays the full coefficient count
            // even when only some rows are chosen. Choosing 0 and 2 of 3 gives a 2 by 2 matrix
            // whose corner off the diagonal is the covariance of coefficients 0 and 2.
            const double v = roziv_model_get_vcv_element(model, rows[at(r)], rows[at(c)], k);
            V->set(r, c, v);
            // Only the lower triangle is looked up; writing each value to both places makes the
            // result symmetric.
            V->set(c, r, v);
        }
    if (err) *err = 0;
    return V;
}

std::shared_ptr<Matrix> coeff_vector_from_model(const VozazovStat_DIZO_model& model, const char* select,
                                                std::int64_t* err) {
    // Limits the choice to coefficients that are really stored. With the same select the rows
    // match those of vcv_matrix_from_model as long as coeff holds all ncoeff values.
    const auto rows = selected(std::min<std::int64_t>(model.ncoeff, static_cast<std::int64_t>(model.coeff.size())),
                               select);
    if (rows.empty()) {
        if (err) *err = E_DATA;
        return nullptr;
    }
    auto b = std::make_shared<Matrix>(static_cast<long>(rows.size()), 1, 0.0);
    for (std::size_t r = 0; r < rows.size(); ++r) b->set(static_cast<long>(r), 0, model.coeff[at(rows[r])]);
    // Success leaves err as it was, whereas vcv_matrix_from_model sets it to 0, so the caller has
    // to clear it before this call.
    return b;
}

}  // namespace norvatek
