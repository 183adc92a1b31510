/*
 * Pins the lookup between error indexes, codes and texts, and the alert shown for a segmentation
 * outcome. The recorder is created before the outcomes are shown, and its list is then checked in
 * call order.
 */
#include <gtest/gtest.h>

#include "platform/Alert.h"
#include "segmentation/finitemixture/FiniteMixErrors.h"

namespace norvatek {
namespace {

TEST(FiniteMixErrors, TableAndAlerts) {
    EXPECT_EQ(finiteMixErrorText(0), "0 - No Error");
    EXPECT_EQ(finiteMixErrorText(12), "22 - No points allocated to cluster during an EM iteration");
    // The valid indexes end at 22; one on either side of the range gives an empty text instead of
    // failing.
    EXPECT_EQ(finiteMixErrorText(23), "");
    EXPECT_EQ(finiteMixErrorText(-1), "");
    // Codes and indexes differ from index 3 on.
    EXPECT_EQ(finiteMixErrorIndex(60), 19);
    EXPECT_EQ(finiteMixErrorIndex(-111), 22);
    EXPECT_EQ(finiteMixErrorCode(3), 4);

    platform::RecordingAlerts alerts;
    showSegmentationOutcome(0);
    showSegmentationOutcome(12);
    showSegmentationOutcome(22);
    showSegmentationOutcome(23);
    showSegmentationOutcome(-1);
    // Five calls leave three alerts, because 23 and -1 lie outside the table and show nothing.
    ASSERT_EQ(alerts.count(), 3u);
    EXPECT_EQ(alerts.alerts()[0].title, "Norvatek Executed Segmentation Successfully!");
    EXPECT_EQ(alerts.alerts()[0].informativeText, "No Error.");
    EXPECT_EQ(alerts.alerts()[1].title, "Reduce the number of segments or review the starting method");
    EXPECT_EQ(alerts.alerts()[1].informativeText,
              "Norvatek Error in Segmentation: 22 - No points allocated to cluster during an EM iteration");
    EXPECT_EQ(
        alerts.alerts()[2].title,
        "Warning: may need to review segmentation method or  these points points will have -1 as segment.");
}

}  // namespace
}  // namespace norvatek
