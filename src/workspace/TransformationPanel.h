#pragma once
// The workspace's transformation panel: the variables selected in the variables table are rewritten by a
// named method, by an expression in X, or discretized (by the minimum description length, by bins, or
// numeric to nominal), each through its filter. The filter works on a copy of the current dataset, which
// becomes the current dataset only when the filter succeeds; every window is then told, and the user
// may save the result.

#include "workspace/DynamicStatisticsController.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class InstancesDataset;

struct PanelControl {
    bool enabled = false;
    bool on = false;
    std::string text;
};

class TransformationPanel {
public:
    // Follows the data changes: enabled for native data, disabled for the own reader's CSV data.
    explicit TransformationPanel(DynamicStatisticsController& workspace);
    ~TransformationPanel();
    TransformationPanel(const TransformationPanel&) = delete;
    TransformationPanel& operator=(const TransformationPanel&) = delete;

    // The boxes' actions (each reads its own box's state first).
    void transformationSelection();
    void discretizationSelection();
    void transformationExpression();
    void selectTransformationMethod();
    // The panel enabled (native data) or disabled.
    void transformationMethod(bool enable);
    // Runs the mode on the rows selected in the variables table (row numbers of the table); true when the
    // current dataset was replaced.
    bool runTransformationMethod(const std::vector<std::size_t>& selectedRows);

    // The option list handed to the filter by the last run that reached one.
    const std::vector<std::string>& lastOptions() const { return m_lastOptions; }

    PanelControl transformButton, expressionButton, discretizeButton, expressionField, maxBins, weightBins,
        equalFrequencyButton, optimizeButton, makeBinaryButton, invertButton, runTransformationButton;
    ChoiceList transformationPopup, dependentDiscretize;
    bool popupEnabled = false, dependentEnabled = false;
    // Why the controls are off (empty while they are on).
    std::string note;

private:
    // Fails the run: the alert, then the failure text on the status line.
    bool refuse(const std::string& title, const std::string& text);
    void offerToSave(const InstancesDataset& dataset);

    DynamicStatisticsController& m_workspace;
    std::vector<std::string> m_lastOptions;
};

}  // namespace norvatek
