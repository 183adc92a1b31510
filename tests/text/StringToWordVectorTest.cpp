#include "TextTestSupport.h"

#include "data/core/InstancesDataset.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "text/NGramTokenizer.h"
#include "text/StringToWordVector.h"
#include "text/TextClasses.h"
#include "text/WordTokenizer.h"
#include "text/WordList.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace norvatek::testing {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

// Documents (text, class index or NaN, weight) in a dataset of a string and a nominal class.
std::shared_ptr<InstancesDataset> documents(const std::vector<std::tuple<std::string, double, double>>& rows,
                                            Strings labels = {"pos", "neg"}) {
    auto text = Attr::string("text");
    auto data = InstancesDataset::create("docs", {text, Attr::nominal("class", labels)});
    data->setClassIndex(1);
    for (const auto& [t, c, w] : rows) {
        const double index = static_cast<double>(data->attributeIndex(0)->addStringValue(t));
        data->add(*Instance::make(w, {index, c}));
    }
    return data;
}

std::shared_ptr<InstancesDataset> run(StringToWordVector& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

std::map<std::string, double> wordValues(const InstancesDataset& out, long row) {
    std::map<std::string, double> values;
    for (long a = 0; a < out.numAttributes(); ++a)
        if (a != out.classIndex()) values[out.attributeIndex(a)->name()] = out.instance(row)->valueIndex(a);
    return values;
}

TEST(StringToWordVector, ThresholdsAndSorting) {
    std::vector<long> counts = {5, 3, 3, 1, 9, 0, 7, 2, 8, 4, 6, 5, 3};
    auto sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    StringToWordVector::sortArray(counts);
    EXPECT_EQ(counts, sorted);

    // a 5, b 3, c 3, d 1 with W = 2: the threshold is the count at position 2 of 1, 3, 3, 5; three words stay.
    auto data = documents({{"aaa aaa aaa aaa aaa bbb bbb bbb ccc ccc ccc ddd", 0, 1}});
    for (const auto& [keep, expected] : std::vector<std::pair<long, std::size_t>>{{2, 3}, {10, 4}, {0, 4}, {-3, 4}}) {
        StringToWordVector filter;
        filter.setWordsToKeep(keep);
        auto out = run(filter, *data);
        EXPECT_EQ(filter.m_DictionaryField().size(), expected) << keep;
        EXPECT_EQ(filter.m_DictionaryField().count("ddd"), expected == 4 ? 1u : 0u);
        // The status line says that the dictionary is built, not that it is being built.
        EXPECT_EQ(platform::currentStatusMessage(),
                  "The word dictionary is built: " + std::to_string(expected) + " words");
    }
}

TEST(StringToWordVector, PeriodicPruning) {
    // 100 rows; "rare" once in row 5, "late" once in row 95, "kept" in every row.
    std::vector<std::tuple<std::string, double, double>> rows;
    for (int i = 0; i < 100; ++i) rows.emplace_back(std::string("kept") + (i == 5 ? " rare" : "") + (i == 95 ? " late" : ""), 0, 1);
    auto data = documents(rows);
    StringToWordVector filter;
    Strings options = {"-prune-rate 10"};
    filter.setOptions(options);
    run(filter, *data);
    EXPECT_EQ(filter.m_DictionaryField().count("rare"), 0u);  // pruned after row 10
    EXPECT_EQ(filter.m_DictionaryField().count("late"), 1u);  // met after the last pruning
    EXPECT_EQ(filter.m_DictionaryField().count("kept"), 1u);
}

TEST(StringToWordVector, ConversionModes) {
    auto data = documents({{"good good bad", 0, 1}, {"bad thing", 1, 1}, {"thing", 0, 1}, {"other words", 1, 1}});
    struct Case {
        Strings options;
        double good, bad;
    };
    const std::vector<Case> cases = {
        {{"-word-count"}, 2, 1},
        {{}, 1, 1},
        {{"-word-count", "-tft"}, std::log(3.0), std::log(2.0)},
        {{"-idft"}, std::log(4.0), std::log(2.0)},  // good in 1 of 4 documents, bad in 2
    };
    for (const auto& c : cases) {
        StringToWordVector filter;
        auto options = c.options;
        options.push_back("-optimize");
        filter.setOptions(options);
        auto out = run(filter, *data);
        const auto values = wordValues(*out, 0);
        EXPECT_NEAR(values.at("good"), c.good, 1e-15);
        EXPECT_NEAR(values.at("bad"), c.bad, 1e-15);
        EXPECT_EQ(values.at("thing"), 0.0);
    }

    // Mode 2: the first batch stays, a later row is scaled to the average length (here 2.5 by design).
    auto first = documents({{"alpha alpha alpha beta", 0, 1}, {"beta", 0, 1}, {"it is", 0, 1}});  // no word of 3 or more units: length 0
    StringToWordVector filter;
    Strings options = {"-word-count", "-filter-type 2", "-optimize"};
    filter.setOptions(options);
    auto out = run(filter, *first);
    const double average = (std::sqrt(10.0) + 1.0 + 0.0) / 3.0;
    EXPECT_NEAR(filter.m_AvgDocLengthField(), average, 1e-15);
    EXPECT_EQ(wordValues(*out, 0).at("alpha"), 3.0);
    auto later = documents({{"alpha alpha alpha unseen", 0, 1}});
    later->attributeIndex(0)->addStringValue("x");
    ASSERT_TRUE(filter.input(*later->instance(0)));
    const auto row = filter.output();
    EXPECT_NEAR(row->valueIndex(static_cast<long>(filter.m_DictionaryField().at("alpha"))), average, 1e-15);
}

// A filter run again may be given the room of the last output it made, values and all: every row holds
// only its own words. The first run's rows hold every word of the dictionary, the second's four each, in an
// output of the same size (300 rows of 1000 words, over 2 MB).
TEST(StringToWordVector, ARunAgainWritesOnlyItsOwnWords) {
    const auto word = [](int k) { return "word" + std::to_string(k % 1000); };
    std::string everyWord;
    for (int k = 0; k < 1000; ++k) everyWord += word(k) + " ";
    std::vector<std::tuple<std::string, double, double>> full, few;
    for (int r = 0; r < 300; ++r) {
        full.emplace_back(everyWord, 0, 1);
        few.emplace_back(word(4 * r) + " " + word(4 * r + 1) + " " + word(4 * r + 2) + " " + word(4 * r + 3), 0, 1);
    }
    const auto nonZeroWords = [](const InstancesDataset& out, long row) {
        long count = 0;
        for (long a = 0; a < out.numAttributes(); ++a) count += a != out.classIndex() && out.instance(row)->valueIndex(a) != 0.0;
        return count;
    };
    for (const bool second : {false, true}) {
        StringToWordVector filter;
        Strings options = {"-word-count", "-optimize"};
        filter.setOptions(options);
        auto out = run(filter, *documents(second ? few : full));
        ASSERT_EQ(out->numAttributes(), 1001);
        const long expected = second ? 4 : 1000;
        for (long r = 0; r < out->numInstances(); ++r) ASSERT_EQ(nonZeroWords(*out, r), expected) << r;
    }
}

TEST(StringToWordVector, CopiedAttributesAndStringIndices) {
    auto note = Attr::string("note");
    auto data = InstancesDataset::create("d", {note, Attr::numeric("x"), Attr::string("text"), Attr::nominal("c", {"a", "b"})});
    data->setClassIndex(3);
    auto add = [&](const std::string& n, double x, const std::string& t) {
        data->add(*Instance::make(1, {static_cast<double>(data->attributeIndex(0)->addStringValue(n)), x,
                                      static_cast<double>(data->attributeIndex(2)->addStringValue(t)), 0}));
    };
    add("first", 3.7, "word one");
    add("second", NAN, "word two");
    add("first", 1, "word");
    StringToWordVector filter;
    Strings options = {"-range-strings 3"};
    filter.setOptions(options);
    auto out = run(filter, *data);
    ASSERT_EQ(out->attributeIndex(0)->name(), "note");
    EXPECT_EQ(out->attributeIndex(0)->value(0), "Use for Sparse Value");
    EXPECT_EQ(out->instance(0)->valueIndex(0), 1.0);
    EXPECT_EQ(out->instance(1)->valueIndex(0), 2.0);
    EXPECT_EQ(out->instance(2)->valueIndex(0), 1.0);
    EXPECT_EQ(out->instance(0)->valueIndex(1), 3.7);
    EXPECT_TRUE(out->instance(1)->isMissing(1));
    EXPECT_EQ(out->classIndex(), 2);
    EXPECT_EQ(out->attributeIndex(3)->name(), "one");  // the words follow, in code-point order
}

// The corpus against scikit-learn's CountVectorizer and TfidfTransformer on the same cleaned words
// (make_word_vectors.py).
TEST(StringToWordVector, CorpusMatchesThePeer) {
    const auto reference = nlohmann::json::parse(readWhole(fixturePath("reviews_vectors.json")));
    std::vector<std::tuple<std::string, double, double>> rows;
    for (std::size_t i = 0; i < reference["files"].size(); ++i)
        rows.emplace_back(readWhole(fixturePath("reviews/" + reference["files"][i].get<std::string>())),
                          reference["classes"][i] == "pos" ? 0.0 : 1.0, 1.0);
    auto data = documents(rows);
    const auto words = reference["words"].get<Strings>();
    struct Case {
        Strings options;
        const char* key;
    };
    const std::vector<Case> cases = {{{"-word-count", "-lowercase"}, "counts"},
                                     {{"-lowercase"}, "presence"},
                                     {{"-word-count", "-lowercase", "-tft"}, "tft"},
                                     {{"-word-count", "-lowercase", "-idft"}, "idft"},
                                     {{"-word-count", "-lowercase", "-filter-type 1"}, "mode1"},
                                     {{"-word-count", "-lowercase", "-filter-type 2"}, "counts"},
                                     {{"-word-count", "-lowercase", "-optimize"}, "counts"}};
    for (const auto& c : cases) {
        StringToWordVector filter;
        auto options = c.options;
        filter.setOptions(options);
        auto out = run(filter, *data);
        ASSERT_EQ(filter.m_DictionaryField().size(), words.size()) << c.key;
        const auto& expected = reference[c.key];
        for (long r = 0; r < out->numInstances(); ++r) {
            const auto values = wordValues(*out, r);
            for (std::size_t w = 0; w < words.size(); ++w)
                EXPECT_NEAR(values.at(words[w]), expected[r][w].get<double>(), 1e-12) << c.key << " " << words[w];
        }
        if (std::string(c.key) == "mode1") {
            EXPECT_NEAR(filter.m_AvgDocLengthField(), reference["average_length"].get<double>(), 1e-12);
        }
    }
}

TEST(StringToWordVector, OptionsAndTheStopList) {
    registerTextClasses();
    StringToWordVector filter;
    Strings only = {"-word-keep 300"};
    filter.setOptions(only);
    // The stop list stays off without "-stoplist" or an existing stop-word file.
    EXPECT_EQ(filter.getOptions(), (Strings{"-range-strings first-last ", "-word-keep 300", "-prune-rate -1.000000",
                                            "-filter-type 0", "-stemmer EmptyStemmer", "-min-freq 1",
                                            "-tokenizer WordTokenizer"}));
    Strings withList = {"-stoplist", "-stemmer PorterStemmer", "-tokenizer NGramTokenizer"};
    filter.setOptions(withList);
    EXPECT_TRUE(filter.getUseStoplist());
    EXPECT_EQ(filter.getStemmer().className(), "PorterStemmer");
    ASSERT_TRUE(filter.getTokenizer());
    EXPECT_EQ(filter.getTokenizer()->className(), "NGramTokenizer");

    const auto folder = std::filesystem::temp_directory_path() / ("norvatek-s2wv-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = (folder / "stop.txt").string();
    std::ofstream(file) << "# mine\nalpha\n";
    Strings fromFile = {"-stopwords " + file};
    filter.setOptions(fromFile);
    EXPECT_TRUE(filter.getUseStoplist());
    EXPECT_EQ(filter.getOptions().back(), "-tokenizer WordTokenizer");
    auto data = documents({{"alpha the beta", 0, 1}});
    run(filter, *data);
    EXPECT_EQ(filter.m_DictionaryField().count("alpha"), 0u);
    EXPECT_EQ(filter.m_DictionaryField().count("the"), 1u);  // the file replaced the built-in list
    // A file URL with "%20" for a blank of the file's name names that file (it was silently not used).
    std::ofstream((folder / "my stop.txt").string()) << "beta\n";
    Strings escaped = {"-stopwords file://" + folder.string() + "/my%20stop.txt"};
    filter.setOptions(escaped);
    EXPECT_TRUE(filter.getUseStoplist());
    run(filter, *data);
    EXPECT_EQ(filter.m_DictionaryField().count("beta"), 0u);
    EXPECT_EQ(filter.m_DictionaryField().count("alpha"), 1u);
    Strings plain = {"-stopwords " + file};
    filter.setOptions(plain);

    // An unreadable stop-word file: the alert, no dictionary and no rows.
    platform::RecordingAlerts alerts;
    std::ofstream(file, std::ios::binary) << "caf\xe9\n";
    filter.setInputFormat(*data);
    for (const auto& row : data->enumerateInstances()) filter.input(*row);
    EXPECT_FALSE(filter.batchFinished());
    EXPECT_TRUE(alerts.contains("Stopwords Dictionary error"));
    std::filesystem::remove_all(folder);

    // A mode without a tag: the tag alert, the mode kept.
    alerts.clear();
    Strings badMode = {"-filter-type 3"};
    filter.setOptions(badMode);
    EXPECT_TRUE(alerts.contains("Regression", "Selected tag is not valid"));
    EXPECT_EQ(filter.getNormalizeDocLength().getSelectedTag()->getID(), 0);

    StringToWordVector fresh;
    fresh.input(*data->instance(0));
    EXPECT_TRUE(alerts.contains("Source data error", "No imput instance format defined"));
}

// getOptions writes the tokenizer with its options, so that handing them to setOptions makes the same
// tokenizer: it wrote the class name alone, and the n-gram sizes or the delimiters went back to their
// defaults. A tokenizer that its bare name gives back is still written by its name alone.
TEST(StringToWordVector, GetOptionsWritesTheTokenizerWithItsOptions) {
    registerTextClasses();
    const struct {
        const char* what;
        std::function<void(StringToWordVector&)> setUp;
        std::string element;  // the tokenizer's element of getOptions
        bool sameTokenizer;   // whether the copy's tokenizer has the very options (the made one's set differs)
    } cases[] = {
        {"n-gram sizes from the text window",
         [](StringToWordVector& f) {
             Strings o = {"-tokenizer NGramTokenizer\"-min 2\"-max 2\""};
             f.setOptions(o);
         },
         "-tokenizer NGramTokenizer \"-max 2\" \"-min 2\"", true},
        {"delimiters with a tab",
         [](StringToWordVector& f) {
             Strings o = {"-tokenizer WordTokenizer -delimiters \\t;x"};
             f.setOptions(o);
         },
         "-tokenizer WordTokenizer \"-delimiters \\\\t;x\"", true},
        {"the bare name",
         [](StringToWordVector& f) {
             Strings o = {"-tokenizer WordTokenizer"};
             f.setOptions(o);
         },
         "-tokenizer WordTokenizer", true},
        {"the default", [](StringToWordVector&) {}, "-tokenizer WordTokenizer", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::RecordingAlerts alerts;
        StringToWordVector filter;
        c.setUp(filter);
        const Strings written = filter.getOptions();
        EXPECT_EQ(written.back(), c.element);
        StringToWordVector copy;
        Strings options = written;
        copy.setOptions(options);
        EXPECT_EQ(copy.getOptions(), written);
        EXPECT_EQ(copy.getTokenizer()->className(), filter.getTokenizer()->className());
        if (c.sameTokenizer) {
            EXPECT_EQ(copy.getTokenizer()->getOptions(), filter.getTokenizer()->getOptions());
        }
        EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    }
}

TEST(StringToWordVector, TheTokenizerTakesItsOwnOptionsAndAnUnreadableOneIsRefused) {
    registerTextClasses();
    // The text window's nested form, the form written with blanks and quotes, and a command line's.
    for (const char* specification :
         {"NGramTokenizer\"-min 1\"-max 2\"", "NGramTokenizer \"-min 1\" \"-max 2\"", "NGramTokenizer -min 1 -max 2"}) {
        SCOPED_TRACE(specification);
        StringToWordVector filter;
        Strings options = {std::string("-tokenizer ") + specification};
        filter.setOptions(options);
        const auto* tokenizer = dynamic_cast<const NGramTokenizer*>(filter.getTokenizer());
        ASSERT_NE(tokenizer, nullptr);
        EXPECT_EQ(tokenizer->getNGramMinSize(), 1);
        EXPECT_EQ(tokenizer->getNGramMaxSize(), 2);
        run(filter, *documents({{"alpha beta gamma", 0, 1}}));
        EXPECT_EQ(filter.m_DictionaryField().count("alpha  beta"), 1u);  // the tokenizer joins with two blanks
    }

    // A name that names no tokenizer, or options it does not take: refused, the filter as it was.
    platform::RecordingAlerts alerts;
    StringToWordVector filter;
    Strings first = {"-word-keep 300"};
    filter.setOptions(first);
    for (const char* specification : {"NoSuchTokenizer", "NGramTokenizer\"-mni 1\"", "NGramTokenizer\"-min x\""}) {
        SCOPED_TRACE(specification);
        alerts.clear();
        Strings options = {"-word-keep 5", std::string("-tokenizer ") + specification};
        EXPECT_THROW(filter.setOptions(options), OptionValueError);
        EXPECT_TRUE(alerts.contains("Illegal Option Value!"));
        EXPECT_EQ(filter.getWordsToKeep(), 300);
        EXPECT_EQ(filter.getTokenizer()->className(), "WordTokenizer");
    }
}

TEST(StringToWordVector, ClassesAndMissingValues) {
    // A class whose values are all missing: one dictionary, and "-optimize" afterwards.
    auto unlabeled = documents({{"one two", NAN, 1}, {"two three", NAN, 1}});
    StringToWordVector filter;
    run(filter, *unlabeled);
    EXPECT_TRUE(filter.getDoNotOperateOnPerClassBasis());
    EXPECT_NE(std::find(filter.getOptions().begin(), filter.getOptions().end(), "-optimize"), filter.getOptions().end());

    // Per class, a row without a class is converted but counted in no class.
    auto mixed = documents({{"shared alpha", 0, 1}, {"shared beta", 1, 1}, {"gamma shared", NAN, 1}});
    StringToWordVector perClass;
    auto out = run(perClass, *mixed);
    EXPECT_EQ(out->numInstances(), 3);
    EXPECT_EQ(perClass.m_DictionaryField().count("gamma"), 0u);
    EXPECT_EQ(wordValues(*out, 2).at("shared"), 1.0);
    EXPECT_EQ((*perClass.m_probOfClass())[0], 2.0);

    // An empty first batch leaves the average unset: later rows cannot be scaled, and say so.
    platform::RecordingAlerts alerts;
    StringToWordVector empty;
    Strings mode = {"-filter-type 2"};
    empty.setOptions(mode);
    auto none = documents({});
    run(empty, *none);
    EXPECT_EQ(empty.m_AvgDocLengthField(), -1.0);
    EXPECT_FALSE(empty.input(*mixed->instance(0)));
    EXPECT_TRUE(alerts.contains("Normalize Error", "Average document length not set."));
}

TEST(StringToWordVector, Report) {
    StringToWordVector filter;
    EXPECT_EQ(filter.toString(), "Sentiment Analysis: No model built yet.\n");
    auto data = documents({{"good great film", 0, 1},
                           {"good film", 0, 1},
                           {"great good", 0, 1},
                           {"bad awful film", 1, 1}});
    Strings options = {"-lowercase"};
    filter.setOptions(options);
    run(filter, *data);
    // Before a report the published maps are the statistics themselves, tags included.
    EXPECT_EQ(filter.m_probOfWordGivenClass().at("0").at("+POSITIVE+"), 5.0);
    EXPECT_EQ(filter.m_probOfWordGivenClass().at("0").at("good"), 3.0);
    const std::string first = filter.toString();
    EXPECT_EQ(first, filter.toString());  // the report works on a copy
    // A second pass over the same rows publishes its statistics again, and its report is the same.
    run(filter, *data);
    EXPECT_EQ(filter.m_probOfWordGivenClass().at("0").at("+POSITIVE+"), 5.0);
    EXPECT_EQ(filter.toString(), first);
    EXPECT_NE(first.find("Number of Classes: 2\n\nWeght of a class\n--------------------------------------\npos\t 4\nneg\t 2\n"),
              std::string::npos)
        << first;
    // pos: good 3, great 2, film 2 (row weights summed); its tags: +POSITIVE+ 5.
    const auto& network = filter.m_netDict()["Network"];
    EXPECT_EQ(network["pos"]["positive"].get<double>(), 5.0);
    EXPECT_EQ(network["neg"]["negative"].get<double>(), 2.0);
    EXPECT_EQ(network["pos"]["PositiveNodes"].size(), 2u);  // good and great; film is no hit
    EXPECT_NE(first.find("Site:        pos\n\tPositive:          5\n\tNegative:          0\n\tPositivity:        100\n"
                         "\tSentiment:    1.000000\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\tSentiment:   -1.000000\n"), std::string::npos) << first;
    EXPECT_EQ(filter.m_probOfWordGivenClass().at("0").count("+POSITIVE+"), 0u);  // the published maps are reduced

    // 15000 words keep the frequency table, 15001 do not.
    for (const auto& [n, table] : std::vector<std::pair<int, bool>>{{15000, true}, {15001, false}}) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "w" + std::to_string(100000 + i) + " ";
        auto big = documents({{text, 0, 1}});
        StringToWordVector large;
        Strings keep = {"-word-keep 0"};
        large.setOptions(keep);
        run(large, *big);
        const std::string report = large.toString();
        EXPECT_EQ(report.find("Frequency table omitted due to size") == std::string::npos, table) << n;
    }
}

}  // namespace
}  // namespace norvatek::testing

namespace norvatek::testing {
namespace {

// The stem table made at build time from the system word list: the first word of a stem, in word order.
TEST(StringToWordVector, StemTable) {
    StringToWordVector filter;
    EXPECT_EQ(filter.getFirstStemKey("connect"), "connect");
    EXPECT_EQ(filter.getFirstStemKey("happi"), "happiness");
    EXPECT_FALSE(filter.getFirstStemKey("zzqx"));
    filter.setStemWords({{"ran", "run"}, {"running", "run"}});
    EXPECT_EQ(filter.getFirstStemKey("run"), "ran");
}

}  // namespace
}  // namespace norvatek::testing

namespace norvatek::testing {
namespace {

// A class with 35 heavy positive words: only its 30 heaviest become nodes.
TEST(StringToWordVector, NodesOfTheThirtyHeaviestWords) {
    PosWords lexicon;
    lexicon.poswords();
    std::vector<std::string> words;
    for (const auto& e : lexicon.entries()) {
        const std::string w = fromUnits(e);
        if (w.size() >= 4 && w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) words.push_back(w);
        if (words.size() == 35) break;
    }
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t r = 0; r < i + 2; ++r) text += words[i] + " ";
    auto data = documents({{text, 0, 1}, {"plain", 1, 1}});
    StringToWordVector filter;
    run(filter, *data);
    filter.toString();
    const auto& nodes = filter.m_netDict()["Network"]["pos"]["PositiveNodes"];
    EXPECT_EQ(nodes.size(), 30u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FALSE(nodes.contains(words[i])) << words[i];
    EXPECT_EQ(nodes[words.back()].get<double>(), 36.0);
}

}  // namespace
}  // namespace norvatek::testing

namespace norvatek::testing {
namespace {

// A filter read back from its archive converts rows as the one it was written from. It kept only the base
// filter's fields: the copy had no dictionary nor settings, its range no upper end ("Range Error: No upper
// limit has been specified for range" on every row), and a model trained through it, sent between the steps
// of a big-data job, scored every row 0.5, 0.5.
TEST(StringToWordVector, AFilterReadBackConvertsRowsAsTheOneItWasWrittenFrom) {
    registerTextClasses();
    const auto training = documents({{"Good movie, great cast and great music", 0, 1},
                                     {"Bad plot; the acting was awful", 1, 1},
                                     {"great fun, a good evening", 0, 2},
                                     {"awful, bad and boring", 1, 1},
                                     {"The music was good but the plot bad", 0, 1}});
    const auto later = documents({{"great great music", 0, 1}, {"boring awful acting", 1, 1}, {"nothing known", 0, 1}});
    const std::vector<Strings> settings = {
        {},
        {"-word-count", "-tft", "-idft", "-filter-type 1", "-lowercase", "-stemmer PorterStemmer", "-stoplist"},
        {"-tokenizer NGramTokenizer\"-min 1\"-max 2\"", "-filter-type 2", "-prefix w_", "-optimize", "-min-freq 2"},
    };
    for (const auto& options : settings) {
        SCOPED_TRACE(::testing::PrintToString(options));
        platform::RecordingAlerts alerts;
        StringToWordVector filter;
        Strings given = options;
        filter.setOptions(given);
        run(filter, *training);
        const auto bytes = platform::KeyedArchiver::archivedData(filter);
        const auto copy = platform::KeyedUnarchiver::unarchiveWithData<StringToWordVector>(bytes);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getOptions(), filter.getOptions());
        EXPECT_EQ(copy->m_DictionaryField(), filter.m_DictionaryField());
        for (long r = 0; r < later->numInstances(); ++r) {
            ASSERT_TRUE(filter.input(*later->instance(r)));
            ASSERT_TRUE(copy->input(*later->instance(r)));
            const auto expected = filter.output();
            const auto got = copy->output();
            ASSERT_TRUE(expected && got);
            const auto& e = expected->toDoubleArray();
            const auto& g = got->toDoubleArray();
            EXPECT_EQ(std::vector<double>(g.begin(), g.end()), std::vector<double>(e.begin(), e.end())) << "row " << r;
        }
        EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    }
}

}  // namespace
}  // namespace norvatek::testing
