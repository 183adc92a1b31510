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
inline constexpr const char* kTabuPanic = "Panic: could not find any step to make. Tabu list too long?";
inline constexpr const char* kLocalTabuError = "Local Tabu Search Error";
inline constexpr const char* kGlobalTabuError = "Global Tabu Search Error";
inline constexpr const char* kTabuPanicKept = "%@: %@ The best structure visited is kept.";
inline constexpr const char* kDescendantsLocal =
    "Descendant PopulationSize should be at least equal to the population Size";
inline constexpr const char* kDescendantsGlobal = "Descendant PopulationSize should be at least Population Size";
inline constexpr const char* kNoOperator = "At least one of mutation or cross-over should be used";
inline constexpr const char* kSearchProgress = "Searching the network structure: %@ %ld of %ld";
inline constexpr const char* kTanLocalError = "Tree Augmented Network Search (TAN)  Error";
inline constexpr const char* kTanGlobalError = " Tree Augmented Network (TAN) Search  Error";
inline constexpr const char* kTooManyArrows = " Too many arrows found!";
inline constexpr const char* kBMAError = "Bayes Model Averaging (BMA)";
inline constexpr const char* kMultinomialBMAError = "Multinomial Bayes Model Averaging (BMA)";
inline constexpr const char* kBMATooManyParents = "Cannot handle networks with nodes with more than 1 parent (yet).";
inline constexpr const char* kArcLeftOut = "Arc %@ -> %@ left out: it would close a cycle or double an arc.";
inline constexpr const char* kStopped = "Stopped: the divergence covers part of the configurations.";

}  // namespace norvatek::bayesmsg
