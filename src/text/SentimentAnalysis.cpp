/*
 * Turns a row's string attributes into weighted counts of opinion words, stock symbols and index
 * names for the naive Bayes base class. For each attribute, tokenizeInstance first lets
 * countIdioms cut the idioms out of the text, then hands the remaining tokens to countToken.
 * Counts go to the current row, cleared at each call, and to running totals that outlive it;
 * idioms reach the totals but not the row. The built-in lexicons and the idiom automaton are set
 * up at construction and again on unarchiving, before archived values replace them.
 */
#include "text/SentimentAnalysis.h"

#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Resources.h"
#include "text/Messages.h"
#include "text/StringToWordVector.h"
#include "text/TextLearnerSupport.h"
#include "text/WordTokenizer.h"

#include <nlohmann/json.hpp>

namespace norvatek {
namespace {

constexpr const char* kPositiveTag = "+POSITIVE+";
constexpr const char* kNegativeTag = "-NEGATIVE-";
constexpr const char* kStockTag = "*STOCK*";
constexpr const char* kIndexTag = "*MKTINDX*";

struct ExchangeKeys {
    std::unordered_set<std::string> stocks, indices;
};

// The sets are filled at the first call and handed out by mutable reference, so a replacement
// through setExchangeKeys is seen by every learner in the process.
ExchangeKeys& exchangeKeys() {
    static ExchangeKeys keys = [] {
        ExchangeKeys k;
        for (auto [name, set] : {std::pair{"AllExchanges_Stock_companylist", &k.stocks},
                                 std::pair{"AllExchanges_Index_List_Production", &k.indices}}) {
            // A resource that is not found leaves its set empty, and no token is then counted as
            // that kind. Only the table's keys are kept.
            if (const auto path = platform::resourcePath(name, "plist"))
                for (const auto& [key, value] : StringToWordVector::readStemTable(*path)) set->insert(key);
        }
        return k;
    }();
    return keys;
}

// The text lower-cased code point by code point, with the original position of every lowered unit (and
// of the end), so that a match in the lowered text cuts the very characters it matched.
struct LoweredText {
    std::u16string text;
    // One entry longer than the lowered text, so the end of a match that reaches the end of the
    // text can be looked up too.
    std::vector<std::size_t> origin;
};

LoweredText lowered(const std::u16string& text) {
    LoweredText out;
    for (std::size_t i = 0; i < text.size();) {
        // A surrogate pair is lowered as one character; a lone surrogate passes through as a
        // single unit.
        const std::size_t n = (i + 1 < text.size() && (text[i] & 0xFC00) == 0xD800 && (text[i + 1] & 0xFC00) == 0xDC00) ? 2 : 1;
        const std::u16string lower = lowerCaseUnits(std::u16string_view(text).substr(i, n));
        out.text += lower;
        // If the character at index 3 lowers to two units, both get origin 3, and the units of the
        // next character get 4 (5 if the character at 3 was a surrogate pair).
        out.origin.insert(out.origin.end(), lower.size(), i);
        i += n;
    }
    out.origin.push_back(text.size());
    return out;
}

}  // namespace

SentimentAnalysis::SentimentAnalysis() {
    m_wordFrequencies = true;
    m_poswordsList.poswords();
    m_negwordsList.negwords();
    m_posIdioms.poswords();
    m_negIdioms.negwords();
    prepareIdioms();
}

// Positive and negative idioms share one vector, split at m_positiveIdioms: with 3 positive and 2
// negative ones, indices 0 to 2 are positive and 3 to 4 negative. The matcher answers by the same
// indices, so vector, split and matcher must be rebuilt together whenever an idiom list changes.
void SentimentAnalysis::prepareIdioms() {
    m_idioms.clear();
    for (const auto& idiom : m_posIdioms.elements()) m_idioms.push_back(toUnits(idiom));
    m_positiveIdioms = m_idioms.size();
    for (const auto& idiom : m_negIdioms.elements()) m_idioms.push_back(toUnits(idiom));
    m_idiomMatcher = std::make_shared<IdiomMatcher>(m_idioms);
}

void SentimentAnalysis::setM_netDict(nlohmann::ordered_json netDict) { m_netDictField = std::move(netDict); }

std::unique_ptr<SentimentAnalysis> SentimentAnalysis::clone() const {
    // The copy reports as the original does: the word lists decide the opinion words of each class, the
    // running totals the tag cloud. Only the rows and the row being counted stay behind.
    auto copy = std::make_unique<SentimentAnalysis>(*this);
    // This drops the rows from the copy alone; the original keeps its own.
    copy->m_Instances.reset();
    copy->clearRow();
    return copy;
}

const std::unordered_set<std::string>& SentimentAnalysis::stockKeys() { return exchangeKeys().stocks; }
const std::unordered_set<std::string>& SentimentAnalysis::indexKeys() { return exchangeKeys().indices; }
// References obtained earlier from stockKeys or indexKeys stay valid and show the new contents,
// because the one static object is assigned to, not replaced.
void SentimentAnalysis::setExchangeKeys(std::unordered_set<std::string> stocks, std::unordered_set<std::string> indices) {
    exchangeKeys() = {std::move(stocks), std::move(indices)};
}

std::string SentimentAnalysis::poswordsTipText() {
    return "The file containing the positive words (if this is a directory then the default ones are used).";
}
std::string SentimentAnalysis::negwordsTipText() {
    return "The file containing the negative words (if this is a directory then the default ones are used).";
}

void SentimentAnalysis::setPoswords(const std::optional<std::string>& location) {
    if (!location) {
        platform::alert(textmsg::kPositiveWordsFileError, textmsg::kEnterPositiveWordsPath, {"OK"});
        return;
    }
    // The location is stored before it is checked, so getPoswords returns it even when it names no
    // plain file and the lexicon keeps its present words.
    m_poswordsFile = location;
    if (!textlearner::isPlainFile(location)) return;
    try {
        m_poswordsList.read(*location);
    } catch (const std::exception& e) {
        platform::alert(textmsg::kPositiveWordsFileError, e.what(), {"OK"});
    }
}

void SentimentAnalysis::setNegwords(const std::optional<std::string>& location) {
    if (!location) {
        platform::alert(textmsg::kNegativeWordsFileError, textmsg::kEnterNegativeWordsPath, {"OK"});
        return;
    }
    m_negwordsFile = location;
    if (!textlearner::isPlainFile(location)) return;
    try {
        m_negwordsList.read(*location);
    } catch (const std::exception& e) {
        platform::alert(textmsg::kNegativeWordsFileError, e.what(), {"OK"});
    }
}

std::optional<std::string> SentimentAnalysis::getFirstStemKey(const std::string& stem) const {
    // The filter holds the process's stem table, read once.
    static const StringToWordVector filter;
    return filter.getFirstStemKey(stem);
}

void SentimentAnalysis::addTotal(const std::string& key, double weight, std::vector<std::string>* firstSeen) {
    // The total must stay the left operand: it is then added to even when no list is given.
    if (addToTotals(key, weight) && firstSeen) firstSeen->push_back(key);
}

void SentimentAnalysis::countIdioms(std::u16string& text, double weight) {
    // Each idiom in turn, positive ones first, is looked for in the text as the cuts before it left it. One
    // pass of the automaton tells which idioms the text holds at all; a cut joins new neighbours, so the
    // text is scanned again after each.
    auto lower = lowered(text);
    auto occurring = m_idiomMatcher->occurring(lower.text);
    for (std::size_t k = 0; k < m_idioms.size(); ++k) {
        if (!occurring[k]) continue;
        const std::u16string& idiom = m_idioms[k];
        const auto at = lower.text.find(idiom);
        // The lookup of origin below needs a real position; npos would index far outside it.
        if (at == std::u16string::npos) continue;
        const bool positive = k < m_positiveIdioms;
        addTotal(positive ? kPositiveTag : kNegativeTag, weight, nullptr);
        addTotal(fromUnits(idiom), weight, positive ? &m_pos : &m_neg);
        // For the idiom "not bad" in "It is NOT BAD at all", the match is at 6 with length 7, so
        // from is 6, to is 13, and "It is  at all" remains. The cut keeps countToken from counting
        // the idiom's words again.
        const std::size_t from = lower.origin[at], to = lower.origin[at + idiom.size()];
        text.erase(from, to - from);
        // The origins describe the text before the cut and must be rebuilt before the next idiom.
        // An idiom earlier in the list that only arises through the cut is not looked for again.
        lower = lowered(text);
        occurring = m_idiomMatcher->occurring(lower.text);
    }
}

// Cleans one token and files it under at most one kind: stock, index, positive or negative, tried
// in that order. A token that fits none leaves no trace in the row or the totals.
void SentimentAnalysis::countToken(std::u16string_view token, double weight, const CharacterSet& separators) {
    const std::u16string lowerToken = m_cleaner.lowerCaseTokens ? lowerCaseUnits(token) : std::u16string(token);
    const std::u16string replaced = TokenCleaner::replaceCharacters(lowerToken, true);
    const std::u16string k(TokenCleaner::trimNonWord(trimUnits(replaced, separators)));
    if (!TokenCleaner::admissible(k)) return;
    const auto& stop = m_cleaner.stopwords();
    // This test comes before the exchange keys, so a stop word is not counted as a stock or an
    // index.
    if (m_cleaner.useStopList && stop.isUnits(k)) return;
    const std::string key = fromUnits(k);
    for (auto [keys, tag, seen] : {std::tuple{&stockKeys(), kStockTag, &m_stocks}, std::tuple{&indexKeys(), kIndexTag, &m_indices}}) {
        // Keys are compared by exact spelling, in whatever case the optional lower-casing above
        // left them.
        if (!keys->count(key)) continue;
        // For stocks and indices the tag goes to the totals alone, while the key also enters the
        // row.
        addTotal(tag, weight, nullptr);
        addTotal(key, weight, seen);
        addToRow(key, weight);
        return;
    }
    const Stemmer& stemmer = m_cleaner.stemmer();
    // Stemming runs both before and after lower-casing, so w can differ from s2, which is stemmed
    // only after it. The stop list is therefore asked about both, and about the unstemmed
    // lower-case form.
    const std::u16string w = stemmer.stemUnits(lowerCaseUnits(stemmer.stemUnits(k)));
    const std::u16string kLower = lowerCaseUnits(k);
    const std::u16string s2 = stemmer.stemUnits(kLower);
    if (m_cleaner.useStopList && (stop.isUnits(w) || stop.isUnits(kLower) || stop.isUnits(s2))) return;
    const char* tag = nullptr;
    std::vector<std::string>* seen = nullptr;
    // A word in both lexicons counts as positive, since that list is asked first. Whether the stem
    // or the unstemmed form matched, the word is recorded under its stem w.
    if (m_poswordsList.isUnits(w) || m_poswordsList.isUnits(k)) {
        tag = kPositiveTag;
        seen = &m_pos;
    } else if (m_negwordsList.isUnits(w) || m_negwordsList.isUnits(k)) {
        tag = kNegativeTag;
        seen = &m_neg;
    } else {
        return;
    }
    const std::string word = fromUnits(w);
    if (addToRow(word, weight)) seen->push_back(word);
    addToTotals(word, weight);
    // The tag is added once per opinion word: a row with two positive words and one negative word
    // adds its weight twice to the positive tag and once to the negative one.
    addToRow(tag, weight);
    addToTotals(tag, weight);
}

bool SentimentAnalysis::tokenizeInstance(const Instance& instance, bool updateDictionary) {
    // Clearing comes before the stop-list check, so a failed call does not leave the previous
    // row's words behind.
    clearRow();
    if (!ensureStopList()) return false;
    const InstancesDataset* data = instance.dataset();
    if (data) {
        const CharacterSet& separatorSet = separators();
        for (long a = 0; a < instance.numAttributes(); ++a) {
            if (!data->attributeIndex(a)->isString() || instance.isMissing(a)) continue;
            const auto value = instance.stringValueIndex(a);
            if (!value) continue;
            // The idioms are cut from this converted copy, so the instance keeps its full text.
            std::u16string text = toUnits(*value);
            countIdioms(text, instance.weight());
            // Without a tokenizer the idioms of the text are still counted, but no single words.
            if (!m_tokenizer) continue;
            m_tokenizer->tokenizeUnits(text);
            while (m_tokenizer->hasMoreElements()) {
                const auto token = m_tokenizer->nextUnits();
                if (!token) break;
                countToken(*token, instance.weight(), separatorSet);
            }
        }
    }
    // The flag governs this step alone; the running totals have grown either way. The update waits
    // until all attributes have been counted.
    if (updateDictionary) updateDictionaries(instance);
    return true;
}

void SentimentAnalysis::encodeWithCoder(platform::KeyedArchiver& coder) const {
    NaiveBayesMultinomialText::encodeWithCoder(coder);
    coder.encodeObject(&m_poswordsList, "Poswords");
    if (m_poswordsFile) coder.encodeString(*m_poswordsFile, "PoswordsFile");
    coder.encodeObject(&m_negwordsList, "Negwords");
    if (m_negwordsFile) coder.encodeString(*m_negwordsFile, "NegwordsFile");
    // What the report and the tag cloud read besides the model: the opinion words, stocks and indices in
    // the order the rows first met them, and the running totals.
    coder.encodeJson(platform::Json(m_pos), "PosVector");
    coder.encodeJson(platform::Json(m_neg), "NegVector");
    coder.encodeJson(platform::Json(m_stocks), "StockVector");
    coder.encodeJson(platform::Json(m_indices), "MKTIndexVector");
    platform::Json totals = platform::Json::array();
    // Each total is stored as a pair such as ["+POSITIVE+", 3.0]; of the count object only m_count
    // is kept.
    for (const auto& [word, count] : m_totInputVector()) totals.push_back({word, count.m_count});
    coder.encodeJson(totals, "Totals");
}

void SentimentAnalysis::initWithCoder(platform::KeyedUnarchiver& coder) {
    NaiveBayesMultinomialText::initWithCoder(coder);
    // The base starts from its own creation values; this learner counts frequencies unless archived.
    if (!coder.containsValueForKey("WordFrequencies")) m_wordFrequencies = true;
    // The built-in lists are restored first, so an archive that lacks a lexicon yields the
    // defaults, not words left from earlier use of this object. The idioms are not archived and
    // always come from the built-in lists.
    m_poswordsList = PosWords();
    m_poswordsList.poswords();
    m_negwordsList = NegWords();
    m_negwordsList.negwords();
    m_posIdioms = PosIdioms();
    m_posIdioms.poswords();
    m_negIdioms = NegIdioms();
    m_negIdioms.negwords();
    prepareIdioms();
    m_pos.clear();
    m_neg.clear();
    m_stocks.clear();
    m_indices.clear();
    if (auto list = coder.decodeObjectOfClass<PosWords>("Poswords")) m_poswordsList = *list;
    if (coder.containsValueForKey("PoswordsFile")) m_poswordsFile = coder.decodeString("PoswordsFile");
    if (auto list = coder.decodeObjectOfClass<NegWords>("Negwords")) m_negwordsList = *list;
    if (coder.containsValueForKey("NegwordsFile")) m_negwordsFile = coder.decodeString("NegwordsFile");
    // Appends to the list, which is why the four lists are cleared above. A missing key leaves the
    // list empty, and entries that are not strings are skipped.
    const auto words = [&](const char* key, std::vector<std::string>& list) {
        if (!coder.containsValueForKey(key)) return;
        for (const auto& word : coder.decodeJson(key))
            if (word.is_string()) list.push_back(word.get<std::string>());
    };
    words("PosVector", m_pos);
    words("NegVector", m_neg);
    words("StockVector", m_stocks);
    words("MKTIndexVector", m_indices);
    // The totals must be emptied first because addToTotals adds to what is there. It is called
    // directly, not through addTotal, since the word lists have already been restored; malformed
    // pairs are skipped.
    clearTotals();
    if (coder.containsValueForKey("Totals"))
        for (const auto& entry : coder.decodeJson("Totals"))
            if (entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_number())
                addToTotals(entry[0].get<std::string>(), entry[1].get<double>());
}

}  // namespace norvatek
