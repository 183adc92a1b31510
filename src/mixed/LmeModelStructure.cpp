/*
 * Holds the control settings of a fit as a small ordered map, together with the default tables
 * that fill it. Keys and values are parallel lists joined by position, and the typed reads go
 * through one linear search before converting whatever type is stored. The record copies the
 * default tables first and builds its map from those copies, so later edits to the two lists do
 * not reach the map.
 */
#include "mixed/LmeModelStructure.h"

#include <cmath>

#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

LmeControlMap::LmeControlMap(const std::vector<std::string>& keys, const std::vector<ControlValue>& values) {
    // Pairing stops at the shorter list, and a repeated key keeps its first place but takes the
    // last value.
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) set(keys[i], values[i]);
}

void LmeControlMap::set(const std::string& key, ControlValue value) {
    for (auto& [k, v] : m_entries)
        if (k == key) {
            v = std::move(value);
            return;
        }
    m_entries.emplace_back(key, std::move(value));
}

// The pointer leads into the entry vector, so a later `set` that appends a new key can invalidate
// it.
const ControlValue* LmeControlMap::find(const std::string& key) const {
    for (const auto& [k, v] : m_entries)
        if (k == key) return &v;
    return nullptr;
}

std::int64_t LmeControlMap::integer(const std::string& key) const {
    const ControlValue* v = find(key);
    if (!v) return 0;
    if (auto* i = std::get_if<std::int64_t>(v)) return *i;
    // Casting NaN or infinity to an integer is undefined, hence the 0; 2.9 gives 2 and -2.9 gives
    // -2.
    if (auto* d = std::get_if<double>(v)) return std::isfinite(*d) ? static_cast<std::int64_t>(std::trunc(*d)) : 0;
    if (auto* b = std::get_if<bool>(v)) return *b ? 1 : 0;
    return 0;
}

double LmeControlMap::real(const std::string& key) const {
    const ControlValue* v = find(key);
    if (!v) return 0.0;
    if (auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(v)) return *d;
    if (auto* b = std::get_if<bool>(v)) return *b ? 1.0 : 0.0;
    return 0.0;
}

bool LmeControlMap::flag(const std::string& key) const {
    const ControlValue* v = find(key);
    if (!v) return false;
    if (auto* b = std::get_if<bool>(v)) return *b;
    // Text and lists read as 0 through `real`, so even the text "true" gives false here.
    return real(key) != 0.0;
}

std::string LmeControlMap::text(const std::string& key) const {
    const ControlValue* v = find(key);
    if (auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
    return {};
}

const std::vector<std::string>& LmeModelStructure::defaultControlKeys() {
    static const std::vector<std::string> keys = {
        "maxIter", "msMaxIter", "tolerance",      "niterEM",    "msMaxEval", "msTol",
        "msScale", "msVerbose", "returnObject",   "gradHess",   "apVar",     "relStep",
        "minAbsParApVar", "nlmStepMax", "opt",    "optimMethod", "natural"};
    return keys;
}

const std::vector<ControlValue>& LmeModelStructure::defaultControlValues() {
    // Order and length must match the key table: the fourth value, 25, belongs to "niterEM".
    static const std::vector<ControlValue> values = {
        std::int64_t{50}, std::int64_t{50}, 0.001, std::int64_t{25}, std::int64_t{200}, 0.0001, 1.0, false,
        false,            true,             true,  6.055452284168465e-06, 0.05, 100.0,
        std::vector<std::string>{"nlminb", "optim"}, std::string("BFGS"), true};
    return values;
}

LmeModelStructure::LmeModelStructure()
    : controlKeys(defaultControlKeys()),
      controlValues(defaultControlValues()),
      lme_Control(controlKeys, controlValues) {}

std::optional<std::string> LmeModelStructure::getResponseFormula(const std::vector<std::string>& formula) {
    if (formula.size() != 3) {
        platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kTwoSidedFormula);
        return std::nullopt;
    }
    // The parts "~", "y", "x" give "~ y".
    return "~ " + formula[1];
}

}  // namespace norvatek
