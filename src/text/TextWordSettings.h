#pragma once
// The word settings the text learners share, with their accessors: word counts or mere presence, how often
// the dictionary is pruned and which words it keeps, document-length normalisation, and the cleaning of
// tokens (lower-casing, stop list, stemmer).

#include "text/Stemmer.h"
#include "text/TextLearnerSupport.h"
#include "text/TokenCleaner.h"

#include <optional>
#include <string>

namespace norvatek {

class TextWordSettings {
public:
    bool getUseWordFrequencies() const { return m_wordFrequencies; }
    void setUseWordFrequencies(bool value) { m_wordFrequencies = value; }
    bool getLowercaseTokens() const { return m_cleaner.lowerCaseTokens; }
    void setLowercaseTokens(bool value) { m_cleaner.lowerCaseTokens = value; }
    long getPeriodicPruning() const { return m_periodicP; }
    void setPeriodicPruning(long value) { m_periodicP = value; }
    double getMinWordFrequency() const { return m_minWordP; }
    void setMinWordFrequency(double value) { m_minWordP = value; }
    bool getNormalizeDocLength() const { return m_normalize; }
    void setNormalizeDocLength(bool value) { m_normalize = value; }
    double getNorm() const { return m_norm; }
    void setNorm(double value) { m_norm = value; }
    double getLNorm() const { return m_lnorm; }
    void setLNorm(double value) { m_lnorm = value; }
    const Stemmer& getStemmer() const { return m_cleaner.stemmer(); }
    // "LovinsStemmer", "IteratedLovinsStemmer", "PorterStemmer"; any other name, or none, the empty stemmer.
    void setStemmer(const std::optional<std::string>& className) {
        m_cleaner.setStemmer(textlearner::stemmerNamed(className));
    }

protected:
    TokenCleaner m_cleaner;
    long m_periodicP = 0;
    double m_minWordP = 3.0;
    bool m_wordFrequencies = false;
    bool m_normalize = false;
    double m_norm = 1.0;
    double m_lnorm = 2.0;
};

}  // namespace norvatek
