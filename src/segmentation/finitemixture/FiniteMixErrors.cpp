/*
 * Keeps the fixed table of engine outcomes and turns an outcome into text, a code number or an
 * alert. The engine holds a failure as a code, while the alerts take a position in the table, so a
 * caller converts with `finiteMixErrorIndex` before showing anything. Both alert functions read
 * the same constant table, and nothing here changes state.
 */
#include "segmentation/finitemixture/FiniteMixErrors.h"

#include <array>

#include "platform/Alert.h"
#include "segmentation/Messages.h"

namespace norvatek {

namespace {

// `text` repeats `code` as its leading number, so the two have to be changed together.
struct Entry {
    std::int32_t code;
    const char* text;
    const char* advice;
};

constexpr const char* kReviewStructure = "Review number of segments or covariance structure";
constexpr const char* kReduceSegments = "Reduce the number of segments or review the starting method";
constexpr const char* kReduceMethod = "Reduce the segmentation method";
constexpr const char* kReviewSystem = "Review segmentation method or check your system.";
constexpr const char* kReviewWarning = "Warning: may need to review segmentation method.";

// An entry's position is its index, so inserting or reordering rows shifts the index of those
// after it: code 21 sits at index 11, code -41 at index 20. The array size must match the row
// count, since a missing row would leave null text pointers.
constexpr std::array<Entry, 23> kTable = {{
    {0, "0 - No Error", ""},
    {1, "1 - Covariance matrix (information or inverse) pivot zero (ie close to singular)", kReviewStructure},
    {2, "2 - Covariance matrix (information or inverse) is not positive semi-definite", kReviewStructure},
    {4, "4 - Nullity = 0", kReviewStructure},
    {5, "5 - Determinant = 0", kReviewStructure},
    {6, "6 - Input partition incorrect", "Review the initial partition"},
    {11, "11 - Number of data points too big for this compilation",
     "Review the size of the data or covariance structure"},
    {12, "12 - Number of data variables too big for this compilation", "Review the number of  variables"},
    {13, "13 - UnspecifiedError",
     "Review the number of variables, data size, number of segments, number of iterations.etc. You may also "
     "be "
     "using unvailable opton"},
    {14, "14 - Maximum Number of clusters too big for this compilation", "Review the number of segments"},
    {15, "15 - Number of clusters too big for this compilation", "Review the number of segments"},
    {21, "21 - Not enough points in cluster at initial estimation stage", kReduceSegments},
    {22, "22 - No points allocated to cluster during an EM iteration", kReduceSegments},
    {23, "23 - Problem in the generation of a bootstrap sample", kReduceMethod},
    {24, "24 - Problem in the generation of a standard error sample", kReduceMethod},
    {25, "25 - Estimated Nu value when fitting T's is < or equal to Zero", kReduceMethod},
    {31, "31 - No stable starting solution could be found",
     "Reduce the starting method, the data or the number of segments"},
    {40, "40 - Random number generator not working", kReviewSystem},
    {50, "50 - Error - Input file (for initial partition) missing or corrupt", kReviewSystem},
    {60, "60 - Error - Output file (for Bootstrap or Standard Error) missing or corrupt", kReviewSystem},
    {-41, "-41 - Warning : k-means reached maximum number of iterations", kReviewWarning},
    {-53, "-53 - Warning : Estimated Nu value when fitting T's limited to 300", kReviewWarning},
    {-111, "-111 - Warning : Some points have zero likelihood",
     "Warning: may need to review segmentation method or  these points points will have -1 as segment."},
}};

// The test for negatives comes first because the callers cast the index to `std::size_t`, where -1
// would become a huge subscript.
bool inTable(std::int32_t index) {
    return index >= 0 && index < static_cast<std::int32_t>(kTable.size());
}

}  // namespace

std::string finiteMixErrorText(std::int32_t index) {
    return inTable(index) ? kTable[static_cast<std::size_t>(index)].text : "";
}

// The 0 for an index outside the table is also the code of entry 0, so the result alone does not
// tell the two apart.
std::int32_t finiteMixErrorCode(std::int32_t index) {
    return inTable(index) ? kTable[static_cast<std::size_t>(index)].code : 0;
}

// Codes have gaps, hence the search by value: 12 gives 7, 3 gives -1.
std::int32_t finiteMixErrorIndex(std::int32_t code) {
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (kTable[i].code == code) return static_cast<std::int32_t>(i);
    return -1;
}

// Success and unknown indexes go to the one-argument overload, which drops `detail`.
void showSegmentationOutcome(std::int32_t index, const std::string& detail) {
    if (!inTable(index) || index == 0) {
        showSegmentationOutcome(index);
        return;
    }
    platform::alert(kTable[static_cast<std::size_t>(index)].advice,
                    std::string(segmentationmsg::kSegmentationErrorPrefix) +
                        kTable[static_cast<std::size_t>(index)].text + ": " + detail);
}

// Index 0 has its own messages and never shows its table row.
void showSegmentationOutcome(const std::int32_t& index) {
    if (index == 0) {
        platform::alert(segmentationmsg::kSegmentationSuccess, segmentationmsg::kNoError);
        return;
    }
    // An index of -1, from a code the table lacks, ends here without an alert.
    if (!inTable(index)) return;
    platform::alert(kTable[static_cast<std::size_t>(index)].advice,
                    std::string(segmentationmsg::kSegmentationErrorPrefix) +
                        kTable[static_cast<std::size_t>(index)].text);
}

}  // namespace norvatek
