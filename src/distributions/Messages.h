#pragma once
// The texts of the distributions subsystem: alert texts shown to the user and the texts its distribution
// functions and test kernels throw. They are compared by tests and saved in reports, so wording, spacing
// and spelling are kept exactly.

namespace norvatek::distmsg {

// Moments of a column.
inline constexpr const char* kMomentsInformative =
    "Error/Warning in Calculating Moments; zero variance or one observation";

// Domain errors of the density, mass and cumulative functions of the distribution records.
inline constexpr const char* kBadXBeta = "bad x in Betadist";
inline constexpr const char* kBadX2Chisq = "bad x2 in Chisqdist";
inline constexpr const char* kBadXExpon = "bad x in Expondist";
inline constexpr const char* kBadFF = "bad f in Fdist";
inline constexpr const char* kBadXGamma = "bad x in Gammadist";
inline constexpr const char* kBadXLognormal = "bad x in Lognormaldist";
inline constexpr const char* kBadKBernoulliNegative = "bad k in Bernoullidist";
inline constexpr const char* kBadKBernoulliAbove = "bad k in Bernoulli Dist";
inline constexpr const char* kBadKBinomial = "bad k in Binomialdist";
inline constexpr const char* kBadKNegativeBinomial = "bad k in NegativeBinomialdist";
inline constexpr const char* kBadNPoisson = "bad n in Poissondist";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Rank tests.
inline constexpr const char* kRankTestTooSmall =
    "not enough observations in Kruskal Wallis Rank Sum Test - samples sizes and number of samples must be "
    "greater than 2";
inline constexpr const char* kPairedSizes = "The two vectors must have equal sizes for a paired test";

}  // namespace norvatek::distmsg

namespace norvatek::distmsg {

// Fisher exact test: the entry.
inline constexpr const char* kFisherShape = "x must have at least 2 rows and columns";
inline constexpr const char* kFisherCells = "all entries must be nonegative and finite";
inline constexpr const char* kFisherLevel = "confidence level must be a single number between 0 and 1";
inline constexpr const char* kFisherNonZero =
    "the number of non-zero columns and rows must be greater than 2 ";
inline constexpr const char* kFisherHybrid2x2 = "hybrid is ignored for a 2 x 2 table";
inline constexpr const char* kRootNotBracketed = "Root must be bracketed for bisection in rtbis";

// Fisher exact test of r x c tables: the network algorithm.
inline constexpr const char* kFisher11 =
    "Error 11: Check the data: Number of rows must be equal to number of columns";
inline constexpr const char* kFisher12 = "Error 12: All elements of TABLE must be positive.";
inline constexpr const char* kFisher13 =
    "Error 13: All elements of TABLE are zero. p_values are set to missing values.";
inline constexpr const char* kFisher21 =
    "Error 21: Data set too large for Fisher exact test. Too many observations.";
inline constexpr const char* kFisher22 = "Error 22: Number of columns must be at least 2";
inline constexpr const char* kFisher25 = "Error 25: Review the size of the data and use exact = FALSE.";
inline constexpr const char* kFisher150 =
    "150: Data is too large for Fisher Exact test. Review the size of the data.";
inline constexpr const char* kFisher51 = "Error 51: The data is too large - Reduce the data size.";
inline constexpr const char* kFisher52 =
    "Error 52: The data is too large. Try reducing the size of the data.";
inline constexpr const char* kFisher53 =
    "Error 53: The data is too large. Try reducing the size of the data.";

}  // namespace norvatek::distmsg
