/*
 * Compares what processorRuns answers for four instruction sets with what the test support's own
 * identification of the processor shows, and requires the plain set to run in any case.
 */
#include <gtest/gtest.h>

#include "ProcessorFeatures.h"
#include "platform/InstructionSets.h"

namespace norvatek {
namespace {

using platform::InstructionSet;

TEST(InstructionSets, TheProcessorRunsWhatItsIdentificationShows) {
    EXPECT_TRUE(platform::processorRuns(InstructionSet::Plain));
    for (const InstructionSet set :
         {InstructionSet::Plain, InstructionSet::Avx2, InstructionSet::Avx2Fma, InstructionSet::Avx512})
        EXPECT_EQ(platform::processorRuns(set), testing::identifiedAsRunning(set)) << platform::nameOf(set);
}

}  // namespace
}  // namespace norvatek
