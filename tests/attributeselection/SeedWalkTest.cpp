// Every evaluator the library registers gives the same merits with the same settings on every run,
// whatever the process-wide generator holds: the ones that draw (the cross-validated OneR merits, ReliefF's
// sampled rows, the driver's cross-validation folds) draw from their own seed option, so the same seed
// gives the same merits twice and another seed gives other draws. An evaluator added to the library is
// walked without a new test.

#include "TestEvaluators.h"
#include "attributeselection/AttributeSelection_cmd.h"
#include "attributeselection/InfoGainAttributeEval.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <map>

namespace norvatek {
namespace {

using testing::Strings;

// Options that make an evaluator draw (ReliefF samples rows only when told how many).
const std::map<std::string, Strings>& drawingSettings() {
    static const std::map<std::string, Strings> settings{{"ReliefFAttributeEval", {"-M 40"}}};
    return settings;
}

// The evaluator's merit of every attribute, or of every single attribute and of all of them together.
std::vector<double> meritsOf(const std::string& name, Strings options, std::uint64_t processSeed) {
    platform::random::seed(processSeed);
    auto evaluator = ASEvaluation::forName(name, options);
    EXPECT_TRUE(evaluator) << name;
    if (!evaluator) return {};
    const auto data = testing::dataNamed("iris");
    evaluator->buildEvaluator(*data);
    std::vector<double> merits;
    const long n = data->numAttributes() - 1;
    for (long a = 0; a < n; ++a) {
        if (evaluator->getAttributeEvaluator()) merits.push_back(evaluator->evaluateAttribute(a));
        if (evaluator->getSubsetEvaluator()) {
            std::vector<bool> one(static_cast<std::size_t>(n + 1), false);
            one[static_cast<std::size_t>(a)] = true;
            merits.push_back(evaluator->evaluateSubset(one));
        }
    }
    if (evaluator->getSubsetEvaluator()) {
        std::vector<bool> all(static_cast<std::size_t>(n + 1), true);
        all.back() = false;
        merits.push_back(evaluator->evaluateSubset(all));
    }
    return merits;
}

}  // namespace

TEST(EvaluatorSeeds, TheSameSettingsGiveTheSameMeritsOnEveryRun) {
    registerAttributeSelectionClasses();
    platform::RecordingAlerts alerts;
    std::size_t walked = 0;
    for (const auto& name : testing::registeredOf<ASEvaluation>()) {
        SCOPED_TRACE(name);
        const auto options = drawingSettings().contains(name) ? drawingSettings().at(name) : Strings{};
        const auto first = meritsOf(name, options, 11);
        EXPECT_EQ(meritsOf(name, options, 12), first);
        walked += first.empty() ? 0 : 1;
    }
    EXPECT_GE(walked, 7u);
}

TEST(EvaluatorSeeds, ASeedOptionDecidesTheDraws) {
    registerAttributeSelectionClasses();
    platform::RecordingAlerts alerts;
    const struct {
        const char* evaluator;
        Strings options;
        const char* seed;
        const char* otherSeed;
    } cases[] = {
        {"OneRattributeEval", {}, "-S 3", "-S 4"},
        {"ReliefFAttributeEval", {"-M 40"}, "-D 3", "-D 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.evaluator) + " " + c.seed);
        auto with = [&](const char* seed) {
            auto options = c.options;
            options.push_back(seed);
            return options;
        };
        const auto first = meritsOf(c.evaluator, with(c.seed), 11);
        EXPECT_EQ(meritsOf(c.evaluator, with(c.seed), 12), first);
        EXPECT_NE(meritsOf(c.evaluator, with(c.otherSeed), 11), first);
    }
    // The driver's cross-validation of a selection: its folds come from -n.
    const auto crossValidated = [](const char* seed, std::uint64_t processSeed) {
        platform::random::seed(processSeed);
        AttributeSelection_cmd entry;
        return entry
            .selectAttributesOptionsTrain(std::make_shared<InfoGainAttributeEval>(), {"-x 3", seed},
                                          testing::dataNamed("iris"))
            .value_or("");
    };
    // The results without the line that names the seed.
    const auto results = [](std::string text) {
        const auto at = text.find("seed:  ");
        if (at != std::string::npos) text.erase(at, text.find('\n', at) - at);
        return text;
    };
    const std::string text = crossValidated("-n 3", 11);
    EXPECT_NE(text.find("seed:  3"), std::string::npos) << text;
    EXPECT_EQ(crossValidated("-n 3", 12), text);
    EXPECT_NE(results(crossValidated("-n 4", 11)), results(text));
}

}  // namespace norvatek
