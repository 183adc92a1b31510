// Turning the chosen model and the option fields into a configured learner, and evaluating it.
#include "bayeswindows/BayesNetworkModelsController.h"

#include "bayesnet/BMAEstimator.h"
#include "bayesnet/BayesNetEstimator.h"
#include "bayesnet/CISearch.h"
#include "bayesnet/EditableBayesNet.h"
#include "bayesnet/HillClimber.h"
#include "bayesnet/K2.h"
#include "bayesnet/StructureWalks.h"
#include "bayesnet/TreeSearch.h"
#include "bayeswindows/Messages.h"
#include "classifiers/bayes/AODE.h"
#include "classifiers/bayes/BayesianLogisticRegression.h"
#include "classifiers/bayes/HNB.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/bayes/NaiveBayesMultinomial.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "text/DMNBtext.h"

#include <cmath>

namespace norvatek {

using namespace bayeswinmsg;

namespace {

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN and the infinities give 0, because
// converting them to long is undefined.
long truncated(double value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<long>(std::trunc(value));
}

// The common settings: the Markov blanket correction, and the score or cross-validation code.
template <class Search>
std::shared_ptr<Search> localSearch(const BayesOptionFields& o) {
    auto search = std::make_shared<Search>();
    search->setMarkovBlanketClassifier(o.markovBlanket);
    search->setScoreType(BayesNetworkModelsController::scoreTypeCode(o.scoreTypeName));
    return search;
}

// The counterpart of localSearch for searches that are scored by cross-validation: it sets the CV
// type where the other sets the score type. Like it, it returns the concrete type, so that the
// caller can go on with setters the base class may not have.
template <class Search>
std::shared_ptr<Search> globalSearch(const BayesOptionFields& o) {
    auto search = std::make_shared<Search>();
    search->setMarkovBlanketClassifier(o.markovBlanket);
    search->setCVType(BayesNetworkModelsController::cvTypeCode(o.cvTypeName));
    return search;
}

// Shared by the hill climbers, K2 and tabu searches, local and global alike. The genetic,
// annealing and tree searches do not pass through here, so the parent limit and the naive Bayes
// start have no effect on them.
template <class Search>
void climbing(Search& search, const BayesOptionFields& o) {
    search.setInitAsNaiveBayes(o.initializeAsNaiveBayes);
    search.setMaxNrOfParents(o.maxNrOfParents);
}

// Builds the search whose displayed name matches exactly, and gives it just the fields that apply
// to it. A null result is a normal answer and means that no search is to be set. The global
// searches all receive useProb, the local ones never do; a new branch should keep to that split.
std::shared_ptr<SearchAlgorithm> searchAlgorithm(const std::string& name, const BayesOptionFields& o) {
    if (name == "Conditional Independence Search") return localSearch<CISearchAlgorithm>(o);
    if (name == "Conditional Independence Test Search") {
        // The window offers no conditioning-set size, so the search keeps its own.
        return localSearch<ICSSearchAlgorithm>(o);
    }
    // Takes nothing from the option fields, not even the Markov blanket setting that localSearch
    // and globalSearch apply.
    if (name == kNaiveBayes) return std::make_shared<NaiveBayesSearch>();
    if (name == "Genetic Search Global") {
        auto s = globalSearch<GeneticSearchGlobal>(o);
        s->setDescendantPopulationSize(o.descendentPopulation);
        s->setPopulationSize(o.populationSize);
        // The number of runs is optional. When it is unset the setter is skipped and the search
        // keeps its own count, here and in the other branches that test it.
        if (o.runs) s->setRuns(*o.runs);
        s->setSeed(o.seed);
        s->setUseCrossOver(o.useCrossOver);
        s->setUseProb(o.useProb);
        s->setUseMutation(o.useMutation);
        s->setUseTournamentSelection(o.useTournamentSelection);
        return s;
    }
    if (name == "Hill Climber Global") {
        auto s = globalSearch<HillClimberGlobal>(o);
        climbing(*s, o);
        s->setUseProb(o.useProb);
        s->setUseArcReversal(o.useArcReversal);
        return s;
    }
    if (name == "K2 Global") {
        auto s = globalSearch<K2Global>(o);
        climbing(*s, o);
        s->setUseProb(o.useProb);
        s->setRandomOrder(o.useRandomOrder);
        return s;
    }
    if (name == "Repeated Hill Climber Global") {
        auto s = globalSearch<RepeatedHillClimberGlobal>(o);
        climbing(*s, o);
        if (o.runs) s->setRuns(*o.runs);
        s->setSeed(o.seed);
        s->setUseProb(o.useProb);
        s->setUseArcReversal(o.useArcReversal);
        return s;
    }
    // No call to climbing here: besides the common settings this search takes its start value,
    // delta, runs, seed and useProb.
    if (name == "Simulated Annealing Global") {
        auto s = globalSearch<SimulatedAnnealingGlobal>(o);
        s->setTStart(o.TStart);
        s->setDelta(o.delta);
        if (o.runs) s->setRuns(*o.runs);
        s->setSeed(o.seed);
        s->setUseProb(o.useProb);
        return s;
    }
    if (name == "Tabu Search Global") {
        auto s = globalSearch<TabuSearchGlobal>(o);
        s->setTabuList(o.TabuList);
        climbing(*s, o);
        s->setUseProb(o.useProb);
        s->setUseArcReversal(o.useArcReversal);
        if (o.runs) s->setRuns(*o.runs);
        return s;
    }
    if (name == "Tree Augmented Network Global") {
        auto s = globalSearch<TANGlobal>(o);
        s->setUseProb(o.useProb);
        return s;
    }
    if (name == "Genetic Search Local") {
        auto s = localSearch<GeneticSearch>(o);
        s->setDescendantPopulationSize(o.descendentPopulation);
        s->setPopulationSize(o.populationSize);
        if (o.runs) s->setRuns(*o.runs);
        s->setSeed(o.seed);
        s->setUseMutation(o.useMutation);
        s->setUseCrossOver(o.useCrossOver);
        s->setUseTournamentSelection(o.useTournamentSelection);
        return s;
    }
    if (name == "Hill Climber Local") {
        auto s = localSearch<HillClimber>(o);
        climbing(*s, o);
        s->setUseArcReversal(o.useArcReversal);
        return s;
    }
    // The only search that reads the two look-ahead fields; otherwise it is set up like the local
    // hill climber.
    if (name == "Look Ahead Hill Climber") {
        auto s = localSearch<LAGDHillClimber>(o);
        climbing(*s, o);
        s->setUseArcReversal(o.useArcReversal);
        s->setNrOfGoodOperations(o.nrOfGoodOperations);
        s->setNrOfLookAheadSteps(o.nrOfLookAheadSteps);
        return s;
    }
    if (name == "K2 Local") {
        auto s = localSearch<K2>(o);
        climbing(*s, o);
        s->setRandomOrder(o.useRandomOrder);
        return s;
    }
    if (name == "Repeated Hill Climber Local") {
        auto s = localSearch<RepeatedHillClimber>(o);
        climbing(*s, o);
        if (o.runs) s->setRuns(*o.runs);
        s->setSeed(o.seed);
        s->setUseArcReversal(o.useArcReversal);
        return s;
    }
    if (name == "Simulated Annealing Local") {
        auto s = localSearch<SimulatedAnnealing>(o);
        s->setTStart(o.TStart);
        s->setDelta(o.delta);
        if (o.runs) s->setRuns(*o.runs);
        s->setSeed(o.seed);
        return s;
    }
    if (name == "Tabu Search Local") {
        auto s = localSearch<TabuSearch>(o);
        s->setTabuList(o.TabuList);
        climbing(*s, o);
        s->setUseArcReversal(o.useArcReversal);
        if (o.runs) s->setRuns(*o.runs);
        return s;
    }
    if (name == "Tree Augmented Network Local") return localSearch<TAN>(o);
    return nullptr;  // "FromFile" and any other name: the network keeps its own search
}

}  // namespace

// Assembles a network from the window's state without running it. Estimator and search are each
// set only if their name is recognised; otherwise the network keeps what it was constructed with.
// The object is an EditableBayesNet behind a BayesNet pointer, which runNetwork relies on.
std::shared_ptr<BayesNet> BayesNetworkModelsController::configuredNetwork() const {
    auto network = std::make_shared<EditableBayesNet>();
    network->setUseADTree(useADTTreeButton.on);
    // Alpha comes from its own field in the window, not from m_options. Text that yields no number
    // counts as 0.
    const double alpha = platform::readNumber(alphaField.text, platform::NumberRule::Whole).value_or(0.0);
    std::shared_ptr<BayesNetEstimator> estimator;
    if (m_bayesNetEstimatorName == kBMAEstimator || m_bayesNetEstimatorName == kMultinomialBMAEstimator) {
        // The conditional brings both estimators to one pointer type, so the setters below serve
        // either of them.
        auto bma = m_bayesNetEstimatorName == kBMAEstimator ? std::make_shared<BMAEstimator>()
                                                            : std::make_shared<MultinomialBMAEstimator>();
        bma->setAlpha(alpha);
        bma->setUseK2Prior(m_options.useK2Prior);
        estimator = bma;
    } else if (m_bayesNetEstimatorName == kSimpleEstimator) {
        auto simple = std::make_shared<SimpleEstimator>();
        simple->setAlpha(alpha);
        estimator = simple;
    }
    if (estimator) {
        // The options are read back after the setters have run and then handed to setOptions.
        // Swapping the two stages would pass on the values from before the set-up.
        auto own = estimator->getOptions();
        estimator->setOptions(own);
        network->setEstimator(estimator);
    }
    // The same round trip as for the estimator. A null search skips the block and leaves the
    // network's own search in place.
    if (auto search = searchAlgorithm(m_bayesNetAlgorithmName, m_options)) {
        auto own = search->getOptions();
        search->setOptions(own);
        network->setSearchAlgorithm(search);
    }
    return network;
}

// Builds a new learner for the chosen model on every call, with nothing cached. Null means that
// the model is not one of those below; setOptions uses this as its test, so a new model needs a
// branch here to be runnable at all.
std::shared_ptr<AbstractClassifier> BayesNetworkModelsController::configuredClassifier() const {
    const BayesOptionFields& o = m_options;
    const std::string& model = m_bayesModel;
    // Zero or a negative count is replaced by 10, while 250 stays 250. The logistic regression and
    // DMNBtext branches both use the result.
    const long iterations = o.maxIterations > 0 ? o.maxIterations : 10;
    if (model == kAODE) {
        auto learner = std::make_shared<AODE>();
        // AODE gets whole numbers: a weight of 1.5 arrives as 1. The AODEsr branch below passes
        // the same weight field on without cutting it.
        learner->setFrequencyLimit(truncated(o.frequencyLimit));
        learner->setUseMEstimates(o.useMEstimate);
        learner->setWeight(truncated(o.MEstimateWeight));
        learner->setDebug(o.debug);
        return learner;
    }
    if (model == kAODEsr) {
        auto learner = std::make_shared<AODEsr>();
        learner->setMestWeight(o.MEstimateWeight);  // before Laplace, which would refuse the weight
        learner->setUseLaplace(o.useLaplace);
        learner->setCriticalValue(truncated(o.criticalValue));
        learner->setDebug(o.debug);
        return learner;
    }
    if (model == kBayesianLogistic) {
        auto learner = std::make_shared<BayesianLogisticRegression>();
        learner->setHyperparameterRange(o.hyperparameterRange);
        learner->setHyperparameterSelectionID(o.hyperparameterSelection);
        learner->setHyperparameterValue(o.hyperparameterValue);
        learner->setMaxIterations(iterations);
        learner->setNormalizeData(o.normalizeData);
        // The runs field doubles as the number of folds for this model; unset, the learner keeps
        // its own number.
        if (o.runs) learner->setNumFolds(*o.runs);
        learner->setPriorClassID(o.priorClass);
        learner->setThreshold(o.threshold);
        learner->setTolerance(o.tolerance);
        learner->setDebug(o.debug);
        return learner;
    }
    if (model == kComplementNB) {
        auto learner = std::make_shared<ComplementNaiveBayes>();
        learner->setNormalizeWordWeights(o.normalizedWordWeights);
        learner->setSmoothingParameter(o.smoothingParameter);
        learner->setDebug(o.debug);
        return learner;
    }
    if (model == kDMNB) {
        auto learner = std::make_shared<DMNBtext>();
        learner->setMultinomialWord(o.multinomialWord);
        learner->setNumIterations(iterations);
        learner->setDebug(o.debug);
        return learner;
    }
    if (model == kHNB) {
        auto learner = std::make_shared<HNB>();
        learner->setDebug(o.debug);
        return learner;
    }
    if (model == kNaiveBayes) {
        auto learner = std::make_shared<NaiveBayes>();
        learner->setDebug(o.debug);
        learner->setUseKernelEstimator(o.useKernelEstimates);
        learner->setUseSupervisedDiscretization(o.useSupervisedDiscretization);
        return learner;
    }
    if (model == kNBMultinomial) {
        auto learner = std::make_shared<NaiveBayesMultinomial>();
        learner->setDebug(o.debug);
        return learner;
    }
    if (model == kWAODE) {
        auto learner = std::make_shared<WAODE>();
        learner->setDebug(o.debug);
        // One setting answers for three buttons: the internals are wanted as soon as any of these
        // outputs is switched on.
        learner->setInternals(modelSpecOutputButton.on || modelClassOutputButton.on || modelEntropyOutputButton.on);
        return learner;
    }
    return nullptr;
}

// Turns the output buttons into evaluation options, then starts the run that fits the model.
// Options are appended to m_bayesOptions and nothing is cleared here, so the list must be in its
// starting state before the call. The result is false when a run gave no report or was stopped,
// and true otherwise, including when an alert was shown instead of a run.
bool BayesNetworkModelsController::setOptions() {
    if (modelSpecOutputButton.on) {
        m_bayesOptions.push_back("-distribution");
        m_bayesOptions.push_back("-p first-last");
    }
    // Two buttons share this option, so it is added once even if both are on. It is left out for
    // the DMNB model.
    if ((modelClassOutputButton.on || modelConfusiontMatrixButton.on) && m_bayesModel != kDMNB)
        m_bayesOptions.push_back("-i");
    if (modelEntropyOutputButton.on) m_bayesOptions.push_back("-k");

    // The network has to be tested first: configuredClassifier has no branch for it, so it would
    // otherwise end in the error alert.
    if (m_bayesModel == kBayesNetwork) return runNetwork();
    // The learner built here serves only as a test and is dropped at once; runClassifierModel
    // builds its own.
    if (configuredClassifier()) return runClassifierModel();
    platform::clearMessage(kImplementedModelStatus);
    platform::alert(kModelErrorTitle, kModelErrorText);
    return true;
}

// Prepares the data, evaluates the network and appends the report and the network's XML to the
// results. Nothing is appended unless the run completes with a report.
bool BayesNetworkModelsController::runNetwork() {
    auto network = configuredNetwork();
    // The static cast is valid because configuredNetwork creates nothing but EditableBayesNet
    // objects. If that changes, this line must change with it.
    auto& editable = static_cast<EditableBayesNet&>(*network);
    if (m_instanceModelDataset) {
        // The network takes in the dataset first, and the member is then replaced by the network's
        // own instances, so the evaluation below works on the same data as the network.
        editable.editableBayesNet(*m_instanceModelDataset);
        m_instanceModelDataset = editable.getInstances();
    }
    // Tested after the exchange above, so it covers a dataset that was absent from the start as
    // well as one the network returned null or empty.
    if (!m_instanceModelDataset || m_instanceModelDataset->numInstances() == 0) {
        platform::clearMessage(kAdaptModelStatus);
        platform::alert(kModelDatasetErrorTitle, kModelDatasetErrorText);
        return true;
    }
    const std::string report = m_classifier.runClassifier(*network, m_instanceModelDataset, m_bayesOptions);
    // An evaluation that gave no report has said why (an estimator that refuses the structure the search
    // found, a search that failed): there is no network to show.
    if (report.empty() || platform::stopRequested()) return false;
    m_outputResults += report;
    // The XML is taken after the evaluation, because the structure to be shown is the one the run
    // leaves in the network.
    bayesNetGenerator(network->toXMLBIF03());
    return true;
}

// Evaluates any model other than the network. The learner is used without a null check, so the
// caller must have made sure, as setOptions does, that the model has one.
bool BayesNetworkModelsController::runClassifierModel() {
    auto learner = configuredClassifier();
    // The learner's own strings close the run's option list. The set-up has given the learner those settings
    // already, so the evaluation is handed only its own options: given the learner's, it would report them as
    // options it does not know.
    const std::vector<std::string> evaluationOptions = m_bayesOptions;
    // Extends only the member list; the copy above has to be made before this loop. The learner's
    // strings stay in m_bayesOptions even if the run then fails.
    for (auto& option : learner->getOptions()) m_bayesOptions.push_back(std::move(option));
    const std::string report = m_classifier.runClassifier(*learner, m_instanceModelDataset, evaluationOptions);
    if (report.empty() || platform::stopRequested()) return false;
    m_outputResults += report;
    // Set only after a complete run with a report; the network path does not set it.
    m_announceResults = true;
    return true;
}

void BayesNetworkModelsController::bayesNetGenerator(const std::string& xmlBif) {
    m_outputResults += kGraphHeading;
    m_outputResults += xmlBif;
    // The drawing service is optional. Without it the XML still stands in the results, since it
    // was appended first.
    if (m_services.drawNetwork) m_services.drawNetwork(xmlBif);
}

}  // namespace norvatek
