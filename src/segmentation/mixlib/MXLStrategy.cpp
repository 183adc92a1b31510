/*
 * Turns a strategy description into a running chain of algorithms. The description comes from the
 * keyword file through input() or is built with the setters, and verify() checks that its
 * algorithms, stop rules and initialisation fit together. MXLStrategy then creates one algorithm
 * per setting, and run() starts the first and hands its model down the chain. Copies of a
 * description share their algorithm list, so a setting changed through one shows in the others,
 * until input() gives its object a list of its own.
 */
#include "segmentation/mixlib/MXLStrategy.h"
#include "segmentation/InputFiles.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>

#include "segmentation/mixlib/MXLBinaryModels.h"
#include "segmentation/mixlib/MXLGaussianHDDAParameter.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"

namespace norvatek {

namespace {

// At the end of the stream the word stays empty, which matches no keyword, so a truncated file
// ends in the error code of the entry that was expected.
std::string nextWord(std::istream& stream) {
    std::string word;
    stream >> word;
    return word;
}

// Keywords are matched whatever their case; values such as the algorithm or stop rule go through
// nextWord() and must match exactly.
std::string nextKeyword(std::istream& stream) {
    std::string word = nextWord(stream);
    toLowerCase(word);
    return word;
}

// The keyword has to be passed in lower case, because only the word from the stream is lowered
// before the comparison.
void expectKeyword(std::istream& stream, const char* keyword, std::int32_t code) {
    if (nextKeyword(stream) != keyword) raiseMixtureError(code);
}

std::optional<MXLAlgoKind> algoKindOf(const std::string& word) {
    for (std::int32_t k = 0; k <= 4; ++k)
        if (word == algoKindText(static_cast<MXLAlgoKind>(k))) return static_cast<MXLAlgoKind>(k);
    return std::nullopt;
}

}  // namespace

// ---- initialisation type ----------------------------------------------------------------------------------

MXLStrategyInitType::MXLStrategyInitType(const MXLStrategyInitType& other, const MXLCVBlock* block)
    : initKind(other.initKind), initParameters(other.initParameters) {
    // Without a block the partition objects themselves are shared, so labels later read into one
    // are seen by both descriptions.
    for (const auto& partition : other.initPartitions)
        initPartitions.push_back(block ? std::make_shared<MXLPartition>(*partition, *block) : partition);
}

std::shared_ptr<MXLParameter> readUserParameter(std::int32_t nbCluster, const MXLData& data,
                                                const MXLModelType& modelType, const std::string& fileName) {
    if (isEigenDecompositionModel(modelType.name))
        return std::make_shared<MXLGaussianGeneralParameter>(nbCluster, data.pbDimension, modelType,
                                                             fileName);
    if (isBinaryModel(modelType.name)) {
        // The cast is to a reference, so a binary model paired with data of another kind throws
        // std::bad_cast instead of going on with a null pointer.
        const auto& binary = dynamic_cast<const MXLBinaryData&>(data);
        return std::make_shared<MXLBinaryEkjhParameter>(nbCluster, data.pbDimension, modelType,
                                                        binary.nbModality, fileName);
    }
    if (isHighDimensionalModel(modelType.name))
        return std::make_shared<MXLGaussianHDDAParameter>(nbCluster, data.pbDimension, modelType, fileName);
    raiseMixtureError(78);
}

// ---- strategy type ----------------------------------------------------------------------------------------

MXLStrategyType::MXLStrategyType()
    : initType(std::make_unique<MXLStrategyInitType>()),
      algoSettings(std::make_shared<std::vector<MXLAlgoSetting>>(1)) {}

MXLStrategyType::MXLStrategyType(std::unique_ptr<MXLStrategyInitType> init, std::vector<MXLAlgoSetting> list)
    : initType(std::move(init)),
      algoSettings(std::make_shared<std::vector<MXLAlgoSetting>>(std::move(list))) {}

// The initialisation is a new object, so replacing it here leaves the other description alone, but
// the settings pointer is the same: even the corrections made by verify() reach both.
MXLStrategyType::MXLStrategyType(const MXLStrategyType& other, const MXLCVBlock* block)
    : initType(std::make_unique<MXLStrategyInitType>(*other.initType, block)),
      algoSettings(other.algoSettings) {}

void MXLStrategyType::setInitKind(MXLStrategyInitKind kind, const MXLData& data,
                                  const std::vector<std::int32_t>& tabNbCluster,
                                  const MXLModelType& modelType) {
    initType = std::make_unique<MXLStrategyInitType>(kind);
    // Positions follow tabNbCluster: for 2, 3 and 4 clusters, position 1 holds the start for 3
    // clusters. The file setters below take the same position. Other kinds leave both lists empty.
    for (std::int32_t clusters : tabNbCluster) {
        if (kind == MXLStrategyInitKind::USER)
            initType->initParameters.push_back(readUserParameter(clusters, data, modelType, ""));
        else if (kind == MXLStrategyInitKind::USER_PARTITION)
            initType->initPartitions.push_back(std::make_shared<MXLPartition>(data.nbSample, clusters, ""));
    }
}

void MXLStrategyType::setInitParameterFile(const std::string& fileName, std::size_t position) {
    std::ifstream file = openMixtureInput(fileName, 27);
    // The object must already exist, made by setInitKind() or input(); at() throws
    // std::out_of_range for a position that has none.
    initType->initParameters.at(position)->readParameters(file);
}

void MXLStrategyType::setInitPartitionFile(const std::string& fileName, std::size_t position) {
    std::ifstream file = openMixtureInput(fileName, 28);
    // The partition already has its sizes, and they decide how many entries are taken from the
    // file.
    file >> *initType->initPartitions.at(position);
}

void MXLStrategyType::insertAlgo(MXLAlgoKind kind, std::size_t position) {
    MXLAlgoSetting setting;
    setting.algoKind = kind;
    // verify() accepts SEM with no other rule than a number of iterations, so the rule is set here
    // whatever the default is.
    if (kind == MXLAlgoKind::SEM) setting.stopRule = MXLStopRuleKind::NBITERATION;
    // The position may equal the current size, which appends; anything larger is out of range and
    // is not checked.
    settings().insert(settings().begin() + static_cast<std::ptrdiff_t>(position), setting);
}

// The position must be below the current size. Removing the last remaining algorithm is possible,
// but verify() then raises 49.
void MXLStrategyType::removeAlgo(std::size_t position) {
    settings().erase(settings().begin() + static_cast<std::ptrdiff_t>(position));
}

bool MXLStrategyType::firstAlgoIsM() const {
    return !settings().empty() && settings()[0].algoKind == MXLAlgoKind::M;
}

bool MXLStrategyType::firstAlgoIsMAP() const {
    return !settings().empty() && settings()[0].algoKind == MXLAlgoKind::MAP;
}

// Returns true or raises, never false. It may also rewrite M and MAP settings, and through the
// shared list those of other copies.
bool MXLStrategyType::verify() {
    if (settings().empty()) raiseMixtureError(49);
    // M or MAP in first place must stand alone: M followed by EM raises 104. run() relies on this
    // for M, as it returns after the first algorithm.
    if ((firstAlgoIsM() || firstAlgoIsMAP()) && settings().size() > 1) raiseMixtureError(104);
    for (MXLAlgoSetting& setting : settings()) {
        const bool single = setting.algoKind == MXLAlgoKind::M || setting.algoKind == MXLAlgoKind::MAP;
        if (single && (setting.stopRule != MXLStopRuleKind::NBITERATION || setting.nbIteration != 1)) {
            setting.stopRule = MXLStopRuleKind::NBITERATION;
            setting.nbIteration = 1;
            mixtureConsole() << " MIXLIB WARNING : if M or MAP is used, the stopType must be nbIteration and "
                                "NbIteration must be 1"
                             << std::endl;
        }
        if (setting.algoKind == MXLAlgoKind::SEM && setting.stopRule != MXLStopRuleKind::NBITERATION)
            raiseMixtureError(117);
    }
    // M starts from a classification and not from parameters, so it needs a user partition for
    // every number of clusters, with each sample labelled and no cluster empty.
    if (firstAlgoIsM()) {
        if (initType->initKind != MXLStrategyInitKind::USER_PARTITION) raiseMixtureError(105);
        for (const auto& partition : initType->initPartitions)
            if (!partition->isCompletePartition()) raiseMixtureError(107);
    }
    // MAP is the reverse case: it needs parameters to start from, which the USER kind supplies.
    if (firstAlgoIsMAP() && initType->initKind != MXLStrategyInitKind::USER) raiseMixtureError(106);
    return true;
}

// The section is read strictly in order: initialisation type, file names for the two user kinds,
// number of algorithms, then one entry per algorithm. Members are replaced along the way, so an
// error raised midway leaves the description partly changed.
void MXLStrategyType::input(std::istream& stream, const MXLData& data,
                            const std::vector<std::int32_t>& tabNbCluster, const MXLModelType& modelType,
                            const std::filesystem::path& folder) {
    expectKeyword(stream, "inittype", 42);
    const std::string kindWord = nextWord(stream);
    std::optional<MXLStrategyInitKind> kind;
    for (std::int32_t k = 0; k <= 5; ++k)
        if (kindWord == strategyInitKindText(static_cast<MXLStrategyInitKind>(k)))
            kind = static_cast<MXLStrategyInitKind>(k);
    if (!kind) raiseMixtureError(17);
    initType = std::make_unique<MXLStrategyInitType>(*kind);

    std::string keyword;
    if (*kind == MXLStrategyInitKind::USER || *kind == MXLStrategyInitKind::USER_PARTITION) {
        expectKeyword(stream, "initfile", 43);
        // One name is expected per number of clusters, and names[c] belongs to tabNbCluster[c].
        std::vector<std::string> names(tabNbCluster.size());
        readNameList(stream, names, keyword);
        for (std::size_t c = 0; c < names.size(); ++c) {
            const std::filesystem::path name = std::filesystem::u8path(names[c]);
            if (!folder.empty() && !name.empty() && name.is_relative()) names[c] = (folder / name).string();
            // The data file read once more as starting values would pass for them: it is refused.
            std::error_code ec;
            // The test is for the same file on disk, not the same spelling, so another path to the
            // data file is caught too. With the error code argument a file that does not exist
            // compares as different instead of throwing, and the reader below deals with it.
            if (!data.sourceFile.empty() && !names[c].empty() &&
                std::filesystem::equivalent(std::filesystem::u8path(names[c]),
                                            std::filesystem::u8path(data.sourceFile), ec))
                raiseMixtureError(*kind == MXLStrategyInitKind::USER ? 27 : 28);
            if (*kind == MXLStrategyInitKind::USER)
                initType->initParameters.push_back(
                    readUserParameter(tabNbCluster[c], data, modelType, names[c]));
            else
                initType->initPartitions.push_back(
                    std::make_shared<MXLPartition>(data.nbSample, tabNbCluster[c], names[c]));
        }
        // The word that ended the name list is already in keyword, so it is lowered here and not
        // read from the stream again.
        toLowerCase(keyword);
    } else {
        keyword = nextKeyword(stream);
    }

    if (keyword != "nbalgorithm") raiseMixtureError(44);
    // A word that is no number leaves 0 and so raises 20; 1 to 5 algorithms are accepted.
    std::int32_t count = 0;
    stream >> count;
    if (count > 5) raiseMixtureError(19);
    if (count <= 0) raiseMixtureError(20);
    // A new list is made instead of resizing the old one, so descriptions that shared the earlier
    // list keep their settings.
    algoSettings = std::make_shared<std::vector<MXLAlgoSetting>>(static_cast<std::size_t>(count));
    for (MXLAlgoSetting& setting : settings()) {
        expectKeyword(stream, "algorithm", 45);
        const std::optional<MXLAlgoKind> algo = algoKindOf(nextWord(stream));
        if (!algo) raiseMixtureError(21);
        setting.algoKind = *algo;
        // M and MAP have no stop rule in the file: the next word must already be the next
        // algorithm keyword, or whatever follows the section.
        if (*algo == MXLAlgoKind::MAP || *algo == MXLAlgoKind::M) {
            setting.stopRule = MXLStopRuleKind::NBITERATION;
            setting.nbIteration = 1;
            continue;
        }
        expectKeyword(stream, "stoprule", 46);
        const std::string rule = nextWord(stream);
        if (rule == "NBITERATION")
            setting.stopRule = MXLStopRuleKind::NBITERATION;
        else if (rule == "EPSILON")
            setting.stopRule = MXLStopRuleKind::EPSILON;
        else if (rule == "NBITERATION_EPSILON")
            setting.stopRule = MXLStopRuleKind::NBITERATION_EPSILON;
        else
            raiseMixtureError(29);
        if (*algo == MXLAlgoKind::SEM && setting.stopRule == MXLStopRuleKind::EPSILON) raiseMixtureError(117);
        expectKeyword(stream, "stoprulevalue", 47);
        // Each value is read whole: a word that is no number once left 0 iterations (or the default
        // epsilon) and the run went on as if another rule had been given.
        const auto iterations = [&] {
            const std::int64_t n = keywordWholeNumber(stream, "StopRuleValue", 47);
            // The range of 1 to 100000 is checked on the 64-bit value, so the narrowing below
            // cannot lose digits.
            if (n > 100000) raiseMixtureError(22);
            if (n <= 0) raiseMixtureError(23);
            return static_cast<std::int32_t>(n);
        };
        switch (setting.stopRule) {
            case MXLStopRuleKind::NBITERATION:
                setting.nbIteration = iterations();
                setting.epsilon = 0.000001;
                break;
            case MXLStopRuleKind::EPSILON:
                setting.epsilon = keywordNumber(stream, "StopRuleValue", 47);
                // CEM may go below the minimum, even to 0; for the other algorithms 0.0000001
                // raises 24.
                if (setting.epsilon < 0.000001 && *algo != MXLAlgoKind::CEM) raiseMixtureError(24);
                // The largest iteration count accepted above is stored beside the epsilon.
                setting.nbIteration = 100000;
                break;
            // Reached for NBITERATION_EPSILON, whose two values come in a fixed order, iterations
            // before epsilon. The minimum epsilon holds here for CEM as well.
            default:
                setting.nbIteration = iterations();
                setting.epsilon = keywordNumber(stream, "StopRuleValue", 47);
                if (setting.epsilon < 0.000001) raiseMixtureError(24);
        }
        refuseWordAfterValues(stream, "StopRuleValue", 47);
    }
}

std::ostream& operator<<(std::ostream& stream, const MXLStrategyType& strategyType) {
    stream << "\tStrategy : " << std::endl
           << "\t--------" << std::endl
           << "\tInitial start parameters method : ";
    const std::string kind = strategyInitKindText(strategyType.initType->initKind);
    stream << (kind.empty() ? "Strategy Inititialization Type Error" : kind) << std::endl;
    stream << "\tNumber of algorithms in the strategy : " << strategyType.nbAlgo() << std::endl;
    for (std::int32_t i = 0; i < strategyType.nbAlgo(); ++i) {
        stream << "\tAlgorithm " << i + 1 << std::endl;
        printAlgorithmEntry(stream, strategyType.settings()[static_cast<std::size_t>(i)]);
    }
    return stream;
}

// ---- strategy ---------------------------------------------------------------------------------------------

MXLStrategy::MXLStrategy(const MXLStrategyType& type, const MXLModelType& modelType, std::int32_t nbCluster,
                         std::shared_ptr<MXLData> data, std::shared_ptr<const MXLPartition> initPartition,
                         const MXLPartition* knownPartition, const MXLParameter* initParameter)
    : strategyType(&type) {
    for (const MXLAlgoSetting& s : type.settings()) {
        // These are the constructor arguments common to all the algorithm classes, in their order.
        // The shared pointers are copied for each algorithm, while the model type and the two raw
        // pointers must outlive the strategy.
        const auto args = std::make_tuple(std::cref(modelType), s.stopRule, s.nbIteration, nbCluster, data,
                                          s.epsilon, initPartition, knownPartition, initParameter);
        // The tag carries nothing but a type: each case below names its algorithm class, and the
        // same arguments are unpacked into that constructor.
        const auto make = [&](auto tag) {
            using Algo = typename decltype(tag)::type;
            return std::apply(
                [](auto&&... a) { return std::unique_ptr<MXLAlgo>(std::make_unique<Algo>(a...)); }, args);
        };
        switch (s.algoKind) {
            case MXLAlgoKind::MAP:
                algos.push_back(make(std::type_identity<MXLMAPAlgo>{}));
                break;
            case MXLAlgoKind::EM:
                algos.push_back(make(std::type_identity<MXLEMAlgo>{}));
                break;
            case MXLAlgoKind::CEM:
                algos.push_back(make(std::type_identity<MXLCEMAlgo>{}));
                break;
            case MXLAlgoKind::SEM:
                algos.push_back(make(std::type_identity<MXLSEMAlgo>{}));
                break;
            case MXLAlgoKind::M:
                algos.push_back(make(std::type_identity<MXLMAlgo>{}));
                break;
            default:
                raiseMixtureError(78);
        }
    }
    // run() uses the first algorithm and getModel() the last without a test, so an empty chain
    // must not get past the constructor.
    if (algos.empty()) raiseMixtureError(49);
}

void MXLStrategy::run() {
    // M estimates directly from the partition given at construction, so initialize() is skipped.
    if (strategyType->firstAlgoIsM()) {
        algos[0]->run();
        return;
    }
    algos[0]->initialize(strategyType->initType->initKind);
    algos[0]->run();
    // Only the first algorithm is initialised. With EM then CEM, CEM goes on from the model EM
    // ended with, and getModel() returns the one held by CEM.
    for (std::size_t a = 1; a < algos.size(); ++a) {
        algos[a]->setModel(algos[a - 1]->getModel());
        algos[a]->run();
    }
}

// The strategy type and model type are kept as pointers, so both must outlive the estimation.
MXLEstimation::MXLEstimation(const MXLStrategyType& type, const MXLModelType& model, std::int32_t clusters,
                             std::shared_ptr<MXLData> data, std::shared_ptr<const MXLPartition> initPartition,
                             const MXLPartition* knownPartition, const MXLParameter* initParameter)
    : strategyType(&type),
      nbCluster(clusters),
      modelType(&model),
      strategy(std::make_unique<MXLStrategy>(type, model, clusters, std::move(data), std::move(initPartition),
                                             knownPartition, initParameter)) {}

void MXLEstimation::setError(const MixtureError& error) {
    errorType = error.code();
    // The reason stays empty when it would merely repeat the code's standard text, so a non-empty
    // errorReason always adds something to the code.
    errorReason = error.what() == mixtureErrorText(error.code()) ? std::string() : std::string(error.what());
}

}  // namespace norvatek
