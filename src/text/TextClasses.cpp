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
    ClassRegistry::add<Tokenizer>();
    ClassRegistry::add<AlphabeticTokenizer>();
    ClassRegistry::add<WordTokenizer>();
    ClassRegistry::add<NGramTokenizer>();
    ClassRegistry::add<CharacterNGramTokenizer>();
    ClassRegistry::add<EmptyStemmer>();
    ClassRegistry::add<LovinsStemmer>();
    ClassRegistry::add<IteratedLovinsStemmer>();
    ClassRegistry::add<PorterStemmer>();
    ClassRegistry::add<StopWords>();
    ClassRegistry::add<PosWords>();
    ClassRegistry::add<NegWords>();
    ClassRegistry::add<PosIdioms>();
    ClassRegistry::add<NegIdioms>();
    ClassRegistry::add<StringToWordVector>();
    ClassRegistry::add<NaiveBayesMultinomialText>();
    ClassRegistry::add<DMNBtext>();
    ClassRegistry::add<SGDText>();
    ClassRegistry::add<SentimentAnalysis>();
    ClassRegistry::add<SentimentValence>();
    ClassRegistry::add<DNBBinary>();
}

}  // namespace norvatek
