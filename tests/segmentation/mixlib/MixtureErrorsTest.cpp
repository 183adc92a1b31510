/*
 * Checks the text behind a mixture error code, the exception raised from a code, and the console
 * report. Reports go to the stream named by a scope object while it lives, and closing an inner
 * scope brings the outer target back. The report helper turns this into a string that can be
 * compared character by character.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek {
namespace {

TEST(MixtureErrors, MessageTable) {
    // Codes with no message, such as 99, 144 and -1, must give an empty text instead of raising.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "No error"},
        {33, "Bad writing \"NbLines\" key word"},
        {59,
         "the end of data file has been reached before reading all samples : verify nbSample or data file"},
        {69, "determinant of matrix too small"},
        {77, "determinant of matrix too small"},
        {78, "Internal error in mixlib sofware"},
        {79, ""},
        {93, ""},
        {99, ""},
        {100, ""},
        {101, "Error : sub dimensions are not given for one or several models"},
        {143, "Wrong strategy position in set epsilon"},
        {144, ""},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mixtureErrorText(c.code), c.text) << c.code;
}

TEST(MixtureErrors, ErrorCarriesCodeAndText) {
    try {
        raiseMixtureError(66);
        // Ends the test when the call returns normally, so a missing exception cannot pass
        // unnoticed.
        FAIL();
    } catch (const MixtureError& error) {
        EXPECT_EQ(error.code(), 66);
        EXPECT_STREQ(error.what(), "Empty mixture component");
    }
}

std::string report(int code) {
    std::ostringstream out;
    // Built after the stream it points to, so it is destroyed first and does not outlive its
    // target.
    MixtureConsoleScope scope(&out);
    MXLErrorPrinter(code).printMessage();
    return out.str();
}

// Spacing around the message varies by code: 1 has no extra blank, 3 ends in one, 59 starts on a
// new line and ends in two.
TEST(MixtureErrors, ConsoleReportSpacingByGroup) {
    EXPECT_EQ(report(1), "MIXLIB ERROR (1) :Number of lines too large\n\n");
    EXPECT_EQ(report(3), "MIXLIB ERROR (3) :Dimension size too large \n\n");
    EXPECT_EQ(report(38), "MIXLIB ERROR (38) :ERROR MIXLIB : Bad writing \"ListNbCluster\" key word\n\n");
    EXPECT_EQ(report(53),
              "MIXLIB ERROR (53) :\nError in all selections : parameters are computed but there is no 'best "
              "model' \n\n");
    EXPECT_EQ(report(59), "MIXLIB ERROR (59) :\n " + mixtureErrorText(59) + "  \n\n");
    EXPECT_EQ(report(108), "MIXLIB ERROR (108) :\n Error : input is not finalized\n\n");
    EXPECT_EQ(report(121), "MIXLIB ERROR (121) :\n Error : Wrong sub dimension type for given model \n\n");
    // Codes without a message: the header alone, no line end.
    EXPECT_EQ(report(99), "MIXLIB ERROR (99) :");
    EXPECT_EQ(report(-5), "MIXLIB ERROR (-5) :");
}

TEST(MixtureErrors, QuietConsolePrintsNothing) {
    std::ostringstream outer;
    MixtureConsoleScope loud(&outer);
    {
        // A null target silences the printer; it does not fall back to the outer stream.
        MixtureConsoleScope quiet(nullptr);
        MXLErrorPrinter(38).printMessage();
    }
    EXPECT_EQ(outer.str(), "");
    MXLErrorPrinter(1).printMessage();
    EXPECT_NE(outer.str(), "");
}

}  // namespace
}  // namespace norvatek
