/*
 * Translates between the numeric kinds of the mixture library and their texts, reads the values
 * and name lists of the keyword input file, and holds small numeric, sorting and printing helpers.
 * A reader first calls moveToKeyword to place the stream after a keyword, then takes the values
 * from there, and may finally check that no stray word follows them. Bad input leaves through
 * raiseMixtureError with a code, in several places together with the line, the word and the
 * keyword. The position in the stream is the state these readers share, so the order of calls
 * matters.
 */
#include "segmentation/mixlib/MixtureNames.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <array>
#include <cmath>
#include <istream>
#include <ostream>

#include <fmt/printf.h>

#include "platform/NumberText.h"
#include "segmentation/Messages.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {

namespace {

// Uses the value as a position in the list, so the texts must stand in the order of the enum's
// numbers. A value outside the list gives an empty text instead of an error.
template <std::size_t N>
std::string textAt(const std::array<const char*, N>& texts, std::int32_t value) {
    return value >= 0 && static_cast<std::size_t>(value) < N
               ? std::string(texts[static_cast<std::size_t>(value)])
               : std::string();
}

// keywordText uses the enum's number as the position here, so a new keyword has to be placed at
// the position of its number.
constexpr std::array<const char*, kKeywordCount> kKeywords = {
    "NbLines",       "PbDimension", "NbNbCluster",  "ListNbCluster",     "NbModality",       "NbCriterion",
    "ListCriterion", "NbModel",     "ListModel",    "subDimensionEqual", "subDimensionFree", "NbStrategy",
    "InitType",      "InitFile",    "NbAlgorithm",  "Algorithm",         "PartitionFile",    "DataFile",
    "WeightFile",    "nbCVBlocks",  "CVinitBlocks", "NbDCVBlocks",       "DCVinitBlocks"};

// Gives an empty word when nothing is left to read. The stream's flags are left as they are,
// because the callers decide by them whether the input has ended.
std::string readWord(std::istream& stream) {
    std::string word;
    stream >> word;
    return word;
}

// Guards the functions that would otherwise print something plausible for a number that is no
// model.
void requireModel(MXLModelKind kind) {
    if (static_cast<int>(kind) < 0 || static_cast<int>(kind) >= kModelKindCount) raiseMixtureError(78);
}

// Assigns the part to an empty entry, otherwise appends it after one blank; entries past the end are dropped.
void addToEntry(std::vector<std::string>& names, std::size_t i, const std::string& part) {
    if (i >= names.size()) return;
    if (names[i].empty())
        names[i] = part;
    else
        names[i] += " " + part;
}

// Moves the value and its index together, so that indices[k] still belongs to values[k] after the
// sort.
void swapAt(std::span<double> values, std::span<std::int64_t> indices, std::int64_t a, std::int64_t b) {
    std::swap(values[static_cast<std::size_t>(a)], values[static_cast<std::size_t>(b)]);
    std::swap(indices[static_cast<std::size_t>(a)], indices[static_cast<std::size_t>(b)]);
}

// Splits the range first to last, both included, around the value of its first element. On return
// the values from first to the result are not above the pivot, and those after it are not below
// it. For 5, 2, 8, 1 the pivot is 5: 1 and 5 change places, the scan from the right then stops at
// 2, and position 1 is returned, leaving 1, 2 on the left and 8, 5 on the right.
std::int64_t partition(std::span<double> values, std::span<std::int64_t> indices, std::int64_t first,
                       std::int64_t last) {
    auto v = [&](std::int64_t k) { return values[static_cast<std::size_t>(k)]; };
    // Copied before the loop, because the first swap moves the pivot away from its place.
    const double pivot = v(first);
    std::int64_t left = first - 1;
    for (std::int64_t right = last;; --right) {
        if (!(v(right) > pivot)) {
            while (v(left + 1) < pivot) ++left;
            // The two scans have met. The result stays below last when the range has two or more
            // elements, so neither part is the whole range and quickSortWithIndex makes progress.
            if (left + 1 >= right) return right;
            swapAt(values, indices, left + 1, right);
            ++left;
        }
    }
}

// Sorts the short ranges that quickSortWithIndex leaves over; last is included. A range of one
// element, or an empty one with last below first, is left untouched.
void selectionSort(std::span<double> values, std::span<std::int64_t> indices, std::int64_t first,
                   std::int64_t last) {
    for (std::int64_t p = first; p < last; ++p) {
        std::int64_t smallest = p;
        for (std::int64_t q = p + 1; q <= last; ++q)
            if (values[static_cast<std::size_t>(q)] < values[static_cast<std::size_t>(smallest)])
                smallest = q;
        swapAt(values, indices, p, smallest);
    }
}

// Writes row i of an n by n matrix that has a single value, on the diagonal. The zeros are fixed
// text, while the value follows the stream's own number format: n = 3, i = 1 and 2.5 give
// "0.000000 2.5 0.000000 " in the default format.
void printMatrixRow(std::ostream& stream, std::string_view prefix, int n, int i, double value) {
    stream << prefix;
    for (int k = 0; k < i; ++k) stream << "0.000000 ";
    stream << value << " ";
    for (int k = i + 1; k < n; ++k) stream << "0.000000 ";
    stream << "\n";
}

}  // namespace

std::string criterionKindText(MXLCriterionKind kind) {
    // Tested ahead of the lookup, since the list below covers the numbers 0 to 4 and has no text
    // for the unknown kind.
    if (kind == MXLCriterionKind::UNKNOWN_CRITERION_TYPE) return "UNKNOWN_CRITERION_TYPE";
    return textAt(std::array<const char*, 5>{"BIC", "CV", "ICL", "NEC", "DCV"},
                  static_cast<std::int32_t>(kind));
}

std::string algoKindText(MXLAlgoKind kind) {
    if (kind == MXLAlgoKind::UNKNOWN_ALGO_TYPE) return "UNKNOWN_ALGO_TYPE";
    return textAt(std::array<const char*, 5>{"MAP", "EM", "CEM", "SEM", "M"},
                  static_cast<std::int32_t>(kind));
}

std::string strategyInitKindText(MXLStrategyInitKind kind) {
    return textAt(
        std::array<const char*, 6>{"RANDOM", "USER", "USER_PARTITION", "SMALL_EM", "CEM_INIT", "SEM_MAX"},
        static_cast<std::int32_t>(kind));
}

std::string stopRuleKindText(MXLStopRuleKind kind) {
    if (kind == MXLStopRuleKind::NO_STOP_TYPE) return "NO_STOP_TYPE";
    return textAt(std::array<const char*, 3>{"NBITERATION", "EPSILON", "NBITERATION_EPSILON"},
                  static_cast<std::int32_t>(kind));
}

std::string keywordText(MXLKeywordKind kind) {
    return textAt(kKeywords, static_cast<std::int32_t>(kind));
}

std::string cvInitBlocksText(MXLCVInitBlocksKind kind) {
    return textAt(std::array<const char*, 2>{"CV_RANDOM", "DIAG"}, static_cast<std::int32_t>(kind));
}

std::string dcvInitBlocksText(MXLDCVInitBlocksKind kind) {
    return textAt(std::array<const char*, 2>{"DCV_RANDOM", "DIAG"}, static_cast<std::int32_t>(kind));
}

// Two models get a blank in front of their name, and printModelTitle recognises them by it. A kind
// without a name raises error 12, so a returned text is not empty and its first character may be
// read.
std::string modelKindText(MXLModelKind kind) {
    if (kind == MXLModelKind::UNKNOWN_MODEL_TYPE) return "UNKNOWN_MODEL_TYPE";
    if (kind == MXLModelKind::Gaussian_pk_L_B || kind == MXLModelKind::Gaussian_pk_Lk_B)
        return " " + std::string(modelKindName(kind));
    const std::string_view name = modelKindName(kind);
    if (name.empty()) raiseMixtureError(12);
    return std::string(name);
}

void printCriterionKind(MXLCriterionKind kind) {
    mixtureConsole() << criterionKindText(kind);
}
void printModelKind(MXLModelKind kind) {
    mixtureConsole() << modelKindText(kind);
}
void printAlgoKind(MXLAlgoKind kind) {
    mixtureConsole() << algoKindText(kind);
}
void printStrategyInitKind(MXLStrategyInitKind kind) {
    mixtureConsole() << strategyInitKindText(kind);
}
void printStopRuleKind(MXLStopRuleKind kind) {
    mixtureConsole() << stopRuleKindText(kind);
}

// Compares the word with the texts that criterionKindText writes, so reading and printing share
// one list. Case counts, so "bic" is refused with error 7, and so is a missing word, which arrives
// here empty.
MXLCriterionKind readCriterionKind(std::istream& stream) {
    const std::string word = readWord(stream);
    for (std::int32_t k = 0; k <= 4; ++k)
        if (word == criterionKindText(static_cast<MXLCriterionKind>(k)))
            return static_cast<MXLCriterionKind>(k);
    raiseMixtureError(7);
}

// Accepts the exact spelling of the two texts that cvInitBlocksText gives for these kinds; another
// word, or none, raises error 13.
MXLCVInitBlocksKind readCVInitBlocks(std::istream& stream) {
    const std::string word = readWord(stream);
    if (word == "CV_RANDOM") return MXLCVInitBlocksKind::CV_RANDOM;
    if (word == "DIAG") return MXLCVInitBlocksKind::DIAG;
    raiseMixtureError(13);
}

MXLDCVInitBlocksKind readDCVInitBlocks(std::istream& stream) {
    const std::string word = readWord(stream);
    if (word == "DCV_RANDOM") return MXLDCVInitBlocksKind::DCV_RANDOM;
    if (word == "DIAG") return MXLDCVInitBlocksKind::DIAG;
    raiseMixtureError(14);
}

// Case counts here, whereas moveToKeyword and refuseWordAfterValues compare in lower case.
bool isKeyword(std::string_view word) {
    return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

// Changes the letters A to Z and nothing else, so the result does not depend on the locale.
void toLowerCase(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// Searches from the top of the file on each call, so keywords may stand in any order, and the
// first match wins. On success the stream stands just behind the keyword, ready for its value. A
// caller has to test eof() afterwards, since that flag is how a missing keyword is reported.
void moveToKeyword(std::istream& stream, std::string keyword) {
    toLowerCase(keyword);
    // An earlier search may have run to the end of the file; its flags would make the seek or the
    // reads below fail.
    stream.clear();
    stream.seekg(0);
    for (;;) {
        std::string word = readWord(stream);
        // A keyword that is the file's last word with nothing after it is not found (the end flag is set).
        if (stream.eof()) return;
        toLowerCase(word);
        if (word == keyword) return;
    }
}

// Fills names, which the caller has already sized, with entries separated by semicolons; an entry
// may consist of several words. With two entries, "a b;c NbModel" gives "a b" and "c", and NbModel
// comes back in nextWord, because it has already been taken from the stream. The number of entries
// found must match the size of names, otherwise error 28 is raised.
void readNameList(std::istream& stream, std::vector<std::string>& names, std::string& nextWord) {
    for (std::string& name : names) name.clear();
    std::size_t i = 0;
    std::string word = readWord(stream);
    // A word read at the very end of the file still counts; only a failed read ends the list there.
    while (!stream.fail() && !isKeyword(word)) {
        if (word == ";") {
            ++i;
        } else {
            std::string pending = word;
            // A semicolon attached to the front of a word closes the entry before it, which
            // earlier words have already filled.
            if (pending.front() == ';') {
                pending.erase(0, 1);
                ++i;
            }
            // Handles semicolons inside or at the end of the word: "b;c" adds "b" to the current
            // entry and leaves "c" for the next. After "b;" the rest is empty, and the new entry
            // waits for the next word.
            for (std::size_t cut = pending.find(';'); cut != std::string::npos; cut = pending.find(';')) {
                addToEntry(names, i, pending.substr(0, cut));
                pending.erase(0, cut + 1);
                ++i;
            }
            addToEntry(names, i, pending);
        }
        // The word just stored was the last of the file, so no keyword follows and nextWord must
        // come back empty.
        if (stream.eof()) {
            word.clear();
            break;
        }
        word = readWord(stream);
    }
    // The test of the size comes before names[i] is read, because i may have run past the end. A
    // semicolon after the last entry also counts one entry too many: "a;" for a single name leaves
    // i at 1 and is refused.
    const bool accepted = !names.empty() && i + 1 == names.size() && !names[i].empty() && names[i] != " ";
    if (!accepted) raiseMixtureError(28);
    nextWord = word;
}

// Prints the limits that the stopping rule uses: the iteration count, the tolerance, or both. A
// rule outside the three cases gets its label without a value.
void printAlgorithmEntry(std::ostream& stream, const MXLAlgoSetting& entry) {
    const auto kind = static_cast<std::int32_t>(entry.algoKind);
    if (kind >= 0 && kind <= 4) stream << "\t  Type : " << algoKindText(entry.algoKind) << std::endl;
    stream << "\t  Stopping rule : ";
    const auto iterations = [&] {
        stream << "\t  Number of iterations : " << entry.nbIteration << std::endl;
    };
    const auto tolerance = [&] {
        stream << "\t  Set tolerance (xml criterion) : " << entry.epsilon << std::endl;
    };
    switch (entry.stopRule) {
        case MXLStopRuleKind::NBITERATION:
            stream << "NBITERATION" << std::endl;
            iterations();
            break;
        case MXLStopRuleKind::EPSILON:
            stream << "EPSILON" << std::endl;
            tolerance();
            break;
        case MXLStopRuleKind::NBITERATION_EPSILON:
            stream << "NBITERATION_EPSILON" << std::endl;
            iterations();
            tolerance();
            break;
        default:
            break;
    }
}

void printModelTitle(std::ostream& stream, MXLModelKind modelType) {
    stream << "\t\t\tModel Type : ";
    const std::string name(modelKindName(modelType));
    // This name comes without the extra blank of modelKindText, so the diagonal branch adds it
    // separately. The substr(9) calls cut off the nine characters of "Gaussian_" and need a name
    // at least that long.
    if (isSphericalModel(modelType))
        stream << "Gaussian Spherical Model : " << name.substr(9);
    else if (isDiagonalModel(modelType))
        stream << "Gaussian Diagonal Model : " << (modelKindText(modelType).front() == ' ' ? " " : "")
               << name.substr(9);
    else if (isGeneralModel(modelType))
        stream << "Gaussian Ellipsoidal Model : " << name.substr(9);
    else if (isHighDimensionalModel(modelType))
        stream << "HD Model : " << name;
    else if (isBinaryModel(modelType))
        stream << "Binary Model : " << name;
    else
        stream << "Model Type Error";
    stream << "\n\t\t\t----------\n\n";
}

void modelFamilyLetter(MXLModelKind modelType, std::ostream& stream) {
    // Needed because "B" below is the answer for whatever the other four tests do not recognise,
    // which would include a number that is no model.
    requireModel(modelType);
    const char* letter = isSphericalModel(modelType)         ? "S"
                         : isDiagonalModel(modelType)        ? "D"
                         : isGeneralModel(modelType)         ? "G"
                         : isHighDimensionalModel(modelType) ? "H"
                                                             : "B";
    stream << letter << std::flush;
}

// Pads the name with blanks on the right to a width that depends on the model, so that columns
// line up. A name of 10 characters gets 4 blanks at the usual width of 14; a longer name than the
// width is printed whole.
void printPaddedModelName(MXLModelKind modelType, std::ostream& stream) {
    requireModel(modelType);
    const int value = static_cast<int>(modelType);
    std::string name(modelKindName(modelType));
    if (name.starts_with("Gaussian_")) name.erase(0, 9);
    std::size_t width = 14;
    // These are numbers of the model enum. Renumbering the enum would hand the special widths to
    // other models. They are tested before the high-dimensional family, so a width given here
    // takes precedence over 17.
    if (value == 28)
        width = 19;
    else if (value == 29 || value == 36 || value == 37)
        width = 18;
    else if (isHighDimensionalModel(modelType))
        width = 17;
    else if (value == 48 || value == 53)
        width = 15;
    if (name.size() < width) name.append(width - name.size(), ' ');
    stream << name << std::flush;
}

// Raises the caller's code when the power is zero, whether the base was zero or the result was too
// small for a double, as with 1e-200 squared. Infinity and not-a-number pass through.
double guardedPow(std::int32_t code, double base, double exponent) {
    const double result = std::pow(base, exponent);
    if (result == 0.0) raiseMixtureError(code);
    return result;
}

// Sorts values in ascending order between first and last, both included, and carries indices
// along. The lower part is sorted by recursion and the upper part by the next turn of the loop.
// Once 16 or fewer elements remain, selectionSort finishes them: for 0 to 19 split at 7, the
// recursion sorts 0 to 7 and the last line sorts 8 to 19.
void quickSortWithIndex(std::span<double> values, std::span<std::int64_t> indices, std::int64_t first,
                        std::int64_t last) {
    while (last - first > 15) {
        const std::int64_t split = partition(values, indices, first, last);
        quickSortWithIndex(values, indices, first, split);
        first = split + 1;
    }
    selectionSort(values, indices, first, last);
}

// Draws an index with a chance in proportion to its weight and marks it as taken in the caller's
// array. With weights 2, 1, 3, a total of 6 and a random number of 0.4, the target is 3 and the
// running sum reaches it at index 1. A taken index is drawn again, so totalWeight stays the sum
// over all weights. The weights must not be empty, and an available index must be within reach of
// the draw, or the loop does not end.
std::int64_t drawWeightedIndex(std::span<unsigned char> available, std::span<const double> weights,
                               double totalWeight) {
    for (;;) {
        const double target = std::floor(mixtureRandom() * totalWeight + 1.0);
        double running = 0.0;
        std::size_t index = 0;
        for (; index < weights.size(); ++index) {
            running += weights[index];
            if (running >= target) break;
        }
        if (index == weights.size()) --index;  // rounding of a non-integer total: the last index
        if (available[index]) {
            available[index] = 0;
            return static_cast<std::int64_t>(index);
        }
    }
}

void zeroDoubles(double* array, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) array[i] = 0.0;
}

// For x of zero or more this rounds to the nearest whole number, with halves going up: 2.4 gives 2
// and 2.5 gives 3.
std::int64_t roundToInt(double x) {
    return static_cast<std::int64_t>(x + 0.5);
}

void printScaledIdentity(std::ostream& stream, std::string_view prefix, int n, double value) {
    for (int i = 0; i < n; ++i) printMatrixRow(stream, prefix, n, i, value);
}

void printDiagonal(std::ostream& stream, std::string_view prefix, std::span<const double> values) {
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i) printMatrixRow(stream, prefix, n, i, values[static_cast<std::size_t>(i)]);
}

// The separator follows the last value too, and an empty list still prints the prefix and the line
// break.
void printValues(std::ostream& stream, std::string_view prefix, std::span<const double> values,
                 std::string_view separator) {
    stream << prefix;
    for (double value : values) stream << value << separator;
    stream << "\n";
}

namespace {

// The line of the stream where `position` stands (1 for the first line). The stream is left at its end.
long lineOf(std::istream& stream, std::streamoff position) {
    // The failed read being reported may have reached the end of the file, so the flags are
    // cleared before seeking. A negative position makes the loop run on to the end of the stream.
    stream.clear();
    stream.seekg(0);
    long line = 1;
    for (std::streamoff i = 0; i < position || position < 0; ++i) {
        const int c = stream.get();
        if (c == std::char_traits<char>::eof()) break;
        if (c == '\n') ++line;
    }
    return line;
}

// The next word and the position where it begins (-1 when the stream cannot tell).
std::pair<std::string, std::streamoff> valueWord(std::istream& stream) {
    // Skips the blanks first, so that the position is that of the word itself. Otherwise a value
    // on the line after its keyword would be reported on the keyword's line.
    stream >> std::ws;
    const std::streamoff start = stream.good() ? static_cast<std::streamoff>(stream.tellg()) : -1;
    std::string word;
    stream >> word;
    return {word, start};
}

}  // namespace

// Accepts a word that is a whole number from end to end, so "12.5" and "3x" are refused with the
// given code. A number too large for 64 bits is not refused here but becomes the largest or
// smallest value, according to its sign.
std::int64_t keywordWholeNumber(std::istream& stream, const char* keyword, std::int32_t code) {
    const auto [word, start] = valueWord(stream);
    std::string_view digits = word;
    // std::from_chars does not take a plus sign, so one is removed. "+-5" keeps its plus and is
    // refused, instead of passing as -5.
    if (digits.starts_with('+') && !digits.starts_with("+-")) digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (end == digits.data() + digits.size() && !digits.empty()) {
        if (ec == std::errc::result_out_of_range)
            return digits.starts_with('-') ? std::numeric_limits<std::int64_t>::min()
                                           : std::numeric_limits<std::int64_t>::max();
        if (ec == std::errc()) return value;
    }
    raiseMixtureError(code, fmt::sprintf(segmentationmsg::kKeywordValueNotAWholeNumber, lineOf(stream, start), word,
                                         keyword));
}

double keywordNumber(std::istream& stream, const char* keyword, std::int32_t code) {
    const auto [word, start] = valueWord(stream);
    const auto value = platform::readNumber(word, platform::NumberRule::Whole);
    if (!value)
        raiseMixtureError(code, fmt::sprintf(segmentationmsg::kKeywordValueNotANumber, lineOf(stream, start), word,
                                             keyword));
    // Kept apart from the test above so that a number too large for a double gets a message of its
    // own.
    if (std::isinf(*value))
        raiseMixtureError(code, fmt::sprintf(segmentationmsg::kKeywordValueBeyondRange, lineOf(stream, start), word,
                                             keyword));
    return *value;
}

// Looks one word ahead after a keyword's values and refuses it unless it is a keyword, in whatever
// case. In "NbLines 100 200" the 200 is refused, while the end of the file is accepted. When
// nothing is refused, the stream goes back to where it stood.
void refuseWordAfterValues(std::istream& stream, const char* keyword, std::int32_t code) {
    // Reading the last value of the file sets the end flag, with which tellg would fail and give
    // no position to return to.
    stream.clear();
    const std::streampos before = stream.tellg();
    const auto [word, start] = valueWord(stream);
    if (!word.empty()) {
        const bool isKeywordWord = std::any_of(kKeywords.begin(), kKeywords.end(), [&](const char* k) {
            std::string lower = k, given = word;
            toLowerCase(lower);
            toLowerCase(given);
            return lower == given;
        });
        if (!isKeywordWord)
            raiseMixtureError(code, fmt::sprintf(segmentationmsg::kWordAfterKeywordValues, lineOf(stream, start),
                                                 word, keyword));
    }
    // The look ahead may have hit the end of the file; without this the flags would stay set for
    // the caller's next read.
    stream.clear();
    if (before >= 0) stream.seekg(before);
}

}  // namespace norvatek
