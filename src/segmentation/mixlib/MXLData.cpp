#include "segmentation/mixlib/MXLData.h"

#include "segmentation/InputFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>

#include <fmt/printf.h>

#include "platform/NumberText.h"
#include "segmentation/Messages.h"
#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek {

namespace {

// Splits a text stream into white-space separated tokens, reading it in large chunks, and keeps the line
// and field of the last token for the refusals.
class TokenReader {
public:
    TokenReader(std::istream& stream, const std::string& fileName)
        : m_stream(stream), m_file(std::filesystem::u8path(fileName).filename().string()) {}

    // The next token, or false at the end of the stream.
    bool next(std::string_view& token) {
        for (;;) {
            while (m_pos < m_buffer.size() && isBlank(m_buffer[m_pos])) {
                if (m_buffer[m_pos] == '\n') {
                    ++m_line;
                    m_field = 0;
                }
                ++m_pos;
            }
            if (m_pos < m_buffer.size()) break;
            if (!refill()) return false;
        }
        std::size_t end = m_pos;
        for (;;) {
            while (end < m_buffer.size() && !isBlank(m_buffer[end])) ++end;
            if (end < m_buffer.size() || m_ended) break;
            const std::size_t offset = end - m_pos;
            if (!refill()) break;
            end = m_pos + offset;
        }
        token = std::string_view(m_buffer).substr(m_pos, end - m_pos);
        m_pos = end;
        ++m_field;
        return true;
    }

    // The next token as a finite number; `code` is raised for a token that is none, naming its line and
    // field and why. False at the end of the stream.
    bool nextNumber(double& value, std::int32_t code) {
        std::string_view token;
        if (!next(token)) return false;
        const auto number = platform::readNumber(token, platform::NumberRule::Whole);
        if (!number) refuse(code, segmentationmsg::kFileValueNotANumber, token);
        if (std::isinf(*number)) refuse(code, segmentationmsg::kFileValueBeyondRange, token);
        value = *number;
        return true;
    }

    // Raises `code` with the reason `format` gives (its line, field, file and the token, then `more`).
    template <typename... More>
    [[noreturn]] void refuse(std::int32_t code, const char* format, std::string_view token, More... more) const {
        raiseMixtureError(code, fmt::sprintf(format, m_line, m_field, m_file, std::string(token), more...));
    }

private:
    static bool isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // Keeps the unread tail and appends the next chunk; false when nothing more could be read.
    bool refill() {
        if (m_ended) return false;
        m_buffer.erase(0, m_pos);
        m_pos = 0;
        const std::size_t kept = m_buffer.size();
        m_buffer.resize(kept + kChunk);
        m_stream.read(m_buffer.data() + kept, static_cast<std::streamsize>(kChunk));
        const auto got = static_cast<std::size_t>(m_stream.gcount());
        m_buffer.resize(kept + got);
        if (got < kChunk) m_ended = true;
        return got > 0;
    }

    static constexpr std::size_t kChunk = 1 << 20;
    std::istream& m_stream;
    std::string m_file;  // the file's name, for the refusals
    std::string m_buffer;
    std::size_t m_pos = 0;
    bool m_ended = false;
    long m_line = 1;
    long m_field = 0;  // of the last token in its line
};

template <typename T>
bool parseNumber(std::string_view token, T& value) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::ifstream openForReading(const std::string& fileName, std::int32_t code) {
    // Only a file with an end is read: a device such as /dev/zero would be read for ever.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::u8path(fileName), ec)) raiseMixtureError(code);
    return openMixtureInput(fileName, code);
}

// Opens a data file for nbSample samples of pbDimension values: each value takes at least one character
// and all but the last a blank after it, so a file of fewer than 2 values - 1 bytes ends before them (59).
// Checked before any sample is made, so that a declared size far beyond the file costs nothing.
std::ifstream openDataFile(const std::string& fileName, std::int64_t nbSample, std::int32_t pbDimension) {
    std::ifstream file = openForReading(fileName, 25);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(std::filesystem::u8path(fileName), ec);
    if (ec) raiseMixtureError(25);
    const std::int64_t values = std::max<std::int64_t>(nbSample, 0) * std::max(pbDimension, 0);
    if (static_cast<std::uintmax_t>(values) > (bytes + 1) / 2) raiseMixtureError(59);
    return file;
}

bool multiplyChecked(std::int64_t a, std::int64_t b, std::int64_t& result) {
    return !__builtin_mul_overflow(a, b, &result);
}

}  // namespace

MXLGaussianSample::MXLGaussianSample(std::int32_t pbDimension)
    : MXLSample(pbDimension), values(static_cast<std::size_t>(pbDimension), 0.0) {}

MXLGaussianSample::MXLGaussianSample(std::int32_t pbDimension, std::span<const double> source)
    : MXLSample(pbDimension), values(source.begin(), source.begin() + pbDimension) {}

void MXLGaussianSample::setValues(std::span<const double> source) {
    std::copy_n(source.begin(), pbDimension, values.begin());
}

MXLBinarySample::MXLBinarySample(std::int32_t pbDimension)
    : MXLSample(pbDimension), values(static_cast<std::size_t>(pbDimension), 0) {}

MXLBinarySample::MXLBinarySample(std::int32_t pbDimension, std::span<const std::int32_t> source)
    : MXLSample(pbDimension), values(source.begin(), source.begin() + pbDimension) {}

void MXLBinarySample::setValues(std::span<const std::int32_t> source) {
    std::copy_n(source.begin(), pbDimension, values.begin());
}

MXLData::MXLData(std::int64_t nbSample, std::int32_t pbDimension)
    : pbDimension(pbDimension),
      nbSample(nbSample),
      weightTotal(static_cast<double>(nbSample)),
      weight(static_cast<std::size_t>(std::max<std::int64_t>(nbSample, 0)), 1.0) {}

MXLData::MXLData(std::int64_t nbSample, std::int32_t pbDimension, std::vector<double> weights, double total)
    : pbDimension(pbDimension), nbSample(nbSample), weightTotal(total), weight(std::move(weights)) {}

void MXLData::setWeight(const std::string& fileName) {
    std::ifstream file = openForReading(fileName, 26);
    std::vector<double> weights;
    weights.reserve(weight.size());
    TokenReader reader(file, fileName);
    double total = 0.0;
    for (double value = 0.0; reader.nextNumber(value, 26);) {
        if (value < 0.0) reader.refuse(26, segmentationmsg::kFileWeightNegative, fmt::sprintf("%g", value));
        weights.push_back(value);
        total += value;
    }
    if (static_cast<std::int64_t>(weights.size()) != nbSample)
        raiseMixtureError(26, fmt::sprintf(segmentationmsg::kWeightCount,
                                           std::filesystem::u8path(fileName).filename().string(),
                                           static_cast<long>(weights.size()), static_cast<long>(nbSample)));
    weight = std::move(weights);
    weightTotal = total;
}

// ---------------------------------------------------------------------------------------------------------

MXLGaussianData::MXLGaussianData(std::int64_t nbSample, std::int32_t pbDimension, const std::string& fileName)
    : MXLData(nbSample, pbDimension) {
    std::ifstream file = openDataFile(fileName, nbSample, pbDimension);
    computeConstants();
    sourceFile = fileName;
    read(file, fileName);
}

MXLGaussianData::MXLGaussianData(std::int64_t nbSample, std::int32_t pbDimension,
                                 std::vector<std::shared_ptr<MXLGaussianSample>> samples,
                                 std::vector<double> weights, double total)
    : MXLData(nbSample, pbDimension, std::move(weights), total), tabSample(std::move(samples)) {
    computeConstants();
    pointRows();
}

MXLGaussianData::MXLGaussianData(std::int64_t nbSample, std::int32_t pbDimension,
                                 const MXLGaussianData& source, const MXLCVBlock& block)
    : MXLData(nbSample, pbDimension), ownsSamples(false) {
    computeConstants();
    weightTotal = block.weight;
    tabSample.reserve(block.samples.size());
    weight.clear();
    for (const MXLWeightedSample& entry : block.samples) {
        tabSample.push_back(source.tabSample[static_cast<std::size_t>(entry.sampleIndex)]);
        weight.push_back(entry.weight);
    }
    pointRows();
}

MXLGaussianData::MXLGaussianData(const MXLGaussianData& other)
    : MXLData(other),
      inv2PiPowHalfDim(other.inv2PiPowHalfDim),
      halfDimLog2Pi(other.dimLog2Pi * 0.5),
      dimLog2Pi(other.dimLog2Pi),
      tmpVector(static_cast<std::size_t>(pbDimension), 0.0) {
    tabSample = other.cloneSamples();
    pointRows();
}

void MXLGaussianData::computeConstants() {
    inv2PiPowHalfDim = 1.0 / std::pow(6.283185307179586, pbDimension * 0.5);
    dimLog2Pi = pbDimension * 1.8378770664093453;
    halfDimLog2Pi = dimLog2Pi * 0.5;
    tmpVector.assign(static_cast<std::size_t>(pbDimension), 0.0);
}

void MXLGaussianData::pointRows() {
    tabSampleValues.resize(tabSample.size());
    for (std::size_t i = 0; i < tabSample.size(); ++i) tabSampleValues[i] = tabSample[i]->values.data();
    copyContiguousValues();
}

void MXLGaussianData::copyContiguousValues() {
    const auto d = static_cast<std::size_t>(pbDimension);
    contiguousValues.resize(tabSampleValues.size() * d);
    for (std::size_t i = 0; i < tabSampleValues.size(); ++i)
        std::copy_n(tabSampleValues[i], d, contiguousValues.begin() + static_cast<std::ptrdiff_t>(i * d));
}

void MXLGaussianData::read(std::istream& stream, const std::string& fileName) {
    // Each sample is made once its values are read, so the memory taken follows what the file holds.
    TokenReader reader(stream, fileName);
    tabSample.clear();
    for (std::int64_t i = 0; i < nbSample; ++i) {
        auto sample = std::make_shared<MXLGaussianSample>(pbDimension);
        for (double& value : sample->values) {
            // An early end and a token that is no finite number both mean the file does not hold the
            // samples; the second is refused with its line, field and reason.
            if (!reader.nextNumber(value, 59)) raiseMixtureError(59);
        }
        tabSample.push_back(std::move(sample));
    }
    weight.assign(static_cast<std::size_t>(nbSample), 1.0);
    weightTotal = static_cast<double>(nbSample);
    pointRows();
    checkScale(fileName);
}

// The library tells a covariance matrix from a singular one by its determinant against fixed limits, so
// it fits data only in units where the determinants lie well inside them: the squared spreads of the
// variables must multiply to between 1e-90 and 1e290, and no value reach 1e150 (its square would leave the
// range of doubles). Data beyond are refused naming the scale, for the analyst to choose other units; they
// were refused as a singular matrix, with advice about the choice of the variables.
void MXLGaussianData::checkScale(const std::string& fileName) const {
    if (nbSample < 2) return;
    double logDeterminant = 0.0;  // log10 of the product of the squared spreads
    for (std::int32_t j = 0; j < pbDimension; ++j) {
        const auto at = static_cast<std::size_t>(j);
        double mean = 0.0, largest = 0.0;
        for (const auto& sample : tabSample) mean += sample->values[at] / static_cast<double>(nbSample);
        double spread = 0.0;
        for (const auto& sample : tabSample) {
            largest = std::max(largest, std::abs(sample->values[at]));
            spread = std::max(spread, std::abs(sample->values[at] - mean));
        }
        const auto refuse = [&](double magnitude) {
            raiseMixtureError(61, fmt::sprintf(segmentationmsg::kDataBeyondScale,
                                               std::filesystem::u8path(fileName).filename().string(), j + 1,
                                               fmt::format("{:.3g}", magnitude),
                                               static_cast<int>(std::floor(std::log10(magnitude)))));
        };
        if (largest >= 1e150) refuse(largest);
        if (!(spread > 0.0)) continue;  // a constant variable is the fit's own failure
        double squares = 0.0;
        for (const auto& sample : tabSample) {
            const double d = (sample->values[at] - mean) / spread;
            squares += d * d;
        }
        const double sd = spread * std::sqrt(squares / static_cast<double>(nbSample));
        logDeterminant += 2.0 * std::log10(sd);
        if (logDeterminant < -90.0 || logDeterminant > 290.0) refuse(sd);
    }
}

void MXLGaussianData::print(std::ostream& stream) const {
    mixtureConsole() << "Sample size: " << nbSample << "\n"
                     << "  Dimension: " << pbDimension << "\n";
    for (const auto& sample : tabSample) {
        for (double value : sample->values) stream << value << " ";
        stream << std::endl;
    }
}

std::unique_ptr<MXLData> MXLGaussianData::clone() const {
    return std::make_unique<MXLGaussianData>(*this);
}

std::vector<std::shared_ptr<MXLGaussianSample>> MXLGaussianData::cloneSamples() const {
    std::vector<std::shared_ptr<MXLGaussianSample>> copies;
    copies.reserve(tabSample.size());
    for (const auto& sample : tabSample) copies.push_back(std::make_shared<MXLGaussianSample>(*sample));
    return copies;
}

// ---------------------------------------------------------------------------------------------------------

MXLBinaryData::MXLBinaryData(std::int64_t nbSample, std::int32_t pbDimension, const std::string& fileName,
                             std::vector<std::int32_t> modalities)
    : MXLData(nbSample, pbDimension), nbModality(std::move(modalities)) {
    std::ifstream file = openDataFile(fileName, nbSample, pbDimension);
    sourceFile = fileName;
    read(file, fileName);
}

MXLBinaryData::MXLBinaryData(std::int64_t nbSample, std::int32_t pbDimension,
                             std::vector<std::int32_t> modalities,
                             std::vector<std::shared_ptr<MXLBinarySample>> samples,
                             std::vector<double> weights, double total)
    : MXLData(nbSample, pbDimension, std::move(weights), total),
      tabSample(std::move(samples)),
      nbModality(std::move(modalities)) {}

MXLBinaryData::MXLBinaryData(std::int64_t nbSample, std::int32_t pbDimension, const MXLBinaryData& source,
                             const MXLCVBlock& block)
    : MXLData(nbSample, pbDimension), nbModality(source.nbModality) {
    weightTotal = block.weight;
    weight.clear();
    for (const MXLWeightedSample& entry : block.samples) {
        tabSample.push_back(std::make_shared<MXLBinarySample>(
            *source.tabSample[static_cast<std::size_t>(entry.sampleIndex)]));
        weight.push_back(entry.weight);
    }
}

MXLBinaryData::MXLBinaryData(const MXLBinaryData& other)
    : MXLData(other), tabSample(other.cloneSamples()), nbModality(other.nbModality) {}

void MXLBinaryData::read(std::istream& stream, const std::string& fileName) {
    // Each sample is made once its values are read, so the memory taken follows what the file holds.
    TokenReader reader(stream, fileName);
    std::string_view token;
    tabSample.clear();
    for (std::int64_t i = 0; i < nbSample; ++i) {
        auto sample = std::make_shared<MXLBinarySample>(pbDimension);
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            if (!reader.next(token)) raiseMixtureError(59);
            std::int32_t value = 0;
            const std::int32_t modalities = nbModality[static_cast<std::size_t>(j)];
            if (!parseNumber(token, value) || value < 1 || value > modalities)
                reader.refuse(80, segmentationmsg::kFileValueNotAModality, token, j + 1, modalities);
            sample->values[static_cast<std::size_t>(j)] = value;
        }
        tabSample.push_back(std::move(sample));
    }
    weight.assign(static_cast<std::size_t>(nbSample), 1.0);
    weightTotal = static_cast<double>(nbSample);
}

void MXLBinaryData::print(std::ostream&) const {
    for (std::int32_t modalities : nbModality) mixtureConsole() << modalities << " ";
}

std::unique_ptr<MXLData> MXLBinaryData::clone() const {
    return std::make_unique<MXLBinaryData>(*this);
}

std::vector<std::shared_ptr<MXLBinarySample>> MXLBinaryData::cloneSamples() const {
    std::vector<std::shared_ptr<MXLBinarySample>> copies;
    copies.reserve(tabSample.size());
    for (const auto& sample : tabSample) copies.push_back(std::make_shared<MXLBinarySample>(*sample));
    return copies;
}

std::unique_ptr<MXLBinaryData> MXLBinaryData::mergeDuplicateRows(
    std::vector<std::int64_t>& correspondence, const MXLPartition* knownPartition,
    const MXLPartition* initPartition, std::unique_ptr<MXLPartition>* reducedKnown,
    std::unique_ptr<MXLPartition>* reducedInit) const {
    // A partition made without labels counts as not given.
    if (knownPartition && !knownPartition->hasLabels()) knownPartition = nullptr;
    if (initPartition && !initPartition->hasLabels()) initPartition = nullptr;
    const auto d = static_cast<std::size_t>(pbDimension);
    std::vector<std::int64_t> multiplier(d, 1);
    for (std::size_t j = 1; j < d; ++j)
        if (!multiplyChecked(multiplier[j - 1], nbModality[j - 1], multiplier[j])) raiseMixtureError(67);
    std::int64_t rows = 1;  // the number of possible rows of values
    if (d > 0 && !multiplyChecked(nbModality[d - 1], multiplier[d - 1], rows)) raiseMixtureError(67);

    // Label digits above the values: the known cluster first, the starting cluster above it.
    std::int64_t knownMultiplier = 0, initMultiplier = 0, keyLimit = rows;
    if (knownPartition) {
        knownMultiplier = rows;
        if (!multiplyChecked(rows, knownPartition->nbCluster + 1, keyLimit)) raiseMixtureError(67);
    }
    if (initPartition) {
        initMultiplier = keyLimit;
        std::int64_t limit = 0;
        if (!multiplyChecked(keyLimit, initPartition->nbCluster + 1, limit)) raiseMixtureError(67);
    }

    const auto n = static_cast<std::size_t>(nbSample);
    std::vector<std::pair<std::int64_t, std::int64_t>> keyed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& values = tabSample[i]->values;
        std::int64_t key = 0;
        for (std::size_t j = 0; j < d; ++j) key += (values[j] - 1) * multiplier[j];
        if (knownPartition)
            key += (knownPartition->clusterOfSample(static_cast<std::int64_t>(i)) + 1) * knownMultiplier;
        if (initPartition)
            key += (initPartition->clusterOfSample(static_cast<std::int64_t>(i)) + 1) * initMultiplier;
        keyed[i] = {key, static_cast<std::int64_t>(i)};
    }
    std::sort(keyed.begin(), keyed.end());

    correspondence.assign(n, 0);
    std::vector<std::shared_ptr<MXLBinarySample>> merged;
    std::vector<double> mergedWeights;
    for (std::size_t r = 0; r < n; ++r) {
        const auto [key, sample] = keyed[r];
        if (r == 0 || key != keyed[r - 1].first) {
            auto row = std::make_shared<MXLBinarySample>(pbDimension);
            std::int64_t rest = key % rows;
            for (std::size_t j = d; j-- > 0;) {
                row->values[j] = static_cast<std::int32_t>(rest / multiplier[j] + 1);
                rest %= multiplier[j];
            }
            merged.push_back(std::move(row));
            mergedWeights.push_back(0.0);
        }
        mergedWeights.back() += weight[static_cast<std::size_t>(sample)];
        correspondence[static_cast<std::size_t>(sample)] = static_cast<std::int64_t>(merged.size() - 1);
    }

    const auto reduce = [&](const MXLPartition& source) {
        auto reduced = std::make_unique<MXLPartition>();
        reduced->setDimensions(static_cast<std::int64_t>(merged.size()), source.nbCluster);
        std::vector<std::shared_ptr<MXLPartition::Row>> reducedRows(merged.size());
        for (std::size_t i = 0; i < n; ++i)
            reducedRows[static_cast<std::size_t>(correspondence[i])] =
                std::make_shared<MXLPartition::Row>(source.row(static_cast<std::int64_t>(i)));
        reduced->setRows(std::move(reducedRows));
        return reduced;
    };
    if (knownPartition && reducedKnown) *reducedKnown = reduce(*knownPartition);
    if (initPartition && reducedInit) *reducedInit = reduce(*initPartition);

    const auto count = static_cast<std::int64_t>(merged.size());
    return std::make_unique<MXLBinaryData>(count, pbDimension, nbModality, std::move(merged),
                                           std::move(mergedWeights), weightTotal);
}

}  // namespace norvatek
