/*
 * Turns rows of text labels into datasets that store each label as its index in the attribute's
 * value list. playTennis passes literal rows through nominalData, while commuteData takes its
 * attributes from a BIF file and its rows from a CSV file beside it. The order of the labels in
 * the header therefore decides the stored numbers, and reordering them changes the data.
 */
#pragma once
// Datasets of the Bayes-network tests: PlayTennis, and the 10^4 rows drawn from the commute network of
// tests/fixtures/bayesnet (make_fixtures.py wrote them, with the reference numbers).

#include "bayesnet/BIFReader.h"
#include "data/core/InstancesDataset.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace norvatek::testing {

// NORVATEK_FIXTURES_DIR has to be defined by the build as the fixtures directory, without needing
// a trailing slash.
inline std::string bayesFixture(const std::string& name) {
    return std::string(NORVATEK_FIXTURES_DIR) + "/bayesnet/" + name;
}

// Rows given by their labels, added to an empty dataset of nominal attributes (class last).
inline std::shared_ptr<InstancesDataset> nominalData(
    const std::string& relation,
    const std::vector<std::pair<std::string, std::vector<std::string>>>& attributes,
    const std::vector<std::vector<std::string>>& rows) {
    AttributeList list;
    for (const auto& [name, labels] : attributes) list.push_back(AttributeProperties::nominal(name, labels));
    auto data = InstancesDataset::create(relation, list, static_cast<long>(rows.size()));
    data->setClassIndex(data->numAttributes() - 1);
    for (const auto& row : rows) {
        std::vector<double> values;
        // Cells are matched to attributes by position, so a row must not be longer than the
        // attribute list. A "?" becomes a missing value; the row overcast, hot, high, FALSE, yes
        // of playTennis becomes 1, 0, 0, 1, 0.
        for (std::size_t a = 0; a < row.size(); ++a)
            values.push_back(row[a] == "?" ? Instance::missingValue()
                                           : static_cast<double>(list[a]->indexOfValue(row[a])));
        data->add(*Instance::make(1.0, values));
    }
    return data;
}

inline std::shared_ptr<InstancesDataset> playTennis() {
    // Fourteen rows, nine "yes" (index 0) and five "no" (index 1); tests that compare counts or
    // probabilities depend on these proportions.
    return nominalData("weather",
                       {{"outlook", {"sunny", "overcast", "rainy"}},
                        {"temperature", {"hot", "mild", "cool"}},
                        {"humidity", {"high", "normal"}},
                        {"windy", {"TRUE", "FALSE"}},
                        {"play", {"yes", "no"}}},
                       {{"sunny", "hot", "high", "FALSE", "no"},
                        {"sunny", "hot", "high", "TRUE", "no"},
                        {"overcast", "hot", "high", "FALSE", "yes"},
                        {"rainy", "mild", "high", "FALSE", "yes"},
                        {"rainy", "cool", "normal", "FALSE", "yes"},
                        {"rainy", "cool", "normal", "TRUE", "no"},
                        {"overcast", "cool", "normal", "TRUE", "yes"},
                        {"sunny", "mild", "high", "FALSE", "no"},
                        {"sunny", "cool", "normal", "FALSE", "yes"},
                        {"rainy", "mild", "normal", "FALSE", "yes"},
                        {"sunny", "mild", "normal", "TRUE", "yes"},
                        {"overcast", "mild", "high", "TRUE", "yes"},
                        {"overcast", "hot", "normal", "FALSE", "yes"},
                        {"rainy", "mild", "high", "TRUE", "no"}});
}

// The commute rows on the header of commute.bif.
inline std::shared_ptr<InstancesDataset> commuteData() {
    BIFReader reader;
    reader.processFile(bayesFixture("commute.bif"));
    auto data = InstancesDataset::createFrom(*reader.getInstances(), 10000);
    std::ifstream in(bayesFixture("commute.csv"));
    std::string line;
    // Skips the line of column names, which would otherwise be looked up as labels. If the file
    // cannot be opened, the reads fail and the dataset comes back without rows.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::string cell;
        std::vector<double> values;
        // The column number picks the attribute, so the CSV columns must stand in the order of the
        // BIF attributes. Unlike in nominalData, a "?" gets no special treatment and is looked up
        // as a label.
        for (long a = 0; std::getline(cells, cell, ','); ++a)
            values.push_back(static_cast<double>(data->attributeIndex(a)->indexOfValue(cell)));
        data->add(*Instance::make(1.0, values));
    }
    return data;
}

}  // namespace norvatek::testing
