#pragma once
// The model-window tests: the workspace fixture (temporary support folder, alerts recorded) with a
// workspace that makes a dataset current, the sample dataset read as native data with Group nominal, and
// a fixed clock for report headers.

#include "workspace/WorkspaceFixture.h"

#include <fmt/printf.h>

#include "data/core/InstancesDataset.h"
#include "data/io/CSVLoader.h"
#include "data/io/Loader.h"
#include "modelwindows/ModelWindowFamily.h"
#include "platform/DateFormat.h"
#include "platform/StatusLine.h"
#include "workspace/DynamicStatisticsController.h"

#include <memory>
#include <string>
#include <vector>

namespace norvatek::testing {

class ModelWindowsFixture : public WorkspaceFixture {
protected:
    // Dec 10, 2026, noon UTC.
    static constexpr double kDecember10 = 1796904000.0;

    void SetUp() override {
        WorkspaceFixture::SetUp();
        platform::setDefaultTimeZone("UTC");
    }
    void TearDown() override {
        m_workspace.reset();
        platform::setDefaultTimeZone({});
        WorkspaceFixture::TearDown();
    }

    // A CSV text read by the data layer's loader; `nominal` is its range of nominal columns.
    std::shared_ptr<InstancesDataset> readCsv(const std::string& name, const std::string& text,
                                              const std::string& nominal = {}) {
        const auto path = root() / (name + ".csv");
        writeFile(path, text);
        return load(path.string(), nominal);
    }
    // The status line's texts, in order, from the call on.
    struct Status : platform::StatusHandler {
        std::vector<std::string> texts;
        void setMessage(std::string_view text) override { texts.emplace_back(text); }
        void clearMessage(std::string_view text) override { texts.emplace_back(text); }
        void startProgress() override {}
        void stopProgress() override {}
    };
    std::shared_ptr<Status> watchStatus() {
        auto status = std::make_shared<Status>();
        platform::setStatusHandler(status);
        return status;
    }
    // The sample dataset with Group (column 2) nominal.
    static std::shared_ptr<InstancesDataset> testData() {
        return load(std::string(NORVATEK_SHARED_DATA_DIR) + "/TestData.csv", "2");
    }
    // Makes the dataset the workspace's current native dataset (every window is told).
    void makeCurrent(std::shared_ptr<InstancesDataset> dataset) {
        m_pending = std::move(dataset);
        workspace().textDataLoaded();
    }
    // Makes the CSV text the workspace's current dataset, read by its own reader (format "CSV").
    void makeCurrentCsv(const std::string& text) {
        const auto path = root() / "own.csv";
        writeFile(path, text);
        workspace().setFilePathModel(path.string());
        workspace().readOwnCsv(DynamicStatisticsController::CsvSource::LastFile);
    }
    DynamicStatisticsController& workspace() {
        if (!m_workspace) {
            WorkspaceServices services;
            services.textModelData = [this] { return m_pending; };
            m_workspace = std::make_unique<DynamicStatisticsController>(std::move(services));
        }
        return *m_workspace;
    }
    // Services whose open and save panels answer `path`, with the fixed clock.
    static ModelWindowServices servicesFor(const std::string& path = {}) {
        ModelWindowServices services;
        services.openFile = [path] {
            return path.empty() ? OpenPanelResult{} : OpenPanelResult{OpenPanelResult::Outcome::Chosen, path};
        };
        services.saveFile = [path]() -> std::optional<std::string> {
            if (path.empty()) return std::nullopt;
            return path;
        };
        services.now = [] { return kDecember10; };
        return services;
    }

private:
    static std::shared_ptr<InstancesDataset> load(const std::string& path, const std::string& nominal) {
        std::vector<std::string> options{"-file " + path, "-M ?"};
        if (!nominal.empty()) options.push_back("-N " + nominal);
        AbstractFileLoader fileLoader;
        CSVLoader loader;
        fileLoader.runFileLoader(loader, options);
        loader.setOptions(options);
        return loader.getDataSet();
    }

    std::unique_ptr<DynamicStatisticsController> m_workspace;
    std::shared_ptr<InstancesDataset> m_pending;
};

}  // namespace norvatek::testing
