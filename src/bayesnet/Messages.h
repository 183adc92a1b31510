#pragma once
// Texts of the Bayes networks shown to the user or written to the log.

namespace norvatek::bayesmsg {

inline constexpr const char* kReaderError = "XML BIF Reader Error";
inline constexpr const char* kNoVariableName = "No name specified for variable.";
inline constexpr const char* kNodeNotFound = "(Could not find node [[ %@]]";
inline constexpr const char* kCannotSync = "Cannot synchronize networks: different number of variables..";
inline constexpr const char* kNodeIgnored =
    "Warning: Node  %@ is ignored. It is found in initial network but not in data set.";
inline constexpr const char* kDiscretizing = "Warning: discretizing data set";
inline constexpr const char* kFillingMissing = "Warning: filling in missing values in data set";
inline constexpr const char* kMissingInTest = "Warning: Found missing value in test set, filling in values.";
inline constexpr const char* kNoModelBIF = "<!--No model built yet-->";
inline constexpr const char* kSearchStopped = "Stopped: the network keeps the structure found so far.";
inline constexpr const char* kStopped = "Stopped: the divergence covers part of the configurations.";

}  // namespace norvatek::bayesmsg
