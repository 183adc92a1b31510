#pragma once
// Marks a filter that can work row by row from the start: its output header follows from the input
// header alone and every row is converted as it arrives. Wrappers that guard a filter built elsewhere
// (MakePreconstructedFilter) accept only such filters.

namespace norvatek {

class StreamableFilter {
public:
    virtual ~StreamableFilter() = default;
};

}  // namespace norvatek
