#pragma once
// The segmentation windows' tests: the workspace fixture (a temporary support folder, every alert
// recorded), a workspace that loads the CSV text a test gives it, dates in English at UTC, and the
// class-level state of the windows forgotten before and after each test.

#include "workspace/WorkspaceFixture.h"

#include "platform/DateFormat.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "segmentwindows/DynamicSegmentationController.h"
#include "segmentwindows/MixLibOptionsController.h"
#include "segmentwindows/SegmentationResults.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Notifications.h"

#include <unicode/locid.h>

#include <memory>
#include <string>

namespace norvatek::testing {

class SegmentWindowsFixture : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        UErrorCode status = U_ZERO_ERROR;
        m_locale = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale::getUS(), status);
        platform::setDefaultTimeZone("UTC");
        DynamicSegmentationController::resetClassState();
        MixLibOptionsController::resetClassState();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kSegmentationDidFinishNotification, [this](const platform::Notification&) { ++m_finished; });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        m_workspace.reset();
        DynamicSegmentationController::resetClassState();
        MixLibOptionsController::resetClassState();
        platform::setDefaultTimeZone({});
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_locale, status);
        WorkspaceFixture::TearDown();
    }

    // Loads the CSV text as the current dataset ("DataDidChangeNotification" follows); its alerts are
    // forgotten.
    void loadDataset(const std::string& csv) {
        const auto path = root() / "data.csv";
        writeFile(path, csv);
        loadFile(path.string());
    }
    // Loads the sample dataset (200 rows: Observation, Group, Sex, Age, Height, Weight, Income, ...).
    void loadSampleDataset() { loadFile(*platform::resourcePath("TestData", "csv")); }

    int finishedPosts() const { return m_finished; }

    // 5 March 2014, noon UTC.
    static constexpr double kFifthOfMarch2014 = 1394020800.0;

private:
    void loadFile(const std::string& path) {
        if (!m_workspace) {
            WorkspaceServices services;
            services.openFile = [this] { return OpenPanelResult{OpenPanelResult::Outcome::Chosen, m_path}; };
            m_workspace = std::make_unique<DynamicStatisticsController>(std::move(services));
        }
        m_path = path;
        m_workspace->readOwnCsv(DynamicStatisticsController::CsvSource::Chosen);
        alerts().clear();  // the workspace's own notes on the header row
    }

    std::unique_ptr<DynamicStatisticsController> m_workspace;
    std::string m_path;
    icu::Locale m_locale;
    int m_finished = 0;
};

}  // namespace norvatek::testing
