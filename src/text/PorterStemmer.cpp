/*
 * Strips English suffixes from a word in fixed steps, so that related forms share one stem.
 * stemUnits drives it: exceptional words are answered at once, a consonant y is marked as Y, and
 * the starts of R1 and R2 are found once, as positions in the word. The steps then edit the same
 * string at its end, which keeps those positions meaningful, and test where a suffix starts
 * against them. Step 1a can end the work early. At the end the marked Y turns back into y.
 */
#include "text/PorterStemmer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace norvatek {
namespace {

using Word = std::u16string_view;

constexpr std::size_t kMaxLength = 35;
constexpr Word kVowels = u"aeiouy";
constexpr Word kValidLIEndings = u"cdeghkmnrt";
constexpr std::array<Word, 9> kDoubles = {u"bb", u"dd", u"ff", u"gg", u"mm", u"nn", u"pp", u"rr", u"tt"};

constexpr std::pair<Word, Word> kExceptionalForms[] = {
    {u"skis", u"ski"},   {u"skies", u"sky"},   {u"dying", u"die"},  {u"lying", u"lie"},
    {u"tying", u"tie"},  {u"idly", u"idl"},    {u"gently", u"gentl"}, {u"ugly", u"ugli"},
    {u"early", u"earli"}, {u"only", u"onli"},  {u"singly", u"singl"},
};
constexpr Word kInvariants[] = {u"sky", u"news", u"howe", u"atlas", u"cosmos", u"bias", u"andes"};
constexpr Word kStopAfter1A[] = {u"inning", u"outing", u"canning", u"herring",
                                 u"earring", u"proceed", u"exceed", u"succeed"};

// The order is free, since longestSuffix compares sizes: relational ends in both tional and
// ational, and the longer one makes it relate.
constexpr std::pair<Word, Word> kStep2[] = {
    {u"tional", u"tion"}, {u"enci", u"ence"},   {u"anci", u"ance"},   {u"abli", u"able"},
    {u"entli", u"ent"},   {u"izer", u"ize"},    {u"ization", u"ize"}, {u"ational", u"ate"},
    {u"ation", u"ate"},   {u"ator", u"ate"},    {u"alism", u"al"},    {u"alli", u"al"},
    {u"fulness", u"ful"}, {u"ousli", u"ous"},   {u"ousness", u"ous"}, {u"iveness", u"ive"},
    {u"iviti", u"ive"},   {u"biliti", u"ble"},  {u"bli", u"ble"},     {u"fulli", u"ful"},
    {u"lessli", u"less"}, {u"aliti", u"al"},
};
constexpr std::pair<Word, Word> kStep3[] = {
    {u"tional", u"tion"}, {u"ational", u"ate"}, {u"alize", u"al"}, {u"icate", u"ic"},
    {u"iciti", u"ic"},    {u"ical", u"ic"},     {u"ful", u""},     {u"ness", u""},
};
constexpr Word kStep4[] = {u"al",  u"ance", u"ence", u"er",  u"ic",  u"able", u"ible", u"ant", u"ement",
                           u"ment", u"ent", u"ism",  u"ate", u"iti", u"ous",  u"ive",  u"ize", u"ion"};

// The longest suffix of the table that ends the word, or nullptr.
template <typename Entry, std::size_t N>
const Entry* longestSuffix(Word word, const Entry (&table)[N], auto suffixOf) {
    // The match ignores R1 and R2. The caller tests the winner alone, so a longest suffix outside
    // its region also keeps the shorter ones from being tried.
    const Entry* best = nullptr;
    for (const auto& entry : table)
        if (word.ends_with(suffixOf(entry)) && (!best || suffixOf(entry).size() > suffixOf(*best).size()))
            best = &entry;
    return best;
}

Word firstOf(const std::pair<Word, Word>& p) {
    return p.first;
}

}  // namespace

// A marked Y is not in the list, so after changeY it counts as a consonant here.
bool PorterStemmer::isVowelY(char16_t c) const {
    return kVowels.find(c) != Word::npos;
}

bool PorterStemmer::isVowel(char16_t c) const {
    return c != u'y' && isVowelY(c);
}

bool PorterStemmer::isValidLIEnding(char16_t c) const {
    return kValidLIEndings.find(c) != Word::npos;
}

// The range is half-open; an empty one, or an end past the word, answers false.
bool PorterStemmer::containsVowel(Word word, std::size_t start, std::size_t end) const {
    if (end > word.size() || start >= end) return false;
    for (std::size_t i = start; i < end; ++i)
        if (isVowelY(word[i])) return true;
    return false;
}

bool PorterStemmer::endsInDouble(Word word) const {
    return std::any_of(kDoubles.begin(), kDoubles.end(), [&](Word d) { return word.ends_with(d); });
}

bool PorterStemmer::isShort(Word word) const {
    const std::size_t n = word.size();
    if (n < 2) return false;
    // Two letters are short as vowel then non-vowel: at is, to is not.
    if (n == 2) return isVowelY(word[0]) && !isVowelY(word[1]);
    const char16_t last = word[n - 1];
    return !isVowelY(word[n - 3]) && isVowelY(word[n - 2]) && !isVowelY(last) && last != u'x' && last != u'Y';
}

bool PorterStemmer::replaceIfExists(std::u16string& word, Word suffix, Word replacement, std::size_t start) const {
    if (!word.ends_with(suffix) || word.size() <= suffix.size()) return false;
    const std::size_t at = word.size() - suffix.size();
    // With R1 at 4, the eed of feed starts at 1 and is kept.
    if (at < start) return false;
    word.replace(at, suffix.size(), replacement);
    return true;
}

bool PorterStemmer::special(std::u16string& word) const {
    for (const auto& [form, stem] : kExceptionalForms)
        if (word == form) {
            word = stem;
            return true;
        }
    return std::find(std::begin(kInvariants), std::end(kInvariants), Word(word)) != std::end(kInvariants);
}

// A y is marked at the start of the word or after a, e, i, o or u: yes gives Yes, say gives saY,
// and cry keeps its vowel y.
void PorterStemmer::changeY(std::u16string& word) const {
    if (word.empty()) return;
    if (word[0] == u'y') word[0] = u'Y';
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (word[i] == u'y' && isVowel(word[i - 1])) {
            word[i] = u'Y';
            // The letter after a marked Y cannot qualify, as Y is no vowel, so it is skipped.
            ++i;
        }
    }
}

// Gives the position just past the first non-vowel that follows a vowel, or the word's length when
// there is none, which makes an empty region. The test looks one letter back, hence the separate
// answer for start 0.
std::size_t PorterStemmer::firstNonVowelAfterVowel(Word word, std::size_t start) const {
    if (start == 0) return word.size();
    for (std::size_t i = start; i < word.size(); ++i)
        if (!isVowelY(word[i]) && isVowelY(word[i - 1])) return i + 1;
    return word.size();
}

// The listed prefixes have a fixed R1, later than the general rule would put it: generate would
// get 3 and gets 5.
std::size_t PorterStemmer::getStartR1(Word word) const {
    if (word.size() >= 5 && (word.starts_with(u"gener") || word.starts_with(u"arsen"))) return 5;
    if (word.size() >= 6 && word.starts_with(u"commun")) return 6;
    return firstNonVowelAfterVowel(word, 1);
}

// beautiful has R1 at 5 (iful). The search resumes at 6, so that the vowel looked back at lies
// inside R1, and finds f after i: R2 starts at 7 (ul).
std::size_t PorterStemmer::getStartR2(Word word, std::size_t startR1) const {
    if (startR1 >= word.size()) return word.size();
    return firstNonVowelAfterVowel(word, startR1 + 1);
}

// The longest form is tried first and one is removed at most; a word that is nothing but the
// suffix stays.
void PorterStemmer::step0(std::u16string& word) const {
    for (Word suffix : {Word(u"'s'"), Word(u"'s"), Word(u"'")})
        if (word.ends_with(suffix) && word.size() > suffix.size()) {
            word.resize(word.size() - suffix.size());
            return;
        }
}

bool PorterStemmer::step1A(std::u16string& word) const {
    if (word.ends_with(u"sses") && word.size() > 4) {
        word.resize(word.size() - 2);
    } else if (word.ends_with(u"ied") || word.ends_with(u"ies")) {
        // A longer word keeps i, a short one ie: cries becomes cri, ties becomes tie.
        word.resize(word.size() - (word.size() > 4 ? 2 : 1));
    } else if (word.ends_with(u"s") && !word.ends_with(u"us") && !word.ends_with(u"ss")) {
        // The vowel must come before the letter next to the s: gaps loses its s, gas keeps it. The
        // length test also keeps size() - 2 from wrapping.
        if (word.size() >= 3 && containsVowel(word, 0, word.size() - 2)) word.pop_back();
    }
    return std::find(std::begin(kStopAfter1A), std::end(kStopAfter1A), Word(word)) != std::end(kStopAfter1A);
}

void PorterStemmer::step1B(std::u16string& word, std::size_t startR1) const {
    for (Word suffix : {Word(u"eedly"), Word(u"eed")})
        if (word.ends_with(suffix)) {
            // The return holds even when nothing was replaced: feed (R1 at 4) must not go on to
            // lose its ed. agreed has R1 at 2 and becomes agree.
            replaceIfExists(word, suffix, u"ee", startR1);
            return;
        }
    for (Word suffix : {Word(u"ingly"), Word(u"edly"), Word(u"ing"), Word(u"ed")}) {
        if (!word.ends_with(suffix)) continue;
        const std::size_t stemLength = word.size() - suffix.size();
        if (stemLength == 0 || !containsVowel(word, 0, stemLength)) return;
        word.resize(stemLength);
        // Repairs the bare stem: hopping leaves hopp, then hop; hoping leaves hop, which is short
        // with R1 at its end (3), and becomes hope.
        if (word.ends_with(u"at") || word.ends_with(u"bl") || word.ends_with(u"iz"))
            word += u'e';
        else if (endsInDouble(word))
            word.pop_back();
        else if (startR1 == word.size() && isShort(word))
            word += u'e';
        return;
    }
}

void PorterStemmer::step1C(std::u16string& word) const {
    const std::size_t n = word.size();
    // cry becomes cri, while say keeps its y after a vowel and the two-letter by is left alone.
    if (n >= 3 && (word[n - 1] == u'y' || word[n - 1] == u'Y') && !isVowel(word[n - 2])) word[n - 1] = u'i';
}

void PorterStemmer::step2(std::u16string& word, std::size_t startR1) const {
    if (const auto* hit = longestSuffix(word, kStep2, firstOf)) {
        replaceIfExists(word, hit->first, hit->second, startR1);
        return;
    }
    if (word.ends_with(u"logi")) {
        // The l is only a condition: R1 is tested at the o, and the l stays.
        replaceIfExists(word, u"ogi", u"og", startR1);
        return;
    }
    const std::size_t n = word.size();
    // li goes when it lies in R1 after one of the listed letters; n >= 4 leaves at least two
    // letters.
    if (word.ends_with(u"li") && n >= 4 && n - 2 >= startR1 && isValidLIEnding(word[n - 3])) word.resize(n - 2);
}

void PorterStemmer::step3(std::u16string& word, std::size_t startR1, std::size_t startR2) const {
    if (const auto* hit = longestSuffix(word, kStep3, firstOf)) {
        replaceIfExists(word, hit->first, hit->second, startR1);
        return;
    }
    // ative has the stricter test and must lie in R2, where the table's suffixes need only R1.
    replaceIfExists(word, u"ative", u"", startR2);
}

void PorterStemmer::step4(std::u16string& word, std::size_t startR2) const {
    const auto* hit = longestSuffix(word, kStep4, [](Word w) { return w; });
    if (!hit) return;
    if (*hit == u"ion") {
        const std::size_t n = word.size();
        // ion needs an s or t before it, as in adoption, which becomes adopt; n < 4 keeps the look
        // back inside the word.
        if (n < 4 || (word[n - 4] != u's' && word[n - 4] != u't')) return;
    }
    replaceIfExists(word, *hit, u"", startR2);
}

void PorterStemmer::step5(std::u16string& word, std::size_t startR1, std::size_t startR2) const {
    const std::size_t n = word.size();
    if (n == 0) return;
    if (word.back() == u'e') {
        const std::size_t at = n - 1;
        // In R2 the e goes in any case; in R1 alone it stays after a short ending: hope has its e
        // at 3, where R1 starts, and hop is short.
        if (at >= startR2 || (at >= startR1 && !isShort(Word(word).substr(0, at)))) word.pop_back();
    } else if (word.back() == u'l') {
        // controll, as step 1b leaves controlling, has R2 at 7, where its last l stands, and
        // becomes control.
        if (n - 1 >= startR2 && n >= 2 && word[n - 2] == u'l') word.pop_back();
    }
}

std::u16string PorterStemmer::stemUnits(Word input) const {
    if (input.size() < 3 || input == u"<s>" || input == u"</s>") return std::u16string(input);
    std::u16string word(input.substr(0, kMaxLength));
    // One leading apostrophe is dropped before the lookup, so a quoted exceptional word is still
    // recognised.
    if (word.front() == u'\'') word.erase(0, 1);
    if (special(word)) return word;
    changeY(word);
    // Both starts are found before any suffix goes and are not moved later; a start past the end
    // of the shortened word just means an empty region.
    const std::size_t r1 = getStartR1(word);
    const std::size_t r2 = getStartR2(word, r1);
    step0(word);
    if (!step1A(word)) {
        step1B(word, r1);
        step1C(word);
        step2(word, r1);
        step3(word, r1, r2);
        step4(word, r2);
        step5(word, r1, r2);
    }
    std::replace(word.begin(), word.end(), u'Y', u'y');
    return word;
}

}  // namespace norvatek
