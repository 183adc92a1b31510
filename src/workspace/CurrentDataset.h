#pragma once
// The current dataset: the one object that holds it, and the seam between the application shell and the
// statistics workspace.
//
// A statistics workspace owns one CurrentDataset: the live rows and their column keys, the data file's
// path, the rows' controller, the loaded dataset as instances and its format ("CSV" or "zorid"). The
// workspace alone writes it; the window models receive it (each has a setter) and read it when
// "DataDidChangeNotification" arrives, which the workspace posts after every load or transformation. A
// window model given no dataset reads the application's one: the dataset of the workspace constructed
// last, which is also what the workspace's class-level getters answer with.
//
// The shell asks isDatasetLoaded() when that notification arrives and opens its analytical tabs only when
// it says yes, so a notification that comes with no dataset (a failed load) opens nothing. Until a
// workspace installs its answer, no dataset is loaded.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class InstancesDataset;
class ModelDataController;
class RowTable;

class CurrentDataset {
public:
    // The placeholder keys, no rows, no path, no format and nothing loaded.
    CurrentDataset();
    CurrentDataset(const CurrentDataset&) = delete;
    CurrentDataset& operator=(const CurrentDataset&) = delete;

    // The live objects: each keeps its identity across loads (a load replaces their contents).
    const std::shared_ptr<std::vector<std::string>>& keyVariables() const { return m_keys; }
    const std::shared_ptr<RowTable>& modelData() const { return m_rows; }
    const std::shared_ptr<std::string>& modelDataPath() const { return m_path; }
    const std::shared_ptr<ModelDataController>& modelDataController() const { return m_controller; }
    // "CSV" after the own reader, "zorid" after an instances load, nothing before the first load.
    const std::optional<std::string>& format() const { return m_format; }
    // The dataset of the last instances load (kept by a later CSV load, as the windows expect).
    const std::shared_ptr<InstancesDataset>& instances() const { return m_instances; }
    bool loaded() const { return m_loaded; }

    void setFormat(std::string format) { m_format = std::move(format); }
    void setInstances(std::shared_ptr<InstancesDataset> dataset) { m_instances = std::move(dataset); }
    void setLoaded() { m_loaded = true; }

    // The application's current dataset (null while no workspace exists), and its replacement; install
    // returns the previous one.
    static std::shared_ptr<CurrentDataset> application();
    static std::shared_ptr<CurrentDataset> install(std::shared_ptr<CurrentDataset> dataset);

private:
    std::shared_ptr<std::vector<std::string>> m_keys;
    std::shared_ptr<RowTable> m_rows;
    std::shared_ptr<std::string> m_path;
    std::shared_ptr<ModelDataController> m_controller;
    std::optional<std::string> m_format;
    std::shared_ptr<InstancesDataset> m_instances;
    bool m_loaded = false;
};

// The dataset a window model reads: the one it was given, or else the application's. With neither, every
// answer is empty.
class DatasetSource {
public:
    DatasetSource() = default;
    explicit DatasetSource(std::shared_ptr<const CurrentDataset> given) : m_given(std::move(given)) {}

    std::shared_ptr<const CurrentDataset> dataset() const;
    std::shared_ptr<const std::vector<std::string>> keyVariables() const;
    std::shared_ptr<const RowTable> modelData() const;
    std::shared_ptr<const std::string> modelDataPath() const;
    std::optional<std::string> format() const;
    std::shared_ptr<InstancesDataset> instances() const;
    std::shared_ptr<ModelDataController> modelDataController() const;

private:
    std::shared_ptr<const CurrentDataset> m_given;
};

using DatasetLoadedQuery = std::function<bool()>;

// Installs the workspace's answer; returns the previous one. An empty query means "nothing is loaded".
DatasetLoadedQuery setDatasetLoadedQuery(DatasetLoadedQuery query);

// True when the installed query says a current dataset is loaded.
bool isDatasetLoaded();

}  // namespace norvatek
