#include "text/LovinsStemmer.h"

#include "platform/Text.h"
#include "text/Messages.h"
#include "text/TextUnits.h"

#include <unicode/utf16.h>

#include <array>
#include <unordered_map>

namespace norvatek {

namespace {

using Word = std::u16string_view;

// The condition an ending's stem must meet for the ending to be removed.
enum Condition { A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, AA, BB, CC };

struct Ending {
    const char16_t* text;
    Condition condition;
};

// 294 endings, by length from 11 units down to 1.
constexpr Ending kEndings[] = {
    {u"arizability", A}, {u"alistically", B}, {u"izationally", B},
    {u"antialness", A}, {u"arisations", A}, {u"arizations", A}, {u"entialness", A},
    {u"antaneous", A}, {u"antiality", A}, {u"arisation", A}, {u"arization", A}, {u"ativeness", A},
    {u"entations", A}, {u"entiality", A}, {u"entialize", A}, {u"entiation", A}, {u"ionalness", A},
    {u"istically", A}, {u"itousness", A}, {u"izability", A}, {u"izational", A}, {u"ationally", B},
    {u"allically", C}, {u"eableness", E},
    {u"ableness", A}, {u"arizable", A}, {u"entation", A}, {u"entially", A}, {u"eousness", A},
    {u"ibleness", A}, {u"icalness", A}, {u"ionalism", A}, {u"ionality", A}, {u"ionalize", A},
    {u"iousness", A}, {u"izations", A}, {u"lessness", A},
    {u"ability", A}, {u"aically", A}, {u"alities", A}, {u"aristic", A}, {u"arizing", A},
    {u"ateness", A}, {u"atingly", A}, {u"atively", A}, {u"ativism", A}, {u"encible", A},
    {u"entally", A}, {u"entials", A}, {u"entiate", A}, {u"entness", A}, {u"fulness", A},
    {u"ibility", A}, {u"icalism", A}, {u"icalist", A}, {u"icality", A}, {u"icalize", A},
    {u"icianry", A}, {u"ination", A}, {u"ingness", A}, {u"ionally", A}, {u"isation", A},
    {u"ishness", A}, {u"istical", A}, {u"iteness", A}, {u"iveness", A}, {u"ivistic", A},
    {u"ivities", A}, {u"izement", A}, {u"oidally", A}, {u"ousness", A}, {u"alistic", B},
    {u"ational", B}, {u"ariness", E}, {u"elihood", E}, {u"ization", F}, {u"ication", G},
    
    {u"aceous", A}, {u"alness", A}, {u"ancial", A}, {u"ancies", A}, {u"ariser", A},
    {u"arized", A}, {u"arizer", A}, {u"atable", A}, {u"atives", A}, {u"efully", A},
    {u"encies", A}, {u"encing", A}, {u"ential", A}, {u"entist", A}, {u"eously", A},
    {u"ialist", A}, {u"iality", A}, {u"ialize", A}, {u"ically", A}, {u"icance", A},
    {u"icians", A}, {u"icists", A}, {u"ifully", A}, {u"ionals", A}, {u"ioning", A},
    {u"ionist", A}, {u"iously", A}, {u"istics", A}, {u"lessly", A}, {u"nesses", A},
    {u"oidism", A}, {u"acious", B}, {u"ancing", B}, {u"ations", B}, {u"enting", C},
    {u"ionate", D}, {u"izable", E}, {u"action", G}, {u"eature", Z},
    {u"acies", A}, {u"acity", A}, {u"aical", A}, {u"alist", A}, {u"ality", A},
    {u"alize", A}, {u"arial", A}, {u"aries", A}, {u"arily", A}, {u"arize", A},
    {u"aroid", A}, {u"ately", A}, {u"ative", A}, {u"ators", A}, {u"atory", A},
    {u"ehood", A}, {u"eless", A}, {u"elily", A}, {u"ement", A}, {u"enced", A},
    {u"ences", A}, {u"ental", A}, {u"ently", A}, {u"fully", A}, {u"ially", A},
    {u"icant", A}, {u"ician", A}, {u"icide", A}, {u"icism", A}, {u"icist", A},
    {u"icity", A}, {u"iedly", A}, {u"ihood", A}, {u"inate", A}, {u"iness", A},
    {u"ional", A}, {u"ioned", A}, {u"ished", A}, {u"istic", A}, {u"ities", A},
    {u"itous", A}, {u"ively", A}, {u"ivity", A}, {u"oidal", A}, {u"oides", A},
    {u"otide", A}, {u"ously", A}, {u"aging", B}, {u"alism", B}, {u"anced", B},
    {u"ances", B}, {u"arity", B}, {u"ation", B}, {u"ingly", B}, {u"antic", C},
    {u"ented", C}, {u"ature", E}, {u"eness", E}, {u"ening", E}, {u"izers", F},
    {u"izing", F}, {u"ating", I}, {u"idine", I}, {u"inism", J}, {u"early", Y},
    {u"allic", BB}, {u"inity", CC},
    {u"able", A}, {u"ably", A}, {u"aric", A}, {u"ates", A}, {u"ator", A},
    {u"eful", A}, {u"eity", A}, {u"ence", A}, {u"ency", A}, {u"eous", A},
    {u"hood", A}, {u"ials", A}, {u"ians", A}, {u"ible", A}, {u"ibly", A},
    {u"ical", A}, {u"iers", A}, {u"iful", A}, {u"ious", A}, {u"ists", A},
    {u"less", A}, {u"lily", A}, {u"ness", A}, {u"ogen", A}, {u"ward", A},
    {u"wise", A}, {u"yish", A}, {u"ages", B}, {u"ally", B}, {u"ance", B},
    {u"ancy", B}, {u"ants", B}, {u"atic", B}, {u"ions", B}, {u"isms", B},
    {u"ying", B}, {u"edly", E}, {u"ened", E}, {u"enly", E}, {u"ized", F},
    {u"izer", F}, {u"itic", H}, {u"ated", I}, {u"arly", K}, {u"ides", L},
    {u"ines", M}, {u"ings", N}, {u"ealy", Y},
    {u"acy", A}, {u"aic", A}, {u"ata", A}, {u"ate", A}, {u"ese", A},
    {u"ful", A}, {u"ial", A}, {u"ian", A}, {u"ics", A}, {u"ied", A},
    {u"ier", A}, {u"ily", A}, {u"ist", A}, {u"ity", A}, {u"ium", A},
    {u"ive", A}, {u"oid", A}, {u"ous", A}, {u"age", B}, {u"ant", B},
    {u"ism", B}, {u"ent", C}, {u"ish", C}, {u"ely", E}, {u"ene", E},
    {u"ery", E}, {u"ary", F}, {u"ize", F}, {u"ide", L}, {u"ine", M},
    {u"ing", N}, {u"ars", O}, {u"ies", P}, {u"ion", Q}, {u"one", R},
    {u"eal", Y}, {u"ear", Y}, {u"ite", AA}, {u"als", BB},
    {u"'s", A}, {u"ae", A}, {u"ia", A}, {u"ic", A}, {u"is", A},
    {u"s'", A}, {u"as", B}, {u"ly", B}, {u"ed", E}, {u"es", E},
    {u"en", F}, {u"yl", R}, {u"on", S}, {u"or", T}, {u"um", U},
    {u"us", V}, {u"ar", X}, {u"al", BB},
    {u"a", A}, {u"e", A}, {u"i", A}, {u"o", A}, {u"y", B},
    {u"s", W},
};

// The endings of each length (index = length), each mapped to its condition.
const std::array<std::unordered_map<std::u16string_view, Condition>, 12>& endingTables() {
    static const auto tables = [] {
        std::array<std::unordered_map<std::u16string_view, Condition>, 12> t;
        for (const auto& e : kEndings) {
            const std::u16string_view text(e.text);
            t[text.size()].emplace(text, e.condition);
        }
        return t;
    }();
    return tables;
}

bool endsIn(Word s, Word tail) {
    return s.ends_with(tail);
}

bool endsInAny(Word s, std::initializer_list<Word> tails) {
    for (auto t : tails)
        if (s.ends_with(t)) return true;
    return false;
}

// The unit n places from the end (1 = the last); 0 when the word is shorter.
char16_t fromEnd(Word s, std::size_t n) {
    return s.size() >= n ? s[s.size() - n] : 0;
}

bool holds(Condition condition, Word stem) {
    const std::size_t length = stem.size();
    switch (condition) {
        case A: return true;
        case B: return length >= 3;
        case C: return length >= 4;
        case D: return length >= 5;
        case E: return !endsIn(stem, u"e");
        case F: return length >= 3 && !endsIn(stem, u"e");
        case G: return length >= 3 && endsIn(stem, u"f");
        case H: return endsInAny(stem, {u"t", u"ll"});
        case I: return !endsInAny(stem, {u"o", u"e"});
        case J: return !endsInAny(stem, {u"a", u"e"});
        case K:
            return length >= 3 && (endsInAny(stem, {u"l", u"i"}) || (endsIn(stem, u"e") && fromEnd(stem, 3) == u'u'));
        case L:
            return !endsInAny(stem, {u"u", u"x"}) && (!endsIn(stem, u"s") || fromEnd(stem, 2) == u'o');
        case M: return !endsInAny(stem, {u"a", u"c", u"e", u"m"});
        case N: return length >= 4 || (length == 3 && stem[0] != u's');
        case O: return endsInAny(stem, {u"l", u"i"});
        case P: return !endsIn(stem, u"c");
        case Q: return length >= 3 && !endsInAny(stem, {u"l", u"n"});
        case R: return endsInAny(stem, {u"n", u"r"});
        case S: return endsIn(stem, u"dr") || (endsIn(stem, u"t") && fromEnd(stem, 2) != u't');
        case T: return endsIn(stem, u"s") || (endsIn(stem, u"t") && fromEnd(stem, 2) != u'o');
        case U: return endsInAny(stem, {u"l", u"m", u"n", u"r"});
        case V: return endsIn(stem, u"c");
        case W: return !endsInAny(stem, {u"s", u"u"});
        case X:
            return endsInAny(stem, {u"l", u"i"}) || (length >= 3 && endsIn(stem, u"e") && fromEnd(stem, 3) == u'u');
        case Y: return endsIn(stem, u"in");
        case Z: return !endsIn(stem, u"f");
        case AA: return endsInAny(stem, {u"d", u"f", u"ph", u"th", u"l", u"er", u"or", u"es", u"t"});
        case BB: return length >= 3 && !endsInAny(stem, {u"met", u"ryst"});
        case CC: return endsIn(stem, u"l");
    }
    return false;
}

// "p to q unless one of `unlessBefore` stands just before p".
struct Recoding {
    Word from;
    Word to;
    Word unlessBefore;
};

constexpr Recoding kRecodings[] = {
    {u"iev", u"ief", u""},   {u"uct", u"uc", u""},   {u"umpt", u"um", u""},   {u"rpt", u"rp", u""},
    {u"urs", u"ur", u""},    {u"istr", u"ister", u""}, {u"metr", u"meter", u""}, {u"olv", u"olut", u""},
    {u"ul", u"l", u"aio"},   {u"bex", u"bic", u""},  {u"dex", u"dic", u""},   {u"pex", u"pic", u""},
    {u"tex", u"tic", u""},   {u"ax", u"ac", u""},    {u"ex", u"ec", u""},     {u"ix", u"ic", u""},
    {u"lux", u"luc", u""},   {u"uad", u"uas", u""},  {u"vad", u"vas", u""},   {u"cid", u"cis", u""},
    {u"lid", u"lis", u""},   {u"erid", u"eris", u""}, {u"pand", u"pans", u""}, {u"end", u"ens", u"s"},
    {u"ond", u"ons", u""},   {u"lud", u"lus", u""},  {u"rud", u"rus", u""},   {u"her", u"hes", u"pt"},
    {u"mit", u"mis", u""},   {u"end", u"ens", u"m"}, {u"ert", u"ers", u""},   {u"et", u"es", u"n"},
    {u"yt", u"ys", u""},     {u"yz", u"ys", u""},
};

// A word a pass of the stemmer rewrites in place. Each step of a pass (an ending removed, the blanks at
// either end trimmed, a doubled letter undoubled, a recoding) changes only the word from some position on,
// and what it is about to overwrite is kept aside first: whether the pass changed the word is then told
// from that end alone. A pass costs the length of the end it touches, so that stemming a word again and
// again until it stops changing is linear in its length, not quadratic.
class WordInPlace {
public:
    explicit WordInPlace(std::u16string& word) : m_word(word), m_length(word.size()), m_from(word.size()) {}

    Word view() const { return m_word; }
    // The word, to be changed from position `at` on only.
    std::u16string& changeFrom(std::size_t at) {
        if (at < m_from) {
            m_before.insert(0, m_word, at, m_from - at);
            m_from = at;
        }
        return m_word;
    }
    bool changed() const { return m_word.size() != m_length || view().substr(m_from) != Word(m_before); }

private:
    std::u16string& m_word;
    std::size_t m_length;     // the word's length before the pass
    std::size_t m_from;       // the word is as it was before this position
    std::u16string m_before;  // what stood from m_from on before the pass
};

// The longest ending whose condition holds for the rest of the word removed (a stem keeps at least two
// units), or nothing.
void removeEndingOf(WordInPlace& word) {
    const auto& tables = endingTables();
    const Word text = word.view();
    const std::size_t length = text.size();
    for (std::size_t k = 11; k >= 1; --k) {
        if (length < k + 2) continue;
        const auto hit = tables[k].find(text.substr(length - k));
        if (hit == tables[k].end()) continue;
        if (holds(hit->second, text.substr(0, length - k))) {
            word.changeFrom(length - k).resize(length - k);
            return;
        }
    }
}

// White space trimmed, a doubled final letter undoubled, then the recoding rules in order.
void recodeEndingOf(WordInPlace& word) {
    const CharacterSet& blanks = whitespaceAndNewlineSet();
    std::size_t end = word.view().size();
    while (end > 0 && blanks.contains(word.view()[end - 1])) --end;
    if (end < word.view().size()) word.changeFrom(end).resize(end);
    std::size_t start = 0;
    while (start < end && blanks.contains(word.view()[start])) ++start;
    if (start > 0) word.changeFrom(0).erase(0, start);

    static constexpr Word kDoubled = u"bdglmnprst";
    const std::size_t n = word.view().size();
    if (n >= 2 && word.view()[n - 1] == word.view()[n - 2] && kDoubled.find(word.view()[n - 1]) != Word::npos)
        word.changeFrom(n - 1).pop_back();
    for (const auto& rule : kRecodings) {
        const Word text = word.view();
        if (!text.ends_with(rule.from)) continue;
        const std::size_t at = text.size() - rule.from.size();
        if (at > 0 && rule.unlessBefore.find(text[at - 1]) != Word::npos) continue;
        word.changeFrom(at).replace(at, rule.from.size(), rule.to);
    }
}

// One pass over a lower-cased word of three units or more: an ending removed, then the end recoded.
void stemPass(WordInPlace& word) {
    removeEndingOf(word);
    recodeEndingOf(word);
}

}  // namespace

std::u16string LovinsStemmer::removeEnding(std::u16string word) {
    WordInPlace inPlace(word);
    removeEndingOf(inPlace);
    return word;
}

std::u16string LovinsStemmer::recodeEnding(std::u16string_view text) {
    std::u16string word(text);
    WordInPlace inPlace(word);
    recodeEndingOf(inPlace);
    return word;
}

std::u16string LovinsStemmer::stemUnits(std::u16string_view word) const {
    std::u16string lower = lowerCaseUnits(word);
    if (word.size() < 3) return lower;
    WordInPlace inPlace(lower);
    stemPass(inPlace);
    return lower;
}

std::optional<std::string> LovinsStemmer::globalInfo() const {
    return platform::stringWithFormat(textmsg::kLovinsStemmerInfo, getTechnicalInformation());
}

std::string LovinsStemmer::getTechnicalInformation() const {
    return textmsg::kLovinsTechnicalInformation;
}

std::string LovinsStemmer::stemString(std::string_view text) const {
    const std::u16string units = toUnits(text);
    std::u16string result;
    std::size_t runStart = 0;
    bool inRun = false;
    for (std::size_t i = 0; i < units.size();) {
        char32_t c = units[i];
        std::size_t width = 1;
        if (U16_IS_LEAD(units[i]) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1])) {
            c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(units[i], units[i + 1]));
            width = 2;
        }
        if (isAlphaNumeric(c) || (inRun && c == U'\'')) {
            if (!inRun) runStart = i;
            inRun = true;
        } else {
            if (inRun) result += stemUnits(std::u16string_view(units).substr(runStart, i - runStart));
            inRun = false;
            result.append(units, i, width);
        }
        i += width;
    }
    if (inRun) result += stemUnits(std::u16string_view(units).substr(runStart));
    return fromUnits(result);
}

std::u16string IteratedLovinsStemmer::stemUnits(std::u16string_view word) const {
    if (word.size() <= 2) return std::u16string(word);
    std::u16string current = LovinsStemmer::stemUnits(word);
    if (current == word) return current;
    // The word is lower-case now, and the case mapping leaves lower-case text as it is: every later pass
    // is the ending and the recoding alone, made in place, until one changes nothing or leaves fewer than
    // three units (which the plain stemmer only lower-cases).
    while (current.size() >= 3) {
        WordInPlace inPlace(current);
        stemPass(inPlace);
        if (!inPlace.changed()) break;
    }
    return current;
}

std::optional<std::string> IteratedLovinsStemmer::globalInfo() const {
    return platform::stringWithFormat(textmsg::kIteratedLovinsStemmerInfo, getTechnicalInformation());
}

}  // namespace norvatek
