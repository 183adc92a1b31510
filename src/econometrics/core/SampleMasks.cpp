/*
 * Tests series for NA, trims or masks a model's sample accordingly, and moves incomplete rows out
 * of the way of a fit and back. The free functions look at single observations or whole series,
 * and the class methods build on them to change the model, the dataset or the engine context. A
 * reference mask waits in the context until apply_reference_missmask hands it to a model.
 * repack_missing_daily_obs must come before undo_daily_repack, which relies on the mask and count
 * stored in the model.
 */
#include "econometrics/core/SampleMasks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/Index.h"

namespace norvatek {
namespace {


// The first list member (> 0) really missing at t, or 0.
std::int64_t missingMember(const RozivList& list, std::int64_t t, const VozazovStat_DIZO_dataset& dset,
                           std::int64_t dwt) {
    // Only members above 0 are tested, so a result of 0 can stand for "none missing".
    for (auto v : list)
        if (v > 0 && really_missing(v, t, dset, dwt)) return v;
    return 0;
}

}  // namespace

bool has_missing_value(std::span<const double> values) {
    const double* x = values.data();
    const std::size_t n = values.size();
    std::size_t t = 0;
#if defined(__SSE2__)
    // Four values a step, two to a register; the comparisons gathered and looked at once per block.
    constexpr std::size_t kBlock = 1024;
    // The test is by equality, which works because NA is an ordinary comparable number; a NaN
    // would never compare equal.
    const __m128d missing = _mm_set1_pd(NA);
    // Only full blocks are read here, and the block size is a multiple of 4, so the loads stay
    // inside the data. For 2500 values two blocks cover 0 to 2047 and the plain loop below checks
    // the remaining 452.
    for (; t + kBlock <= n; t += kBlock) {
        __m128d found = _mm_setzero_pd();
        for (std::size_t s = t; s < t + kBlock; s += 4)
            found = _mm_or_pd(found, _mm_or_pd(_mm_cmpeq_pd(_mm_loadu_pd(x + s), missing),
                                               _mm_cmpeq_pd(_mm_loadu_pd(x + s + 2), missing)));
        if (_mm_movemask_pd(found) != 0) return true;
    }
#endif
    for (; t < n; ++t)
        if (na(x[t])) return true;
    return false;
}

bool really_missing(std::int64_t v, std::int64_t t, const VozazovStat_DIZO_dataset& dset, std::int64_t dwt) {
    // A dwt of 0 switches the weight test off.
    if (dwt > 0 && dset.value(dwt, t) == 0.0) return false;
    return na(dset.value(v, t));
}

// The mask spans the whole dataset and is indexed by absolute observation; places outside t1 to t2
// stay '0'. With n = 6, t1 = 1, t2 = 4 and a gap at 3 it is "000100". The count is added to
// *misscount, so the caller must start it at zero.
std::string model_missmask(const RozivList& list, std::int64_t t1, std::int64_t t2, const VozazovStat_DIZO_dataset& dset,
                           std::int64_t dwt, std::int64_t* misscount) {
    std::string mask(at(dset.n), '0');
    for (std::int64_t t = t1; t <= t2; ++t) {
        if (missingMember(list, t, dset, dwt)) {
            mask[at(t)] = '1';
            if (misscount) ++*misscount;
        }
    }
    return mask;
}

// A range longer than the number of observations used means some were skipped: 10 to 29 is 20
// observations, so nobs = 18 gives true.
bool model_has_missing_obs(const VozazovStat_DIZO_model& model) { return model.t2 - model.t1 + 1 > model.nobs; }

// Trimming stops at one observation, so a wholly missing range ends as a single missing one and
// gives E_MISSING. Weights play no part here.
EngineError list_adjust_sample(const RozivList& list, std::int64_t& t1, std::int64_t& t2,
                               const VozazovStat_DIZO_dataset& dset) {
    std::int64_t first = t1;
    std::int64_t last = t2;
    auto missing = [&](std::int64_t t) {
        for (auto v : list)
            if (v > 0 && na(dset.value(v, t))) return true;
        return false;
    };
    while (first < last && missing(first)) ++first;
    while (last > first && missing(last)) --last;
    // The narrowed range is handed back even when an inner gap makes the call fail: 0 to 9 with
    // gaps at 0, 1 and 5 becomes 2 to 9 with E_MISSING.
    t1 = first;
    t2 = last;
    for (std::int64_t t = first; t <= last; ++t)
        if (missing(t)) return E_MISSING;
    return E_OK;
}

// An NA residual marks a skipped observation. The size check leaves places past the end of the
// residuals at '0'.
std::string build_refmask_from_model(const VozazovStat_DIZO_model& model) {
    std::string mask(at(model.full_n), '0');
    for (std::int64_t t = model.t1; t <= model.t2 && t < model.full_n; ++t)
        if (at(t) < model.uhat.size() && na(model.uhat[at(t)])) mask[at(t)] = '1';
    return mask;
}

// An observation counts only if every series from 1 up is NA there: 3 such rows among 100 give
// 0.03. Unlike any_missing_user_values, this covers the whole dataset, not just t1 to t2.
double missing_obs_fraction(const VozazovStat_DIZO_dataset& dset) {
    if (dset.n == 0) return 0.0;
    std::int64_t missing = 0;
    for (std::int64_t t = 0; t < dset.n; ++t) {
        bool all = true;
        for (std::int64_t v = 1; v < dset.v && all; ++v) all = na(dset.value(v, t));
        if (all) ++missing;
    }
    return static_cast<double>(missing) / static_cast<double>(dset.n);
}

bool any_missing_user_values(const VozazovStat_DIZO_dataset& dset) {
    if (dset.n == 0) return false;
    for (std::int64_t v = 1; v < dset.v; ++v)
        for (std::int64_t t = dset.t1; t <= dset.t2; ++t)
            if (na(dset.value(v, t))) return true;
    return false;
}

// A varno of 0 stands for all series from 1 up. The match is exact equality and runs over the full
// length of the series, beyond the current sample too.
std::int64_t real_setmiss(double value, std::int64_t varno, VozazovStat_DIZO_dataset& dset) {
    std::int64_t count = 0;
    const std::int64_t first = varno == 0 ? 1 : varno;
    const std::int64_t last = varno == 0 ? dset.v - 1 : varno;
    for (std::int64_t v = first; v <= last; ++v) {
        auto x = dset.series(v);
        for (std::int64_t t = 0; t < dset.n; ++t) {
            if (x[at(t)] == value) {
                x[at(t)] = NA;
                ++count;
            }
        }
    }
    return count;
}

VozazovStat_DIZO_ddset::VozazovStat_DIZO_ddset(EngineContext& context) : m_context(context) {}

// Returns 0 when the sample can be used. With misst, an inner gap returns the series number and
// sets *misst to the observation counted from 1; without it, 1 is returned and errcode set if
// nothing usable is left.
std::int64_t VozazovStat_DIZO_ddset::model_adjust_sample(VozazovStat_DIZO_model& model,
                                                         const VozazovStat_DIZO_dataset& dset, std::int64_t* misst) {
    const std::int64_t dwt = roziv_model_get_int(&model, "wt_dummy") ? model.nwt : 0;
    std::int64_t t1 = model.t1;
    std::int64_t t2 = model.t2;
    // Most samples have no missing value at all: a scan of each series says so at a fraction of the cost of
    // asking every member at every observation, and the sample then stays as it is.
    if (t1 <= t2) {
        // This scan ignores weights, so it can only err towards the slower search below, which
        // does apply them. If it finds nothing, the model is left untouched.
        bool any = false;
        // Series still in the rows they were given in say so from one pass over the rows; the others are
        // read a stretch of observations at a time.
        RozivList members;
        for (auto v : model.list) {
            if (v <= 0) continue;
            if (const auto* facts = dset.row_facts(v, t1, t2))
                any = any || facts->missing;
            else
                members.push_back(v);
        }
        constexpr std::int64_t kStretch = 512;
        std::vector<double> room(members.size() * at(kStretch));
        std::vector<const double*> views(members.size());
        for (std::int64_t t = t1; t <= t2 && !any && !members.empty(); t += kStretch) {
            // The last stretch may be short: 1200 observations are read as 512, 512 and 176.
            const std::int64_t count = std::min(kStretch, t2 - t + 1);
            dset.values(members, t, count, room.data(), views.data());
            for (std::size_t m = 0; m < members.size() && !any; ++m)
                any = has_missing_value({views[m], at(count)});
        }
        if (!any) return 0;
    }
    while (t1 < t2 && missingMember(model.list, t1, dset, dwt)) ++t1;
    while (t2 > t1 && missingMember(model.list, t2, dset, dwt)) --t2;
    std::int64_t result = 0;
    if (misst) {
        for (std::int64_t t = t1; t <= t2; ++t) {
            if (const auto member = missingMember(model.list, t, dset, dwt)) {
                *misst = t + 1;
                result = member;
                break;
            }
        }
    } else {
        std::int64_t missing = 0;
        for (std::int64_t t = t1; t <= t2; ++t)
            if (missingMember(model.list, t, dset, dwt)) ++missing;
        // After trimming this holds only when the range has shrunk to a single missing
        // observation: 5 to 9, all missing, becomes 9 to 9 with a count of 1.
        if (missing == t2 - t1 + 1) {
            model.errcode = E_MISSING;
            result = 1;
        } else if (missing > 0) {
            model.missmask = model_missmask(model.list, t1, t2, dset, dwt, nullptr);
        }
    }
    model.t1 = t1;
    model.t2 = t2;
    return result;
}

// A null model keeps the earlier reference mask; any other model replaces it or leaves none. The
// model's own mask comes first, and the residuals are consulted only without one.
void VozazovStat_DIZO_ddset::set_reference_missmask_from_model(const VozazovStat_DIZO_model* model) {
    if (!model) return;
    m_context.referenceMissmask.reset();
    if (model->missmask)
        m_context.referenceMissmask = *model->missmask;
    else if (model_has_missing_obs(*model))
        m_context.referenceMissmask = build_refmask_from_model(*model);
}

int VozazovStat_DIZO_ddset::copy_to_reference_missmask(std::string_view mask) {
    m_context.referenceMissmask = std::string(mask);
    return 0;
}

int VozazovStat_DIZO_ddset::apply_reference_missmask(VozazovStat_DIZO_model& model) {
    if (m_context.referenceMissmask) {
        model.missmask = std::move(*m_context.referenceMissmask);
        // Moving the string out leaves the optional engaged, so the reset is what makes the mask
        // serve one model only and reference_missmask_present turn false.
        m_context.referenceMissmask.reset();
    }
    return 0;
}

// Complete rows move to the front and incomplete ones to the end, each group in its old order.
// With gaps at 1 and 3, the values a b c d e become a c e b d and t2 drops from 4 to 2. The mask
// is built before anything moves and serves every member, which keeps the rows aligned.
int VozazovStat_DIZO_ddset::repack_missing_daily_obs(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset) {
    std::int64_t k = 0;
    const std::string mask = model_missmask(model.list, model.t1, model.t2, dset, 0, &k);
    for (auto v : model.list) {
        if (v <= 0) continue;
        auto x = dset.series(v);
        std::vector<double> kept, moved;
        for (std::int64_t t = model.t1; t <= model.t2; ++t) (mask[at(t)] == '1' ? moved : kept).push_back(x[at(t)]);
        std::int64_t t = model.t1;
        for (double value : kept) x[at(t++)] = value;
        for (double value : moved) x[at(t++)] = value;
    }
    roziv_model_set_int(model, "daily_repack", 1);
    model.t2 -= k;
    return roziv_model_set_data(model, "missobs", MissObs{k, mask}, ITEM_TYPE_STRUCT);
}

EngineError VozazovStat_DIZO_ddset::undo_daily_repack(VozazovStat_DIZO_model& model,
                                                      VozazovStat_DIZO_dataset& dset) {
    const auto* item = roziv_model_get_item(&model, "missobs");
    if (roziv_model_get_int(&model, "daily_repack") == 0 || !item) return E_DATA;
    const MissObs mobs = std::get<MissObs>(roziv_model_detach_data_item(model, "missobs")->value);
    const std::int64_t k = mobs.misscount;
    const std::int64_t last = model.t2 + k;
    // Both parts are copied first because x is overwritten in place. In that example a c e b d
    // turns back into a b c d e, while residuals r0 r1 r2 become r0 NA r1 NA r2.
    auto spread = [&](std::span<double> x, bool restoreMoved) {
        std::vector<double> packed(x.begin() + model.t1, x.begin() + model.t2 + 1);
        std::vector<double> moved(x.begin() + model.t2 + 1, x.begin() + last + 1);
        std::size_t p = 0, m = 0;
        for (std::int64_t t = model.t1; t <= last; ++t)
            x[at(t)] = mobs.missvec[at(t)] == '1' ? (restoreMoved ? moved[m++] : NA) : packed[p++];
    };
    for (auto v : model.list)
        if (v > 0) spread(dset.series(v), true);
    // Residuals and fitted values: the nobs packed values spread over the range, NA at the moved slots.
    for (auto* series : {&model.uhat, &model.yhat})
        if (static_cast<std::int64_t>(series->size()) > last) spread(*series, false);
    // This must follow the spreading, which still reads t2 as the end of the packed part.
    model.t2 = last;
    model.errcode = E_OK;
    return E_OK;
}

// A null or empty list means the whole dataset, reported as one total; otherwise each member gets
// its own line. The result is true if at least one value was changed.
bool VozazovStat_DIZO_ddset::set_miss(const RozivList* list, std::string_view value, VozazovStat_DIZO_dataset& dset) {
    const double x = leadingDouble(value);
    std::string& out = *outputResults;
    bool any = false;
    if (list && !list->empty()) {
        for (auto v : *list) {
            const auto count = real_setmiss(x, v, dset);
            if (count > 0) {
                out += fmt::sprintf("%s: set %ld observations to \"missing\"\n", dset.name(v), count);
                any = true;
            } else {
                out += fmt::sprintf("%s: Didn't find any matching observations\n", dset.name(v));
            }
        }
        return any;
    }
    const auto count = real_setmiss(x, 0, dset);
    if (count > 0)
        out += fmt::sprintf("Set %ld values to \"missing\"\n", count);
    else
        out += "Didn't find any matching observations\n";
    return count > 0;
}

}  // namespace norvatek
