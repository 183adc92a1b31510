#include "text/TextClasses.h"

#include "classifiers/functions/FunctionsClasses.h"
#include "data/core/DataClasses.h"
#include "platform/ClassRegistry.h"
#include "text/DMNBtext.h"
#include "text/LovinsStemmer.h"
#include "text/NGramTokenizer.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/PorterStemmer.h"
#include "text/SGDText.h"
#include "text/SentimentAnalysis.h"
#include "text/SentimentValence.h"
#include "text/StringToWordVector.h"
#include "text/Tokenizer.h"
#include "text/WordList.h"
#include "text/WordTokenizer.h"

namespace norvatek {

void registerTextClasses() {
    // The learners archive their training header (and the text SGD its calibration model).
    registerDataClasses();
    registerFunctionsClasses();
    using platform::ClassRegistry;
    // By name: making an object to ask its name would read the lexicons and word lists of several of them
    // at every registration (a tenth of a second of every big-data job).
    ClassRegistry::add<Tokenizer>("Tokenizer");
    ClassRegistry::add<AlphabeticTokenizer>("AlphabeticTokenizer");
    ClassRegistry::add<WordTokenizer>("WordTokenizer");
    ClassRegistry::add<NGramTokenizer>("NGramTokenizer");
    ClassRegistry::add<CharacterNGramTokenizer>("CharacterNGramTokenizer");
    ClassRegistry::add<EmptyStemmer>("EmptyStemmer");
    ClassRegistry::add<LovinsStemmer>("LovinsStemmer");
    ClassRegistry::add<IteratedLovinsStemmer>("IteratedLovinsStemmer");
    ClassRegistry::add<PorterStemmer>("PorterStemmer");
    ClassRegistry::add<StopWords>("StopWords");
    ClassRegistry::add<PosWords>("PosWords");
    ClassRegistry::add<NegWords>("NegWords");
    ClassRegistry::add<PosIdioms>("PosIdioms");
    ClassRegistry::add<NegIdioms>("NegIdioms");
    ClassRegistry::add<StringToWordVector>("StringToWordVector");
    ClassRegistry::add<NaiveBayesMultinomialText>("NaiveBayesMultinomialText");
    ClassRegistry::add<DMNBtext>("DMNBtext");
    ClassRegistry::add<SGDText>("SGDText");
    ClassRegistry::add<SentimentAnalysis>("SentimentAnalysis");
    ClassRegistry::add<SentimentValence>("SentimentValence");
    ClassRegistry::add<DNBBinary>("DNBBinary");
}

}  // namespace norvatek
