#pragma once
// The CSV file of 10^6 rows of 20 numbers (about 150 MB) that the data benchmarks load and save: written
// once into the folder (under a temporary name until complete) and kept there for the peer scripts.

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

inline std::string numericCsvIn(const std::string& folder) {
    const std::string path = folder + "/numeric.csv";
    if (std::filesystem::exists(path)) return path;
    std::mt19937_64 engine(20240101);
    std::normal_distribution<double> normal(0.0, 1000.0);
    std::ofstream out(path + ".part", std::ios::binary);
    for (int c = 0; c < 20; ++c) out << (c ? "," : "") << "x" << c;
    out << '\n';
    std::string line;
    for (int r = 0; r < 1'000'000; ++r) {
        line.clear();
        for (int c = 0; c < 20; ++c)
            fmt::format_to(std::back_inserter(line), "{}{:.3f}", c ? "," : "", normal(engine));
        line += '\n';
        out << line;
    }
    out.close();
    std::filesystem::rename(path + ".part", path);
    return path;
}
