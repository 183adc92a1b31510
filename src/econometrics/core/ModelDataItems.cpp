// Named data items of the model record.

#include <fmt/format.h>

#include <algorithm>

#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

auto findItem(std::vector<model_data_item>& items, std::string_view key) {
    // Returns the first match; roziv_model_set_data keeps keys unique, so there is no second one
    // when items are added through it.
    return std::find_if(items.begin(), items.end(), [key](const model_data_item& item) { return item.key == key; });
}

}  // namespace

std::uint64_t model_data_item::size() const {
    static constexpr std::uint64_t kMissObsBytes = sizeof(std::int64_t) + sizeof(const char*);
    // std::visit needs a call for every alternative of the value, so a new alternative type needs
    // its own overload here.
    struct Size {
        std::uint64_t operator()(std::monostate) const { return 0; }
        std::uint64_t operator()(std::int64_t) const { return sizeof(std::int64_t); }
        std::uint64_t operator()(double) const { return sizeof(double); }
        std::uint64_t operator()(const std::shared_ptr<RozivList>& l) const { return l ? l->size() : 0; }
        std::uint64_t operator()(const std::vector<std::int64_t>& v) const { return 8 * v.size(); }
        std::uint64_t operator()(const std::vector<double>& v) const { return 8 * v.size(); }
        // The extra byte is for the terminating null, so "abc" counts 4.
        std::uint64_t operator()(const std::string& s) const { return s.size() + 1; }
        std::uint64_t operator()(const std::vector<std::complex<double>>& v) const { return 16 * v.size(); }
        std::uint64_t operator()(const VCVInfo_&) const { return sizeof(VCVInfo_); }
        std::uint64_t operator()(const CoeffSep&) const { return 72; }
        std::uint64_t operator()(const MissObs&) const { return kMissObsBytes; }
        // Matrix items report 0 whatever their dimensions, so a size of 0 does not show that an
        // item is empty.
        std::uint64_t operator()(const std::shared_ptr<Matrix>&) const { return 0; }
    };
    return std::visit(Size{}, value);
}

VozazovStat_DIZO_model::VozazovStat_DIZO_model() : utils(std::make_shared<VozazovStat_DIZO_utils>()) {}

void model_coeff_init(model_coeff_& coeff) {
    // Values start as NA so that a field not yet filled reads as missing instead of as a real
    // zero.
    coeff.values.fill(NA);
    coeff.ints = {1, 0, 0};
    coeff.name.clear();
}

int roziv_model_set_data(VozazovStat_DIZO_model& model, std::string_view key, model_data_item::Value value,
                         std::int64_t type) {
    auto it = findItem(model.data_items, key);
    // An existing key is overwritten in place and keeps its position. Type and value change
    // together because the getters test the tag and then call std::get, which throws if the two
    // disagree; callers must pass a matching pair.
    if (it != model.data_items.end()) {
        it->type = type;
        it->value = std::move(value);
        return 0;
    }
    // Appending can reallocate the vector, which invalidates item and string pointers handed out
    // earlier by the getters.
    model.data_items.push_back({std::string(key), type, std::move(value)});
    return 0;
}

int roziv_model_set_matrix_as_data(VozazovStat_DIZO_model& model, std::string_view key, std::shared_ptr<Matrix> m) {
    // The item shares ownership, so a caller who keeps the pointer sees and changes the same
    // matrix.
    return roziv_model_set_data(model, key, std::move(m), ITEM_TYPE_MATRIX);
}

int roziv_model_set_list_as_data(VozazovStat_DIZO_model& model, std::string_view key, std::shared_ptr<RozivList> list) {
    return roziv_model_set_data(model, key, std::move(list), ITEM_TYPE_LIST);
}

int roziv_model_set_string_as_data(VozazovStat_DIZO_model& model, std::string_view key, std::string text) {
    return roziv_model_set_data(model, key, std::move(text), ITEM_TYPE_STRING);
}

int roziv_model_set_int(VozazovStat_DIZO_model& model, std::string_view key, std::int64_t value) {
    return roziv_model_set_data(model, key, value, ITEM_TYPE_INT);
}

int roziv_model_set_double(VozazovStat_DIZO_model& model, std::string_view key, double value) {
    return roziv_model_set_data(model, key, value, ITEM_TYPE_DOUBLE);
}

const model_data_item* roziv_model_get_item(const VozazovStat_DIZO_model* model, std::string_view key) {
    // The typed getters pass their model straight through, so this check is what makes them accept
    // a null model.
    if (!model) return nullptr;
    for (const auto& item : model->data_items)
        if (item.key == key) return &item;
    return nullptr;
}

model_data_item* roziv_model_get_item(VozazovStat_DIZO_model* model, std::string_view key) {
    if (!model) return nullptr;
    auto it = findItem(model->data_items, key);
    return it == model->data_items.end() ? nullptr : &*it;
}

std::int64_t roziv_model_get_int(const VozazovStat_DIZO_model* model, std::string_view key) {
    const auto* item = roziv_model_get_item(model, key);
    // Zero stands for a missing key, an item of another type and a stored zero alike. Use
    // roziv_model_get_item where the difference matters.
    return item && item->type == ITEM_TYPE_INT ? std::get<std::int64_t>(item->value) : 0;
}

double roziv_model_get_double(const VozazovStat_DIZO_model* model, std::string_view key) {
    const auto* item = roziv_model_get_item(model, key);
    return item && item->type == ITEM_TYPE_DOUBLE ? std::get<double>(item->value) : NA;
}

std::shared_ptr<RozivList> roziv_model_get_list(const VozazovStat_DIZO_model* model, std::string_view key) {
    const auto* item = roziv_model_get_item(model, key);
    // The returned pointer is a co-owner, so the list stays alive after the item is removed.
    return item && item->type == ITEM_TYPE_LIST ? std::get<std::shared_ptr<RozivList>>(item->value) : nullptr;
}

std::shared_ptr<Matrix> roziv_model_get_matrix(const VozazovStat_DIZO_model* model, std::string_view key) {
    const auto* item = roziv_model_get_item(model, key);
    return item && item->type == ITEM_TYPE_MATRIX ? std::get<std::shared_ptr<Matrix>>(item->value) : nullptr;
}

const std::string* roziv_model_get_string(const VozazovStat_DIZO_model* model, std::string_view key) {
    const auto* item = roziv_model_get_item(model, key);
    // Points into the item itself, so it holds only until that item is replaced or removed or the
    // item vector changes.
    return item && item->type == ITEM_TYPE_STRING ? &std::get<std::string>(item->value) : nullptr;
}

int roziv_model_destroy_data_item(VozazovStat_DIZO_model& model, std::string_view key) {
    auto it = findItem(model.data_items, key);
    // An absent key is reported as 1, which callers can ignore when they only want the key gone.
    if (it == model.data_items.end()) return 1;
    model.data_items.erase(it);
    return 0;
}

std::optional<model_data_item> roziv_model_detach_data_item(VozazovStat_DIZO_model& model, std::string_view key) {
    auto it = findItem(model.data_items, key);
    if (it == model.data_items.end()) return std::nullopt;
    // The item is moved out before the erase, since erasing destroys or overwrites its slot. The
    // caller then owns the value, and the items behind it shift down by one.
    model_data_item item = std::move(*it);
    model.data_items.erase(it);
    return item;
}

void destroy_all_data_items(VozazovStat_DIZO_model& model) { model.data_items.clear(); }

int copy_model_data_items(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source) {
    // Copies of block items are new blocks; lists and matrices stay shared, as the items hold them.
    target.data_items = source.data_items;
    return 0;
}

void display_model_data_items(const VozazovStat_DIZO_model& model) {
    std::string text = fmt::format("model has {} data items\n", model.data_items.size());
    for (std::size_t i = 0; i < model.data_items.size(); ++i) {
        const auto& item = model.data_items[i];
        text += fmt::format("{} '{}': ", i, item.key);
        // Only int and double items print their value; the rest print the address of the value
        // slot, which tells items apart but shows no content.
        if (item.type == ITEM_TYPE_INT)
            text += fmt::format("{}\n", std::get<std::int64_t>(item.value));
        else if (item.type == ITEM_TYPE_DOUBLE)
            text += fmt::format("{:.15g}\n", std::get<double>(item.value));
        else
            text += fmt::format("{}\n", static_cast<const void*>(&item.value));
    }
    platform::logDebug("{}", text);
}

const char* roziv_type_name(std::int64_t type) {
    // type_from_type_string compares against these names, so changing one also changes which texts
    // are recognised when read.
    switch (type) {
    case ITEM_TYPE_NONE: return "none";
    case ITEM_TYPE_INT: return "int";
    case ITEM_TYPE_LIST: return "list";
    case ITEM_TYPE_DOUBLE: return "double";
    case ITEM_TYPE_INT_ARRAY: return "intarray";
    case ITEM_TYPE_DOUBLE_ARRAY: return "doublearray";
    case ITEM_TYPE_STRING: return "string";
    case ITEM_TYPE_CMPLX_ARRAY: return "cmplxarray";
    case ITEM_TYPE_STRUCT: return "struct";
    case ITEM_TYPE_MATRIX: return "matrix";
    default: return "unknown";
    }
}

std::int64_t type_from_type_string(std::string_view text) {
    // Serial codes compare as whole codes ("10" is the matrix code, never "1").
    static const std::pair<const char*, std::int64_t> serials[] = {
        {"1", ITEM_TYPE_INT},           {"2", ITEM_TYPE_LIST},   {"3", ITEM_TYPE_DOUBLE},
        {"4", ITEM_TYPE_INT_ARRAY},     {"5", ITEM_TYPE_DOUBLE_ARRAY}, {"6", ITEM_TYPE_STRING},
        {"7", ITEM_TYPE_STRING},        {"8", ITEM_TYPE_CMPLX_ARRAY}, {"9", ITEM_TYPE_STRUCT},
        {"10", ITEM_TYPE_MATRIX}};
    // A leading digit commits the text to the code table: "12" or "1x" gives ITEM_TYPE_NONE
    // without trying the names. Codes "6" and "7" both give the string type, so the mapping cannot
    // be reversed uniquely.
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        for (const auto& [code, type] : serials)
            if (text == code) return type;
        return ITEM_TYPE_NONE;
    }
    static const std::int64_t types[] = {ITEM_TYPE_INT,          ITEM_TYPE_LIST,   ITEM_TYPE_DOUBLE,
                                         ITEM_TYPE_INT_ARRAY,    ITEM_TYPE_DOUBLE_ARRAY, ITEM_TYPE_STRING,
                                         ITEM_TYPE_CMPLX_ARRAY,  ITEM_TYPE_STRUCT, ITEM_TYPE_MATRIX};
    // Names are looked up through roziv_type_name, which keeps both directions in agreement for
    // the listed types. A new type has to be added to this array as well.
    for (auto type : types)
        if (text == roziv_type_name(type)) return type;
    // An accepted alias; such an item is named "string" when its type is written back.
    if (text == "chararray") return ITEM_TYPE_STRING;
    return ITEM_TYPE_NONE;
}

int roziv_model_set_coeff_separator(VozazovStat_DIZO_model& model, const char* text, std::int64_t pos) {
    // A null text is stored as an empty one, and longer text is cut with a limit of 63. The fixed
    // key means a model holds one separator, so a second call replaces the first.
    return roziv_model_set_data(model, "coeffsep", CoeffSep{utf8Truncate(text ? text : "", 63), pos},
                                ITEM_TYPE_STRUCT);
}

int roziv_model_get_coeff_separator(const VozazovStat_DIZO_model& model, std::string* text, std::int64_t* pos) {
    const auto* item = roziv_model_get_item(&model, "coeffsep");
    // The alternative is checked because the struct tag is shared with the covariance record. On a
    // return of 0 the outputs are left untouched, and either output pointer may be null.
    if (!item || !std::holds_alternative<CoeffSep>(item->value)) return 0;
    const auto& sep = std::get<CoeffSep>(item->value);
    if (text) *text = sep.str;
    if (pos) *pos = sep.pos;
    return 1;
}

}  // namespace norvatek
