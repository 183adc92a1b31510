#pragma once
// Texts of the mixture library's enumerations, the word readers of its keyword file, the fixed printouts
// of an algorithm setting and of a model title, and a few numeric helpers (guarded power, index-carrying
// sort, weighted draw without replacement).

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "segmentation/mixlib/MXLModelType.h"
#include "segmentation/mixlib/MixtureTypes.h"

namespace norvatek {

// Texts of the enumerations; a value without an entry gives the empty text.
std::string criterionKindText(MXLCriterionKind kind);
std::string algoKindText(MXLAlgoKind kind);
std::string strategyInitKindText(MXLStrategyInitKind kind);
std::string stopRuleKindText(MXLStopRuleKind kind);
std::string keywordText(MXLKeywordKind kind);
std::string cvInitBlocksText(MXLCVInitBlocksKind kind);
std::string dcvInitBlocksText(MXLDCVInitBlocksKind kind);
// The model's text (two diagonal models carry a leading blank); raises 12 outside 0..53 and -1.
std::string modelKindText(MXLModelKind kind);

void printCriterionKind(MXLCriterionKind kind);
void printModelKind(MXLModelKind kind);
void printAlgoKind(MXLAlgoKind kind);
void printStrategyInitKind(MXLStrategyInitKind kind);
void printStopRuleKind(MXLStopRuleKind kind);

// Each reads the next word; values are case-sensitive. Unknown words raise 7, 13 and 14.
MXLCriterionKind readCriterionKind(std::istream& stream);
MXLCVInitBlocksKind readCVInitBlocks(std::istream& stream);
MXLDCVInitBlocksKind readDCVInitBlocks(std::istream& stream);

// True when the word is one of the 23 keywords, whole and with their letter case.
bool isKeyword(std::string_view word);
// Lower-cases A to Z in place; every other byte stays.
void toLowerCase(std::string& text);
// Leaves the stream just after the first occurrence of the keyword, in any letter case; when none is
// found the stream's end-of-file flag is set.
void moveToKeyword(std::istream& stream, std::string keyword);
// Reads `names.size()` names separated by ";" (a name may hold blanks; its words are rejoined with one
// blank) up to the next keyword or the end; `nextWord` receives the word that ended the list. Raises 28
// unless exactly that many non-empty names were read.
void readNameList(std::istream& stream, std::vector<std::string>& names, std::string& nextWord);

// The next word of a keyword's value as a whole number. One beyond the range of 64 bits is taken as the end
// of the range it lies beyond, so that a range test that follows says which way it is out; any other text
// ("abc", "1.5", nothing) raises `code` with a reason that names its line and the keyword.
std::int64_t keywordWholeNumber(std::istream& stream, const char* keyword, std::int32_t code);
// The next word of a keyword's value as a decimal number; a text that is no number, or a number beyond
// the range of a double ("1e309"), raises `code` with a reason that names its line and the keyword.
double keywordNumber(std::istream& stream, const char* keyword, std::int32_t code);

// Raises `code`, naming the line, the word and the keyword, when the next word of the stream is there and is
// no keyword (in any letter case): a word left after a keyword's values ("100 1abc", a criterion name
// followed by another word) would be passed over, and the run would go on as if it were not written. The
// stream is left where it was.
void refuseWordAfterValues(std::istream& stream, const char* keyword, std::int32_t code);

void printAlgorithmEntry(std::ostream& stream, const MXLAlgoSetting& entry);
void printModelTitle(std::ostream& stream, MXLModelKind modelType);
// "S", "D", "G", "H" or "B" for the model's family; raises 78 outside 0..53.
void modelFamilyLetter(MXLModelKind modelType, std::ostream& stream);
// The short name padded to the width of its family's column; raises 78 outside 0..53.
void printPaddedModelName(MXLModelKind modelType, std::ostream& stream);

// base^exponent; raises `code` when the result is exactly 0 (a NaN result is returned).
double guardedPow(std::int32_t code, double base, double exponent);
// Sorts values[first..last] (inclusive) ascending and moves the indices along; ranges of at most 16
// values are finished by selection sort, so equal values keep their first-found order there.
void quickSortWithIndex(std::span<double> values, std::span<std::int64_t> indices, std::int64_t first,
                        std::int64_t last);
// Draws one available index with probability proportional to its (integer-valued) weight and marks it
// taken. The total must be at least 1 and some available index must have a positive weight.
std::int64_t drawWeightedIndex(std::span<unsigned char> available, std::span<const double> weights,
                               double totalWeight);
void zeroDoubles(double* array, std::int64_t n);
std::int64_t roundToInt(double x);

// An n × n matrix written row by row: the prefix, the diagonal value at its place among "0.000000 " cells.
void printScaledIdentity(std::ostream& stream, std::string_view prefix, int n, double value);
void printDiagonal(std::ostream& stream, std::string_view prefix, std::span<const double> values);
void printValues(std::ostream& stream, std::string_view prefix, std::span<const double> values,
                 std::string_view separator);

}  // namespace norvatek
