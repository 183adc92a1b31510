/*
 * Adds Matrix, MatrixCore and Matrix3D to the class registry in a single call, which takes one
 * line per class.
 */
#include "matrix/MatrixClasses.h"

#include "matrix/Matrix.h"
#include "matrix/Matrix3D.h"
#include "matrix/MatrixCore.h"
#include "platform/ClassRegistry.h"

namespace norvatek {

void registerMatrixClasses() {
    using platform::ClassRegistry;
    ClassRegistry::add<Matrix>();
    ClassRegistry::add<MatrixCore>();
    ClassRegistry::add<Matrix3D>();
}

}  // namespace norvatek
