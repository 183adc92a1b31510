#pragma once
// The map task of the classifier job: trains one classifier on the rows of one chunk. The base
// classifier is wrapped with the chunk's pre-processing filters; a learner that really learns row by row
// trains as the rows arrive (incremental mode), every other one on all collected rows at the end (batch
// mode), optionally capped by a reservoir sample; one cross-validation fold can be held out. The batch
// shuffle and the folds are drawn from the task's seed, so the evaluation task of the same chunk and seed
// tests exactly the rows that training held out.

#include "data/options/OptionHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class AbstractClassifier;
class Environment;
class Filter;
class Instance;
class InstancesDataset;
class ReservoirSample;

class ZoridClassifierMapTask : public OptionHandler {
public:
    static constexpr const char* TOTAL_NUMBER_OF_MAPS = "total.num.maps";

    // A new REPTree as the base classifier.
    ZoridClassifierMapTask();
    ~ZoridClassifierMapTask() override;

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    // The filter's class name and, after two blanks, its options.
    static std::string getFilterSpec(const Filter& filter);

    // Stores the classifier as the base; an iterated one gets its share of the iterations when the
    // environment says how many map tasks run.
    void setClassifier(std::shared_ptr<AbstractClassifier> classifier);
    // The trained classifier (the wrapper, after a setup that wrapped it).
    const std::shared_ptr<AbstractClassifier>& getClassifier() const { return m_classifier; }
    std::string classifierTipText() const { return "The classifier to use"; }
    void setSeed(std::string seed) { m_seed = std::move(seed); }
    const std::string& getSeed() const { return m_seed; }
    std::string seedTipText() const {
        return "Random seed for shuffling the training data and reservoir sampling (batch learning only).";
    }
    void setForceVotedEnsembleCreation(bool force) { m_forceVotedEnsemble = force; }
    bool getForceVotedEnsembleCreation() const { return m_forceVotedEnsemble; }
    std::string forceVotedEnsembleCreationTipText() const {
        return "Force the creation of a Vote ensemble even if the base classifier is directly aggregateable";
    }
    // Pre-constructed filters are kept out of the list (they join only through addPreconstructedFilterToUse).
    void setFiltersToUse(const std::vector<std::shared_ptr<Filter>>& filters);
    std::vector<std::shared_ptr<Filter>> getFiltersToUse() const;
    void addPreconstructedFilterToUse(std::shared_ptr<Filter> filter);
    std::string filtersToUseTipText() const {
        return "Filters to pre-process the data with before passing it to the classifier. Note that in order to "
               "remain directly aggregateable to a single model StreamableFilters must be used with Aggregateable "
               "classifiers.";
    }
    void setUseReservoirSamplingWhenBatchLearning(bool use) { m_useReservoirSampling = use; }
    bool getUseReservoirSamplingWhenBatchLearning() const { return m_useReservoirSampling; }
    std::string useReservoirSamplingWhenBatchLearningTipText() const {
        return "Apply reservoir sampling to enforce a maximum number of training instances when batch learning";
    }
    void setReservoirSampleSize(long size) { m_sampleSize = size; }
    long getReservoirSampleSize() const { return m_sampleSize; }
    std::string reservoirSampleSizeTipText() const {
        return "The sample size (number of instances/rows) for reservoir sampling";
    }
    void setForceBatchLearningForUpdateableClassifiers(bool force) { m_forceBatchForUpdateable = force; }
    bool getForceBatchLearningForUpdateableClassifiers() const { return m_forceBatchForUpdateable; }
    std::string forceBatchLearningForUpdateableClassifiersTipText() const {
        return "Use batch training even if the base classifier is an incremental (Updateable) one.";
    }
    void setContinueTrainingUpdateableClassifier(bool resume) { m_continueTrainingUpdateable = resume; }
    bool getContinueTrainingUpdateableClassifier() const { return m_continueTrainingUpdateable; }
    std::string continueTrainingUpdateableClassifierTipText() const {
        return "Continue training (updating) an incremental classifier with the incoming data (rather than start "
               "from scratch)";
    }
    void setFoldNumber(long fold) { m_foldNumber = fold; }
    long getFoldNumber() const { return m_foldNumber; }
    std::string foldNumberTipText() const {
        return "Set the fold number to train the classifier with. Default (-1) is to use all the data for training "
               "the classifier. Use in conjunction with setTotalNumberOfFolds";
    }
    void setTotalNumFolds(long folds) { m_totalFolds = folds; }
    long getTotalNumFolds() const { return m_totalFolds; }
    std::string totalNumFoldsTipText() const {
        return "The total number of folds. Use in conjunction with setFoldNumber(). Only has an effect if "
               "setFoldNumber() is set to something other than -1.";
    }
    long getNumTrainingInstances() const { return m_numTrainingInstances; }
    // The reservoir-sampling filter, present while sampling is set up (a caller may give it its input
    // format ahead of the set-up).
    const std::shared_ptr<ReservoirSample>& m_reservoirSample() const { return m_reservoir; }
    void addToTrainingHeader(const InstancesDataset& rows);
    void addToTrainingHeaderInstance(const Instance& row);
    void setEnvironment(std::shared_ptr<Environment> env) { m_env = std::move(env); }

    // Wraps the base classifier with the filters, when there are any.
    // False, after its alert, when a filter asked for cannot go with the learner.
    bool determineWrapperClassifierToUse(const InstancesDataset& header);
    // Prepares training on data of this header (class index set); false after an alert.
    bool setup(const InstancesDataset& header);
    void processInstance(const Instance& row);
    // Trains in batch mode on the collected rows (or the training part of the fold); false, after the
    // alert, when the rows cannot be split into the folds asked for (fewer rows than folds).
    bool finalizeTask();
    // True when rows train the classifier as they arrive.
    bool isIncremental() const;
    // The seed as a number: 1 for an empty text, else the text after variable substitution.
    long seedValue() const;

private:
    std::shared_ptr<AbstractClassifier> m_classifier;
    // The classifier as the user gave it: a second setup wraps this one again, not the wrapper.
    std::shared_ptr<AbstractClassifier> m_baseClassifier;
    bool m_forceBatchForUpdateable = false;
    bool m_continueTrainingUpdateable = false;
    long m_totalFolds = 1;
    long m_foldNumber = -1;
    long m_numTrainingInstances = 1;
    long m_numInstances = 1;
    std::shared_ptr<InstancesDataset> m_trainingHeader;
    std::shared_ptr<Environment> m_env;
    bool m_useReservoirSampling = false;
    std::shared_ptr<ReservoirSample> m_reservoir;
    long m_sampleSize = -1;
    bool m_forceVotedEnsemble = false;
    std::vector<std::shared_ptr<Filter>> m_filtersToUse;
    std::string m_seed = "1";
};

}  // namespace norvatek
