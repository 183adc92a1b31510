#include "text/StringToWordVector.h"

#include "data/core/InstancesDataset.h"
#include "data/core/RowsThatWeigh.h"
#include "data/core/Utilities.h"
#include "filters/RangeArchive.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/Messages.h"
#include "text/TextLearnerSupport.h"
#include "text/WordTable.h"
#include "text/WordTokenizer.h"

#include <nlohmann/json.hpp>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>

namespace norvatek {
namespace {

bool isPlainFile(const std::optional<std::string>& location) {
    if (!location) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(*location, ec);
}

// A row's word values cannot be scaled while the average length is unknown.
struct AverageLengthUnset {};

// A token's UTF-16 units as bytes, the key of a table of tokens.
std::string_view unitBytes(const std::u16string& units) {
    return {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t)};
}

}  // namespace

const std::shared_ptr<const TagSet>& StringToWordVector::TAGS_FILTER() {
    static const std::shared_ptr<const TagSet> tags = [] {
        auto set = std::make_shared<TagSet>();
        (*set)[0] = std::make_shared<Tag>(FILTER_NONE, "No normalization");
        (*set)[1] = std::make_shared<Tag>(FILTER_NORMALIZE_ALL, "Normalize all data");
        (*set)[2] = std::make_shared<Tag>(FILTER_NORMALIZE_TEST_ONLY, "Normalize test data only");
        return set;
    }();
    return tags;
}

StringToWordVector::StringToWordVector()
    : m_Tokenizer(std::make_unique<WordTokenizer>()) {
    m_cleaner.lowerCaseTokens = false;
    m_cleaner.useStopList = false;
}

StringToWordVector::~StringToWordVector() = default;

std::string StringToWordVector::globalInfo() const {
    return textmsg::kStringToWordVectorInfo;
}

// ---- Settings ------------------------------------------------------------------------------------------

void StringToWordVector::setAttributeIndicesArray(const std::vector<long>& indices) {
    setAttributeIndices(Range::indicesToRangeList(indices));
}

void StringToWordVector::setInvertSelection(bool value) {
    m_invertSelection = value;
    m_SelectedRange.setInvert(value);
}

SelectedTag StringToWordVector::getNormalizeDocLength() const {
    SelectedTag selection;
    selection.selectedTag(m_filterType, TAGS_FILTER());
    return selection;
}

void StringToWordVector::setNormalizeDocLength(const SelectedTag& selection) {
    // The selection must come from this filter's tag set: the same keys and the very same tags.
    const auto& tags = selection.getTags();
    const auto& ours = TAGS_FILTER();
    if (!tags || tags->size() != ours->size()) return;
    for (const auto& [key, tag] : *ours) {
        const auto it = tags->find(key);
        if (it == tags->end() || it->second != tag) return;
    }
    if (const auto tag = selection.getSelectedTag()) m_filterType = tag->getID();
}

void StringToWordVector::setStemmer(std::string_view className) {
    m_cleaner.setStemmer(textlearner::stemmerNamed(std::string(className)));
}

void StringToWordVector::setStopwords(std::optional<std::string> location) {
    m_Stopwords = std::move(location);
    // Only a file that exists switches the stop list on; "-stoplist" does the rest.
    if (isPlainFile(m_Stopwords)) m_cleaner.useStopList = true;
}

void StringToWordVector::setStemWords(std::map<std::string, std::string> stemWords) {
    auto table = std::make_shared<StemTable>();
    table->stems = std::move(stemWords);
    for (const auto& [word, stem] : table->stems) table->wordsByStem.emplace(stem, word);
    m_StemWordsEnglish = std::move(table);
}

std::map<std::string, std::string> StringToWordVector::readStemTable(const std::string& path) {
    std::map<std::string, std::string> stems;
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) return stems;
    const auto dict = document.child("plist").child("dict");
    for (auto key = dict.child("key"); key; key = key.next_sibling("key")) {
        const auto value = key.next_sibling();
        if (std::string_view(value.name()) == "string") stems[key.child_value()] = value.child_value();
    }
    return stems;
}

std::shared_ptr<const StringToWordVector::StemTable> StringToWordVector::builtInStemTable() {
    static const std::shared_ptr<const StemTable> table = [] {
        auto t = std::make_shared<StemTable>();
        if (const auto path = platform::resourcePath("StemDictionaryEnglish", "plist")) t->stems = readStemTable(*path);
        for (const auto& [word, stem] : t->stems) t->wordsByStem.emplace(stem, word);
        return t;
    }();
    return table;
}

std::optional<std::string> StringToWordVector::getFirstStemKey(const std::string& stem) const {
    // The built-in table is read on first use, by a report, not by every filter made.
    const auto& table = m_StemWordsEnglish ? m_StemWordsEnglish : builtInStemTable();
    if (!table) return std::nullopt;
    const auto it = table->wordsByStem.find(stem);
    if (it == table->wordsByStem.end()) return std::nullopt;
    return it->second;
}

// ---- Filter protocol ------------------------------------------------------------------------------------

bool StringToWordVector::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    m_SelectedRange.setUpper(instanceInfo.numAttributes() - 1);
    m_AvgDocLength = -1.0;
    m_NumInstances = -1;
    return false;
}

bool StringToWordVector::input(const Instance& instance) {
    if (!requireInputFormat(textmsg::kSourceDataError, textmsg::kNoInputFormat)) return false;
    startBatchIfNew();
    if (!isFirstBatchDone()) {
        bufferInput(instance);
        return false;
    }
    std::vector<std::shared_ptr<Instance>> converted;
    const long firstWord = convertInstancewoDocNorm(instance, converted);
    if (m_filterType != FILTER_NONE) {
        try {
            normalizeInstance(*converted.back(), firstWord);
        } catch (const AverageLengthUnset&) {
            platform::alert(textmsg::kNormalizeError, textmsg::kAverageLengthNotSet, {"OK"});
            return false;
        }
    }
    push(converted.back());
    return true;
}

bool StringToWordVector::perClass() const {
    return m_InputFormat && m_InputFormat->classIndex() >= 0 && !m_doNotOperateOnPerClassBasis;
}

long StringToWordVector::numDictionaries() const {
    return perClass() ? m_InputFormat->classAttribute()->numValues() : 1;
}

bool StringToWordVector::batchFinished() {
    if (!requireInputFormat(textmsg::kSourceDataError, textmsg::kNoInputFormat)) return false;
    if (!isFirstBatchDone()) {
        if (m_InputFormat->classIndex() >= 0) {
            const auto classAttribute = m_InputFormat->classAttribute();
            bool allMissing = true;
            for (const auto& row : m_InputFormat->enumerateInstances()) allMissing = allMissing && row->classIsMissing();
            if (!classAttribute->isNominal() || allMissing) m_doNotOperateOnPerClassBasis = true;
        }
        if (determineDictionary()) convertFirstBatch();
    }
    flushInput();
    m_NewBatch = true;
    m_FirstBatchDone = true;
    return !m_Queue.empty();
}

// The rows of the first batch, made together: their values in one block that the rows keep alive (the
// output is dense, a row as long as the dictionary), instead of one array per row built and then copied.
struct StringToWordVector::RowBlock {
    // The values, a row after another; each row is cleared just before it is filled, while its values are
    // in the cache, instead of the whole block cleared first and read again from memory.
    struct Values {
        double* data = nullptr;
        std::size_t count = 0;
        Values() = default;
        Values(const Values&) = delete;
        Values& operator=(const Values&) = delete;
        ~Values() {
            if (data) platform::HugePageAllocator<double>().deallocate(data, count);
        }
    } values;
    std::vector<Instance> rows;
};

// The dictionary column of each distinct token of a batch (-1: none), so that the word of a token is made
// and looked up once a batch.
struct StringToWordVector::TokenColumns {
    WordTable tokens;
    std::vector<long> columns;
};

void StringToWordVector::convertFirstBatch() {
    const auto& input = m_InputFormat->enumerateInstances();
    const std::size_t width = static_cast<std::size_t>(m_OutputFormat ? m_OutputFormat->numAttributes() : 0);
    auto block = std::make_shared<RowBlock>();
    // Advised for huge pages before it is written: ten thousand rows of a thousand words are 80 MB, a
    // fault every 4 KB in a first run otherwise; a filter run again writes the pages of its last output.
    block->values.count = std::max<std::size_t>(input.size() * width, 1);
    block->values.data = platform::HugePageAllocator<double>().allocate(block->values.count);
    block->rows.resize(input.size());
    std::vector<std::shared_ptr<Instance>> rows;
    rows.reserve(input.size());
    TokenColumns columns;
    for (std::size_t r = 0; r < input.size(); ++r) {
        const std::span<double> values(block->values.data + r * width, width);
        std::fill(values.begin(), values.end(), 0.0);
        convertValues(*input[r], values, &columns);
        block->rows[r].instanceInBlock(input[r]->weight(), values);
        rows.push_back(std::shared_ptr<Instance>(block, &block->rows[r]));
    }
    const long firstWord = m_firstWord;
    if (m_filterType != FILTER_NONE) {
        // An empty first batch leaves the average unset rather than 0 / 0.
        if (!rows.empty()) {
            double total = 0.0;
            for (const auto& row : rows) {
                if (!weighsSomething(*row)) continue;  // a row removed, as for the dictionary
                double squares = 0.0;
                for (long j = firstWord; j < row->numAttributes(); ++j) squares += row->valueIndex(j) * row->valueIndex(j);
                total += std::sqrt(squares);
            }
            m_AvgDocLength = total / static_cast<double>(m_NumInstances);
        }
        if (m_filterType == FILTER_NORMALIZE_ALL)
            for (auto& row : rows) normalizeInstance(*row, firstWord);
    }
    for (auto& row : rows) push(row);
}

// ---- Dictionary -----------------------------------------------------------------------------------------

void StringToWordVector::determineSelectedRange() {
    const long attributes = m_InputFormat->numAttributes();
    m_SelectedRange.setUpper(attributes - 1);
    std::string list;
    for (long a = 0; a < attributes; ++a)
        if (m_SelectedRange.isInRange(a) && m_InputFormat->attributeIndex(a)->isString()) list += std::to_string(a + 1) + ",";
    m_SelectedRange.setInvert(false);
    m_SelectedRange.setRanges(list);
    m_SelectedRange.setUpper(attributes - 1);
}

void StringToWordVector::sortArray(std::vector<long>& array) {
    const long n = static_cast<long>(array.size());
    long gap = 1;
    while (gap <= (n - 1) / 9) gap = 3 * gap + 1;
    for (; gap > 0; gap /= 3) {
        for (long i = gap; i < n; ++i) {
            const long value = array[static_cast<std::size_t>(i)];
            long j = i;
            for (; j >= gap && array[static_cast<std::size_t>(j - gap)] > value; j -= gap)
                array[static_cast<std::size_t>(j)] = array[static_cast<std::size_t>(j - gap)];
            array[static_cast<std::size_t>(j)] = value;
        }
    }
}

void StringToWordVector::resetStatistics() {
    const auto classAttribute = m_InputFormat->classIndex() >= 0 ? m_InputFormat->classAttribute() : nullptr;
    const long classes = classAttribute && classAttribute->isNominal() ? classAttribute->numValues() : 0;
    m_probOfClassField = std::vector<double>(static_cast<std::size_t>(classes), 1.0);
    m_statistics.assign(static_cast<std::size_t>(classes), {});
    m_statisticsPublished = false;
    if (m_netDictField->is_null()) m_netDictField = nlohmann::ordered_json::object();
}

bool StringToWordVector::determineDictionary() {
    auto& stopwords = m_cleaner.stopwords();
    stopwords.stopwords();
    if (m_cleaner.useStopList && isPlainFile(m_Stopwords)) {
        try {
            stopwords.readFile(*m_Stopwords);
        } catch (const std::exception& e) {
            platform::alert(textmsg::kStopwordsDictionaryError, e.what(), {"OK"});
            return false;
        }
    }
    const long n = numDictionaries();
    resetStatistics();
    const std::size_t dictionaries = static_cast<std::size_t>(n), classes = m_statistics.size();
    // One record per word, found from each token by one lookup: the word of each distinct token is made
    // once (the cleaner's steps and the lexicon tests), and the word's counts in every dictionary and its
    // weights in every class lie side by side in arrays indexed by the word's number. A word is in a
    // dictionary while its count there is above 0 (pruning sets an entry back to no count at all).
    struct Tally {
        long count = 0;
        long docCount = 0;
        long lastDocument = -1;  // the row that last counted the word in docCount
    };
    WordTable tokens;  // the distinct tokens, by their UTF-16 units
    std::vector<WordTable::Id> wordOfToken;  // the token's word, or npos when the cleaner rejects it
    std::vector<TokenCleaner::Hit> hitOfToken;
    WordTable words;
    std::vector<Tally> tallies;          // [word * dictionaries + dictionary]
    std::vector<double> weights;         // [word * classes + class]
    std::vector<std::uint8_t> weighed;   // [word * classes + class]: the word has a weight in the class
    // The weights of the opinion-lexicon hits in each class, and whether there was one.
    std::vector<double> positive(classes, 0.0), negative(classes, 0.0);
    std::vector<std::uint8_t> positiveHit(classes, 0), negativeHit(classes, 0);
    determineSelectedRange();
    m_cleaner.beginDictionaryPass();
    platform::startProgress();
    platform::setMessage(textmsg::kBuildingDictionary);

    // Rows of weight 0 count as rows removed: their words enter no dictionary, count, weight or frequency
    // (they are converted all the same).
    const RowsThatWeigh weighing(*m_InputFormat);
    const auto& rows = weighing->enumerateInstances();
    const long N = static_cast<long>(rows.size());
    const long pruneEvery = m_PeriodicPruningRate > 0 ? std::lround(static_cast<double>(N) * m_PeriodicPruningRate / 100.0) : 0;
    const bool nominalClass = classes > 0;
    for (long i = 0; i < N; ++i) {
        if (i % 256 == 0 && platform::pollStopRequest()) {
            platform::stopProgress();
            platform::setMessage(textmsg::kDictionaryStopped);
            return false;
        }
        const auto& row = *rows[static_cast<std::size_t>(i)];
        const bool classKnown = m_InputFormat->classIndex() >= 0 && !row.classIsMissing();
        const long classValue = classKnown ? static_cast<long>(row.classValue()) : -1;
        if (nominalClass && classKnown) (*m_probOfClassField)[static_cast<std::size_t>(classValue)] += row.weight();
        // With one dictionary per class a row without a class goes into none (it is still converted).
        const long d = perClass() ? classValue : 0;
        for (long a = 0; a < row.numAttributes(); ++a) {
            if (!m_SelectedRange.isInRange(a) || row.isMissing(a) || !m_Tokenizer) continue;
            const auto text = row.stringValueIndex(a);
            if (!text) continue;
            m_Tokenizer->tokenize(*text);
            while (m_Tokenizer->hasMoreElements()) {
                const auto token = m_Tokenizer->nextUnits();
                if (!token) continue;
                const std::size_t known = tokens.size();
                const WordTable::Id t = tokens.insert(unitBytes(*token));
                if (t == known) {
                    // A token met for the first time: its word, which may add to the lexicon hit lists.
                    const auto word = m_cleaner.dictionaryWord(*token);
                    wordOfToken.push_back(word ? words.insert(fromUnits(word->word)) : WordTable::npos);
                    hitOfToken.push_back(word ? word->hit : TokenCleaner::Hit::None);
                    tallies.resize(words.size() * dictionaries);
                    weights.resize(words.size() * classes, 0.0);
                    weighed.resize(words.size() * classes, 0);
                }
                const WordTable::Id w = wordOfToken[t];
                if (w == WordTable::npos) continue;
                if (d >= 0) {
                    Tally& tally = tallies[w * dictionaries + static_cast<std::size_t>(d)];
                    ++tally.count;
                    // A word counts once per document in docCount.
                    if (tally.lastDocument != i) {
                        tally.lastDocument = i;
                        ++tally.docCount;
                    }
                }
                if (nominalClass && classKnown) {
                    const std::size_t c = static_cast<std::size_t>(classValue);
                    weights[w * classes + c] += row.weight();
                    weighed[w * classes + c] = 1;
                    if (hitOfToken[t] == TokenCleaner::Hit::Positive) {
                        positive[c] += row.weight();
                        positiveHit[c] = 1;
                    }
                    if (hitOfToken[t] == TokenCleaner::Hit::Negative) {
                        negative[c] += row.weight();
                        negativeHit[c] = 1;
                    }
                }
            }
        }
        if (pruneEvery >= 1 && i > 0 && i % pruneEvery == 0)
            for (auto& tally : tallies)
                if (tally.count <= 1) tally = Tally{};
    }

    // Thresholds: the W-th largest count, ties kept; W of 0 or less keeps every word.
    std::vector<long> thresholds(dictionaries, m_minTermFreq);
    for (std::size_t z = 0; z < dictionaries; ++z) {
        std::vector<long> counts;
        for (std::size_t w = 0; w < words.size(); ++w)
            if (const long count = tallies[w * dictionaries + z].count; count > 0) counts.push_back(count);
        sortArray(counts);
        const long c = static_cast<long>(counts.size());
        if (m_WordsToKeep > 0 && c >= m_WordsToKeep)
            thresholds[z] = std::max(m_minTermFreq, counts[static_cast<std::size_t>(c - m_WordsToKeep)]);
    }

    AttributeList attributes;
    long classIndex = -1;
    for (long a = 0; a < m_InputFormat->numAttributes(); ++a) {
        if (m_SelectedRange.isInRange(a)) continue;
        if (a == m_InputFormat->classIndex()) classIndex = static_cast<long>(attributes.size());
        attributes.push_back(m_InputFormat->attributeIndex(a)->copy());
    }
    m_firstWord = static_cast<long>(attributes.size());
    // The kept words of each dictionary in word order (UTF-8 keys compare as code points); a word kept by
    // an earlier dictionary keeps its place.
    std::map<std::string, long> dictionary;
    if (!m_CountField) m_CountField.emplace();
    for (std::size_t z = 0; z < dictionaries; ++z) {
        for (const WordTable::Id w : words.ordered()) {
            const long count = tallies[w * dictionaries + z].count;
            if (count <= 0 || count < thresholds[z]) continue;
            if (!dictionary.try_emplace(words.word(w), static_cast<long>(attributes.size())).second) continue;
            attributes.push_back(AttributeProperties::numeric(m_Prefix + words.word(w)));
        }
    }
    m_DocsCounts.assign(attributes.size(), 0);
    for (const auto& [word, index] : dictionary) {
        const WordTable::Id w = words.find(word);
        for (std::size_t z = 0; z < dictionaries; ++z) {
            const Tally& tally = tallies[w * dictionaries + z];
            if (tally.count <= 0) continue;
            m_DocsCounts[static_cast<std::size_t>(index)] += tally.docCount;
            (*m_CountField)[word] = tally.count;
        }
    }
    m_Dictionary = std::move(dictionary);
    m_DictionaryIndex.clear();
    m_DictionaryIndex.reserve(m_Dictionary.size());
    for (const auto& [word, index] : m_Dictionary) m_DictionaryIndex.emplace(word, index);
    // The counts are let go before the word-ordered statistics are made, which then take the room they
    // held. Until a report the statistics are what is published, and they are kept there alone: the
    // report takes its copy from there.
    std::vector<Tally>().swap(tallies);
    m_published.clear();
    for (std::size_t c = 0; c < classes; ++c) {
        auto& published = m_published[std::to_string(c)];
        for (const WordTable::Id w : words.ordered())
            if (weighed[w * classes + c]) published.emplace_hint(published.end(), words.word(w), weights[w * classes + c]);
        if (positiveHit[c]) published.emplace("+POSITIVE+", positive[c]);
        if (negativeHit[c]) published.emplace("-NEGATIVE-", negative[c]);
    }
    m_statisticsPublished = true;
    m_NumInstances = N;
    auto output = InstancesDataset::create(m_InputFormat->relationName(), attributes);
    output->setM_ClassIndex(classIndex);
    setOutputFormat(output);
    platform::stopProgress();
    // Said as done: the line kept "Building the word dictionary..." after the run.
    platform::clearMessage(
        platform::stringWithFormat(textmsg::kDictionaryBuilt, static_cast<long>(m_Dictionary.size())));
    return true;
}

// ---- Conversion -----------------------------------------------------------------------------------------

long StringToWordVector::convertInstancewoDocNorm(const Instance& instance, std::vector<std::shared_ptr<Instance>>& out) {
    const long attributes = m_OutputFormat ? m_OutputFormat->numAttributes() : 0;
    std::vector<double> values(static_cast<std::size_t>(attributes), 0.0);
    convertValues(instance, values);
    out.push_back(Instance::make(instance.weight(), std::move(values)));
    return m_firstWord;
}

void StringToWordVector::convertValues(const Instance& instance, std::span<double> values) {
    convertValues(instance, values, nullptr);
}

void StringToWordVector::convertValues(const Instance& instance, std::span<double> values, TokenColumns* known) {
    m_wordsOfRow.clear();
    long p = 0;
    for (long a = 0; a < instance.numAttributes() && p < m_firstWord; ++a) {
        if (m_SelectedRange.isInRange(a)) continue;
        auto& attribute = *m_OutputFormat->attributeIndex(p);
        if (instance.isMissing(a)) {
            values[static_cast<std::size_t>(p)] = NAN;
        } else if (attribute.isString()) {
            if (attribute.numValues() == 0) attribute.addStringValue(textmsg::kSparsePlaceholder);
            values[static_cast<std::size_t>(p)] = static_cast<double>(attribute.addStringValue(instance.stringValueIndex(a).value_or("")));
        } else {
            values[static_cast<std::size_t>(p)] = instance.valueIndex(a);
        }
        ++p;
    }
    for (long a = 0; a < instance.numAttributes() && m_Tokenizer; ++a) {
        if (!m_SelectedRange.isInRange(a) || instance.isMissing(a)) continue;
        const auto text = instance.stringValueIndex(a);
        if (!text) continue;
        m_Tokenizer->tokenize(*text);
        while (m_Tokenizer->hasMoreElements()) {
            const auto token = m_Tokenizer->nextUnits();
            if (!token) continue;
            const std::size_t before = known ? known->tokens.size() : 0;
            const WordTable::Id t = known ? known->tokens.insert(unitBytes(*token)) : WordTable::npos;
            long column = -1;
            if (known && t < before) {
                column = known->columns[t];
            } else {
                if (const auto word = m_cleaner.conversionWord(*token)) {
                    const auto it = m_DictionaryIndex.find(fromUnits(*word));
                    if (it != m_DictionaryIndex.end()) column = it->second;
                }
                if (known) known->columns.push_back(column);
            }
            if (column < 0) continue;
            auto& v = values[static_cast<std::size_t>(column)];
            if (v == 0.0 && column >= m_firstWord) m_wordsOfRow.push_back(column);
            v = m_OutputCounts ? v + 1.0 : 1.0;
        }
    }
    // Only the words the row holds: both transforms keep a 0 at 0, and a row holds a few dozen of a
    // thousand words.
    for (const long x : m_wordsOfRow) {
        auto& v = values[static_cast<std::size_t>(x)];
        if (m_TFTransform) v = std::log(1.0 + v);
        if (m_IDFTransform) {
            const double D = static_cast<double>(m_DocsCounts[static_cast<std::size_t>(x)]);
            v = v == 0.0 ? 0.0 : v * std::log(static_cast<double>(m_NumInstances) / D);
        }
    }
}

void StringToWordVector::normalizeInstance(Instance& instance, long firstWord) const {
    if (m_AvgDocLength < 0) throw AverageLengthUnset{};
    double squares = 0.0;
    for (long j = firstWord; j < instance.numAttributes(); ++j) squares += instance.valueIndex(j) * instance.valueIndex(j);
    const double length = std::sqrt(squares);
    if (length == 0.0) return;
    for (long j = firstWord; j < instance.numAttributes(); ++j)
        instance.setValue(j, instance.valueIndex(j) * m_AvgDocLength / length);
}

// ---- Archive --------------------------------------------------------------------------------------------

namespace {

platform::Json unitsList(const std::vector<std::u16string>& words) {
    platform::Json list = platform::Json::array();
    for (const auto& word : words) list.push_back(fromUnits(word));
    return list;
}

std::vector<std::u16string> unitsOf(const platform::Json& list, std::string_view key) {
    platform::KeyedUnarchiver::require(list.is_array(), key, "is not a list of words");
    std::vector<std::u16string> words;
    for (const auto& word : list) {
        platform::KeyedUnarchiver::require(word.is_string(), key, "is not a list of words");
        words.push_back(toUnits(word.get<std::string>()));
    }
    return words;
}

// A record of words, each with a finite number (a weight, a count).
template <typename Number>
std::map<std::string, Number> wordNumbers(const platform::Json& record, std::string_view key) {
    platform::KeyedUnarchiver::require(record.is_object(), key, "is not a record of words with their numbers");
    std::map<std::string, Number> out;
    for (const auto& [word, value] : record.items()) {
        platform::KeyedUnarchiver::require(value.is_number() && std::isfinite(value.template get<double>()), key,
                                           "is not a record of words with their numbers");
        out.emplace(word, value.template get<Number>());
    }
    return out;
}

}  // namespace

void StringToWordVector::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Filter::encodeWithCoder(coder);
    coder.encodeInt(m_filterType, "FilterType");
    coder.encodeObject(&m_SelectedRange, "SelectedRange");
    coder.encodeBool(m_invertSelection, "InvertSelection");
    coder.encodeBool(m_OutputCounts, "OutputCounts");
    coder.encodeString(m_Prefix, "Prefix");
    coder.encodeInt(m_WordsToKeep, "WordsToKeep");
    coder.encodeDouble(m_PeriodicPruningRate, "PeriodicPruning");
    coder.encodeBool(m_TFTransform, "TFTransform");
    coder.encodeBool(m_IDFTransform, "IDFTransform");
    coder.encodeInt(m_minTermFreq, "MinTermFreq");
    coder.encodeBool(m_doNotOperateOnPerClassBasis, "DoNotOperateOnPerClassBasis");
    coder.encodeBool(m_cleaner.lowerCaseTokens, "LowerCaseTokens");
    coder.encodeBool(m_cleaner.useStopList, "UseStoplist");
    coder.encodeString(m_cleaner.stemmer().className(), "Stemmer");
    if (m_Stopwords) coder.encodeString(*m_Stopwords, "Stopwords");
    // The stop words in use, not the file they came from, which another machine may not have.
    coder.encodeObject(&m_cleaner.stopwords(), "StopwordList");
    if (m_Tokenizer) coder.encodeObject(m_Tokenizer.get(), "Tokenizer");
    platform::Json dictionary = platform::Json::object();
    for (const auto& [word, column] : m_Dictionary) dictionary[word] = column;
    coder.encodeJson(dictionary, "Dictionary");
    coder.encodeJson(m_DocsCounts, "DocsCounts");
    coder.encodeInt(m_NumInstances, "NumInstances");
    coder.encodeDouble(m_AvgDocLength, "AvgDocLength");
    coder.encodeInt(m_firstWord, "FirstWord");
    // What the report prints: the word and lexicon statistics of each class and the hit lists.
    if (m_CountField) coder.encodeJson(platform::Json(*m_CountField), "Count");
    if (m_probOfClassField) coder.encodeDoubles(*m_probOfClassField, "ProbOfClass");
    platform::Json statistics = platform::Json::array();
    for (const auto& weights : m_statistics) statistics.push_back(weights);
    coder.encodeJson(statistics, "Statistics");
    coder.encodeJson(platform::Json(m_published), "ProbOfWordGivenClass");
    coder.encodeBool(m_statisticsPublished, "StatisticsPublished");
    coder.encodeJson(*m_netDictField, "NetDict");
    coder.encodeJson(unitsList(m_cleaner.m_posVector()), "PosVector");
    coder.encodeJson(unitsList(m_cleaner.m_negVector()), "NegVector");
}

void StringToWordVector::initWithCoder(platform::KeyedUnarchiver& coder) {
    Filter::initWithCoder(coder);
    const auto damaged = [] { throw platform::ArchiveError("Damaged dictionary in the StringToWordVector archive"); };
    if (coder.containsValueForKey("FilterType")) m_filterType = coder.decodeIntInRange("FilterType", FILTER_NONE, FILTER_NORMALIZE_TEST_ONLY);
    restoreRange(coder, "SelectedRange", m_SelectedRange);
    if (m_InputFormat) m_SelectedRange.setUpper(m_InputFormat->numAttributes() - 1);
    m_invertSelection = coder.decodeBool("InvertSelection");
    m_OutputCounts = coder.decodeBool("OutputCounts");
    m_Prefix = coder.decodeString("Prefix");
    if (coder.containsValueForKey("WordsToKeep")) m_WordsToKeep = coder.decodeInt("WordsToKeep");
    if (coder.containsValueForKey("PeriodicPruning")) m_PeriodicPruningRate = coder.decodeDouble("PeriodicPruning");
    m_TFTransform = coder.decodeBool("TFTransform");
    m_IDFTransform = coder.decodeBool("IDFTransform");
    if (coder.containsValueForKey("MinTermFreq")) m_minTermFreq = coder.decodeInt("MinTermFreq");
    m_doNotOperateOnPerClassBasis = coder.decodeBool("DoNotOperateOnPerClassBasis");
    if (coder.containsValueForKey("LowerCaseTokens")) m_cleaner.lowerCaseTokens = coder.decodeBool("LowerCaseTokens");
    m_cleaner.useStopList = coder.decodeBool("UseStoplist");
    if (coder.containsValueForKey("Stemmer")) setStemmer(coder.decodeString("Stemmer"));
    m_Stopwords.reset();
    if (coder.containsValueForKey("Stopwords")) m_Stopwords = coder.decodeString("Stopwords");
    if (const auto stopwords = coder.decodeObjectOfClass<StopWords>("StopwordList")) m_cleaner.stopwords() = *stopwords;
    if (const auto tokenizer = coder.decodeObjectOfClass<ITokenizer>("Tokenizer")) m_Tokenizer = tokenizer->clone();
    m_Dictionary.clear();
    const platform::Json dictionary = coder.decodeJson("Dictionary");
    if (dictionary.is_object())
        for (const auto& [word, column] : dictionary.items()) {
            if (!column.is_number_integer()) damaged();
            m_Dictionary.emplace(word, column.get<long>());
        }
    m_DictionaryIndex.clear();
    for (const auto& [word, column] : m_Dictionary) m_DictionaryIndex.emplace(word, column);
    m_DocsCounts.clear();
    const platform::Json counts = coder.decodeJson("DocsCounts");
    if (counts.is_array())
        for (const auto& count : counts) {
            if (!count.is_number_integer()) damaged();
            m_DocsCounts.push_back(count.get<long>());
        }
    m_NumInstances = coder.containsValueForKey("NumInstances") ? coder.decodeInt("NumInstances") : -1;
    m_AvgDocLength = coder.containsValueForKey("AvgDocLength") ? coder.decodeDouble("AvgDocLength") : -1.0;
    m_firstWord = coder.decodeInt("FirstWord");
    // Every column the dictionary and the counts name lies in the output the rows are converted to.
    const long width = m_OutputFormat ? m_OutputFormat->numAttributes() : 0;
    for (const auto& [word, column] : m_Dictionary)
        if (column < m_firstWord || column >= width) damaged();
    if (m_firstWord < 0 || m_firstWord > width || (!m_Dictionary.empty() && static_cast<long>(m_DocsCounts.size()) != width))
        damaged();
    // A word of the dictionary is in at least one of the documents (a count of 0 made its values infinite).
    for (const auto& [word, column] : m_Dictionary) {
        const long count = m_DocsCounts[static_cast<std::size_t>(column)];
        platform::KeyedUnarchiver::require(count >= 1 && count <= m_NumInstances, "DocsCounts",
                                           "holds a word's document count that is not one of the documents'");
    }
    decodeStatistics(coder);
}

void StringToWordVector::decodeStatistics(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    m_CountField.reset();
    m_probOfClassField.reset();
    m_statistics.clear();
    m_published.clear();
    m_statisticsPublished = false;
    if (!coder.containsValueForKey("Statistics")) return;
    m_cleaner.restoreHits(unitsOf(coder.decodeJson("PosVector"), "PosVector"),
                          unitsOf(coder.decodeJson("NegVector"), "NegVector"));
    m_netDictField = coder.decodeJson("NetDict");
    if (coder.containsValueForKey("Count")) m_CountField = wordNumbers<long>(coder.decodeJson("Count"), "Count");
    if (coder.containsValueForKey("ProbOfClass")) m_probOfClassField = coder.decodeDoubles("ProbOfClass");
    const platform::Json statistics = coder.decodeJson("Statistics");
    Coder::require(statistics.is_array(), "Statistics", "is not a record of words for each class");
    for (const auto& weights : statistics) m_statistics.push_back(wordNumbers<double>(weights, "Statistics"));
    const platform::Json published = coder.decodeJson("ProbOfWordGivenClass");
    Coder::require(published.is_object(), "ProbOfWordGivenClass", "is not a record of words for each class");
    for (const auto& [key, weights] : published.items())
        m_published.emplace(key, wordNumbers<double>(weights, "ProbOfWordGivenClass"));
    m_statisticsPublished = coder.decodeBool("StatisticsPublished");
    // A report reads the statistics of every class from where they are.
    if (m_statisticsPublished)
        for (std::size_t c = 0; c < m_statistics.size(); ++c)
            Coder::require(m_published.contains(std::to_string(c)), "ProbOfWordGivenClass",
                           "is not a record of words for each class");
}

}  // namespace norvatek
