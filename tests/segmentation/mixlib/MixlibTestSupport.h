#pragma once
// Helpers of the mixture library tests: the code of a raised mixture error.

#include <functional>

#include "segmentation/SegmentationTestSupport.h"
#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek::testing {

// The code of the mixture error the work raises, 0 when it raises none.
inline int codeOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const MixtureError& error) {
        return error.code();
    }
    return 0;
}

}  // namespace norvatek::testing
