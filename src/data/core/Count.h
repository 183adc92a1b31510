#pragma once
// The value record of the word and label dictionaries: an accumulated count and a weight kept beside it.

#include "platform/Object.h"

namespace norvatek {

class Count : public platform::Codable {
public:
    Count() = default;
    explicit Count(double count) : m_count(count) {}

    double m_count = 0;
    double m_weight = 0;

    void setCount(double count) { m_count = count; }

    std::string className() const override { return "Count"; }
    // Keys "Count" and "Weight" (both doubles); an archive without "Weight" restores weight 0.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};

}  // namespace norvatek
