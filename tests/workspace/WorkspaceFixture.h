#pragma once
// A fixture for the workspace and window tests: the application-support folder is a fresh temporary
// folder, no status line is connected, no dataset is loaded and every alert is recorded.

#include "platform/Alert.h"
#include "platform/Folders.h"
#include "platform/StatusLine.h"
#include "workspace/CurrentDataset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace norvatek::testing {

class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvatek-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_support = m_root / "support";
        platform::setApplicationSupportFolder(m_support.string());
        platform::setStatusHandler(nullptr);
        m_previousQuery = setDatasetLoadedQuery({});
        m_alerts = std::make_unique<platform::RecordingAlerts>();
    }

    void TearDown() override {
        m_alerts.reset();
        setDatasetLoadedQuery(m_previousQuery);
        platform::setStatusHandler(nullptr);
        platform::setApplicationSupportFolder({});
        platform::clearStopRequest();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    const std::filesystem::path& support() const { return m_support; }
    // This instance's working folder inside Caches (made and held on first use), where the runs keep their
    // files.
    std::filesystem::path caches() const { return platform::applicationHomeFolder(); }
    // The support folder's "Caches" itself, which holds the working folders of every running instance.
    std::filesystem::path cachesFolder() const { return m_support / "Caches"; }
    const std::filesystem::path& root() const { return m_root; }
    platform::RecordingAlerts& alerts() { return *m_alerts; }

    static void writeFile(const std::filesystem::path& path, const std::string& contents) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << contents;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_support;
    DatasetLoadedQuery m_previousQuery;
    std::unique_ptr<platform::RecordingAlerts> m_alerts;
};

}  // namespace norvatek::testing
