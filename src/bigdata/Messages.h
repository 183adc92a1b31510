/*
 * Holds the titles, sentences and patterns of the big-data jobs as compile-time C strings, grouped
 * by the part of the work they belong to. Many are patterns with printf conversions, so arguments
 * must follow the order and types of the text: %s a string, %ld a long, %d an int, %f a double. A
 * change to a conversion or to the order has to be made together with the call that fills it in.
 * Some texts are fragments without a capital or full stop, shaped to stand inside another message.
 */
#pragma once
// The texts the big-data jobs show: alert titles and informative texts.

namespace norvatek::bigdatamsg {

// Group tree.
inline constexpr const char* kGroupTreeError = "Group tree error";
inline constexpr const char* kNoFirstElement = "No first element of empty set";
inline constexpr const char* kNoLastElement = "No last element of empty set";
inline constexpr const char* kCannotRemoveFromEmpty = "Cannot remove from empty set";
inline constexpr const char* kElementNotFound = "Element %s not found";
inline constexpr const char* kImbalanced = "Imbalanced";
inline constexpr const char* kDepthMismatch = "Depth doesn't match children";
inline constexpr const char* kSizeMismatch = "Sizes doesn't match children";
inline constexpr const char* kCountMismatch = "Counts doesn't match children";
// Takes two doubles, then two longs, each pair being the values that differ. Five decimals can
// hide a small difference: 0.1234561 and 0.1234559 both print as 0.12346.
inline constexpr const char* kSplitWrong = "Split is wrong %.5f != %.5f or %ld != %ld";
inline constexpr const char* kIteratorError = "Iterator Error";
inline constexpr const char* kCannotFindNext = "Cannot find next object.";

// T-digest.
inline constexpr const char* kCannotMergeNone = "Can't merge 0 digests";
// Worded as a sentence for an alert's body, while kDigestError, in title case, reads as its
// heading.
inline constexpr const char* kDigestErrorText = "Digest error.";
inline constexpr const char* kDigestError = "Digest Error";
inline constexpr const char* kQuantileEstimateError = "Quantile estimate error.";
inline constexpr const char* kInvalidBuffer = "Invalid format for buffer.";
inline constexpr const char* kByteGreaterThanSix = "Byte greated than 6.";
inline constexpr const char* kInvalidSerializedHistogram = "Invalid format for serialized histogram.";

// Quantile estimators.
inline constexpr const char* kQuantileCalculationError = "Quantile Calculation Error";
inline constexpr const char* kFewerThanFive = "Can't return estimate if fewer than 5 values have been seen";
inline constexpr const char* kQuantileCalculatorError = "Quantile Calculator Error";
inline constexpr const char* kNoBinData = "No bin data for attribute at index: %ld";
inline constexpr const char* kUnknownAttribute = "Unknown attribute:  %s";
inline constexpr const char* kNotNumeric = "Attribute:  %s is not numeric";
// %f prints six decimals, so quantile 0.25 appears as 0.250000.
inline constexpr const char* kQuantileNotComputed = "We haven't computed quantile:  %f";
// Ends with a blank line, so that a reference can be appended directly.
inline constexpr const char* kIncrementalQuantileInfo =
    "Class for estimating an arbitrary quantile incrementally using the P^2 algorithm. For more information\n\n";

// Bit set.
inline constexpr const char* kBitSetError = "Bit Set Error";
inline constexpr const char* kNegativeBitsCount = "Negative Bits count";
inline constexpr const char* kBitIndexNegative = "bitIndex <0: %ld";
// Describes the same condition as kFromIndexNegative but is spaced differently; a change to one
// wording does not reach the other.
inline constexpr const char* kFromIndexNegativeClear = "fromIndex <0: %ld";
inline constexpr const char* kFromIndexNegative = "fromIndex < 0:  %ld";
inline constexpr const char* kToIndexNegative = "toIndex < 0:  %ld";
// Takes the start first, then the end. The text speaks of a start strictly above the end, so an
// empty range such as 5 to 5 is not what it describes.
inline constexpr const char* kFromAboveTo = "fromIndex:  %ld > toIndex: %ld";

// Job base and configuration.
inline constexpr const char* kIllegalOptions = "Illegal options";
inline constexpr const char* kRowLengthDiffers =
    "Parsed a row that contains a different number of values than there are attributes in the training Zorid "
    "header: %s";
inline constexpr const char* kIllegalOption = "Illegal option";
inline constexpr const char* kIllegalUserProperty = "Illegal user property-value specification: %s";
inline constexpr const char* kUnknownOption = "%s has no option %s.";
// The option comes first, then the value it was given: -covariance with yes reads "The option
// -covariance takes no value; yes was given."
inline constexpr const char* kFlagWithValue = "The option %s takes no value; %s was given.";
inline constexpr const char* kNestedWithoutLearner =
    "The options after -- (%s) are a learner's own, but no learner is named with -W: they would be dropped.";
// Takes the option once and then both values, so the user sees the conflict: -M with 3 and 5 reads
// "given twice (3 and 5)".
inline constexpr const char* kRepeatedOption =
    "The option %s is given twice (%s and %s): it takes one value, and a job does not choose between them.";
// Takes the option, the refused value and the source of the columns. The text counts columns from
// 1, so 0 names none, although positions in code start at 0.
inline constexpr const char* kSpecNamesNoColumn =
    "The option %s cannot take the value %s: it names no column of %s (columns are named, or counted from 1).";
// One colon exactly is described: a value without a colon, or with two, does not have this form.
inline constexpr const char* kSpecNotTwoParts =
    "The option %s cannot take the value %s: a specification is the columns, one colon and the labels.";

// Correlation matrix tasks.
inline constexpr const char* kCorrelationError = "Correlation Matrix Reduce Error";
inline constexpr const char* kOnlyOneNumeric = "Only one numeric attribute in the input data!";
inline constexpr const char* kNoNumeric = "No numeric attributes in the input data!";
inline constexpr const char* kNoSummaryFor = "Can't find summary stats attribute for attribute %s";
// Takes the attribute's name and then the matrix row as a long.
inline constexpr const char* kNoSummaryForRow =
    "Was unable to find the summary stats attribute for original attribute %s corresponding to matrix row number: "
    "%ld";
// Two more constants say this: kNothingToAggregateDot adds a full stop, and kNothingToAggergate
// has its own spelling and an exclamation mark. Changing one leaves the other two as they are.
inline constexpr const char* kNothingToAggregate = "Nothing to aggregate";

// Classifier map and reduce tasks.
inline constexpr const char* kClassifierEvaluationError = "Classifier Evaluation Error";
inline constexpr const char* kNoClassifierConfigured = "No classifier hase been configured.";
inline constexpr const char* kNoClassIndex = "No class index set in the data.";
inline constexpr const char* kNoSampleSize = "Reservoir sampling requested, but no sample size set.";
inline constexpr const char* kInvalidFilterSpec = "Invalid filter specification string";
inline constexpr const char* kNothingToAggregateDot = "Nothing to aggregate.";
inline constexpr const char* kClassifierMapTaskError = "Classifier Map Task Error";
// %s is the filter that breaks the condition, not the classifier; kAggregateableNeedsStreamable
// takes the same argument for the other kind of learner.
inline constexpr const char* kUpdateableNeedsStreamable =
    "Base classifier is Updateable. In this case all filters must be StreamableFilters but %s is not Streamable";
inline constexpr const char* kAggregateableNeedsStreamable =
    "Base classifier is Aggregateable. In this case all filters must be StreamableFilters but %s is not "
    "Streamable";
inline constexpr const char* kClassifierReduceError = "Classifier Reduce Error";

// Classifier evaluation tasks.
inline constexpr const char* kNoClassIndexBang = "No class index set in the data!";
inline constexpr const char* kNoClassifierSet = "No Classifier has been set!";
inline constexpr const char* kNothingToAggergate = "Nothing to aggergate!";

// Scoring task.
inline constexpr const char* kScoringMapError = "Scoring Map Error";
inline constexpr const char* kNoHeaders = "Can't continue without a header for the model and incoming data";
// The limit is worded as more than half: of 10 expected attributes, 6 unusable ones are beyond it
// and 5 are not.
inline constexpr const char* kTooManyUnusable =
    "More than 50% of the attributes that the model is expecting to see are either missing or have a type "
    "mismatch in the incoming data.";
// A fragment to follow an attribute's name; the model's type goes first and the incoming type
// second, and swapping them would blame the wrong side.
inline constexpr const char* kTypeMismatch = "type mismatch - model:  %s  != incoming:  %s";
inline constexpr const char* kMissingFromIncoming = "missing from incoming data";
inline constexpr const char* kScoringMapTaskError = "Scoring Map Task Error";
inline constexpr const char* kPredictionCountMismatch =
    "Number of predictions did not match the number of instances in the batch";

// Jobs over chunks of rows.
inline constexpr const char* kJobError = "Big Data Job Error";
// Points back to an earlier message for the reason, so that message has to be shown before this
// one.
inline constexpr const char* kChunkTrainingFailed =
    "The classifier could not be trained on the rows of chunk %ld (see the message before); no model was written.";
// Takes the chunk's number, its rows and the rows of the largest chunk. With a largest chunk of
// 1000 rows, the wording covers a chunk of 499 rows but not one of 500.
inline constexpr const char* kModelLeftOut =
    "The model of chunk %ld, learnt from %ld rows, is left out of the combined model: fewer than half the %ld rows "
    "of the largest chunk's (the evaluation still counts its rows).";
// The step and the number of steps are ints, the chunk figures longs; mixing them up would break
// the match between conversions and arguments. An example is "Scoring, step 1 of 2: 3 of 8
// chunks".
inline constexpr const char* kJobProgress = "%s, step %d of %d: %ld of %ld chunks";
// A column of numbers with a text among them, a line per column.
inline constexpr const char* kTextsAmongNumbersTitle = "Columns of Numbers Read as Labels";
// Six arguments: the column, the text, where it was found, the line as a long, the kind of column,
// and the text once more for the advice on -M.
inline constexpr const char* kTextAmongNumbers =
    "%s holds numbers and the text \"%s\" (%s, line %ld is the first such): it is read as a %s column. To read "
    "\"%s\" as a missing value, give it with -M.";
// A column of labels holding the text other programs write for a missing value; with it, the alert's title
// is the general one.
inline constexpr const char* kColumnsReadAsLabelsTitle = "Columns Read as Labels";
// The text found is passed three times: after the column, as the label it became, and in the
// advice on -M. The place and the line stand between the first and the second.
inline constexpr const char* kMissingMarkAmongLabels =
    "%s holds the text \"%s\" (%s, line %ld is the first such), which other programs write for a missing value: "
    "it is read as the label \"%s\". To read \"%s\" as a missing value, give it with -M.";
inline constexpr const char* kJobStopped = "%s stopped; no result was written.";
// Has no chunk figures, unlike kJobProgress, because the chunks are finished when their results
// are combined.
inline constexpr const char* kJobCombining = "%s, step %d of %d: combining the chunks";
inline constexpr const char* kJobFinished = "%s finished.";
// Separate from kUnreadableRows, so that rows with a wrong number of fields and rows that could
// not be read are reported with their own counts.
inline constexpr const char* kRowsOfOtherLength =
    "%ld rows were left out: their number of fields differs from the header's.";
inline constexpr const char* kUnreadableRows = "%ld rows were left out: they could not be read.";
// One %s takes the whole list of columns, so the names must be joined beforehand;
// kUnfilledAttributes and kUnseenLabels work the same way.
inline constexpr const char* kNoQuartiles = "Columns without a value, so without quartiles: %s.";
inline constexpr const char* kUnfilledAttributes = "Model attributes the data do not fill: %s.";
inline constexpr const char* kUnseenLabels = "Labels the model never saw, scored as missing values: %s.";
// One file with a header alone. kNoRowRead is for a file whose rows all failed to be read, and
// kNoRowsInFolder for a folder of files with headers alone.
inline constexpr const char* kNoRows = "The file %s has a header and no rows: there is nothing to summarise.";
inline constexpr const char* kNoRowRead =
    "Not one row of %s could be read (see the messages before): there is nothing to summarise.";
inline constexpr const char* kUnclosedQuoteInNames =
    "The header line of %s has a quoted field that is not closed: its columns cannot be named.";
// Takes the file, the repeated name and the two column positions as longs; the positions let the
// user find columns that look alike.
inline constexpr const char* kRepeatedColumnName =
    "The header line of %s names two columns \"%s\" (columns %ld and %ld): a job keeps its figures by column name, so "
    "the columns need names of their own.";
inline constexpr const char* kNoRowsInFolder =
    "The CSV files of %s have headers and no rows: there is nothing to summarise.";
// Starts in lower case and has no full stop, so it fits as the reason at the end of kChunkFailed.
inline constexpr const char* kChunkFileChanged =
    "the file %s can no longer be read whole: it was removed or changed while the job ran";
inline constexpr const char* kChunkFailed = "Chunk %ld of %s failed: %s";
// The first line of the classifier job's evaluation (a comment of the native format): the check sum and size
// cksum prints for the model it belongs to (not its path, so that a run gives the same bytes wherever its
// files go).
inline constexpr const char* kEvaluationOfModel = "%% The evaluation of the model whose cksum is %s.";
inline constexpr const char* kCannotWrite = "Can't write %s: %s";
// Values of the jobs' options that would run something other than what was asked.
inline constexpr const char* kExpectedClosedDatePattern =
    "a date pattern whose quoted text is closed is expected (an apostrophe opens and closes a quoted text; "
    "two "
    "stand for one)";
inline constexpr const char* kExpectedLearnerName = "the name of a learner is expected";
// This and the next two texts are reasons in lower case that fit behind the colon of kCannotWrite.
inline constexpr const char* kOutputIsFolder = "it is a folder; name a file in it";
inline constexpr const char* kOutputIsSocket = "it is a socket, not a file";
// Has a %s of its own, so it must be filled in before it is passed as an argument to another
// pattern; otherwise the placeholder would be shown as it stands.
inline constexpr const char* kOutputFolderMissing = "its folder %s does not exist";
inline constexpr const char* kOutputNamedTwice =
    "The options %s and %s name one file, %s: each result is written to a file of its own.";
// A result that would replace an input: the input's option, the result's option and its path; or, for a
// folder of CSV files, the result's option and path, then the folder's option and path.
inline constexpr const char* kResultOverInput =
    "The options %s and %s name one file, %s: a job's result never replaces its own input.";
// Here the folder is the input, so a result inside it replaces nothing now but would be read as
// data in a later run.
inline constexpr const char* kResultAmongInputs =
    "The option %s names %s, which is among the CSV files of the folder %s names (%s): the next run over the "
    "folder would read the result as data. Write it outside the folder.";
inline constexpr const char* kNoInput = "No data given: name a CSV file or a folder of CSV files with -i.";
inline constexpr const char* kNoOutput = "No result file given: name it with -o.";
// Takes what was used to start the processes first and the reason it failed second.
inline constexpr const char* kNoMessagePassing = "Can't start the processes of the run through %s: %s";
inline constexpr const char* kNoLinearAlgebra = "Can't load the linear algebra library %s: %s";
inline constexpr const char* kNoLinearAlgebraFunction = "The linear algebra libraries have no function %s.";
inline constexpr const char* kNoModelFile = "Can't read a trained model from %s (write one with the classifier job).";

}  // namespace norvatek::bigdatamsg
