#pragma once
// Reader of the NIST StRD linear-regression fixtures in tests/fixtures/matrix/: certified values
// ("certified <name> <estimate> <standard deviation>", "residual-sd <value>", "r-squared <value>"), then
// "data <column names>" and one row of numbers per observation. "#" lines are comments.

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvatek::testing {

struct NistDataset {
    std::vector<double> estimates, deviations;
    double residualSd = 0.0;
    double rSquared = 0.0;
    std::vector<std::string> columns;
    std::vector<std::vector<double>> rows;

    std::vector<double> column(const std::string& name) const {
        std::vector<double> out;
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c] == name)
                for (const auto& row : rows) out.push_back(row[c]);
        return out;
    }
};

inline NistDataset readNist(const std::string& file) {
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/matrix/" + file);
    if (!in) throw std::runtime_error("missing fixture " + file);
    NistDataset d;
    std::string line;
    bool data = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (data) {
            std::vector<double> row;
            double v;
            while (fields >> v) row.push_back(v);
            d.rows.push_back(row);
            continue;
        }
        std::string key, name;
        fields >> key;
        if (key == "certified") {
            double estimate, deviation;
            fields >> name >> estimate >> deviation;
            d.estimates.push_back(estimate);
            d.deviations.push_back(deviation);
        } else if (key == "residual-sd") {
            fields >> d.residualSd;
        } else if (key == "r-squared") {
            fields >> d.rSquared;
        } else if (key == "data") {
            while (fields >> name) d.columns.push_back(name);
            data = true;
        }
    }
    return d;
}

// Log relative error: the number of correct significant digits of `value` against `certified` (15 for an
// exact match; the absolute error counts where the certified value is 0).
inline double logRelativeError(double value, double certified) {
    const double error =
        certified == 0.0 ? std::fabs(value) : std::fabs(value - certified) / std::fabs(certified);
    return error == 0.0 ? 15.0 : std::min(15.0, -std::log10(error));
}

}  // namespace norvatek::testing
