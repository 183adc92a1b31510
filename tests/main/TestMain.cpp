// The main of every test program without one of its own. The process takes its locale from the environment,
// as the application's does when the toolkit starts: run under LC_ALL=de_DE.UTF-8 (scripts/test.sh runs the
// suite so a second time), a number or date that goes through the process locale on its way to a file, an
// archive or a report shows as the failure of the test that reads it back.
#include "SeededDraws.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    norvatek::testing::seedEveryTestFromItsName();
    return RUN_ALL_TESTS();
}
