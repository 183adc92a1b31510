#pragma once
// What every learner keeps whatever data it is given: data scaled by a power of ten gives the rescaled model
// or a refusal that says the values are too large or too small; an attribute of a kind the learner cannot
// use (a string of row labels) is left out with a word or refused, never read as its index; a row of weight
// 0 counts as a row removed, and a weight that is not a number, infinite or below 0 is refused with a
// message; a row with every attribute missing gets an answer or a message, never an exception. The sweeps of
// each library walk their registered classes with these checks.

#include "DataShapes.h"
#include "LocaleFree.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "filters/Filter.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace norvatek::testing {

// The powers of ten the data is scaled by.
inline const std::vector<int>& scalePowers() {
    static const std::vector<int> powers{-300, -50, -10, 10, 50, 300};
    return powers;
}

// Every numeric attribute (a numeric class too) multiplied by 10^power.
inline std::shared_ptr<InstancesDataset> scaledData(const InstancesDataset& data, int power) {
    auto out = data.copy();
    const double factor = std::pow(10.0, power);
    for (long a = 0; a < out->numAttributes(); ++a) {
        if (out->attributeIndex(a)->type() != AttributeProperties::NUMERIC) continue;
        for (const auto& row : out->enumerateInstances())
            if (!row->isMissing(a)) row->setValue(a, row->valueIndex(a) * factor);
    }
    return out;
}

// The data with the weight of its second row set to `weight`.
inline std::shared_ptr<InstancesDataset> withRowWeight(const InstancesDataset& data, double weight) {
    auto out = data.copy();
    out->instance(1)->setWeight(weight);
    return out;
}

// A row of the data's header with every value missing, the class too.
inline std::shared_ptr<Instance> emptyRow(const InstancesDataset& data) {
    auto row = Instance::make(
        1.0, std::vector<double>(static_cast<std::size_t>(data.numAttributes()), Instance::missingValue()));
    row->setDataset(const_cast<InstancesDataset*>(&data));
    return row;
}

// Makes a learner configured for a case (the same configuration each call), for the data it is about to
// train on (a learner wrapped as the big-data jobs wrap it takes a filter made for that header).
using LearnerMaker = std::function<std::shared_ptr<AbstractClassifier>(const InstancesDataset&)>;

// What a learner answers for a row, an exception caught and reported as a failure.
struct Answer {
    bool answered = false;  // a distribution came back
    std::vector<double> distribution;
    std::string exception;  // what escaped, if anything
};

inline Answer ask(AbstractClassifier& learner, const Instance& row) {
    Answer out;
    try {
        if (const auto d = learner.distributionForInstance(row)) {
            out.answered = true;
            out.distribution = *d;
        }
    } catch (const std::exception& error) {
        out.exception = error.what();
    }
    return out;
}

// Trains a fresh learner; an exception out of the training is returned as its text.
inline std::string train(AbstractClassifier& learner, const InstancesDataset& data) {
    try {
        learner.buildClassifier(data);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

inline std::string distributionText(const Answer& a) {
    if (!a.exception.empty()) return "exception \"" + a.exception + "\"";
    if (!a.answered) return "nothing";
    std::string text;
    for (double v : a.distribution) text += (text.empty() ? "" : " ") + testing::fixedText(v);
    return text;
}

// The largest difference between two answers, rescaling the second by `rescale` (a numeric class); infinite
// when one answered and the other did not, or their lengths differ.
inline double answerDifference(const Answer& a, const Answer& b, double rescale) {
    if (!a.exception.empty() || !b.exception.empty() || a.answered != b.answered ||
        a.distribution.size() != b.distribution.size())
        return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (std::size_t k = 0; k < a.distribution.size(); ++k) {
        const double x = a.distribution[k], y = b.distribution[k] / rescale;
        if (std::isnan(x) && std::isnan(y)) continue;
        worst = std::max(worst, std::isnan(x) || std::isnan(y) ? std::numeric_limits<double>::infinity()
                                                               : std::fabs(x - y));
    }
    return worst;
}

// The spread of the class values (numeric class), the unit differences of predictions are measured in;
// 1 for a nominal class (probabilities).
inline double classUnit(const InstancesDataset& data) {
    const auto cls = data.classAttribute();
    if (!cls || cls->isNominal()) return 1.0;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto& row : data.enumerateInstances()) {
        const double y = row->classValue();
        if (std::isnan(y)) continue;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    return hi > lo ? hi - lo : 1.0;
}

// True when some alert says the values are too large or too small for the learner.
inline bool refusedForScale(const platform::RecordingAlerts& alerts) {
    for (const auto& a : alerts.alerts())
        if (a.informativeText.find("too large") != std::string::npos ||
            a.informativeText.find("too small") != std::string::npos)
            return true;
    return false;
}

// Data scaled by 10^k, |k| <= 300: the learner gives the rescaled model or refuses naming the scale.
inline void expectRescaledOrRefused(const std::string& name, const LearnerMaker& make,
                                    const InstancesDataset& data) {
    platform::RecordingAlerts quiet;
    const auto reference = make(data);
    ASSERT_EQ(train(*reference, data), "") << name;
    ASSERT_FALSE(reference->trainingFailed()) << name << " does not train on its own data";
    const double unit = classUnit(data);
    const bool numericClass = !data.classAttribute()->isNominal();
    for (const int power : scalePowers()) {
        SCOPED_TRACE(name + " scaled by 1e" + std::to_string(power));
        const auto scaled = scaledData(data, power);
        platform::RecordingAlerts alerts;
        const auto learner = make(*scaled);
        const std::string escaped = train(*learner, *scaled);
        ASSERT_EQ(escaped, "") << "the training threw";
        if (learner->trainingFailed()) {
            EXPECT_TRUE(refusedForScale(alerts))
                << "refused without naming the scale: "
                << (alerts.empty() ? std::string("no alert") : alerts.last().informativeText);
            continue;
        }
        // The scaled model comes back from its archive (a fit at 1e300 was written and then refused).
        std::shared_ptr<AbstractClassifier> copy;
        try {
            copy = platform::copyByArchiving(*learner);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the scaled model cannot be copied: " << error.what();
        }
        for (long r = 0; copy && r < scaled->numInstances(); ++r) {
            const Answer a = ask(*learner, *scaled->instance(r));
            const Answer b = ask(*copy, *scaled->instance(r));
            if (answerDifference(a, b, 1.0) / (unit * std::pow(10.0, numericClass ? power : 0)) > 1e-12) {
                ADD_FAILURE() << "row " << r << " answers " << distributionText(b) << " from the copy, "
                              << distributionText(a) << " from the original";
                break;
            }
        }
        const double rescale = numericClass ? std::pow(10.0, power) : 1.0;
        double worst = 0.0;
        long worstRow = -1;
        Answer expected, got;
        for (long r = 0; r < data.numInstances(); ++r) {
            const Answer a = ask(*reference, *data.instance(r));
            const Answer b = ask(*learner, *scaled->instance(r));
            const double d = answerDifference(a, b, rescale) / unit;
            if (!(d <= worst)) {
                worst = d, worstRow = r, expected = a, got = b;
                if (std::isinf(d) || std::isnan(d)) break;
            }
        }
        EXPECT_LE(worst, 1e-6) << "row " << worstRow << " answers " << distributionText(got) << " scaled, "
                               << distributionText(expected) << " on the data as it is";
    }
}

// Data scaled by 10^k, for a learner whose model is not the same in other units (counts of words, whose
// scaled counts are other evidence): it trains and answers probabilities or a value that are numbers, or
// refuses naming the scale.
inline void expectSoundOrRefused(const std::string& name, const LearnerMaker& make,
                                 const InstancesDataset& data) {
    for (const int power : scalePowers()) {
        SCOPED_TRACE(name + " scaled by 1e" + std::to_string(power));
        const auto scaled = scaledData(data, power);
        platform::RecordingAlerts alerts;
        const auto learner = make(*scaled);
        ASSERT_EQ(train(*learner, *scaled), "") << "the training threw";
        if (learner->trainingFailed()) {
            EXPECT_TRUE(refusedForScale(alerts)) << "refused without naming the scale";
            continue;
        }
        for (long r = 0; r < scaled->numInstances(); ++r) {
            const Answer a = ask(*learner, *scaled->instance(r));
            ASSERT_EQ(a.exception, "") << "row " << r;
            ASSERT_TRUE(a.answered) << "row " << r;
            ASSERT_TRUE(std::ranges::all_of(a.distribution, [](double p) { return std::isfinite(p); }))
                << "row " << r << " answers " << distributionText(a);
        }
    }
}

// A string attribute of row labels is left out with a word (its model predicts as the model without it) or
// refused with a message; never read as its index. A learner that reads no attribute at all (it learns the
// class alone) owes no word.
inline void expectLabelsLeftOutOrRefused(const std::string& name, const LearnerMaker& make,
                                         const InstancesDataset& data, bool readsAttributes = true) {
    platform::RecordingAlerts quiet;
    const auto plainLearner = make(data);
    ASSERT_EQ(train(*plainLearner, data), "") << name;
    ASSERT_FALSE(plainLearner->trainingFailed()) << name << " does not train on its own data";
    const auto labelled = withRowLabels(data);
    platform::RecordingAlerts alerts;
    const auto learner = make(*labelled);
    ASSERT_EQ(train(*learner, *labelled), "") << name << ": the training threw";
    if (readsAttributes) {
        ASSERT_FALSE(alerts.empty()) << name << " took the string attribute without a word";
    }
    if (learner->trainingFailed()) return;
    const double unit = classUnit(data);
    for (long r = 0; r < data.numInstances(); ++r) {
        const Answer a = ask(*plainLearner, *data.instance(r));
        const Answer b = ask(*learner, *labelled->instance(r));
        ASSERT_LE(answerDifference(a, b, 1.0) / unit, 1e-9)
            << name << " row " << r << " answers " << distributionText(b) << " with the labels, "
            << distributionText(a) << " without them";
    }
}

// Rows of weight 0 count as rows removed; a weight that is not a number, infinite or below 0 is refused.
inline void expectWeightsKept(const std::string& name, const LearnerMaker& make,
                              const InstancesDataset& data) {
    platform::RecordingAlerts quiet;
    const auto plainLearner = make(data);
    ASSERT_EQ(train(*plainLearner, data), "") << name;
    ASSERT_FALSE(plainLearner->trainingFailed()) << name << " does not train on its own data";
    // The shapes of the shared table whose answer is the one on the data itself.
    for (const auto& shape : dataShapes()) {
        if (!shape.answersAsTheData) continue;
        SCOPED_TRACE(name + " on " + shape.name);
        const auto ghosts = shape.make(data);
        const auto learner = make(*ghosts);
        ASSERT_EQ(train(*learner, *ghosts), "") << name << " with rows of weight 0: the training threw";
        ASSERT_FALSE(learner->trainingFailed())
            << name << " refused rows of weight 0: " << (quiet.empty() ? "" : quiet.last().informativeText);
        const double unit = classUnit(data);
        for (long r = 0; r < data.numInstances(); ++r) {
            const Answer a = ask(*plainLearner, *data.instance(r));
            const Answer b = ask(*learner, *data.instance(r));
            ASSERT_LE(answerDifference(a, b, 1.0) / unit, 1e-9)
                << name << " row " << r << " answers " << distributionText(b) << " with rows of weight 0, "
                << distributionText(a) << " without them";
        }
    }
    for (const double weight :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
        SCOPED_TRACE(name + " with a row of weight " + testing::fixedText(weight));
        platform::RecordingAlerts alerts;
        const auto weighted = withRowWeight(data, weight);
        const auto learner = make(*weighted);
        ASSERT_EQ(train(*learner, *weighted), "") << "the training threw";
        EXPECT_TRUE(learner->trainingFailed()) << "the weight was taken";
        EXPECT_FALSE(alerts.empty()) << "refused without a message";
    }
}

// The shapes of the shared table whose every row weighs 1e300 or 1e-300: the learner trains without an
// exception and answers every row with numbers, or refuses the data with a message (one that names the
// weights, or why the model it learnt from such counts is one it cannot use: a network search may learn
// more parents than its estimator takes). BayesNet threw "Ln Gamma: Overflow - NAN" out of its
// discretisation at 1e300.
inline void expectExtremeWeightsAnsweredOrRefused(const std::string& name, const LearnerMaker& make,
                                                  const InstancesDataset& data) {
    for (const auto& shape : dataShapes()) {
        if (!shape.extremeWeights) continue;
        SCOPED_TRACE(name + " on " + shape.name);
        const auto weighed = shape.make(data);
        platform::RecordingAlerts alerts;
        const auto learner = make(*weighed);
        ASSERT_TRUE(learner);
        ASSERT_EQ(train(*learner, *weighed), "") << "the training threw";
        if (learner->trainingFailed()) {
            EXPECT_FALSE(alerts.empty()) << "refused without a message";
            continue;
        }
        for (long r = 0; r < weighed->numInstances(); ++r) {
            const Answer a = ask(*learner, *weighed->instance(r));
            ASSERT_EQ(a.exception, "") << "row " << r;
            ASSERT_TRUE(a.answered && std::ranges::all_of(a.distribution, [](double p) { return std::isfinite(p); }))
                << "row " << r << " answers " << distributionText(a);
        }
    }
}

// True when some alert names the values' origin.
inline bool refusedForOrigin(const platform::RecordingAlerts& alerts) {
    for (const auto& a : alerts.alerts())
        if (a.informativeText.find("origin") != std::string::npos) return true;
    return false;
}

// The shapes of the shared table whose numbers are counted from a far origin: the learner answers every row as
// it answers the row of the data itself (rounding of the far values aside), or refuses naming the origin.
// Supervised discretisation put 67 of 100 such rows below cut points they exceeded, and pace regression
// dropped such a column as a copy of the constant or fitted the constant alone.
inline void expectFarOriginAnsweredAsTheData(const std::string& name, const LearnerMaker& make,
                                             const InstancesDataset& data) {
    platform::RecordingAlerts quiet;
    const auto plainLearner = make(data);
    ASSERT_EQ(train(*plainLearner, data), "") << name;
    ASSERT_FALSE(plainLearner->trainingFailed()) << name << " does not train on its own data";
    const double unit = classUnit(data);
    for (const auto& shape : dataShapes()) {
        if (!shape.farOrigin) continue;
        SCOPED_TRACE(name + " on " + shape.name);
        const auto shifted = shape.make(data);
        platform::RecordingAlerts alerts;
        const auto learner = make(*shifted);
        ASSERT_EQ(train(*learner, *shifted), "") << "the training threw";
        if (learner->trainingFailed()) {
            EXPECT_TRUE(refusedForOrigin(alerts))
                << "refused without naming the origin: "
                << (alerts.empty() ? std::string("no alert") : alerts.last().informativeText);
            continue;
        }
        for (long r = 0; r < data.numInstances(); ++r) {
            const Answer a = ask(*plainLearner, *data.instance(r));
            const Answer b = ask(*learner, *shifted->instance(r));
            ASSERT_LE(answerDifference(a, b, 1.0) / unit, 1e-5)
                << "row " << r << " answers " << distributionText(b) << " from the far origin, "
                << distributionText(a) << " on the data as it is";
        }
    }
}

// The wide shapes of the shared table (hundreds of nominal attributes): the learner trains and answers every
// row with probabilities that sum to 1 (a number, for a numeric class), or refuses the data with a message;
// nothing throws. AODE, AODEsr, WAODE and hidden naive Bayes multiplied one probability
// per attribute until every class scored 0 and raised "Cannot normalize array.".
inline void expectWideDataAnsweredOrRefused(const std::string& name, const LearnerMaker& make,
                                            const InstancesDataset& data) {
    for (const auto& shape : dataShapes()) {
        if (!shape.wide) continue;
        SCOPED_TRACE(name + " on " + shape.name);
        const auto wide = shape.make(data);
        platform::RecordingAlerts alerts;
        const auto learner = make(*wide);
        ASSERT_TRUE(learner);
        ASSERT_EQ(train(*learner, *wide), "") << "the training threw";
        const bool nominal = wide->classAttribute()->isNominal();
        for (long r = 0; r < wide->numInstances(); ++r) {
            const Answer a = ask(*learner, *wide->instance(r));
            ASSERT_EQ(a.exception, "") << "row " << r;
            // A refused learner's answers are the read-back walk's to check.
            if (learner->trainingFailed()) {
                ASSERT_FALSE(alerts.empty()) << "refused without a message";
                break;
            }
            ASSERT_TRUE(a.answered) << "row " << r;
            ASSERT_TRUE(std::ranges::all_of(a.distribution, [](double p) { return std::isfinite(p); }))
                << "row " << r << " answers " << distributionText(a);
            if (nominal) {
                ASSERT_NEAR(std::accumulate(a.distribution.begin(), a.distribution.end(), 0.0), 1.0, 1e-9)
                    << "row " << r << " answers " << distributionText(a);
            }
        }
    }
}

// A row with every attribute missing: training on data holding one, and asking one, gives an answer or a
// message, never an exception.
inline void expectEmptyRowsAnswered(const std::string& name, const LearnerMaker& make,
                                    const InstancesDataset& data) {
    platform::RecordingAlerts alerts;
    {
        const auto holed = withEmptyRow(data);
        const auto learner = make(*holed);
        ASSERT_EQ(train(*learner, *holed), "") << name << " trained on a row with nothing known";
    }
    const auto learner = make(data);
    ASSERT_EQ(train(*learner, data), "") << name;
    alerts.clear();
    const auto row = emptyRow(data);
    const Answer a = ask(*learner, *row);
    ASSERT_EQ(a.exception, "") << name << " asked a row with nothing known";
    const bool sound =
        a.answered && std::ranges::all_of(a.distribution, [](double p) { return std::isfinite(p); });
    EXPECT_TRUE(sound || !alerts.empty())
        << name << " answers " << distributionText(a) << " for a row with nothing known, without a message";
}

// A nominal class of one value and of three: the learner answers every row with a distribution of as many
// probabilities as the class has values, or refuses the data with a message and then answers nothing, nor
// does its copy (a learner of two values trained on three counted every value after the first as the second
// and answered two-entry distributions; a refused training kept a model that predicted and saved).
inline void expectEveryClassAnsweredOrRefused(const std::string& name, const LearnerMaker& make,
                                              const InstancesDataset& data) {
    if (!data.classAttribute()->isNominal()) return;
    for (const long count : {1L, 3L}) {
        SCOPED_TRACE(name + " on a class of " + std::to_string(count) + " values");
        const auto variant = withClassOfValues(data, count);
        platform::RecordingAlerts alerts;
        const auto learner = make(*variant);
        ASSERT_EQ(train(*learner, *variant), "") << "the training threw";
        std::shared_ptr<AbstractClassifier> copy;
        try {
            copy = platform::copyByArchiving(*learner);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the trained learner cannot be copied: " << error.what();
        }
        if (learner->trainingFailed()) {
            EXPECT_FALSE(alerts.empty()) << "refused without a message";
            for (const auto& asked : {learner, copy}) {
                if (!asked) continue;
                const Answer a = ask(*asked, *variant->instance(0));
                EXPECT_FALSE(a.answered) << "a refused training answers " << distributionText(a);
                EXPECT_EQ(a.exception, "");
            }
            continue;
        }
        for (const auto& asked : {learner, copy}) {
            if (!asked) continue;
            for (long r = 0; r < variant->numInstances(); ++r) {
                const Answer a = ask(*asked, *variant->instance(r));
                const bool sound =
                    a.answered && static_cast<long>(a.distribution.size()) == count &&
                    std::ranges::all_of(a.distribution, [](double p) { return std::isfinite(p); });
                if (!sound) {
                    ADD_FAILURE() << "row " << r << " answers " << distributionText(a);
                    break;
                }
            }
        }
    }
}

// The data with its nominal class moved to the first column, as "kind".
inline std::shared_ptr<InstancesDataset> withClassFirst(const InstancesDataset& data) {
    auto out = data.copy();
    const long old = out->classIndex();
    std::vector<std::string> labels;
    for (long v = 0; v < out->classAttribute()->numValues(); ++v)
        labels.push_back(out->classAttribute()->value(v));
    out->insertAttributeAt(*AttributeProperties::nominal("kind", labels), 0);
    for (const auto& row : out->enumerateInstances()) row->setValue(0, row->valueIndex(old + 1));
    out->setClassIndex(0);
    out->deleteAttributeAt(old + 1);
    return out;
}

// Data without a class: the learner refuses it with a message, and it and its copy are then asked a row
// without harm (a learner that took such data archived a model and crashed on its first prediction).
inline void expectNoClassRefused(const std::string& name, const LearnerMaker& make,
                                 const InstancesDataset& data) {
    const auto bare = withoutClass(data);
    platform::RecordingAlerts alerts;
    const auto learner = make(*bare);
    ASSERT_TRUE(learner) << name;
    ASSERT_EQ(train(*learner, *bare), "") << name << ": the training threw";
    EXPECT_TRUE(learner->trainingFailed()) << name << " trained on data without a class";
    EXPECT_FALSE(alerts.empty()) << name << " refused without a message";
    std::shared_ptr<AbstractClassifier> copy;
    try {
        copy = platform::copyByArchiving(*learner);
    } catch (const std::exception& error) {
        ADD_FAILURE() << name << ": the refused learner cannot be copied: " << error.what();
    }
    for (const auto& asked : {learner, copy}) {
        if (!asked) continue;
        EXPECT_EQ(ask(*asked, *bare->instance(0)).exception, "") << name << " asked after its refusal";
    }
}

// A filtered learner whose filter may drop the class or every row: it refuses with a message, or answers
// every row with one number per value of the class (a base learner given rows without their class wrote
// through tables it never sized, or printed a report of a model of nothing).
inline void expectClassLearntOrRefused(const std::string& name, const LearnerMaker& make,
                                       const InstancesDataset& data) {
    platform::RecordingAlerts alerts;
    const auto learner = make(data);
    ASSERT_TRUE(learner) << name;
    ASSERT_EQ(train(*learner, data), "") << name << ": the training threw";
    if (learner->trainingFailed()) {
        EXPECT_FALSE(alerts.empty()) << name << " refused without a message";
        return;
    }
    const auto values = static_cast<std::size_t>(data.classAttribute()->numValues());
    for (long r = 0; r < data.numInstances(); ++r) {
        const Answer a = ask(*learner, *data.instance(r));
        const bool sound =
            a.exception.empty() &&
            (!a.answered || (a.distribution.size() == values &&
                             std::ranges::all_of(a.distribution, [](double p) { return std::isfinite(p); })));
        if (!sound) {
            ADD_FAILURE() << name << " row " << r << " answers " << distributionText(a);
            break;
        }
    }
}

// One shape of the table: the training throws nothing, and the learner's archive reads back, whether it
// trained or refused: read back it answers every row as the learner does, bit for bit, and says no more than
// the learner itself when asked. HNB and WAODE trained on no rows wrote weights their archive refused,
// LogitBoost with a fixed number of iterations on one class value wrote an intercept that was no number, AODE
// refused a class and kept counts its archive refused, and a filtered learner whose filter failed read back
// as a model that answered with an alert for every row.
inline void expectShapeReadsBack(const DataShape& shape, const LearnerMaker& make,
                                 const InstancesDataset& data) {
    const auto shaped = shape.make(data);
    // Rows to ask: the shape's own, or the data's rows under the shape's header when it has none.
    auto asked = shaped->copy();
    if (asked->numInstances() == 0)
        for (const auto& row : data.enumerateInstances()) asked->add(*row);
    platform::RecordingAlerts alerts;
    const auto learner = make(*shaped);
    ASSERT_TRUE(learner);
    ASSERT_EQ(train(*learner, *shaped), "") << "the training threw";
    const bool failed = learner->trainingFailed();
    std::shared_ptr<AbstractClassifier> copy;
    try {
        copy = platform::copyByArchiving(*learner);
    } catch (const std::exception& error) {
        FAIL() << (failed ? "the refused learner" : "the trained learner")
               << "'s archive was refused: " << error.what();
    }
    ASSERT_TRUE(copy);
    const auto bits = [](double x, double y) {
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    };
    for (long r = 0; r < asked->numInstances(); ++r) {
        const Instance& row = *asked->instance(r);
        alerts.clear();
        const Answer a = ask(*learner, row);
        const std::size_t said = alerts.count();
        alerts.clear();
        const Answer b = ask(*copy, row);
        ASSERT_EQ(b.exception, "") << "row " << r << " read back";
        const bool same = a.answered == b.answered && a.distribution.size() == b.distribution.size() &&
                          std::ranges::equal(a.distribution, b.distribution, bits);
        ASSERT_TRUE(same) << "row " << r << " answers " << distributionText(b) << " read back, "
                          << distributionText(a) << " before" << (failed ? " (a refused training)" : "");
        ASSERT_LE(alerts.count(), said)
            << "row " << r << " read back says \"" << (alerts.empty() ? "" : alerts.last().informativeText)
            << "\"" << (failed ? " (a refused training)" : "");
    }
}

// Every shape of the table, each checked on its own.
inline void expectEveryShapeReadsBack(const std::string& name, const LearnerMaker& make,
                                      const InstancesDataset& data) {
    for (const auto& shape : dataShapes()) {
        // A wide shape's tables hold millions of numbers: its read-back would take minutes per learner, and the
        // archive's round trip is the same code on any width.
        if (shape.wide) continue;
        SCOPED_TRACE(name + " on " + shape.name);
        expectShapeReadsBack(shape, make, data);
    }
}

}  // namespace norvatek::testing

namespace norvatek::testing {

// Data scaled by 10^k through a filter: each output column is the data's output times one factor (1 for a
// count, a label or a standardised value, 10^k for a value in the data's units, 10^(k/2) for a square root),
// or the filter refuses naming the scale. `make` gives a fresh filter set up for the data it is handed.
inline void expectFilterRescaledOrRefused(
    const std::string& name, const std::function<std::shared_ptr<Filter>(const InstancesDataset&)>& make,
    const InstancesDataset& data) {
    platform::RecordingAlerts quiet;
    const auto reference = make(data);
    ASSERT_TRUE(reference) << name;
    const auto expected = Filter::useFilter(data, *reference);
    ASSERT_TRUE(expected) << name << " does not filter its own data";
    for (const int power : scalePowers()) {
        SCOPED_TRACE(name + " scaled by 1e" + std::to_string(power));
        const auto scaled = scaledData(data, power);
        platform::RecordingAlerts alerts;
        const auto filter = make(*scaled);
        ASSERT_TRUE(filter);
        std::shared_ptr<InstancesDataset> got;
        try {
            got = Filter::useFilter(*scaled, *filter);
        } catch (const std::exception& error) {
            FAIL() << "the filter threw: " << error.what();
        }
        if (!got) {
            EXPECT_TRUE(refusedForScale(alerts)) << "refused without naming the scale";
            continue;
        }
        ASSERT_EQ(got->numInstances(), expected->numInstances());
        ASSERT_EQ(got->numAttributes(), expected->numAttributes());
        for (long c = 0; c < expected->numAttributes(); ++c) {
            // The column's factor, from its largest value.
            double unit = 0.0, factor = 1.0;
            for (const auto& row : expected->enumerateInstances())
                if (const double a = std::fabs(row->valueIndex(c)); std::isfinite(a) && a > unit) unit = a;
            for (long r = 0; r < expected->numInstances() && unit > 0.0; ++r)
                if (std::fabs(expected->instance(r)->valueIndex(c)) == unit) {
                    factor = got->instance(r)->valueIndex(c) / expected->instance(r)->valueIndex(c);
                    break;
                }
            if (unit == 0.0) unit = 1.0;
            long off = -1;
            for (long r = 0; r < expected->numInstances() && off < 0; ++r) {
                const double a = expected->instance(r)->valueIndex(c), b = got->instance(r)->valueIndex(c);
                const bool fits = std::isnan(a) || std::isnan(b) ? std::isnan(a) && std::isnan(b)
                                                                 : std::fabs(b / factor - a) <= 1e-9 * unit;
                if (!fits) off = r;
            }
            EXPECT_GT(0, off) << "column " << c << " (" << expected->attributeIndex(c)->name() << ") row "
                              << off << ": " << (off < 0 ? 0.0 : got->instance(off)->valueIndex(c))
                              << " scaled, " << (off < 0 ? 0.0 : expected->instance(off)->valueIndex(c))
                              << " on the data as it is (factor " << factor << ")";
        }
    }
}

}  // namespace norvatek::testing

namespace norvatek::testing {

// The value of a row's column as the walks compare it: a nominal value by its label's text (a filter that
// makes labels from the values, as the sorted distinct values, numbers them anew when a value is added).
inline std::string cellText(const Instance& row, long column) {
    const auto& dataset = row.dataset();
    const double v = row.valueIndex(column);
    if (std::isnan(v)) return "?";
    if (dataset && dataset->attributeIndex(column)->isNominal()) return dataset->attributeIndex(column)->value(static_cast<long>(v));
    return testing::fixedText(v);
}

// The shapes of the shared table that add only rows counting as removed: the filter, applied alone (as the
// workspace's transformations apply it), gives every other row the output it gives on the data itself (the
// rows of weight 0 are filtered too, and learn it nothing). The discretizers, the normalisation and the
// variable transformation took such rows into their cut points, ranges and moments.
inline void expectFilterLeavesOutRowsOfWeightZero(
    const std::string& name, const std::function<std::shared_ptr<Filter>(const InstancesDataset&)>& make,
    const InstancesDataset& data) {
    platform::RecordingAlerts quiet;
    const auto expected = Filter::useFilter(data, *make(data));
    ASSERT_TRUE(expected) << name << " does not filter its own data";
    for (const auto& shape : dataShapes()) {
        if (!shape.answersAsTheData) continue;
        SCOPED_TRACE(name + " on " + shape.name);
        const auto ghosts = shape.make(data);
        const auto got = Filter::useFilter(*ghosts, *make(*ghosts));
        ASSERT_TRUE(got) << "refused";
        ASSERT_EQ(got->numAttributes(), expected->numAttributes());
        ASSERT_EQ(got->numInstances(), ghosts->numInstances()) << "the rows of weight 0 are filtered too";
        long k = 0;
        for (long r = 0; r < ghosts->numInstances(); ++r) {
            if (ghosts->instance(r)->weight() == 0.0) continue;
            for (long c = 0; c < expected->numAttributes(); ++c)
                ASSERT_EQ(cellText(*got->instance(r), c), cellText(*expected->instance(k), c))
                    << "row " << k << ", column " << c << " (" << expected->attributeIndex(c)->name() << ")";
            ++k;
        }
    }
}

// A row whose weight is not a number, infinite or below 0: the filter refuses the data with a message and
// filters nothing (the word-vector filter took such weights into its sums and left an archive that could
// not be read back).
inline void expectFilterRefusesBadWeights(
    const std::string& name, const std::function<std::shared_ptr<Filter>(const InstancesDataset&)>& make,
    const InstancesDataset& data) {
    for (const double weight :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0}) {
        SCOPED_TRACE(name + " with a row of weight " + testing::fixedText(weight));
        const auto weighted = withRowWeight(data, weight);
        platform::RecordingAlerts alerts;
        const auto filter = make(*weighted);
        std::shared_ptr<InstancesDataset> got;
        ASSERT_NO_THROW(got = Filter::useFilter(*weighted, *filter));
        EXPECT_FALSE(got) << "the weight was taken";
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_NE(alerts.last().informativeText.find("the row 2 has the weight"), std::string::npos)
            << alerts.last().informativeText;
        EXPECT_NO_THROW(platform::copyByArchiving(*filter)) << "the filter's archive";
    }
}

// The shapes of the shared table whose numbers are counted from a far origin: each output column is the
// data's output, or it plus the origin (a value passed through), rounding of the far values aside; or the
// filter refuses naming the origin.
inline void expectFilterShiftedOrRefused(
    const std::string& name, const std::function<std::shared_ptr<Filter>(const InstancesDataset&)>& make,
    const InstancesDataset& data) {
    platform::RecordingAlerts quiet;
    const auto expected = Filter::useFilter(data, *make(data));
    ASSERT_TRUE(expected) << name << " does not filter its own data";
    for (const auto& shape : dataShapes()) {
        if (!shape.farOrigin) continue;
        SCOPED_TRACE(name + " on " + shape.name);
        const auto shifted = shape.make(data);
        platform::RecordingAlerts alerts;
        const auto got = Filter::useFilter(*shifted, *make(*shifted));
        if (!got) {
            EXPECT_TRUE(refusedForOrigin(alerts)) << "refused without naming the origin";
            continue;
        }
        ASSERT_EQ(got->numInstances(), expected->numInstances());
        ASSERT_EQ(got->numAttributes(), expected->numAttributes());
        for (long c = 0; c < expected->numAttributes(); ++c) {
            double spread = 0.0;
            for (const auto& row : expected->enumerateInstances())
                if (const double v = std::fabs(row->valueIndex(c)); std::isfinite(v)) spread = std::max(spread, v);
            const double offset = got->numInstances() > 0
                                      ? got->instance(0)->valueIndex(c) - expected->instance(0)->valueIndex(c)
                                      : 0.0;
            const bool passed = std::fabs(offset - kFarOrigin) <= 1e-3 * kFarOrigin;
            const double base = passed ? kFarOrigin : 0.0;
            for (long r = 0; r < expected->numInstances(); ++r) {
                const double a = expected->instance(r)->valueIndex(c), b = got->instance(r)->valueIndex(c);
                if (std::isnan(a) && std::isnan(b)) continue;
                ASSERT_LE(std::fabs(b - base - a), 1e-5 * std::max(spread, 1.0))
                    << "row " << r << ", column " << c << " (" << expected->attributeIndex(c)->name() << "): " << b
                    << " from the far origin, " << a << " on the data as it is";
            }
        }
    }
}

}  // namespace norvatek::testing
