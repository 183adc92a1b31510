#pragma once
// The description of one model to be fitted: its name, response, effect lists, variables with special
// roles, the options of the econometric and generalized linear models, the switches and starting values of
// the mixed-model fit, and the keyed control settings of the iterative fits. The windows fill it and hand
// it to `Lme`; the runs read it and rewrite some fields (the command word, the filtered effect lists).
//
// Lists the runs rewrite in place are shared (`TextList`): the record keeps the caller's list object, so
// a caller holding the same list sees the change. An absent list (null) is not the same as an empty one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

using TextList = std::shared_ptr<std::vector<std::string>>;

inline TextList makeTextList(std::vector<std::string> names = {}) {
    return std::make_shared<std::vector<std::string>>(std::move(names));
}

// One control value: an integer, a real, a flag, a text or a list of texts.
using ControlValue = std::variant<std::int64_t, double, bool, std::string, std::vector<std::string>>;

// Keyed control settings in insertion order. Reads follow the rules the runs rely on: an absent key reads
// 0 (false, empty text), an integer read of a real truncates toward zero, a flag read of a number is true
// when the number is not zero.
class LmeControlMap {
public:
    LmeControlMap() = default;
    LmeControlMap(const std::vector<std::string>& keys, const std::vector<ControlValue>& values);

    void set(const std::string& key, ControlValue value);
    bool contains(const std::string& key) const { return find(key) != nullptr; }
    const ControlValue* find(const std::string& key) const;
    std::size_t size() const { return m_entries.size(); }
    const std::vector<std::pair<std::string, ControlValue>>& entries() const { return m_entries; }

    std::int64_t integer(const std::string& key) const;
    double real(const std::string& key) const;
    bool flag(const std::string& key) const;
    std::string text(const std::string& key) const;

private:
    std::vector<std::pair<std::string, ControlValue>> m_entries;
};

class LmeModelStructure {
public:
    LmeModelStructure();

    // The 17 control keys and their defaults, in table order.
    static const std::vector<std::string>& defaultControlKeys();
    static const std::vector<ControlValue>& defaultControlValues();

    // "~ " followed by the left-hand side of a two-sided formula (operator, left side, right side, each
    // rendered as text); any other length alerts and gives nothing.
    static std::optional<std::string> getResponseFormula(const std::vector<std::string>& formula);

    // Control settings.
    std::vector<std::string> controlKeys;
    std::vector<ControlValue> controlValues;
    LmeControlMap lme_Control;

    // Model description.
    std::optional<std::string> m_Model;
    std::string response;
    TextList fixed_Effects = makeTextList();
    TextList random_Effects = makeTextList();
    TextList grouping_Effects = makeTextList();
    TextList regressorEffects;
    TextList weightEffects;
    std::string correlationStructure;
    std::string weights;
    std::vector<double> subset;  // row numbers, each holding an integer value
    std::string method;
    std::optional<std::string> estimationMethod;
    std::optional<std::string> algorithm;
    std::optional<std::string> family;
    std::optional<std::string> link;
    std::optional<std::string> denominator;
    std::optional<std::string> censor;
    std::int64_t smoothSpline = 0;
    bool intercept = false;
    std::optional<std::string> offsetVariable;
    std::optional<std::string> upperDependentVariable = std::string();
    std::optional<std::string> lowerDependentVariable = std::string();
    std::optional<double> upperValue, lowerValue;
    std::string countModel;
    std::optional<double> desiredQuantile;
    std::optional<double> polynomialOrder;
    TextList m_Labels;
    bool na_Action = false;
    bool keep_Data = false;
    LmeControlMap control;
    std::vector<std::string> contrasts;
    std::optional<std::vector<std::string>> dimsNames, dimsDefaults, devNames;

    // Switches and starting values of the mixed-model fit.
    bool m_nr = false;
    bool m_Betaj = true;
    bool m_Bjob = true;
    bool m_Sjob = false;
    std::int64_t trace = 9;
    std::optional<Matrix> m_Varb;
    std::optional<double> sigsqr;
};

}  // namespace norvatek
