#pragma once
// Density estimators: objects that learn the distribution of one numeric or nominal variable from
// weighted values and answer the estimated probability of a value.
//
// `Estimator` is the base of every density estimator: the option-driven build path (a native-format file,
// an attribute, optionally a class attribute and one class value), the adding of a dataset's values, and
// copies through the keyed archive. Each concrete estimator archives its whole state, so a copy or a saved
// model predicts exactly as the original.
//
// `IncrementalEstimator` marks the estimators that learn from one value at a time, and
// `WeightedInstancesHandler` those whose answers depend on the weights; the discrete, normal and kernel
// estimators are both (a query is valid after every addition).

#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class InstancesDataset;

// Marks an estimator that takes single weighted values.
class IncrementalEstimator {
public:
    virtual ~IncrementalEstimator() = default;
    virtual void addValue(double /*data*/, double /*weight*/) {}
};

// Marks an estimator whose answers depend on the weights of the values it is given.
class WeightedInstancesHandler {
public:
    virtual ~WeightedInstancesHandler() = default;
};

// What the option-driven build reads from its options.
struct Builder {
    std::shared_ptr<InstancesDataset> m_instances;  // the data to estimate from
    long m_attrIndex = -1;                          // attribute whose values are estimated
    long m_classIndex = -1;                         // class attribute
    long m_classValueIndex = -1;                    // class value whose rows are used; -1 for all rows
};

class Estimator : public platform::Codable, public OptionHandler {
public:
    Estimator() = default;

    // The multiple of the precision nearest to x, halves to even. A quotient x / precision within rounding
    // error of half way counts as half way: values on a decimal grid divided by a precision worked out from
    // them land there often (4.5 / (1.8 / 17) is 42.5, computed 42.49999999999999), and the same data at another
    // scale must round alike.
    static double roundToPrecision(double x, double precision) {
        const double t = x / precision;
        const double magnitude = std::fabs(t);
        if (!(magnitude < 0x1p52)) return t * precision;
        double r = (magnitude + 0x1p52) - 0x1p52;
        const double d = magnitude - r;
        if (0.5 - std::fabs(d) <= kHalfWayTolerance * std::max(1.0, magnitude)) {
            const double half = r * 0.5;
            if ((half + 0x1p52) - 0x1p52 != half) r += d > 0.0 ? 1.0 : -1.0;
        }
        return std::copysign(r, t) * precision;
    }
    // How near (relative to the quotient) half way a quotient counts as half way: a few roundings of the
    // quotient, which is what its division and the precision's own rounding leave. A share of 1e-9 of the
    // quotient was more than half a step for values counted from a far origin (1.7e9 over a precision of 0.1
    // is 1.7e10, and 1e-9 of that is 17): every value counted as half way and half of them moved a step.
    static constexpr double kHalfWayTolerance = 64 * std::numeric_limits<double>::epsilon();

    std::string className() const override { return "Estimator"; }

    // ---- Learning and answering ------------------------------------------------------------------------
    // The base refuses (alert) and adds nothing: only incremental estimators take single values.
    virtual void addValue(double data, double weight);
    // The estimate at the value; the base answers 0.
    virtual double getProbability(double data) const;

    // Every row's value at attribute a, with the row's weight (missing values are skipped by the numeric
    // estimators).
    void addValues(const InstancesDataset& data, long attrIndex);
    // As above; min, max and factor are carried for subclasses that scale their input and unused here.
    virtual void addValues(const InstancesDataset& data, long attrIndex, double min, double max,
                           double factor);
    // Class-conditional: only the rows whose class value (at classIndex) is classValue and whose value at
    // attrIndex is present; marks the estimator as built for one class value.
    void addValues(const InstancesDataset& data, long attrIndex, long classIndex, long classValue);
    // As above with a given range, leaving the class mark alone.
    void addValues(const InstancesDataset& data, long attrIndex, long classIndex, long classValue, double min,
                   double max);
    // Adds to `target` copies of the rows whose value at attrIndex is present and whose class value equals
    // classValue; answers their share among the rows with a present value (NaN when there are none).
    double getInstancesFromClass(const InstancesDataset& data, long attrIndex, long classIndex,
                                 double classValue, InstancesDataset& target) const;

    // ---- Building from command-style options ------------------------------------------------------------
    // Reads the build options (-h, -i, -a, -c, -v), hands the rest to the estimator's setOptions, reports
    // left-overs and feeds the data. Nothing is added when the attribute index is out of range.
    static void buildEstimator(Estimator& estimator, std::vector<std::string>& options, bool isIncremental);
    // Feeds the dataset: row by row when incremental, else through addValues (class-conditional when a
    // class value index is given).
    static void buildEstimator(Estimator& estimator, const InstancesDataset& data, long attrIndex,
                               long classIndex, long classValueIndex, bool isIncremental);
    // Reads the build options into the record; false (after the alert) when the attribute index lies
    // outside the dataset, in which case nothing must be built.
    static bool setGeneralOptions(Builder& builder, Estimator* estimator, std::vector<std::string>& options);

    // ---- Copies -------------------------------------------------------------------------------------------
    // A copy through the keyed archive (the whole state of the estimator).
    static std::shared_ptr<Estimator> makeCopy(const Estimator& estimator);
    static std::shared_ptr<Estimator> clone(const Estimator& estimator) { return makeCopy(estimator); }
    // `num` independent copies; without an estimator the alert "No model estimator set" and none.
    static std::vector<std::shared_ptr<Estimator>> makeCopies(const Estimator* estimator, long num);

    // True when `other` is of this estimator's class (or a subclass of it) and the debug flag, class value
    // and class mark are equal.
    bool equals(const platform::Object& other) const;

    // A new estimator of the named registered class, configured from the options; nothing (after the
    // "Class Error" alert) when no estimator class has that name.
    static std::shared_ptr<Estimator> forName(std::string_view className, std::vector<std::string>& options);

    // ---- Options: -D -------------------------------------------------------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void setDebug(bool debug) { m_Debug = debug; }
    bool getDebug() const { return m_Debug; }
    static std::string debugTipText();

    // The base answers a single blank.
    virtual std::string toString() const { return " "; }

    double classValueIndex() const { return m_classValueIndex; }
    void setClassValueIndex(double value) { m_classValueIndex = value; }
    bool noClass() const { return m_noClass; }

    // ---- Keyed archive: "Debug", "classValue", "noClass", then each subclass's state --------------------
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // True when `other` is an instance of this object's class or of a subclass of it.
    virtual bool isKindOfMyClass(const Estimator& other) const;

private:
    // Rows of one class value with a present value, added with their weights.
    void addClassValues(const InstancesDataset& data, long attrIndex, long classIndex, long classValue);

    bool m_Debug = false;
    double m_classValueIndex = -1.0;
    bool m_noClass = true;
};

}  // namespace norvatek
