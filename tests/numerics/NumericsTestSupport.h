#pragma once
// Helpers shared by the numerics tests.

#include <fstream>
#include <map>
#include <sstream>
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

// Rows of a matrix filled row by row from a linear congruential sequence: element (i, j) is
// s / 2^31 - 0.5 with s <- (1103515245 s + 12345) mod 2^31, s starting at seed. The fixture scripts use
// the same sequence.
inline std::vector<std::vector<double>> lcgRows(long rows, long cols, unsigned long long seed) {
    std::vector<std::vector<double>> out(rows, std::vector<double>(cols));
    unsigned long long state = seed;
    for (auto& row : out)
        for (auto& value : row) {
            state = (1103515245ULL * state + 12345ULL) % 2147483648ULL;
            value = static_cast<double>(state) / 2147483648.0 - 0.5;
        }
    return out;
}

// Named rows of numbers of a fixture file under tests/fixtures ("name v1 v2 ..."; "#" lines are comments).
inline std::map<std::string, std::vector<double>> readNamedRows(const std::string& relativePath) {
    std::map<std::string, std::vector<double>> rows;
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/" + relativePath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        double v;
        while (fields >> v) rows[name].push_back(v);
    }
    return rows;
}

}  // namespace norvatek::test
