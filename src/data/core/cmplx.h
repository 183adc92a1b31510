#pragma once
// The complex-number record in which polynomial roots are delivered: the root finder of Utilities fills
// it, and the matrix algebra and the econometrics engine hand such records on when they report roots. It
// sits at the bottom of the building order so that every one of them can use it.

namespace norvatek {

struct cmplx {
    double r = 0.0;  // real part
    double i = 0.0;  // imaginary part

    bool operator==(const cmplx&) const = default;
};

}  // namespace norvatek
