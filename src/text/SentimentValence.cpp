/*
 * Scores the mood of a text by rules over a word lexicon that is read from a property list and
 * shared between scorers through a cache keyed by path. A scorer takes its lexicon when
 * constructed; make_lex_dict then fills the set that decides which neighbouring words may act as
 * modifiers, so it belongs before the first scoring. Scoring cuts the text into tokens, gives each
 * one a valence from its context, shifts weight around a "but", adds punctuation emphasis, and
 * formats the proportions and the compound score. Along the way the scored words are recorded in
 * the inherited statistics.
 */
#include "text/SentimentValence.h"

#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/PropertyList.h"
#include "platform/Resources.h"
#include "text/TextUnits.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace norvatek {
namespace {

constexpr double kIncrement = 0.293;  // a preceding intensifier; its negative for a dampener
constexpr double kCapitalsIncrement = 0.733;
// Reverses a valence and weakens it: 2 becomes -1.48.
constexpr double kNegationFactor = -0.74;
constexpr double kExclamationIncrement = 0.292;
// Sets how fast the compound score approaches 1 or -1: a sum of 4 gives 4 / sqrt(16 + 15), about
// 0.718.
constexpr double kAlpha = 15;

const std::vector<std::u16string> kPunctuation = {u".",   u"!",   u"?",   u",",    u";",   u":",
                                                  u"-",   u"'",   u"\"",  u"!!",   u"!!!", u"??",
                                                  u"???", u"?!?", u"!?!", u"?!?!", u"!?!?"};

// Words are compared with these entries exactly, case included, and forms with and without the
// apostrophe are separate entries.
const std::vector<std::string> kNegations = {
    "aint",     "arent",    "cannot",    "cant",    "couldnt", "darent",   "didnt",   "doesnt", "ain't",
    "aren't",   "can't",    "couldn't",  "daren't", "didn't",  "doesn't",  "dont",    "hadnt",  "hasnt",
    "havent",   "isnt",     "mightnt",   "mustnt",  "neither", "don't",    "hadn't",  "hasn't", "haven't",
    "isn't",    "mightn't", "mustn't",   "neednt",  "needn't", "never",    "none",    "nope",   "nor",
    "not",      "nothing",  "nowhere",   "oughtnt", "shant",   "shouldnt", "uhuh",    "wasnt",  "werent",
    "oughtn't", "shan't",   "shouldn't", "uh-uh",   "wasn't",  "weren't",  "without", "wont",   "wouldnt",
    "won't",    "wouldn't", "rarely",    "seldom",  "despite"};

// Tokens are looked up here in lower case. A token in this set modifies the words after it and
// scores 0 itself, even if the lexicon lists it.
const std::unordered_set<std::string> kIntensifiers = {
    "absolutely",   "amazingly",     "awfully",    "completely", "considerably", "decidedly",
    "deeply",       "effing",        "enormously", "entirely",   "especially",   "exceptionally",
    "extremely",    "fabulously",    "flipping",   "flippin",    "fricking",     "frickin",
    "frigging",     "friggin",       "fully",      "fucking",    "greatly",      "hella",
    "highly",       "hugely",        "incredibly", "intensely",  "majorly",      "more",
    "most",         "particularly",  "purely",     "quite",      "really",       "remarkably",
    "so",           "substantially", "thoroughly", "totally",    "tremendously", "uber",
    "unbelievably", "unusually",     "utterly",    "very"};

// The four entries with a space never equal one token: they act as two-word dampeners only.
const std::unordered_set<std::string> kDampeners = {
    "almost",   "barely",   "hardly",  "just enough", "kind of",      "kinda",  "kindof",
    "kind-of",  "less",     "little",  "marginally",  "occasionally", "partly", "scarcely",
    "slightly", "somewhat", "sort of", "sorta",       "sortof",       "sort-of"};

// Keys are matched against tokens joined by single spaces in their original case, over at most
// three tokens. The value replaces the valence worked out so far instead of adding to it.
const std::unordered_map<std::string, double> kIdioms = {
    {"the shit", 3},          {"the bomb", 3},         {"bad ass", 1.5},      {"yeah right", -2},
    {"cut the mustard", 2},   {"kiss of death", -1.5}, {"hand to mouth", -2}, {"back handed", -2},
    {"blow smoke", -2},       {"blowing smoke", -2},   {"upper hand", 1},     {"break a leg", 2},
    {"cooking with gas", 2},  {"in the black", 2},     {"in the red", -2},    {"on the ball", 2},
    {"under the weather", -2}};

const std::unordered_set<std::string>& negationSet() {
    static const std::unordered_set<std::string> set(kNegations.begin(), kNegations.end());
    return set;
}

// ---- The lexicon, read once per file ---------------------------------------------------------------------

struct LexiconSource {
    std::optional<std::string> file;
    // Keyed by path, so switching between files does not read one again, and a file edited on disk
    // is not picked up while its entry is here.
    std::map<std::string, std::shared_ptr<const SentimentValence::Lexicon>> loaded;
};

LexiconSource& lexiconSource() {
    static LexiconSource source;
    return source;
}

// Accepts the valence as a number or as numeric text. An entry of any other shape yields 0 but
// still counts as a known token.
float valenceOfEntry(const nlohmann::ordered_json& entry) {
    if (!entry.is_object() || !entry.contains("sentiment")) return 0.0f;
    const auto& value = entry["sentiment"];
    if (value.is_number()) return static_cast<float>(value.get<double>());
    if (value.is_string())
        return static_cast<float>(platform::readNumber(value.get<std::string>()).value_or(0.0));
    return 0.0f;
}

// Returns null when there is no path, when reading throws or when the content is not a dictionary.
// These failures are not cached, so the next scorer built tries again.
std::shared_ptr<const SentimentValence::Lexicon> loadLexicon() {
    auto& source = lexiconSource();
    const auto path = source.file ? source.file : platform::resourcePath("Lexicons", "plist");
    if (!path) return nullptr;
    if (const auto it = source.loaded.find(*path); it != source.loaded.end()) return it->second;
    auto lexicon = std::make_shared<SentimentValence::Lexicon>();
    try {
        lexicon->dictionary = readPropertyList(*path);
    } catch (const std::exception& e) {
        platform::logWarning("The valence lexicon could not be read: {}", e.what());
        return nullptr;
    }
    if (!lexicon->dictionary.is_object()) {
        platform::logWarning("The valence lexicon {} is no dictionary", *path);
        return nullptr;
    }
    // The keys are kept as written, while the scorer looks tokens up in lower case, so a custom
    // lexicon needs lower-case keys.
    for (const auto& [token, entry] : lexicon->dictionary.items())
        lexicon->valence[token] = valenceOfEntry(entry);
    source.loaded[*path] = lexicon;
    return lexicon;
}

// ---- Text helpers
// ------------------------------------------------------------------------------------------

char32_t codePointAt(std::u16string_view text, std::size_t& i) {
    char32_t c = text[i++];
    if (U16_IS_LEAD(c) && i < text.size() && U16_IS_TRAIL(text[i]))
        c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(c, text[i++]));
    return c;
}

// Digits, symbols and emoji are not lower-case letters, so "2024" gives false just as "GREAT"
// does, and the capitals rules treat both alike.
bool holdsLowerCase(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (u_charType(static_cast<UChar32>(codePointAt(text, i))) == U_LOWERCASE_LETTER) return true;
    return false;
}

// Pieces of a text cut at every unit of the set; adjacent cuts give empty pieces.
std::vector<std::u16string> cutAt(std::u16string_view text, const CharacterSet& set) {
    // Starting with one piece means that an empty text yields a single empty piece; tokensOf drops
    // it by its length.
    std::vector<std::u16string> pieces(1);
    for (char16_t unit : text) {
        if (set.contains(unit))
            pieces.emplace_back();
        else
            pieces.back() += unit;
    }
    return pieces;
}

// The words of the text once decomposed, punctuation replaced by spaces and cut at white space (not at
// line breaks); pieces of fewer than two units are left out.
std::unordered_set<std::u16string> bareWords(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status))
        decomposed =
            nfd->normalize(icu::UnicodeString(text.data(), static_cast<int32_t>(text.size())), status);
    const std::u16string units =
        U_SUCCESS(status)
            ? std::u16string(decomposed.getBuffer(), static_cast<std::size_t>(decomposed.length()))
            : text;
    std::unordered_set<std::u16string> words;
    std::u16string piece;
    const auto endPiece = [&] {
        if (piece.size() > 1) words.insert(piece);
        piece.clear();
    };
    for (std::size_t i = 0; i < units.size();) {
        const std::size_t start = i;
        const char32_t c = codePointAt(units, i);
        // The apostrophe and the hyphen are punctuation too, so "don't" leaves only "don", the
        // single "t" being too short. Symbols such as "$" are not punctuation and stay in the
        // word.
        if (c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR) {
            endPiece();
        } else if (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) {
            endPiece();  // the punctuation character becomes a space
        } else {
            // Copies the original units from start, which keeps both halves of a surrogate pair.
            piece.append(units, start, i - start);
        }
    }
    endPiece();
    return words;
}

// A token that is a bare word with one of the punctuation strings before or after it becomes that word.
// (A bare word holds no punctuation, so a token splits so in one way at most.)
std::u16string stripped(const std::u16string& token, const std::unordered_set<std::u16string>& bare) {
    // For "good!!" the entry "!" leaves "good!", which is no bare word, and the entry "!!" then
    // gives "good". A run that is not in the list, such as four exclamation marks, leaves the
    // token whole.
    for (const auto& p : kPunctuation) {
        if (token.size() <= p.size()) continue;
        if (token.starts_with(p) && bare.count(token.substr(p.size()))) return token.substr(p.size());
        if (token.ends_with(p) && bare.count(token.substr(0, token.size() - p.size())))
            return token.substr(0, token.size() - p.size());
    }
    return token;
}

// Takes the lower-cased word for the lookup, and holdsLower from its original spelling for the
// capitals rule. A result of 0 means the word is neither kind of modifier; a match cannot give 0,
// so valenceOf uses it as the test.
double increment(const std::string& lower, bool holdsLower, double valence, bool cap) {
    double s;
    if (kIntensifiers.count(lower))
        s = kIncrement;
    else if (kDampeners.count(lower))
        s = -kIncrement;
    else
        return 0;
    // The sign follows the valence, so an intensifier pushes a negative word further down: "very"
    // turns -2 into -2.293, while a dampener turns it into -1.707.
    if (valence < 0) s = -s;
    // With cap set, "VERY" before a positive word gives 0.293 + 0.733 = 1.026, and -1.026 before a
    // negative one.
    if (cap && !holdsLower) s += valence > 0 ? kCapitalsIncrement : -kCapitalsIncrement;
    return s;
}

// The substring test also catches contractions outside the list, and tokens that kept punctuation,
// such as "don't!".
bool negates(const std::string& word) {
    return negationSet().count(word) || word.find("n't") != std::string::npos;
}

// "0.###": at most three decimals rounded half to even, no trailing zeros, a point in every locale.
std::string valenceText(double value) {
    // Each thread builds its formatter once and reuses it, since a single scoring formats five
    // values.
    thread_local const auto format = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto symbols = std::make_unique<icu::DecimalFormatSymbols>(icu::Locale::getRoot(), status);
        auto f =
            std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"0.###"), symbols.release(), status);
        f->setRoundingMode(icu::DecimalFormat::kRoundHalfEven);
        return f;
    }();
    icu::UnicodeString out;
    // The value is narrowed to single precision before rounding. A tie goes to the even digit, so
    // 0.0625 is written 0.062.
    format->format(static_cast<double>(static_cast<float>(value)), out);
    return fromUnits(std::u16string_view(out.getBuffer(), static_cast<std::size_t>(out.length())));
}

}  // namespace

struct SentimentValence::Token {
    std::string text;   // as it stands
    std::string lower;  // lower-cased
    // Taken from the original spelling, because the lower-cased copy no longer shows whether the
    // word was in capitals.
    bool holdsLower = false;
};

SentimentValence::SentimentValence() : m_lexicon(loadLexicon()) {}

void SentimentValence::setLexiconFile(std::optional<std::string> path) {
    // Scorers that already exist keep the lexicon they hold; only later constructions look at this
    // path.
    lexiconSource().file = std::move(path);
}

void SentimentValence::make_lex_dict() {
    if (!m_lexicon) {
        platform::alert("Missing Lexicon file", "Please check the Lexicon file path", {"OK"});
        return;
    }
    m_lexiconTokens = process_lex_dict(m_lexicon->dictionary);
    // The same tokens as a hash set, which listed() reads. Until this has run the set is empty,
    // and valenceOf then lets lexicon words act as modifiers too.
    m_listed = std::unordered_set<std::string>(m_lexiconTokens.begin(), m_lexiconTokens.end());
}

std::vector<std::string> SentimentValence::process_lex_dict(const nlohmann::ordered_json& lexicon) {
    std::vector<std::string> keys;
    if (lexicon.is_object())
        for (const auto& [key, value] : lexicon.items()) keys.push_back(key);
    return keys;
}

// ---- The word rules
// ------------------------------------------------------------------------------------------

bool SentimentValence::negated(const std::vector<std::string>& words, std::vector<std::string>* negWords,
                               bool includeNT) {
    // Filled before any test, so the caller receives the list even when the result is false.
    if (negWords) *negWords = kNegations;
    for (const auto& w : words)
        if (negationSet().count(w)) return true;
    // Without includeNT the "least" test below is skipped as well as the "n't" test.
    if (!includeNT) return false;
    for (const auto& w : words)
        if (w.find("n't") != std::string::npos) return true;
    // Only the first "least" is examined, and it needs a word before it: "the least good" counts
    // as negated, while "at least good" and a leading "least" do not.
    const auto least = std::find(words.begin(), words.end(), "least");
    return least != words.end() && least != words.begin() && *(least - 1) != "at";
}

// Derives the two forms that increment needs from the plain word, so callers outside the scorer
// get the same rule as valenceOf.
double SentimentValence::scalar_inc_dec(const std::string& word, double valence, bool cap) {
    return increment(lowerCase(word), holdsLowerCase(toUnits(word)), valence, cap);
}

bool SentimentValence::isALLCAP_differential(const std::vector<std::string>& words) {
    // "GREAT day" gives true, while "GREAT DAY", "great day" and an empty list give false:
    // capitals are emphasis only when other words lack them.
    const auto capitals = static_cast<std::size_t>(std::count_if(
        words.begin(), words.end(), [](const std::string& w) { return !holdsLowerCase(toUnits(w)); }));
    return capitals >= 1 && capitals < words.size();
}

double SentimentValence::normalize(double score, double alpha) {
    // A positive alpha keeps the root above zero, so a score of 0 gives 0 instead of a division by
    // zero.
    if (alpha <= 0) alpha = kAlpha;
    return score / std::sqrt(score * score + alpha);
}

std::vector<std::string> SentimentValence::wildCardMatch(const std::string& pattern,
                                                         const std::vector<std::string>& words) {
    std::vector<std::string> out;
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string units = toUnits(pattern);
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())), 0, status));
    if (U_FAILURE(status)) return out;
    for (const auto& w : words) {
        const std::u16string text = toUnits(w);
        // The matcher refers to this string without copying it, so it must be a named object that
        // outlives the matcher.
        const icu::UnicodeString subject(text.data(), static_cast<int32_t>(text.size()));
        std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
        if (U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status)) out.push_back(w);
        // Cleared for each word, since ICU calls do nothing once the status holds an error, and
        // one failure would otherwise suppress the remaining words.
        status = U_ZERO_ERROR;
    }
    return out;
}

bool SentimentValence::listed(const Token& token) const {
    return m_listed.count(token.lower) > 0;
}

std::vector<SentimentValence::Token> SentimentValence::tokensOf(const std::u16string& text) const {
    const auto bare = bareWords(text);
    std::vector<Token> tokens;
    // The cut is made on the original text, line breaks included; the bare words only decide which
    // punctuation to strip.
    for (const auto& piece : cutAt(text, whitespaceAndNewlineSet())) {
        const std::u16string token = stripped(piece, bare);
        // Drops empty pieces, lone marks and one-letter words. Distances between tokens are
        // counted after this, so in "not a good day" the "not" stands directly before "good".
        if (token.size() <= 1) continue;
        tokens.push_back({fromUnits(token), fromUnits(lowerCaseUnits(token)), holdsLowerCase(token)});
    }
    return tokens;
}

void SentimentValence::countMarket(const std::string& token) {
    // Runs the same steps for stocks and for indices; a token in both key sets is counted under
    // both tags.
    for (auto [keys, tag, seen] : {std::tuple{&stockKeys(), "*STOCK*", &m_stocks},
                                   std::tuple{&indexKeys(), "*MKTINDX*", &m_indices}}) {
        if (!keys->count(token)) continue;
        addTotal(tag, 1, nullptr);
        addTotal(token, 1, seen);
        addToRow(token, 1);
    }
}

// The valence of the lexicon token at position i (its first occurrence), after the rules of the tokens
// around it; `key` becomes the record key (the token, with the words that changed its valence before it).
double SentimentValence::valenceOf(const std::vector<Token>& tokens, std::size_t i, bool cap,
                                   std::string& key) const {
    const Token& t = tokens[i];
    const std::size_t n = tokens.size();
    // The token must already be known to be in the lexicon, as at() throws otherwise; sentiment()
    // checks this before calling.
    const float lexiconValence = m_lexicon->valence.at(t.lower);
    double v = lexiconValence;
    key = t.lower;
    if (cap && !t.holdsLower) {
        v += lexiconValence > 0 ? kCapitalsIncrement : -kCapitalsIncrement;
        // An emphasised word is recorded in capitals, apart from its ordinary form.
        key = fromUnits(upperCaseUnits(toUnits(key)));
    }
    const auto soOrThis = [&](std::size_t k) { return tokens[k].lower == "so" || tokens[k].lower == "this"; };
    // The words one, two and three places before, each unless the lexicon lists it.
    for (std::size_t back = 1; back <= 3 && back <= i; ++back) {
        const Token& u = tokens[i - back];
        if (listed(u)) continue;
        double s = increment(u.lower, u.holdsLower, v, cap);
        if (s != 0) {
            // Only intensifiers and dampeners join the key; a negation changes the value but not
            // the key.
            key = u.text + " " + key;
            // The effect fades with distance: 0.293 for the nearest word, about 0.278 two places
            // away and 0.264 three places away.
            s *= back == 1 ? 1.0 : back == 2 ? 0.95 : 0.9;
        }
        v += s;
        // In "never so good" the "never" strengthens instead of reversing: from 2, "so" gives
        // 2.293 and "never" multiplies that by 1.5, about 3.44. Directly before the token, "never"
        // is an ordinary negation.
        const bool neverSo =
            u.lower == "never" &&
            (back == 2 ? soOrThis(i - 1) : back == 3 && (soOrThis(i - 2) || soOrThis(i - 1)));
        if (neverSo)
            v *= back == 2 ? 1.5 : 1.25;
        else if (negates(u.text))
            v *= kNegationFactor;
    }
    // The idiom rules need three tokens before this one, which also keeps the i - 3 index valid,
    // and they are skipped if the lexicon lists the farthest of them.
    if (i >= 3 && !listed(tokens[i - 3])) {
        const auto joined = [&](std::size_t from, std::size_t to) {
            std::string phrase = tokens[from].text;
            for (std::size_t k = from + 1; k <= to; ++k) phrase += " " + tokens[k].text;
            return phrase;
        };
        // The phrases ending at the token or just before it, the first one known deciding; then those
        // starting at the token, each overriding.
        for (const auto& phrase : {joined(i - 1, i), joined(i - 2, i), joined(i - 2, i - 1),
                                   joined(i - 3, i - 1), joined(i - 3, i - 2)}) {
            if (const auto it = kIdioms.find(phrase); it != kIdioms.end()) {
                // Discards all adjustments made so far, negations included.
                v = it->second;
                break;
            }
        }
        if (i + 1 < n)
            if (const auto it = kIdioms.find(joined(i, i + 1)); it != kIdioms.end()) v = it->second;
        // Checked last, so a three-word idiom starting here wins over a two-word one and over any
        // phrase that ends at the token.
        if (i + 2 < n)
            if (const auto it = kIdioms.find(joined(i, i + 2)); it != kIdioms.end()) v = it->second;
        // Runs after the idioms, so it also shifts a value that an idiom has set; it applies once
        // even if both positions match.
        if (kDampeners.count(joined(i - 3, i - 2)) || kDampeners.count(joined(i - 2, i - 1))) v -= kIncrement;
    }
    // "least" is not among the negations, so the loop above has not reversed the value already.
    // "at least" and "very least" are left alone.
    if (i >= 1 && !listed(tokens[i - 1]) && tokens[i - 1].lower == "least" &&
        !(i >= 2 && (tokens[i - 2].lower == "at" || tokens[i - 2].lower == "very")))
        v *= kNegationFactor;
    return v;
}

// ---- Scoring a text
// --------------------------------------------------------------------------------------------

std::map<std::string, std::string> SentimentValence::sentiment(const std::string& text) {
    // The raw units are kept because stripping removes marks from the tokens, and "!" and "?" are
    // counted in the whole text later.
    const std::u16string units = toUnits(text);
    const std::vector<Token> tokens = tokensOf(units);
    std::vector<std::string> words;
    for (const auto& t : tokens) words.push_back(t.text);
    const bool cap = isALLCAP_differential(words);
    // Starts the row of this text; it must come before the loop below, which records into it.
    clearRow();

    // A repeated token is scored in the context of its first occurrence.
    std::unordered_map<std::string, std::size_t> first;
    // try_emplace keeps the earliest position. The key is the original spelling, so "Good" and
    // "good" have separate contexts.
    for (std::size_t k = 0; k < tokens.size(); ++k) first.try_emplace(tokens[k].text, k);
    std::vector<float> valences;
    valences.reserve(tokens.size());
    // Each pass appends exactly one valence, with 0 for modifiers and unknown words, so valences
    // and words share their indices. The "but" step relies on this.
    for (const auto& t : tokens) {
        const std::size_t i = first.at(t.text);
        // In "kind of" the word "kind" is part of a dampener and must not score as praise.
        const bool kindOf = i + 1 < tokens.size() && t.lower == "kind" && tokens[i + 1].lower == "of";
        if (kindOf || kIntensifiers.count(t.lower) || kDampeners.count(t.lower)) {
            valences.push_back(0);
            continue;
        }
        // Comes before the lexicon test, so a market key is counted even if the lexicon does not
        // know it.
        countMarket(t.text);
        if (!m_lexicon || !m_lexicon->valence.count(t.lower)) {
            valences.push_back(0);
            continue;
        }
        std::string key;
        const double v = valenceOf(tokens, i, cap, key);
        valences.push_back(static_cast<float>(v));
        analyzeSentiment(key, v);
    }

    // "but": the values before the first one weigh half, those after it half as much again. Each value
    // acts on the first element still equal to it.
    const auto but = std::find(words.begin(), words.end(), "but");
    // Only the spellings "but" and "BUT" are recognised, and a lower-case one is preferred even if
    // a "BUT" stands earlier.
    const auto BUT = but != words.end() ? but : std::find(words.begin(), words.end(), "BUT");
    if (BUT != words.end()) {
        const auto b = static_cast<std::size_t>(BUT - words.begin());
        std::map<float, std::set<std::size_t>> positions;
        for (std::size_t k = 0; k < valences.size(); ++k) positions[valences[k]].insert(k);
        // The loop changes valences while it runs, so it walks a copy of the original values.
        const std::vector<float> snapshot = valences;
        for (const float x : snapshot) {
            auto& at = positions[x];
            if (at.empty()) continue;  // never: an element equal to every pending value remains
            const std::size_t j = *at.begin();
            if (j == b) continue;
            // With valences 2, 0, -3 and the "but" in the middle, the result is 1, 0, -4.5.
            const float weighted = x * (j < b ? 0.5f : 1.5f);
            at.erase(at.begin());
            // The reference "at" is no longer valid after this, so the new value is filed through
            // the map again.
            if (at.empty()) positions.erase(x);
            valences[j] = weighted;
            positions[weighted].insert(j);
        }
    }

    std::map<std::string, std::string> result;
    const auto set = [&](double negative, double neutral, double positive, double compound, double ratio) {
        result["negative"] = valenceText(negative);
        result["neutral"] = valenceText(neutral);
        result["positive"] = valenceText(positive);
        result["compound"] = valenceText(compound);
        result["sentiment"] = valenceText(ratio);
    };
    // Without tokens there is nothing to divide by below, so all five scores are written as 0.
    if (valences.empty()) {
        set(0, 0, 0, 0, 0);
        return result;
    }
    double sum = 0;
    for (const float x : valences) sum += x;
    const auto count = [&](char16_t c) {
        return static_cast<long>(std::count(units.begin(), units.end(), c));
    };
    // At most four marks count, which limits the addition to 1.168.
    const double exclamation = kExclamationIncrement * static_cast<double>(std::min(count(u'!'), 4L));
    // Emphasis moves the sum away from zero and leaves a sum of 0 unchanged; as it never changes
    // the sign, at most one of the two lines acts.
    if (sum > 0) sum += exclamation;
    if (sum < 0) sum -= exclamation;
    const long questions = count(u'?');
    // One question mark adds nothing, two add 0.36, three 0.54, and four or more a flat 0.96.
    const double question = questions < 2 ? 0 : questions <= 3 ? 0.18 * static_cast<double>(questions) : 0.96;
    if (sum > 0) sum += question;
    if (sum < 0) sum -= question;
    // A sum of 2 with two exclamation marks becomes 2.584, and the compound score is about 0.555.
    const double compound = normalize(sum, kAlpha);

    double positive = 0, negative = 0, neutral = 0;
    for (const float x : valences) {
        // The extra 1 counts the token itself, on the same scale as the 1 of a neutral token.
        // Valences 2, 0, 0 give positive 3 and neutral 2, so the proportions are 0.6 and 0.4.
        if (x > 0) positive += static_cast<double>(x) + 1;
        if (x < 0) negative += static_cast<double>(x) - 1;
        if (x == 0) neutral += 1;
    }
    // Only the stronger side receives the emphasis; on a tie neither does.
    if (positive > std::fabs(negative))
        positive += exclamation + question;
    else if (std::fabs(negative) > positive)
        negative -= exclamation + question;
    const double r = positive + std::fabs(negative);
    const double ratio = r > 0 ? (positive - std::fabs(negative)) / r : 0;
    // Cannot be zero here, because there is at least one token and each one adds at least 1.
    const double total = r + neutral;
    set(std::fabs(negative / total), std::fabs(neutral / total), std::fabs(positive / total), compound,
        ratio);
    return result;
}

void SentimentValence::analyzeSentiment(const std::string& key, double valence) {
    if (valence == 0) return;
    const bool positive = valence > 0;
    const double amount = std::fabs(valence);
    // The return value of addToRow decides whether the key joins the word list, so a word repeated
    // in a text is listed once while its amounts still go to the row and the totals.
    if (addToRow(key, amount)) (positive ? m_pos : m_neg).push_back(key);
    addToTotals(key, amount);
    // The running sums per sign go to the row only, under the tags that the report looks for as
    // columns.
    addToRow(positive ? "+POSITIVE+" : "-NEGATIVE-", amount);
}

}  // namespace norvatek
