/*
 * Reads a mixture-model run description from a keyword text file, lets callers edit it, and checks
 * that its parts fit together. The reader fills the input in an order set by dependencies: sample,
 * variable and cluster counts, then the data, model types, partitions, criteria and strategies,
 * and last finalize(). finalize() merges duplicate rows of binary data and then has verify() test
 * the combination. The `finalized` flag ties this to the setters: while it is true, finalize()
 * returns at once. Bad values are reported through raiseMixtureError with a number. A second
 * constructor derives an input for one cross-validation block, and the stream operator dumps the
 * settings as text.
 */
#include "segmentation/mixlib/MXLInput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include <fmt/printf.h>

#include "platform/Index.h"
#include "segmentation/Messages.h"
#include "segmentation/mixlib/MXLCriterion.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"

namespace norvatek {

namespace {

// Looks a keyword up from the start of the file; `missing` is raised when it is absent (0: optional).
bool lookUp(std::istream& stream, const char* keyword, std::int32_t missing = 0) {
    moveToKeyword(stream, keyword);
    // End of stream is the sign that the search ran through the file without finding the keyword.
    if (!stream.eof()) return true;
    if (missing != 0) raiseMixtureError(missing);
    return false;
}

// The keyword's value, a whole number of T (see keywordWholeNumber).
template <typename T>
T readNumber(std::istream& stream, const char* keyword, std::int32_t code) {
    // Clamping before the cast keeps a huge number huge: 4294967297 read as 32 bits becomes
    // 2147483647 and fails the caller's upper limit, where a plain cast would wrap it to 1 and let
    // it pass.
    return static_cast<T>(std::clamp<std::int64_t>(keywordWholeNumber(stream, keyword, code),
                                                   std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Both limits are inclusive, and the code for a value that is too large comes before the one for
// too small. For nbSample the call passes 1, 1000000, 1, 2, so 1000001 raises error 1 and 0 raises
// error 2.
void checkRange(std::int64_t value, std::int64_t low, std::int64_t high, std::int32_t above,
                std::int32_t below) {
    if (value > high) raiseMixtureError(above);
    if (value < low) raiseMixtureError(below);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank text has to leave here, since substr() throws when its start is npos.
    if (first == std::string::npos) return {};
    // For "  a b " the first kept character is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters
    // remain: "a b". The inner blank survives, and the \r of a Windows line ending is cut.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The rest of the keyword's line (or the next line that holds something), trimmed: a path may hold blanks.
std::string readPathLine(std::istream& stream) {
    std::string line;
    // The first getline() takes what is left of the keyword's own line; when that is blank the
    // loop moves on to the following lines. If the stream ends first, the caller gets an empty
    // name.
    while (std::getline(stream, line)) {
        line = trimmed(line);
        if (!line.empty()) return line;
    }
    return {};
}

std::string resolved(const std::filesystem::path& folder, const std::string& name) {
    // An empty name must stay empty: joined to the folder it would turn into the folder's own
    // path.
    if (name.empty() || folder.empty()) return name;
    // The name is taken as UTF-8. With folder "runs", "data/x.txt" becomes "runs/data/x.txt",
    // while an absolute path is returned as written.
    const std::filesystem::path path = std::filesystem::u8path(name);
    return path.is_absolute() ? name : (folder / path).string();
}

}  // namespace

// Starts with one default model type and one default strategy, because a file may leave out
// NbModel and NbStrategy while later code reads entry 0 of both lists.
MXLInput::MXLInput()
    : tabModelType{std::make_shared<MXLModelType>()}, tabStrategyType{std::make_shared<MXLStrategyType>()} {}

bool MXLInput::hasCriterion(MXLCriterionKind kind) const {
    for (MXLCriterionKind k : tabCriterionType)
        if (k == kind) return true;
    return false;
}

// Builds the input for one block. Known partitions and strategies are made anew from the block,
// but the model type pointers are copied, so both inputs refer to the same model type objects. CV
// is the sole criterion, and `finalized` starts true, so finalize() neither merges nor verifies
// again.
MXLInput::MXLInput(const MXLInput& source, const MXLCVBlock& block)
    : nbSample(block.nbSample),
      pbDimension(source.pbDimension),
      tabNbCluster(source.tabNbCluster),
      tabCriterionType{MXLCriterionKind::CV},
      tabModelType(source.tabModelType),
      nbModality(source.nbModality),
      binaryDataType(source.binaryDataType),
      numberOfCVBlocks(source.numberOfCVBlocks),
      CVinitBlocks(source.CVinitBlocks),
      DCVinitBlocks(source.DCVinitBlocks),
      numberOfDCVBlocks(source.numberOfDCVBlocks),
      finalized(true) {
    for (const auto& partition : source.tabKnownPartition)
        tabKnownPartition.push_back(std::make_shared<MXLPartition>(*partition, block));
    for (const auto& strategy : source.tabStrategyType)
        tabStrategyType.push_back(std::make_shared<MXLStrategyType>(*strategy, &block));
    if (!binaryDataType) {
        // Gaussian data is built anew for the block. The cast is to a reference, so a source whose
        // data is of another type throws std::bad_cast here.
        data = std::make_shared<MXLGaussianData>(block.nbSample, pbDimension,
                                                 dynamic_cast<const MXLGaussianData&>(*source.data), block);
        return;
    }
    // Binary data and the tables made by finalize() are shared with the source, so the source must
    // have been finalized for these tables to be filled.
    data = source.data;
    tabBinaryReducedData = source.tabBinaryReducedData;
    tabCorrespondence = source.tabCorrespondence;
    tabReducedKnownPartition = source.tabReducedKnownPartition;
}

// Fills `input` in place and finalizes it. An error raised partway leaves the fields read so far
// in `input`. `folder` is the base for relative file names. Required keywords pass an error number
// to lookUp(); the optional ones test its result and otherwise keep the value already in `input`.
std::istream& readMXLInput(std::istream& stream, MXLInput& input, const std::filesystem::path& folder) {
    lookUp(stream, "nblines", 33);
    input.nbSample = readNumber<std::int64_t>(stream, "NbLines", 33);
    checkRange(input.nbSample, 1, 1000000, 1, 2);
    lookUp(stream, "pbdimension", 34);
    input.pbDimension = readNumber<std::int32_t>(stream, "PbDimension", 34);
    checkRange(input.pbDimension, 1, 10000, 3, 4);
    lookUp(stream, "nbnbcluster", 37);
    const auto counts = readNumber<std::int32_t>(stream, "NbNbCluster", 37);
    checkRange(counts, 1, 10, 8, 9);
    lookUp(stream, "listnbcluster", 38);
    // The list is sized from NbNbCluster first, and the loop then reads exactly that many counts.
    input.tabNbCluster.assign(at(counts), 0);
    for (std::int32_t& clusters : input.tabNbCluster) {
        clusters = readNumber<std::int32_t>(stream, "ListNbCluster", 38);
        if (clusters < 1) raiseMixtureError(9);  // a mixture needs at least one cluster
        // Every cluster needs a sample of its own; the tables of a larger count would be sized to it.
        if (clusters > input.nbSample) raiseMixtureError(8);
    }

    // The presence of this keyword alone decides that the data is binary. It has to be settled
    // before the data file is read, because it selects the data class and supplies the modality
    // counts. The default model type is swapped for a binary one, which a later NbModel list may
    // replace.
    if (lookUp(stream, "nbmodality")) {
        input.binaryDataType = true;
        input.tabModelType[0] = std::make_shared<MXLModelType>(MXLModelKind::Binary_pk_Ekjh, 0);
        input.nbModality.assign(at(input.pbDimension), 0);
        std::int64_t totalModalities = 0;
        for (std::int32_t& modalities : input.nbModality) {
            modalities = readNumber<std::int32_t>(stream, "NbModality", 56);
            if (modalities < 2) raiseMixtureError(56);
            totalModalities += modalities;
        }
        // The binary models index one entry per cluster and modality with 32-bit numbers.
        const std::int32_t mostClusters = *std::max_element(input.tabNbCluster.begin(), input.tabNbCluster.end());
        if (totalModalities * mostClusters > std::numeric_limits<std::int32_t>::max()) raiseMixtureError(67);
    }

    lookUp(stream, "datafile", 48);
    const std::string dataFile = resolved(folder, readPathLine(stream));
    if (input.binaryDataType)
        input.data =
            std::make_shared<MXLBinaryData>(input.nbSample, input.pbDimension, dataFile, input.nbModality);
    else
        input.data = std::make_shared<MXLGaussianData>(input.nbSample, input.pbDimension, dataFile);

    // Weights belong to the data object, so this has to follow its creation.
    if (lookUp(stream, "weightfile")) {
        input.data->setWeight(resolved(folder, readPathLine(stream)));
    }

    if (lookUp(stream, "nbmodel")) {
        const auto models = readNumber<std::int32_t>(stream, "NbModel", 39);
        checkRange(models, 1, 100, 10, 11);
        lookUp(stream, "listmodel", 40);
        // Drops the default type, so the listed types replace it instead of following it.
        input.tabModelType.clear();
        for (std::int32_t m = 0; m < models; ++m) {
            auto type = std::make_shared<MXLModelType>();
            // Each type is read with the first cluster count, whatever other counts are listed.
            type->read(stream, input.tabNbCluster[0]);
            input.tabModelType.push_back(std::move(type));
        }
        refuseWordAfterValues(stream, "ListModel", 40);
    }
    // seekg() does nothing on a stream whose fail flag is set, so the state is cleared before
    // rewinding.
    stream.clear();
    stream.seekg(0);

    if (lookUp(stream, "partitionfile")) {
        // One name is expected for each cluster count, paired by position: with counts 2 and 3,
        // the first file is read as a partition into 2 clusters and the second as one into 3.
        std::vector<std::string> names(input.tabNbCluster.size());
        std::string next;
        readNameList(stream, names, next);
        for (std::size_t c = 0; c < names.size(); ++c)
            input.tabKnownPartition.push_back(std::make_shared<MXLPartition>(
                input.nbSample, input.tabNbCluster[c], resolved(folder, names[c])));
        input.nbKnownPartition = input.nbNbCluster();
    }

    if (lookUp(stream, "nbcriterion")) {
        const auto criteria = readNumber<std::int32_t>(stream, "NbCriterion", 35);
        checkRange(criteria, 1, 4, 5, 6);
        lookUp(stream, "listcriterion", 36);
        // The default criteria give way to the listed ones; without NbCriterion they stay.
        input.tabCriterionType.clear();
        for (std::int32_t c = 0; c < criteria; ++c)
            input.tabCriterionType.push_back(readCriterionKind(stream));
        refuseWordAfterValues(stream, "ListCriterion", 36);
    }

    if (lookUp(stream, "nbstrategy")) {
        const auto strategies = readNumber<std::int32_t>(stream, "NbStrategy", 41);
        checkRange(strategies, 1, 10, 15, 16);
        input.tabStrategyType.clear();
        for (std::int32_t s = 0; s < strategies; ++s) {
            auto strategy = std::make_shared<MXLStrategyType>();
            // The strategies follow one another in the stream, each continuing where the previous
            // one stopped. They need the data, the cluster counts and the first model type, which
            // is why they are read after all three.
            strategy->input(stream, *input.data, input.tabNbCluster, *input.tabModelType[0], folder);
            input.tabStrategyType.push_back(std::move(strategy));
        }
    }

    // Cross-validation needs at least two blocks.
    if (lookUp(stream, "nbcvblocks")) {
        input.numberOfCVBlocks = readNumber<std::int64_t>(stream, "nbCVBlocks", 84);
        if (input.numberOfCVBlocks < 2) raiseMixtureError(84);
    }
    if (lookUp(stream, "cvinitblocks")) input.CVinitBlocks = readCVInitBlocks(stream);
    if (lookUp(stream, "nbdcvblocks")) {
        // This is not yet the final count: verify() may lower it once the total weight is known.
        input.numberOfDCVBlocks = readNumber<std::int32_t>(stream, "NbDCVBlocks", 84);
        if (input.numberOfDCVBlocks < 2) raiseMixtureError(84);
    }
    if (lookUp(stream, "dcvinitblocks")) input.DCVinitBlocks = readDCVInitBlocks(stream);

    // Comes last because the row merging and the checks use the data, partitions, criteria and
    // strategies together.
    input.finalize();
    return stream;
}

// ---- setters ----------------------------------------------------------------------------------------------

namespace {

// A position of an existing entry (0 .. count - 1), or of an insertion (0 .. count) when `insertion`.
void checkPosition(std::int64_t position, std::size_t count, std::int32_t code, bool insertion = false) {
    // With 3 entries, positions 0 to 2 name an entry, while an insertion also accepts 3, which
    // appends. Negative positions are refused here, before the callers turn the position into an
    // index.
    const auto limit = static_cast<std::int64_t>(count) + (insertion ? 1 : 0);
    if (position < 0 || position >= limit) raiseMixtureError(code);
}

// A high-dimensional model is created for the first cluster count; other models, or an input
// without cluster counts yet, get 0. Set the cluster counts before naming such a model.
std::shared_ptr<MXLModelType> modelTypeNamed(MXLModelKind name,
                                             const std::vector<std::int32_t>& tabNbCluster) {
    const std::int32_t clusters = isHighDimensionalModel(name) && !tabNbCluster.empty() ? tabNbCluster[0] : 0;
    return std::make_shared<MXLModelType>(name, clusters);
}

}  // namespace

void MXLInput::setCriterionTypes(std::vector<MXLCriterionKind> kinds) {
    tabCriterionType = std::move(kinds);
    // Clearing the flag makes the next finalize() rebuild the reduced binary tables and run
    // verify() again.
    finalized = false;
}

void MXLInput::setCriterionType(MXLCriterionKind kind, std::int32_t position) {
    checkPosition(position, tabCriterionType.size(), 124);
    tabCriterionType[at(position)] = kind;
    finalized = false;
}

void MXLInput::insertCriterionType(MXLCriterionKind kind, std::int32_t position) {
    checkPosition(position, tabCriterionType.size(), 125, true);
    // The new entry goes before the one now at `position`, and later entries move up by one.
    tabCriterionType.insert(tabCriterionType.begin() + position, kind);
    finalized = false;
}

void MXLInput::removeCriterionType(std::int32_t position) {
    checkPosition(position, tabCriterionType.size(), 126);
    if (tabCriterionType.size() == 1) raiseMixtureError(126);  // the last criterion stays
    tabCriterionType.erase(tabCriterionType.begin() + position);
    finalized = false;
}

// Each type is copied into an object of its own, so the caller's types are not tied to this input.
void MXLInput::setModelTypes(std::vector<MXLModelType> types) {
    tabModelType.clear();
    for (auto& type : types) tabModelType.push_back(std::make_shared<MXLModelType>(type));
    finalized = false;
}

void MXLInput::setModelType(MXLModelKind name, std::int32_t position) {
    checkPosition(position, tabModelType.size(), 127);
    // Puts a new object in the slot rather than changing the old one, so a block input that shares
    // the old type keeps it unchanged.
    tabModelType[at(position)] = modelTypeNamed(name, tabNbCluster);
    finalized = false;
}

void MXLInput::insertModelType(MXLModelKind name, std::int32_t position) {
    checkPosition(position, tabModelType.size(), 128, true);
    tabModelType.insert(tabModelType.begin() + position, modelTypeNamed(name, tabNbCluster));
    finalized = false;
}

void MXLInput::removeModelType(std::int32_t position) {
    checkPosition(position, tabModelType.size(), 129);
    if (tabModelType.size() == 1) raiseMixtureError(129);  // the last model type stays
    tabModelType.erase(tabModelType.begin() + position);
    finalized = false;
}

// Takes the pointers, not copies: a strategy the caller still holds remains shared with this
// input.
void MXLInput::setStrategyTypes(std::vector<std::shared_ptr<MXLStrategyType>> types) {
    tabStrategyType = std::move(types);
    finalized = false;
}

// Needs one partition per cluster count, in the same order. The size is tested before the list is
// cleared, so a refused call leaves the former partitions in place.
void MXLInput::setKnownPartitions(const std::vector<MXLPartition>& partitions) {
    if (static_cast<std::int32_t>(partitions.size()) != nbNbCluster()) raiseMixtureError(92);
    tabKnownPartition.clear();
    for (const MXLPartition& partition : partitions)
        tabKnownPartition.push_back(std::make_shared<MXLPartition>(partition));
    nbKnownPartition = nbNbCluster();
    finalized = false;
}

// Replaces a partition that is already there. When there are no known partitions, every position
// is refused with error 132; insertKnownPartition() is the way to add the first one.
void MXLInput::setKnownPartition(const std::string& fileName, std::int32_t position) {
    checkPosition(position, tabKnownPartition.size(), 132);
    tabKnownPartition[at(position)] =
        std::make_shared<MXLPartition>(nbSample, tabNbCluster[at(position)], fileName);
    finalized = false;
}

// The position refers to the cluster counts, not to the partitions present. With no partitions
// yet, a slot is first made for each count, so that partition c keeps matching tabNbCluster[c].
// The slot at `position` is then replaced; nothing shifts.
void MXLInput::insertKnownPartition(const std::string& fileName, std::int32_t position) {
    checkPosition(position, tabNbCluster.size(), 133);
    if (tabKnownPartition.empty()) {
        for (std::int32_t clusters : tabNbCluster)
            tabKnownPartition.push_back(std::make_shared<MXLPartition>(nbSample, clusters, ""));
        nbKnownPartition = nbNbCluster();
    }
    tabKnownPartition[at(position)] =
        std::make_shared<MXLPartition>(nbSample, tabNbCluster[at(position)], fileName);
    finalized = false;
}

// The slot is refilled instead of erased, because erasing would pair the later partitions with the
// wrong cluster counts. With `countDown` the counter drops by one and the whole list goes when it
// reaches 0: starting from 2, the first call leaves the list and the second clears it.
void MXLInput::removeKnownPartition(std::int32_t position, bool countDown) {
    checkPosition(position, tabKnownPartition.size(), 134);
    tabKnownPartition[at(position)] =
        std::make_shared<MXLPartition>(nbSample, tabNbCluster[at(position)], "");
    if (countDown && --nbKnownPartition <= 0) {
        tabKnownPartition.clear();
        nbKnownPartition = 0;
    }
    finalized = false;
}

void MXLInput::setStrategyInitKind(std::int32_t position, MXLStrategyInitKind kind) {
    checkPosition(position, tabStrategyType.size(), 135);
    // The data and at least one model type must exist before this call, as both are dereferenced.
    tabStrategyType[at(position)]->setInitKind(kind, *data, tabNbCluster, *tabModelType[0]);
    finalized = false;
}

void MXLInput::setStrategyInitParameterFile(std::int32_t position, const std::string& fileName,
                                            std::int32_t entry) {
    checkPosition(position, tabStrategyType.size(), 136);
    tabStrategyType[at(position)]->setInitParameterFile(fileName, at(entry));
    finalized = false;
}

void MXLInput::setStrategyInitPartitionFile(std::int32_t position, const std::string& fileName,
                                            std::int32_t entry) {
    checkPosition(position, tabStrategyType.size(), 137);
    tabStrategyType[at(position)]->setInitPartitionFile(fileName, at(entry));
    finalized = false;
}

// `position` selects the strategy and is checked here; `algoPosition` selects the algorithm inside
// it and is handed on to the strategy.
void MXLInput::setStrategyAlgoKind(std::int32_t position, MXLAlgoKind kind, std::int32_t algoPosition) {
    checkPosition(position, tabStrategyType.size(), 140);
    tabStrategyType[at(position)]->setAlgoKind(kind, at(algoPosition));
    finalized = false;
}

void MXLInput::removeStrategyAlgo(std::int32_t position, std::int32_t algoPosition) {
    checkPosition(position, tabStrategyType.size(), 138);
    tabStrategyType[at(position)]->removeAlgo(at(algoPosition));
    finalized = false;
}

void MXLInput::insertStrategyAlgo(std::int32_t position, MXLAlgoKind kind, std::int32_t algoPosition) {
    checkPosition(position, tabStrategyType.size(), 139);
    tabStrategyType[at(position)]->insertAlgo(kind, at(algoPosition));
    finalized = false;
}

void MXLInput::setStrategyAlgoStopRule(std::int32_t position, MXLStopRuleKind rule,
                                       std::int32_t algoPosition) {
    checkPosition(position, tabStrategyType.size(), 141);
    tabStrategyType[at(position)]->setAlgoStopRule(rule, at(algoPosition));
}

void MXLInput::setStrategyAlgoIteration(std::int32_t position, std::int32_t algoPosition,
                                        std::int32_t count) {
    checkPosition(position, tabStrategyType.size(), 142);
    tabStrategyType[at(position)]->setAlgoIteration(at(algoPosition), count);
}

void MXLInput::setStrategyAlgoEpsilon(std::int32_t position, std::int32_t algoPosition, double value) {
    checkPosition(position, tabStrategyType.size(), 143);
    tabStrategyType[at(position)]->setAlgoEpsilon(at(algoPosition), value);
}

void MXLInput::setSubDimensionEqual(std::int32_t position, std::int32_t value) {
    checkPosition(position, tabModelType.size(), 130);
    // Writes into the type object itself, so a block input built from this one sees the new value
    // too.
    tabModelType[at(position)]->subDimensionEqual = value;
}

void MXLInput::setSubDimensionFree(std::int32_t position, std::int32_t value, std::int32_t cluster) {
    checkPosition(position, tabModelType.size(), 131);
    MXLModelType& type = *tabModelType[at(position)];
    // The list is created on first use with one 0 per cluster of the type; a negative cluster
    // count is treated as 0.
    if (!type.subDimensionFree) type.subDimensionFree.emplace(at(std::max(type.nbCluster, 0)), 0);
    // The vector's own at() checks the cluster, so one outside the list throws std::out_of_range.
    type.subDimensionFree->at(at(cluster)) = value;
}

void MXLInputControler::readInputFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) raiseMixtureError(31);
    // Names in the file are relative to the file's own directory: "runs/input.txt" gives the
    // folder "runs". For a bare "input.txt" the parent is empty and the names are used as they
    // stand.
    readMXLInput(file, *input, path.parent_path());
}

// Prepares the input for use. For binary data it builds a reduced data set, a row correspondence
// and, if there are known partitions, a reduced partition for each pair of strategy and cluster
// count. Gaussian data goes straight to verify().
void MXLInput::finalize() {
    if (finalized) return;
    if (binaryDataType && data) {
        const auto& binary = dynamic_cast<const MXLBinaryData&>(*data);
        const auto strategies = at(nbStrategyType()), counts = at(nbNbCluster());
        // The first index is the strategy and the second the cluster count: 2 strategies and 3
        // counts give 2 lists of 3 empty slots, filled below.
        tabBinaryReducedData.assign(strategies, std::vector<std::shared_ptr<MXLData>>(counts));
        tabCorrespondence.assign(strategies, std::vector<std::vector<std::int64_t>>(counts));
        if (!tabKnownPartition.empty())
            tabReducedKnownPartition.assign(strategies, std::vector<std::shared_ptr<MXLPartition>>(counts));
        for (std::size_t s = 0; s < strategies; ++s) {
            MXLStrategyInitType& init = *tabStrategyType[s]->initType;
            // Start partitions take part only when the user supplied one for each cluster count;
            // otherwise the merge gets a null pointer.
            const bool starts =
                init.initKind == MXLStrategyInitKind::USER_PARTITION && init.initPartitions.size() == counts;
            for (std::size_t c = 0; c < counts; ++c) {
                const MXLPartition* known = tabKnownPartition.empty() ? nullptr : tabKnownPartition[c].get();
                std::unique_ptr<MXLPartition> reducedKnown, reducedStart;
                // The strategy's start partition is an input of the merge, so the result can
                // differ between strategies even for the same data and cluster count.
                tabBinaryReducedData[s][c] = binary.mergeDuplicateRows(
                    tabCorrespondence[s][c], known, starts ? init.initPartitions[c].get() : nullptr,
                    &reducedKnown, &reducedStart);
                // The reduced start partition overwrites the strategy's own, whereas the reduced
                // known partition goes to a separate table and the full one is kept.
                if (reducedStart) init.initPartitions[c] = std::move(reducedStart);
                if (reducedKnown) tabReducedKnownPartition[s][c] = std::move(reducedKnown);
            }
        }
    }
    // verify() returns true or raises an error, so the flag is set only after the checks have
    // passed.
    finalized = verify();
}

// Raises the error of the first rule that fails, so the order of the tests decides which number
// the user sees. It is not a pure check: it can lower numberOfDCVBlocks.
bool MXLInput::verify() {
    if (nbSample == 0 || pbDimension == 0 || tabNbCluster.empty() || !data) raiseMixtureError(123);
    const double W = data->weightTotal;
    // The total weight must be a whole number: 2.5 differs from its floor 2 and raises error 91.
    if (W != std::floor(W)) raiseMixtureError(91);
    if (hasCriterion(MXLCriterionKind::CV) || hasCriterion(MXLCriterionKind::DCV))
        checkCrossValidationUnits(*data);
    if (hasCriterion(MXLCriterionKind::DCV)) {
        // Keeps the DCV block count to at most a tenth of the total weight. With 10 blocks and a
        // weight of 55, 100 >= 55 holds and the count becomes 5. A weight of 15 gives 1 block,
        // which raises error 88 below.
        if (10.0 * numberOfDCVBlocks >= W)
            numberOfDCVBlocks = static_cast<std::int32_t>(static_cast<float>(W) / 10.0f);
        if (numberOfDCVBlocks < 2) raiseMixtureError(88);
    }
    bool highDimensional = false, anyMAP = false;
    for (const auto& type : tabModelType)
        highDimensional = highDimensional || isHighDimensionalModel(type->name);
    for (const auto& strategy : tabStrategyType)
        for (const MXLAlgoSetting& setting : strategy->settings())
            anyMAP = anyMAP || setting.algoKind == MXLAlgoKind::MAP;
    // Tested before the general sub-dimension rule, so with MAP in use a high-dimensional type
    // that has no sub-dimensions at all is reported as 101 rather than 121.
    if (highDimensional && anyMAP)
        for (const auto& type : tabModelType)
            if (!type->subDimensionFree && type->subDimensionEqual == 0) raiseMixtureError(101);
    for (const auto& type : tabModelType) {
        if (!isHighDimensionalModel(type->name)) continue;
        // The sub-dimensions must be of the kind the model uses: a model with free ones needs the
        // per-cluster list, and setting only subDimensionEqual to 3 still raises error 121. The
        // others need a nonzero subDimensionEqual.
        if (hasFreeSubDimensions(type->name) ? !type->subDimensionFree : type->subDimensionEqual == 0)
            raiseMixtureError(121);
    }
    for (const auto& strategy : tabStrategyType) strategy->verify();
    bool singleStep = false;
    for (const auto& strategy : tabStrategyType)
        singleStep = singleStep || strategy->firstAlgoIsM() || strategy->firstAlgoIsMAP();
    // A strategy that begins with M or MAP must be the only one. The tests below rely on this when
    // they look at the first strategy alone.
    if (singleStep && nbStrategyType() != 1) raiseMixtureError(111);
    // High-dimensional models are accepted only with such an M or MAP start.
    if (!singleStep && highDimensional) raiseMixtureError(118);
    const bool crossValidated = hasCriterion(MXLCriterionKind::CV) || hasCriterion(MXLCriterionKind::DCV);
    const MXLStrategyType& first = *tabStrategyType[0];
    if (crossValidated && !first.firstAlgoIsM()) raiseMixtureError(109);
    // Starting with M requires known partitions, and the strategy's start partitions must equal
    // them, one for each cluster count.
    if (first.firstAlgoIsM()) {
        if (tabKnownPartition.empty()) raiseMixtureError(57);
        const auto& starts = first.initType->initPartitions;
        if (static_cast<std::int32_t>(starts.size()) != nbNbCluster()) raiseMixtureError(112);
        for (std::size_t c = 0; c < starts.size(); ++c) {
            // For binary data finalize() has already replaced the start partitions by reduced
            // ones, so they must be compared with the reduced known partitions. Index 0 is enough,
            // as only one strategy can be present here.
            const MXLPartition& known =
                binaryDataType ? *tabReducedKnownPartition[0][c] : *tabKnownPartition[c];
            if (!(known == *starts[c])) raiseMixtureError(110);
        }
    }
    // The first algorithm is known to be M by now, so this catches a MAP later in the sequence.
    if (crossValidated && anyMAP) raiseMixtureError(7);
    return true;
}

}  // namespace norvatek

namespace norvatek {

// Writes the settings as they stand, without finalizing, so the dump also works on an input still
// being edited. Several enum values appear as plain numbers, while criteria are written by name.
std::ostream& operator<<(std::ostream& stream, const MXLInput& input) {
    stream << "nbSample : " << input.nbSample << std::endl
           << "nbDimension : " << input.pbDimension << std::endl
           << std::endl
           << "nbNbCluster : " << input.nbNbCluster() << std::endl;
    for (std::size_t c = 0; c < input.tabNbCluster.size(); ++c)
        stream << "tabNbCluster[" << c << "] : " << input.tabNbCluster[c] << std::endl;
    stream << std::endl << "nbCriterionType : " << input.nbCriterionType() << std::endl;
    for (std::size_t c = 0; c < input.tabCriterionType.size(); ++c)
        stream << "tabCriterionType[" << c << "] : " << criterionKindText(input.tabCriterionType[c])
               << std::endl;
    stream << std::endl << "nbModelType : " << input.nbModelType() << std::endl;
    for (std::size_t m = 0; m < input.tabModelType.size(); ++m)
        stream << "tabModelType[" << m << "] : " << *input.tabModelType[m] << std::endl;
    stream << std::endl
           << "numberOfCVBlocks : " << input.numberOfCVBlocks << std::endl
           << "CVinitBlocks : " << static_cast<int>(input.CVinitBlocks) << std::endl
           << "numberOfDCVBlocks : " << input.numberOfDCVBlocks << std::endl
           << "DCVinitBlocks : " << static_cast<int>(input.DCVinitBlocks) << std::endl
           << std::endl;
    if (input.tabKnownPartition.empty()) stream << "pas de knownPartition" << std::endl;
    for (std::size_t c = 0; c < input.tabKnownPartition.size(); ++c)
        stream << c + 1 << " eme konwn partition :" << std::endl
               << *input.tabKnownPartition[c] << std::endl
               << std::endl;
    stream << "nbStrategyType : " << input.nbStrategyType() << std::endl;
    for (std::size_t s = 0; s < input.tabStrategyType.size(); ++s) {
        const MXLStrategyType& strategy = *input.tabStrategyType[s];
        stream << "tabStrategyType[" << s
               << "].strategyInitType.strategyInitValue : " << static_cast<int>(strategy.initType->initKind)
               << std::endl
               << std::endl
               << "nbInitParameter : " << strategy.initType->initParameters.size() << std::endl
               << std::endl
               << "nbLabel : " << strategy.initType->initPartitions.size() << std::endl;
        for (const auto& partition : strategy.initType->initPartitions) stream << *partition << std::endl;
        stream << "tabStrategyType[" << s << "].nbAlgo : " << strategy.nbAlgo() << std::endl;
        for (std::int32_t a = 0; a < strategy.nbAlgo(); ++a) {
            const MXLAlgoSetting& setting = strategy.settings()[static_cast<std::size_t>(a)];
            stream << "Algo n " << a << " : " << std::endl
                   << " Algo Type " << static_cast<int>(setting.algoKind) << " AlgoStopType "
                   << static_cast<int>(setting.stopRule);
            // Only the limits that the stop rule uses are printed: NBITERATION shows the iteration
            // count, EPSILON shows eps, and any other rule shows both.
            if (setting.stopRule != MXLStopRuleKind::EPSILON)
                stream << " Maximum Iterations: " << setting.nbIteration;
            if (setting.stopRule != MXLStopRuleKind::NBITERATION) stream << " eps: " << setting.epsilon;
            stream << std::endl;
        }
    }
    stream << std::endl << "_data : " << std::endl;
    // The data may not have been read yet, in which case only the heading is written.
    if (input.data) input.data->print(stream);
    stream << std::endl
           << std::endl
           << std::endl
           << std::endl
           << "-------- END INPUT FILE -----------\n"
           << std::endl;
    return stream;
}

}  // namespace norvatek
