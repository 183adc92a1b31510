#pragma once
// The Lovins (1968) suffix-stripping stemmer: the word is lower-cased, the longest of 294 endings whose
// condition holds for the remaining stem (which keeps at least two units) is removed, and 35 recoding
// rules then rewrite the end of the stem. The iterated variant repeats this until the word stops changing.
//
// J. B. Lovins, Development of a stemming algorithm. Mechanical Translation and Computational
// Linguistics 11 (1968), 22-31.

#include "text/Stemmer.h"

namespace norvatek {

class LovinsStemmer : public Stemmer {
public:
    std::string className() const override { return "LovinsStemmer"; }
    std::u16string stemUnits(std::u16string_view word) const override;
    std::optional<std::string> globalInfo() const override;
    std::string getTechnicalInformation() const;
    std::unique_ptr<Stemmer> clone() const override { return std::make_unique<LovinsStemmer>(); }

    // Each run of letters, marks and numbers (apostrophes inside a run included) replaced by its stem;
    // everything else copied.
    std::string stemString(std::string_view text) const;

    // One ending removed (or none); the word otherwise unchanged.
    static std::u16string removeEnding(std::u16string word);
    // White space trimmed, then the recoding rules in order.
    static std::u16string recodeEnding(std::u16string_view word);
};

// Stems a word of more than two units again and again until a pass leaves it unchanged.
class IteratedLovinsStemmer : public LovinsStemmer {
public:
    std::string className() const override { return "IteratedLovinsStemmer"; }
    std::u16string stemUnits(std::u16string_view word) const override;
    std::optional<std::string> globalInfo() const override;
    std::unique_ptr<Stemmer> clone() const override { return std::make_unique<IteratedLovinsStemmer>(); }
};

}  // namespace norvatek
