#include "workspace/CurrentDataset.h"

#include <utility>

namespace norvatek {
namespace {

// The query is installed and asked on the interface thread only.
DatasetLoadedQuery& installedQuery() {
    static DatasetLoadedQuery query;
    return query;
}

}  // namespace

DatasetLoadedQuery setDatasetLoadedQuery(DatasetLoadedQuery query) {
    std::swap(installedQuery(), query);
    return query;
}

bool isDatasetLoaded() {
    const auto& query = installedQuery();
    return query && query();
}

}  // namespace norvatek
