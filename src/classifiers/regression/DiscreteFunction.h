#pragma once
// A function on a finite set of points: a list of points with one value each, at the same position. A
// fitted mixing distribution is one: its points are the support points, its values their proportions.

#include <string>
#include <vector>

namespace norvatek {

class DiscreteFunction {
public:
    DiscreteFunction() = default;
    // The points with equal values 1/n.
    explicit DiscreteFunction(std::vector<double> points);
    // Values with no points alert "Discretize Error" / "sizes do not match" (the values are kept).
    DiscreteFunction(std::vector<double> points, std::vector<double> values);

    // Gives points without values the values 1/n; alerts when there are values but no points.
    DiscreteFunction& formalize();
    // Divides the values by their sum unless the sum is 0 or 1 (a NaN sum divides nothing).
    DiscreteFunction& normalize();
    // Points ascending, each value kept with its point.
    DiscreteFunction& sort();
    // Merges each run of adjacent equal points into its first point, whose value becomes the run's sum.
    DiscreteFunction& unique();
    // Appends the other function's points and values.
    DiscreteFunction& plusEquals(const DiscreteFunction& other);
    DiscreteFunction plus(const DiscreteFunction& other) const;
    DiscreteFunction& timesEquals(double factor);
    DiscreteFunction clone() const { return *this; }

    long size() const { return static_cast<long>(m_points.size()); }
    bool isEmpty() const { return m_points.empty(); }
    double getPointValue(long i) const { return m_points[static_cast<std::size_t>(i)]; }
    double getFunctionValue(long i) const { return m_values[static_cast<std::size_t>(i)]; }
    void setPointValue(long i, double point) { m_points[static_cast<std::size_t>(i)] = point; }
    void setFunctionValue(long i, double value) { m_values[static_cast<std::size_t>(i)] = value; }
    const std::vector<double>& getPointValues() const { return m_points; }
    const std::vector<double>& getFunctionValues() const { return m_values; }

    // A "Points" / "Values" table, five decimals.
    std::string toString() const;

private:
    std::vector<double> m_points;
    std::vector<double> m_values;
};

}  // namespace norvatek
