/*
 * Turns rows into principal component scores using a correlation or covariance matrix and summary
 * statistics computed beforehand, so no pass over the data is needed. The matrix, header and
 * statistics come from a preConstructedPCA call or from two files read in setup. Setup then
 * removes what cannot be analysed, decomposes the matrix and fixes the output format; input
 * converts one row at a time after that. Statistics, matrix rows and header attributes are matched
 * by position, which makes the order of the removal steps matter. The archive code stores this
 * state and checks on reading that its parts still fit together.
 */
#include "bigdata/PreConstructedPCA.h"

#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/io/ZoridParser.h"
#include "filters/Messages.h"
#include "filters/Remove.h"
#include "matrix/EigenvalueDecomposition.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <fmt/printf.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace norvatek {

namespace {

// An unreadable file gives nullopt and an empty file an empty text, so callers can tell them
// apart. Binary mode keeps the bytes as they are on disk.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The error_code form reports a failed lookup as false instead of throwing; a folder also gives
// false.
bool isPlainFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    // For "  ab " the first kept character is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters
    // are taken.
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The header without the attributes at these positions.
std::shared_ptr<InstancesDataset> withoutAttributes(const InstancesDataset& header,
                                                    const std::vector<long>& positions) {
    Remove remove;
    // The positions and the selection mode must be set before setInputFormat, since the output
    // format read afterwards depends on them. Without inversion, the listed attributes are the
    // ones that go.
    remove.setAttributeIndicesArray(positions);
    remove.setInvertSelection(false);
    remove.setInputFormat(header);
    return InstancesDataset::createFrom(*remove.getOutputFormat(), 0);
}

}  // namespace

void PreConstructedPCA::preConstructedPCA(const InstancesDataset& headerWithSummary,
                                          std::shared_ptr<Matrix> matrix, bool keepClassIfSet,
                                          bool isCovariance) {
    m_matrix = std::move(matrix);
    m_keepClassIfSet = keepClassIfSet;
    m_matrixIsCovariance = isCovariance;
    // Must come after the flags above: collecting the statistics reads m_keepClassIfSet to decide
    // whether a class entry belongs among them.
    setupStatsFromInstancesWithSummaryAtts(headerWithSummary);
}

// Takes finished statistics instead of reading them from summary attributes. They are accepted
// without a count, so the caller must supply one entry per numeric attribute in header order,
// leaving out the class unless it is kept. The header is used as passed, with no summary
// attributes stripped.
void PreConstructedPCA::preConstructedPCAStats(const InstancesDataset& headerWithSummary,
                                               std::shared_ptr<Matrix> matrix,
                                               std::vector<NumericStats> stats, bool keepClassIfSet,
                                               bool isCovariance) {
    m_matrix = std::move(matrix);
    m_keepClassIfSet = keepClassIfSet;
    m_matrixIsCovariance = isCovariance;
    m_originalHeader = InstancesDataset::createFrom(headerWithSummary, 0);
    m_header = InstancesDataset::createFrom(*m_originalHeader, 0);
    m_stats = std::move(stats);
    m_statsMatch = true;
}

// Drops the matrix and its decomposition but keeps headers, statistics and options. A later setup
// needs a matrix again, from the file path or from a new preConstructedPCA call.
void PreConstructedPCA::resetPreconstructed() {
    m_matrix.reset();
    m_eigenvectors.reset();
    m_eigenvalues.reset();
    m_sortedEigens.clear();
}

void PreConstructedPCA::setupStatsFromInstancesWithSummaryAtts(const InstancesDataset& header) {
    const long classIndex = header.classIndex();
    const bool hasClass = classIndex >= 0;
    // Concerns a numeric class alone, because the count it corrects below covers numeric
    // attributes; a class of labels was not in that count.
    const bool classLeftOut = hasClass && !m_keepClassIfSet && header.attributeIndex(classIndex)->isNumeric();
    const std::string className = hasClass ? header.attributeIndex(classIndex)->name() : "";
    auto shared = InstancesDataset::createFrom(header, 0);
    m_originalHeader = InstancesDataset::createFrom(*CSVToZoridHeaderReduceTask::stripSummaryAtts(shared), 0);
    // The stripped header keeps the class of the data attributes.
    if (hasClass && classIndex < m_originalHeader->numAttributes())
        m_originalHeader->setClassIndex(classIndex);
    // A second copy, because the removal steps replace m_header with smaller ones while
    // m_originalHeader must still supply the attributes passed through to the output.
    m_header = InstancesDataset::createFrom(*m_originalHeader, 0);
    m_stats = std::vector<NumericStats>();
    const std::string prefix = summary::kSummaryPrefix;
    for (const auto& attribute : header.enumerateAttributes()) {
        // Searching from position 0 with rfind tests the start of the name alone, so a prefix
        // further inside does not count.
        if (attribute->name().rfind(prefix, 0) != 0) continue;
        const std::string dataName = trimmed(std::string_view(attribute->name()).substr(prefix.size()));
        const auto data = header.attributeName(dataName);
        if (!data || !data->isNumeric()) continue;
        // The class is recognised by its name, not by a name that merely ends like it.
        if (hasClass && dataName == className && !m_keepClassIfSet) continue;
        // Entries are added in the order of the summary attributes, which must be that of the data
        // attributes. One that cannot be read is left out and shows up as a wrong count below.
        if (auto stats = NumericStats::attributeToStats(*attribute)) m_stats->push_back(std::move(*stats));
    }
    long expected = 0;
    for (const auto& attribute : m_header->enumerateAttributes())
        if (attribute->isNumeric()) ++expected;
    // With numeric attributes a and b and a numeric class y that is not kept, three are counted
    // and one is taken off, so two statistics are expected.
    if (classLeftOut) --expected;
    m_statsMatch = expected == static_cast<long>(m_stats->size());
    if (!m_statsMatch)
        platform::alert(filtermsg::kPcaErrorTitle, fmt::sprintf(filtermsg::kPcaSummaryCount, expected,
                                                                static_cast<long>(m_stats->size())));
}

// On failure this alerts and returns, leaving whatever header and statistics were there before;
// setup notices afterwards if there are none.
void PreConstructedPCA::loadHeaderWithSummaryAtts(long classIndex) {
    if (!isPlainFile(m_pathToHeaderWithSummaryAtts)) {
        platform::alert(filtermsg::kPcaErrorTitle,
                        fmt::sprintf(filtermsg::kPcaNoHeaderFile, m_pathToHeaderWithSummaryAtts));
        return;
    }
    try {
        const auto text = readText(m_pathToHeaderWithSummaryAtts);
        auto header = text ? ZoridParser::instancesScanner(*text) : nullptr;
        if (!header) return;
        // The class of the data the filter is set up for: the input format is set only after the files are
        // read, so the first set-up would otherwise take the header without a class and drop the class.
        if (classIndex < header->numAttributes()) header->setClassIndex(classIndex);
        setupStatsFromInstancesWithSummaryAtts(*header);
    } catch (const std::exception& error) {
        platform::alert(filtermsg::kPcaMissingModelTitle, error.what(), {"Cancel"});
    }
}

void PreConstructedPCA::loadMatrix() {
    if (!isPlainFile(m_pathToMatrix)) {
        platform::alert(filtermsg::kPcaErrorTitle, fmt::sprintf(filtermsg::kPcaNoMatrixFile, m_pathToMatrix));
        return;
    }
    try {
        const auto text = readText(m_pathToMatrix);
        if (!text) return;
        auto matrix = std::make_shared<Matrix>();
        matrix->matrixScan(*text);
        // Assigned after the whole text has been scanned, so a file that fails halfway does not
        // leave a partial matrix in the filter.
        m_matrix = matrix;
    } catch (const std::exception& error) {
        platform::alert(filtermsg::kPcaMissingModelTitle, error.what(), {"Cancel"});
    }
}

// Returns true even when setup gave up after an alert; the failure appears later, when input finds
// no eigenvalues and refuses the row.
bool PreConstructedPCA::setInputFormat(const InstancesDataset& instanceInfo) {
    if (!isConstructed()) setup(instanceInfo);
    return true;
}

void PreConstructedPCA::setup(const InstancesDataset& dataHeader) {
    if (!m_pathToHeaderWithSummaryAtts.empty()) loadHeaderWithSummaryAtts(dataHeader.classIndex());
    if (!m_pathToMatrix.empty()) {
        loadMatrix();
        // A matrix path makes the old decomposition stale. Without this reset the test below would
        // return early and keep components of the former matrix.
        m_eigenvalues.reset();
        m_eigenvectors.reset();
        m_outputNumAtts = -1;
        m_sumOfEigenvalues = 0;
    }
    if (m_eigenvalues && m_OutputFormat) return;
    Filter::setInputFormat(dataHeader);
    if (!m_header || !m_matrix) {
        platform::alert(filtermsg::kPcaNothingSupplied, filtermsg::kPcaNothingSupplied, {"Cancel"});
        return;
    }
    // Statistics that do not line up with the attributes would be read past their end.
    if (!m_statsMatch || !m_stats) return;
    // True when the class is set apart and copied to the output; a kept class is treated as an
    // ordinary column. It has to be worked out before removeNonNumeric, which takes the class out
    // of m_header.
    m_hasClass = m_header->classIndex() >= 0 && !m_keepClassIfSet;
    if (!removeNonNumeric()) return;
    // Has to follow removeNonNumeric: only then does position i in m_header mean the same
    // attribute as entry i in the statistics, whose indexes are used to shrink the header.
    removeUseless();
    const long n = m_header->numAttributes();
    // Compared after both have shrunk: with 5 analysed attributes of which one is constant, header
    // and matrix should both be down to 4. Past this point the eigenvectors are indexed by header
    // position.
    if (m_matrix->getRowDimension() != n || m_matrix->getColumnDimension() != n) {
        platform::alert(filtermsg::kPcaMissingModelTitle, filtermsg::kPcaDimensions, {"Cancel"});
        return;
    }
    EigenvalueDecomposition decomposition;
    // Works on a copy because m_matrix is still needed by toString and the archive.
    decomposition.eigenvalueDecomposition(m_matrix->copy());
    m_eigenvectors = decomposition.getV();
    m_eigenvalues = decomposition.getRealEigenvalues();
    // Rounding can make an eigenvalue that should be zero slightly negative. Clamping before the
    // sort and the sum keeps the running share of variance from going down.
    for (double& value : *m_eigenvalues)
        if (value < 0) value = 0;
    // Holds positions of eigenvalues in ascending order, not the values, so the strongest
    // component is at the end.
    m_sortedEigens = Utilities::sort(*m_eigenvalues);
    m_sumOfEigenvalues = Utilities::sum(*m_eigenvalues);
    determineOutputFormat();
    setOutputFormat(m_transformedFormat);
}

// Only numeric attributes have summary statistics: every other one, and the class unless it took part in
// the matrix, leaves the analysis.
bool PreConstructedPCA::removeNonNumeric() {
    std::vector<long> positions;
    for (long a = 0; a < m_header->numAttributes(); ++a)
        if (!m_header->attributeIndex(a)->isNumeric() || (a == m_header->classIndex() && !m_keepClassIfSet))
            positions.push_back(a);
    if (positions.empty()) return true;
    try {
        m_header = withoutAttributes(*m_header, positions);
    } catch (const std::exception& error) {
        platform::alert(filtermsg::kPcaMissingModelTitle, error.what(), {"Cancel"});
        return false;
    }
    return true;
}

// Takes out attributes without values or without spread: the first have no mean to use, and the
// second would mean a division by zero when a row is scaled. The statistics stay whole, and
// m_useless holds indexes into them so that convertInstance can skip the same entries.
void PreConstructedPCA::removeUseless() {
    m_useless.clear();
    for (std::size_t i = 0; i < m_stats->size(); ++i) {
        const auto& stats = (*m_stats)[i].getStats();
        if (stats[summary::COUNT] == 0 || stats[summary::STDDEV] == 0)
            m_useless.push_back(static_cast<long>(i));
    }
    if (m_useless.empty()) return;
    std::vector<long> kept;
    for (long i = 0; i < m_matrix->getRowDimension(); ++i)
        if (std::find(m_useless.begin(), m_useless.end(), i) == m_useless.end()) kept.push_back(i);
    // With four attributes and the second constant, m_useless is {1}, kept is {0, 2, 3} and the
    // new matrix is 3 by 3, its cell (1, 2) coming from cell (2, 3) of the old one.
    auto reduced = std::make_shared<Matrix>(static_cast<long>(kept.size()), static_cast<long>(kept.size()));
    for (std::size_t r = 0; r < kept.size(); ++r)
        for (std::size_t c = 0; c < kept.size(); ++c)
            reduced->set(static_cast<long>(r), static_cast<long>(c), m_matrix->get(kept[r], kept[c]));
    m_matrix = reduced;
    m_header = withoutAttributes(*m_header, m_useless);
}

std::vector<long> PreConstructedPCA::keptComponents() const {
    const long n = static_cast<long>(m_eigenvalues->size());
    // A limit below 1 means no limit. With n = 6 and a limit of 2, lowest is 4 and the positions 5
    // and 4 are visited.
    const long lowest = m_maxAttributes >= 1 ? std::max(0L, n - m_maxAttributes) : 0;
    std::vector<long> kept;
    double cumulative = 0;
    for (long p = n - 1; p >= lowest; --p) {
        const long e = m_sortedEigens[static_cast<std::size_t>(p)];
        kept.push_back(e);
        cumulative += (*m_eigenvalues)[static_cast<std::size_t>(e)];
        // If the eigenvalues add up to zero the quotient is not a number and the test fails, so
        // the loop runs down to lowest.
        if (cumulative / m_sumOfEigenvalues >= m_coverVariance) break;
    }
    return kept;
}

// Fixes the column order: components by falling eigenvalue, then the attributes that are not
// numeric, then the class if it is set apart. convertInstance fills its rows in this same order,
// so the two have to be changed together.
void PreConstructedPCA::determineOutputFormat() {
    const long n = m_header->numAttributes();
    AttributeList attributes;
    for (long e : keptComponents()) {
        std::vector<double> strength;
        // Negated so that an ascending sort puts the heaviest weight first, whatever its sign:
        // weights 0.2, -0.9 and 0.5 give the order 1, 2, 0.
        for (long j = 0; j < n; ++j) strength.push_back(-std::fabs(m_eigenvectors->get(j, e)));
        const auto order = Utilities::sort(strength);
        // A limit below 1, or not below n, names all attributes. With a limit of 5 and 8
        // attributes, five are named and dots follow.
        const long named = (m_maxAttrsInName >= 1 && m_maxAttrsInName < n) ? m_maxAttrsInName : n;
        std::string name;
        for (long t = 0; t < named; ++t) {
            const long a = order[static_cast<std::size_t>(t)];
            const double w = m_eigenvectors->get(a, e);
            // A negative weight brings its own minus sign, so a plus is added just before the
            // others.
            if (t > 0 && w >= 0) name += "+";
            name += Utilities::doubleToString(w, 5, 3) + m_header->attributeIndex(a)->name();
        }
        if (named < n) name += "...";
        attributes.push_back(AttributeProperties::numeric(name));
    }
    const long classIndex = m_originalHeader->classIndex();
    for (long a = 0; a < m_originalHeader->numAttributes(); ++a) {
        const auto& attribute = m_originalHeader->attributeIndex(a);
        if (!attribute->isNumeric() && a != classIndex) attributes.push_back(attribute->copy());
    }
    if (m_hasClass) attributes.push_back(m_originalHeader->attributeIndex(classIndex)->copy());
    m_transformedFormat = InstancesDataset::create(m_originalHeader->relationName() + "_principal components",
                                                   std::move(attributes));
    if (m_hasClass) m_transformedFormat->setClassIndex(m_transformedFormat->numAttributes() - 1);
    // Sizes the rows that convertInstance builds, so it must be taken after the last attribute has
    // been added.
    m_outputNumAtts = m_transformedFormat->numAttributes();
}

bool PreConstructedPCA::input(const Instance& instance) {
    if (!m_InputFormat) {
        platform::alert(filtermsg::kPcaDataTitle, filtermsg::kPcaNoInput, {"Cancel"});
        return false;
    }
    // Catches a setup that stopped early, for instance over statistics or dimensions that did not
    // fit.
    if (!m_eigenvalues || !m_OutputFormat) {
        platform::alert(filtermsg::kPcaDataTitle, filtermsg::kPcaNotPerformed, {"Cancel"});
        return false;
    }
    startBatchIfNew();
    push(convertInstance(instance));
    return true;
}

// Scales the numeric values of a row and projects them on the kept eigenvectors. The row is still
// in the full input format, so next counts its numeric attributes to find the statistics that
// belong to each.
std::shared_ptr<Instance> PreConstructedPCA::convertInstance(const Instance& instance) const {
    std::vector<double> values(static_cast<std::size_t>(m_outputNumAtts), 0.0);
    std::vector<double> scaled;
    const long classIndex = m_InputFormat->classIndex();
    std::size_t next = 0;
    for (long i = 0; i < instance.numAttributes(); ++i) {
        // A class set apart has no statistics, so it is skipped without moving next; a kept class
        // goes on and uses its entry.
        if (m_hasClass && i == classIndex) continue;
        if (!m_InputFormat->attributeIndex(i)->isNumeric()) continue;
        if (next >= m_stats->size()) break;
        // The entry is used up before the test for useless ones; otherwise the attributes after a
        // constant one would be scaled with the wrong statistics.
        const std::size_t entry = next++;
        if (std::find(m_useless.begin(), m_useless.end(), static_cast<long>(entry)) != m_useless.end())
            continue;
        const auto& stats = (*m_stats)[entry].getStats();
        double v = instance.valueIndex(i);
        // A missing value becomes the mean, is centred to 0 and so adds nothing to the scores.
        if (std::isnan(v)) v = stats[summary::MEAN];
        const double centred = v - stats[summary::MEAN];
        // The scaling has to suit the matrix: with mean 10 and deviation 2, the value 13 becomes
        // 1.5 for a correlation matrix and 3 for a covariance matrix. The deviation is not zero
        // here, as such entries were skipped above.
        scaled.push_back(m_matrixIsCovariance ? centred : centred / stats[summary::STDDEV]);
    }
    std::size_t position = 0;
    for (long e : keptComponents()) {
        double score = 0;
        for (std::size_t j = 0; j < scaled.size(); ++j)
            score += scaled[j] * m_eigenvectors->get(static_cast<long>(j), e);
        values[position++] = score;
    }
    for (long a = 0; a < instance.numAttributes(); ++a)
        if (!m_InputFormat->attributeIndex(a)->isNumeric() && a != classIndex)
            values[position++] = instance.valueIndex(a);
    // The class column is the last one, as determineOutputFormat placed it.
    if (m_hasClass) values.back() = instance.valueIndex(classIndex);
    return Instance::make(instance.weight(), std::move(values));
}

std::string PreConstructedPCA::matrixToString(const Matrix& matrix) {
    std::string text;
    for (long r = 0; r < matrix.getRowDimension(); ++r) {
        for (long c = 0; c < matrix.getColumnDimension(); ++c)
            text += Utilities::doubleToString(matrix.get(r, c), 6, 2) + " ";
        text += "\n";
    }
    return text;
}

// Gives an empty text until a set-up has succeeded. The matrix shown is the reduced one, without
// the rows and columns of the removed attributes.
std::string PreConstructedPCA::toString() const {
    if (!m_eigenvalues || !m_transformedFormat) return {};
    std::string text;
    if (!m_useless.empty()) {
        text += "Attributes removed from the analysis (all missing values or constant values):\n\n";
        const std::string prefix = summary::kSummaryPrefix;
        for (long i : m_useless) {
            // The name comes from the statistics because m_header no longer has the removed
            // attributes.
            std::string name = (*m_stats)[static_cast<std::size_t>(i)].getName();
            if (name.rfind(prefix, 0) == 0) name = name.substr(prefix.size());
            text += name + " ";
        }
        text += "\n\n";
    }
    text += fmt::sprintf("%s matrix\n %s \n\neigenvalue\tproportion\tcumulative\n",
                         m_matrixIsCovariance ? "Covariance " : "Correlation ", matrixToString(*m_matrix));
    const auto kept = keptComponents();
    double cumulative = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const double value = (*m_eigenvalues)[static_cast<std::size_t>(kept[k])];
        cumulative += value;
        // Writes the eigenvalue, its share of the sum and the share so far. Output attribute k
        // names kept component k because the components come first in the format.
        text += Utilities::doubleToString(value, 9, 5) + "\t" +
                Utilities::doubleToString(value / m_sumOfEigenvalues, 9, 5) + "\t" +
                Utilities::doubleToString(cumulative / m_sumOfEigenvalues, 9, 5) + "\t" +
                m_transformedFormat->attributeIndex(static_cast<long>(k))->name() + "\n";
    }
    text += "\nEigenvectors\n";
    // The numbers count from 1 in the order of kept, so V1 is the component with the largest
    // eigenvalue.
    for (std::size_t k = 1; k <= kept.size(); ++k) text += fmt::format(" V{}\t", k);
    text += "\n";
    for (long a = 0; a < m_header->numAttributes(); ++a) {
        for (long e : kept) text += Utilities::doubleToString(m_eigenvectors->get(a, e), 7, 4) + "\t";
        text += m_header->attributeIndex(a)->name() + "\n";
    }
    return text;
}

std::string PreConstructedPCA::globalInfo() const {
    return "Performs a principal components analysis and transformation of the data from a correlation or "
           "covariance matrix and summary statistics computed beforehand. Dimensionality reduction is "
           "accomplished by choosing enough eigenvectors to account for some percentage of the variance in "
           "the "
           "original data -- default 0.95 (95%). Based on the principal components attribute selection "
           "scheme.";
}

std::vector<Option> PreConstructedPCA::listOptions() const {
    return {
        Option("\tPath to the Zorid header used when the matrix\n\twas constructed. Must contain summary "
               "attributes.",
               "header", 1, "-header <path to Zorid header>"),
        Option("\t\tPath to the correlation/covariance matrix.", "matrix", 1,
               "-matrix <path to matrix file>"),
        Option("\tMatrix is a covariance matrix (rather than correlation).", "covariance", 0, "-covariance"),
        Option("\tKeep the class (if set). Set this if the\n\tclass was retained when computing the matrix "
               "(i.e. "
               "there is a column\n\t",
               "keep-class", 0, "-keep-class"),
        Option("\tRetain enough PC attributes to account\n\tfor this proportion of variance in the original "
               "data.\n\t(default: 0.95)",
               "R", 1, "-R <num>"),
        Option("\tMaximum number of attributes to include in \n\ttransformed attribute names.\n\t(-1 = "
               "include all, "
               "default: 5)",
               "A", 1, "-A <num>"),
        Option("\tMaximum number of PC attributes to retain.\n\t(-1 = include all, default: -1)", "M", 1,
               "-M <num>"),
    };
}

// An option that is not given goes back to its default instead of keeping its present value, so a
// call without the two paths also clears them.
void PreConstructedPCA::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused value leaves the filter as it was.
    const auto header = Utilities::getOption("header", options).value_or("");
    const auto matrix = Utilities::getOption("matrix", options).value_or("");
    const bool covariance = Utilities::getFlag("covariance", options);
    const bool keepClass = Utilities::getFlag("keep-class", options);
    const double varianceCovered = getNumberOption("R", options, 0.0, 1.0).value_or(DEFAULT_VARIANCE_COVERED);
    const long maximumNames = getIntegerOption("A", options, -1, 1000000).value_or(MAX_ATTRIB_NAMES);
    const long maximumAttributes = getIntegerOption("M", options, -1, kAnyInteger.second).value_or(-1);
    setPathToHeaderWithSummaryAtts(header);
    setPathToMatrix(matrix);
    setMatrixIsCovariance(covariance);
    setKeepClassIfSet(keepClass);
    setVarianceCovered(varianceCovered);
    setMaximumAttributeNames(maximumNames);
    setMaximumAttributes(maximumAttributes);
}

// Empty paths and unset flags are left out; setOptions takes their absence as empty and false.
std::vector<std::string> PreConstructedPCA::getOptions() const {
    std::vector<std::string> options;
    if (!m_pathToHeaderWithSummaryAtts.empty()) options.push_back("-header " + m_pathToHeaderWithSummaryAtts);
    if (!m_pathToMatrix.empty()) options.push_back("-matrix " + m_pathToMatrix);
    if (m_matrixIsCovariance) options.emplace_back("-covariance");
    if (m_keepClassIfSet) options.emplace_back("-keep-class");
    options.push_back(fmt::sprintf("-R %lf", m_coverVariance));
    options.push_back(fmt::sprintf("-A %ld", m_maxAttrsInName));
    options.push_back(fmt::sprintf("-M %ld", m_maxAttributes));
    return options;
}

void PreConstructedPCA::run(Filter* filter, const std::vector<std::string>& options) {
    // The cast also gives null for a null filter, so the dereference below is reached with an
    // object of this class.
    if (!dynamic_cast<PreConstructedPCA*>(filter)) {
        platform::alert(filtermsg::kPcaDataTitle, filtermsg::kPcaMisconfigured, {"Cancel"});
        return;
    }
    Filter::runFilter(*filter, options);
}

// ---- Keyed archive -----------------------------------------------------------------------------------------

void PreConstructedPCA::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeStrings(getOptions(), "Options");
    coder.encodeObject(m_matrix.get(), "Matrix");
    coder.encodeObject(m_originalHeader.get(), "OriginalHeader");
    coder.encodeObject(m_header.get(), "Header");
    if (m_stats) {
        platform::Json stats = platform::Json::array();
        for (const auto& entry : *m_stats) stats.push_back({{"name", entry.getName()}, {"stats", entry.getStats()}});
        coder.encodeJson(stats, "Stats");
    }
    coder.encodeBool(m_statsMatch, "StatsMatch");
    coder.encodeBool(m_hasClass, "HasClass");
    // These keys are written together or not at all; initWithCoder takes the presence of
    // Eigenvalues as the sign of a filter that was set up.
    if (m_eigenvalues && m_eigenvectors && m_transformedFormat) {
        const std::vector<int> useless(m_useless.begin(), m_useless.end());
        coder.encodeInts(useless, "Useless");
        coder.encodeObject(&*m_eigenvectors, "Eigenvectors");
        coder.encodeDoubles(*m_eigenvalues, "Eigenvalues");
        const std::vector<int> sorted(m_sortedEigens.begin(), m_sortedEigens.end());
        coder.encodeInts(sorted, "SortedEigens");
        coder.encodeDouble(m_sumOfEigenvalues, "SumOfEigenvalues");
        coder.encodeObject(m_transformedFormat.get(), "TransformedFormat");
    }
    Filter::encodeWithCoder(coder);
}

void PreConstructedPCA::initWithCoder(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    // The base class goes first because the checks further down need its input and output formats.
    Filter::initWithCoder(coder);
    if (coder.containsValueForKey("Options")) {
        auto options = coder.decodeStrings("Options");
        // The options must be restored before the final check, where keptComponents uses the share
        // of variance and the limit on components.
        setOptions(options);
    }
    m_matrix = coder.decodeObjectOfClass<Matrix>("Matrix");
    Coder::require(!m_matrix || m_matrix->getRowDimension() == m_matrix->getColumnDimension(), "Matrix",
                   "is not a square matrix");
    m_originalHeader = coder.decodeObjectOfClass<InstancesDataset>("OriginalHeader");
    m_header = coder.decodeObjectOfClass<InstancesDataset>("Header");
    m_stats.reset();
    if (coder.containsValueForKey("Stats")) {
        const platform::Json stats = coder.decodeJson("Stats");
        Coder::require(stats.is_array(), "Stats", "is not the summary statistics of the attributes");
        auto& entries = m_stats.emplace();
        for (const auto& entry : stats) {
            // The number of figures must be exact, since they are read by position into an array
            // of fixed length.
            Coder::require(entry.is_object() && entry.contains("name") && entry["name"].is_string() &&
                               entry.contains("stats") && entry["stats"].is_array() &&
                               entry["stats"].size() == summary::kMetricCount,
                           "Stats", "is not the summary statistics of the attributes");
            NumericStats::Metrics metrics{};
            for (std::size_t k = 0; k < metrics.size(); ++k) {
                const auto& value = entry["stats"][k];
                // Missing figures travel as nil.
                Coder::require(value.is_null() || value.is_number(), "Stats", "is not the summary statistics of the attributes");
                metrics[k] = value.is_number() ? value.get<double>() : std::nan("");
            }
            NumericStats numeric(entry["name"].get<std::string>());
            numeric.setStats(metrics);
            entries.push_back(std::move(numeric));
        }
    }
    m_statsMatch = coder.decodeBool("StatsMatch");
    m_hasClass = coder.decodeBool("HasClass");
    // Clears the former set-up first, so that an archive made before set-up does not leave this
    // object with an old decomposition.
    m_eigenvalues.reset();
    m_eigenvectors.reset();
    m_sortedEigens.clear();
    m_useless.clear();
    m_transformedFormat.reset();
    m_outputNumAtts = -1;
    if (!coder.containsValueForKey("Eigenvalues")) return;
    // A set-up filter: its decomposition fits its reduced header, and each row's scaled values fit the
    // statistics it keeps.
    Coder::require(m_header && m_originalHeader && m_stats && m_statsMatch && m_InputFormat && m_OutputFormat,
                   "Eigenvalues", "belong to a filter without the headers and statistics it was set up with");
    const long n = m_header->numAttributes();
    const auto useless = coder.decodeIndices("Useless", static_cast<long>(m_stats->size()));
    m_useless.assign(useless.begin(), useless.end());
    // With 6 statistics and 2 useless ones, the reduced header must have 4 attributes.
    Coder::require(static_cast<long>(m_stats->size()) - static_cast<long>(m_useless.size()) == n, "Useless",
                   "does not leave a statistic for each attribute of the analysis");
    for (std::size_t i = 0; i < m_stats->size(); ++i) {
        if (std::find(m_useless.begin(), m_useless.end(), static_cast<long>(i)) != m_useless.end()) continue;
        const auto& stats = (*m_stats)[i].getStats();
        // Each of these deviations can serve as a divisor in convertInstance, and a mean that is
        // not finite would spoil every score of a row. Useless entries are exempt because they are
        // not used for scaling.
        Coder::require(std::isfinite(stats[summary::MEAN]) && std::isfinite(stats[summary::STDDEV]) &&
                           stats[summary::STDDEV] > 0,
                       "Stats", "holds a mean or spread that no attribute of the analysis can have");
    }
    const auto vectors = coder.decodeObjectOfClass<Matrix>("Eigenvectors");
    Coder::require(vectors && vectors->getRowDimension() == n && vectors->getColumnDimension() == n, "Eigenvectors",
                   "is not a square matrix of one row and column for each attribute of the analysis");
    m_eigenvectors = *vectors;
    m_eigenvalues = coder.decodeCounts("Eigenvalues", static_cast<std::size_t>(n));
    const auto sorted = coder.decodeIndices("SortedEigens", n, static_cast<std::size_t>(n));
    m_sortedEigens.assign(sorted.begin(), sorted.end());
    // Sorting a copy and comparing it with 0 to n - 1 shows that each position occurs once: {2, 0,
    // 2} sorts to {0, 2, 2} and fails at k = 1. keptComponents uses these numbers as indexes
    // without a check of its own.
    std::vector<long> order = m_sortedEigens;
    std::sort(order.begin(), order.end());
    for (long k = 0; k < n; ++k)
        Coder::require(order[static_cast<std::size_t>(k)] == k, "SortedEigens", "is not an order of the eigenvalues");
    m_sumOfEigenvalues = coder.decodeCount("SumOfEigenvalues");
    m_transformedFormat = coder.decodeObjectOfClass<InstancesDataset>("TransformedFormat");
    Coder::require(m_transformedFormat && m_transformedFormat->numAttributes() == m_OutputFormat->numAttributes(),
                   "TransformedFormat", "is not the output format");
    // The kept components, the attributes passed through and the class fill the output row.
    long passed = 0;
    const long classIndex = m_InputFormat->classIndex();
    for (long a = 0; a < m_InputFormat->numAttributes(); ++a)
        if (!m_InputFormat->attributeIndex(a)->isNumeric() && a != classIndex) ++passed;
    m_outputNumAtts = m_transformedFormat->numAttributes();
    // Three kept components, two attributes passed through and a class must make 6 columns.
    // convertInstance writes by a running position into a row of this size, so a smaller figure
    // would let it write past the end.
    Coder::require(static_cast<long>(keptComponents().size()) + passed + (m_hasClass ? 1 : 0) == m_outputNumAtts &&
                       (!m_hasClass || classIndex >= 0),
                   "TransformedFormat", "does not hold the kept components, the other attributes and the class");
}

}  // namespace norvatek
