#pragma once
// What the matrix printers need of an econometric dataset to label the rows of a dated matrix: the label
// of an observation (a date or an observation number, by the dataset's periodicity) and the width of the
// longest label of its sample. The engine's dataset record implements it.

#include <string>

namespace norvatek {

class ObservationLabels {
public:
    virtual ~ObservationLabels() = default;

    // The label of observation t (0-based).
    virtual std::string ntodate(long t) const = 0;
    // The length of the longest observation label over the dataset's sample.
    virtual long max_obs_marker_length() const = 0;
};

}  // namespace norvatek
