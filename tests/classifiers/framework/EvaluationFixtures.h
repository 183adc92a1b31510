#pragma once
// The evaluation fixtures of tests/fixtures/classifiers (made by make_evaluation_fixtures.py) and the
// datasets that carry them: a dataset whose only attribute is the class, fed fold by fold.

#include "classifiers/framework/Evaluation.h"
#include "data/core/InstancesDataset.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace norvatek::testing {

// A dataset whose only attribute is the class: nominal with k labels, or numeric (k = 0).
inline std::shared_ptr<InstancesDataset> classOnly(long k) {
    std::vector<std::string> labels;
    for (long i = 0; i < k; ++i) labels.push_back("c" + std::to_string(i));
    auto data = InstancesDataset::create(
        "d", {k > 0 ? AttributeProperties::nominal("class", labels) : AttributeProperties::numeric("class")});
    data->setClassIndex(0);
    return data;
}

inline std::shared_ptr<InstancesDataset> withRows(long k,
                                                  const std::vector<std::pair<double, double>>& valueWeight) {
    auto data = classOnly(k);
    for (const auto& [value, weight] : valueWeight) data->add(*Instance::make(weight, {value}));
    return data;
}

// One fixture of tests/fixtures/classifiers/make_evaluation_fixtures.py.
struct Fixture {
    long classes = 0;
    std::map<long, std::vector<double>> train;  // fold -> class counts, or {training mean} (numeric)
    struct Row {
        long fold;
        double actual;
        std::vector<double> values;
    };
    std::vector<Row> rows;
    std::map<std::string, double> expect;
};

inline Fixture readFixture(const std::string& name) {
    Fixture f;
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/" + name);
    EXPECT_TRUE(in) << name;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "classes") {
            words >> f.classes;
        } else if (kind == "train" || kind == "trainmean") {
            long fold;
            words >> fold;
            for (double v; words >> v;) f.train[fold].push_back(v);
        } else if (kind == "row") {
            Fixture::Row row;
            words >> row.fold >> row.actual;
            for (double v; words >> v;) row.values.push_back(v);
            f.rows.push_back(std::move(row));
        } else if (kind == "expect") {
            std::string key;
            double value;
            words >> key >> value;
            f.expect[key] = value;
        }
    }
    return f;
}

// Feeds the fixture fold by fold: each fold's training rows become the priors, then its test rows are
// evaluated with the stored distributions.
inline Evaluation evaluateNominal(const Fixture& f) {
    auto header = classOnly(f.classes);
    Evaluation evaluation;
    evaluation.evaluation(*header);
    long fold = -1;
    for (const auto& row : f.rows) {
        if (row.fold != fold) {
            fold = row.fold;
            std::vector<std::pair<double, double>> counts;
            const auto& c = f.train.at(fold);
            for (std::size_t i = 0; i < c.size(); ++i) counts.emplace_back(static_cast<double>(i), c[i]);
            evaluation.setPriors(*withRows(f.classes, counts));
        }
        header->add(*Instance::make(1, {row.actual}));
        evaluation.evaluateModelOnceAndRecordPredictionArray(row.values, *header->lastInstance());
    }
    return evaluation;
}

}  // namespace norvatek::testing
