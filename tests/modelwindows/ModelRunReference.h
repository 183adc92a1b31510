#pragma once
// What the window tests compare a model window's run with: the same front-end run on a model dataset made
// by hand, reports with their dates masked, and numbers read off a report with the precision printed.

#include "LocaleFree.h"
#include "ReportMask.h"
#include "data/core/InstancesDataset.h"
#include "mixed/Lme.h"
#include "modelwindows/MixedPreparationFilters.h"

#include <cmath>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace norvatek::testing {

// The named columns of `data` (a name ending in "_SUB_ID" a text copy of its variable), values and
// weights as they are; the last column is the class.
inline std::shared_ptr<InstancesDataset> columnsOf(const InstancesDataset& data, const std::vector<std::string>& names) {
    AttributeList columns;
    std::vector<long> sources;
    for (const auto& name : names) {
        const auto cut = name.find("_SUB_ID");
        const auto source = data.attributeName(name.substr(0, cut));
        auto column = source->copy(name);
        if (cut != std::string::npos) column->setType(AttributeProperties::STRING);
        columns.push_back(column);
        sources.push_back(source->index());
    }
    auto model = InstancesDataset::create(data.relationName(), std::move(columns), data.numInstances());
    model->setClassIndex(model->numAttributes() - 1);
    for (long i = 0; i < data.numInstances(); ++i) {
        std::vector<double> values;
        for (long source : sources) values.push_back(data.instance(i)->valueIndex(source));
        model->addOwned(Instance::make(data.instance(i)->weight(), std::move(values)));
    }
    return model;
}

// A front end with the data preparation filters and a new model request.
inline std::shared_ptr<Lme> frontEnd() {
    auto lme = std::make_shared<Lme>(std::make_shared<MixedPreparationFilters>());
    lme->setLmeModelStructure(std::make_shared<LmeModelStructure>());
    return lme;
}

// What the run measured (maskMeasured), and the session's model numbers ("Model 3:", "Anova Model: 3", counted by
// a front end over its runs) reduced to "Model #".
inline std::string maskDates(const std::string& report) {
    static const std::regex number("Model:? [0-9]+");
    return std::regex_replace(maskMeasured(report), number, "Model #");
}

// A number as printed, with half a unit of its last printed digit as its precision.
struct Printed {
    double value = 0.0;
    double precision = 0.0;
};

// The first number on the first line (from `after` on) whose first word is `name`.
inline std::optional<Printed> printedAfter(const std::string& report, const std::string& name,
                                           const std::string& after = {}) {
    const std::size_t start = after.empty() ? 0 : report.find(after);
    if (start == std::string::npos) return std::nullopt;
    const std::regex line("(^|\n)[ \t]*" + std::regex_replace(name, std::regex(R"([.*+?()|\[\]\\^$])"), R"(\$&)") +
                          R"([\s*]+(-?[0-9]+(\.([0-9]+))?(e[-+][0-9]+)?))");
    std::smatch match;
    const std::string rest = report.substr(start);
    if (!std::regex_search(rest, match, line)) return std::nullopt;
    Printed printed;
    printed.value = testing::toDouble(match[2].str());
    const int decimals = static_cast<int>(match[4].length());
    const int exponent = match[5].length() ? std::stoi(match[5].str().substr(1)) : 0;
    printed.precision = 0.5 * std::pow(10.0, exponent - decimals) * (1.0 + 1e-9);
    return printed;
}

}  // namespace norvatek::testing
