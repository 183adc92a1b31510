#include "text/StringToWordVector.h"

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/Messages.h"
#include "text/TextLearnerSupport.h"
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
    std::vector<double> values;
    std::vector<Instance> rows;
};

void StringToWordVector::convertFirstBatch() {
    const auto& input = m_InputFormat->enumerateInstances();
    const std::size_t width = static_cast<std::size_t>(m_OutputFormat ? m_OutputFormat->numAttributes() : 0);
    auto block = std::make_shared<RowBlock>();
    // Advised for huge pages before it is written: ten thousand rows of a thousand words are 80 MB, a
    // fault every 4 KB in a first run otherwise.
    platform::assignHugePaged(block->values, input.size() * width, 0.0);
    block->rows.resize(input.size());
    std::vector<std::shared_ptr<Instance>> rows;
    rows.reserve(input.size());
    for (std::size_t r = 0; r < input.size(); ++r) {
        const std::span<double> values(block->values.data() + r * width, width);
        convertValues(*input[r], values);
        block->rows[r].instanceInBlock(input[r]->weight(), values);
        rows.push_back(std::shared_ptr<Instance>(block, &block->rows[r]));
    }
    const long firstWord = m_firstWord;
    if (m_filterType != FILTER_NONE) {
        // An empty first batch leaves the average unset rather than 0 / 0.
        if (!rows.empty()) {
            double total = 0.0;
            for (const auto& row : rows) {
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
    // Words are counted in hash tables (a lookup per token) and put in word order once, at the end.
    struct Tally {
        long count = 0;
        long docCount = 0;
        long lastDocument = -1;  // the row that last counted the word in docCount
    };
    using Tallies = std::unordered_map<std::string, Tally>;
    std::vector<Tallies> dictionaries(static_cast<std::size_t>(n));
    resetStatistics();
    std::vector<std::unordered_map<std::string, double>> statistics(m_statistics.size());
    determineSelectedRange();
    m_cleaner.beginDictionaryPass();
    platform::startProgress();
    platform::setMessage(textmsg::kBuildingDictionary);

    const auto& rows = m_InputFormat->enumerateInstances();
    const long N = static_cast<long>(rows.size());
    const long pruneEvery = m_PeriodicPruningRate > 0 ? std::lround(static_cast<double>(N) * m_PeriodicPruningRate / 100.0) : 0;
    const bool nominalClass = !m_statistics.empty();
    std::string w;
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
                const auto word = m_cleaner.dictionaryWord(*token);
                if (!word) continue;
                w = fromUnits(word->word);
                if (d >= 0) {
                    Tally& tally = dictionaries[static_cast<std::size_t>(d)][w];
                    ++tally.count;
                    // A word counts once per document in docCount.
                    if (tally.lastDocument != i) {
                        tally.lastDocument = i;
                        ++tally.docCount;
                    }
                }
                if (nominalClass && classKnown) {
                    auto& weights = statistics[static_cast<std::size_t>(classValue)];
                    weights[w] += row.weight();
                    if (word->hit == TokenCleaner::Hit::Positive) weights["+POSITIVE+"] += row.weight();
                    if (word->hit == TokenCleaner::Hit::Negative) weights["-NEGATIVE-"] += row.weight();
                }
            }
        }
        if (pruneEvery >= 1 && i > 0 && i % pruneEvery == 0)
            for (auto& dictionary : dictionaries) std::erase_if(dictionary, [](const auto& e) { return e.second.count <= 1; });
    }

    // Thresholds: the W-th largest count, ties kept; W of 0 or less keeps every word.
    std::vector<long> thresholds(static_cast<std::size_t>(n), m_minTermFreq);
    for (long z = 0; z < n; ++z) {
        std::vector<long> counts;
        counts.reserve(dictionaries[static_cast<std::size_t>(z)].size());
        for (const auto& [word, e] : dictionaries[static_cast<std::size_t>(z)]) counts.push_back(e.count);
        sortArray(counts);
        const long c = static_cast<long>(counts.size());
        if (m_WordsToKeep > 0 && c >= m_WordsToKeep)
            thresholds[static_cast<std::size_t>(z)] = std::max(m_minTermFreq, counts[static_cast<std::size_t>(c - m_WordsToKeep)]);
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
    std::vector<const std::string*> kept;
    for (long z = 0; z < n; ++z) {
        kept.clear();
        for (const auto& [word, e] : dictionaries[static_cast<std::size_t>(z)])
            if (e.count >= thresholds[static_cast<std::size_t>(z)]) kept.push_back(&word);
        std::sort(kept.begin(), kept.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        for (const std::string* word : kept) {
            if (!dictionary.try_emplace(*word, static_cast<long>(attributes.size())).second) continue;
            attributes.push_back(AttributeProperties::numeric(m_Prefix + *word));
        }
    }
    m_DocsCounts.assign(attributes.size(), 0);
    if (!m_CountField) m_CountField.emplace();
    for (const auto& [w, index] : dictionary)
        for (const auto& z : dictionaries) {
            const auto it = z.find(w);
            if (it == z.end()) continue;
            m_DocsCounts[static_cast<std::size_t>(index)] += it->second.docCount;
            (*m_CountField)[w] = it->second.count;
        }
    m_Dictionary = std::move(dictionary);
    m_DictionaryIndex.clear();
    m_DictionaryIndex.reserve(m_Dictionary.size());
    for (const auto& [word, index] : m_Dictionary) m_DictionaryIndex.emplace(word, index);
    // The counting tables are let go before the word-ordered statistics are made, which then take the room
    // the tables held rather than memory never written before (in a fresh process a fault every 4 KB).
    // Until a report the statistics are what is published, and they are kept there alone: the report
    // takes its copy from there.
    std::vector<Tallies>().swap(dictionaries);
    m_published.clear();
    for (std::size_t c = 0; c < statistics.size(); ++c) {
        auto& published = m_published[std::to_string(c)];
        for (auto& [word, weight] : statistics[c]) published.emplace(word, weight);
        std::unordered_map<std::string, double>().swap(statistics[c]);
    }
    m_statisticsPublished = true;
    m_NumInstances = N;
    auto output = InstancesDataset::create(m_InputFormat->relationName(), attributes);
    output->setM_ClassIndex(classIndex);
    setOutputFormat(output);
    platform::stopProgress();
    platform::clearMessage(textmsg::kBuildingDictionary);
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
            const auto word = m_cleaner.conversionWord(*token);
            if (!word) continue;
            const auto it = m_DictionaryIndex.find(fromUnits(*word));
            if (it == m_DictionaryIndex.end()) continue;
            auto& v = values[static_cast<std::size_t>(it->second)];
            v = m_OutputCounts ? v + 1.0 : 1.0;
        }
    }
    const long attributes = static_cast<long>(values.size());
    for (long x = m_firstWord; x < attributes; ++x) {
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

}  // namespace norvatek
