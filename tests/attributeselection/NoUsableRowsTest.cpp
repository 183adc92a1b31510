// Data that leave no row to measure the attributes by (no rows; for an evaluator that measures them against a
// class, a class missing in every row; every such row of weight 0) are refused with one alert naming the data
// and why, by every evaluator with every search it pairs with: nothing is ranked, selected or reported.
// Information gain ranked every attribute at a merit of 0 and selected them all, the correlation evaluator
// printed "-nan", the one-rule evaluator alerted four times and then ranked, and the correlation-based
// subsets selected the first attribute.

#include "DataShapes.h"
#include "TestEvaluators.h"
#include "attributeselection/ASSearch.h"
#include "attributeselection/AttributeSelection_cmd.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace norvatek {
namespace {

std::shared_ptr<InstancesDataset> weightless(const InstancesDataset& data) {
    auto out = data.copy();
    for (const auto& row : out->enumerateInstances()) row->setWeight(0.0);
    return out;
}

struct Shape {
    std::string name;
    testing::ShapeMaker make;
    bool needsClass;      // refused only by an evaluator that measures the attributes against a class
    std::string refusal;  // empty: the weight's, which says whether the rows were counted against a class
};

// The shapes of the shared table that leave no row to measure by (data without a class attribute take the
// last attribute as the class), and every row of weight 0.
std::vector<Shape> shapes() {
    const std::map<std::string, Shape> known{
        {"no rows (a header only)",
         {"", nullptr, false,
          "The data \"data\" hold no rows: there is nothing to measure the attributes by, so nothing is "
          "ranked or "
          "selected."}},
        {"a class missing in every row",
         {"", nullptr, true,
          "The class \"class\" is missing in every row of the data \"data\": there is nothing to measure the "
          "attributes against, so nothing is ranked or selected."}},
    };
    std::vector<Shape> out;
    for (const auto& shape : testing::dataShapes()) {
        if (!shape.noUsableRows || std::string(shape.name) == "no class") continue;
        EXPECT_TRUE(known.contains(shape.name)) << "no refusal known for the shape " << shape.name;
        if (!known.contains(shape.name)) continue;
        Shape s = known.at(shape.name);
        s.name = shape.name;
        s.make = shape.make;
        out.push_back(s);
    }
    out.push_back({"every row of weight 0", weightless, false, ""});
    return out;
}

AttributeSelection_cmd driverFor(const std::string& evaluator, const std::string& search) {
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    driver.setEvaluator(ASEvaluation::forName(evaluator, {}));
    driver.setSearch(ASSearch::forName(search, {}));
    return driver;
}

}  // namespace

TEST(NoUsableRows, EveryEvaluatorWithEverySearchRefusesDataWithoutARowToMeasureBy) {
    registerAttributeSelectionClasses();
    auto data = testing::dataNamed("iris");
    data->setRelationName("data");
    std::set<std::string> walked;
    for (const auto& evaluator : testing::registeredOf<ASEvaluation>())
        for (const auto& search : testing::registeredOf<ASSearch>()) {
            SCOPED_TRACE(evaluator + " with " + search);
            {
                // A pairing the driver takes, on the data as they are.
                platform::RecordingAlerts quiet;
                auto trial = driverFor(evaluator, search);
                if (!trial.getEvaluator() || !trial.getSearch()) continue;
                trial.selectAttributes(data->copy());
                if (!quiet.empty() || trial.evaluatorRefused() || !trial.m_selectedAttributeSet) continue;
            }
            walked.insert(evaluator);
            const bool supervised =
                !ASEvaluation::forName(evaluator, {})->getUnsupervisedAttributeEvaluator();
            for (const auto& shape : shapes()) {
                if (shape.needsClass && !supervised) continue;
                SCOPED_TRACE(shape.name);
                platform::RecordingAlerts alerts;
                auto driver = driverFor(evaluator, search);
                driver.selectAttributes(shape.make(*data));
                ASSERT_EQ(alerts.count(), 1u) << alerts.last().informativeText;
                EXPECT_EQ(alerts.last().title, "Attribute selection has not been performed yet!");
                if (!shape.refusal.empty()) {
                    EXPECT_EQ(alerts.last().informativeText, shape.refusal);
                } else {
                    EXPECT_EQ(alerts.last().informativeText, std::string("Every row of the data \"data\"") +
                                                                 (supervised ? " with a class value" : "") +
                                                                 " weighs 0: there is nothing to measure the "
                                                                 "attributes by, so nothing is ranked or "
                                                                 "selected.");
                }
                EXPECT_TRUE(driver.evaluatorRefused());
                EXPECT_EQ(driver.toResultsString(), "");
                EXPECT_FALSE(driver.m_selectedAttributeSet);
                EXPECT_FALSE(driver.m_attributeRanking);
            }
        }
    for (const auto& name : testing::registeredOf<ASEvaluation>())
        EXPECT_TRUE(name == "ASEvaluation" || walked.contains(name)) << name << " was not walked";
}

}  // namespace norvatek
