// The groups (individuals) of a mixed model and the bookkeeping of grouping dimensions.

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>
#include <set>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/text/UnicodeText.h"
#include "mixed/Lme.h"

namespace norvatek {

namespace {

// A numeric grouping value as text: whole values without decimals, others in the shortest text that reads
// back as the same number (so 2.4 and 2.0 stay apart).
std::string valueText(double v) {
    return v == std::floor(v) ? fmt::sprintf("%.f", v) : fmt::format("{}", v);
}

}  // namespace

void Lme::createIDAndVecCounts(const InstancesDataset& data) {
    m_ObsByIndividuals.clear();
    const auto& grouping = m_spec ? m_spec->grouping_Effects : nullptr;
    const long n = data.numInstances();
    if (!grouping || (grouping->size() == 1 && upperCase(grouping->front()) == "INTERCEPT")) {
        m_Individuals = 1.0;
        m_IndividualsID = std::vector<std::string>{"1"};
        m_ObsByIndividuals.push_back(static_cast<double>(n));
        return;
    }
    std::vector<std::shared_ptr<AttributeProperties>> attributes;
    for (const auto& name : *grouping) attributes.push_back(data.attributeName(name));

    // The groups are the runs of equal identifiers in the row order, which the run has sorted by the
    // grouping variables: labels and counts then describe the very rows the fit takes as one individual.
    std::vector<std::string> ids;
    for (long i = 0; i < n; ++i) {
        const Instance& row = *data.instance(i);
        std::string id;
        for (std::size_t g = 0; g < attributes.size(); ++g) {
            const auto& a = attributes[g];
            std::string piece;
            if (a && a->type() == AttributeProperties::NUMERIC)
                piece = valueText(row.valueIndex(a->index()));
            else if (a)
                piece = row.stringValue(*a).value_or("?");
            id += (g == 0 ? "" : "*") + piece;
        }
        if (ids.empty() || ids.back() != id) {
            ids.push_back(id);
            m_ObsByIndividuals.push_back(0.0);
        }
        m_ObsByIndividuals.back() += 1.0;
    }
    m_Individuals = static_cast<double>(ids.size());
    m_IndividualsID = std::move(ids);
}

std::vector<double> Lme::MEdims(const Matrix& F) {
    const long n = F.getRowDimension(), k = F.getColumnDimension();
    Matrix M(n, k + 2);
    std::vector<double> counts;
    for (long i = 0; i < k; ++i) {
        std::vector<long> d(static_cast<std::size_t>(n), 0);
        for (long r = 0; r + 1 < n; ++r)
            d[static_cast<std::size_t>(r)] =
                static_cast<long>(std::trunc(F.get(r + 1, i))) - static_cast<long>(std::trunc(F.get(r, i)));
        for (long r = 0; r + 1 < n; ++r) M.set(r, i, d[static_cast<std::size_t>(r + 1)] < 0 ? 1.0 : 0.0);
        M.set(n - 1, i, 1.0);
        counts.push_back(static_cast<double>(std::set<long>(d.begin(), d.end()).size()));
    }
    isLast = M;
    return counts;
}

std::vector<std::int64_t>& Lme::offsets(std::int64_t N, const std::vector<std::int64_t>& ncols,
                                        std::vector<std::int64_t>& lstrow, bool triangle) {
    std::vector<std::int64_t> work;
    for (std::int64_t c : ncols) {
        work.push_back(0);
        work.push_back(N * c);
    }
    for (std::size_t i = 0; i < lstrow.size() && i < work.size(); ++i)
        lstrow[i] = triangle && i < ncols.size() ? work[i] + lstrow[i] - ncols[i] : work[i];
    return lstrow;
}

std::vector<double> Lme::lengths(const std::vector<double>& x) {
    std::vector<double> out(x.size(), 0.0);
    for (std::size_t j = 0; j + 1 < x.size(); ++j) out[j] = x[j + 1] - x[j];
    return out;
}

}  // namespace norvatek
