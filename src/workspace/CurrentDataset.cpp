/*
 * Keeps the application's dataset and the loaded query in two function-local statics, each
 * replaced by a swap that hands the previous value back to the caller. DatasetSource looks its
 * dataset up anew on each call, so a model given none follows a later install, and two reads
 * around an install can answer from different datasets.
 */
#include "workspace/CurrentDataset.h"

#include "workspace/DynamicStatisticsController.h"
#include "workspace/RowTable.h"

#include <utility>

namespace norvatek {
namespace {

// The query and the application's dataset are installed and asked on the interface thread only.
DatasetLoadedQuery& installedQuery() {
    static DatasetLoadedQuery query;
    return query;
}

std::shared_ptr<CurrentDataset>& applicationDataset() {
    static std::shared_ptr<CurrentDataset> dataset;
    return dataset;
}

}  // namespace

// m_controller is built from m_rows, so m_rows must stay declared before it: members are
// initialised in declaration order, and a controller built first would receive an unconstructed
// pointer.
CurrentDataset::CurrentDataset()
    : m_keys(std::make_shared<std::vector<std::string>>(
          std::vector<std::string>{"observation", "firstVariable", "secondVariable", "thirdVariable",
                                   "fourthVariable", "fifthVariable", "sixthVariable"})),
      m_rows(std::make_shared<RowTable>()),
      m_path(std::make_shared<std::string>()),
      m_controller(std::make_shared<ModelDataController>(m_rows)) {}

std::shared_ptr<CurrentDataset> CurrentDataset::application() {
    return applicationDataset();
}

std::shared_ptr<CurrentDataset> CurrentDataset::install(std::shared_ptr<CurrentDataset> dataset) {
    // After the swap the parameter holds the previous dataset, which the caller can install again;
    // a null argument leaves none.
    std::swap(applicationDataset(), dataset);
    return dataset;
}

std::shared_ptr<const CurrentDataset> DatasetSource::dataset() const {
    if (m_given) return m_given;
    return CurrentDataset::application();
}
std::shared_ptr<const std::vector<std::string>> DatasetSource::keyVariables() const {
    const auto current = dataset();
    return current ? current->keyVariables() : nullptr;
}
std::shared_ptr<const RowTable> DatasetSource::modelData() const {
    const auto current = dataset();
    return current ? current->modelData() : nullptr;
}
std::shared_ptr<const std::string> DatasetSource::modelDataPath() const {
    const auto current = dataset();
    return current ? current->modelDataPath() : nullptr;
}
std::optional<std::string> DatasetSource::format() const {
    const auto current = dataset();
    return current ? current->format() : std::nullopt;
}
std::shared_ptr<InstancesDataset> DatasetSource::instances() const {
    const auto current = dataset();
    return current ? current->instances() : nullptr;
}
std::shared_ptr<ModelDataController> DatasetSource::modelDataController() const {
    const auto current = dataset();
    return current ? current->modelDataController() : nullptr;
}

DatasetLoadedQuery setDatasetLoadedQuery(DatasetLoadedQuery query) {
    std::swap(installedQuery(), query);
    return query;
}

bool isDatasetLoaded() {
    const auto& query = installedQuery();
    // An empty std::function throws when called, so it is tested first; before any install the
    // answer is false.
    return query && query();
}

}  // namespace norvatek
