// Every evaluator the library registers keeps the data invariants: data scaled by a power of ten up to
// 1e+-300 gives the same merits (and a transformer the same components), or a refusal naming the scale; an
// attribute of row labels gets no merit of its own; a row with every attribute missing makes no evaluator
// throw. An evaluator added to the library is walked without a new test.

#include "TestEvaluators.h"
#include "attributeselection/ASEvaluation.h"
#include "classifiers/framework/DataInvariants.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <optional>

namespace norvatek {
namespace {

using testing::Strings;

// Settings beyond the defaults that change what an evaluator computes.
const std::multimap<std::string, Strings>& moreSettings() {
    static const std::multimap<std::string, Strings> settings{
        {"PrincipalComponents", {"-C"}},          {"ReliefFAttributeEval", {"-W"}},
        {"InfoGainAttributeEval", {"-B"}},        {"CorrelationAttributeEval", {"-D"}},
    };
    return settings;
}

// Each registered evaluator with its default settings and with the settings above.
std::vector<std::pair<std::string, Strings>> configurations() {
    std::vector<std::pair<std::string, Strings>> out;
    for (const auto& name : testing::registeredOf<ASEvaluation>()) {
        out.emplace_back(name, Strings{});
        const auto [from, to] = moreSettings().equal_range(name);
        for (auto it = from; it != to; ++it) out.emplace_back(name, it->second);
    }
    return out;
}

std::string caseName(const std::pair<std::string, Strings>& c, const std::string& data) {
    std::string name = c.first + " on " + data;
    for (const auto& o : c.second) name += " " + o;
    return name;
}

// Every number scaled by 10^power.
std::shared_ptr<InstancesDataset> scaled(const InstancesDataset& data, int power) {
    auto out = data.copy();
    const double factor = std::pow(10.0, power);
    for (long a = 0; a < out->numAttributes(); ++a)
        if (out->attributeIndex(a)->type() == AttributeProperties::NUMERIC)
            for (const auto& row : out->enumerateInstances())
                if (!row->isMissing(a)) row->setValue(a, row->valueIndex(a) * factor);
    return out;
}

// What a built evaluator answers: the merit of every attribute (or component), of every single attribute
// and of all together as a subset; and a transformer's first rows in its space (of `asked`, when given).
// Nothing when it refused.
struct Answers {
    std::vector<double> merits;
    std::vector<double> rows;
};

std::optional<Answers> answers(ASEvaluation& evaluator, const InstancesDataset& data,
                               const InstancesDataset* asked = nullptr) {
    evaluator.buildEvaluator(data);
    if (evaluator.buildFailed()) return std::nullopt;
    Answers answers;
    std::vector<double>& out = answers.merits;
    long width = data.numAttributes();
    if (evaluator.getAttributeTransformer())
        if (const auto header = evaluator.transformedHeader()) width = header->numAttributes();
    for (long a = 0; a < width; ++a) {
        if (a == data.classIndex() && !evaluator.getAttributeTransformer()) continue;
        if (evaluator.getAttributeEvaluator()) out.push_back(evaluator.evaluateAttribute(a));
    }
    if (evaluator.getSubsetEvaluator()) {
        for (long a = 0; a < data.numAttributes(); ++a) {
            if (a == data.classIndex()) continue;
            std::vector<bool> one(static_cast<std::size_t>(data.numAttributes()), false);
            one[static_cast<std::size_t>(a)] = true;
            out.push_back(evaluator.evaluateSubset(one));
        }
        std::vector<bool> all(static_cast<std::size_t>(data.numAttributes()), true);
        if (data.classIndex() >= 0) all[static_cast<std::size_t>(data.classIndex())] = false;
        out.push_back(evaluator.evaluateSubset(all));
    }
    // A transformer's rows in its space (the class value, which is the data's own, left out).
    if (evaluator.getAttributeTransformer())
        for (long r = 0; r < std::min(5L, (asked ? *asked : data).numInstances()); ++r)
            if (const auto row = evaluator.convertInstance(*(asked ? *asked : data).instance(r))) {
                const long classPosition = data.classIndex() >= 0 ? row->numValues() - 1 : -1;
                for (long k = 0; k < row->numValues(); ++k)
                    if (k != classPosition) answers.rows.push_back(row->valueIndex(k));
            }
    return answers;
}

bool refusedForScale(const platform::RecordingAlerts& alerts) {
    for (const auto& a : alerts.alerts())
        if (a.informativeText.find("too large") != std::string::npos ||
            a.informativeText.find("too small") != std::string::npos)
            return true;
    return false;
}

}  // namespace

// InfoGain binned scaled numbers otherwise (its equal-width bins placed values on a bin's edge by rounding),
// ReliefF took every attribute of data scaled by 1e-10 for a constant (a range of 1e-8 read as none) and
// gave every merit 0, the correlation evaluator gave 0 at 1e+-300 (squares beyond or below the range of
// numbers), and principal components printed "nan" at 1e300 and a cumulative proportion of 1.07 at 1e-300.
TEST(EvaluatorInvariants, ScaledDataGivesTheSameMeritsOrARefusalNamingTheScale) {
    registerAttributeSelectionClasses();
    std::size_t walked = 0;
    for (const auto& c : configurations()) {
        for (const char* dataName : {"iris", "mtcars"}) {
            SCOPED_TRACE(caseName(c, dataName));
            const auto data = testing::dataNamed(dataName);
            platform::RecordingAlerts quiet;
            auto reference = ASEvaluation::forName(c.first, c.second);
            ASSERT_TRUE(reference);
            const auto expected = answers(*reference, *data);
            if (!expected) continue;  // a class of a kind it does not take
            ++walked;
            for (const int power : {-300, -50, -10, 10, 50, 300}) {
                SCOPED_TRACE("scaled by 1e" + std::to_string(power));
                platform::RecordingAlerts alerts;
                auto evaluator = ASEvaluation::forName(c.first, c.second);
                const auto got = answers(*evaluator, *scaled(*data, power));
                if (!got) {
                    EXPECT_TRUE(refusedForScale(alerts))
                        << "refused without naming the scale: "
                        << (alerts.empty() ? std::string("no alert") : alerts.last().informativeText);
                    continue;
                }
                ASSERT_EQ(got->merits.size(), expected->merits.size());
                for (std::size_t k = 0; k < got->merits.size(); ++k)
                    ASSERT_NEAR(got->merits[k], expected->merits[k], 1e-9 * std::max(1.0, std::fabs(expected->merits[k])))
                        << "merit " << k;
                // Components of standardized data are the same; those of centred data are in the data's units.
                ASSERT_EQ(got->rows.size(), expected->rows.size());
                double largest = 0;
                for (const double v : expected->rows) largest = std::max(largest, std::fabs(v));
                const auto fitsWith = [&](double factor) {
                    for (std::size_t k = 0; k < got->rows.size(); ++k)
                        if (!(std::fabs(got->rows[k] / factor - expected->rows[k]) <= 1e-9 * std::max(1.0, largest)))
                            return false;
                    return true;
                };
                EXPECT_TRUE(fitsWith(1.0) || fitsWith(std::pow(10.0, power)))
                    << "the transformed rows are neither the same nor scaled";
            }
        }
    }
    EXPECT_GE(walked, 10u);
}

// An attribute of row labels is refused by name, or left out with a word at a merit of 0: the information
// gain and gain ratio ranked it first (the class's entropy), ReliefF and the correlation evaluator gave it 0
// without a word, principal components took its positions as numbers.
TEST(EvaluatorInvariants, AnAttributeOfRowLabelsIsRefusedOrLeftOutByName) {
    registerAttributeSelectionClasses();
    for (const auto& c : configurations()) {
        if (c.first == "ASEvaluation") continue;  // the base, which evaluates nothing
        for (const char* dataName : {"iris", "mtcars"}) {
            SCOPED_TRACE(caseName(c, dataName));
            const auto data = testing::dataNamed(dataName);
            {
                platform::RecordingAlerts quiet;
                if (!answers(*ASEvaluation::forName(c.first, c.second), *data)) continue;
            }
            const auto labelled = testing::withRowLabels(*data);
            platform::RecordingAlerts alerts;
            auto evaluator = ASEvaluation::forName(c.first, c.second);
            evaluator->buildEvaluator(*labelled);
            const bool named = std::ranges::any_of(alerts.alerts(), [](const auto& a) {
                return a.informativeText.find("\"note\"") != std::string::npos;
            });
            EXPECT_TRUE(named) << "the attribute was taken without a word";
            if (!evaluator->buildFailed() && evaluator->getAttributeEvaluator()) {
                EXPECT_EQ(evaluator->evaluateAttribute(0), 0.0) << "the row labels have a merit of their own";
            }
        }
    }
}

// The shapes of the shared table that add only rows counting as removed (rows of weight 0 with other values):
// every evaluator gives the merits (and a transformer the rows) it gives on the data itself.
TEST(EvaluatorInvariants, RowsThatCountAsRemovedLeaveTheMeritsAsOnTheData) {
    registerAttributeSelectionClasses();
    for (const auto& shape : testing::dataShapes()) {
        if (!shape.answersAsTheData) continue;
        for (const auto& c : configurations()) {
            for (const char* dataName : {"iris", "mtcars"}) {
                SCOPED_TRACE(caseName(c, dataName) + ", " + shape.name);
                const auto data = testing::dataNamed(dataName);
                platform::RecordingAlerts quiet;
                const auto expected = answers(*ASEvaluation::forName(c.first, c.second), *data);
                if (!expected) continue;  // a class of a kind it does not take
                const auto got =
                    answers(*ASEvaluation::forName(c.first, c.second), *shape.make(*data), data.get());
                ASSERT_TRUE(got) << "refused: "
                                 << (quiet.empty() ? std::string("no alert") : quiet.last().informativeText);
                ASSERT_EQ(got->merits.size(), expected->merits.size());
                for (std::size_t k = 0; k < got->merits.size(); ++k)
                    EXPECT_NEAR(got->merits[k], expected->merits[k],
                                1e-9 * std::max(1.0, std::fabs(expected->merits[k])))
                        << "merit " << k;
                ASSERT_EQ(got->rows.size(), expected->rows.size());
                for (std::size_t k = 0; k < got->rows.size(); ++k)
                    EXPECT_NEAR(got->rows[k], expected->rows[k],
                                1e-9 * std::max(1.0, std::fabs(expected->rows[k])))
                        << "transformed value " << k;
            }
        }
    }
}

// The wide shapes of the shared table (hundreds of nominal attributes): every evaluator gives a merit that is
// a number to every attribute, or refuses the data with a message; nothing throws.
TEST(EvaluatorInvariants, HundredsOfNominalAttributesGetMeritsOrARefusal) {
    registerAttributeSelectionClasses();
    for (const auto& shape : testing::dataShapes()) {
        if (!shape.wide) continue;
        for (const auto& c : configurations()) {
            if (c.first == "ASEvaluation") continue;  // the base, which evaluates nothing
            // Principal components of the 3,600 indicator columns take over a minute each.
            if (ASEvaluation::forName(c.first, c.second)->getAttributeTransformer()) continue;
            for (const char* dataName : {"iris", "mtcars"}) {
                SCOPED_TRACE(caseName(c, dataName) + ", " + shape.name);
                const auto wide = shape.make(*testing::dataNamed(dataName));
                platform::RecordingAlerts alerts;
                std::optional<Answers> got;
                ASSERT_NO_THROW(got = answers(*ASEvaluation::forName(c.first, c.second), *wide));
                if (!got) {
                    EXPECT_FALSE(alerts.empty()) << "refused without a message";
                    continue;
                }
                for (std::size_t k = 0; k < got->merits.size(); ++k)
                    ASSERT_FALSE(std::isnan(got->merits[k])) << "merit " << k;
            }
        }
    }
}

}  // namespace norvatek
