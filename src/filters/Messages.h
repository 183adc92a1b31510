/*
 * Holds constants only: titles and texts that the filters hand to platform::alert or return from
 * their title and text methods. A text with %@, %ld or %s is a format, and its caller must supply
 * arguments of the matching kind in the order the placeholders stand. Changing a placeholder
 * therefore means changing the callers too, while changing the words alters what the user reads.
 * Being inline constexpr, the constants can be included in many source files without clashing
 * definitions.
 */
#pragma once
// Every alert title and informative text of the filters, as the user sees them. Spelling slips and odd
// blanks are part of the texts (saved reports and tests compare them) and stay as they are.

namespace norvatek::filtermsg {

// Run protocol
inline constexpr const char* kOutputError = "Output Error";
// This and the next two differ in wording and punctuation from one another and from
// kNoInputInstanceFormat, so swapping one for another changes the visible text.
inline constexpr const char* kNoOutputFormat = "No output format defined!";
inline constexpr const char* kNoInputFormat = "No input instance format defined.!";
inline constexpr const char* kNoOutputInstanceFormat = "No output instance format defined";
inline constexpr const char* kNoModelFilter = "No model filter set";
// A row whose weight no sum can take (the filter's name, the row from 1, the weight).
inline constexpr const char* kRowWeightRefused =
    "%@ filters rows whose weight is a number of at least 0; the row %ld has the weight %@.";
inline constexpr const char* kHelpRequested = "Help requested.\n";

// Command-style runs
inline constexpr const char* kFilterOutputFormatTitle = "Filter Output Format:";
inline constexpr const char* kFilterData = "Filter Data";
inline constexpr const char* kFilterError = "Filter Error";
inline constexpr const char* kNotTrueFromSetInputFormat =
    "Filter didn't return true from setInputFormat() earlier!";
inline constexpr const char* kNotTrueFromIsOutputFormatDefined =
    "Filter didn't return true from isOutputFormatDefined()  earlier!";
inline constexpr const char* kNoFirstInputFile = "No first input file given for batch processing.\n";
inline constexpr const char* kNoSecondInputFile = "No second input file given for batch processing.\n";
inline constexpr const char* kFilterHelp = "Filter Help";
inline constexpr const char* kFilterHelpText = "For Help please see the manual from the help menu.\n";
inline constexpr const char* kBatchProcessingError = "Filter batch processing error";
inline constexpr const char* kInputFormatsDiffer = "Input file formats differ.\n";
// A label of the second input file that the first does not have (the attribute, then the label).
inline constexpr const char* kSecondLabelUnseen =
    "The second input file's attribute \"%@\" holds the label \"%@\", which the first input file does not have: "
    "input file formats differ.\n";
inline constexpr const char* kBatchOptionsTitle =
    "Filter batch processing Options- each flag corresponds to a selection";
// %@ takes the destination that could not be written.
inline constexpr const char* kBatchOutputWriteFailed = "Could not write the filtered data to %@.";
// The compiler joins these pieces into one string, so an added line needs its own \n. The file
// options come in pairs: -i is read and -o written for the first batch, -r and -s for the second.
inline constexpr const char* kGeneralBatchHelp =
    "\nGeneral options:\n\n"
    "-h\n\tGet help on available options.\n"
    "-i <filename>\n\tThe file containing first input instances.\n"
    "-o <filename>\n\tThe file first output instances will be written to.\n"
    "-r <filename>\n\tThe file containing second input instances.\n"
    "-s <filename>\n\tThe file second output instances will be written to.\n"
    "-c <class index>\n\tThe number of the attribute to use as the class.\n"
    "\t\"first\" and \"last\" are also valid entries.\n"
    "\tIf not given then no class is assigned.\n";

// Simple bases
inline constexpr const char* kBatchFilterTitle = "Error in Filtering Instances";
inline constexpr const char* kBatchFilterNoInput = "No input data format defined";
inline constexpr const char* kStreamFilterTitle = "Stream Filter error";
// Shared text: FirstBatchStatisticsFilter::batchText and MathVariablesTransform::inputText both
// return it, so rewording it changes the alerts for input and for the end of a batch alike.
inline constexpr const char* kNoInputInstanceFormat = "No input instance format defined";
inline constexpr const char* kAllFilterTitle = "Error in All Filtering Instance";
// Shown by MakePreconstructedFilter::output when nothing is wrapped. It names the -filter option,
// so it has to change together with listOptions and setOptions there.
inline constexpr const char* kNoBaseFilter =
    "MakePreconstructedFilter wraps no filter, so it has no rows to give: name the filter to wrap with "
    "-filter.";

// Chains and wrappers
inline constexpr const char* kPreconstructedTitle = "Preconstructor Filter error ";
// MakePreconstructedFilter::setBaseFilter shows this for a null filter as well as for one that is
// not streamable.
inline constexpr const char* kBaseMustBeStreamable = "Base filter must be Streamable!";

// Type conversions
inline constexpr const char* kNominalToBinaryTitle = "Filtering-NominalToBinary Error";
inline constexpr const char* kNumericToBinaryTitle = "Filtering-NumericToBinary Error";

// Missing values
inline constexpr const char* kReplaceMissingTitle = "Replace Missing Values Error";
// Same words as kRemoveNoInput but a constant of its own, so rewording one leaves the other as it
// was.
inline constexpr const char* kReplaceMissingNoInput = "No input instance format defined!";

// Attribute removal and reordering
inline constexpr const char* kRemoveTitle = "Remove Values Error";
inline constexpr const char* kRemoveNoInput = "No input instance format defined!";
inline constexpr const char* kRemoveUselessTitle = "Remove Useless Error";
inline constexpr const char* kRemoveUselessBatchTitle = "Remove useless attribute Error";
inline constexpr const char* kReorderTitle = "Reorder Attributes";
// The refused index comes first as %@, then the upper end of the range as a long. For index 9 and
// an upper end of 5 the text reads: 9  is not a valid index for the range '1- 5!
inline constexpr const char* kReorderBadIndex = "%@  is not a valid index for the range '1- %ld!";
inline constexpr const char* kReorderBadRange = "%@  is not a valid range!";

// Row removal and sampling
inline constexpr const char* kRemoveRangeTitle = "Remove Range";
inline constexpr const char* kReservoirTitle = "Sampling Error - Reservoir";

// Scaling
inline constexpr const char* kNormalizeTitle = "Normalizing Error";
// Takes one argument, as kStandardizeNaN does, but only that text puts the word attribute before
// it.
inline constexpr const char* kNormalizeNaN = "A NaN value was generated while normalizing %@";
inline constexpr const char* kCenterTitle = "Centering Error";
inline constexpr const char* kNoSourceInstance = "No source instance has been specified";
inline constexpr const char* kStandardizeTitle = "Standardize Error";
inline constexpr const char* kStandardizeNaN = "A NaN value was generated while standardizing attribute %@";

// Variable transformations
inline constexpr const char* kTransformInputTitle = "Filtering-Numerical Transformion Error";
inline constexpr const char* kTransformBatchTitle = "Filtering-Transform Variables Error";
// Differs from kTransformInputTitle in the spelling of one word, so merging the two would change a
// title.
inline constexpr const char* kNumericTransformTitle = "Filtering-Numerical Transformation Error";
inline constexpr const char* kNoMethod = "No method has been set.";
// %@ takes the method name that was not recognized; kNoMethod above covers the case where no name
// was set and takes no argument.
inline constexpr const char* kUnknownMethod = "There is no transformation method called %@.";

// Discretization
inline constexpr const char* kDiscretizeTitle = "Error in DiscretizeSupervised";
inline constexpr const char* kNeedsNominalClass = "Supervised discretization needs a nominal class attribute.";
inline constexpr const char* kConflictingOptions = "Conflicting Options";
// Takes no arguments: the text itself names the two settings that exclude each other, under a
// title such as kConflictingOptions.
inline constexpr const char* kBinOptimizationWithEqualFrequency =
    "Bin number optimization in conjunction with equal-frequency binning not implemented.";
inline constexpr const char* kCutpointsIssue = "Cutpoints issue";
inline constexpr const char* kDiscretizationFailed = "Discretization Failed";

}  // namespace norvatek::filtermsg

// Principal components from summary statistics (the filter lives with the big-data jobs, whose summary
// attributes it reads).
namespace norvatek::filtermsg {
// The namespace is opened a second time here, so these names share one scope with those above and
// must not repeat them.
inline constexpr const char* kPcaDataTitle = "PCA Error Data!";
inline constexpr const char* kPcaNoInput = "No input instance format defined";
inline constexpr const char* kPcaNotPerformed = "Principal components has not been performed yet!";
inline constexpr const char* kPcaErrorTitle = "PCA Error";
// Here and in kPcaNoMatrixFile the path is a %s, which in printf formatting means a C string,
// while kBatchOutputWriteFailed uses %@ for its file. The argument has to suit the placeholder of
// the text chosen.
inline constexpr const char* kPcaNoHeaderFile = "The Zorid header file  %s  does not seem to exist on the file system!";
inline constexpr const char* kPcaNoMatrixFile = "The matrix file  %s  does not seem to exist on the file system!";
// The expected count goes first and the one found second, both as long. With 10 and 8 the text
// ends: was expecting 10  but not found 8.
inline constexpr const char* kPcaSummaryCount =
    "Incorrect number of summary attributes - was expecting %ld  but not found %ld";
inline constexpr const char* kPcaNothingSupplied = "No matrix and/or header supplied!";
inline constexpr const char* kPcaMissingModelTitle = "Missing Model Data!";
// Takes no arguments, so the sizes that disagree do not appear in the text.
inline constexpr const char* kPcaDimensions = "Matrix dimensions do not match number of attributes";
inline constexpr const char* kPcaMisconfigured = "Principal component object miscinfigured!";
}  // namespace norvatek::filtermsg
