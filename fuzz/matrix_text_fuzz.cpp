// The matrix text format: any text scans into a matrix (or is refused), and the written form of that
// matrix scans back to the same shape.

#include "FuzzSupport.h"
#include "matrix/Matrix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    fuzz::quietAlerts();
    Matrix scanned;
    scanned.matrixScan(fuzz::asText(data, size));
    Matrix back;
    back.matrixScan(scanned.writtenForm());
    fuzz::require(back.getRowDimension() == scanned.getRowDimension() &&
                      back.getColumnDimension() == scanned.getColumnDimension(),
                  "the written form scans back to the same shape");
    return 0;
}
