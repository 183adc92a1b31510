#include "numerics/GaussLegendre.h"

#include <cmath>
#include <numbers>

namespace norvatek {
namespace {

// P_n and P_{n-1} at x = 1 - u, the recurrence's x * p written as p - u * p so that x is never rounded.
void legendreAt(int n, double u, double& pn, double& pn1) {
    double p1 = 1.0, p2 = 0.0;
    for (int j = 0; j < n; ++j) {
        const double p3 = p2;
        p2 = p1;
        p1 = ((2.0 * j + 1.0) * (p2 - u * p2) - j * p3) / (j + 1);
    }
    pn = p1;
    pn1 = p2;
}

}  // namespace

QuadratureRule gaussLegendreRule(int n) {
    QuadratureRule rule;
    if (n < 1) return rule;
    rule.nodes.assign(n, 0.0);
    rule.weights.assign(n, 0.0);
    rule.oneMinusNodes.assign(n, 1.0);
    for (int i = 0; i < (n + 1) / 2; ++i) {
        // Root i from the right end, started at its asymptotic angle.
        const double half = std::sin(0.5 * std::numbers::pi * (i + 0.75) / (n + 0.5));
        double u = 2.0 * half * half;
        double derivative = 1.0;  // P_n'(x)
        for (int iteration = 0; iteration < 100; ++iteration) {
            double pn, pn1;
            legendreAt(n, u, pn, pn1);
            const double oneMinusX2 = u * (2.0 - u);
            derivative = n * (pn1 - (1.0 - u) * pn) / oneMinusX2;
            const double step = pn / derivative;
            u += step;
            if (std::fabs(step) <= 4e-16 * u) break;
        }
        double pn, pn1;
        legendreAt(n, u, pn, pn1);
        const double oneMinusX2 = u * (2.0 - u);
        derivative = n * (pn1 - (1.0 - u) * pn) / oneMinusX2;
        const double weight = 2.0 / (oneMinusX2 * derivative * derivative);
        const double x = 1.0 - u;
        rule.nodes[n - 1 - i] = x;
        rule.nodes[i] = -x;
        rule.weights[n - 1 - i] = rule.weights[i] = weight;
        rule.oneMinusNodes[n - 1 - i] = u;
        rule.oneMinusNodes[i] = 1.0 + x;
    }
    if (n % 2 == 1) {
        rule.nodes[n / 2] = 0.0;
        rule.oneMinusNodes[n / 2] = 1.0;
    }
    return rule;
}

}  // namespace norvatek
