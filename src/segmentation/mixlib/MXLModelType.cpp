/*
 * Maps model kinds to their names and back, answers family questions about a kind, and copies,
 * reads and prints a model type. The kind's number carries the meaning: the name table is indexed
 * by it, and each family test is a check on ranges of it, so the enumeration, the table and the
 * ranges must change together. Reading goes from word to kind, and the family tests then decide
 * whether sub-dimensions follow and in which form. A list of free sub-dimensions counts only while
 * the cluster number is not 0, a rule that copying and printing both apply.
 */
#include "segmentation/mixlib/MXLModelType.h"

#include <array>
#include <istream>
#include <ostream>
#include <string>

#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"

namespace norvatek {

namespace {

// Position i holds the name of the kind with value i, in the order of the enumeration. Swapping
// two entries would still compile, but files would then select the wrong model: "Gaussian_p_L_C"
// must stay at 12, for example, because isGeneralModel() starts there.
constexpr std::array<std::string_view, kModelKindCount> kNames = {"Gaussian_p_L_I",
                                                                  "Gaussian_p_Lk_I",
                                                                  "Gaussian_pk_L_I",
                                                                  "Gaussian_pk_Lk_I",
                                                                  "Gaussian_p_L_B",
                                                                  "Gaussian_p_Lk_B",
                                                                  "Gaussian_p_L_Bk",
                                                                  "Gaussian_p_Lk_Bk",
                                                                  "Gaussian_pk_L_B",
                                                                  "Gaussian_pk_Lk_B",
                                                                  "Gaussian_pk_L_Bk",
                                                                  "Gaussian_pk_Lk_Bk",
                                                                  "Gaussian_p_L_C",
                                                                  "Gaussian_p_Lk_C",
                                                                  "Gaussian_p_L_D_Ak_D",
                                                                  "Gaussian_p_Lk_D_Ak_D",
                                                                  "Gaussian_p_L_Dk_A_Dk",
                                                                  "Gaussian_p_Lk_Dk_A_Dk",
                                                                  "Gaussian_p_L_Ck",
                                                                  "Gaussian_p_Lk_Ck",
                                                                  "Gaussian_pk_L_C",
                                                                  "Gaussian_pk_Lk_C",
                                                                  "Gaussian_pk_L_D_Ak_D",
                                                                  "Gaussian_pk_Lk_D_Ak_D",
                                                                  "Gaussian_pk_L_Dk_A_Dk",
                                                                  "Gaussian_pk_Lk_Dk_A_Dk",
                                                                  "Gaussian_pk_L_Ck",
                                                                  "Gaussian_pk_Lk_Ck",
                                                                  "Gaussian_HD_p_AkjBkQkDk",
                                                                  "Gaussian_HD_p_AkBkQkDk",
                                                                  "Gaussian_HD_p_AkjBkQkD",
                                                                  "Gaussian_HD_p_AjBkQkD",
                                                                  "Gaussian_HD_p_AkjBQkD",
                                                                  "Gaussian_HD_p_AjBQkD",
                                                                  "Gaussian_HD_p_AkBkQkD",
                                                                  "Gaussian_HD_p_AkBQkD",
                                                                  "Gaussian_HD_pk_AkjBkQkDk",
                                                                  "Gaussian_HD_pk_AkBkQkDk",
                                                                  "Gaussian_HD_pk_AkjBkQkD",
                                                                  "Gaussian_HD_pk_AjBkQkD",
                                                                  "Gaussian_HD_pk_AkjBQkD",
                                                                  "Gaussian_HD_pk_AjBQkD",
                                                                  "Gaussian_HD_pk_AkBkQkD",
                                                                  "Gaussian_HD_pk_AkBQkD",
                                                                  "Binary_p_E",
                                                                  "Binary_p_Ek",
                                                                  "Binary_p_Ej",
                                                                  "Binary_p_Ekj",
                                                                  "Binary_p_Ekjh",
                                                                  "Binary_pk_E",
                                                                  "Binary_pk_Ek",
                                                                  "Binary_pk_Ej",
                                                                  "Binary_pk_Ekj",
                                                                  "Binary_pk_Ekjh"};

int value(MXLModelKind kind) {
    return static_cast<int>(kind);
}

// Both bounds are included.
bool within(MXLModelKind kind, int low, int high) {
    return value(kind) >= low && value(kind) <= high;
}

}  // namespace

std::string_view modelKindName(MXLModelKind kind) {
    // The range test comes before the table access because UNKNOWN_MODEL_TYPE is -1, which would
    // turn into a huge index when cast to std::size_t.
    return within(kind, 0, kModelKindCount - 1) ? kNames[static_cast<std::size_t>(value(kind))]
                                                : std::string_view();
}

// The inverse of modelKindName(): the position of the match is the kind. An empty word matches no
// entry, so read() on an exhausted stream ends in error 12.
std::optional<MXLModelKind> modelKindFromName(std::string_view word) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == word) return static_cast<MXLModelKind>(i);
    return std::nullopt;
}

bool isSphericalModel(MXLModelKind kind) {
    return within(kind, 0, 3);
}
bool isDiagonalModel(MXLModelKind kind) {
    return within(kind, 4, 11);
}
bool isGeneralModel(MXLModelKind kind) {
    return within(kind, 12, 27);
}
// The union of the spherical (0..3), diagonal (4..11) and general (12..27) ranges, which adjoin
// without a gap.
bool isEigenDecompositionModel(MXLModelKind kind) {
    return within(kind, 0, 27);
}
bool isHighDimensionalModel(MXLModelKind kind) {
    return within(kind, 28, 43);
}
// A subset of the high-dimensional range: the two kinds ending in Dk among the equal-proportion
// models (28, 29) and their twins 8 places further on (36, 37). read() uses it to choose between a
// list of dimensions and a single one.
bool hasFreeSubDimensions(MXLModelKind kind) {
    return within(kind, 28, 29) || within(kind, 36, 37);
}
bool isBinaryModel(MXLModelKind kind) {
    return within(kind, 44, 53);
}
// The pk half of each family. General models, for example, fill 12..27 with p names in 12..19 and
// pk names in 20..27, so Gaussian_p_L_C (12) is false and its twin Gaussian_pk_L_C (20) is true. A
// kind added inside a family shifts the bounds here and in the other tests.
bool hasFreeProportions(MXLModelKind kind) {
    return within(kind, 2, 3) || within(kind, 8, 11) || within(kind, 20, 27) || within(kind, 36, 43) ||
           within(kind, 49, 53);
}

MXLModelType::MXLModelType(const MXLModelType& other)
    : name(other.name), subDimensionEqual(other.subDimensionEqual), nbCluster(other.nbCluster) {
    // With nbCluster 0 the list is left behind, so a copy can hold less than its source.
    if (nbCluster != 0 && other.subDimensionFree) subDimensionFree = other.subDimensionFree;
}

MXLModelType& MXLModelType::operator=(const MXLModelType& other) {
    if (this != &other) {
        // Goes through the copy constructor so that assignment follows the same rule for the list.
        // The copy is complete before any member changes, so a failed allocation leaves the target
        // as it was. An absent list in the copy also clears an old one here.
        MXLModelType copy(other);
        name = copy.name;
        subDimensionEqual = copy.subDimensionEqual;
        nbCluster = copy.nbCluster;
        subDimensionFree = std::move(copy.subDimensionFree);
    }
    return *this;
}

void MXLModelType::read(std::istream& stream, std::int32_t nbClusterGiven) {
    // Set before anything is read, as it fixes how many free dimensions are taken from the stream
    // below.
    nbCluster = nbClusterGiven;
    std::string word;
    stream >> word;
    const std::optional<MXLModelKind> kind = modelKindFromName(word);
    // The dereference on the next line relies on this call not returning.
    if (!kind) raiseMixtureError(12);
    name = *kind;
    // Other families have no keyword, so the word after the name stays in the stream for the
    // caller.
    if (!isHighDimensionalModel(name)) return;
    std::string dimensionWord;
    stream >> dimensionWord;
    // The keyword matches in any case, unlike the model name, which must match exactly.
    toLowerCase(dimensionWord);
    if (hasFreeSubDimensions(name)) {
        if (dimensionWord != "subdimensionfree") raiseMixtureError(121);
        // A negative cluster number gives an empty list instead of a huge size. With 3 clusters,
        // three numbers are read.
        subDimensionFree.emplace(static_cast<std::size_t>(std::max(nbCluster, 0)), 0);
        for (std::int32_t& dimension : *subDimensionFree) stream >> dimension;
    } else {
        if (dimensionWord != "subdimensionequal") raiseMixtureError(121);
        stream >> subDimensionEqual;
    }
}

std::ostream& operator<<(std::ostream& stream, const MXLModelType& modelType) {
    stream << modelKindText(modelType.name) << std::endl;
    // 0 stands for "not given" and prints nothing. The printed form puts "=" or ":" after the
    // keyword, so read() cannot take it back: it expects a number there.
    if (modelType.subDimensionEqual != 0)
        stream << "subDimensionEqual = " << modelType.subDimensionEqual << std::endl;
    if (modelType.nbCluster != 0 && modelType.subDimensionFree) {
        stream << "subDimensionFree : " << std::endl;
        for (std::int32_t dimension : *modelType.subDimensionFree) stream << dimension << std::endl;
        stream << std::endl;
    }
    return stream;
}

}  // namespace norvatek
