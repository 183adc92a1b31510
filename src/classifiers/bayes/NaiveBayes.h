#pragma once
// Naive Bayes over per-attribute density estimators: for every class value, each nominal attribute is
// modelled by Laplace-corrected counts and each numeric one by a normal density (or a kernel density)
// whose precision is the mean gap between the attribute's distinct values; the class prior is
// Laplace-corrected counts. Numeric attributes may instead be discretized (supervised, by minimum
// description length) before training. The updateable variant learns row by row and never discretizes.
//
// G. H. John, P. Langley, Estimating continuous distributions in Bayesian classifiers. Proceedings of the
// 11th Conference on Uncertainty in Artificial Intelligence (1995), 338-345.

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/FoldLearner.h"
#include "classifiers/framework/RowBlockPredictor.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "classifiers/framework/NormalEstimator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

class DiscretizeSupervised;
class Estimator;
class NormalEstimator;

// One row of the estimator table (one estimator per class value), archived as one object.
class EstimatorRow : public platform::Codable {
public:
    std::string className() const override { return "EstimatorRow"; }
    std::vector<std::shared_ptr<Estimator>> estimators;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};

class NaiveBayes : public AbstractClassifier, public Aggregateable, public FoldLearner, public RowBlockPredictor {
public:
    static constexpr double DEFAULT_NUM_PRECISION = 0.01;

    NaiveBayes();
    ~NaiveBayes() override;
    std::string className() const override { return "NaiveBayes"; }
    virtual std::string globalInfo() const;

    // Rows with a missing class are left out; the caller's data is not changed.
    void buildClassifier(const InstancesDataset& data) override;
    // The rows are read where they stand; discretization filters a copy of them.
    bool trainingOnlyReadsRows() const override { return true; }
    // The next training is on the rows of that fold: it takes its numeric precisions from those worked out
    // once, for every fold of the cross-validation, from the sorted values of all its rows (the numbers the
    // fold's own sorted values give), when the rows it is given are the fold's.
    void beforeFold(const CrossValidationFolds& folds, long fold) override;
    // Adds one row in the training header's format; a row with a missing class is ignored.
    void updateClassifier(const Instance& instance);
    // One probability per class value, summing to 1 (empty for a model without classes).
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // The classes' count with a model, else 0.
    std::size_t distributionWidth() const override;
    // Rows of a model whose attributes all have normal densities (one precision to an attribute) or are
    // nominal, a block at a time (a missing value adds nothing), each with the very bits
    // distributionForInstance gives it; the rows of any other model are left to distributionForInstance.
    std::size_t distributionsForRows(std::span<const Instance* const> rows, double* out) override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Instances; }

    // Adds a model trained on other rows of the same header: counts and weighted sums add, kernels join
    // at this model's precision. False, after an alert, for discretized models or other headers.
    bool aggregate(const platform::Object& other) override;
    void finalizeAggregation() override {}

    // ---- Options: -K, -D, -O, then the base's ------------------------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    bool getUseKernelEstimator() const { return m_UseKernelEstimator; }
    // On switches discretization off.
    void setUseKernelEstimator(bool value);
    bool getUseSupervisedDiscretization() const { return m_UseDiscretization; }
    // On switches the kernel estimator off.
    virtual void setUseSupervisedDiscretization(bool value);
    bool getDisplayModelInOldFormat() const { return m_displayModelInOldFormat; }
    void setDisplayModelInOldFormat(bool value) { m_displayModelInOldFormat = value; }
    static std::string useKernelEstimatorTipText();
    static std::string useSupervisedDiscretizationTipText();
    static std::string displayModelInOldFormatTipText();

    // ---- Model text -----------------------------------------------------------------------------------
    // The table with one column per class value, or the old listing when that layout is chosen.
    std::optional<std::string> toString() const override;
    std::string toStringTable() const;
    std::string toStringOriginal() const;
    // The pad text repeated `length` times before (leftPad) or after the text.
    static std::string pad(const std::string& text, const std::string& padChar, long length, bool leftPad);

    // The trained state.
    const std::vector<std::vector<std::shared_ptr<Estimator>>>& m_DistributionsField() const { return m_Distributions; }
    const std::shared_ptr<DiscreteEstimator>& m_ClassDistributionField() const { return m_ClassDistribution; }
    long m_NumClassesField() const { return m_NumClasses; }

    // Keyed archive: "Distributions", "ClassDistribution", "UseKernelEstimator", "UseDiscretization",
    // "NumClasses", "Instances", "Disc", "DisplayModel". Copies go through it and are deep.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // The precision of a numeric attribute: the mean gap between its distinct present values; the default
    // when there are fewer than two.
    static double numericPrecision(const InstancesDataset& rows, long attribute);
    // The first attribute of the header (the class aside) whose weight is below 0 or not finite, with what
    // is wrong ("is below 0", "is not a finite number"), or nothing: each attribute's probabilities are
    // raised to its weight, and such a power turns a probability of 0 into an infinite score.
    static std::optional<std::pair<std::string, std::string>> attributeWeightFault(const InstancesDataset& header);
    void addRow(const Instance& instance);
    // The first attribute with a normal density whose mean or spread is not a finite number (values near
    // 1e300, whose deviations' squares lie beyond the doubles), or nothing.
    std::optional<std::string> overflowingAttribute() const;
    // The first numeric attribute whose values are too small for its normal densities, if any.
    std::optional<std::string> underflowingAttribute() const;
    // No model: prediction answers no classes, as before any training.
    void dropModel();
    // Fails the training after the alert, leaving no model.
    void refuseTraining(const std::string& text);

    std::vector<std::vector<std::shared_ptr<Estimator>>> m_Distributions;
    std::shared_ptr<DiscreteEstimator> m_ClassDistribution;
    bool m_UseKernelEstimator = false;
    bool m_UseDiscretization = false;
    long m_NumClasses = 0;
    std::shared_ptr<InstancesDataset> m_Instances;
    std::shared_ptr<DiscretizeSupervised> m_Disc;
    bool m_displayModelInOldFormat = false;

private:
    // The table's normal estimators laid out for prediction, with its nominal attributes' logarithms: the
    // listed cells are the normal cells of every attribute but the class, attribute by attribute and class by
    // class, each with its attribute and its estimator's fields side by side, padded to whole vectors.
    // Made again after any change to the table (training, a row added, an aggregation, reading an archive).
    struct NormalCells {
        // The table's attributes when it was laid out.
        std::size_t attributes = 0;
        // The listed cells' attributes, as runs of cells of one attribute: (attribute, cells).
        std::vector<std::pair<long, std::size_t>> runs;
        NormalEstimator::Cells fields;
        // Each listed cell's attribute weight (1 past the last).
        std::vector<double> weights;
        std::size_t count = 0, padded = 0;
        std::size_t classes = 0;
        long classIndex = -1;
        // The attributes but the class whose cells are discrete estimators of one count of symbols (the
        // nominal attributes), in order, each with the logarithm of every class's probability of every
        // symbol raised to the attribute's weight, floored at log 1e-75 ([class * symbols + symbol]).
        struct Nominal {
            long attribute = 0;
            long symbols = 0;
            std::vector<double> logs;
            // The first class's estimator, which reads a value's symbol as each of them does.
            const DiscreteEstimator* reader = nullptr;
        };
        std::vector<Nominal> nominal;
        // Whether every attribute but the class has normal or discrete estimators for every class: prediction
        // then adds the logarithms of the factors.
        bool sumsOfLogs = false;
        // Whether the cells of each run share one precision: a row's value is then rounded once for the
        // run. The runs' attributes and precisions (padded to whole vectors with attribute 0 and precision
        // 1), and each listed cell's run (the padded cells: the place past the padded
        // runs).
        bool sharedPrecisions = false;
        std::vector<long> runAttributes;
        std::vector<double> runPrecisions;
        std::vector<std::uint32_t> cellRuns;
        // 0, 1, 2, ...: each cell its own value, when the cells of a run do not share a precision.
        std::vector<std::uint32_t> ownValues;
    };
    const NormalCells& normalCells(std::size_t classes, long classIndex);
    // Adds to sums[c * stride] the logarithm of class c's factor of every nominal attribute of `cells`, in
    // order, given a row's value of each (values[j] for cells.nominal[j]; a missing value adds nothing).
    static void addNominalLogs(const NormalCells& cells, const double* values, std::size_t classes, double* sums,
                               std::size_t stride);
    bool m_cellsFound = false;
    NormalCells m_normalCells;
    // Set by beforeFold for the next training only.
    const CrossValidationFolds* m_folds = nullptr;
    long m_fold = -1;
    // Prediction's work space: the row's values for the listed cells (or for the runs, and then rounded),
    // and the logarithms of the cells' factors; for a block of rows, the runs' values row after row, rounded,
    // then in a column per run, the cells' logarithms and the classes' sums, a row per place in each, and the
    // rows' values of the nominal attributes.
    NormalEstimator::LogFactorRoom m_factorRoom;
    std::vector<double> m_fields, m_factors, m_runValues;
    std::vector<double> m_blockRunValues, m_blockValues, m_blockColumns, m_blockFactors, m_blockSums,
        m_blockNominalValues;
};

// The row-by-row variant: build it on a header without rows, then feed rows; it refuses discretization.
class NaiveBayesUpdateable : public NaiveBayes, public UpdateableClassifier {
public:
    std::string className() const override { return "NaiveBayesUpdateable"; }
    std::string globalInfo() const override;
    void updateClassifier(const Instance& instance) override { NaiveBayes::updateClassifier(instance); }
    // -D is refused as a whole: the alert of setUseSupervisedDiscretization, and none of the options is
    // applied (with -K the base's refusal of the pair).
    void setOptions(std::vector<std::string>& options) override;
    // On: the alert "Naive Bayes Model Error"; discretization stays off either way.
    void setUseSupervisedDiscretization(bool value) override;
};

}  // namespace norvatek
