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
