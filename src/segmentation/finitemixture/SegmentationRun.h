#pragma once
// A segmentation run from the current dataset: the rows of the segmentation window and the selected
// variables go in, the finite-mixture engine fits them, and every entity's segment comes back: into the
// modeling data, into the classification file of the home folder, and into the keys-and-segments list that
// the segmentation windows read after "segmentationDidFinishNotification". Alerts, the status line and the
// notification go through the platform layer; the window fills the options record.
//
// Entity k is the k-th distinct "Observation" in row order; a later row with the same key gives the
// entity its values, and every row of the key gets the entity's segment.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace norvatek {

// One row of the segmentation window's model data: attribute name -> value text; the entity's key under
// "Observation". The keys-and-segments list adds "segment".
using SegmentRecord = std::map<std::string, std::string>;

class SegmentationRun {
public:
    // The user's action. `variables` is empty when the choice of variables was cancelled in the window.
    void runModel(const std::vector<SegmentRecord>& modelData,
                  const std::optional<std::vector<std::string>>& variables, const FiniteMixOptions& options);
    // Rebuilds the modeling data from the rows; false, after an alert naming the value, when a value of a
    // segmentation variable is missing or not a number. Rows without a key have no entity.
    bool createModelingDataDict(const std::vector<SegmentRecord>& modelData,
                                const std::vector<std::string>& variables);
    // One run of the engine on the modeling data.
    void runFiniteMixModel(const FiniteMixOptions& options);

    // The keys-and-segments list of the last successful run, null before the first; no later run changes
    // a list once handed out.
    static std::shared_ptr<const std::vector<SegmentRecord>> getKeysDataSegments();
    // The segment averages of the last final summary, null before the first.
    static std::shared_ptr<const SegmentAverages> getAverageSegments() {
        return FiniteMixEngine::getAverageSegments();
    }

    long natt = 0;  // variables
    long nind = 0;  // entities
    std::vector<double> xTemp;
    std::vector<SegmentRecord> segmentModelData;
    std::vector<std::string> segmentVariables;
    ModelingData mixModelDict;
    std::vector<SegmentRecord> segmentKeysData;
    std::string tvarDirectory, tvarFilename;
    // The options as the run handed them to the engine (the entity and variable counts filled in).
    FiniteMixOptions preferences;

private:
    void handBack(const FiniteMixEngine& engine);
};

}  // namespace norvatek
