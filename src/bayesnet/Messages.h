/*
 * Holds the fixed texts and format strings of the network code in one place, as inline constants
 * that several source files can include without clashing definitions. Callers fill the
 * placeholders by position, as tableFault does through platform::stringWithFormat with a
 * std::string for %@, a long for %ld and a double for %g. Changing the number, order or type of
 * the placeholders in a text therefore means changing its callers too.
 */
#pragma once
// Texts of the Bayes networks shown to the user or written to the log.

namespace norvatek::bayesmsg {

inline constexpr const char* kReaderError = "XML BIF Reader Error";
inline constexpr const char* kNoVariableName = "No name specified for variable.";
inline constexpr const char* kNodeNotFound = "(Could not find node [[ %@]]";
inline constexpr const char* kNoStates = "Node %@ has no states.";
// The node comes first and the state second. Both are strings, so swapped arguments would still
// format and only read wrongly.
inline constexpr const char* kStateTwice = "Node %@ names the state %@ twice.";
inline constexpr const char* kVariableTwice = "Two variables are named %@.";
// The child comes first, then the parent name that could not be matched.
inline constexpr const char* kUnknownParent = "Node %@: its parent %@ is not a variable of the network.";
inline constexpr const char* kUnknownDefinition = "A definition is given for %@, which is not a variable of the network.";
// The number is the limit that was exceeded, not the size the table would have had.
inline constexpr const char* kTableTooLarge =
    "Node %@: its table would hold more than %ld numbers, more than the file can hold or the limit allows.";
// The limit applies to the sum over the tables; the node named is the one with the largest share,
// which need not exceed the limit by itself.
inline constexpr const char* kNetworkTooLarge =
    "Node %@ has the largest of the network's tables, which together would hold more than %ld numbers, the "
    "most a network may hold. Fewer parents (a maximum number of parents for the search) or fewer values keep "
    "them within the limit.";
inline constexpr const char* kCannotSync = "Cannot synchronize networks: different number of variables..";
inline constexpr const char* kNodeIgnored =
    "Warning: Node  %@ is ignored. It is found in initial network but not in data set.";
inline constexpr const char* kDiscretizing = "Warning: discretizing data set";
inline constexpr const char* kFillingMissing = "Warning: filling in missing values in data set";
inline constexpr const char* kMissingInTest = "Warning: Found missing value in test set, filling in values.";
inline constexpr const char* kNoModelBIF = "<!--No model built yet-->";
inline constexpr const char* kBayesNetError = "Bayes Network Error";
inline constexpr const char* kBaseEstimator =
    "BayesNetEstimator is the base of the estimators and fills no probability tables: choose "
    "SimpleEstimator, BMAEstimator or MultinomialBMAEstimator with -E.";
// The number is how many values the attribute has, not the value that was found.
inline constexpr const char* kValueOutsideNode =
    "The attribute %@ holds a value that is none of its %ld values after preparation: the network has no "
    "table cell for it.";
// Fits a search that leaves its partial result in place, as greedyInOrder does when it returns on
// a stop request.
inline constexpr const char* kSearchStopped = "Stopped: the network keeps the structure found so far.";
inline constexpr const char* kTabuPanic = "Panic: could not find any step to make. Tabu list too long?";
inline constexpr const char* kLocalTabuError = "Local Tabu Search Error";
inline constexpr const char* kGlobalTabuError = "Global Tabu Search Error";
// The second text must bring its own end mark, because the next sentence follows after a blank.
// With kLocalTabuError and kTabuPanic it reads "Local Tabu Search Error: Panic: could not find any
// step to make. Tabu list too long? The best structure visited is kept."
inline constexpr const char* kTabuPanicKept = "%@: %@ The best structure visited is kept.";
inline constexpr const char* kDescendantsLocal =
    "Descendant PopulationSize should be at least equal to the population Size";
inline constexpr const char* kDescendantsGlobal = "Descendant PopulationSize should be at least Population Size";
inline constexpr const char* kNoOperator = "At least one of mutation or cross-over should be used";
// Only a blank separates the inserted text from the count, which is followed by the total.
inline constexpr const char* kSearchProgress = "Searching the network structure: %@ %ld of %ld";
inline constexpr const char* kTanLocalError = "Tree Augmented Network Search (TAN)  Error";
inline constexpr const char* kTanGlobalError = " Tree Augmented Network (TAN) Search  Error";
inline constexpr const char* kTooManyArrows = " Too many arrows found!";
inline constexpr const char* kBMAError = "Bayes Model Averaging (BMA)";
inline constexpr const char* kMultinomialBMAError = "Multinomial Bayes Model Averaging (BMA)";
inline constexpr const char* kBMATooManyParents = "Cannot handle networks with nodes with more than 1 parent (yet).";
// Tail first, then head, as in the arc texts of the editable network below. One text covers both
// reasons, so it does not tell which one applied.
inline constexpr const char* kArcLeftOut = "Arc %@ -> %@ left out: it would close a cycle or double an arc.";
// A network read from a file and refused (the reader names the file before these).
inline constexpr const char* kFileUnreadable = "%@ cannot be read: %@";
inline constexpr const char* kFileUnparsable = "%@, line %ld: %@";
// Wraps a complete refusal: a file net.xml and a filled kOwnParent give "net.xml: Node A is among
// its own parents."
inline constexpr const char* kFileRefused = "%@: %@";
// nodeOnCycle also returns a node that is its own parent, without telling the two cases apart, so
// choosing this text takes a look at the node's own parent list.
inline constexpr const char* kOwnParent = "Node %@ is among its own parents.";
// The node named is on the cycle itself, not merely below it. If node 0 has parent 1, and 1 and 2
// are each other's parents, nodeOnCycle walks 0, 1, 2, 1 and returns 1.
inline constexpr const char* kOnCycle = "Node %@ lies on a directed cycle.";
// Held count first, then needed count: 3 rows of 2 values with only 4 numbers give "4 of the 6".
inline constexpr const char* kTableTooShort = "Node %@: its table holds %ld of the %ld numbers it needs.";
// tableFault passes j + 1, so rows count from 1. It uses this text for negative and non-finite
// entries; a finite entry such as 1.5 passes here and is caught by the row sum.
inline constexpr const char* kTableEntry = "Node %@: row %ld of its table holds %g, which is no probability.";
// The allowed deviation is 1e-5 up to about 20 values and then grows with their number: 100 values
// allow about 5e-5.
inline constexpr const char* kTableRowSum = "Node %@: row %ld of its table sums to %g instead of 1.";
inline constexpr const char* kStopped = "Stopped: the divergence covers part of the configurations.";

// The random network generator.
inline constexpr const char* kGeneratorError = "Error in Bayer Network Generation";
// The bound comes before the number given: 5 nodes and 3 arcs read "= 4 instead of 3".
inline constexpr const char* kTooFewArcs = "Number of arcs should be at least (nNodes - 1) = %ld instead of %ld";
// A graph without cycles has at most one arc per pair of nodes: 5 nodes allow 10, so 12 arcs read
// "= 10 instead of 12".
inline constexpr const char* kTooManyArcs =
    "Number of arcs should be at most nNodes * (nNodes - 1) / 2 = %ld instead of %ld";
inline constexpr const char* kGraphCycle = "There appears to be a cycle in the graph";
inline constexpr const char* kNoCardinality = "Cardinality should be at least 1 instead of %ld";
inline constexpr const char* kGeneratingRows = "Generating rows: %ld of %ld";
inline constexpr const char* kGenerationStopped = "Stopped: %ld of %ld rows generated; they are kept.";

// The editable network's message log (it never alerts).
inline constexpr const char* kEditNodeNotFound = "Could not find node [[ %@ ]]";
// Takes the node by number, while the neighbouring texts take its name.
inline constexpr const char* kEditNoSuchValue = "Node %ld does not have value ( %@ )";
inline constexpr const char* kEditNodeNotInData = "Cannot find node named [[[ %@ ]]] in the data";
inline constexpr const char* kEditValuesDiffer = "Number of values of node [[[ %@ ]]] differs in (discretized) dataset.";
inline constexpr const char* kEditNoDefinition = "Could not find definition for ((%@))";
inline constexpr const char* kPasteNoName = "No name specified for variable";
inline constexpr const char* kPasteBadPosition = "Wrong number format in position :( %@ , %@ )";
inline constexpr const char* kPasteUnreadable = "Could not read ((%@)) as an XML BIF network: nothing pasted.";
inline constexpr const char* kPasteRefused = "Nothing pasted from ((%@)): %@";
// The number asked for comes first, then the node count.
inline constexpr const char* kEditNoNode = "No node %ld: the network has %ld nodes.";
inline constexpr const char* kEditSelfArc = "Arc %@ -> %@ refused: a node cannot be its own parent.";
inline constexpr const char* kEditArcExists = "Arc %@ -> %@ refused: it is there already.";
inline constexpr const char* kEditArcCycle = "Arc %@ -> %@ refused: it would close a cycle.";
inline constexpr const char* kEditNoArc = "Arc %@ -> %@ refused: there is no such arc.";
inline constexpr const char* kEditNameTaken = "Node %@ cannot be renamed to %@: that name is taken.";
inline constexpr const char* kEditValueTaken = "Node %@ has a value ( %@ ) already.";
inline constexpr const char* kEditLastValue = "Node %@ keeps its only value ( %@ ).";
inline constexpr const char* kEditNoValues = "A node needs at least one value: %@ with %ld refused.";
// Rows are the parent configurations and the numbers per row are the node's values, the same shape
// tableFault checks.
inline constexpr const char* kEditTableShape =
    "The table for %@ needs %ld rows of %ld numbers: the given table is refused.";
// The entry comes before the row here, the reverse of kTableEntry, so arguments in that order
// would put a long where %g expects a double. Entries are weights: a row of 2 and 6 meets this
// rule, although tableFault would refuse it for its sum of 8.
inline constexpr const char* kEditTableEntry =
    "The table for %@ holds %g in row %ld: an entry is a weight of at least 0; the given table is refused.";
// A row of zeros cannot be scaled to sum to 1.
inline constexpr const char* kEditTableEmptyRow =
    "The table for %@ holds no weight in row %ld: a row needs a weight above 0; the given table is refused.";
// The needed x and y counts come first, then the given ones in the same order.
inline constexpr const char* kEditLayoutShape = "A layout needs %ld x and %ld y positions: %ld and %ld refused.";

// Messages of the undo records; the doubled blanks belong to them.
inline constexpr const char* kUndoDistribution = "Distribution of node %@ changed";
inline constexpr const char* kUndoValueRenamed = "Value of node  %@  changed from  %@ to  %@";
// The value precedes the node here and in the next text, whereas kUndoValueRenamed starts with the
// node.
inline constexpr const char* kUndoValueRemoved = "Value %@ removed from node  %@";
inline constexpr const char* kUndoValueAdded = "Value %@ added to node  %@";

}  // namespace norvatek::bayesmsg
