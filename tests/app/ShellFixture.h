#pragma once
// A fixture for the window tests: the application-support folder is a fresh temporary folder, no status
// line is connected, no dataset is loaded and every alert is recorded.

#include "app/shell/CurrentDataset.h"
#include "platform/Alert.h"
#include "platform/Folders.h"
#include "platform/StatusLine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace norvatek::testing {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_support = std::filesystem::path(m_root.path().toStdString()) / "support";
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
    }

    const std::filesystem::path& support() const { return m_support; }
    std::filesystem::path caches() const { return m_support / "Caches"; }
    std::filesystem::path root() const { return m_root.path().toStdString(); }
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
    QTemporaryDir m_root;
    std::filesystem::path m_support;
    DatasetLoadedQuery m_previousQuery;
    std::unique_ptr<platform::RecordingAlerts> m_alerts;
};

}  // namespace norvatek::testing
