/*
 * Gathers the texts as compile-time constants that every including source file shares. Many are
 * format strings: the caller supplies the values in the order of the placeholders and of the
 * matching kind, such as a long for %ld. Some constants are fragments that fill a place in another
 * text or follow it, so their leading spaces, articles and missing full stops matter. One constant
 * is a number, the nesting limit that goes with the text refusing deeper relational variables. The
 * blocks reopen one namespace, so a name must be unique in the whole file.
 */
#pragma once
// Every alert title and informative text of the data layer, as the user sees them. Spelling slips are
// part of the texts (saved reports and tests compare them) and stay as they are.

namespace norvatek::datamsg {

// Utilities
inline constexpr const char* kLogOddsTitle = "Error in Calulating Log Odds";
// The refused probability comes last, as a double: 1.5 ends the text with "[0,1] 1.500000".
inline constexpr const char* kLogOddsText = "probability To Log Odds: probability must be in [0,1] %lf";
// NaN and zero have separate texts because they are separate reasons why dividing by the sum
// cannot give proportions.
inline constexpr const char* kSumIsNaN = "Sum is NaN";
inline constexpr const char* kSumIsZero = "Sum is zeno";
inline constexpr const char* kCannotNormalize = "Cannot normalize array.";

// Array queue and vector arithmetic
inline constexpr const char* kUnequalDimension = "Unequal Dimension";
// Differs from kUnequalDimension in one capital letter. A comparison that minds case tells them
// apart, so neither can stand in for the other.
inline constexpr const char* kUnequalDimensionLower = "Unequal dimension";
inline constexpr const char* kArrayAdditionError = "Array addition error";
inline constexpr const char* kArrayAdditionInPlaceError = "Array addition in place error";
inline constexpr const char* kArraySubtractionError = "Array substraction error";
inline constexpr const char* kArraySubtractionInPlaceError = "Array substraction in place error";
inline constexpr const char* kArrayMultiplicationError = "Array multiplication error";
inline constexpr const char* kArrayMultiplicationInPlaceError = "Array multiplication in place error";
inline constexpr const char* kArrayDivisionError = "Array division error";
inline constexpr const char* kArrayDivisionInPlaceError = "Array division in place error";
inline constexpr const char* kArrayInnerProductError = "Array innerproduct error";
inline constexpr const char* kArrayPivotingError = "Array pivoting error";
// Shown to the user word for word: the condition is part of the text and is not evaluated.
inline constexpr const char* kArrayPivotingText = "index.size() > length";
inline constexpr const char* kVectorAsInstanceError = "Vector/Array as instance error";
inline constexpr const char* kDatatypesNotCompatible = "Datatypes are not compatible";
inline constexpr const char* kNoNumericAttributes = "No numeric attributes in data!";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// Attribute
inline constexpr const char* kNominalAttributeError = "Nominal Attribute Error";
// The attribute comes first, then the label or labels found twice: "A nominal attribute ( colour )
// cannot have duplicate labels ( red ). Check dataset format".
inline constexpr const char* kDuplicateLabels =
    "A nominal attribute ( %@ ) cannot have duplicate labels ( %@ ). Check dataset format";
inline constexpr const char* kHeaderError = "Header Error";
inline constexpr const char* kHeaderHasInstances =
    "Header for relation-valued attribute should not contain any instances";
inline constexpr const char* kRelationAttributeError = "Relation Attribute Error in the data";
inline constexpr const char* kIncompatibleRelationValue =
    "Incompatible value for relation-valued attribute. Check the dataset Format";
inline constexpr const char* kUpdateError = "Update error";
// The compiler joins neighbouring literals with nothing between them, so the space at the end of a
// piece is what keeps two words apart. Rewrapping the text must not lose it.
inline constexpr const char* kCannotRemoveValue =
    "Can only remove value of nominal, string or relation-valued attribute!Incompatible value for "
    "relation-valued "
    "attribute. Check the dataset Format";
inline constexpr const char* kCannotSetStringValue =
    "Can only set values for nominal or string attributes!. Check the dataset Format";
inline constexpr const char* kCannotSetRelationValue =
    "Can only set value for relation-valued attributes!. Check the dataset Format";
inline constexpr const char* kRelationHeadersNotCompatible =
    "Can't set relational value. Headers not compatible. Check the dataset Format";
inline constexpr const char* kFormatError = "Format error";
// For turning a stored value into text; kCannotParseDate is its counterpart for turning text into
// a value.
inline constexpr const char* kCannotFormatDate =
    "Can only format date values for date attributes! Check the dataset Format";
inline constexpr const char* kCannotParseDate =
    "Can only parse date values for date attributes! Check the dataset Format";
inline constexpr const char* kInputDatasetError = "Error in the Input Dataset";
// Averagable and zeropoint attributes have two requirements, regular and ordered, with a text for
// each. A symbolic attribute has the first one alone.
inline constexpr const char* kAveragableNotRegular = "An averagable attribute must be regular";
inline constexpr const char* kZeropointNotRegular = "An zeropoint attribute must be regular";
inline constexpr const char* kSymbolicRegular = "An symbolic attribute must be regular";
inline constexpr const char* kAveragableNotOrdered = "An averagable attribute must be ordered";
inline constexpr const char* kZeropointNotOrdered = "An zeropoint attribute must be ordered";
// This text and the four after it follow a range such as [0,10) from left to right: opening brace,
// low bound, comma, upper bound, closing brace. Each names the first part that was not found, so
// "[0,10" calls for the last of them.
inline constexpr const char* kRangeNoOpeningBrace = "Expected opening brace:[ or ( in range not found";
inline constexpr const char* kRangeNoLowBound = "Expected low bound in range not found";
inline constexpr const char* kRangeNoComma = "Expected comma separator in range not found";
inline constexpr const char* kRangeNoUpperBound = "Expected upper bound in range not found";
inline constexpr const char* kRangeNoClosingBrace = "Expected closing brace:] or ) in range not found";
inline constexpr const char* kCheckDataFormat = "Check the data format";
inline constexpr const char* kRangeReversedTitle = "Error in Range- Check the data format";
// The upper bound is passed first, although a range is written with the lower one first. For [5,2]
// the values are 2 and 5, giving "Upper bound ( 2.000000 ) on numeric range is less than lower
// bound ( 5.000000 )!".
inline constexpr const char* kRangeReversedText =
    "Upper bound ( %f ) on numeric range is less than lower bound ( %f )!";
inline constexpr const char* kComparingWithNull = "Comparing with null object";
inline constexpr const char* kWrongClass = "Object has wrong class";
inline constexpr const char* kNamesDiffer = "Names differ: %@!= %@";
// Both counts have to be passed as long. A C-style formatter reads its arguments by the
// placeholder, so an int in a %ld place is undefined behaviour.
inline constexpr const char* kDifferentNumberOfLabels = "Different number of labels: %ld!= %ld";
inline constexpr const char* kLabelsDiffer = "Labels differ at position %ld : %@ != %ld";
inline constexpr const char* kTypesDiffer = "Types differ: %@ != %@";

// Row
inline constexpr const char* kInstanceError = "Instance Error";
inline constexpr const char* kRecordError = "Record Error";
inline constexpr const char* kNoDataset = "Instance doesn't have access to a dataset!";
inline constexpr const char* kHasDataset = "Instance has access to a dataset!";
inline constexpr const char* kInsertOutOfRange = "Can't insert attribute: index out of a range!";
// The position comes first, then the length of the row: position 7 in a row of 5 reads "Attribute
// position 7 is outside the row of 5 values".
inline constexpr const char* kPositionOutsideRow = "Attribute position %ld is outside the row of %ld values";
// The row's count goes before the dataset's. Swapped arguments would still format without
// complaint but blame the wrong side.
inline constexpr const char* kRowLengthDiffers = "The row holds %ld values but the dataset has %ld attributes";
inline constexpr const char* kClassValueNotSet = "Class Value is not set!";
inline constexpr const char* kClassMissingNotSet =
    "Dependent Variable is Missing! Dependent/Classification Variable is not set!";
inline constexpr const char* kClassMissingCannotSet =
    "Dependent Variable is Missing! Dependent/Classification Variable cannot be set!";
inline constexpr const char* kCannotSetClassValue =
    "Unable to set the value of the dependent/classification variable!";
inline constexpr const char* kNeitherNominalNorString = "Attribute neither nominal nor string!";
inline constexpr const char* kValueNotDefined = "Value not defined for given nominal attribute!";
inline constexpr const char* kNotRelationValued = "Attribute isn't relation-valued!";
inline constexpr const char* kNotNominalStringOrDate = "Attribute isn't nominal, string or date!";
inline constexpr const char* kUnknownAttributeType = "Unknown attribute type!";
inline constexpr const char* kUnequalNumberOfAttributes = "Unequal number of attributes";
inline constexpr const char* kRowClassIndexDiffer = "Class index differ: %ld != %ld";
inline constexpr const char* kRowDifferentNumberOfAttributes = "Different number of attributes: %ld != %ld";
// The line break sets the detail on a line of its own, after one space. kVariablesDiffer has the
// break without that space.
inline constexpr const char* kRowAttributesDiffer = "Attributes differ at position %ld:\n %@";

// Dataset
inline constexpr const char* kErrorInTheData = "Error in the data";
inline constexpr const char* kFirstToCopyOutOfRange = "Parameters first and/or toCopy out of range";
inline constexpr const char* kInvalidClassIndex = "Invalid class index: %ld";
inline constexpr const char* kClassIndexNegative = "Class index is negative (not set)!";
inline constexpr const char* kIndexOutRange = "Index out range!";
// The name is followed by the position of the attribute that already has it. The doubled spaces
// around the name belong to the text.
inline constexpr const char* kNameAlreadyPresent = "Attribute name  %@  already present at position %ld";
inline constexpr const char* kIndexOutOfRange = "Index out of range";
inline constexpr const char* kErrorUpdatingData = "Error updating data";
inline constexpr const char* kCannotDeleteClass = "Can't delete class attribute";
inline constexpr const char* kReplaceOutOfRange = "index is negative  out of range";
inline constexpr const char* kAttributeNotReplaced = "Attribute not replaced";
inline constexpr const char* kValueNotFound = "%@ not found";
// Has two spaces after the colon where kRowClassIndexDiffer has one, so a text search for one does
// not find the other.
inline constexpr const char* kDatasetClassIndexDiffer = "Class index differ:  %ld != %ld";
inline constexpr const char* kDifferentNumberOfVariables = "Different number of variables:  %ld != %ld";
inline constexpr const char* kVariablesDiffer = "Variables differ at position %ld:\n%@";
inline constexpr const char* kInstanceDataSetProblem = "Instance DataSet Problem";
inline constexpr const char* kSameSize = "Instance sets must be of the same size";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// Option strings
inline constexpr const char* kIllegalOptionValue = "Illegal Option Value!";
// The places are the option without its dash, the value given and the reason. The reason can be
// one of the three texts below, which have no full stop because this one adds it: "The option -C
// cannot take the value 0: a whole number from 1 to 10 is expected."
inline constexpr const char* kIllegalOptionValueText = "The option -%@ cannot take the value %@: %@.";
inline constexpr const char* kExpectedWholeNumber = "a whole number from %ld to %ld is expected";
// The limits are passed as finished text, unlike the %ld limits of whole numbers, so the caller
// decides how they look: 0.5 need not appear as 0.500000.
inline constexpr const char* kExpectedNumber = "a finite number from %@ to %@ is expected";
// The part in parentheses is for the detail of the format refused, and the whole again fits as the
// reason in kIllegalOptionValueText.
inline constexpr const char* kExpectedDateFormatReadBack =
    "a date format that reads back the dates it writes is expected (%@)";
inline constexpr const char* kMalformedOption = "Malformed Option!";
inline constexpr const char* kNoValueGiven = "No value given for -%@ option.";
inline constexpr const char* kConflictingOptions = "Conflicting Options Found!";
// One %@ takes the whole list, so several options have to be joined into one text beforehand.
inline constexpr const char* kConflictingOptionsText =
    "Conflicting options found are removed or replaced by default: %@";
inline constexpr const char* kClassError = "Class Error";
inline constexpr const char* kCannotFindClass = "Can't find a class called %@";
// A registered class of another kind than the option takes (its name, then the names of those it takes).
inline constexpr const char* kClassOfOtherKind = "%@ is not a class this option takes; it takes one of: %@.";

// Tags
inline constexpr const char* kTagTitle = "Regression";
inline constexpr const char* kTagNotValid = "Selected tag is not valid";

// Ranges
inline constexpr const char* kRangeError = "Range Error";
inline constexpr const char* kInvalidRangeList = "Invalid range list at: %@";
inline constexpr const char* kNoUpperLimit = "No upper limit has been specified for range";
inline constexpr const char* kUpperLimitNotSpecified = "Upper limit has not been specified";

// Environment
inline constexpr const char* kEnvironmentTitle = "Classifier Evaluation Error";
// The variable is named in the middle of the sentence: "[Environment] Variable HOME doesn't seem
// to be set."
inline constexpr const char* kVariableNotSet = "[Environment] Variable %@ doesn't seem to be set.";

// XML options
inline constexpr const char* kReorderAttributes = "Reorder Attributes";
inline constexpr const char* kUnsupportedTag = "Unsupported tag   %@  - skipped!";
inline constexpr const char* kXmlOptionsTitle = "XML Options";
// The limit is a placeholder and not written into the text, so the caller should pass the same
// value it tests against. The same goes for kExpressionNestedTooDeeply.
inline constexpr const char* kOptionsNestedTooDeeply =
    "Options nested more than %ld levels deep are not supported";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// Mathematical expressions
inline constexpr const char* kExpressionTransformationError = "Expression Transformation Error";
inline constexpr const char* kExpressionNestedTooDeeply = "Expression nested more than %ld levels deep";
// The syntax errors from here on take no value: each names the token expected and not the one met
// or its position.
inline constexpr const char* kEndOfFileExpected = "Syntax Error: end of file expected.";
inline constexpr const char* kOpeningParenthesisExpected = "Syntax Error: '(' expected.";
inline constexpr const char* kClosingParenthesisExpected = "Syntax Error: ')' expected.";
inline constexpr const char* kCommaExpected = "Syntax Error: ',' expected.";
inline constexpr const char* kUnexpectedToken = "Syntax Error: unexpected operator or token.";
inline constexpr const char* kBracketExpectedAfterNot = "Syntax Error: '[' expected after '!'";
// Lacks the full stop of kClosingBracketExpected. That one character separates a bracket missing
// after '!' from one missing elsewhere.
inline constexpr const char* kClosingBracketExpectedAfterNot = "Syntax Error: ']' expected";
inline constexpr const char* kClosingBracketExpected = "Syntax Error: ']' expected.";
// %c takes a single character, not a text; a string passed here would be misread.
inline constexpr const char* kUnknownTest = "Unknown test %c";
inline constexpr const char* kTransformationError = "Transformation Error";
inline constexpr const char* kUnknownFunction = "Unknow function %@";
inline constexpr const char* kWrongNumberOfArguments = "Wrong Number of argument in  %@";
inline constexpr const char* kUnknownSymbol = "Unknow Symbol %@";
// The line break at the end belongs to the text, so a comparison has to include it.
inline constexpr const char* kUnknownSymbolFunction = "Unknow Symbol Function\n";

// Attribute expressions
inline constexpr const char* kAttributeExpressionError = "Attribute Expression Error";
inline constexpr const char* kMismatchedParenthesis = "Mis-matched paranthesis";
inline constexpr const char* kUnknownPostfixObject = "Unknown object in postfix vector!";
inline constexpr const char* kProblemApplyingFunction = "Problem applying function";
// No space follows the colon here or in the next text: an unknown operator # reads "Unrecognized
// operator:#".
inline constexpr const char* kUnrecognizedOperator = "Unrecognized operator:%@";
inline constexpr const char* kUnrecognizedOperand = "Unrecognized operand:%@";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// Loaders
inline constexpr const char* kFileLoader = "File Loader";
inline constexpr const char* kFileAsSourceNotSupported = "Setting File as source not supported";
inline constexpr const char* kStreamAsSourceNotSupported = "Setting Stream as source not supported";
inline constexpr const char* kOptionsTitle = "Options:";
inline constexpr const char* kInputStreamNotSupported = "Setting InputStream as source not supported";
inline constexpr const char* kInputFileError = "Input File Error";
inline constexpr const char* kSourceFileNull = "Source file object is null!";
inline constexpr const char* kFileNotFound = "File not found!";
// A source that is there but is no file a loader can read (the path, what it is).
inline constexpr const char* kSourceNotAFile = "%@ is %@, not a file: only a file can be loaded.";
// The kKind texts fill the second place of kSourceNotAFile after the word "is", which is why they
// bring their own article: "/data/old is a folder, not a file: only a file can be loaded."
inline constexpr const char* kKindFolder = "a folder";
inline constexpr const char* kKindPipe = "a named pipe";
inline constexpr const char* kKindSocket = "a socket";
inline constexpr const char* kKindDevice = "a device";
inline constexpr const char* kKindOther = "no regular file";
// The link comes first and its target second. Naming both shows the user that the link itself is
// there and that the target is what has to be restored.
inline constexpr const char* kSourceDanglingLink = "File not found! %@ is a link to %@, which does not exist.";
// The number counts bytes and not characters. In UTF-8 a letter outside ASCII takes two bytes or
// more, so a name can be too long with fewer letters than the number suggests.
inline constexpr const char* kSourceNameTooLong =
    "File not found! A name in %@ is longer than the file system takes (%ld bytes), so no such file can exist.";
// For a path that the system refuses for another reason. That reason is the second value and takes
// no full stop, as the text adds one.
inline constexpr const char* kSourceNotReachable = "File not found! %@ cannot be reached: %@.";
inline constexpr const char* kNetworkLocation =
    "Only local files can be read: %@ is a network location and the system has no network access.";
inline constexpr const char* kHelpRequested = "Help Requested";
inline constexpr const char* kUseHelpMenu = "Please use Help Menu";

// Native reader
inline constexpr const char* kDataSourceError = "Data source error";
inline constexpr const char* kSourceCannotBeRead = "The Source file cannot be read";
inline constexpr const char* kSourceNotSupported = "The Source file cannot be read or is not supported";
inline constexpr const char* kDataNotLoadedTitle = "Unable to print classification file footer";
inline constexpr const char* kDataNotLoadedWithError =
    "Data was not properly installed or did not load with Error:%@!";
inline constexpr const char* kNoSourceSpecified = "No source has been specified";
// The reason goes inside the parentheses, so a short clause such as kNoRelationName or
// kNoAttributesDeclared fits: "(Reason: no attributes declared)".
inline constexpr const char* kUnableToDetermineStructure =
    "Unable to determine structure as zorid (Reason: %@)";
inline constexpr const char* kNoRelationName = "the relation line names no relation";
inline constexpr const char* kCannotOpenTitle = "File Cannot be Opened or is Empty";
inline constexpr const char* kCapacityPositive = "Capacity has to be positive!";
// For reading; kCannotMixSaving is the counterpart for writing. Rows are taken either one by one
// or all at once from one source.
inline constexpr const char* kCannotMixModes =
    "Cannot mix getting Instances in both incremental and batch modes";
inline constexpr const char* kErrorReadingRecord = "Error reading record: %@";
inline constexpr const char* kRecordLineAndField = " (line %ld, field %ld)";
inline constexpr const char* kIllFormattedTitle = "File may be empty or ill-formatted";
inline constexpr const char* kIllFormattedText =
    "Please make sure the Dataset/File is available and in the right format";
// What a file that is no native dataset was found to be, after kIllFormattedText and ": ".
inline constexpr const char* kNotNativeDataset = "%@ does not begin with \"@dataset\" and the name of the dataset";
// Takes the place of the file in kNotNativeDataset when the source is a text and has no file name,
// so that the sentence still has a subject.
inline constexpr const char* kNotNativeText = "the text";
// Concerns a keyword that came too early, whereas kKeywordExpected concerns one that did not come.
// Both take the keyword as their value.
inline constexpr const char* kKeywordNotExpected = "keyword %@ not expected before variables definition.";
inline constexpr const char* kKeywordExpected = "keyword %@  expected";
inline constexpr const char* kPrematureEndOfFile = "Premature End of File";
inline constexpr const char* kNoAttributesDeclared = "no attributes declared";
inline constexpr const char* kNoValidType = "No valid Variable type or invalid enumeration";
inline constexpr const char* kBraceExpectedAtBeginning = "{ expected at beginning of enumeration";
inline constexpr const char* kBraceExpectedAtEnd = "} expected at the end of enumeration";
inline constexpr const char* kCheckDateVariables =
    "Please make sure the Dataset/File is available and in the right format- Check the date variables";
// Begins with the words of kCheckDateVariables and adds the format, the variable and the reason,
// in that order. A change to the shared opening has to be made in all three date texts.
inline constexpr const char* kDateFormatRefused =
    "Please make sure the Dataset/File is available and in the right format- Check the date variables: "
    "the date format \"%@\" of the variable %@ cannot be used: %@";
// The third value is a sample the format wrote, not a value from the file. The format itself is
// accepted, but its own output cannot be turned back into a date.
inline constexpr const char* kDateFormatNotReadBack =
    "Please make sure the Dataset/File is available and in the right format- Check the date variables: "
    "the date format \"%@\" of the variable %@ writes \"%@\", which it cannot read back";
// The spaces at both ends are part of the text, so something put in front of it needs no space of
// its own.
inline constexpr const char* kSubrelationNotTerminated =
    " declaration of subrelation %@  must be terminated by @end ";
// The nesting of relational declarations is limited so that reading, saving and freeing a dataset never
// recurse deeper than the stack allows.
inline constexpr long kMaxRelationalDepth = 64;
// The last place is meant for kMaxRelationalDepth, which is a long and so fits %ld as it is. A
// variable v at depth 65 gives "The relational variable v is nested 65 levels deep; at most 64
// levels are read".
inline constexpr const char* kRelationalTooDeep =
    "The relational variable %@ is nested %ld levels deep; at most %ld levels are read";
inline constexpr const char* kErrorInDataset = "Error in Dataset";
// Unlike kPrematureEndOfFile this covers a line that stops too soon as well as the file, and it
// ends with the advice to check the format.
inline constexpr const char* kPrematureEndOfLine =
    "Premature End of Line or File. Please make sure the Dataset/File is available and in the right format.";

// Native row reader
inline constexpr const char* kNoHeaderInformation = "No header information available";
inline constexpr const char* kSameValuesNotValid = "same values are not valid";
inline constexpr const char* kNominalNotDeclared = "nominal value not declared in header";
inline constexpr const char* kUnknownAttributeTypeInColumn = "unknown attribute type in column %ld";
// A weight needs both braces: "{2.5" and "2.5}" are each half of one. kWeightNotANumber is for a
// complete pair with something else inside, so "{abc}" gives "found: abc".
inline constexpr const char* kMisconfiguredWeight = "Misconfigured weight with {, but not } or vice versa";
inline constexpr const char* kWeightNotANumber = "numeric weight expected between { and }, found: %@";
// The count found comes before the count declared, then the detail after the colon: a row with 4
// values under a header of 5 starts "The row holds 4 values where the header declares 5".
inline constexpr const char* kWrongNumberOfValues =
    "The row holds %ld values where the header declares %ld: %@";
inline constexpr const char* kNotANumber = "numeric value expected, found: %@";
// Three different faults of an index have a text each: out of order here, beyond the bounds in the
// next one, and not a position at all in kIndexNotAPosition, which alone quotes what was found.
inline constexpr const char* kIndicesOrdered = "indices have to be ordered";
inline constexpr const char* kIndexOutOfBounds = "index out of bounds";
// Reports progress with the rows so far; kReadRows gives the total once reading has ended.
inline constexpr const char* kReadingRows = "Reading the data: %ld rows";
inline constexpr const char* kReadRows = "The data is read: %ld rows";
inline constexpr const char* kIndexNotAPosition = "index is not a position: %@";
inline constexpr const char* kNotAValidValue = "not a valid value";

// Savers
inline constexpr const char* kInputOutputError = "Input or Output Error";
inline constexpr const char* kNoIncrementalSaving = "No Incremental saving possible.";
inline constexpr const char* kWritingNotSupported = "Writing to a file not supported";
inline constexpr const char* kSavingNotSupported = "Saving in a file not supported";
// The header comes before the rows, so a new structure in the middle of an incremental save would
// no longer match what was already written.
inline constexpr const char* kStructureDuringSaving =
    "A structure cannot be set up during an active incremental saving process.";
inline constexpr const char* kSavingFileError = "Saving File Error";
inline constexpr const char* kOutputFile = "Output File";
inline constexpr const char* kFileClosed = "File Closed";
// Announces what will happen and is no failure, unlike the kErrorCreatingFile texts after it.
inline constexpr const char* kFileWillBeOverridden = "File exists and will be overridden.";
inline constexpr const char* kErrorCreatingFile = "Error creating the File.";
// kErrorCreatingFile with the path asked for and the system's reason.
inline constexpr const char* kErrorCreatingFileAt = "Error creating the File. %@ cannot be written: %@.";
inline constexpr const char* kNoDataToSave = "No data to save.";
inline constexpr const char* kDataSaveError = "Data save error";
inline constexpr const char* kNoInstancesToSave = "No instances to save";
inline constexpr const char* kCannotMixSaving = "Batch and incremental saving cannot be mixed.";
inline constexpr const char* kErrorSavingData = "Error Saving Data";
// Incremental saving gets its rows one at a time, so the header cannot be worked out from a
// complete dataset and must be given first.
inline constexpr const char* kStructureInAdvance = "Structure(Header Information) has to be set in advance.";
inline constexpr const char* kNoInstancesInformation = "No instances information available.";
inline constexpr const char* kNoOutputFile = "No output file has been set: nothing was saved.";
// The promise about the earlier file holds only as long as the new content has not taken its
// place. After that point kWrittenNotFlushed is the text that fits.
inline constexpr const char* kWriteFailed =
    "The file %@ could not be written; any earlier file of that name is unchanged.";
// The same with the system's reason (a full disk, a name too long).
inline constexpr const char* kWriteFailedBecause =
    "The file %@ could not be written (%@); any earlier file of that name is unchanged.";
// A write whose file replaced the earlier one, but whose last flush failed (the reason follows).
inline constexpr const char* kWrittenNotFlushed = "The file %@ was written; %@.";
// A file written with dates that do not read back as themselves (title kOutputFile): one clause
// kDateNotHeld for each such variable, separated by "; ".
inline constexpr const char* kDatesNotHeld =
    "The file %@ was written, but not every date in it reads back as itself: %@.";
// The places are format, variable, row, written date and how it reads back, the last being
// kDateReadLater, kDateReadEarlier or kDateNotRead. With the format HH:mm a time of 10:15:30 is
// written "10:15" and "reads back 30 seconds earlier". There is no full stop, because
// kDatesNotHeld joins several clauses and ends the sentence.
inline constexpr const char* kDateNotHeld =
    "the date format \"%@\" of the variable %@ cannot hold the date of row %ld, written \"%@\", which reads "
    "back %@";
// A date variable inside relational values, named in kDateNotHeld and kNulNotSaved after its own name.
inline constexpr const char* kInRelationalVariable = " of the relational variable %@";
// A dataset whose texts hold a NUL character is not saved: the loaders refuse such a file as binary data.
// Where it is: one of the kNulIn texts.
inline constexpr const char* kNulNotSaved =
    "%@ holds a NUL character, as binary data does, which a data file cannot hold: nothing was saved.";
// A dataset whose texts hold a line end that the native reader takes as the end of a line (U+0085, U+2028,
// U+2029) is not saved in that format: where it is (one of the kNulIn texts) and the character.
inline constexpr const char* kLineEndNotSaved =
    "%@ holds the character %@, which ends a line in this format wherever it stands, so the file could not be "
    "read back: nothing was saved. Save it as CSV, or replace the character.";
// This text and the four below are subjects for kNulNotSaved and kLineEndNotSaved, hence the
// capital letter. This one takes no value, since a dataset has one name.
inline constexpr const char* kNulInDatasetName = "The name of the dataset";
// The variable is given by its number and not by its name, as the name is what holds the character
// that cannot be saved.
inline constexpr const char* kNulInVariableName = "The name of variable %ld%@";
// The last place, here and in the label text, is for kInRelationalVariable when the variable lies
// inside a relational one. That text starts with a space; for an outer variable the place gets an
// empty text and nothing is left over.
inline constexpr const char* kNulInDateFormat = "The date format of the variable %@%@";
inline constexpr const char* kNulInLabel = "A label of the variable %@%@";
inline constexpr const char* kNulInText = "The text of the variable %@ in row %ld%@";
// Fills the last place of kNulInText, so two rows can appear: "The text of the variable a in row 2
// of the relational value of r in row 5". The first row counts inside the relational value, the
// second in the outer dataset.
inline constexpr const char* kInRelationalValue = " of the relational value of %@ in row %ld";
// The number of seconds is passed as text, so a fraction can be shown without trailing zeros.
inline constexpr const char* kDateReadLater = "%@ seconds later";
inline constexpr const char* kDateReadEarlier = "%@ seconds earlier";
// Completes "which reads back", so it starts with "as" where the two texts above start with a
// number.
inline constexpr const char* kDateNotRead = "as no date";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// Dataset operations (title kErrorInTheData)
inline constexpr const char* kVarianceNotNumeric =
    "Can't compute variance because attribute %@ is not numeric!";
inline constexpr const char* kKthSmallestNotNumeric =
    "Instances: attribute must be numeric to compute kth-smallest value.";
// There are only as many ranks as values: among 5 values the 6th smallest does not exist.
inline constexpr const char* kKthSmallestTooLarge =
    "Instances: value for k for computing kth-smallest value too large.";
inline constexpr const char* kWeightsLengthMismatch = "weights length != numInstances.";
inline constexpr const char* kWeightsNotPositive = "Weights have to be positive.";
// Weights that are each positive and finite can still add up to infinity in a double. Drawing
// compares a random share with the total, and a total that is zero, infinite or NaN gives no
// usable shares.
inline constexpr const char* kWeightsSumNotUsable =
    "The weights must add up to a positive, finite number: no row can be drawn.";
// Sets the same limit as kFoldsAtLeastTwo in other words. The two remain separate because each is
// matched by its exact wording.
inline constexpr const char* kFoldsGreaterThanOne = "Number of folds must be greater than 1";
inline constexpr const char* kFoldsAtLeastTwo = "Number of folds must be at least 2!";
// With more folds than rows at least one fold would be empty: 10 folds of 6 rows leave 4 with
// nothing to test.
inline constexpr const char* kMoreFoldsThanInstances = "Can't have more folds than instances!";
// The fold asked for comes first, then how many there are.
inline constexpr const char* kFoldNumberOutOfRange = "Fold number %ld is outside the %ld folds!";
inline constexpr const char* kStratStepNeedsFolds = "Number of folds must be at least 1";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// Distribution helpers and random numbers
inline constexpr const char* kCumulativeNormalTitle = "Cumulative Normal Probabilty Error";
inline constexpr const char* kDensityNormalTitle = "Density Normal Probabilty Error";
inline constexpr const char* kLogDensityNormalTitle = "Log Density Normal Probabilty Error";
// Zero is refused too, because the normal density divides by the standard deviation. kSdNegative
// lets zero pass: a random normal value without spread is simply the mean.
inline constexpr const char* kSdNotPositive = "Standard deviation is <=0.0";
inline constexpr const char* kRandomNormalTitle = "Random Normal Error";
inline constexpr const char* kSdNegative = "Standard deviation is < 0.0";
inline constexpr const char* kRandomUniformTitle = "Random Uniform Error";
// Equal bounds are not covered by this text, as the range then still holds one value.
inline constexpr const char* kMinAboveMax = "Min > Max";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// Text-directory loader
inline constexpr const char* kSourceDataError = "Source data error";
inline constexpr const char* kSourceDirectoryNull = "Source directory object is null";
// The two spaces on each side of the path belong to the text.
inline constexpr const char* kDirectoryNotFound = "Directory  %@  not found";
inline constexpr const char* kNoDirectorySpecified = "No directory/source has been specified";

// Attribute locators
inline constexpr const char* kStringVariableError = "String Variable Error";
// Compares the lists of string positions on the two sides, which are walked in pairs and so must
// be equally long. kStringNumberOfVariablesDiffer is about all variables of the two datasets.
inline constexpr const char* kStringIndicesDiffer = "Source and Destination String Indices differ in size -!";
inline constexpr const char* kStringLocatorIndicesDiffer =
    "Source and Destination Locator indices differ in size -!";
inline constexpr const char* kStringNoDataset = "Instance has no dataset assigned -!";
inline constexpr const char* kStringNumberOfVariablesDiffer =
    "Source and Destination data differ in number of variables -!";
inline constexpr const char* kRelationalAttributeError = "Relational Attribute Error";
inline constexpr const char* kRelationalAttributesDiffer =
    "Source and Destination relational attributes differ in size!..";
// The relational texts mirror the string ones but end in "!.." and not in "-!", so a shared
// wording cannot replace the pair.
inline constexpr const char* kRelationalIndicesDiffer = "Source and Destination indices differ in size!..";
inline constexpr const char* kRelationalNoDataset = "Instance has no dataset assigned!..";
inline constexpr const char* kRelationalNumberOfAttributesDiffer =
    "Source data and Destination differ in number of attributes!..";

// Test datasets
inline constexpr const char* kEstimatorError = "Estimator Error";
inline constexpr const char* kAtLeastTwoWords = "At least two words must be provided!";
// The type is shown as its number, passed as long, since an unknown type has no name to show.
inline constexpr const char* kAttributeTypeUnknown = "Attribute type '%ld' unknown!";

}  // namespace norvatek::datamsg

namespace norvatek::datamsg {

// CSV loader and saver, data sources and sinks, CSV parser
inline constexpr const char* kCannotProcessTitle = "File Cannot be Processed";
// A file that grows or shrinks during the read would mix two states, so the advice is to load it
// again and not to look for a fault in its content.
inline constexpr const char* kFileChangedWhileRead =
    "The file was changed by another program while it was read. Load it again once it is complete.";
inline constexpr const char* kCsvWrongNumberOfValues = "wrong number of values. Read %ld, expected %ld";
inline constexpr const char* kCsvOnLine = " (line %ld)";
// A refusal that names a line, followed by the file it is a line of.
inline constexpr const char* kLineOfFile = "%@, in the file %@";
// Names the line where the quote opens. The missing end shows itself only at the end of the file,
// which would tell the user nothing about the place to mend.
inline constexpr const char* kCsvUnclosedQuote = "a double quote opened on line %ld is never closed";
// A double ends near 1.8e308, so 1e400 cannot be held. For such a number in the second column,
// price, the text is "the number 1e400 in column 2 (price) is beyond the range of a double".
inline constexpr const char* kCsvNumberBeyondRange = "the number %@ in column %ld (%@) is beyond the range of a double";
inline constexpr const char* kCsvRightFormat =
    "Please make sure the dataset/File is available and in the right format";
// The opening of kCsvRightFormat with a hint about the header row added, for a file where the
// names of the variables are the likely trouble.
inline constexpr const char* kCsvNoHeaderLine =
    "Please make sure the dataset/File is available and in the right format, with the first row "
    "containing the names of the variables";
inline constexpr const char* kCsvNoSourceSpecified = "No Source has been specified";
// What a file that cannot be loaded was found to be, after the text of the alert and ": ".
inline constexpr const char* kCsvWhatWasFound = "%@: %@";
// The findings from here to kCsvNotUtf8 go into the second place of kCsvWhatWasFound, after the
// general text and a colon. That is why they start in lower case and have no full stop.
inline constexpr const char* kCsvFileIsEmpty = "the file is empty";
inline constexpr const char* kCsvFileHoldsBlankLinesOnly = "the file holds nothing but blank lines";
inline constexpr const char* kCsvNulByte = "the file is not text: line %ld holds a NUL byte, as binary data does";
// Kept apart from kCsvNulByte because a NUL byte is valid UTF-8: a decoder alone would not object
// to it.
inline constexpr const char* kCsvNotUtf8 = "the file is not text: line %ld holds bytes that are not UTF-8";
// A document of the text-folder loader that cannot be read as text: the file, then why.
inline constexpr const char* kDocumentNotText = "The document %@ cannot be read as text: %@.";
// This reason and the three after it fill the second place of kDocumentNotText. "It" refers to the
// document named there, and the full stop comes from that text.
inline constexpr const char* kDocumentNulByte = "it holds a NUL byte, as binary data does";
// UTF-16 is made of two-byte units, so an odd number of bytes cannot come out even: 7 bytes are
// three units and one byte over.
inline constexpr const char* kDocumentHalfCharacter = "its UTF-16 text ends in half a character";
// Characters beyond U+FFFF take two UTF-16 units, a high surrogate and then a low one. Either of
// them alone stands for no character.
inline constexpr const char* kDocumentLoneSurrogate = "its UTF-16 text holds half of a surrogate pair alone";
// The mark, the bytes EF BB BF, settles the encoding, so bytes that do not fit it are an error and
// no reason to try another encoding.
inline constexpr const char* kDocumentMarkedUtf8 = "it begins with the mark of UTF-8 but holds bytes that are not UTF-8";
inline constexpr const char* kOutputSaveFileError = "Output/Save File Error";
inline constexpr const char* kFileNotFoundAtLocation = "File not found at location:%@!";
inline constexpr const char* kNoSuitableConverter = "No suitable converter found for%@!";
inline constexpr const char* kErrorTitle = "Error";
inline constexpr const char* kCsvFieldSeparatorTitle = "Field Separator Error";
// The doubled backslash in the source reaches the user as the two characters \t, because a real
// tab in the message could not be seen. The accepted characters are spelled out here, so the text
// has to follow any change to them.
inline constexpr const char* kCsvFieldSeparatorInvalid =
    "\"%@\" cannot separate fields: give one or more of \",\", \";\", \"|\" or \\t (a tab), or leave it empty for "
    "\",\", \";\" and tab";
inline constexpr const char* kCsvDecimalMarkTitle = "Decimal Mark Error";
inline constexpr const char* kCsvDecimalMarkInvalid = "\"%@\" is no decimal mark: give \".\" or \",\"";
// The comma is allowed in either role but not in both at once: "1,5" would be one number and also
// two fields.
inline constexpr const char* kCsvDecimalMarkSeparates =
    "\"%@\" cannot be both the decimal mark and a field separator";
// A column of numbers with texts among them (a peer's "NA"): said once per load, a line per column.
inline constexpr const char* kCsvTextsAmongNumbersTitle = "Columns of Numbers Read as Labels";
// The places are column, text and row. The space at the end lets kCsvMissingValueAdvice follow in
// the same line: for a column age with "NA" first in row 7, the advice then reads "To read "NA" as
// a missing value, give it with -M."
inline constexpr const char* kCsvTextAmongNumbers =
    "%@ holds numbers and the text \"%@\" (row %ld is the first such): it is read as a nominal column of labels, "
    "the numbers among them. ";
inline constexpr const char* kCsvMissingValueAdvice = "To read \"%@\" as a missing value, give it with -M.";
// The same for a column forced to dates that holds a text which is no date in its format, and for a column
// of labels holding the text other programs write for a missing value; with either, the alert's title is
// the general one.
inline constexpr const char* kCsvColumnsReadAsLabelsTitle = "Columns Read as Labels";
// Takes four values: column, date format, offending text and its row. It too ends in a space for
// an advice to follow.
inline constexpr const char* kCsvTextAmongDates =
    "%@ is to be read as dates in the format \"%@\", but holds the text \"%@\" (row %ld is the first such), "
    "which is no such date: it is read as a nominal column of labels. ";
// The text found is needed twice, as the second and the fourth value, with the row between them.
// Leaving out the repeat would make the formatter read an argument that is not there.
inline constexpr const char* kCsvMissingMarkAmongLabels =
    "%@ holds the text \"%@\" (row %ld is the first such), which other programs write for a missing value: "
    "it is read as the label \"%@\". ";
// A double quote or a newline already has a meaning in CSV, enclosing a field and ending a row,
// and an empty separator would run the fields together.
inline constexpr const char* kCsvSeparatorInvalid =
    "CSV separator string must not be empty and must not contain the double quote character or newline "
    "characters.";

}  // namespace norvatek::datamsg
