// The mixed-effects frame: fixed and random formula texts turned into effect lists and a dataset with one
// column per interaction, and the interaction columns themselves.

#include <nlohmann/json.hpp>

#include <fmt/printf.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/text/UnicodeText.h"
#include "mixed/Lme.h"
#include "mixed/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

namespace {

constexpr const char* kIntercept = "Intercept";

// The text without its white space and line breaks.
std::string withoutWhiteSpace(const std::string& text) {
    // Works on code points rather than UTF-8 bytes, so that white space outside ASCII, such as the
    // no-break space, is dropped too. The step by `U16_LENGTH` keeps surrogate pairs whole.
    const icu::UnicodeString u = toUnicode(text);
    icu::UnicodeString kept;
    for (int32_t i = 0; i < u.length();) {
        const UChar32 c = u.char32At(i);
        if (!u_isUWhiteSpace(c)) kept.append(c);
        i += U16_LENGTH(c);
    }
    return toUtf8(kept);
}

// Cuts at each single character of `separators` and keeps empty pieces: "a++b" gives "a", "" and
// "b", and an empty text gives one empty piece. The callers rely on this, because the number of
// pieces shows whether a term has exactly two sides.
std::vector<std::string> split(const std::string& text, const std::string& separators) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (;;) {
        const auto at = text.find_first_of(separators, from);
        pieces.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return pieces;
        from = at + 1;
    }
}

// The alerts of one part of the frame.
struct PartTexts {
    // The form and name texts are printf patterns that `refuseTerm` fills with the offending term;
    // the titles are used as they are.
    const char *interactionTitle, *interactionForm, *interactionName, *nestingTitle, *nestingForm, *nestingName,
        *name;
};
constexpr PartTexts kFixedTexts = {mixedmsg::kFixedInteractionTitle, mixedmsg::kFixedInteractionForm,
                                   mixedmsg::kFixedInteractionName,  mixedmsg::kFixedNestingTitle,
                                   mixedmsg::kFixedNestingForm,      mixedmsg::kFixedNestingName,
                                   mixedmsg::kFixedName};
constexpr PartTexts kRandomTexts = {mixedmsg::kRandomInteractionTitle, mixedmsg::kRandomInteractionForm,
                                    mixedmsg::kRandomName,            mixedmsg::kRandomNestingTitle,
                                    mixedmsg::kRandomNestingForm,     mixedmsg::kRandomName,
                                    mixedmsg::kRandomName};

// The data's spelling of a name typed in any letter case ("Intercept" for the constant), if it has one.
struct Names {
    // The two lists run in parallel. The constant is added last and the search takes the first
    // match, so a data attribute spelled like it in any letter case wins, as does the earlier of
    // two attributes that differ only in case.
    std::vector<std::string> spelling, upper;
    explicit Names(const InstancesDataset& data) {
        for (long a = 0; a < data.numAttributes(); ++a) spelling.push_back(data.attributeIndex(a)->name());
        spelling.emplace_back(kIntercept);
        for (const auto& s : spelling) upper.push_back(upperCase(s));
    }
    std::optional<std::string> find(const std::string& typed) const {
        const std::string u = upperCase(typed);
        for (std::size_t k = 0; k < upper.size(); ++k)
            if (upper[k] == u) return spelling[k];
        return std::nullopt;
    }
};

// The return value carries nothing; callers use the comma operator to alert and return
// `std::nullopt` in one statement.
bool refuseTerm(const char* title, const char* form, const std::string& term) {
    platform::alert(title, fmt::sprintf(form, term));
    return false;
}

// Nominal or string: the interaction of two of them is a factor of their pairs of values.
bool categorical(const AttributeProperties& a) { return a.isNominal() || a.isString(); }
// Accepts null, so an interaction side that was not found simply counts as not numeric.
bool numeric(const std::shared_ptr<AttributeProperties>& a) { return a && a->type() == AttributeProperties::NUMERIC; }

}  // namespace

bool Lme::isNested(const InstancesDataset& data, const std::string& a, const std::string& b) {
    const auto A = data.attributeName(a);
    const auto B = data.attributeName(b);
    const long nA = A ? A->numValues() : 0;
    const long nB = B ? B->numValues() : 0;
    if (nA == nB) return false;
    if (!A) return true;  // no values at all: none occurs twice
    // Sorting brings equal values together, so one pass over neighbours finds a repeat: 0, 2, 1
    // has none and is nested, while 0, 1, 0 sorts to 0, 0, 1 and is not. Rows where A is missing
    // are left out and cannot count as a repeat.
    std::vector<double> values;
    for (const auto& row : data.enumerateInstances())
        if (!row->isMissing(A->index())) values.push_back(row->valueIndex(A->index()));
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) == values.end();
}

std::shared_ptr<InstancesDataset> Lme::mixedEffectsFrame(const std::shared_ptr<InstancesDataset>& data,
                                                         const std::optional<std::string>& fixed,
                                                         const std::optional<std::string>& random) {
    // Returns null without an alert here, unlike a refused term.
    if (!m_spec || !data) return nullptr;
    LmeModelStructure& spec = *m_spec;
    const Names names(*data);

    // One part of the frame: the effect list of a formula, or nothing after the alert of its first bad term.
    const auto parse = [&](const std::optional<std::string>& formula, const PartTexts& texts,
                           bool randomPart) -> std::optional<std::vector<std::string>> {
        // An absent formula means the constant alone, but an empty one does not: it yields one
        // empty term, which goes through the name lookup like any other.
        if (!formula) return std::vector<std::string>{kIntercept};
        std::vector<std::string> effects;
        for (const std::string& term : split(withoutWhiteSpace(*formula), "+")) {
            // The star is tested first, so "a*b/c" is read as an interaction of "a" and "b/c", not
            // as a nesting.
            if (term.find('*') != std::string::npos) {
                const auto pair = split(term, "*");
                if (pair.size() != 2) return refuseTerm(texts.interactionTitle, texts.interactionForm, term), std::nullopt;
                const auto a = names.find(pair[0]), b = names.find(pair[1]);
                if (!a || !b) return refuseTerm(mixedmsg::kSpecErrorTitle, texts.interactionName, term), std::nullopt;
                effects.push_back(*a + "*" + *b);
            } else if (term.find_first_of("|/") != std::string::npos) {
                const auto pair = split(term, "|/");
                if (pair.size() != 2) return refuseTerm(texts.nestingTitle, texts.nestingForm, term), std::nullopt;
                const auto a = names.find(pair[0]), b = names.find(pair[1]);
                if (!a || !b) return refuseTerm(mixedmsg::kSpecErrorTitle, texts.nestingName, term), std::nullopt;
                const bool nested = isNested(*data, *a, *b);
                // `makeNestedInteraction` keeps its second name and adds the product, so the
                // swapped arguments decide which main effect survives. For a nested a|b the fixed
                // part gets b, a*b and the random part gets a, b*a; when not nested, both get a,
                // b, a*b.
                const auto expanded = !nested        ? makeFactorialInteraction({*a, *b})
                                      : randomPart ? makeNestedInteraction({*b, *a})
                                                     : makeNestedInteraction({*a, *b});
                effects.insert(effects.end(), expanded.begin(), expanded.end());
            } else {
                const auto a = names.find(term);
                if (!a) return refuseTerm(mixedmsg::kSpecErrorTitle, texts.name, term), std::nullopt;
                effects.push_back(*a);
            }
        }
        return effects;
    };

    const auto fixedEffects = parse(fixed, kFixedTexts, false);
    if (!fixedEffects) return nullptr;
    // The fixed lists are stored before the random formula is read, so a refusal there returns
    // null with the fixed effects already replaced. A refused fixed formula changes neither.
    spec.fixed_Effects = makeTextList(*fixedEffects);
    if (!spec.regressorEffects) spec.regressorEffects = makeTextList();
    *spec.regressorEffects = *fixedEffects;
    const auto randomEffects = parse(random, kRandomTexts, true);
    if (!randomEffects) return nullptr;
    spec.random_Effects = makeTextList(*randomEffects);

    // Each interaction once, in the order the formulas name them.
    std::vector<std::string> interactions;
    // Texts are compared exactly, so A*B and B*A count as two interactions and get a column each.
    for (const auto* list : {&*fixedEffects, &*randomEffects})
        for (const auto& e : *list)
            if (e.find('*') != std::string::npos &&
                std::find(interactions.begin(), interactions.end(), e) == interactions.end())
                interactions.push_back(e);
    // Without interactions the caller gets the same dataset object back, not a copy, so later
    // changes to the result also reach `data`.
    return interactions.empty() ? data : createNewAttributes(*data, interactions);
}

std::shared_ptr<InstancesDataset> Lme::createNewAttributes(const InstancesDataset& data,
                                                           const std::vector<std::string>& texts) {
    struct Interaction {
        std::shared_ptr<AttributeProperties> A, B;
        bool categorical = false;
        double meanA = 0.0, meanB = 0.0;
    };
    AttributeList attributes;
    std::vector<Interaction> terms;
    for (const std::string& text : texts) {
        const auto star = text.find('*');
        Interaction t;
        t.A = data.attributeName(text.substr(0, star));
        t.B = star == std::string::npos ? nullptr : data.attributeName(text.substr(star + 1));
        std::shared_ptr<AttributeProperties> attribute;
        if (t.A && t.B && categorical(*t.A) && categorical(*t.B)) {
            t.categorical = true;
            std::vector<std::string> labels;
            // The second factor runs fastest, and the row loop below computes its codes in the
            // same order; change both together or values will point at the wrong labels.
            for (long i = 0; i < t.A->numValues(); ++i)
                for (long j = 0; j < t.B->numValues(); ++j) labels.push_back(t.A->value(i) + "_" + t.B->value(j));
            if (t.A->isString() || t.B->isString()) {
                attribute = AttributeProperties::string(text);
                for (const auto& label : labels) attribute->addStringValue(label);
            } else {
                attribute = AttributeProperties::nominal(text, labels);
            }
            attribute->setMetadata(t.A->getMetadata());
        } else {
            attribute = AttributeProperties::numeric(text);
            // The means are taken over the whole dataset once, before the rows are read, and serve
            // to centre a numeric side that is paired with a nominal one.
            if (numeric(t.A)) t.meanA = data.meanOrModeAttribute(*t.A);
            if (numeric(t.B)) t.meanB = data.meanOrModeAttribute(*t.B);
        }
        attributes.push_back(attribute);
        terms.push_back(std::move(t));
    }
    // The attributes are copied because they are renumbered next. `terms` still points at the
    // source attributes, whose indexes must go on naming the source columns when the rows are
    // read.
    for (long a = 0; a < data.numAttributes(); ++a) attributes.push_back(data.attributeIndex(a)->copy());
    for (long a = 0; a < static_cast<long>(attributes.size()); ++a) attributes[static_cast<std::size_t>(a)]->setIndex(a);
    auto out = InstancesDataset::create(data.relationName(), std::move(attributes), data.numInstances());
    const long k = static_cast<long>(terms.size());
    // The new columns stand in front, so the class moves right by their number: class index 4 with
    // two interactions becomes 6. A negative index means no class, and none is set.
    if (data.classIndex() >= 0) out->setClassIndex(data.classIndex() + k);

    for (const auto& row : data.enumerateInstances()) {
        std::vector<double> values;
        for (const auto& t : terms) {
            // A side that was not found, as for "Intercept" when the data has no such attribute,
            // reads as missing in every row.
            const double a = t.A ? row->valueIndex(t.A->index()) : Instance::MISSING_VALUE;
            const double b = t.B ? row->valueIndex(t.B->index()) : Instance::MISSING_VALUE;
            if (t.categorical) {
                // A missing factor value gives a missing interaction value.
                const bool missing = Instance::isMissingValue(a) || Instance::isMissingValue(b);
                // The code is the position of the pair's label. With three values in B, a = 1 and
                // b = 2 give 1 * 3 + 2 = 5, the last of six labels when A has two values.
                values.push_back(missing ? Instance::MISSING_VALUE
                                         : a * static_cast<double>(t.B->numValues()) + b);
            } else if (numeric(t.A) && t.B && t.B->isNominal()) {
                // The centred number is multiplied by the nominal value's index. With a mean of
                // 10, a = 12 gives 2 for index 1 and 0 for index 0.
                values.push_back((a - t.meanA) * b);
            } else if (t.A && t.A->isNominal() && numeric(t.B)) {
                values.push_back(a * (b - t.meanB));
            } else {
                // Two numeric sides are multiplied as they are, without centring.
                values.push_back(a * b);
            }
        }
        // The source values follow the interaction values, matching the attribute order built
        // above; the row keeps its weight.
        for (long a = 0; a < data.numAttributes(); ++a) values.push_back(row->valueIndex(a));
        out->addOwned(Instance::make(row->weight(), std::move(values)));
    }
    return out;
}

}  // namespace norvatek
