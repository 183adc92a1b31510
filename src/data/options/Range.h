#pragma once
// A selection of positions from a range list that a user types ("first-last", "1,3,6-27,50-last"),
// counted from 1 in the text and answered as 0-based positions. The selection is worked out when the
// upper limit (the last valid position) is set, typically once a dataset's header is known.

#include "platform/Object.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class Range : public platform::Codable {
public:
    Range() = default;
    explicit Range(std::string_view rangeList) { setRanges(rangeList); }

    void range(std::string_view rangeList) { setRanges(rangeList); }
    // Stores the trimmed, non-empty comma-separated elements and discards the selection.
    void setRanges(std::string_view rangeList);
    // The elements joined with ",".
    std::string getRanges() const;
    // A limit of 0 or more recomputes the selection (alert "Range Error" at the first invalid element);
    // a negative one is ignored.
    void setUpper(long upper);
    long getUpper() const { return m_Upper; }
    void setInvert(bool invert) { m_Invert = invert; }
    bool getInvert() const { return m_Invert; }
    // Alerts and answers false while no upper limit is set.
    bool isInRange(long position) const;
    // Positions in the order the list names them (duplicates kept); when inverted, the positions not
    // named, ascending. Alerts and answers nothing while no upper limit is set.
    std::optional<std::vector<long>> getSelection() const;
    // "3-5,8,10-11" for 2, 3, 4, 7, 9, 10.
    static std::string indicesToRangeList(const std::vector<long>& indices);
    // "Empty", or the elements, invert flag and selected columns; alerts and answers nothing while no
    // upper limit is set.
    std::optional<std::string> toString() const;

    // Internal steps, public for the callers that parse single elements.
    bool isValidRange(std::string_view element) const;
    long rangeSingle(std::string_view single) const;
    long rangeLower(std::string_view element) const;
    long rangeUpper(std::string_view element) const;

    // Keys "RangeStrings", "SelectFlags", "Invert", "Upper".
    std::string className() const override { return "Range"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void setFlags();

    std::vector<std::string> m_RangeStrings;
    bool m_Invert = false;
    std::vector<bool> m_SelectFlags;
    long m_Upper = -1;
};

}  // namespace norvatek
