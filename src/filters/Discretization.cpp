#include "filters/Discretization.h"

#include "data/core/RowsThatWeigh.h"
#include "data/core/Utilities.h"
#include "filters/Messages.h"
#include "filters/RangeArchive.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace norvatek {

namespace {

constexpr long kLabelDecimals = 6;
// Enough decimals for 17 significant digits of the smallest double (4.9e-324): distinct cut points at any
// scale then print apart, so their intervals' labels never collide.
constexpr long kWidestDecimals = 341;

std::vector<std::string> labelsWith(const std::vector<double>& cuts, long decimals) {
    if (cuts.empty()) return {"All"};
    std::vector<std::string> labels;
    const auto text = [decimals](double v) { return Utilities::doubleToString(v, decimals); };
    labels.push_back("(-inf-" + text(cuts.front()) + "]");
    for (std::size_t i = 1; i < cuts.size(); ++i) labels.push_back("(" + text(cuts[i - 1]) + "-" + text(cuts[i]) + "]");
    labels.push_back("(" + text(cuts.back()) + "-inf)");
    return labels;
}

// How far above a cut point a value still counts as on it: a rounding's width. Equal-width cut points
// (the minimum plus k widths) lie on values of the data in exact arithmetic and a rounding either side of
// them as computed, a side that changed with the data's scale; such a value belongs to the lower interval,
// as a value equal to the cut point does. The width is a small share of the cut points' spacing, and at
// least a few roundings of the cut points' magnitude. A share of a lone cut point's own magnitude was no
// rounding's width for values counted from a far origin: at 1.7e9 it was 1.7, and values up to 1.7 above
// the cut point went to the interval below it.
double onCutTolerance(const std::vector<double>& cuts) {
    if (cuts.empty()) return 0.0;
    const double spacing =
        cuts.size() > 1 ? (cuts.back() - cuts.front()) / static_cast<double>(cuts.size() - 1) : 0.0;
    const double magnitude = std::max(std::fabs(cuts.front()), std::fabs(cuts.back()));
    const double rounding = std::nextafter(magnitude, HUGE_VAL) - magnitude;
    return std::max(1e-9 * spacing, 4.0 * rounding);
}

// The interval of x among the ascending cut points: the number of cut points below it by more than the
// tolerance.
double intervalOf(const std::vector<double>& cuts, double x, double tolerance) {
    auto at = std::lower_bound(cuts.begin(), cuts.end(), x);
    while (at != cuts.begin() && x - *(at - 1) <= tolerance) --at;
    return static_cast<double>(at - cuts.begin());
}

bool distinct(const std::vector<std::string>& labels) {
    return std::set<std::string>(labels.begin(), labels.end()).size() == labels.size();
}

}  // namespace

long Discretization::labelDecimals(const std::vector<double>& cutPoints) {
    long decimals = kLabelDecimals;
    while (!distinct(labelsWith(cutPoints, decimals)) && decimals < kWidestDecimals) ++decimals;
    return decimals;
}

std::vector<std::string> Discretization::intervalLabels(const std::vector<double>& cutPoints) {
    return labelsWith(cutPoints, labelDecimals(cutPoints));
}

bool Discretization::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    m_DiscretizeCols.setUpper(instanceInfo.numAttributes() - 1);
    m_CutPoints.reset();
    return false;
}

bool Discretization::discretizes(long position) const {
    return position != m_InputFormat->classIndex() && m_DiscretizeCols.isInRange(position) &&
           m_InputFormat->attributeIndex(position)->isNumeric();
}

std::optional<std::vector<double>> Discretization::getCutPoints(long attributeIndex) const {
    if (!m_CutPoints || attributeIndex < 0 || attributeIndex >= static_cast<long>(m_CutPoints->size()))
        return std::nullopt;
    return (*m_CutPoints)[static_cast<std::size_t>(attributeIndex)];
}

bool Discretization::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kDiscretizeTitle, filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    if (m_CutPoints && m_OutputFormat) {
        convertInstance(instance);
        return true;
    }
    bufferInput(instance);
    return false;
}

bool Discretization::batchFinished() {
    if (!requireInputFormat(filtermsg::kDiscretizeTitle, filtermsg::kNoInputInstanceFormat)) return false;
    if (!m_CutPoints) {
        if (calculateCutPoints(*RowsThatWeigh(*m_InputFormat))) {
            buildOutputFormat();
            for (const auto& row : m_InputFormat->enumerateInstances()) convertInstance(*row);
        } else {
            m_CutPoints.reset();
        }
    }
    flushInput();
    m_NewBatch = true;
    return !m_Queue.empty();
}

void Discretization::buildOutputFormat() {
    const auto& input = *m_InputFormat;
    const long classIndex = input.classIndex();
    long newClassIndex = classIndex;
    AttributeList attributes;
    for (long j = 0; j < input.numAttributes(); ++j) {
        const auto& attribute = input.attributeIndex(j);
        if (!discretizes(j)) {
            attributes.push_back(attribute->copy());
            continue;
        }
        const auto& cuts = (*m_CutPoints)[static_cast<std::size_t>(j)];
        const long decimals = labelDecimals(cuts);
        if (!m_MakeBinary || cuts.empty()) {
            auto nominal = AttributeProperties::nominal(attribute->name(), labelsWith(cuts, decimals));
            if (m_MakeBinary && binaryKeepsWeight()) nominal->setWeight(attribute->weight());
            attributes.push_back(std::move(nominal));
            continue;
        }
        for (std::size_t k = 0; k < cuts.size(); ++k) {
            const std::string cut = Utilities::doubleToString(cuts[k], decimals);
            auto binary = AttributeProperties::nominal(attribute->name() + "_" + cut,
                                                       {"(-inf-" + cut + "]", "(" + cut + "-inf)"});
            if (binaryKeepsWeight()) binary->setWeight(attribute->weight());
            attributes.push_back(std::move(binary));
        }
        if (classIndex >= 0 && j < classIndex) newClassIndex += static_cast<long>(cuts.size()) - 1;
    }
    auto output = InstancesDataset::create(input.relationName(), std::move(attributes), 0);
    output->setClassIndex(newClassIndex);
    setOutputFormat(output.get());
}

void Discretization::convertValues(const std::vector<double>& input, std::vector<double>& output) const {
    const long n = std::min<long>(static_cast<long>(input.size()), m_InputFormat->numAttributes());
    for (long j = 0; j < n; ++j) {
        const double x = input[static_cast<std::size_t>(j)];
        if (!discretizes(j)) {
            output.push_back(x);
            continue;
        }
        const auto& cuts = (*m_CutPoints)[static_cast<std::size_t>(j)];
        if (cuts.empty()) {
            output.push_back(std::isnan(x) ? x : 0.0);
        } else if (!m_MakeBinary) {
            // The first cut point at or above the value; equal values fall into the lower interval.
            output.push_back(std::isnan(x) ? x : intervalOf(cuts, x, onCutTolerance(cuts)));
        } else {
            const double tolerance = onCutTolerance(cuts);
            for (double cut : cuts) output.push_back(std::isnan(x) ? x : (x - cut <= tolerance ? 0.0 : 1.0));
        }
    }
}

void Discretization::convertInstance(const Instance& instance) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(m_OutputFormat->numAttributes()));
    convertValues(instance.toDoubleArray(), values);
    auto row = Instance::make(instance.weight(), std::move(values));
    if (instance.dataset()) copyValues(*row, false, *instance.dataset(), *m_OutputFormat);
    push(std::move(row));
}

void Discretization::encodeDiscretization(platform::KeyedArchiver& coder) const {
    coder.encodeObject(&m_DiscretizeCols, "DiscretizeCols");
    if (m_CutPoints) {
        platform::Json lists = platform::Json::array();
        for (const auto& cuts : *m_CutPoints) lists.push_back(cuts);
        coder.encodeJson(lists, "CutPoints");
    }
    coder.encodeBool(m_MakeBinary, "MakeBinary");
}

void Discretization::decodeDiscretization(platform::KeyedUnarchiver& coder) {
    restoreRange(coder, "DiscretizeCols", m_DiscretizeCols);
    m_CutPoints.reset();
    if (coder.containsValueForKey("CutPoints")) {
        // A list of finite cut points in ascending order for each attribute: a value is placed among them by
        // a binary search.
        const platform::Json lists = coder.decodeJson("CutPoints");
        coder.require(lists.is_array(), "CutPoints", "is not a list of cut points for each attribute");
        CutPoints cuts;
        for (const auto& list : lists) {
            coder.require(
                list.is_array() && std::all_of(list.begin(), list.end(),
                                               [](const platform::Json& x) { return x.is_number(); }),
                "CutPoints", "is not a list of cut points for each attribute");
            auto points = list.get<std::vector<double>>();
            coder.require(
                std::all_of(points.begin(), points.end(), [](double x) { return std::isfinite(x); }) &&
                    std::is_sorted(points.begin(), points.end()),
                "CutPoints", "holds cut points that are not finite numbers in ascending order");
            cuts.push_back(std::move(points));
        }
        m_CutPoints = std::move(cuts);
    }
    m_MakeBinary = coder.decodeBool("MakeBinary");
}

namespace {

// Whether an output format has the attributes that these cut points make, as binary attributes or not.
bool outputFits(const InstancesDataset& input, const InstancesDataset& output,
                const std::vector<std::vector<double>>& cutPoints,
                const std::function<bool(long)>& discretizes, bool makeBinary) {
    long k = 0;
    for (long j = 0; j < input.numAttributes(); ++j) {
        const auto& cuts = cutPoints[static_cast<std::size_t>(j)];
        if (!discretizes(j)) {
            ++k;
        } else if (!makeBinary || cuts.empty()) {
            if (k >= output.numAttributes() || !output.attributeIndex(k)->isNominal() ||
                output.attributeIndex(k)->numValues() != static_cast<long>(cuts.size()) + 1)
                return false;
            ++k;
        } else {
            for (std::size_t c = 0; c < cuts.size(); ++c, ++k)
                if (k >= output.numAttributes() || !output.attributeIndex(k)->isNominal() ||
                    output.attributeIndex(k)->numValues() != 2)
                    return false;
        }
    }
    return k == output.numAttributes();
}

}  // namespace

void Discretization::requireFormatsOfCutPoints() const {
    requireCutPointsOfInput();
    if (!m_CutPoints || !m_InputFormat || !m_OutputFormat) return;
    const auto discretizing = [this](long j) { return discretizes(j); };
    if (outputFits(*m_InputFormat, *m_OutputFormat, *m_CutPoints, discretizing, m_MakeBinary)) return;
    platform::KeyedUnarchiver::require(
        !outputFits(*m_InputFormat, *m_OutputFormat, *m_CutPoints, discretizing, !m_MakeBinary), "MakeBinary",
        "is not the setting the output format was made with");
    platform::KeyedUnarchiver::require(false, "OutputFormat", "is not the format the cut points make");
}

void Discretization::requireCutPointsOfInput() const {
    platform::KeyedUnarchiver::require(
        !m_CutPoints || !m_InputFormat ||
            static_cast<long>(m_CutPoints->size()) == m_InputFormat->numAttributes(),
        "CutPoints", "is not a list of cut points for each attribute");
}

}  // namespace norvatek
