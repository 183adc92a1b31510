// Formula terms of the front end: bar (random-effect) and slash (nesting) terms found, removed or rewritten,
// names substituted, and the interaction expanders on lists of effect names.

#include <fmt/format.h>

#include <algorithm>

#include "mixed/Lme.h"
#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

namespace {

using List = FormulaTerm::List;

// Looks at the term's own elements only, the operator included. A bar inside a nested list, as in
// the parenthesised (1 | g), is therefore not seen by `nobars`, nor a nested slash by
// `slashTerms`.
bool holdsText(const FormulaTerm& term, const char* text) {
    if (!term.isList()) return false;
    for (const auto& e : term.list())
        if (e.isText() && e.text() == text) return true;
    return false;
}

std::string interaction(const std::string& a, const std::string& b) { return fmt::format("{}*{}", a, b); }

}  // namespace

// Descends through parentheses and one-operand terms until it meets a bar. For y + (1 | g), held
// as [+, y, [(, [|, 1, g]]], the operand y gives nothing and the other gives its bar term, so the
// result is the one-element list [[|, 1, g]].
std::optional<FormulaTerm> Lme::findbars(const FormulaTerm& term) {
    // A name has no bar in it.
    if (!term.isList() || term.list().size() < 2) return std::nullopt;
    const List& t = term.list();
    if (term.op() == "(") return findbars(t[1]);
    if (term.op() == "|") return term;
    if (t.size() == 2) return findbars(t[1]);
    // With two operands the answer is a list even when neither holds a bar. It is then empty, so a
    // result that is present does not by itself mean a bar was found.
    List found;
    for (std::size_t k = 1; k <= 2; ++k)
        if (auto bar = findbars(t[k])) found.push_back(std::move(*bar));
    return FormulaTerm(std::move(found));
}

std::optional<FormulaTerm> Lme::nobars(const FormulaTerm& term) {
    if (!holdsText(term, "|")) return term;
    if (term.op() == "|") return std::nullopt;
    // "|" among the operands: the term without them.
    List kept;
    for (const auto& e : term.list())
        if (!(e.isText() && e.text() == "|")) kept.push_back(e);
    return FormulaTerm(std::move(kept));
}

// Rewrites a copy from the top down. A refusal in an operand travels up as nothing without a
// further alert, so one bad term gives one alert.
std::optional<FormulaTerm> Lme::subbars(const FormulaTerm& term) {
    if (term.isText()) return term;
    if (!term.isList() || term.list().size() < 2) {
        platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kFixedEffectsFormula);
        return std::nullopt;
    }
    List copy = term.list();
    // A bar with a single operand keeps its operator; its operand is still rewritten below.
    if (copy.size() > 2 && term.op() == "|") copy[0] = FormulaTerm("+");
    for (std::size_t k = 1; k < copy.size(); ++k) {
        auto sub = subbars(copy[k]);
        if (!sub) return std::nullopt;
        copy[k] = std::move(*sub);
    }
    return FormulaTerm(std::move(copy));
}

std::optional<FormulaTerm> Lme::subnms(const FormulaTerm& term, const std::vector<std::string>& nlist) {
    // A bare text comes back unchanged even when it is listed; only the one-element list form of a
    // name is substituted.
    if (!term.isList()) return term;
    const List& t = term.list();
    if (t.empty()) {
        platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kFixedEffectsFormula);
        return std::nullopt;
    }
    // The substituted name stays a one-element list, so the shape of the term is kept: with g
    // listed, [+, [x], [g]] becomes [+, [x], [1]].
    if (t.size() == 1) {
        if (t[0].isText() && std::find(nlist.begin(), nlist.end(), t[0].text()) != nlist.end())
            return FormulaTerm(List{FormulaTerm(1.0)});
        return term;
    }
    List copy = t;
    for (std::size_t k = 1; k < copy.size(); ++k) {
        auto sub = subnms(copy[k], nlist);
        if (!sub) return std::nullopt;
        copy[k] = std::move(*sub);
    }
    return FormulaTerm(std::move(copy));
}

std::optional<FormulaTerm> Lme::slashTerms(const FormulaTerm& term) {
    if (!holdsText(term, "/")) return term;
    if (term.op() == "/") {
        platform::alert(mixedmsg::kSpecErrorTitle, mixedmsg::kUnparseableGrouping);
        return std::nullopt;
    }
    const List& t = term.list();
    List sides;
    auto first = t.size() > 1 ? slashTerms(t[1]) : std::nullopt;
    // A refused first side gives an empty list, while a refused second side leaves the first alone
    // in the result.
    if (!first) return FormulaTerm(List{});
    sides.push_back(std::move(*first));
    if (t.size() > 2)
        if (auto second = slashTerms(t[2])) sides.push_back(std::move(*second));
    return FormulaTerm(std::move(sides));
}

std::vector<std::string> Lme::makeInteraction(const std::vector<std::string>& p) {
    if (p.size() < 2) return p;
    return {p[0], interaction(p[0], p[1])};
}

std::vector<std::string> Lme::makeNestedInteraction(const std::vector<std::string>& p) {
    if (p.size() < 2) return p;
    return {p[1], interaction(p[0], p[1])};
}

std::vector<std::string> Lme::makeFactorialInteraction(const std::vector<std::string>& p) {
    if (p.size() < 2) return p;
    return {p[0], p[1], interaction(p[0], p[1])};
}

std::vector<std::string> Lme::expandSlash(const std::vector<std::string>& s) {
    std::vector<std::string> out;
    for (const std::string& text : s) {
        std::vector<std::string> pieces;
        std::size_t from = 0;
        for (;;) {
            const auto at = text.find('/', from);
            pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
        // Only the first two pieces count: "A/B/C" gives A and A*B. Repeats across texts stay, so
        // "A/B" and "A/C" give A, A*B, A, A*C.
        for (auto& piece : makeInteraction(pieces)) out.push_back(std::move(piece));
    }
    return out;
}

}  // namespace norvatek
