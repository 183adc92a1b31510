// Arrays, texts, numbers and variable lists of the utility object.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {

// Copies at most n leading values, capped at the source length, so n = 5 on a three-value source
// gives three values. The n <= 0 test has to come before the cast to size_t, where a negative n
// would turn into a huge count.
std::vector<double> copyvec(std::span<const double> source, std::int64_t n) {
    if (n <= 0 || source.empty()) return {};
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(n), source.size());
    return std::vector<double>(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(count));
}

// Builds m separate rows of n zeros. A negative n is taken as 0 and gives m empty rows, while m <=
// 0 gives no rows at all.
std::vector<std::vector<double>> doubles_array_new(std::int64_t m, std::int64_t n) {
    if (m <= 0) return {};
    return std::vector<std::vector<double>>(static_cast<std::size_t>(m),
                                            std::vector<double>(static_cast<std::size_t>(std::max<std::int64_t>(n, 0))));
}

std::vector<std::vector<double>> doubles_array_new0(std::int64_t m, std::int64_t n) { return doubles_array_new(m, n); }

// Resizes the rows in place: values that still fit keep their position, and cells gained by
// widening are zero.
void doubles_array_adjust_length(std::vector<std::vector<double>>& X, std::int64_t n) {
    for (auto& row : X) row.resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
}

// Packs the non-missing values of t1..t2, both ends included, to the front of dest and returns how
// many were written. With t1 = 2, t2 = 5 and a missing value at 3, dest receives the values from
// 2, 4 and 5 and the result is 3. Cells of dest past the returned count keep their old content,
// and values that no longer fit are dropped.
std::int64_t transcribe_array(std::span<double> dest, std::span<const double> source,
                              const VozazovStat_DIZO_dataset& dset) {
    std::int64_t count = 0;
    for (std::int64_t t = dset.t1; t <= dset.t2 && t < static_cast<std::int64_t>(source.size()); ++t) {
        const double value = source[static_cast<std::size_t>(t)];
        if (!na(value) && count < static_cast<std::int64_t>(dest.size())) dest[static_cast<std::size_t>(count++)] = value;
    }
    return count;
}

// Maps a cell of a symmetric n by n matrix to its place in row-wise storage of the upper triangle,
// diagonal included. Sorting the indices first makes (i, j) and (j, i) share one cell. For n = 3,
// cell (1, 2) gives 3 * 1 - 1 + 2 = 4, the fifth of the six stored values.
std::int64_t ijton(std::int64_t i, std::int64_t j, std::int64_t n) {
    const auto lo = std::min(i, j);
    const auto hi = std::max(i, j);
    return n * lo - lo * (lo + 1) / 2 + hi;
}

// An empty optional stands for "no array" when n <= 0, which callers can tell apart from an array
// of empty strings.
std::optional<std::vector<std::string>> strings_array_new(std::int64_t n) {
    if (n <= 0) return std::nullopt;
    return std::vector<std::string>(static_cast<std::size_t>(n));
}

namespace {
std::string emptyWithRoom(std::int64_t len) {
    std::string text;
    text.reserve(static_cast<std::size_t>(std::max<std::int64_t>(len, 0)));
    return text;
}
}  // namespace

// Pushes freshly made strings one by one instead of filling from a prototype, because copying a
// std::string need not carry over its reserved capacity. The strings all have length 0; len only
// sets the room reserved for later growth.
std::optional<std::vector<std::string>> strings_array_new_with_length(std::int64_t n, std::int64_t len) {
    if (n <= 0) return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) strings.push_back(emptyWithRoom(len));
    return strings;
}

// Changes the array from oldn to newn entries and returns a pointer into the caller's optional, so
// the pointer is valid only as long as that optional holds the same vector. A newn below 1 drops
// the array and returns null. Otherwise oldn must not be negative, since it takes part in a cast
// to size_t.
std::vector<std::string>* strings_array_realloc_with_length(std::optional<std::vector<std::string>>& strings,
                                                            std::int64_t oldn, std::int64_t newn, std::int64_t len) {
    if (newn < 1) {
        strings.reset();
        return nullptr;
    }
    if (!strings) strings.emplace();
    if (oldn == newn) return &*strings;
    // First cuts or pads to the smaller count, then the loop appends empty strings with reserved
    // room. Going from 2 to 5 keeps two strings and adds three; going from 5 to 2 only cuts.
    strings->resize(static_cast<std::size_t>(std::min(oldn, newn)));
    while (static_cast<std::int64_t>(strings->size()) < newn) strings->push_back(emptyWithRoom(len));
    return &*strings;
}

// The caller's n, not the vector's own size, decides where the new string lands: the vector is cut
// or padded to n before the append, and n is then set to the new size. Null text is stored as an
// empty string, because building a std::string from a null pointer is undefined.
int strings_array_add(std::optional<std::vector<std::string>>& strings, std::int64_t& n, const char* text) {
    if (!strings) strings.emplace();
    strings->resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    strings->emplace_back(text ? text : "");
    n = static_cast<std::int64_t>(strings->size());
    return 0;
}

// Copies the first n strings and pads with empty ones when the source is shorter, so the result
// has exactly n entries.
std::optional<std::vector<std::string>> strings_array_dup(const std::vector<std::string>& strings, std::int64_t n) {
    if (n <= 0) return std::nullopt;
    std::vector<std::string> copy(strings.begin(),
                                  strings.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                        strings.size(), static_cast<std::size_t>(n))));
    copy.resize(static_cast<std::size_t>(n));
    return copy;
}

void strings_array_free(std::optional<std::vector<std::string>>& strings, std::int64_t) { strings.reset(); }

// Sorts the first n strings bytewise and writes the resulting count back through n. Entries beyond
// n are discarded first, and n is clamped to the real size so that it cannot grow the array.
EngineError strings_array_sort(std::vector<std::string>* strings, std::int64_t* n, std::int32_t opt) {
    if (!strings || !n) return E_DATA;
    strings->resize(static_cast<std::size_t>(std::clamp<std::int64_t>(*n, 0, static_cast<std::int64_t>(strings->size()))));
    std::sort(strings->begin(), strings->end());
    // std::unique removes only neighbouring duplicates, so this step depends on the sort before
    // it. With the bit set, b, a, b becomes a, b and n becomes 2.
    if (opt & 0x100000) strings->erase(std::unique(strings->begin(), strings->end()), strings->end());
    *n = static_cast<std::int64_t>(strings->size());
    return E_OK;
}

// Returns the first non-zero strcmp result among the pairs compared. Only its sign carries
// meaning. The loop is bounded by n and by both sizes, so no index leaves either array.
int strings_array_cmp(const std::vector<std::string>& a, const std::vector<std::string>& b, std::int64_t n) {
    for (std::int64_t i = 0; i < n && i < static_cast<std::int64_t>(std::min(a.size(), b.size())); ++i) {
        const int c = std::strcmp(a[static_cast<std::size_t>(i)].c_str(), b[static_cast<std::size_t>(i)].c_str());
        if (c != 0) return c;
    }
    return 0;
}

// Null or empty text gives NA and sets err to E_DATA. err is not written on the other path, so the
// caller has to initialise it before testing it.
double dizo_double_from_string(const char* text, std::int64_t* err) {
    if (!text || *text == '\0') {
        if (err) *err = E_DATA;
        return NA;
    }
    return leadingDouble(text);
}

// Follows the same err convention as dizo_double_from_string, but with 0 as the fallback value, so
// only err can tell empty text from a real zero.
std::int64_t dizo_int_from_string(const char* text, std::int64_t* err) {
    if (!text || *text == '\0') {
        if (err) *err = E_DATA;
        return 0;
    }
    return leadingInteger(text);
}

std::int64_t positive_int_from_string(const char* text) {
    if (!text || *text == '\0') return -1;
    const std::string_view view(text);
    // std::from_chars does not accept a leading plus sign, so it is stepped over by hand.
    std::size_t start = view[0] == '+' ? 1 : 0;
    std::int64_t value = 0;
    const auto result = std::from_chars(view.data() + start, view.data() + view.size(), value);
    // The whole text must be consumed and fit 64 bits: "+7" gives 7, while "12a" and an
    // overflowing number give -1.
    if (result.ec != std::errc() || result.ptr != view.data() + view.size()) return -1;
    return value;
}

// Accepts ids from 1 to dset.v - 1. Id 0 is rejected, and so is the -1 that
// positive_int_from_string returns for unreadable text.
std::int64_t varnum_from_string(const char* text, const VozazovStat_DIZO_dataset& dset) {
    const auto value = positive_int_from_string(text);
    return value >= 1 && value < dset.v ? value : -1;
}

// Null and empty text both count as blank, as do the character codes 13 and 26. The cast to
// unsigned char is needed because std::isspace is undefined for negative char values.
int string_is_blank(const char* text) {
    if (!text) return 1;
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)) && *text != 13 && *text != 26) return 0;
    return 1;
}

void bufspace(std::int64_t n, std::string& text) {
    if (n > 0) text.append(static_cast<std::size_t>(n), ' ');
}

// Position 0 cannot be deleted: it returns 1 and leaves the list alone, like a position past the
// end. On success the later members move down by one, so positions found earlier are stale.
int dizo_list_delete_at_pos(RozivList& list, std::int64_t pos) {
    if (pos < 1 || pos >= static_cast<std::int64_t>(list.size())) return 1;
    list.erase(list.begin() + pos);
    return 0;
}

// Returns the position of the first match, with 0 for a null list or no match. A match at position
// 0 gives 0 as well, so a positive result means "found after the first place".
std::int64_t in_roziv_list(const RozivList* list, std::int64_t k) {
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == k) return static_cast<std::int64_t>(i);
    return 0;
}

// Starts from the full size and takes off one for each separator and one for each repeat found
// from position 2 onward. The list 7, 0, 3, 4, 3 has five entries, the last repeats the 3 at
// position 2, and the result is 4.
std::int64_t roziv_list_n_distinct_members(const RozivList& list) {
    auto count = static_cast<std::int64_t>(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == LISTSEP) {
            --count;
        } else if (i >= 3 && std::find(list.begin() + 2, list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) !=
                                 list.begin() + static_cast<std::ptrdiff_t>(i)) {
            --count;
        }
    }
    return count;
}

// Members outside 0..dset.v - 1 are skipped before the name lookup, and the result is capped at
// 17.
std::int64_t max_namelen_in_list(const RozivList& list, const VozazovStat_DIZO_dataset& dset) {
    std::int64_t longest = 0;
    for (auto member : list)
        if (member >= 0 && member < dset.v) longest = std::max(longest, utf8Length(dset.name(member)));
    return std::min<std::int64_t>(longest, 17);
}

// Resolves "list.member" to a series id. dset.v, one past the last valid id, is the "not found"
// result, so callers must compare with it before using the id. The dot must lie at index 1 to 31,
// and at most 31 bytes after it are used as the member name.
std::int64_t try_for_listvar(const VozazovStat_DIZO_dataset& dset, std::string_view text) {
    const auto dot = text.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 31) return dset.v;
    const std::string_view lname = text.substr(0, dot), member = text.substr(dot + 1, 31);
    if (member.empty()) return dset.v;
    if (const RozivList* list = get_list_by_name(lname))
        for (const std::int64_t v : *list)
            if (v >= 0 && v < dset.v && dset.name(v) == member) return v;
    return dset.v;
}

const user_var_* get_user_var_by_name(std::string_view) { return nullptr; }

const user_var_* get_user_var_of_type_by_name(std::string_view, std::int32_t) { return nullptr; }

std::shared_ptr<void> user_var_get_value_by_name(std::string_view) { return nullptr; }

const RozivList* get_list_by_name(std::string_view) { return nullptr; }

std::shared_ptr<void> user_var_get_value(const user_var_* uvar) { return uvar ? uvar->value : nullptr; }

std::int32_t user_var_get_type(const user_var_* uvar) { return uvar ? uvar->type : 0; }

// Computes the within-unit and between-unit standard deviations of a stacked panel, where each
// unit takes pd consecutive observations from t1. Values 1, 3, 5, 7 with pd = 2 and xbar = 4 have
// unit means 2 and 6, so psw = sqrt(4 / 2), about 1.41, and psb = sqrt(8 / 1), about 2.83. On
// E_PERIODICITY neither output is written.
EngineError panel_variance_info(std::span<const double> x, const VozazovStat_DIZO_dataset* dset, double xbar,
                                double* psw, double* psb) {
    if (!dset || dset->structure != STACKED_TIME_SERIES || dset->pd < 1) return E_PERIODICITY;
    const std::int64_t pd = dset->pd;
    // Integer division drops an incomplete last unit. x is indexed directly by observation number,
    // so it has to reach the end of the last full unit.
    const std::int64_t units = (dset->t2 - dset->t1 + 1) / pd;
    double within = 0.0;
    double between = 0.0;
    std::int64_t total = 0;
    std::int64_t used = 0;
    for (std::int64_t u = 0; u < units; ++u) {
        const std::int64_t start = dset->t1 + u * pd;
        double sum = 0.0;
        std::int64_t c = 0;
        for (std::int64_t t = start; t < start + pd; ++t) {
            if (!na(x[static_cast<std::size_t>(t)])) {
                sum += x[static_cast<std::size_t>(t)];
                ++c;
            }
        }
        // A unit with no present values adds nothing to either sum or to the counts, which also
        // avoids dividing by zero for its mean.
        if (c == 0) continue;
        const double mean = sum / static_cast<double>(c);
        if (c > 1) {
            for (std::int64_t t = start; t < start + pd; ++t) {
                const double value = x[static_cast<std::size_t>(t)];
                if (!na(value)) within += (value - mean) * (value - mean);
            }
        }
        // A unit with a single value raises total and used alike, so it leaves the within divisor
        // total - used unchanged but still counts for the between part.
        total += c;
        ++used;
        between += (mean - xbar) * (mean - xbar);
    }
    *psw = total > used ? std::sqrt(within / static_cast<double>(total - used)) : NA;
    *psb = used >= 2 ? std::sqrt(between / static_cast<double>(used - 1)) : NA;
    return E_OK;
}

}  // namespace norvatek
