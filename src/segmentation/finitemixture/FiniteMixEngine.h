#pragma once
// The finite-mixture engine: fits mixtures of g multivariate normal or t components to the entities of
// the current dataset by EM (Dempster, Laird and Rubin, 1977), from hierarchical, random, k-means or
// user-given starts, with information criteria, a bootstrap likelihood-ratio test of g against g + 1
// components, and bootstrap or information-matrix standard errors.
//
// One engine serves one run. The segmentation run creates it with the modeling data, fills its preference
// record and the home folder, opens the results report and the numeric log, and calls `setupRun`, then
// `runAnalysis`. The run arrays are the engine's own, sized to the run at setup; the limits of the model
// (5000 entities, 40 variables, 10 components) are refused with their codes. A failure travels as a code
// number in `run.code`; the alerts take the index of that code in the table of FiniteMixErrors.h.

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "distributions/ZoridStatDistributions.h"
#include "platform/Files.h"
#include "segmentation/finitemixture/FiniteMixEM.h"

namespace norvatek {

// The entities: key and values, in the order the rows of the data are filled (entity k is entry k).
using ModelingData = ZoridStatDistributions::ModelingData;

// The finite-mixture options as the options window holds them; the run copies them into the engine's
// preference record. Texts where the window has text fields.
struct FiniteMixOptions {
    long analysisModel = 2;      // 0 simulate, 1 bootstrap assessment, 2 one g, 3 range of g,
                                 // 4 discriminant analysis, 5 new-data densities, 6 data allocation
    long bootstrapSEMethod = 0;  // mode 1: 1 test, 2 standard errors, 3 both; mode 3: 1 stepwise test
    long estimationMethod = 0;   // standard errors: 1 resampling, 2 weighted likelihood, 3 parametric,
                                 // 4 information matrix
    long bootstrapReplications = 0;
    long seReplications = 0;
    long bootstrapTestReplications = 0;
    std::string entitiesText;
    std::string variablesText;
    long ng0 = 2;                // g; the first g of a range
    long ng1 = 2;                // the last g of a range
    long levelSignificance = 0;  // percent; ends the range of g
    long covariance = 2;         // 1 equal, 2 unrestricted, 3 equal diagonal, 4 unrestricted diagonal
    long initialInt = 3;  // mode 2 start: 1 user grouping, 2 user parameters, 3 automatic, 4 user posteriors
    long variableSubset = 2;
    long randomStart = 0;
    std::string pctDataText = "100";  // percent of the entities drawn by a random start
    long kmeansStart = 0;
    bool extraOptionsFlag = false;
    long seedX = 1, seedY = 2, seedZ = 3;
    std::string inputOptionsFile;
    std::vector<long> extraOptionsArray;
    double startEMTolerance = 0.0, startEMIterations = 0.0;
    double finalEMTolerance = 0.0, finalEMIterations = 0.0;
    double spaceEfficiency = 0.0;  // 0 none, 1 partial, 2 extreme
    std::string outputFile;
    long tNUEstimationMethod = 0;
    std::string tNUValueText;  // degrees of freedom separated by ","
    std::vector<long> isHierArray, isuStandardArray;
    std::vector<double> betaArray;
};

// The run arrays and scalars: the data, the parameters handed between fits, and the results of every g
// of the run (index k, the position of g in the run). Sized by the setup.
struct FiniteMixRunArrays {
    void size(long n, long p, long gmax);

    long n = 0, p = 0, gmax = 0;
    std::vector<double> data;                              // n x p
    std::vector<double> posteriors;                        // n x gmax
    std::vector<double> means;                             // gmax x p
    std::vector<double> covariances;                       // gmax x p x p
    std::vector<double> proportions;                       // gmax
    std::vector<double> nu;                                // gmax
    std::array<double, 4> control{1e-6, 500, 1e-6, 500};   // start tolerance, cap; final tolerance, cap
    std::vector<long> initialGroups, knownGroups, groups;  // n
    std::vector<long> variableIndex;                       // p
    // One slot per g of the run.
    std::vector<double> rangeMeans, rangeCovariances, rangeProportions;
    std::vector<long> rangeGroups;  // n x slots
    std::vector<double> rangeAIC, rangeBIC, rangeAWE, rangeLambda, rangePValue, rangeLogLikelihood;
    std::vector<double> workNu;
    std::vector<double> seProportions, seMeans, seCovariances;  // gmax; gmax x p; gmax x p x p
    std::vector<double> entityWeights;                          // n

    long components = 0, maxComponents = 0, covarianceType = 2, usedVariables = 0;
    double significance = 0.0;
    long code = 0;            // 0, or a code of the failure table
    bool failed = false;      // some fit, inversion or estimate failed as a whole
    long lastComponents = 0;  // the last g the analysis fitted
    std::vector<long> capReached;  // the g whose final fit stopped at the iteration cap, not converged
};

// Ends a run in order with a code of the failure table (an unusable generator, a result file that cannot
// be created); the analysis catches it and leaves the code in run.code.
class FiniteMixRunEnded : public std::runtime_error {
public:
    explicit FiniteMixRunEnded(long code) : std::runtime_error("finite-mixture run ended"), code(code) {}
    long code;
};

struct ReplicateRecords;
struct ReplicateSample;

class FiniteMixEngine {
public:
    enum class SetupOutcome { Ready, Failed, Cancelled };

    FiniteMixEngine();
    explicit FiniteMixEngine(ModelingData modelingData);
    ~FiniteMixEngine();
    FiniteMixEngine(const FiniteMixEngine&) = delete;
    FiniteMixEngine& operator=(const FiniteMixEngine&) = delete;

    // --- run setup ---
    // Turns the preferences into the option table, checks the limits, loads the data and reads the
    // input file. `Failed` leaves the code in run.code; `Cancelled` means the user chose "Cancel".
    SetupOutcome setupRun(long& entityCount, long& variableCount);
    // Applies the extra option codes in order; false when one of them ends the run.
    bool applyExtraOptions(bool& needsRandom);
    void completeCovariances();
    // Reads one group per entity; 6 (with its alert) for a group outside 0..g-1 or -1.
    long readInitialGrouping();
    // Known groups: a classified entity gets 1 in its group's column and 0 elsewhere.
    void fixClassifiedPosteriors(fm::EmWorkspace& fit) const;

    // --- analysis ---
    // Dispatches on the analysis mode; codes stay in run.code. Polls the stop request. At its end every
    // file the run wrote is flushed and checked: one that could not be written whole (a full disk) gives
    // code 60, an alert naming the reason and no result files (all of them removed), and the reason stays
    // in `filesNotWritten`.
    void runAnalysis();
    std::optional<std::string> filesNotWritten;

    // --- one fit (fit.g components on fit.x with weights fit.w) ---
    void fitComponents(fm::EmWorkspace& fit, long& covarianceType);
    // Free parameters d and the criteria 2d - 2L and d ln n - 2L (ln n in single precision).
    static long freeParameters(long g, long p, long covarianceType);
    static void informationCriteria(long g, double L, long n, long p, long covarianceType, double& aic,
                                    double& bic);
    void prepareUserParameters(fm::EmWorkspace& fit, long covarianceType);
    void classifyWithUserParameters(fm::EmWorkspace& fit, long covarianceType);
    void userModelDensities(fm::EmWorkspace& fit, long covarianceType);
    // The EM loop of the fit, then the reports that close a final fit; `nuFromStart`: the degrees of freedom
    // carry on from the best start's fit.
    double runEM(fm::EmWorkspace& fit, long covarianceType, bool nuFromStart = false);

    // --- starts ---
    // The best of the hierarchical, random and k-means starts: its posteriors in fit.tau and its degrees
    // of freedom in fit.nu; error 31 when none worked.
    void searchInitialGrouping(fm::EmWorkspace& fit, long covarianceType);

    // --- standard errors and bootstrap ---
    // Tests g against g + 1 and estimates bootstrap standard errors around the fit; `observed` is
    // -2 log lambda of the data. Returns the p-value.
    double bootstrapTest(fm::EmWorkspace& fit, long covarianceType, double observed);
    void writeStandardErrors(long p, long g, const std::vector<double>& seMeans,
                             const std::vector<double>& seCovariances,
                             const std::vector<double>& seProportions);
    void informationStandardErrors(const fm::EmWorkspace& fit, std::vector<double>& seProportions,
                                   std::vector<double>& seMeans, std::vector<double>& seCovariances);
    // Weights or a sample for one replicate; error 23 when a component of a parametric sample gets fewer
    // than 2 points.
    void drawBootstrapSample(const fm::EmWorkspace& fit, std::vector<double>& sample,
                             std::vector<long>& labels, std::vector<double>& weights, long& error);
    void generateParametricSample(long n, long p, long g, const std::vector<double>& means,
                                  const std::vector<double>& covariances,
                                  const std::vector<double>& proportions, std::vector<double>& sample,
                                  std::vector<long>& labels, long& error);
    void resampleWithReplacement(long n, std::vector<double>& weights);
    void randomLikelihoodWeights(long n, std::vector<double>& weights);
    void drawComponentCounts(long n, long g, const std::vector<double>& proportions,
                             std::vector<long>& counts, long& error);
    double standardNormal();

    // --- reports ---
    void writeInputSummary(std::ostream& out, long g, long gLast, bool needsRandom);
    void restrictToVariableSubset(long& p, long g, long covarianceType, std::vector<double>& means,
                                  std::vector<double>& covariances, const std::vector<long>& selected);
    void writeEstimates(long p, long g, long covarianceType, const std::vector<double>& means,
                        const std::vector<double>& covariances, const std::vector<double>& proportions,
                        const std::vector<double>& nu);
    void writeAnalysisSummary(long gFirst, long gLast);
    void writeClassLabels(long g, long gLast);
    void writeFinalSummary(const fm::EmWorkspace& fit, long covarianceType);
    void listDensitiesAndGrouping(fm::EmWorkspace& fit, long step);

    // A uniform draw in (0, 1); ends the run with code 40 when the generator kind supplies no random
    // numbers.
    double randomUniform();

    // The EM control of a fit at the given stage (1 final, 2 start) and covariance structure.
    fm::EmControl emControl(int fitStage, long covarianceType) const;
    // A fit of g components on the run's data and weights, its known groups and the engine's streams.
    fm::EmWorkspace makeFit(long g);

    // The files of a run are written under temporary names beside their own and take the place of the
    // earlier run's files only once the run has its result (putFilesInPlace): a run that fails, or is
    // stopped, leaves the earlier run's files as they were. Files the run appends to are the user's and are
    // written directly.

    // Opens the results report and the numeric log (outputPathText, logPathText); false when one cannot be.
    bool openReportAndLog();
    // Writes a whole file of the run into the home folder (put in place with the others); false when it
    // cannot be written (a folder in its place among the reasons).
    bool writeHomeText(const std::string& name, std::string_view text);
    // Flushes and closes every file the run wrote, each checked: the reason of the first that could not be
    // written whole (a full disk), or nothing.
    std::optional<std::string> finishFiles();
    // Puts the run's finished files in place of the earlier run's: the reason when that fails (a full disk),
    // the earlier files then left as they were.
    std::optional<std::string> putFilesInPlace();
    // Closes and removes every file the run wrote; the earlier run's files stay as they were.
    void discardFiles();
    // Where the run writes the home file `name` now: its temporary name until the files are put in place.
    std::string homeFilePath(const std::string& name) const;
    std::ostream& standardOutput() { return files[3]; }
    std::ostream& numericLog() { return files[4]; }

    // Ends a run in order with a code of the failure table (an unusable generator, a result file that cannot
    // be created); the analysis catches it and leaves the code in run.code.
    class FiniteMixRunEnded : public std::runtime_error {
    public:
        explicit FiniteMixRunEnded(long code) : std::runtime_error("finite-mixture run ended"), code(code) {}
        long code;
    };

    // --- fields ---
    double randomSeed = 0.0;
    double generatorKind = 0.0;  // 1: the three-seed generator; 0: no random numbers
    std::array<long, 3> seeds{};
    long tComponentCount = 10;
    std::array<std::ofstream, 7> extraFiles;
    std::array<long, 40> options{};
    std::array<std::ofstream, 13> files;  // 3 results report, 4 numeric log, 8 bootstrap, 10 standard errors
    std::ifstream inputFile;              // the user's input file
    std::vector<long> classification;     // the final group of every entity (-1 for none)
    std::string homeFolderText, outputPathText, logPathText;
    FiniteMixOptions prefs;
    ModelingData modelingDataDict;
    FiniteMixRunArrays run;
    bool needsRandom = false;

private:
    struct StartRecord;
    bool readUserParameters();
    void readKnownGroups();
    // False, after the alert that names the line and the entity, for a value that is no probability, an
    // entity whose probabilities do not add up to 1, a row of more or fewer than g values, or a file that
    // ends before the last entity; an input file that is not open leaves code 50.
    bool readPosteriors();
    bool openHomeFile(std::ofstream& stream, const std::string& name,
                      std::ios::openmode mode = std::ios::out);
    // Closes a file the run has finished with; a failed write, flush or close is remembered.
    void closeHomeFile(std::ofstream& stream);
    // Flushes every open file of the run; false (the reason remembered) when one failed.
    bool flushWrittenFiles();
    // Remembers the first file that failed, with the system's reason.
    void noteWriteFailure(std::ofstream& stream);
    void analyseByMode();
    void analysisModeOne(fm::EmWorkspace& fit);
    void analysisModeTwo();
    void analysisModeThree();
    void analysisModeSix();
    void storeRangeFit(long k, const fm::EmWorkspace& fit);
    void copyRunParameters(fm::EmWorkspace& fit) const;
    void copyFitParameters(const fm::EmWorkspace& fit);
    void informationStandardErrorsOf(fm::EmWorkspace& fit, long covarianceType);
    void writeFitMessage(const char* text);
    // Moment estimates of the degrees of freedom from the one-hot posteriors of the allocation.
    void momentEstimatesOfTheAllocation(fm::EmWorkspace& fit, const char* heading);
    void hierarchicalStarts(fm::EmWorkspace& fit, long covarianceType, StartRecord& record);
    void randomStarts(fm::EmWorkspace& fit, long covarianceType, StartRecord& record);
    void kmeansStarts(fm::EmWorkspace& fit, long covarianceType, StartRecord& record);
    void evaluateStart(fm::EmWorkspace& fit, long covarianceType, std::vector<int>& labels,
                       StartRecord& record);
    void writeSeeds(std::ostream& out);
    void runReplications(fm::EmWorkspace& fit, long covarianceType, long B, ReplicateRecords& records);
    // A standard-error replicate: draw, refit g components, keep the estimates.
    void errorReplicate(fm::EmWorkspace& fit, long covarianceType, long b, const std::vector<double>& saved,
                        ReplicateSample& sample, ReplicateRecords& records);
    // A test replicate: draw, refit g and g + 1 components; false when a stage failed.
    bool testReplicate(fm::EmWorkspace& fit, long covarianceType, long b, ReplicateSample& sample,
                       ReplicateRecords& records);
    void writeReplicateListing(long b, long p, long g, const ReplicateRecords& records);
    void bootstrapStandardErrors(long B, long p, long g, const ReplicateRecords& records);
    fm::EmWorkspace refitOn(const ReplicateSample& sample, long components);
    void touchHomeFile(const char* name);
    std::ostream& testOutput();
    std::ostream& replicateListing();
    void drawNormalPoints(long count, long p, long k, const std::vector<double>& means,
                          const std::vector<double>& covariances, std::vector<double>& points);
    // The lower Cholesky factor L (p x p) of the symmetric matrix s read from its lower triangle; false
    // when s is not positive definite (a pivot of 0 or below, or not a number), L then unusable.
    static bool lowerCholesky(const double* s, long p, std::vector<double>& L);
    // Mode 0: every component's matrix must give a Cholesky factor; false after the alert naming the first
    // that does not.
    bool simulationCovariancesUsable();

    // The full path of a home file name (an absolute name as it stands).
    std::filesystem::path homePath(const std::string& name) const;

    platform::StagedFiles m_staged;  // every file of the run written for the home folder
    std::ofstream m_testFile;  // the per-test file of a bootstrap test in modes 2 and 3
    std::optional<std::string> m_writeFailure;  // why the first file of the run failed
};

// One agglomerative clustering of the n rows of x (n x p) cut at g clusters: method 0 single, 1 complete,
// 2 group average, 3 median, 4 centroid, 5 flexible with `beta`, 6 incremental sum of squares; the
// dissimilarity is the mean squared difference over the variables both rows have (a NaN value is missing;
// every number, however negative, is a value); standardisation 1 divides each variable by its standard
// deviation. Labels 0..g-1: the clusters that never merged first, in entity order, then the merged ones in
// the order they formed.
std::vector<int> hierarchicalGrouping(long n, long p, long g, const std::vector<double>& x,
                                      int standardisation, int method, double beta);

// Lloyd's k-means on the variables centred and divided by their variance, from the rows `centreRows` as
// initial centres; -41 when 500 iterations do not settle, otherwise 0.
long kmeansGrouping(long n, long p, long g, const std::vector<double>& x, const std::vector<long>& centreRows,
                    std::vector<int>& labels);

// Moves entities into every component with at most p entities (p + 2 - count of them, from the first
// components with more than p + 2, lowest entities first); returns the last component found too small,
// or -1.
long checkGroupSizes(long n, long p, long g, std::vector<int>& labels);

// The p-value of the bootstrap test: with k of the B replicate statistics at or above the observed one,
// (k + 1)/(B + 1), the data's own statistic counting as one of the B + 1 (formed in single precision).
double bootstrapPValue(const std::vector<double>& statistics, double observed);

// The indices 0..B-1 in decreasing order of the statistic.
std::vector<long> sortIndicesDescending(const std::vector<double>& statistic);

// The name of the per-test file of the bootstrap test of g against g + 1 ("boot2vs3.out",
// "boot09vs10.out").
std::string bootstrapTestFileName(long g);

}  // namespace norvatek
