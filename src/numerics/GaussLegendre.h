#pragma once
// Gauss-Legendre quadrature rules on [-1, 1], generated rather than typed in. Each root of P_n is found by
// Newton's method on its distance u = 1 - x from the end of the interval, with the Legendre recurrence
// written in u, so nodes near +-1, their distances from the ends and the weights there keep full relative
// precision.

#include <vector>

namespace norvatek {

struct QuadratureRule {
    std::vector<double> nodes;          // ascending
    std::vector<double> weights;        // summing to 2
    std::vector<double> oneMinusNodes;  // 1 - x for each node, without cancellation near x = 1
};

// The n-point rule (n >= 1).
QuadratureRule gaussLegendreRule(int n);

}  // namespace norvatek
