/*
 * Trains and applies a naive Bayes text classifier that can take rows one by one. Text attributes
 * are cut into cleaned words, gathered in a row of word ids with weighted counts, and added to a
 * table of words by classes, which scoring then reads back. The vocabulary gives each word an id,
 * and the table is flat, with the cell of word w and class k at w * m_classSlots + k and a
 * parallel flag telling whether the cell is in use. The map-shaped views for the report, merging
 * and the archive are built on demand from that table and marked stale when the data changes. Both
 * training and scoring start with tokenizeInstance, and the arrays must be fitted to the
 * vocabulary before a new id is used as an index.
 */
#include "text/NaiveBayesMultinomialText.h"

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/Folders.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/Messages.h"
#include "text/TextLearnerSupport.h"
#include "text/WordList.h"
#include "text/WordTokenizer.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

// The base's two flags stay in the caller's list; they are no leftovers.
void dropBaseFlags(std::vector<std::string>& options) {
    // The results are dropped on purpose: the base has already read both flags when setOptions
    // calls this, and the calls serve to take them out of the list before the check for leftovers.
    Utilities::getFlag("output-debug-info", options);
    Utilities::getFlag("do-not-check-capabilities", options);
}

}  // namespace

// The stop list is on in a fresh learner. setOptions switches it off unless -stoplist is given or
// -stopwords names a plain file. The support folder serves as the stop word location when none is
// given.
NaiveBayesMultinomialText::NaiveBayesMultinomialText() : m_bigDataSupportURL(platform::applicationSupportFolder()) {
    m_cleaner.useStopList = true;
}

// The bases are copied first, then the assignment operator does the rest, so a new field has to be
// added in one place, the operator below.
NaiveBayesMultinomialText::NaiveBayesMultinomialText(const NaiveBayesMultinomialText& other)
    : AbstractClassifier(other), UpdateableClassifier(other), Aggregateable(other), TextWordSettings(other) {
    *this = other;
}

// The vocabulary and the arrays indexed by its ids are copied together; an id has a meaning only
// with the vocabulary that gave it out.
NaiveBayesMultinomialText& NaiveBayesMultinomialText::operator=(const NaiveBayesMultinomialText& other) {
    if (this == &other) return *this;
    AbstractClassifier::operator=(other);
    TextWordSettings::operator=(other);
    m_data = other.m_data ? InstancesDataset::createFrom(*other.m_data, 0) : nullptr;
    m_Instances = other.m_Instances;
    m_probOfClass = other.m_probOfClass;
    m_wordsPerClass = other.m_wordsPerClass;
    m_bigDataSupportURL = other.m_bigDataSupportURL;
    m_vocabulary = other.m_vocabulary;
    m_total = other.m_total;
    m_inTotal = other.m_inTotal;
    m_hasWords = other.m_hasWords;
    m_classSlots = other.m_classSlots;
    m_hasDictionary = other.m_hasDictionary;
    m_classCount = other.m_classCount;
    m_inClass = other.m_inClass;
    m_otherDictionaries = other.m_otherDictionaries;
    m_row = other.m_row;
    m_rowSorted = other.m_rowSorted;
    // The cached views are not copied. Marking them stale makes the first reader rebuild them from
    // the copied arrays.
    m_wordsViewStale = m_totalsViewStale = m_rowViewStale = true;
    m_stopwordsLoaded = other.m_stopwordsLoaded;
    m_stopwordsFile = other.m_stopwordsFile;
    // A tokenizer holds its text and its position in it, so the copy gets a clone. With a shared
    // one, two models would move each other's position.
    m_tokenizer = other.m_tokenizer ? std::shared_ptr<ITokenizer>(other.m_tokenizer->clone()) : nullptr;
    m_leplace = other.m_leplace;
    m_t = other.m_t;
    m_numModels = other.m_numModels;
    m_finalized = other.m_finalized;
    return *this;
}

NaiveBayesMultinomialText::~NaiveBayesMultinomialText() = default;

std::string NaiveBayesMultinomialText::globalInfo() const { return textmsg::kNaiveBayesTextInfo; }

// ---- Training ----------------------------------------------------------------------------------------------

void NaiveBayesMultinomialText::reset() {
    // The vocabulary, m_total and m_inTotal stay, so ids given out earlier remain valid. The
    // per-class arrays are emptied together with m_classSlots, which keeps their size at words *
    // m_classSlots, here 0, until ensureClassSlots lays them out again.
    m_t = 1.0;
    m_wordsPerClass.reset();
    m_hasWords = false;
    m_classSlots = 0;
    m_hasDictionary.clear();
    m_classCount.clear();
    m_inClass.clear();
    m_otherDictionaries.clear();
    m_probOfClass.reset();
    modelChanged();
}

// ---- Word arrays and their views -------------------------------------------------------------------------

void NaiveBayesMultinomialText::fitToWords() {
    // Brings the arrays indexed by word up to the vocabulary's size. It must run after an insert
    // and before the new id is used as an index. New words only add cells at the end, so existing
    // cells keep their place. m_total's size is the measure for all four arrays, so they must be
    // resized together.
    const std::size_t words = m_vocabulary.size();
    if (m_total.size() >= words) return;
    // Room for twice the words at once, so that growing costs a copy now and then.
    if (words > m_total.capacity()) {
        // With a capacity of 8 and a ninth word, room is max(9, 16) = 16, so the next seven words
        // cause no further copy.
        const std::size_t room = std::max(words, 2 * m_total.capacity());
        m_total.reserve(room);
        m_inTotal.reserve(room);
        m_classCount.reserve(room * m_classSlots);
        m_inClass.reserve(room * m_classSlots);
    }
    m_total.resize(words, 0.0);
    m_inTotal.resize(words, 0);
    m_classCount.resize(words * m_classSlots, 0.0);
    m_inClass.resize(words * m_classSlots, 0);
}

// Widens the table to at least the given number of classes; it never narrows it. The stride is
// part of each cell's index, so a wider table has to be copied cell by cell: going from 2 to 3
// classes, the cell of word 1 and class 0 moves from index 2 to index 3.
void NaiveBayesMultinomialText::ensureClassSlots(std::size_t classes) {
    // The copy below reads words * m_classSlots cells, so the old arrays must cover the whole
    // vocabulary first.
    fitToWords();
    if (classes <= m_classSlots) return;
    const std::size_t words = m_vocabulary.size();
    std::vector<double> counts(words * classes, 0.0);
    std::vector<char> present(words * classes, 0);
    for (std::size_t w = 0; w < words; ++w)
        for (std::size_t k = 0; k < m_classSlots; ++k) {
            counts[w * classes + k] = m_classCount[w * m_classSlots + k];
            present[w * classes + k] = m_inClass[w * m_classSlots + k];
        }
    m_classCount = std::move(counts);
    m_inClass = std::move(present);
    m_classSlots = classes;
    m_hasDictionary.resize(classes, 0);
    // A dictionary kept aside under a key that now names a slot moves into it.
    for (auto it = m_otherDictionaries.begin(); it != m_otherDictionaries.end();) {
        if (slotOfKey(it->first)) {
            // The iterator is moved on before its node is taken out, so it stays valid. The key
            // now names a slot, so addDictionary writes to the table and does not insert into the
            // map being walked.
            const auto node = m_otherDictionaries.extract(it++);
            addDictionary(node.key(), node.mapped());
        } else {
            ++it;
        }
    }
    modelChanged();
}

// Accepts a plain decimal number below m_classSlots and gives nothing for other keys. Leading
// zeros are refused, since "07" and "7" would otherwise share a slot. The limit of nine digits
// keeps the value at 999999999 or less, so the sum cannot overflow. The answer depends on the
// current slot count: "2" has no slot while there are two classes and gets one when there are
// three.
std::optional<std::size_t> NaiveBayesMultinomialText::slotOfKey(const std::string& key) const {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    std::size_t k = 0;
    for (const char ch : key) {
        if (ch < '0' || ch > '9') return std::nullopt;
        k = 10 * k + static_cast<std::size_t>(ch - '0');
    }
    if (k >= m_classSlots) return std::nullopt;
    return k;
}

// Adds the counts of a dictionary to what is already held under the key, in the table or, for a
// key without a slot, in the map kept aside. m_wordsPerClass is not touched, so callers that
// change the counts of a trained model have to bring the totals up to date themselves.
void NaiveBayesMultinomialText::addDictionary(const std::string& key, const WordMap& words) {
    const auto slot = slotOfKey(key);
    modelChanged();
    if (!slot) {
        auto& own = m_otherDictionaries[key];
        for (const auto& [word, count] : words) own[word].m_count += count.m_count;
        return;
    }
    m_hasDictionary[*slot] = 1;
    for (const auto& [word, count] : words) {
        const Id id = m_vocabulary.insert(word);
        // The insert may have given out an id beyond the arrays' end, so they are fitted before
        // the index is used.
        fitToWords();
        const std::size_t at = id * m_classSlots + *slot;
        // A cell whose flag is off may still hold the count of a pruned word; it is set to 0
        // before the addition.
        if (!m_inClass[at]) {
            m_inClass[at] = 1;
            m_classCount[at] = 0;
        }
        m_classCount[at] += count.m_count;
    }
}

// Gives the table as one ordered map per class, or no value when there is no word model. The view
// is rebuilt on the first call after a change, which replaces its contents, so a reference into it
// should not be kept across changes to the model. A class that has a dictionary without words
// appears with an empty map.
const std::optional<std::map<std::string, NaiveBayesMultinomialText::WordMap>>&
NaiveBayesMultinomialText::m_probOfWordGivenClass() const {
    if (!m_wordsViewStale) return m_wordsView;
    m_wordsViewStale = false;
    m_wordsView.reset();
    if (!m_hasWords) return m_wordsView;
    // The view starts as a copy of the dictionaries kept aside, so they reach the archive and a
    // merge along with those from the table.
    m_wordsView.emplace(m_otherDictionaries);
    const auto& ordered = m_vocabulary.ordered();
    for (std::size_t k = 0; k < m_classSlots; ++k) {
        if (!m_hasDictionary[k]) continue;
        auto& dictionary = (*m_wordsView)[classKey(static_cast<long>(k))];
        for (const Id id : ordered)
            if (m_inClass[id * m_classSlots + k]) dictionary.emplace(m_vocabulary.word(id), Count(m_classCount[id * m_classSlots + k]));
    }
    return m_wordsView;
}

// The running totals by word. Words whose flag is off are left out, and the size test covers ids
// that the vocabulary has given out before the arrays were fitted.
const NaiveBayesMultinomialText::WordMap& NaiveBayesMultinomialText::m_totInputVector() const {
    if (!m_totalsViewStale) return m_totalsView;
    m_totalsViewStale = false;
    m_totalsView.clear();
    for (const Id id : m_vocabulary.ordered())
        if (id < m_inTotal.size() && m_inTotal[id]) m_totalsView.emplace(m_vocabulary.word(id), Count(m_total[id]));
    return m_totalsView;
}

const NaiveBayesMultinomialText::WordMap& NaiveBayesMultinomialText::m_inputVector() const {
    if (!m_rowViewStale) return m_rowView;
    m_rowViewStale = false;
    m_rowView.clear();
    for (const auto& [id, count] : m_row) m_rowView.emplace(m_vocabulary.word(id), Count(count));
    return m_rowView;
}

void NaiveBayesMultinomialText::clearRow() {
    m_row.clear();
    m_rowSorted = true;
    m_rowViewStale = true;
}

// Adds weight to the word's entry, found by a linear search, or appends a new one; the result
// tells whether the word was new to the row. An appended word may belong anywhere in word order,
// so the row counts as sorted only while it holds a single word.
bool NaiveBayesMultinomialText::addToRow(std::string_view word, double weight) {
    const Id id = m_vocabulary.insert(word);
    fitToWords();
    m_rowViewStale = true;
    for (auto& entry : m_row)
        if (entry.id == id) {
            entry.count += weight;
            return false;
        }
    m_row.push_back({id, weight});
    m_rowSorted = m_row.size() == 1;
    return true;
}

// Adds weight to the word's running total and tells whether the word was absent from the totals.
// After clearTotals the old number is still in m_total, so the first addition has to start it at
// 0.
bool NaiveBayesMultinomialText::addToTotals(std::string_view word, double weight) {
    const Id id = m_vocabulary.insert(word);
    fitToWords();
    m_totalsViewStale = true;
    const bool added = !m_inTotal[id];
    if (added) {
        m_inTotal[id] = 1;
        m_total[id] = 0;
    }
    m_total[id] += weight;
    return added;
}

// Only the flags are cleared. m_total keeps its length, which fitToWords relies on, and its old
// numbers are overwritten when a word comes back.
void NaiveBayesMultinomialText::clearTotals() {
    std::fill(m_inTotal.begin(), m_inTotal.end(), 0);
    m_totalsViewStale = true;
}

// Sorts by the word's text, not by its id. Floating-point sums depend on the order of their terms,
// so a fixed word order gives the same document length whatever order the words came in.
const std::vector<NaiveBayesMultinomialText::RowWord>& NaiveBayesMultinomialText::sortedRow() {
    if (!m_rowSorted) {
        std::sort(m_row.begin(), m_row.end(),
                  [this](const RowWord& a, const RowWord& b) { return m_vocabulary.word(a.id) < m_vocabulary.word(b.id); });
        m_rowSorted = true;
    }
    return m_row;
}

// Trains from scratch by passing the rows to updateClassifier one at a time. If takesClassOf
// refuses the data, the model stays reset and distributionForInstance gives no result until a
// later training succeeds.
void NaiveBayesMultinomialText::buildClassifier(const InstancesDataset& data) {
    reset();
    if (!takesClassOf(data, kNominalClass, textmsg::kEstimatorError)) return;
    m_data = InstancesDataset::createFrom(data, 0);
    auto copy = data.copy();
    const long classes = data.classIndex() >= 0 ? data.numClasses() : 0;
    // Class counts start at 1, so a class without rows never leads to log(0): three rows of weight
    // 1 in class 0 and none in class 1 give 4 and 1. The word totals start at 0, because
    // updateDictionaries adds the Laplace share itself.
    m_probOfClass = std::vector<double>(static_cast<std::size_t>(classes), 1.0);
    m_wordsPerClass = std::vector<double>(static_cast<std::size_t>(classes), 0.0);
    m_hasWords = true;
    ensureClassSlots(static_cast<std::size_t>(classes));
    // The flags are set even before a word has been seen, so a model trained on no rows still
    // shows an empty dictionary for each class.
    std::fill(m_hasDictionary.begin(), m_hasDictionary.end(), 1);

    platform::setMessage(textmsg::kTrainingTextModel);
    const long rows = copy->numInstances();
    for (long i = 0; i < rows; ++i) {
        // The mask makes the poll run at rows 0, 256, 512 and so on, which keeps its cost off the
        // other rows.
        if ((i & 255) == 0 && platform::pollStopRequest()) {
            // The rows counted so far stay a usable model.
            platform::setMessage(platform::stringWithFormat(textmsg::kTrainingStopped, i, rows));
            m_Instances = copy;
            pruneDictionary(true);
            return;
        }
        updateClassifier(*copy->instance(i));
    }
    m_Instances = copy;
    if (rows > 0) pruneDictionary(true);
    platform::clearMessage(textmsg::kTrainingTextModel);
}

// Counts one row; rows without a dataset, a class attribute or a class value are skipped. The
// class count grows by the row's weight even when updateDictionary is false.
void NaiveBayesMultinomialText::updateClassifier(const Instance& instance, bool updateDictionary) {
    if (instance.dataset() == nullptr || instance.dataset()->classIndex() < 0 || instance.classIsMissing()) return;
    const auto c = static_cast<std::size_t>(instance.classValue());
    if (m_probOfClass && c < m_probOfClass->size()) (*m_probOfClass)[c] += instance.weight();
    tokenizeInstance(instance, updateDictionary);
    // Raised after the row has been handled, so during the n-th row since a reset m_t equals n.
    // The periodic pruning test depends on this order.
    m_t += 1;
}

bool NaiveBayesMultinomialText::ensureStopList() {
    // The stop words are read when the first row needs them, so setting a location costs no file
    // access here.
    if (!m_cleaner.useStopList || m_stopwordsLoaded) return true;
    m_stopwordsLoaded = true;
    return textlearner::loadStopwords(m_cleaner.stopwords(), m_stopwordsFile);
}

const CharacterSet& NaiveBayesMultinomialText::separators() const {
    // The cleaner needs the characters that the words were cut at. Only a WordTokenizer is asked
    // for its own set; with another tokenizer the default set is used. The reference may point
    // into the tokenizer, so it must not outlive it.
    if (const auto* word = dynamic_cast<const WordTokenizer*>(m_tokenizer.get())) return word->separatorCharactersSet();
    return WordTokenizer::defaultSeparators();
}

// Turns a document's words into row entries and running totals. The row should be empty on entry:
// entries are appended without a search, so a word already in the row would get a second one.
void NaiveBayesMultinomialText::addWords(const std::vector<std::string>& words, double weight) {
    // The counts take the row weight once per occurrence, as they would token by token; the distinct words
    // come in word order, so the row is in order.
    const bool wasEmpty = m_row.empty();
    forEachDistinctWord(words, [&](std::string_view word, std::size_t occurrences) {
        const Id id = m_vocabulary.insert(word);
        // Fitting comes before the reference to the word's total is taken, since a resize could
        // move the array and leave the reference dangling.
        if (id >= m_total.size()) fitToWords();
        double row = 0;
        double& total = m_total[id];
        if (!m_inTotal[id]) {
            m_inTotal[id] = 1;
            total = 0;
        }
        // Repeated addition and one multiplication can round differently: ten additions of 0.1
        // give 0.9999999999999999, while 10 * 0.1 gives 1.
        for (std::size_t k = 0; k < occurrences; ++k) {
            row += weight;
            total += weight;
        }
        m_row.push_back({id, row});
    });
    if (!words.empty()) {
        m_rowSorted = wasEmpty;
        m_rowViewStale = m_totalsViewStale = true;
    }
}

// Fills the row from the instance's string attributes and, if asked, adds it to the class
// dictionaries. Scoring passes false, yet its words still enter the vocabulary and the running
// totals. The row is cleared before the stop list is tried, so a failure leaves it empty and not
// with the last document's words.
bool NaiveBayesMultinomialText::tokenizeInstance(const Instance& instance, bool updateDictionary) {
    clearRow();
    if (!ensureStopList()) return false;
    const InstancesDataset* data = instance.dataset();
    if (m_tokenizer && data) {
        const CharacterSet& separatorSet = separators();
        std::vector<std::string> words;
        words.reserve(64);
        for (long a = 0; a < instance.numAttributes(); ++a) {
            if (!data->attributeIndex(a)->isString() || instance.isMissing(a)) continue;
            const auto text = instance.stringValueIndex(a);
            if (!text) continue;
            m_tokenizer->tokenize(*text);
            while (m_tokenizer->hasMoreElements()) {
                const auto token = m_tokenizer->nextUnits();
                if (!token) break;
                const auto word = m_cleaner.learnerWord(*token, separatorSet);
                // The words of all attributes go into one list, so a word found in two attributes
                // becomes one row entry with two occurrences.
                if (word) words.push_back(fromUnits(*word));
            }
        }
        addWords(words, instance.weight());
    }
    if (updateDictionary) updateDictionaries(instance);
    return true;
}

// Adds the current row to the class c of the instance. A word that a class does not hold yet is
// entered there with the Laplace count. With m_leplace 1, word frequencies on, no normalizing and
// two classes, a new word occurring twice in a row of weight 1 and class 0 gets the counts 3 and
// 1, and the class totals grow by 3 and 1.
void NaiveBayesMultinomialText::updateDictionaries(const Instance& instance) {
    if (!m_hasWords || !m_wordsPerClass || !m_data) return;
    const auto c = static_cast<std::size_t>(instance.classValue());
    const std::size_t classes = m_wordsPerClass->size();
    if (c >= classes) return;
    // Fits the table before its stride is read into slots below; an index made with an older
    // stride would hit the wrong cell.
    ensureClassSlots(classes);
    const auto& row = sortedRow();
    // Training measures the length over the whole row, including words that no dictionary holds
    // yet, because this row is about to add them.
    const double length = m_normalize ? documentLength(false) : 0;
    std::fill_n(m_hasDictionary.begin(), classes, 1);
    auto& perClass = *m_wordsPerClass;
    const std::size_t slots = m_classSlots;
    for (const auto& [id, count] : row) {
        const double f = amountOf(count, length);
        const std::size_t base = id * slots;
        for (std::size_t k = 0; k < classes; ++k) {
            if (m_inClass[base + k]) continue;
            m_inClass[base + k] = 1;
            m_classCount[base + k] = m_leplace;
            // The class total must rise with the cell, so that it stays the sum of the cells in
            // use; scoring divides by it.
            perClass[k] += m_leplace;
        }
        m_classCount[base + c] += f;
        perClass[c] += f;
    }
    modelChanged();
    // Not forced, so it takes effect only when the row number is a multiple of the pruning period.
    pruneDictionary(false);
}

// Turns a row count into the amount used in training and scoring. Without word frequencies it is 1
// for each word present, whatever its count or the row's weight. A length of 0 leaves the amount
// unscaled, which avoids a division by zero.
double NaiveBayesMultinomialText::amountOf(double count, double length) const {
    double f = m_wordFrequencies ? count : 1.0;
    // Scaled so that the document's length becomes the norm.
    if (m_normalize && length > 0) f = f * m_norm / length;
    return f;
}

// The L-norm of the row. With word frequencies on, m_lnorm 2 and counts 3 and 4, the length is 5,
// and with a norm of 1 amountOf turns the counts into 0.6 and 0.8. With knownOnly, words found in
// no dictionary are left out, as they take no part in the score either.
double NaiveBayesMultinomialText::documentLength(bool knownOnly) const {
    double sum = 0;
    // The row is in word order here (its callers sort it first).
    for (const auto& [id, count] : m_row) {
        if (knownOnly && !isKnown(id)) continue;
        const double v = m_wordFrequencies ? count : 1.0;
        sum += std::pow(std::fabs(v), m_lnorm);
    }
    return std::pow(sum, 1.0 / m_lnorm);
}

// A word is known if at least one class slot or one dictionary kept aside holds it. Being in the
// vocabulary is not enough, since scoring and pruning leave words there that no dictionary holds.
bool NaiveBayesMultinomialText::isKnown(Id id) const {
    if (!m_hasWords) return false;
    for (std::size_t k = 0; k < m_classSlots; ++k)
        if (m_inClass[id * m_classSlots + k]) return true;
    for (const auto& [key, dictionary] : m_otherDictionaries)
        if (dictionary.count(m_vocabulary.word(id))) return true;
    return false;
}

// Drops cells with counts below m_minWordP and takes them off the class totals. The test is per
// class and strict: at a minimum of 3, a word with counts 3 and 1 stays in the first class and
// leaves the second. The counts include the Laplace share given on entry.
void NaiveBayesMultinomialText::pruneDictionary(bool force) {
    if (!m_hasWords || !m_wordsPerClass) return;
    // With a period of 5 this holds during rows 5, 10 and 15. The test for a positive period comes
    // first, so 0 turns periodic pruning off and never reaches fmod.
    const bool periodic = m_periodicP > 0 && std::fmod(m_t, static_cast<double>(m_periodicP)) == 0;
    if (!force && !periodic) return;
    const std::size_t classes = m_wordsPerClass->size();
    ensureClassSlots(classes);
    std::fill_n(m_hasDictionary.begin(), classes, 1);
    // Word by word in word order within each class, so that the class totals take the same subtractions
    // in the same order as a walk through an ordered dictionary.
    const auto& ordered = m_vocabulary.ordered();
    for (std::size_t k = 0; k < classes; ++k) {
        double& total = (*m_wordsPerClass)[k];
        for (const Id id : ordered) {
            const std::size_t at = id * m_classSlots + k;
            if (m_inClass[at] && m_classCount[at] < m_minWordP) {
                total -= m_classCount[at];
                // Only the flag is cleared. The count left behind has no meaning from here on and
                // is overwritten if the word enters the class again.
                m_inClass[at] = 0;
            }
        }
    }
    modelChanged();
}

// Rebuilds the class totals as the sums of the cells in use, for when counts were added without
// them: after a merge and for archives that hold no totals. Words are summed in word order, so
// equal tables give equal totals.
void NaiveBayesMultinomialText::recomputeWordTotals() {
    if (!m_probOfClass || !m_hasWords) return;
    m_wordsPerClass = std::vector<double>(m_probOfClass->size(), 0.0);
    const auto& ordered = m_vocabulary.ordered();
    for (std::size_t k = 0; k < m_probOfClass->size() && k < m_classSlots; ++k) {
        if (!m_hasDictionary[k]) continue;
        for (const Id id : ordered)
            if (m_inClass[id * m_classSlots + k]) (*m_wordsPerClass)[k] += m_classCount[id * m_classSlots + k];
    }
}

// ---- Classification ------------------------------------------------------------------------------------------

std::optional<std::vector<double>> NaiveBayesMultinomialText::distributionForInstance(const Instance& instance) {
    // Scores a row by adding logarithms, then turns the scores into probabilities. With class
    // counts 2 and 2, one word of amount 1 with counts 3 and 1, and word totals 6 and 4, the
    // classes weigh 2 * 3 / 6 = 1 and 2 * 1 / 4 = 0.5, which gives 2/3 and 1/3.
    tokenizeInstance(instance, false);
    // Without a model there is no distribution, which callers must tell apart from an even one.
    if (!m_probOfClass || !m_hasWords || m_probOfClass->empty()) return std::nullopt;
    const std::size_t classes = m_probOfClass->size();
    std::vector<double> scores(classes, 0.0);
    const auto& row = sortedRow();
    // Only known words count towards the length here, since the unknown ones are dropped from the
    // score below.
    const double length = m_normalize ? documentLength(true) : 0;
    // Each word of the row read once in each class dictionary: its count there (the Laplace count when
    // absent), row by row; a word in no dictionary is left out.
    const std::size_t slots = m_classSlots;
    std::vector<double> amounts;
    std::vector<double> counts;
    amounts.reserve(row.size());
    // The counts are laid out word by word with one value per class, so word w and class i are at
    // w * classes + i.
    counts.reserve(row.size() * classes);
    for (const auto& [id, count] : row) {
        bool known = false;
        const std::size_t first = counts.size();
        for (std::size_t i = 0; i < classes; ++i) {
            double c = m_leplace;
            if (i < slots && m_inClass[id * slots + i]) {
                c = m_classCount[id * slots + i];
                known = true;
            }
            counts.push_back(c);
        }
        // A word absent from the scored slots may still be in a dictionary kept aside, in which
        // case it is scored with the Laplace count for each class.
        if (!known && !isKnown(id)) {
            // Takes back the values just pushed. The two lists must stay in step, with classes
            // counts for each amount, or the index in the loop below would point at another word.
            counts.resize(first);
            continue;
        }
        amounts.push_back(amountOf(count, length));
    }
    for (std::size_t i = 0; i < classes; ++i) {
        // The class counts are not divided by their sum: the missing divisor is the same for each
        // class and drops out when the results are normalized.
        scores[i] = std::log((*m_probOfClass)[i]);
        double total = 0;
        for (std::size_t w = 0; w < amounts.size(); ++w) {
            const double f = amounts[w];
            total += f;
            scores[i] += f * std::log(counts[w * classes + i]);
        }
        // The word total is taken off once for the whole document, as total * log, and not per
        // word. A class without a positive total is left alone, since log(0) would make its score
        // infinite.
        if (m_wordsPerClass && i < m_wordsPerClass->size() && (*m_wordsPerClass)[i] > 0)
            scores[i] -= total * std::log((*m_wordsPerClass)[i]);
    }
    // The best score is subtracted before the exponential, so the largest value is exp(0) = 1.
    // Scores of -1000 and -1001 would both underflow to 0 on their own; shifted, they give 1 and
    // about 0.37.
    const long m = Utilities::maxIndex(scores);
    std::vector<double> p(classes);
    for (std::size_t i = 0; i < classes; ++i) p[i] = std::exp(scores[i] - scores[static_cast<std::size_t>(m)]);
    Utilities::normalize(p);
    return p;
}

// ---- Settings --------------------------------------------------------------------------------------------------

void NaiveBayesMultinomialText::setStopwords(std::optional<std::string> location) {
    // Without a location the support folder is stored. A plain file switches the stop list on, but
    // nothing here switches it off.
    m_stopwordsFile = location ? std::move(location) : std::optional<std::string>(m_bigDataSupportURL);
    if (textlearner::isPlainFile(m_stopwordsFile)) m_cleaner.useStopList = true;
}

std::string NaiveBayesMultinomialText::stemmerTipText() const { return "The stemming algorithm to use on the words."; }
std::string NaiveBayesMultinomialText::tokenizerTipText() const { return "The tokenizing algorithm to use on the strings."; }
std::string NaiveBayesMultinomialText::useWordFrequenciesTipText() const {
    return "Use word frequencies rather than binary bag of words representation";
}
std::string NaiveBayesMultinomialText::lowercaseTokensTipText() const { return "Whether to convert all tokens to lowercase"; }
std::string NaiveBayesMultinomialText::periodicPruningTipText() const {
    return "How often (number of instances) to prune the dictionary of low frequency terms. 0 means don't prune. "
           "Setting a positive integer n means prune after every n instances";
}
std::string NaiveBayesMultinomialText::minWordFrequencyTipText() const {
    return "Ignore any words that don't occur at least min frequency times in the training data. If periodic "
           "pruning is turned on, then the dictionary is pruned according to this value";
}
std::string NaiveBayesMultinomialText::normalizeDocLengthTipText() const {
    return "If true then document length is normalized according to the settings for norm and lnorm";
}
std::string NaiveBayesMultinomialText::normTipText() const { return "The norm of the instances after normalization."; }
std::string NaiveBayesMultinomialText::LNormTipText() const { return "The LNorm to use for document length normalization."; }
std::string NaiveBayesMultinomialText::useStopListTipText() const { return "If true, ignores all words that are on the stoplist."; }
std::string NaiveBayesMultinomialText::stopwordsTipText() const {
    return "The file containing the stopwords (if this is a directory then the default ones are used).";
}

std::vector<Option> NaiveBayesMultinomialText::listOptions() const {
    return {
        Option("\tUse word frequencies instead of binary bag of words.", "word-freq", 0, "-word-freq"),
        Option("\tHow often to prune the dictionary of low frequency words (default = 0, i.e. don't prune)",
               "prune-rate", 0, "-prune-rate <# instances>"),
        Option("\tMinimum word frequency. Words with less than this frequence are ignored.\n\tIf periodic pruning "
               "is turned on then this is also used to determine which\n\t words to remove from the dictionary "
               "(default = 3).",
               "M", 1, "-min-freq<double>"),
        Option("\tNormalize document length (use in conjunction with -norm and -lnorm)", "normalize", 0, "-normalize"),
        Option("\tSpecify the norm that each instance must have (default 1.0)", "norm", 1, "-norm <num>"),
        Option("\tSpecify L-norm to use (default 2.0) lnorm", "lnorm", 1, "-lnorm<num>"),
        Option("\tConvert all tokens to lowercase before adding to the dictionary.", "lowercase", 0, "-lowercase"),
        Option("\tIgnore words that are in the stoplist.", "stoplist", 0, "-stoplist"),
        Option("\tA file containing stopwords to override the default ones.\n\tUsing this option automatically sets "
               "the flag ('-stoplist') to use the\n\tstoplist if the file exists.\n\tFormat: one stopword per line, "
               "lines starting with '#'\n\tare interpreted as comments and ignored.",
               "stopwords", 1, "-stopwords <file>"),
        Option("\tThe tokenizing algorihtm (classname plus parameters) to use.\n \t(default: WordTokenizer) tokenizer",
               "tokenizer", 1, "-tokenizer <spec>"),
        Option("The stemmering algorihtm (classname plus parameters) to use.", "stemmer", 1, "-stemmer <spec>"),
    };
}

// Takes its options out of the list as it reads them, then applies them. An absent flag sets its
// switch to false, whereas an absent or empty number keeps the present value. The trained model is
// dropped, as its counts were gathered under the old settings.
void NaiveBayesMultinomialText::setOptions(std::vector<std::string>& options) {
    // Every value is read before anything is set (the model's reset and the base's flags too): a refused
    // value leaves the learner as it was.
    const bool wordFrequencies = Utilities::getFlag("word-freq", options);
    std::optional<long> pruneRate;
    if (auto v = Utilities::getOption("prune-rate", options); v && !v->empty())
        pruneRate = integerOptionValue("prune-rate", *v, 0, kAnyInteger.second);
    // The value is rounded down, so 2.7 is passed on as 2.
    std::optional<double> minFrequency;
    if (auto v = Utilities::getOption("min-freq", options); v && !v->empty())
        // A count: the options write it with decimals, and its whole part counts.
        minFrequency = std::floor(numberOptionValue("min-freq", *v, 0.0, kAnyNumber.second));
    const bool normalize = Utilities::getFlag("normalize", options);
    std::optional<double> norm, lNorm;
    if (auto v = Utilities::getOption("norm", options); v && !v->empty()) norm = numberOptionValue("norm", *v, 0.0, kAnyNumber.second);
    if (auto v = Utilities::getOption("lnorm", options); v && !v->empty()) lNorm = numberOptionValue("lnorm", *v, 0.0, kAnyNumber.second);
    const bool lowercase = Utilities::getFlag("lowercase", options);
    const bool stopList = Utilities::getFlag("stoplist", options);
    const auto stopwords = Utilities::getOption("stopwords", options);
    // Whatever class the -tokenizer option names, the learners cut words with a default word tokenizer.
    Utilities::getOption("tokenizer", options);
    Utilities::getFlag("tokenizer", options);
    const auto stemmer = Utilities::getOption("stemmer", options);

    reset();
    // The base must read the list before dropBaseFlags removes its two flags, or it would never
    // see them.
    AbstractClassifier::setOptions(options);
    dropBaseFlags(options);
    setUseWordFrequencies(wordFrequencies);
    if (pruneRate) setPeriodicPruning(*pruneRate);
    if (minFrequency) setMinWordFrequency(*minFrequency);
    setNormalizeDocLength(normalize);
    if (norm) setNorm(*norm);
    if (lNorm) setLNorm(*lNorm);
    setLowercaseTokens(lowercase);
    // This has to come before setStopwords, which switches the list on for a plain file. In the
    // other order, -stopwords without -stoplist would end with the list off.
    setUseStopList(stopList);
    if (stopwords && !stopwords->empty())
        setStopwords(*stopwords);
    else
        setStopwords(std::nullopt);
    m_tokenizer = std::make_shared<WordTokenizer>();
    setStemmer(stemmer && !stemmer->empty() ? stemmer : std::nullopt);
    // Last, once the learner's own options and the base's flags are out of the list, so that what
    // remains is unknown.
    Utilities::checkForRemainingOptions(options);
}

// Flags appear only when they are on, while the numbers are always written, so the list fixes them
// whatever the receiving learner held before. A stop word location is written only if it is a
// plain file, which leaves out the default folder.
std::vector<std::string> NaiveBayesMultinomialText::getOptions() const {
    std::vector<std::string> out;
    if (m_wordFrequencies) out.push_back("-word-freq");
    out.push_back(platform::stringWithFormat("-prune-rate %ld", m_periodicP));
    out.push_back(platform::stringWithFormat("-min-freq %f", m_minWordP));
    if (m_normalize) out.push_back("-normalize");
    out.push_back(platform::stringWithFormat("-norm %f", m_norm));
    out.push_back(platform::stringWithFormat("-lnorm %f", m_lnorm));
    if (m_cleaner.lowerCaseTokens) out.push_back("-lowercase");
    if (m_cleaner.useStopList) out.push_back("-stoplist");
    if (textlearner::isPlainFile(m_stopwordsFile)) out.push_back("-stopwords " + *m_stopwordsFile);
    // Each option with its value in one element, so that setOptions takes the list back as it stands.
    if (m_tokenizer) {
        std::string spec = m_tokenizer->className() + " " + Utilities::joinOptions(m_tokenizer->getOptions());
        // A tokenizer without options leaves the joining space at the end of the text, and the
        // trim removes it.
        const auto first = spec.find_first_not_of(" \t\r\n");
        const auto last = spec.find_last_not_of(" \t\r\n");
        if (first != std::string::npos) out.push_back("-tokenizer " + spec.substr(first, last - first + 1));
    }
    out.push_back("-stemmer " + m_cleaner.stemmer().className());
    for (auto& o : AbstractClassifier::getOptions()) out.push_back(std::move(o));
    return out;
}

// ---- Report ------------------------------------------------------------------------------------------------------

std::vector<std::string> NaiveBayesMultinomialText::classLabels() const {
    std::vector<std::string> labels;
    // No header or no class attribute gives an empty list, and the report then has no class lines.
    if (!m_data || m_data->classIndex() < 0) return labels;
    const auto attribute = m_data->classAttribute();
    for (long i = 0; attribute && i < attribute->numValues(); ++i) labels.push_back(attribute->value(i));
    return labels;
}

std::optional<std::string> NaiveBayesMultinomialText::toString() const {
    if (!m_probOfClass) return reportName() + ": No model built yet.\n";
    const auto labels = classLabels();
    const long classes = static_cast<long>(labels.size());
    const auto& dictionaries = m_probOfWordGivenClass();
    std::vector<std::string> words;
    // Without a word model the list of words stays empty, so the table loop further down never
    // runs and never reads the missing dictionaries.
    for (long k = 0; k < classes && dictionaries; ++k) {
        const auto it = dictionaries->find(classKey(k));
        if (it == dictionaries->end()) continue;
        for (const auto& [word, count] : it->second) words.push_back(word);
    }
    std::string out = platform::stringWithFormat("Dictionary size: %ld\n\n", static_cast<long>(words.size()));
    out += "The independent probability of a class\n--------------------------------------\n";
    // Bounded by both the labels and the counts, as the header and the counts are stored
    // separately and need not have the same length.
    for (long i = 0; i < classes && i < static_cast<long>(m_probOfClass->size()); ++i)
        out += labels[static_cast<std::size_t>(i)] + "\t " + fmt::format("{}", (*m_probOfClass)[static_cast<std::size_t>(i)]) + "\n";
    // The size and the class lines are already in the text, so a large dictionary loses only its
    // table.
    if (words.size() > 15000) return out + "\nFrequency table omitted due to size\n";
    out += "\nThe frequency of a word given the class\n-----------------------------------------\n\t";
    for (const auto& label : labels) out += Utilities::padLeft(label, 11) + "\t";
    out += "\n";
    for (const auto& word : words) {
        out += word + "\t";
        for (long k = 0; k < classes; ++k) {
            const auto it = dictionaries->find(classKey(k));
            const auto entry = it == dictionaries->end() ? nullptr : &it->second;
            // When the class has no dictionary, the iterator is a placeholder; the test below
            // checks entry first and so never compares it.
            const auto found = entry ? entry->find(word) : WordMap::const_iterator();
            if (entry && found != entry->end())
                out += Utilities::padLeft(platform::stringWithFormat("%f", std::exp(found->second.m_count)), 11) + "\t";
            else
                out += "<laplace=1>\t";
        }
        out += word + "\n";
    }
    return out;
}

// ---- Aggregation -------------------------------------------------------------------------------------------------

bool NaiveBayesMultinomialText::aggregate(const platform::Object& other) {
    // Adds another model's counts to this one. The checks come before the first change, so a
    // refused model leaves this one as it was. Merging is possible until finalizeAggregation has
    // succeeded.
    if (m_finalized) {
        platform::alert(textmsg::kEstimatorError, textmsg::kAlreadyAggregated, {"OK"});
        return false;
    }
    if (!m_probOfClass || !m_hasWords) {
        platform::alert(textmsg::kEstimatorError, textmsg::kNoModelToAggregate, {"OK"});
        return false;
    }
    // The pointer form of the cast gives null for another type, and the chain of tests below stops
    // there before using it.
    const auto* model = dynamic_cast<const NaiveBayesMultinomialText*>(&other);
    const auto ownLabels = classLabels();
    const bool matches = model && model->m_probOfClass && model->m_hasWords && m_data && model->m_data &&
                         m_data->classAttribute() && model->m_data->classAttribute() &&
                         m_data->classAttribute()->name() == model->m_data->classAttribute()->name() &&
                         ownLabels == model->classLabels() && model->m_probOfClass->size() == m_probOfClass->size();
    if (!matches) {
        platform::alert(textmsg::kEstimatorError, textmsg::kClassAttributeMismatch, {"OK"});
        return false;
    }
    for (std::size_t i = 0; i < m_probOfClass->size(); ++i) (*m_probOfClass)[i] += (*model->m_probOfClass)[i];
    // Ids differ between models, so the merge goes by the word's text through the view, and
    // addDictionary finds or makes this model's own id. A count of 3 here and 2 there becomes 5.
    for (const auto& [key, dictionary] : *model->m_probOfWordGivenClass()) addDictionary(key, dictionary);
    // addDictionary leaves the class totals alone, so they are summed anew once the dictionaries
    // are merged.
    recomputeWordTotals();
    ++m_numModels;
    return true;
}

// Closes the merge after at least one model has been added; aggregate then refuses further ones.
// With nothing added it reports this and leaves the model open.
void NaiveBayesMultinomialText::finalizeAggregation() {
    if (m_numModels == 0) {
        platform::alert(textmsg::kEstimatorError, textmsg::kNothingAggregated, {"OK"});
        return;
    }
    m_finalized = true;
}

// ---- Archive --------------------------------------------------------------------------------------------------

void NaiveBayesMultinomialText::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // Words are written as text under their class key, not as ids, so an archive does not depend
    // on the order in which the vocabulary was filled. The current row and the running totals are
    // not written.
    if (const auto& dictionaries = m_probOfWordGivenClass()) {
        platform::Json words = platform::Json::object();
        for (const auto& [key, dictionary] : *dictionaries) {
            platform::Json entries = platform::Json::object();
            for (const auto& [word, count] : dictionary) entries[word] = count.m_count;
            words[key] = std::move(entries);
        }
        coder.encodeJson(words, "ProbOfWordGivenClass");
    }
    if (m_probOfClass) coder.encodeDoubles(*m_probOfClass, "ProbOfClass");
    // Written only once loaded; otherwise the reader loads the list itself when it first needs it.
    if (m_stopwordsLoaded) coder.encodeObject(&m_cleaner.stopwords(), "Stopwords");
    if (m_stopwordsFile) coder.encodeString(*m_stopwordsFile, "StopwordsFile");
    coder.encodeObject(m_tokenizer.get(), "Tokenizer");
    coder.encodeBool(m_cleaner.lowerCaseTokens, "LowercaseTokens");
    coder.encodeObject(&m_cleaner.stemmer(), "Stemmer");
    coder.encodeBool(m_cleaner.useStopList, "UseStoplist");
    coder.encodeInt(m_periodicP, "PeriodicP");
    coder.encodeDouble(m_minWordP, "MinWordP");
    coder.encodeBool(m_wordFrequencies, "WordFrequencies");
    coder.encodeBool(m_normalize, "Normalize");
    coder.encodeDouble(m_norm, "Norm");
    coder.encodeDouble(m_lnorm, "LNorm");
    coder.encodeDouble(m_leplace, "Leplace");
    coder.encodeInt(m_numModels, "NumModels");
    coder.encodeObject(m_data.get(), "Header");
    if (m_wordsPerClass) coder.encodeDoubles(*m_wordsPerClass, "WordsPerClass");
}

void NaiveBayesMultinomialText::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = NaiveBayesMultinomialText();
    // Held in a local at first: the number of class slots follows from the class counts and word
    // totals, which are decoded further down, and slots must exist before the dictionaries can go
    // into the table.
    std::optional<std::map<std::string, WordMap>> dictionaries;
    if (coder.containsValueForKey("ProbOfWordGivenClass")) {
        dictionaries.emplace();
        const platform::Json words = coder.decodeJson("ProbOfWordGivenClass");
        for (const auto& [key, entries] : words.items()) {
            auto& dictionary = (*dictionaries)[key];
            for (const auto& [word, count] : entries.items()) dictionary.emplace(word, Count(count.get<double>()));
        }
    }
    if (coder.containsValueForKey("ProbOfClass")) m_probOfClass = coder.decodeDoubles("ProbOfClass");
    if (auto stopwords = coder.decodeObjectOfClass<StopWords>("Stopwords")) {
        m_cleaner.stopwords() = *stopwords;
        // The archived words count as loaded, so the stop word file is not read again and need not
        // exist on this machine.
        m_stopwordsLoaded = true;
    }
    if (coder.containsValueForKey("StopwordsFile")) m_stopwordsFile = coder.decodeString("StopwordsFile");
    if (auto tokenizer = coder.decodeObjectOfClass<ITokenizer>("Tokenizer")) m_tokenizer = tokenizer;
    m_cleaner.lowerCaseTokens = coder.decodeBool("LowercaseTokens");
    if (auto stemmer = coder.decodeObjectOfClass<Stemmer>("Stemmer")) setStemmer(stemmer->className());
    m_cleaner.useStopList = coder.decodeBool("UseStoplist");
    m_periodicP = static_cast<long>(coder.decodeInt("PeriodicP"));
    // Older archives hold these two as whole numbers; both read as doubles.
    m_minWordP = coder.containsValueForKey("MinWordP") ? coder.decodeDouble("MinWordP") : 3.0;
    m_wordFrequencies = coder.decodeBool("WordFrequencies");
    m_normalize = coder.decodeBool("Normalize");
    m_norm = coder.containsValueForKey("Norm") ? coder.decodeDouble("Norm") : 1.0;
    m_lnorm = coder.decodeDouble("LNorm");
    m_leplace = coder.decodeDouble("Leplace");
    m_numModels = static_cast<long>(coder.decodeInt("NumModels"));
    m_data = coder.decodeObjectOfClass<InstancesDataset>("Header");
    if (coder.containsValueForKey("WordsPerClass")) m_wordsPerClass = coder.decodeDoubles("WordsPerClass");
    if (dictionaries) {
        // One class slot per class count or word total; dictionaries under other keys are kept aside.
        m_hasWords = true;
        // The larger of the two sizes is used, so that the keys of both lists find a slot; a
        // missing list counts as 0.
        ensureClassSlots(std::max(m_probOfClass ? m_probOfClass->size() : 0, m_wordsPerClass ? m_wordsPerClass->size() : 0));
        for (const auto& [key, dictionary] : *dictionaries) addDictionary(key, dictionary);
    }
    // An archive without stored totals gets them from its dictionaries. This has to follow the
    // loop above, since it sums the filled table.
    if (!coder.containsValueForKey("WordsPerClass")) recomputeWordTotals();
}

}  // namespace norvatek
