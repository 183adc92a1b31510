#pragma once
// The models the mixture library fits: the model-name enumeration, its family tests and the model type
// of one entry of the model list (the name and, for the high-dimensional models, the intrinsic
// dimensions of the clusters).
//
// Within each family the models with equal proportions (p) come first and their twins with free
// proportions (pk) follow in the same order.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

namespace norvatek {

enum class MXLModelKind : std::int32_t {
    UNKNOWN_MODEL_TYPE = -1,
    Gaussian_p_L_I = 0,
    Gaussian_p_Lk_I,
    Gaussian_pk_L_I,
    Gaussian_pk_Lk_I,
    Gaussian_p_L_B,
    Gaussian_p_Lk_B,
    Gaussian_p_L_Bk,
    Gaussian_p_Lk_Bk,
    Gaussian_pk_L_B,
    Gaussian_pk_Lk_B,
    Gaussian_pk_L_Bk,
    Gaussian_pk_Lk_Bk,
    Gaussian_p_L_C,
    Gaussian_p_Lk_C,
    Gaussian_p_L_D_Ak_D,
    Gaussian_p_Lk_D_Ak_D,
    Gaussian_p_L_Dk_A_Dk,
    Gaussian_p_Lk_Dk_A_Dk,
    Gaussian_p_L_Ck,
    Gaussian_p_Lk_Ck,
    Gaussian_pk_L_C,
    Gaussian_pk_Lk_C,
    Gaussian_pk_L_D_Ak_D,
    Gaussian_pk_Lk_D_Ak_D,
    Gaussian_pk_L_Dk_A_Dk,
    Gaussian_pk_Lk_Dk_A_Dk,
    Gaussian_pk_L_Ck,
    Gaussian_pk_Lk_Ck,
    Gaussian_HD_p_AkjBkQkDk,
    Gaussian_HD_p_AkBkQkDk,
    Gaussian_HD_p_AkjBkQkD,
    Gaussian_HD_p_AjBkQkD,
    Gaussian_HD_p_AkjBQkD,
    Gaussian_HD_p_AjBQkD,
    Gaussian_HD_p_AkBkQkD,
    Gaussian_HD_p_AkBQkD,
    Gaussian_HD_pk_AkjBkQkDk,
    Gaussian_HD_pk_AkBkQkDk,
    Gaussian_HD_pk_AkjBkQkD,
    Gaussian_HD_pk_AjBkQkD,
    Gaussian_HD_pk_AkjBQkD,
    Gaussian_HD_pk_AjBQkD,
    Gaussian_HD_pk_AkBkQkD,
    Gaussian_HD_pk_AkBQkD,
    Binary_p_E,
    Binary_p_Ek,
    Binary_p_Ej,
    Binary_p_Ekj,
    Binary_p_Ekjh,
    Binary_pk_E,
    Binary_pk_Ek,
    Binary_pk_Ej,
    Binary_pk_Ekj,
    Binary_pk_Ekjh
};
constexpr int kModelKindCount = 54;

// The name as the input file spells it ("Gaussian_pk_Lk_C"); empty outside 0..53.
std::string_view modelKindName(MXLModelKind kind);
// The model whose name is `word` (exact and case-sensitive), if any.
std::optional<MXLModelKind> modelKindFromName(std::string_view word);

bool isSphericalModel(MXLModelKind kind);
bool isDiagonalModel(MXLModelKind kind);
bool isGeneralModel(MXLModelKind kind);
bool isEigenDecompositionModel(MXLModelKind kind);
bool isHighDimensionalModel(MXLModelKind kind);
bool hasFreeSubDimensions(MXLModelKind kind);
bool isBinaryModel(MXLModelKind kind);
bool hasFreeProportions(MXLModelKind kind);

class MXLModelType {
public:
    MXLModelType() = default;
    MXLModelType(MXLModelKind name, std::int32_t nbCluster) : name(name), nbCluster(nbCluster) {}
    MXLModelType(const MXLModelType& other);
    MXLModelType& operator=(const MXLModelType& other);
    virtual ~MXLModelType() = default;

    // Reads one entry of the model list: a name and, after a high-dimensional name, its sub-dimension
    // keyword and dimensions. Raises 12 for an unknown name and 121 for a wrong sub-dimension keyword.
    void read(std::istream& stream, std::int32_t nbClusterGiven);

    MXLModelKind name = MXLModelKind::Gaussian_pk_Lk_C;
    std::int32_t subDimensionEqual = 0;
    std::int32_t nbCluster = 0;
    // One intrinsic dimension per cluster for the models with free sub-dimensions; absent when not given.
    std::optional<std::vector<std::int32_t>> subDimensionFree;
};

std::ostream& operator<<(std::ostream& stream, const MXLModelType& modelType);

}  // namespace norvatek
