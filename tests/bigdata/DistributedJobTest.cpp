// The job frame: user properties, package lists, the stop request, option listings, row parsing.

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/DistributedJob.h"
#include "data/DataErrors.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/options/Environment.h"
#include "filters/Remove.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace norvatek;

// A malformed entry costs only itself: x=y=z, with its two equals signs, raises an alert and is
// left out, while c=3 behind it is still read.
TEST(DistributedJobConfig, UserPropertiesReadBackAndMalformedOnesAreSkipped) {
    DistributedJobConfig config;
    std::vector<std::string> options{"-user-prop a=1", "-user-prop b = 2", "-user-prop x=y=z", "-user-prop c=3"};
    platform::RecordingAlerts alerts;
    config.setOptions(options);
    EXPECT_TRUE(alerts.contains("Illegal option", "Illegal user property-value specification: x=y=z"));
    EXPECT_EQ(config.getUserSuppliedPropertyNames(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(config.getUserSuppliedProperty("b"), "2");
    auto written = config.getOptions();
    // Options are written with blanks around the equals sign, even for a property given as a=1.
    // Reading the written list back must give the same map, so the parser has to drop those
    // blanks.
    EXPECT_EQ(written.front(), "-user-prop a = 1");
    DistributedJobConfig again;
    again.setOptions(written);
    EXPECT_EQ(again.getUserSuppliedProperties(), config.getUserSuppliedProperties());
    // An absent value and a zero-length one count as empty; a single blank does not, so nothing is
    // trimmed before the check.
    EXPECT_TRUE(DistributedJobConfig::isEmpty(std::nullopt));
    EXPECT_TRUE(DistributedJobConfig::isEmpty(std::string()));
    EXPECT_FALSE(DistributedJobConfig::isEmpty(std::string(" ")));
}

TEST(DistributedJob, PackagesStopRequestsAndListings) {
    DistributedJobConfig config;
    // The blanks around p2 belong to the separator and must not end up in the package name.
    config.setUserSuppliedProperty(DistributedJob::ADDITIONAL_PACKAGES_KEY, "p1, p2 ,p3");
    DistributedJob job;
    EXPECT_EQ(job.getAdditionalPackageNames(config), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_TRUE(job.getAdditionalPackageNames(DistributedJobConfig()).empty());

    job.stopJob();  // not running: nothing to stop
    EXPECT_FALSE(job.stopRequested());
    // A stop request is recorded only in the RUNNING state, so the status has to be set before the
    // second call.
    job.setJobStatus(DistributedJob::RUNNING);
    job.stopJob();
    EXPECT_TRUE(job.stopRequested());

    // Without an environment references stay as written; with one they are replaced.
    job.setJobName("${who} job");
    EXPECT_EQ(job.getJobName(), "${who} job");
    auto env = std::make_shared<Environment>();
    env->addVariable("who", "Header");
    // The name is set again after this, so the test covers replacement at that point and says
    // nothing of a name set earlier.
    job.setEnvironment(env);
    job.setJobName("${who} job");
    EXPECT_EQ(job.getJobName(), "Header job");

    const std::string listed = DistributedJob::makeOptionsStr(Remove());
    // With position 0, rfind can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(listed.rfind("\nRemove options:\n\n", 0), 0u);
    EXPECT_NE(listed.find("-R <index1,index2-index4,...>"), std::string::npos);
    EXPECT_EQ(DistributedJob::makeOptionsStr(InstancesDataset()), "\nInstancesDataset");
}

TEST(DistributedJob, RowsAreParsedAgainstTheHeaderAndARowOfAnotherLengthIsRefused) {
    auto header = InstancesDataset::create(
        "ZoridDataset", {AttributeProperties::numeric("x"), AttributeProperties::nominal("c", {"a", "b"})});
    CSVToZoridHeaderMapTask reader;
    // The column names are handed over first, so the reader can split rows without having
    // processed one.
    reader.initParserOnly(std::vector<std::string>{"x", "c"});
    const auto row = DistributedJob::parseInstance("2.5,b", reader, header, false);
    EXPECT_EQ(row->valueIndex(0), 2.5);
    // A nominal value is stored as the index of its label: b is at 1 in {a, b}.
    EXPECT_EQ(row->valueIndex(1), 1);
    platform::RecordingAlerts alerts;
    // Filled up with a missing value or cut short, such a row would count here and not in the header pass.
    for (const char* row : {"7", "7,a,x"}) {
        // The header has two attributes; these rows have one field and three, and both are refused
        // by exception, with an alert that ends in the row's text.
        EXPECT_THROW(DistributedJob::parseInstance(row, reader, header, false), ParseError) << row;
        EXPECT_TRUE(
            alerts.contains("Illegal options", std::string("Parsed a row that contains a different number of "
                                                           "values than there are attributes in the training "
                                                           "Zorid header: ") +
                                                   row));
    }
}
