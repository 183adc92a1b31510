// Word tokenizing and Porter stemming of 10^6 words of the review vocabulary (written by
// tests/fixtures/text/make_reviews.py --words 1000000 FILE; the file is named by NORVATEK_TEXT_WORDS).
// The same words go through the Snowball English stemmer of libstemmer here, and text_peers.sh times
// NLTK's RegexpTokenizer and SnowballStemmer on them, and the dictionary pass of token
// cleaning (stop list on, Porter, lexicon tests) against Python sets and NLTK's stemmer doing the same
// steps; and the word-vector filter (counts, then -idft) on 10^4 synthetic documents (NORVATEK_TEXT_DOCS, one
// a line, written by text_peers.sh: Zipf over 2 10^4 words; the 1000 most frequent kept) against
// CountVectorizer and TfidfVectorizer with max_features=1000; the text naive Bayes learner (training, then
// classifying every document) and the text SGD learner (30 epochs, hinge) on the same documents against
// CountVectorizer + MultinomialNB and CountVectorizer + SGDClassifier (30 epochs, constant rate); and the
// valence scorer on 10^4 sentences (NORVATEK_TEXT_SENTENCES, one a line, written by text_peers.sh) with the
// lexicon the build writes, against the reference script of its rules (tests/fixtures/text/make_valence.py)
// on the same sentences and lexicon. Each benchmark with a peer also shows the first run of a fresh process
// (first_ms). The iterated Lovins stemmer on one word of 12,500 to 100,000 letters that loses one letter a
// pass (the time should grow with the length, not its square).

#include "data/core/InstancesDataset.h"
#include "text/LovinsStemmer.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/PorterStemmer.h"
#include "text/SGDText.h"
#include "text/SentimentValence.h"
#include "text/StringToWordVector.h"
#include "text/TokenCleaner.h"
#include "text/WordTokenizer.h"

#include "first_run.h"

#include <benchmark/benchmark.h>
#include <libstemmer.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

const std::string& corpus() {
    static const std::string text = [] {
        const char* path = std::getenv("NORVATEK_TEXT_WORDS");
        std::ifstream in(path ? path : "/tmp/norvatek-text-words.txt", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }();
    return text;
}

void TokenizeAndStem(benchmark::State& state) {
    const std::u16string text = toUnits(corpus());
    std::int64_t words = 0;
    for (auto _ : state) {
        WordTokenizer tokenizer;
        PorterStemmer stemmer;
        tokenizer.tokenizeUnits(text);
        words = 0;
        while (tokenizer.hasMoreElements()) {
            auto token = tokenizer.nextUnits();
            benchmark::DoNotOptimize(stemmer.stemUnits(lowerCaseUnits(*token)));
            ++words;
        }
    }
    state.counters["words"] = static_cast<double>(words);
    bench::reportFirstRun(state, "TokenizeAndStem");
}
BENCHMARK(TokenizeAndStem)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(bench::onePassWhenFirst);

// libstemmer on the same tokens (split by our tokenizer beforehand, lower-cased UTF-8).
void SnowballStemOnly(benchmark::State& state) {
    std::vector<std::string> tokens;
    WordTokenizer tokenizer;
    tokenizer.tokenize(corpus());
    while (tokenizer.hasMoreElements()) tokens.push_back(lowerCase(*tokenizer.nextElement()));
    sb_stemmer* stemmer = sb_stemmer_new("english", "UTF_8");
    for (auto _ : state) {
        for (const auto& t : tokens)
            benchmark::DoNotOptimize(
                sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(t.data()), static_cast<int>(t.size())));
    }
    sb_stemmer_delete(stemmer);
    state.counters["words"] = static_cast<double>(tokens.size());
}
BENCHMARK(SnowballStemOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Our stemmer alone on the same lower-cased tokens, to compare with the line above.
void PorterStemOnly(benchmark::State& state) {
    std::vector<std::u16string> tokens;
    WordTokenizer tokenizer;
    tokenizer.tokenize(corpus());
    while (tokenizer.hasMoreElements()) tokens.push_back(lowerCaseUnits(*tokenizer.nextUnits()));
    PorterStemmer stemmer;
    for (auto _ : state)
        for (const auto& t : tokens) benchmark::DoNotOptimize(stemmer.stemUnits(t));
    state.counters["words"] = static_cast<double>(tokens.size());
}
BENCHMARK(PorterStemOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The dictionary pass on every token: cleaning, stop test, Porter stem, stop test, lexicon tests.
void DictionaryPass(benchmark::State& state) {
    std::vector<std::u16string> tokens;
    WordTokenizer tokenizer;
    tokenizer.tokenize(corpus());
    while (tokenizer.hasMoreElements()) tokens.push_back(*tokenizer.nextUnits());
    TokenCleaner cleaner;
    cleaner.useStopList = true;
    cleaner.setStemmer(std::make_unique<PorterStemmer>());
    std::int64_t hits = 0;
    for (auto _ : state) {
        cleaner.beginDictionaryPass();
        hits = 0;
        for (const auto& t : tokens)
            if (auto word = cleaner.dictionaryWord(t)) hits += word->hit != TokenCleaner::Hit::None;
    }
    state.counters["tokens"] = static_cast<double>(tokens.size());
    state.counters["hits"] = static_cast<double>(hits);
    bench::reportFirstRun(state, "DictionaryPass");
}
BENCHMARK(DictionaryPass)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(bench::onePassWhenFirst);

// The best of three runs, as the peer script times its peers.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// The synthetic documents, classes alternating.
std::shared_ptr<InstancesDataset> documents() {
    const char* path = std::getenv("NORVATEK_TEXT_DOCS");
    std::ifstream in(path ? path : "/tmp/norvatek-text-docs.txt");
    auto data = InstancesDataset::create("docs", {AttributeProperties::string("text"),
                                                  AttributeProperties::nominal("c", {"a", "b"})});
    data->setClassIndex(1);
    long i = 0;
    for (std::string line; std::getline(in, line); ++i)
        data->add(*Instance::make(1, {static_cast<double>(data->attributeIndex(0)->addStringValue(line)),
                                      static_cast<double>(i % 2)}));
    return data;
}

// Ten thousand documents through the word-vector filter.
void WordVectors(benchmark::State& state) {
    const auto data = documents();
    for (auto _ : state) {
        StringToWordVector filter;
        // The 1000 most frequent words (ties kept): the output is dense.
        std::vector<std::string> options = {"-word-count", "-optimize"};
        if (state.range(0)) options.push_back("-idft");
        filter.setOptions(options);
        filter.setInputFormat(*data);
        auto out = Filter::useFilter(*data, filter);
        benchmark::DoNotOptimize(out->numInstances());
        state.counters["words"] = static_cast<double>(filter.m_DictionaryField().size());
    }
    bench::reportFirstRun(state, "WordVectors/" + std::to_string(state.range(0)));
}
BENCHMARK(WordVectors)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->Apply(bench::onePassWhenFirst);

// Text naive Bayes: training on the documents, then every document classified.
void NaiveBayesText(benchmark::State& state) {
    const auto data = documents();
    for (auto _ : state) {
        NaiveBayesMultinomialText model;
        std::vector<std::string> options = {"-min-freq 1"};
        model.setOptions(options);
        model.buildClassifier(*data);
        double sum = 0;
        for (long r = 0; r < data->numInstances(); ++r) sum += (*model.distributionForInstance(*data->instance(r)))[0];
        benchmark::DoNotOptimize(sum);
    }
    bench::reportFirstRun(state, "NaiveBayesText");
}
BENCHMARK(NaiveBayesText)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->Apply(bench::onePassWhenFirst);

// Text SGD: 30 epochs of hinge loss, then every document classified.
void SGDTextEpochs(benchmark::State& state) {
    const auto data = documents();
    for (auto _ : state) {
        SGDText model;
        std::vector<std::string> options = {"-epochs 30", "-min-freq 1"};
        model.setOptions(options);
        model.buildClassifier(*data);
        double sum = 0;
        for (long r = 0; r < data->numInstances(); ++r) sum += (*model.distributionForInstance(*data->instance(r)))[0];
        benchmark::DoNotOptimize(sum);
        state.counters["words"] = static_cast<double>(model.getDictionarySize());
    }
    bench::reportFirstRun(state, "SGDTextEpochs");
}
BENCHMARK(SGDTextEpochs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->Apply(bench::onePassWhenFirst);

// The valence scorer, one sentence at a time.
void ValenceSentences(benchmark::State& state) {
    const char* path = std::getenv("NORVATEK_TEXT_SENTENCES");
    std::ifstream in(path ? path : "/tmp/norvatek-text-sentences.txt");
    std::vector<std::string> sentences;
    for (std::string line; std::getline(in, line);) sentences.push_back(line);
    SentimentValence scorer;
    scorer.make_lex_dict();
    for (auto _ : state)
        for (const auto& s : sentences) benchmark::DoNotOptimize(scorer.sentiment(s));
    state.counters["sentences"] = static_cast<double>(sentences.size());
    bench::reportFirstRun(state, "ValenceSentences");
}
BENCHMARK(ValenceSentences)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(bench::onePassWhenFirst);

// One long token: "a" repeated, stemmed one letter a pass down to "aa".
void IteratedLovinsLongWord(benchmark::State& state) {
    const std::string word(static_cast<std::size_t>(state.range(0)), 'a');
    IteratedLovinsStemmer stemmer;
    for (auto _ : state) benchmark::DoNotOptimize(stemmer.stem(word));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(IteratedLovinsLongWord)->Arg(12500)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
