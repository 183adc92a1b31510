// Econometric family of Matrix: printing a matrix into an econometric report (title line, headings, row
// labels from the row names or a dataset's observation labels, elements in a short or a five-digit form),
// and the row and column names.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "matrix/ObservationLabels.h"
#include "matrix/PrintSink.h"
#include "platform/Alert.h"
#include "platform/CFormat.h"

namespace norvatek {

using family::isNull;

namespace {

// Characters of a UTF-8 text (continuation bytes not counted).
long characterCount(std::string_view text) {
    // The top two bits of a continuation byte are 10, so the mask 0xC0 leaves 0x80 for it. For
    // example, "é" is stored as C3 A9: C3 gives C0 and counts, A9 gives 80 and does not.
    return static_cast<long>(std::count_if(text.begin(), text.end(),
                                           [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// text right-aligned in a field of width characters (never cut).
std::string rightAligned(std::string_view text, long width) {
    // Padding is reckoned in characters, so accented labels line up. A text wider than the field
    // makes pad negative, and the test below keeps that from becoming a huge unsigned length.
    const long pad = width - characterCount(text);
    std::string out(pad > 0 ? static_cast<std::size_t>(pad) : 0, ' ');
    out += text;
    return out;
}

// The engine's missing value prints as "NA", not as the digits of its constant.
bool missingElement(double x) {
    // The comparison is exact, and a NaN equals nothing, so a NaN is not caught here.
    return x == NADBL;
}

std::string shortForm(double x) {
    // %g drops trailing zeros and keeps at most six significant digits: 0.25 stays "0.25", while
    // 1234567 becomes "1.23457e+06".
    return missingElement(x) ? std::string("NA") : c_format("%g", x);
}

bool hasTitle(const char* msg) {
    return msg != nullptr && *msg != '\0';
}

// The rows' labels and their width: the row names, else a dated matrix's observation labels.
struct RowLabels {
    // Both pointers are borrowed, so the matrix and the dataset must outlive this object.
    const std::vector<std::string>* names = nullptr;
    const ObservationLabels* dataset = nullptr;
    long t1 = 0;
    long width = 0;

    std::string label(long i) const {
        // dataset is read without a test when names is null, so label may be called only once one
        // of the two is set. The printing loop ensures this by testing width > 0 first. A row past
        // the end of the names gets a blank label.
        if (names) return i < static_cast<long>(names->size()) ? (*names)[i] : std::string();
        return dataset->ntodate(t1 + i);
    }
};

}  // namespace

std::string Matrix::make_numstr(double x) {
    if (x == 0.0) x = 0.0;  // either sign of zero prints as 0
    if (std::isnan(x)) return "nan";
    // The # flag keeps trailing zeros, so 2 gives "2.0000" and 0.5 gives "0.50000", five
    // significant digits each.
    std::string text = c_format("%#.5g", x);
    if (text.find(".00000") != std::string::npos) {
        text.pop_back();
    } else {
        const bool letter = std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(c) != 0; });
        const long digits = std::count_if(text.begin(), text.end(), [](char c) { return std::isdigit(c) != 0; });
        if (!letter && digits >= 1 && digits <= 4) text += '0';
    }
    return text;
}

long Matrix::max_numchars(const MatrixPtr& M) {
    if (isNull(M)) return 0;
    long longest = 0;
    for (double x : M->m_block) {
        longest = std::max(longest, static_cast<long>(shortForm(x).size()));
        // The caller only needs to know whether every element fits in five characters, so the scan
        // stops at the first one that does not. A result of 6 or more therefore means "too long",
        // not the true maximum.
        if (longest >= 6) break;
    }
    return longest;
}

// Lengths are in characters, the unit rightAligned pads in; a byte count would widen the column
// for accented names.
long Matrix::max_label_length(const std::vector<std::string>& names, long n) {
    long longest = 0;
    for (long i = 0; i < n && i < static_cast<long>(names.size()); ++i)
        longest = std::max(longest, characterCount(names[i]));
    return longest;
}

void Matrix::matrix_print_to_prn(const MatrixPtr& M, const char* msg, long plain,
                                 const std::vector<std::string>* colnames, const ObservationLabels* dset,
                                 PrintSink* prn) {
    if (!prn) return;
    const std::string prefix = hasTitle(msg) ? std::string(msg) + ": " : std::string();
    if (!M) {
        prn->append(prefix + "matrix is NULL\n");
        return;
    }
    if (M->m_m == 0 || M->m_n == 0) {
        prn->append(prefix + fmt::sprintf("matrix is empty (%ld x %ld)\n", M->m_m, M->m_n));
        return;
    }
    const bool dated = M->m_t1 > 0 && M->m_t2 > M->m_t1;
    if (hasTitle(msg) && plain == 0) {
        prn->append(fmt::sprintf("%s (%ld x %ld)", msg, M->m_m, M->m_n));
        // Without a dataset the rows cannot carry observation labels, so the title gives the range
        // instead, each index raised by one: 4 and 23 print as 5 and 24.
        if (dated && !dset)
            prn->append(fmt::sprintf(" [t1 = %ld, t2 = %ld]\n\n", M->m_t1 + 1, M->m_t2 + 1));
        else
            prn->append(" \n\n");
    }
    const long numchars = max_numchars(M);
    // One long element puts the whole matrix in the five-digit form, marked by w = 0. Otherwise w
    // is the longest short form, from 1 to 5; empty matrices have already returned.
    const long w = numchars <= 5 ? numchars : 0;

    // The caller's headings win over the matrix's own names. An empty list passed in still counts
    // as headings and prints a blank heading line.
    const std::vector<std::string>* headings =
        colnames ? colnames : (M->m_columnNames.empty() ? nullptr : &M->m_columnNames);
    RowLabels labels;
    // Row names win over observation labels. With neither, width stays 0 and no label column is
    // printed.
    if (!M->m_rowNames.empty()) {
        labels.names = &M->m_rowNames;
        labels.width = max_label_length(M->m_rowNames, M->m_m);
    } else if (dset && dated) {
        labels.dataset = dset;
        labels.t1 = M->m_t1;
        labels.width = dset->max_obs_marker_length();
    }

    std::string text;
    if (headings) {
        // The extra space matches the one written after each row label, which keeps headings above
        // their columns.
        if (labels.width > 0) text.append(static_cast<std::size_t>(labels.width + 1), ' ');
        for (long j = 0; j < M->m_n; ++j) {
            text += rightAligned(j < static_cast<long>(headings->size()) ? (*headings)[j] : std::string(), 12);
            text += ' ';
        }
        text += '\n';
    }
    for (long i = 0; i < M->m_m; ++i) {
        if (labels.width > 0) {
            text += rightAligned(labels.label(i), labels.width);
            text += ' ';
        }
        for (long j = 0; j < M->m_n; ++j) {
            const double x = M->get(i, j);
            if (w == 0) {
                text += rightAligned(missingElement(x) ? std::string("NA") : make_numstr(x), 12);
            } else {
                // Under headings each element must fill 12 characters: 10 - w spaces plus a field
                // of w + 2. With w = 4 that is 6 + 6. Since w is at most 5, the space count stays
                // positive. Without headings the columns close up to w + 2.
                if (headings) text.append(static_cast<std::size_t>(10 - w), ' ');
                text += rightAligned(shortForm(x), w + 2);
            }
            text += ' ';
        }
        text += '\n';
    }
    text += '\n';
    prn->append(text);
}

void Matrix::real_matrix_print_to_prn(const MatrixPtr& M, const char* msg, long plain,
                                      const std::vector<std::string>* colnames, const ObservationLabels* dset,
                                      PrintSink* prn) {
    matrix_print_to_prn(M, msg, plain, colnames, dset, prn);
}

void Matrix::matrix_print_to_prn(const MatrixPtr& M, const char* msg, PrintSink* prn) {
    // With no headings passed, the matrix's own column names still apply.
    matrix_print_to_prn(M, msg, 0, nullptr, nullptr, prn);
}

// ---- Names ------------------------------------------------------------------------------------------------------

void Matrix::setRowNames(const std::vector<std::string>& names) {
    // A list of the wrong length is refused whole, and the earlier names stay in place.
    if (static_cast<long>(names.size()) != m_m) {
        platform::alert(matrixmsg::kRowNamesTitle, matrixmsg::kRowNamesCount);
        return;
    }
    m_rowNames = names;
}

void Matrix::setColumnNames(const std::vector<std::string>& names) {
    if (static_cast<long>(names.size()) != m_n) {
        platform::alert(matrixmsg::kColumnNamesTitle, matrixmsg::kColumnNamesCount);
        return;
    }
    m_columnNames = names;
}

long Matrix::matrix_set_rownames(const MatrixPtr& M, const std::vector<std::string>& rows) {
    if (!M) return matrixerr::kDataError;
    // A wrong count is reported by the alert in setRowNames; the code returned here covers only a
    // null matrix.
    M->setRowNames(rows);
    return 0;
}

long Matrix::matrix_set_colnames(const MatrixPtr& M, const std::vector<std::string>& cols) {
    if (!M) return matrixerr::kDataError;
    M->setColumnNames(cols);
    return 0;
}

std::vector<std::string> Matrix::matrix_get_rownames(const MatrixPtr& M) {
    // The list is a copy, so changing it leaves the matrix alone. A null matrix and one without
    // names both give an empty list.
    return M ? M->m_rowNames : std::vector<std::string>();
}

std::vector<std::string> Matrix::matrix_get_colnames(const MatrixPtr& M) {
    return M ? M->m_columnNames : std::vector<std::string>();
}

}  // namespace norvatek
