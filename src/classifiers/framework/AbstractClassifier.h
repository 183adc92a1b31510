#pragma once
// The base of every learner: default predictions (each of classifyInstance and distributionForInstance
// derived from the other, so a learner supplies one), duplication through the keyed archive, the two
// options every learner inherits, and creation by class name.
//
// Optional abilities are interfaces a learner takes only when it offers them: UpdateableClassifier,
// BatchPredictor, RowBlockPredictor, Aggregateable, Drawable, PartitionGenerator (ask with dynamic_cast). A
// learner is not an OptionHandler: it declares its option operations itself.

#include "classifiers/framework/Classifier.h"
#include "data/options/Option.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class AttributeProperties;
class Evaluation;

class AbstractClassifier : public Classifier {
public:
    AbstractClassifier();
    ~AbstractClassifier() override;

    // ---- Predictions ---------------------------------------------------------------------------------
    // From the distribution: element 0 for a numeric or date class; for a nominal class the index of the
    // first largest element, missing when no element is above 0; missing for other class kinds. A learner
    // that supplies neither prediction gets one alert and a missing value.
    double classifyInstance(const Instance& instance) override;
    // From the prediction: for a numeric or date class a one-element list holding it; for a nominal class
    // 1 at the predicted index (all zeros when the prediction is missing); zeros for other class kinds.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;

    // A class that trains nothing of its own (the bases of the wrappers and combiners, named on their own)
    // has no prediction: its training fails after its alert.
    void buildClassifier(const InstancesDataset& data) override;

    // ---- Failed training -----------------------------------------------------------------------------
    // True when the last training failed after its alert (an optimisation that gave no number, data the
    // learner cannot use): the learner then has no model, and the evaluation, job or window that asked for
    // the training stops there and reports nothing from it. A learner that wraps others answers for them.
    virtual bool trainingFailed() const { return m_TrainingFailed; }
    // Trains `learner` on `data` for a caller that reports from the model: false when the training failed,
    // its alert shown (an error in the data the learner raised is shown here, under its own title; a numerical
    // failure under the learner's name, with the rows' weights).
    static bool trainForReport(AbstractClassifier& learner, const InstancesDataset& data);
    // True for a learner whose training only reads the rows it is given: it changes no value, weight or
    // dataset of a row, neither directly nor through a filter that passes rows on. Cross-validation then
    // trains it on a listing of its fold's rows instead of copies of them. False in the base: a learner that
    // does not say so gets rows of its own.
    virtual bool trainingOnlyReadsRows() const { return false; }

    // ---- What some learners hand out (nothing in the base) ---------------------------------------------
    virtual std::shared_ptr<InstancesDataset> getTransformedData() const { return nullptr; }
    virtual std::optional<std::vector<double>> getCoefficients() const { return std::nullopt; }
    virtual std::optional<std::vector<long>> selectedAttributes() const { return std::nullopt; }
    // The trained model as text; nothing in the base.
    virtual std::optional<std::string> toString() const { return std::nullopt; }

    // ---- Creation and duplicates -------------------------------------------------------------------------
    // A new learner of the named class with these options applied (setOptions); alert "Class Error" and
    // nothing when no learner has the name.
    static std::shared_ptr<AbstractClassifier> forName(std::string_view className,
                                                       std::vector<std::string> options);
    // A deep copy through the keyed archive: it carries exactly what the learner's archive keys carry.
    static std::shared_ptr<AbstractClassifier> makeCopy(const AbstractClassifier& model);
    // `num` independent copies; alert and nothing when no learner is given.
    static std::optional<std::vector<std::shared_ptr<AbstractClassifier>>> makeCopies(
        const AbstractClassifier* model, long num);

    // The run entry of the windows: prepares this learner's evaluation for the data and runs the evaluation
    // driver on `learner` with the options; answers the report (empty after an alert). The learner is left
    // trained; the option list is not changed.
    std::string runClassifier(AbstractClassifier& learner, std::shared_ptr<InstancesDataset> data,
                              const std::vector<std::string>& options);

    // ---- Options: "-output-debug-info", "-do-not-check-capabilities" -------------------------------------
    // Learners extend these three with their own options. setOptions reads a copy of the list, so the
    // caller's list keeps every element. A refused value alerts and throws OptionValueError
    // (data/options/OptionValues.h).
    virtual std::vector<Option> listOptions() const;
    virtual void setOptions(std::vector<std::string>& options);
    // At most one element: the debug flag when on, else the capabilities flag when on.
    virtual std::vector<std::string> getOptions() const;
    void setDebug(bool debug) { m_Debug = debug; }
    bool getDebug() const { return m_Debug; }
    std::string debugTipText() const { return "If set to true, classifier may output additional info to the console."; }
    void setDoNotCheckCapabilities(bool doNotCheck) { m_DoNotCheckCapabilities = doNotCheck; }
    bool getDoNotCheckCapabilities() const { return m_DoNotCheckCapabilities; }
    std::string doNotCheckCapabilitiesTipText() const {
        return "If set, classifier capabilities are not checked before classifier is built (Use with caution "
               "to reduce runtime).";
    }
    // For a learner that reads its options itself and reports what is left over: whether the list holds
    // "-do-not-check-capabilities", taken out of it (the learner sets the field once every value of the
    // list is accepted), so that the flag every learner takes is kept and not reported as a conflict.
    static bool takeCapabilityFlag(std::vector<std::string>& options);
    // Appends "-do-not-check-capabilities" to a learner's own options when it is on and not there yet.
    void appendCapabilityFlag(std::vector<std::string>& options) const;
    bool m_RemoveUselessField() const { return m_RemoveUseless; }
    void setM_RemoveUseless(bool removeUseless) { m_RemoveUseless = removeUseless; }

    // The evaluation that the run entry drives (none until the evaluation exists).
    const std::shared_ptr<Evaluation>& m_EvaluationField() const { return m_Evaluation; }
    void setM_Evaluation(std::shared_ptr<Evaluation> evaluation) { m_Evaluation = std::move(evaluation); }

    // The base writes no archive keys; each archivable learner writes its own.
    std::string className() const override { return "AbstractClassifier"; }
    void encodeWithCoder(platform::KeyedArchiver& /*coder*/) const override {}
    void initWithCoder(platform::KeyedUnarchiver& /*coder*/) override {}

    // The kinds of class a learner learns.
    enum ClassKinds : unsigned { kNominalClass = 1, kNumericClass = 2, kNominalOrNumericClass = 3 };
    // Whether the attribute holds counts of a word (plain numeric, not a date), for the learners that read
    // every value as a count (wordCountAttributes).
    static bool holdsWordCounts(const AttributeProperties& attribute);

protected:
    // What every learner asks first of its training data: true (the training not failed) when the data's
    // class is of a kind the learner learns, it has rows to learn from (takesRowsOf) and every row's weight
    // is a finite number of at least 0; otherwise the training fails, after an alert under `title` naming
    // what the learner cannot handle. Data without a class attribute are refused (takesClassAttributeOf).
    bool takesClassOf(const InstancesDataset& data, ClassKinds kinds, const std::string& title);
    // What a learner asks of its training rows: true when some row has a class value and a weight other than
    // 0; otherwise the training fails, after an alert under `title` naming the learner and the data (a class
    // missing in every row, no rows, every row with a class weighing 0): a model of nothing answers from
    // nothing. No rows at all are the start of a stream for a learner that learns row by row (an
    // UpdateableClassifier), which takes them; it refuses only rows none of which has a class value.
    bool takesRowsOf(const InstancesDataset& data, const std::string& title);
    // True when the data have a class attribute; otherwise the training fails, after an alert under `title`
    // naming the learner and the data: a model without a class answers nothing a prediction could use.
    bool takesClassAttributeOf(const InstancesDataset& data, const std::string& title);
    // The weight check of takesClassOf alone, for a learner that hands its data on to others (a filter may
    // drop the row whose weight is refused before they see it).
    bool takesRowWeightsOf(const InstancesDataset& data, const std::string& title);
    // For a row given to an updateable learner: true when its weight is a finite number of at least 0;
    // otherwise an alert under `title` and the row is not learnt.
    bool takesRowWeight(const Instance& row, const std::string& title) const;
    // The rows a training learns from: the data itself, or, when some rows weigh 0, a copy without them. A row
    // of weight 0 counts as a row removed: its values, however far out, change nothing (they entered the
    // precisions, folds, samples and unweighted sums of the learners). The copy lives with the learner.
    const InstancesDataset& rowsToLearn(const InstancesDataset& data);
    // The attributes besides the class that the learner can use: true at numeric (and date) and nominal
    // ones. The others (string and relational, whose values are positions in a list) are left out of the
    // model, never read as numbers: they are named in one alert under `title`.
    std::vector<bool> usableAttributes(const InstancesDataset& data, const std::string& title) const;
    // For a learner that reads every attribute's value as a count of a word: true at the plain numeric
    // attributes besides the class. A nominal value is the position of its label (its order changes with the
    // order of the rows a file lists), a date a time and a string or relational value a position in a list:
    // none is a count. They are left out of the model and named in one alert under `title`.
    std::vector<bool> wordCountAttributes(const InstancesDataset& data, const std::string& title) const;
    // For a learner that takes no string or relational attribute at all: false, after an alert under
    // `title` naming the first such attribute, and the training failed; true otherwise.
    bool takesAttributeKindsOf(const InstancesDataset& data, const std::string& title);
    void setTrainingFailed(bool failed) { m_TrainingFailed = failed; }
    // Shows why the training failed and marks it failed: the learner has no model.
    void failTraining(const std::string& title, const std::string& text, std::vector<std::string> buttons = {"Ok"});

    bool m_DoNotCheckCapabilities = false;
    bool m_Debug = false;
    bool m_RemoveUseless = false;
    std::shared_ptr<Evaluation> m_Evaluation;

private:
    // The attributes besides the class that `keep` accepts; those it does not are named in one alert under
    // `title`, in the singular or plural text (the learner's name, then the names).
    std::vector<bool> attributesKept(const InstancesDataset& data, const std::string& title,
                                     bool (*keep)(const AttributeProperties&), const char* leftOutOne,
                                     const char* leftOutMany) const;

    bool m_TrainingFailed = false;
    std::shared_ptr<InstancesDataset> m_RowsToLearn;
    // Set while one of the two default predictions asks the other; a second entry means the learner
    // supplies neither, which would otherwise recurse without end.
    bool m_InDefaultPrediction = false;
    bool m_PredictionLoop = false;
    // True (after the one alert) when the default prediction just met that loop.
    bool endDefaultPrediction();
};

}  // namespace norvatek
