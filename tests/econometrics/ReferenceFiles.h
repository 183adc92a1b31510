#pragma once
// Readers of the reference fixtures under tests/fixtures/econometrics: "<tag> <what> v1 v2 ..." lines of
// values computed by the peers ("NA" is the engine's missing value), and CSV data with a header of quoted
// names; the check of a report's printed interval bounds against the peer's.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LocaleFree.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"

namespace norvatek::testing {

inline std::string econometricsFixture(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/econometrics/" + name;
}

// Values by "tag what".
inline std::map<std::string, std::vector<double>> readTaggedValues(const std::string& file) {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(econometricsFixture(file));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag, what, word;
        s >> tag >> what;
        auto& v = out[tag + " " + what];
        while (s >> word) v.push_back(word == "NA" ? NA : testing::toDouble(word));
    }
    return out;
}

struct CsvColumns {
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
};

inline CsvColumns readCsvColumns(const std::string& file) {
    CsvColumns out;
    std::ifstream in(econometricsFixture(file));
    std::string line, cell;
    std::getline(in, line);
    std::istringstream head(line);
    while (std::getline(head, cell, ',')) out.names.push_back(cell.substr(1, cell.size() - 2));
    out.columns.resize(out.names.size());
    while (std::getline(in, line)) {
        std::istringstream row(line);
        for (std::size_t j = 0; std::getline(row, cell, ','); ++j)
            out.columns[j].push_back(testing::toDouble(cell));
    }
    return out;
}

// The CSV's columns as series 1.. of a dataset, named as in the file.
inline std::unique_ptr<VozazovStat_DIZO_dataset> readCsvDataset(const std::string& file) {
    const CsvColumns c = readCsvColumns(file);
    std::vector<NamedColumn> named;
    for (std::size_t j = 0; j < c.names.size(); ++j) named.push_back({c.names[j], c.columns[j]});
    return dataset_from_columns(named);
}

// R's freeny (y, lag, price, income, market) as a quarterly time series, from the rows after "freeny data" in
// robust_reference.txt.
inline std::unique_ptr<VozazovStat_DIZO_dataset> freenyDataset() {
    std::ifstream in(econometricsFixture("robust_reference.txt"));
    std::string line;
    while (std::getline(in, line) && line != "freeny data") {
    }
    std::vector<std::vector<double>> cols(5);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        for (auto& c : cols) {
            double v = 0;
            fields >> v;
            c.push_back(v);
        }
    }
    auto d = dataset_from_columns({{"y", cols[0]}, {"lag", cols[1]}, {"price", cols[2]}, {"income", cols[3]},
                                   {"market", cols[4]}});
    d->structure = TIME_SERIES;
    return d;
}

// Half a unit of the last digit of a printed number.
inline double halfUnit(const std::string& printed) {
    const auto point = printed.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(printed.size() - point - 1);
    return 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9);
}

// Expects the line of `name` in the interval table after the `headings` (found one after the other) to
// hold the coefficient and then the peer's bounds, to the digits printed.
inline void expectPrintedBounds(const std::string& report, const std::vector<std::string>& headings,
                                const std::string& name, const std::vector<double>& peer, double fit = 1e-6) {
    std::size_t start = 0;
    for (const auto& heading : headings) {
        start = report.find(heading, start);
        ASSERT_NE(start, std::string::npos) << heading << "\n" << report;
    }
    const std::string number = R"((-?[0-9]+\.[0-9]+))";
    const std::regex line("\n *" + name + " +" + number + " +" + number + " +" + number + " *\n");
    std::smatch match;
    const std::string rest = report.substr(start);
    ASSERT_TRUE(std::regex_search(rest, match, line)) << name << "\n" << rest;
    ASSERT_EQ(peer.size(), 2u) << name;
    // A bound near zero prints more digits than a fit's optimum holds (`fit`, relative to the estimate and
    // its interval's width).
    const double fitDigits = fit * std::max(std::fabs(peer[0]), std::fabs(peer[1]));
    for (int i = 0; i < 2; ++i) {
        const std::string printed = match[static_cast<std::size_t>(i + 2)].str();
        EXPECT_NEAR(testing::toDouble(printed), peer[static_cast<std::size_t>(i)],
                    std::max(halfUnit(printed), fitDigits))
            << name << " " << i;
    }
}

}  // namespace norvatek::testing
