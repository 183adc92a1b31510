/*
 * Keeps the pane's controls in named groups, so that a whole group can be enabled or disabled
 * through one flag of BigDataEnabled. A single table pairs a pointer to each flag with the names
 * of its controls, and declaring the board, switching groups and reading them back all walk that
 * table. A board has to come from declaredBoard first, since the other functions and the
 * BigDataControls constructor look controls up by those names. BigDataControls then gives the
 * controller its own member names for the text, on and items fields of the same entries.
 */
#include "bigdatawindows/BigDataControls.h"

#include <utility>

namespace norvatek {
namespace bigdatacontrols {
namespace {

// The date patterns the date-format combo box offers.
const std::vector<std::string> kDatePatterns{"yyyy-MM-dd'T'HH:mm:ss", "yyyy-MM-dd", "MM/dd/yyyy"};

// The controls of each group of BigDataEnabled; a control in no group (the output view, Save, Clear,
// Done) stays enabled.
const std::vector<std::pair<bool BigDataEnabled::*, std::vector<std::string>>>& groups() {
    // Built on the first call and shared afterwards. The first name in each list matters, because
    // enabledGroups reads the group's state from it alone; a list must therefore never be empty. A
    // new flag needs a row here, or setEnabled has no effect for it.
    static const std::vector<std::pair<bool BigDataEnabled::*, std::vector<std::string>>> table{
        {&BigDataEnabled::masterPath, {"bigDataPath", "bigDataPathButton"}},
        {&BigDataEnabled::optionButtons,
         {"_csvBigDataOptionsOK", "_csvBigDataOptionsCancel", "_csvBigDataOptionsReset"}},
        {&BigDataEnabled::incoming, {"_csvFolder", "incomingDataPath", "incomingDataPathButton", "zoridFormat"}},
        {&BigDataEnabled::csvFields,
         {"_csvNominalField", "_csvStringField", "_csvDateAttributesField", "_csvMissingValueField",
          "_csvStringEncloseField", "_csvSeparatorValueField", "_csvLabelValueField"}},
        {&BigDataEnabled::dateFormat, {"_csvDateFormatField"}},
        {&BigDataEnabled::zeroAsMissing, {"_csvZeroAsMissingButton"}},
        {&BigDataEnabled::quartile, {"_csvQuartileButton"}},
        {&BigDataEnabled::compression, {"_csvCompressionButton", "_csvCompressionField"}},
        {&BigDataEnabled::ignoreKeep, {"_corrIgnoreMissingButton", "_corrKeepClassButton"}},
        {&BigDataEnabled::covariance, {"_corrCovarianceButton"}},
        {&BigDataEnabled::classIndex, {"_csvClassIndexField"}},
        {&BigDataEnabled::pca,
         {"_pcaButton", "_pcaAttributesField", "_pcaMaxAttributesField", "_pcaRetainAttributesField"}},
        {&BigDataEnabled::aggregate, {"_classifierButton"}},
        {&BigDataEnabled::classifierFields,
         {"_csvForceBatchButton", "_csvForceVoteButton", "_csvUseReservoirSampingButton", "_csvSampleSize",
          "_csvNumberOfFolds", "_csvNumberTotalFolds"}},
        {&BigDataEnabled::dependent, {kDependent}},
        {&BigDataEnabled::browser, {kBrowser}},
        {&BigDataEnabled::runButton, {"_runClassifierButton"}},
        {&BigDataEnabled::model, {"bigDataModelName"}},
    };
    return table;
}

}  // namespace

ControlBoard declaredBoard() {
    // Default-constructed, so the starting state of each group comes from the default values of
    // BigDataEnabled.
    const BigDataEnabled starting;
    ControlBoard board;
    for (const auto& [group, names] : groups()) {
        for (const auto& name : names) {
            // Made afresh for each name, because it is moved into the board at the end of the
            // pass.
            ControlState start;
            start.enabled = starting.*group;
            if (name == "_csvDateFormatField") start.items = kDatePatterns;
            board.declare(name, std::move(start));
        }
    }
    // These belong to no group, so setEnabled never changes them.
    board.declareAll({kOutput, "saveButton", "clearButton", "doneButton"});
    return board;
}

// Finds the group by comparing member pointers, not flag values. A flag without a row in the table
// matches nothing and leaves the board unchanged.
void setEnabled(ControlBoard& board, bool BigDataEnabled::*group, bool enabled) {
    for (const auto& [member, names] : groups())
        if (member == group)
            for (const auto& name : names) board[name].enabled = enabled;
}

void setEnabled(ControlBoard& board, const BigDataEnabled& enabled) {
    // Each of the 18 groups is passed on with its own flag, so a full set overwrites any earlier
    // single-group change.
    for (const auto& [member, names] : groups()) setEnabled(board, member, enabled.*member);
}

BigDataEnabled enabledGroups(const ControlBoard& board) {
    BigDataEnabled enabled;
    // One control stands for its group: masterPath is read from bigDataPath, and bigDataPathButton
    // is not consulted. The answer holds for the whole group only while its controls are switched
    // together through setEnabled.
    for (const auto& [member, names] : groups()) enabled.*member = board.at(names.front()).enabled;
    return enabled;
}

}  // namespace bigdatacontrols

// The board must already be declared when this runs, which is why the controller lists m_board
// before m_controls. The names repeat the table's strings as literals, so renaming a control means
// changing both places; the compiler won't notice a mismatch. Number entries such as folds and
// sampleSize are taken as text, and a combo box supplies two members, its items and its current
// text.
BigDataControls::BigDataControls(ControlBoard& board)
    : bigDataPath(board["bigDataPath"].text),
      incomingDataPath(board["incomingDataPath"].text),
      zoridFormat(board["zoridFormat"].on),
      csvFolder(board["_csvFolder"].on),
      zeroAsMissing(board["_csvZeroAsMissingButton"].on),
      quartile(board["_csvQuartileButton"].on),
      compression(board["_csvCompressionButton"].on),
      ignoreMissing(board["_corrIgnoreMissingButton"].on),
      keepClass(board["_corrKeepClassButton"].on),
      covariance(board["_corrCovarianceButton"].on),
      pca(board["_pcaButton"].on),
      aggregate(board["_classifierButton"].on),
      forceBatch(board["_csvForceBatchButton"].on),
      forceVote(board["_csvForceVoteButton"].on),
      sampling(board["_csvUseReservoirSampingButton"].on),
      nominal(board["_csvNominalField"].text),
      string(board["_csvStringField"].text),
      dateAttributes(board["_csvDateAttributesField"].text),
      dateFormat(board["_csvDateFormatField"].text),
      missingValue(board["_csvMissingValueField"].text),
      enclosure(board["_csvStringEncloseField"].text),
      separator(board["_csvSeparatorValueField"].text),
      label(board["_csvLabelValueField"].text),
      compressionLevel(board["_csvCompressionField"].text),
      classIndex(board["_csvClassIndexField"].text),
      pcaAttributes(board["_pcaAttributesField"].text),
      pcaMaxAttributes(board["_pcaMaxAttributesField"].text),
      pcaRetain(board["_pcaRetainAttributesField"].text),
      sampleSize(board["_csvSampleSize"].text),
      folds(board["_csvNumberOfFolds"].text),
      totalFolds(board["_csvNumberTotalFolds"].text),
      dependentItems(board[bigdatacontrols::kDependent].items),
      dependent(board[bigdatacontrols::kDependent].text),
      modelItems(board["bigDataModelName"].items),
      model(board["bigDataModelName"].text) {}

}  // namespace norvatek
