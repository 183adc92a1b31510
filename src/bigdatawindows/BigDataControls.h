#pragma once
// The big-data pane's controls on the one control board, under the outlet names the pane binds: the
// names the controller's code reads them by (BigDataControls), and the groups of controls that are enabled
// and disabled together (BigDataEnabled). The board holds the state; these only name parts of it.

#include "platform/ControlBoard.h"

#include <string>
#include <vector>

namespace norvatek {

// What the pane's widgets hold, by the controller's names: fields as typed, check boxes, the two combo
// boxes. Each member is a part of a control on the board it was made over.
struct BigDataControls {
    explicit BigDataControls(ControlBoard& board);

    std::string& bigDataPath;       // the master file
    std::string& incomingDataPath;  // the incoming file or folder
    bool& zoridFormat;              // incoming data in the native format
    bool& csvFolder;                // the incoming path is a folder
    bool& zeroAsMissing;
    bool& quartile;
    bool& compression;
    bool& ignoreMissing;
    bool& keepClass;
    bool& covariance;
    bool& pca;
    bool& aggregate;  // aggregate models (evaluation by folds)
    bool& forceBatch;
    bool& forceVote;
    bool& sampling;

    std::string &nominal, &string, &dateAttributes, &dateFormat, &missingValue, &enclosure, &separator, &label;
    std::string &compressionLevel, &classIndex;
    std::string &pcaAttributes, &pcaMaxAttributes, &pcaRetain;
    std::string &sampleSize, &folds, &totalFolds;

    std::vector<std::string>& dependentItems;  // the dependent combo box's list
    std::string& dependent;                    // its selected item (empty: none)
    std::vector<std::string>& modelItems;      // the model combo box's list
    std::string& model;                        // its text (empty runs the gradient-descent branch)
};

// Which groups of controls are enabled.
struct BigDataEnabled {
    bool masterPath = true;
    bool optionButtons = false;  // OK, Cancel, Reset
    bool incoming = false;       // folder box, incoming path, format box
    bool csvFields = false;      // nominal, string, date attributes, missing, enclosure, separator, label
    bool dateFormat = false;
    bool zeroAsMissing = false;
    bool quartile = false;
    bool compression = false;
    bool ignoreKeep = false;  // ignore-missing and keep-class
    bool covariance = false;
    bool classIndex = false;
    bool pca = false;  // the box and its three fields
    bool aggregate = false;
    bool classifierFields = false;  // force batch, force vote, sampling, sample size, folds, total folds
    bool dependent = false;
    bool browser = false;
    bool runButton = false;
    bool model = true;
};

namespace bigdatacontrols {

// The outlets the controller reads beyond BigDataControls.
inline constexpr const char* kDependent = "dependentVariable";
inline constexpr const char* kBrowser = "variablesBrowser";
inline constexpr const char* kOutput = "outputStatsView";

// The pane's controls declared with their starting states (the groups enabled as BigDataEnabled{} says).
ControlBoard declaredBoard();
// Every control of the group `group` (a member of BigDataEnabled) enabled or disabled.
void setEnabled(ControlBoard& board, bool BigDataEnabled::*group, bool enabled);
// Every group as `enabled` says.
void setEnabled(ControlBoard& board, const BigDataEnabled& enabled);
// The groups' states, read from the first control of each.
BigDataEnabled enabledGroups(const ControlBoard& board);

}  // namespace bigdatacontrols

}  // namespace norvatek
