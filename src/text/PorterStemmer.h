#pragma once
// The Porter2 English stemmer: y acting as a consonant is marked, the regions R1 and R2 are found once,
// then suffixes are stripped in steps 0, 1a, 1b, 1c, 2, 3, 4 and 5, with two lists of exceptional words.
// The word is not lower-cased (capitals are non-vowels and match no suffix), words of more than 35 units
// are cut to 35, and the sentence markers "<s>" and "</s>" pass unchanged.
//
// M. F. Porter, The English (Porter2) stemming algorithm, snowball.tartarus.org (2001, revised 2006).

#include "text/Stemmer.h"

#include <cstddef>
#include <string>

namespace norvatek {

class PorterStemmer : public Stemmer {
public:
    std::string className() const override { return "PorterStemmer"; }
    std::u16string stemUnits(std::u16string_view word) const override;
    std::unique_ptr<Stemmer> clone() const override { return std::make_unique<PorterStemmer>(); }

    // The steps and tests, each on the word the step before left.
    // An exceptional form becomes its stem, an invariant word stays; true for either.
    bool special(std::u16string& word) const;
    void changeY(std::u16string& word) const;
    std::size_t getStartR1(std::u16string_view word) const;
    std::size_t getStartR2(std::u16string_view word, std::size_t startR1) const;
    std::size_t firstNonVowelAfterVowel(std::u16string_view word, std::size_t start) const;
    void step0(std::u16string& word) const;
    // True when the result is one of the words that end stemming.
    bool step1A(std::u16string& word) const;
    void step1B(std::u16string& word, std::size_t startR1) const;
    void step1C(std::u16string& word) const;
    void step2(std::u16string& word, std::size_t startR1) const;
    void step3(std::u16string& word, std::size_t startR1, std::size_t startR2) const;
    void step4(std::u16string& word, std::size_t startR2) const;
    void step5(std::u16string& word, std::size_t startR1, std::size_t startR2) const;

    // The final suffix replaced when the word is longer than it and it starts at or after `start`.
    bool replaceIfExists(std::u16string& word, std::u16string_view suffix, std::u16string_view replacement,
                         std::size_t start) const;
    bool isVowelY(char16_t c) const;  // a e i o u y
    bool isVowel(char16_t c) const;   // a e i o u
    bool containsVowel(std::u16string_view word, std::size_t start, std::size_t end) const;
    bool endsInDouble(std::u16string_view word) const;
    bool isShort(std::u16string_view word) const;
    bool isValidLIEnding(char16_t c) const;
};

}  // namespace norvatek
