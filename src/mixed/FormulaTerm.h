#pragma once
// A term of a model formula as a tree: a name (a text, or a list of one text), the number 1 that stands
// for a name substituted away, or a compound term, a list whose first element is its operator ("~", "+",
// "*", "|", "/", "(" ...) and whose further elements are its operands.

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace norvatek {

struct FormulaTerm {
    using List = std::vector<FormulaTerm>;
    std::variant<std::string, double, List> value;

    FormulaTerm(std::string text) : value(std::move(text)) {}
    FormulaTerm(const char* text) : value(std::string(text)) {}
    FormulaTerm(double number) : value(number) {}
    FormulaTerm(List elements) : value(std::move(elements)) {}
    // A name given as a list of one text.
    static FormulaTerm name(std::string text) { return FormulaTerm(List{FormulaTerm(std::move(text))}); }

    bool isText() const { return std::holds_alternative<std::string>(value); }
    bool isList() const { return std::holds_alternative<List>(value); }
    const std::string& text() const { return std::get<std::string>(value); }
    const List& list() const { return std::get<List>(value); }
    // The operator of a compound term (its first element when that is a text), else empty.
    std::string op() const {
        return isList() && !list().empty() && list().front().isText() ? list().front().text() : std::string();
    }
    bool operator==(const FormulaTerm&) const = default;
};

}  // namespace norvatek
