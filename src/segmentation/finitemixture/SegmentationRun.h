#pragma once
// A segmentation run from the current dataset: the rows of the segmentation window and the selected
// variables go in, the finite-mixture engine fits them, and every entity's segment comes back: into the
// modeling data, into the classification file of the home folder, and into the keys-and-segments list that
// the segmentation windows read after "segmentationDidFinishNotification". Alerts, the status line and the
// notification go through the platform layer; the window fills the options record.
//
// Entity k is the k-th distinct "Observation" in row order; a later row with the same key gives the
// entity its values, and every row of the key gets the entity's segment. The lists published after a run
// are snapshots that no later run changes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace norvatek {

// One row of the segmentation window's model data: attribute name -> value text; the entity's key under
// "Observation". The keys-and-segments list adds "segment".
using SegmentRecord = TextRow;

class SegmentationRun {
public:
    // The run works on the segmentation fields of `statistics` (the distribution object the user acts
    // on) and publishes its results through the distribution object's class-level getters.
    explicit SegmentationRun(ZoridStatDistributions& statistics) : m_statistics(statistics) {}

    // The user's action. `variables` is empty when the choice of variables was cancelled in the window.
    void runModel(const std::vector<SegmentRecord>& modelData,
                  const std::optional<std::vector<std::string>>& variables, const FiniteMixOptions& options);
    // Rebuilds the modeling data from the rows; false, after an alert naming the value, when a value of a
    // segmentation variable is missing or not a number. Rows without a key have no entity.
    bool createModelingDataDict(const std::vector<SegmentRecord>& modelData,
                                const std::vector<std::string>& variables);
    // One run of the engine on the modeling data.
    void runFiniteMixModel(const FiniteMixOptions& options);

    // The options as the run handed them to the engine (the entity and variable counts filled in).
    const FiniteMixOptions& preferences() const { return m_preferences; }

private:
    // Hands the segments back and says the run completed (with the notice before the usual text); false
    // when its files could not be put in place (the alert has said so).
    bool handBack(FiniteMixEngine& engine, const std::string& notice);

    ZoridStatDistributions& m_statistics;
    FiniteMixOptions m_preferences;
};

}  // namespace norvatek
