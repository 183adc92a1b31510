#pragma once
// Helpers shared by the numerics tests.

#include <string>
#include <vector>

#include "numerics/NumVector.h"
#include "numerics/NumericsError.h"
#include "numerics/zoridMatrix.h"

namespace norvatek::test {

// The text a call throws as NumericsError, or "<no throw>".
template <typename F>
std::string thrownText(F&& call) {
    try {
        call();
    } catch (const NumericsError& e) {
        return e.what();
    }
    return "<no throw>";
}

inline NumVector<double> vec(std::vector<double> values) {
    NumVector<double> v(static_cast<long>(values.size()));
    for (long i = 0; i < v.count(); ++i) v[i] = values[i];
    return v;
}

inline std::vector<double> values(const NumVector<double>& v) {
    return {v.begin(), v.end()};
}

}  // namespace norvatek::test
