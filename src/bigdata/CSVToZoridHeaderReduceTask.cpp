/*
 * Merges the dataset headers that map tasks built from chunks of one table into a single header,
 * data attributes first and summary attributes after them. The plain path checks that names and
 * kinds agree, settles kind conflicts, unites labels and then combines the per-column statistics.
 * The quartile path runs that merge first, then merges the t-digests of each numeric column and
 * rewrites its summary with quartiles and a histogram. A separate path writes quartiles and
 * histograms computed elsewhere into a finished header. Failures are reported by an alert, with a
 * null header in most cases, so callers must check what they get back.
 */
#include "bigdata/CSVToZoridHeaderReduceTask.h"

#include "bigdata/BigStats.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/ParallelFor.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <variant>

namespace norvatek {

using namespace summary;

namespace {

constexpr const char* kTitle = "CSV To Zorid Error";

// Index of the first summary attribute, which is also the number of data attributes; -1 when there
// is none. Everything from that index on is taken to be a summary, so data attributes must come
// first. With columns x and y followed by their two summaries the result is 2, and 0 and 1 are the
// data columns.
long firstSummaryPosition(const InstancesDataset& header) {
    for (long i = 0; i < header.numAttributes(); ++i)
        if (isSummaryName(header.attributeIndex(i)->name())) return i;
    return -1;
}

// Dates count as numeric throughout the merge: their summaries are numeric ones and they have
// digests.
bool numericLike(const AttributeProperties& a) {
    return a.isNumeric();  // numeric or date
}

std::vector<std::string> labelsOfAttribute(const AttributeProperties& a) {
    std::vector<std::string> out;
    for (long i = 0; i < a.numValues(); ++i) out.push_back(a.value(i));
    return out;
}

// Tells a numeric summary from a nominal or string one by its labels, which hold a metric name and
// its value. Both prefixes are required: labels such as count_5 and stdDev_1.2 qualify, while
// count_5 alone does not, so a single data label that happens to begin that way does not mislead
// it.
bool inNumericFormat(const AttributeProperties& s) {
    bool count = false, stdDev = false;
    for (const auto& label : labelsOfAttribute(s)) {
        count = count || label.starts_with("count_");
        stdDev = stdDev || label.starts_with("stdDev_");
    }
    return count && stdDev;
}

// Whether the column of that name holds a value in the rows a header with summary attributes describes.
bool valuesIn(const InstancesDataset& header, const std::string& name) {
    const auto s = header.attributeName(summaryName(name));
    if (!s || !s->isNominal() || !inNumericFormat(*s)) return true;  // not numeric there: asked as before
    // A count of NaN compares false here and so is treated like an empty column.
    return valueFromAttribute(s.get(), "count") > 0;
}

// Whether the rows a chunk's header describes hold a label of the nominal column of that name: a chunk in
// which the column is empty gives it a placeholder label, which no row holds. A header without summaries is
// taken to hold its labels.
bool holdsLabels(const InstancesDataset& header, const std::string& name) {
    const auto s = header.attributeName(summaryName(name));
    if (!s || !s->isNominal() || inNumericFormat(*s)) return true;
    const auto decoded = NominalStats::attributeToStats(*s);
    // A summary that cannot be decoded counts as holding labels, so the labels of that chunk are
    // kept rather than dropped.
    return !decoded || !decoded->getLabels().empty();
}

std::shared_ptr<InstancesDataset> headerOf(std::string name, AttributeList attributes) {
    return InstancesDataset::create(std::move(name), std::move(attributes));
}

}  // namespace

// Without summaries the very header passed in is returned, not a copy, so the result must not be
// modified. Otherwise the data attributes are copied into a new header of the same relation name.
CSVToZoridHeaderReduceTask::Header CSVToZoridHeaderReduceTask::stripSummaryAtts(const Header& header) {
    const long p = firstSummaryPosition(*header);
    if (p < 0) return header;
    AttributeList kept;
    for (long i = 0; i < p; ++i) kept.push_back(header->attributeIndex(i)->copy());
    auto stripped = headerOf(header->relationName(), std::move(kept));
    // A class among the data attributes stays the class, as removing the attributes after it keeps it.
    if (header->classIndex() >= 0 && header->classIndex() < p) stripped->setClassIndex(header->classIndex());
    return stripped;
}

std::optional<NumericStats::Metrics> CSVToZoridHeaderReduceTask::attributeToStatsArray(const AttributeProperties& s) {
    const auto stats = NumericStats::attributeToStats(s);
    if (!stats) return std::nullopt;
    return stats->getStats();
}

// Looks at the data attributes only; the search ends before the first summary.
bool CSVToZoridHeaderReduceTask::headerContainsNumericAttributes(const InstancesDataset& header) {
    const long end = firstSummaryPosition(header) < 0 ? header.numAttributes() : firstSummaryPosition(header);
    for (long i = 0; i < end; ++i)
        if (numericLike(*header.attributeIndex(i))) return true;
    return false;
}

// One numeric or date column with a first quartile that is not NaN is enough. Columns without a
// summary are passed over, and the median and third quartile are not looked at.
bool CSVToZoridHeaderReduceTask::headerContainsQuartiles(const InstancesDataset& header) {
    const long end = firstSummaryPosition(header) < 0 ? header.numAttributes() : firstSummaryPosition(header);
    for (long i = 0; i < end; ++i) {
        const auto& d = header.attributeIndex(i);
        if (!numericLike(*d)) continue;
        const auto s = header.attributeName(summaryName(d->name()));
        if (s && !std::isnan(valueFromAttribute(s.get(), "firstQuartile"))) return true;
    }
    return false;
}

// Works in three steps: compare each header with the first, rebuild the columns whose kind has to
// change, then build the merged attributes and append the summaries. The headers must not be null,
// and moments, when given, are matched to headers by position. Returns null after an alert when
// the headers do not fit together.
CSVToZoridHeaderReduceTask::Header CSVToZoridHeaderReduceTask::aggregate(const std::vector<Header>& headers,
                                                                         const ColumnMoments& moments) const {
    if (headers.empty()) {
        platform::alert(kTitle, "Nothing to aggregate", {"Ok"});
        return nullptr;
    }
    const Header& first = headers.front();
    Header master = stripSummaryAtts(first);
    // Columns, by index, that the first header took for numbers and another header found to hold
    // text. They are collected here and applied after the loop, so every header is compared with
    // the kinds of the first one.
    std::map<long, std::shared_ptr<AttributeProperties>> fixes;
    for (std::size_t k = 1; k < headers.size(); ++k) {
        const Header other = stripSummaryAtts(headers[k]);
        const std::string preamble = fmt::sprintf("Master:\n\n %s\n \nTo aggregate #   %ld  \n\n %s\n", master->toString(),
                                                  static_cast<long>(k + 1), other->toString());
        if (other->numAttributes() != master->numAttributes()) {
            platform::alert(kTitle, preamble + " Number of attributes differ between headers to aggregate!", {"Ok"});
            return nullptr;
        }
        for (long i = 0; i < master->numAttributes(); ++i) {
            const auto& m = master->attributeIndex(i);
            const auto& o = other->attributeIndex(i);
            if (m->name() != o->name()) {
                platform::alert(kTitle,
                                preamble + fmt::sprintf(" Attribute names differ in headers to aggregate: att (master)%s "
                                                        "!= att (to aggregate)  %s at pos %ld",
                                                        m->name(), o->name(), i + 1),
                                {"Ok"});
                return nullptr;
            }
            // The alert that follows is raised for every difference in kind, including those
            // settled below; only the last branch gives up.
            if (m->type() == o->type()) continue;
            platform::alert(kTitle, fmt::sprintf("Master:\n\n %s\n \nTo aggregate #   %ld  \n\n %s", first->toString(),
                                                 static_cast<long>(k + 1), other->toString()),
                            {"Ok"});
            // A column can look numeric in one chunk and hold text in another, because each chunk
            // works out kinds from its own rows. Text wins, since numbers can be read as text but
            // not the reverse. Nominal against string, or numeric against date, has no such rule
            // and ends the merge.
            const bool mNumeric = numericLike(*m) && !m->isRelationValued();
            const bool oText = o->isNominal() || o->isString();
            if (mNumeric && oText) {
                fixes[i] = o;
            } else if ((m->isNominal() || m->isString()) && numericLike(*o)) {
                // accepted: the text kind stays
            } else {
                platform::alert(kTitle,
                                fmt::sprintf("Types differ in headers to aggregate: att (master) %s (%s) != att (to "
                                             "aggregate) %s(%s) at pos %ld",
                                             m->name(), AttributeProperties::typeToString(*m), o->name(),
                                             AttributeProperties::typeToString(*o), i + 1),
                                {"Ok"});
                return nullptr;
            }
        }
    }
    if (!fixes.empty()) {
        AttributeList rebuilt;
        for (long i = 0; i < master->numAttributes(); ++i) {
            const auto fix = fixes.find(i);
            const std::string& name = master->attributeIndex(i)->name();
            if (fix == fixes.end()) rebuilt.push_back(master->attributeIndex(i)->copy());
            else if (fix->second->isNominal()) rebuilt.push_back(AttributeProperties::nominal(name, {"Dummy"}));
            else rebuilt.push_back(AttributeProperties::string(name));
        }
        master = headerOf(first->relationName(), std::move(rebuilt));
    }

    AttributeList merged;
    for (long i = 0; i < master->numAttributes(); ++i) {
        const auto& m = master->attributeIndex(i);
        if (m->isNominal()) {
            // The labels of the chunks whose rows hold one, so that the header is the same wherever the
            // chunks are cut; those of the first chunk when none does (a column of labels must hold one).
            std::vector<std::string> labels;
            for (const bool anyChunk : {false, true}) {
                for (const auto& h : headers) {
                    // The index is valid in the unstripped header too, because summaries come
                    // after all data attributes. A chunk where this column is numeric adds no
                    // labels.
                    const auto& a = h->attributeIndex(i);
                    if (!a->isNominal() || (!anyChunk && !holdsLabels(*h, m->name()))) continue;
                    // Labels keep the order in which they are first met. Chunks with {a, b}, a
                    // placeholder only, and {b, c} give a, b, c in the first pass, and the second
                    // pass is not reached.
                    for (const auto& label : labelsOfAttribute(*a))
                        if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
                    // The fallback pass stops at the first header in which the column is nominal,
                    // so placeholders of several chunks are not mixed.
                    if (anyChunk) break;
                }
                if (!labels.empty()) break;
            }
            merged.push_back(AttributeProperties::nominal(m->name(), std::move(labels)));
        } else if (m->isString()) {
            merged.push_back(AttributeProperties::string(m->name()));
        } else if (m->isDate()) {
            merged.push_back(AttributeProperties::date(m->name(), m->getDateFormat()));
        } else if (m->isRelationValued()) {
            for (const auto& h : headers) {
                const auto nested = h->attributeIndex(i)->relation();
                // equalHeadersMsg yields a message only when the structures differ, so a result
                // here means a mismatch. Nested relations are not merged; one difference ends the
                // whole aggregation.
                if (nested && m->relation() && m->relation()->equalHeadersMsg(*nested)) {
                    platform::alert(kTitle,
                                    fmt::sprintf("Relational attribute %s differs in structure amongs the headers to be "
                                                 "aggregated!",
                                                 m->name()),
                                    {"OK"});
                    return nullptr;
                }
            }
            merged.push_back(m->copy());
        } else {
            merged.push_back(AttributeProperties::numeric(m->name()));
        }
    }
    // Neither an absent result nor an empty list fails the merge: the header is then returned with
    // its data attributes only.
    if (const auto summaries = aggregateSummaryStats(headers, *master, moments))
        for (const auto& s : *summaries) merged.push_back(s);
    return headerOf(first->relationName(), std::move(merged));
}

// Combines the summaries of all headers column by column, keyed by the name of the data attribute.
// The result is an empty list when no header has summaries, and nothing, after an alert, when a
// summary belongs to no column of the master.
std::optional<AttributeList> CSVToZoridHeaderReduceTask::aggregateSummaryStats(
    const std::vector<Header>& headers, const InstancesDataset& master, const ColumnMoments& moments) const {
    using Stats = std::variant<NumericStats, NominalStats, StringStats>;
    std::map<std::string, Stats> merged;
    bool any = false;
    for (std::size_t index = 0; index < headers.size(); ++index) {
        const auto& h = headers[index];
        const long p = firstSummaryPosition(*h);
        if (p < 0) continue;
        any = true;
        for (long j = p; j < h->numAttributes(); ++j) {
            const auto& s = h->attributeIndex(j);
            // The summary's name without its prefix is the column's name. The kind in the master,
            // not the one the chunk assumed, decides how the summary is read.
            const std::string a = withoutPrefix(s->name(), true);
            const auto m = master.attributeName(a);
            if (!m) {
                platform::alert(kTitle,
                                fmt::sprintf("Can't find corresponding original attribute for summary stats attribute %s",
                                             s->name()),
                                {"OK"});
                return std::nullopt;
            }
            auto found = merged.find(a);
            if (numericLike(*m)) {
                auto metrics = attributeToStatsArray(*s);
                if (!metrics) continue;
                NumericStats part(a);
                // Mean, standard deviation and quartiles of the chunks cannot be averaged, so they
                // are blanked before merging and the derived ones recomputed at the end. Four
                // values with mean 2.5 and one value of 20 have the mean 30 / 5 = 6, not 11.25.
                part.setStats(*metrics);
                // Moments given by the caller replace those the part would otherwise use. Entry k
                // belongs to header k; a shorter list, or a column without an entry, leaves the
                // part as it was decoded.
                if (index < moments.size())
                    if (const auto given = moments[index].find(a); given != moments[index].end())
                        part.setMoments(given->second);
                // Derived afresh from the parts.
                for (std::size_t k : {MEAN, STDDEV, FIRSTQUARTILE, MEDIAN, THIRDQUARTILE})
                    part.getStats()[k] = NAN;
                if (found == merged.end()) {
                    merged.emplace(a, std::move(part));
                } else if (auto* stats = std::get_if<NumericStats>(&found->second)) {
                    stats->mergeWith(part);
                }
            } else if (m->isNominal()) {
                // The entry is made before the summary is read, so the column gets a summary
                // attribute even if none of its chunks yields a label.
                if (found == merged.end()) found = merged.emplace(a, NominalStats(a)).first;
                auto* stats = std::get_if<NominalStats>(&found->second);
                if (!stats) continue;
                // A chunk that took this column for numeric left a numeric summary. It has no
                // label counts, so only its number of missing values is taken over.
                if (inNumericFormat(*s)) {
                    const double missing = valueFromAttribute(s.get(), "missing");
                    if (!std::isnan(missing)) stats->add(std::nullopt, missing);
                    continue;
                }
                if (const auto decoded = NominalStats::attributeToStats(*s)) {
                    // Weights are added per label: 3 rows of a label in one chunk and 2 in another
                    // make 5. Missing values are added under no label.
                    for (const auto& label : decoded->getLabels()) stats->add(label, decoded->getWeight(label));
                    stats->add(std::nullopt, decoded->getNumMissing());
                }
            } else if (m->isString()) {
                if (inNumericFormat(*s)) {
                    const double missing = valueFromAttribute(s.get(), "missing");
                    if (found != merged.end() && !std::isnan(missing))
                        if (auto* stats = std::get_if<StringStats>(&found->second)) stats->addMissing(missing);
                    continue;
                }
                auto decoded = StringStats::attributeToStats(*s);
                if (!decoded) continue;
                // The first decoded summary becomes the running total and later ones are merged
                // into it.
                if (found == merged.end()) merged.emplace(a, std::move(*decoded));
                else if (auto* stats = std::get_if<StringStats>(&found->second)) stats->mergeWith(*decoded);
            }
        }
    }
    AttributeList out;
    if (!any) return out;
    // In the order of the data attributes.
    for (long i = 0; i < master.numAttributes(); ++i) {
        const auto found = merged.find(master.attributeIndex(i)->name());
        if (found == merged.end()) continue;
        std::visit(
            [&out](auto& stats) {
                // Derived values are computed once, after all parts are in and before the
                // attribute is written. Nominal statistics have none, and the compile-time test
                // keeps the call from being made for them.
                if constexpr (!std::is_same_v<std::decay_t<decltype(stats)>, NominalStats>) stats.computeDerived();
                out.push_back(stats.makeAttribute());
            },
            found->second);
    }
    return out;
}

// Headers are passed on in the order of the holders, so moments must be in that order too. A
// failed header merge gives an empty header named "ZoridDataset", whereas a digest that is absent,
// unreadable or cannot be merged gives null.
CSVToZoridHeaderReduceTask::Header CSVToZoridHeaderReduceTask::aggregateHeadersAndQuartiles(
    const std::vector<HeaderAndQuantileDataHolder>& holders, long threads,
    const ColumnMoments& moments) const {
    std::vector<Header> headers;
    for (const auto& holder : holders) headers.push_back(holder.getHeader());
    const Header g = aggregate(headers, moments);
    if (!g) return headerOf("ZoridDataset", {});
    const long p = firstSummaryPosition(*g) < 0 ? g->numAttributes() : firstSummaryPosition(*g);
    AttributeList attributes;
    for (long i = 0; i < p; ++i) attributes.push_back(g->attributeIndex(i)->copy());
    // A column whose digests cannot be had or merged ends the reduce (after its alert).
    struct Unmerged {};
    // One slot per data column, sized in advance. Each parallel call writes only its own slot, so
    // no lock is needed and the order of the summaries does not depend on the number of threads. A
    // slot left null means the column has no summary.
    std::vector<std::shared_ptr<AttributeProperties>> summaries(static_cast<std::size_t>(p));
    try {
        platform::parallelForInOrder(0, p, threads, [&](long i) {
            const auto& d = g->attributeIndex(i);
            const auto s = g->attributeName(summaryName(d->name()));
            auto& summary = summaries[static_cast<std::size_t>(i)];
            if (!numericLike(*d)) {
                if (s) summary = s->copy();
                return;
            }
            std::vector<const TDigest*> digests;
            // Owns the digests while the raw pointers beside it are in use. A digest rebuilt from
            // its bytes may have no other owner and would be gone before the merge.
            std::vector<std::shared_ptr<TDigest>> keep;
            for (const auto& holder : holders) {
                // A chunk without a value in the column has no digest of it, and nothing to add.
                if (!valuesIn(*holder.getHeader(), d->name())) continue;
                std::shared_ptr<TDigest> digest;
                try {
                    digest = holder.getQuantileEstimator(d->name());
                } catch (const QuantileEstimatorError&) {
                    platform::alert("Reducer Error",
                                    fmt::sprintf("NO partial quantile estimator for attribute '%s'", d->name()), {"Ok"});
                    throw Unmerged();
                }
                if (!digest) {
                    platform::alert("Reducer Error",
                                    fmt::sprintf("Partial quantile estimator for attribute '%s' is nil", d->name()),
                                    {"Ok"});
                    throw Unmerged();
                }
                digests.push_back(digest.get());
                keep.push_back(std::move(digest));
            }
            // With no value in any chunk there is nothing to estimate quartiles from, so the
            // merged summary is kept as it is. A column without a summary stays without one.
            if (digests.empty() || !s) {
                if (s) summary = s->copy();
                return;
            }
            // The merged digest takes the compression of the first chunk that has one for this
            // column.
            auto mergedDigest = TDigest::merge(digests.front()->compression(), digests);
            auto stats = NumericStats::attributeToStats(*s);
            if (!stats || !mergedDigest) throw Unmerged();
            // The digest has to be in place before the quartiles and histogram are computed from
            // it, and both before the attribute is written, since the attribute holds only what
            // the statistics contain at that moment.
            stats->setQuantileEstimator(std::make_shared<TDigest>(std::move(*mergedDigest)));
            stats->computeQuartilesAndHistogram();
            summary = stats->makeAttribute();
        });
    } catch (const Unmerged&) {
        return nullptr;
    }
    for (auto& summary : summaries)
        if (summary) attributes.push_back(std::move(summary));
    return headerOf(g->relationName(), std::move(attributes));
}

// The quartiles are looked up by column name, the histograms by the index of the data column. The
// given header stays unchanged; a new one is returned, or null after an alert when a numeric
// column with a readable summary has no matching histogram.
CSVToZoridHeaderReduceTask::Header CSVToZoridHeaderReduceTask::updateSummaryAttsWithQuartilesAndHistograms(
    const Header& h, const QuantileCalculator& quartiles,
    const std::map<long, NumericAttributeBinData>& histograms) const {
    const long p = firstSummaryPosition(*h) < 0 ? h->numAttributes() : firstSummaryPosition(*h);
    AttributeList attributes;
    for (long i = 0; i < p; ++i) attributes.push_back(h->attributeIndex(i)->copy());
    for (long i = 0; i < p; ++i) {
        const auto& d = h->attributeIndex(i);
        const auto s = h->attributeName(summaryName(d->name()));
        if (!numericLike(*d)) {
            if (s) attributes.push_back(s->copy());
            continue;
        }
        // A numeric column without a summary is passed over and needs no histogram.
        if (!s) continue;
        auto stats = NumericStats::attributeToStats(*s);
        if (!stats) {
            attributes.push_back(s->copy());
            continue;
        }
        // The values must come in the order first quartile, median, third quartile, as they are
        // stored in consecutive slots from FIRSTQUARTILE: k = 1 fills the median. A value that is
        // absent becomes NaN, and with no values for the column the quartiles already in the
        // summary stay.
        if (const auto values = quartiles.getQuantiles(d->name()))
            for (std::size_t k = 0; k < 3 && k < values->size(); ++k)
                stats->getStats()[FIRSTQUARTILE + k] = (*values)[k].value_or(NAN);
        // The name is compared as well as the index, so that a histogram built for another column
        // order is refused instead of being attached to the wrong column.
        const auto bins = histograms.find(i);
        if (bins == histograms.end() || bins->second.getAttributeName() != d->name()) {
            platform::alert("Correlation Matrix Reduce Error",
                            fmt::sprintf("Histogram data at index %ld (%s) does not match quantile data (%s)!", i,
                                         bins == histograms.end() ? std::string() : bins->second.getAttributeName(),
                                         d->name()),
                            {"OK"});
            return nullptr;
        }
        stats->setHistogramData(bins->second.getBinLabels(), bins->second.getBinFreqs());
        attributes.push_back(stats->makeAttribute());
    }
    return headerOf("Updated with quartiles", std::move(attributes));
}

}  // namespace norvatek
