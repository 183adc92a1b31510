#pragma once
// The data of a mixture-library run: nbSample weighted samples of pbDimension variables, real-valued
// (Gaussian models) or modality numbers counted from 1 (binary latent-class models). Data files hold the
// values sample by sample separated by white space; line breaks carry no meaning.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "segmentation/mixlib/MXLPartition.h"
#include "segmentation/mixlib/MixtureTypes.h"

namespace norvatek {

class MXLSample {
public:
    MXLSample() = default;
    explicit MXLSample(std::int32_t pbDimension) : pbDimension(pbDimension) {}
    virtual ~MXLSample() = default;
    std::int32_t pbDimension = 0;
};

class MXLGaussianSample : public MXLSample {
public:
    explicit MXLGaussianSample(std::int32_t pbDimension);
    MXLGaussianSample(std::int32_t pbDimension, std::span<const double> values);
    void setValues(std::span<const double> source);
    void setValue(std::int32_t j, double value) { values[static_cast<std::size_t>(j)] = value; }
    std::vector<double> values;
};

class MXLBinarySample : public MXLSample {
public:
    explicit MXLBinarySample(std::int32_t pbDimension);
    MXLBinarySample(std::int32_t pbDimension, std::span<const std::int32_t> values);
    void setValues(std::span<const std::int32_t> source);
    void setValue(std::int32_t j, std::int32_t value) { values[static_cast<std::size_t>(j)] = value; }
    std::vector<std::int32_t> values;
};

class MXLData {
public:
    MXLData(std::int64_t nbSample, std::int32_t pbDimension);
    MXLData(std::int64_t nbSample, std::int32_t pbDimension, std::vector<double> weight, double weightTotal);
    MXLData(const MXLData& other) = default;
    virtual ~MXLData() = default;

    // Replaces the weights by those of a weight file: exactly nbSample finite numbers, none negative;
    // raises 26 otherwise or when the file cannot be opened.
    void setWeight(const std::string& fileName);
    void setWeightTotal(double value) { weightTotal = value; }
    // The file the values were read from (empty for data made in memory).
    std::string sourceFile;

    // Reads nbSample samples (each made once its values are read), sets every weight to 1 and the total to
    // nbSample. A value that cannot be taken is refused with its line and field in the file named.
    virtual void read(std::istream& stream, const std::string& fileName) = 0;
    virtual void print(std::ostream& stream) const = 0;
    virtual std::unique_ptr<MXLData> clone() const = 0;

    std::int32_t pbDimension = 0;
    std::int64_t nbSample = 0;
    double weightTotal = 0.0;
    std::vector<double> weight;
};

class MXLGaussianData : public MXLData {
public:
    // Reads the data file; raises 25 when it cannot be opened and 59 when it is too small for the declared
    // sizes (before anything is allocated), ends early or holds a token that is no number.
    MXLGaussianData(std::int64_t nbSample, std::int32_t pbDimension, const std::string& fileName);
    // Takes over the samples and the weights.
    MXLGaussianData(std::int64_t nbSample, std::int32_t pbDimension,
                    std::vector<std::shared_ptr<MXLGaussianSample>> samples, std::vector<double> weight,
                    double weightTotal);
    // A view of one block: the source's samples are shared, each with the block's part of its weight.
    MXLGaussianData(std::int64_t nbSample, std::int32_t pbDimension, const MXLGaussianData& source,
                    const MXLCVBlock& block);
    // Copies every sample.
    MXLGaussianData(const MXLGaussianData& other);

    void read(std::istream& stream, const std::string& fileName) override;
    void print(std::ostream& stream) const override;
    std::unique_ptr<MXLData> clone() const override;
    std::vector<std::shared_ptr<MXLGaussianSample>> cloneSamples() const;
    // Refuses (61, naming the variable and its scale) data in units the fit cannot take.
    void checkScale(const std::string& fileName) const;

    std::vector<std::shared_ptr<MXLGaussianSample>> tabSample;
    // tabSampleValues[i][j]: variable j of sample i.
    std::vector<double*> tabSampleValues;
    // The same values one sample after another (sample i from i * pbDimension on), so that the E and M steps
    // read them in one stream; made whenever the rows are set or read. The library never changes a
    // sample's values otherwise.
    std::vector<double> contiguousValues;
    double inv2PiPowHalfDim = 0.0;
    double halfDimLog2Pi = 0.0;
    double dimLog2Pi = 0.0;
    // Scratch space of the density evaluations on this data (x - mu); it carries nothing between calls.
    mutable std::vector<double> tmpVector;
    bool ownsSamples = true;

private:
    void computeConstants();
    void pointRows();
    void copyContiguousValues();
};

class MXLBinaryData : public MXLData {
public:
    // Reads the data file; raises 25, 59 (as above), or 80 for a value outside 1..nbModality[j] or no
    // integer.
    MXLBinaryData(std::int64_t nbSample, std::int32_t pbDimension, const std::string& fileName,
                  std::vector<std::int32_t> nbModality);
    MXLBinaryData(std::int64_t nbSample, std::int32_t pbDimension, std::vector<std::int32_t> nbModality,
                  std::vector<std::shared_ptr<MXLBinarySample>> samples, std::vector<double> weight,
                  double weightTotal);
    // A copy of the block's samples, each with the block's part of its weight.
    MXLBinaryData(std::int64_t nbSample, std::int32_t pbDimension, const MXLBinaryData& source,
                  const MXLCVBlock& block);
    MXLBinaryData(const MXLBinaryData& other);

    void read(std::istream& stream, const std::string& fileName) override;
    void print(std::ostream& stream) const override;
    std::unique_ptr<MXLData> clone() const override;
    std::vector<std::shared_ptr<MXLBinarySample>> cloneSamples() const;

    // One sample per distinct combination of values and known and starting clusters, with the summed
    // weights, in increasing key order. `correspondence[i]` receives the merged row of sample i; each
    // reduced partition is made when its source is given. Raises 67 when the key does not fit 64 bits.
    std::unique_ptr<MXLBinaryData> mergeDuplicateRows(std::vector<std::int64_t>& correspondence,
                                                      const MXLPartition* knownPartition,
                                                      const MXLPartition* initPartition,
                                                      std::unique_ptr<MXLPartition>* reducedKnown,
                                                      std::unique_ptr<MXLPartition>* reducedInit) const;

    std::vector<std::shared_ptr<MXLBinarySample>> tabSample;
    std::vector<std::int32_t> nbModality;
};

}  // namespace norvatek
