#pragma once
// A stemmer reduces one word to its stem so that inflected forms count as one term. Stemmers keep no
// state between words, take no options, and are archived as their class alone; owners pick one by its
// class name ("EmptyStemmer", "LovinsStemmer", "IteratedLovinsStemmer", "PorterStemmer").
//
// The core works on UTF-16 units (lengths and cuts count units); stem(std::string_view) is the UTF-8 form.

#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norvatek {

class Stemmer : public platform::Codable {
public:
    // Never fails; equal words give equal stems.
    virtual std::u16string stemUnits(std::u16string_view word) const = 0;
    std::string stem(std::string_view word) const;

    virtual std::optional<std::string> globalInfo() const { return std::nullopt; }
    std::string toString() const { return className(); }
    // A new stemmer of the same class, built as new.
    virtual std::unique_ptr<Stemmer> clone() const = 0;

    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    void initWithCoder(platform::KeyedUnarchiver&) override {}

    // A new stemmer of the named class; nothing for a name that is no stemmer.
    static std::unique_ptr<Stemmer> forName(std::string_view className);
};

// Returns every word unchanged.
class EmptyStemmer : public Stemmer {
public:
    std::string className() const override { return "EmptyStemmer"; }
    std::u16string stemUnits(std::u16string_view word) const override { return std::u16string(word); }
    std::optional<std::string> globalInfo() const override;
    std::unique_ptr<Stemmer> clone() const override { return std::make_unique<EmptyStemmer>(); }
};

}  // namespace norvatek
