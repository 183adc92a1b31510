/*
 * Turns the library's numeric failure codes into message texts, exceptions and console reports.
 * The sparse list of codes and texts is spread once into an array indexed by code, and exceptions
 * and reports take their default text from it. A report goes to the stream that a scope object has
 * installed on the current thread, or to a stream that discards its input when there is none. The
 * scope must therefore be alive, on the same thread, when the report is printed.
 */
#include "segmentation/mixlib/MixtureErrors.h"

#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

namespace norvatek {

namespace {

// One entry of the message list. The code becomes an array index in messageTable, so it must stay
// within 0 to 143.
struct CodeText {
    std::int32_t code;
    const char* text;
};

// Codes 70 to 77 share the text of 69; 79 and 93 to 100 have none.
constexpr CodeText kMessages[] = {
    {0, "No error"},
    {1, "Number of lines too large"},
    {2, "Number of lines too small"},
    {3, "Dimension size too large"},
    {4, "Dimension size too small"},
    {5, "Number of criterion too large"},
    {6, "Number of criterion too small"},
    {7, "Wrong criterion name/type"},
    {8, "List of number of clusters too large"},
    {9, "List of number of clusters too small"},
    {10, "Number of models too large"},
    {11, "Number of models too small"},
    {12, "Wrong model name/type"},
    {13, "Wrong CVinitType"},
    {14, "Wrong DCVinitType"},
    {15, "Number of strategies too large"},
    {16, "Number of strategies too small"},
    {17, "Wrong strategy initialization method"},
    {18, "Error with USER initialisation"},
    {19, "Number of algorithms too large"},
    {20, "Number of algorithms too small"},
    {21, "Wrong algorithm type"},
    {22, "Number of iterations too large"},
    {23, "Number of iterations too small"},
    {24, "Value of epsilon (set tolerance fit) too small"},
    {25, "Wrong data file name"},
    {26, "Wrong weight file name"},
    {27, "Wrong parameter file name"},
    {28, "Wrong label file name"},
    {29, "Wrong stopping rules for algorithm"},
    {30, "Wrong output mode type"},
    {31, "Wrong input file name"},
    {32, "Wrong number of paramaters for Mixlib call"},
    {33, "Bad writing \"NbLines\" key word"},
    {34, "Bad writing \"PbDimension\" key word"},
    {35, "Bad writing \"NbCriterion\" key word"},
    {36, "Bad writing \"ListCriterion\" key word"},
    {37, "Bad writing \"NbNbCluster\" key word"},
    {38, "Bad writing \"ListNbCluster\" key word"},
    {39, "Bad writing \"NbModel\" key word"},
    {40, "Bad writing \"ListModel\" key word"},
    {41, "Bad writing \"NbStrategy\" key word"},
    {42, "Bad writing \"InitType\" key word"},
    {43, "Bad writing \"InitFile\" key word"},
    {44, "Bad writing \"NbAlgorithm\" key word"},
    {45, "Bad writing \"Algorithm\" key word"},
    {46, "Bad writing \"StopRule\" key word"},
    {47, "Bad writing \"StopRuleValue\" key word"},
    {48, "Bad writing \"DataFile\" key word"},
    {49, "number of algoType too small"},
    {50, "strategyInitType incompatible with algoType"},
    {51, "All estimations generate error. so, no selection have been done"},
    {52, "Error when opening a output file"},
    {53, "Error in all selections : parameters are computed but there is no 'best model'"},
    {54, "Input Sigma Matrix is not symmetric"},
    {55, "Input Sigma Matrix is not diagonal"},
    {56, "Minimum number of modality is 2"},
    {57, "known partition is needed for M algorithm"},
    {58, "bad known partition for CV (or DCV) criterion"},
    {59, "the end of data file has been reached before reading all samples : verify nbSample or data file"},
    {60, "Variance matrix is non positive definite"},
    {61, "Matrix determinant null"},
    {62, "Problem in Random function call"},
    {63, "Null likelihood"},
    {64, "Probability (cf. NormPdf function) not between 0 and 1"},
    {65, "NEC criterion, the diferrence between log-likelihood for k and 1 cluster is null"},
    {66, "Empty mixture component"},
    {67, "A numeric error occured"},
    {68, "error in variance matrix condition number"},
    {69, "determinant of matrix too small"},
    {78, "Internal error in mixlib sofware"},
    {80, "wrong value in data set : use 1,2...nbModality"},
    {81, "2 same samples must have same label"},
    {82, "Error in partition file : there are not enought lines in the file (nbSample is required)"},
    {83, "DCV error : wrong init block specification, must be either RANDOM or DIAG"},
    {84, "DCV error : wrong number of blocks, must be between 2 and the number of samples"},
    {85, "DCV error : in this situation DCV init block specification must be DIAG"},
    {86, "DCV error : call to getBestCVModel is forbidden in the current context"},
    {87, "All CV Criterion have error for an estimation in DCV context"},
    {88, "Number of DCV Blocks is too small (or NbSample is too small)"},
    {89, "SumF[i]=0 in multinomial case"},
    {90, "Internal Mixlib Error: bad MXLBinrayParameter Class"},
    {91, "Error : weightTotal must be an integer"},
    {92, "Error : wrong number of known Partition in input object"},
    {101, "Error : sub dimensions are not given for one or several models"},
    {102, "Error : trying to apply a method on a wrong matrix type "},
    {103, "Error : when constructing an object by default"},
    {104, "Error : wrong number of algortihms if M or MAP are used"},
    {105, "Error : USER_PARTITION must be the initialisation if M is used"},
    {106, "Error : USER must be the initialisation if MAP is used"},
    {107, "Error : partition must be complete"},
    {108, "Error : input is not finalized"},
    {109, "Error : algorithm must be M"},
    {110, "Error : knownLabel And InitLabel must be equal"},
    {111, "Error : nbStrategy must be equal to 1"},
    {112, "Error : wrong number of knownLabel or InitLabel"},
    {113,
     "Error : error in USER_PARTITION initialization : Too many sample in InitPartition and too many cluster "
     "not represented"},
    {114, "Error : error in CEM_INIT initialization : in all tries occurs an error"},
    {115, "Error : error in SEM_MAX initialization : in all tries occurs an error"},
    {116, "Error : error in SMALL_EM initialization : in all tries occurs an error"},
    {117,
     "Error : bad stop type with SEM : this algortihm must be stopped after a predefined number of "
     "iterations"},
    {118, "Error : bad algorithm in HD context : only M or MAP is available"},
    {119, "Error : given subDimensions in init file and input file are different"},
    {120, "Error : All estimation generated error and no selection has been done"},
    {121, "Error : Wrong sub dimension type for given model"},
    {122, "Internal Error : a bad function has been called"},
    {123, "Error : Missing required inputs (data, nbSample, pbDimension, tabNbCluster, nbNbCluster)"},
    {124, "Wrong criterion position in set"},
    {125, "Wrong criterion position in insert"},
    {126, "Wrong criterion position in remove"},
    {127, "Wrong model position in set"},
    {128, "Wrong model position in insert"},
    {129, "Wrong model position in remove"},
    {130, "Wrong model position in set sub dimension equal"},
    {131, "Wrong model position in set sub dimension free"},
    {132, "Wrong known partition position in set"},
    {133, "Wrong known partition position in insert"},
    {134, "Wrong known partition position in remove"},
    {135, "Wrong strategy position in set init type"},
    {136, "Wrong strategy position in set init parameter"},
    {137, "Wrong strategy position in set init partition"},
    {138, "Wrong strategy position in remove algo type"},
    {139, "Wrong strategy position in insert algo type"},
    {140, "Wrong strategy position in set algo name"},
    {141, "Wrong strategy position in set algo stop rule"},
    {142, "Wrong strategy position in set iteration"},
    {143, "Wrong strategy position in set epsilon"},
};

// Builds the table during the first call and hands out the same array afterwards. The array starts
// out with null pointers, so a code without an entry in kMessages keeps a null text, which
// mixtureErrorText checks for. A code above 143 needs a larger array here and a larger bound in
// mixtureErrorText.
const std::array<const char*, 144>& messageTable() {
    static const std::array<const char*, 144> table = [] {
        std::array<const char*, 144> t{};
        for (const CodeText& entry : kMessages) t[static_cast<std::size_t>(entry.code)] = entry.text;
        // This has to follow the loop above, because t[69] is still null until the list has been
        // copied.
        for (std::size_t code = 70; code <= 77; ++code) t[code] = t[69];
        return t;
    }();
    return table;
}

// Both ends of a range belong to it, so {29, 29} stands for the single code 29.
bool inRanges(std::int32_t code, std::initializer_list<std::pair<int, int>> ranges) {
    for (const auto& [low, high] : ranges)
        if (code >= low && code <= high) return true;
    return false;
}

// What stands before and after the message in the console report; nullptr for codes without a body.
struct Spacing {
    const char* before;
    const char* after;
};

// Chooses the blanks and line breaks around a message by the group its code falls in. The groups
// do not overlap, so the order of the tests does not change the result; 38 and 59 stand alone
// because their texts differ from those of their neighbours. Codes 0, 79, 93 to 100 and values
// outside the table match no group and give nullopt, even though 0 has a message.
std::optional<Spacing> bodySpacing(std::int32_t code) {
    if (code == 38) return Spacing{"ERROR MIXLIB : ", "\n"};
    if (code == 59) return Spacing{"\n ", "  \n"};
    if (inRanges(code, {{1, 2}, {22, 28}, {30, 37}, {39, 50}, {60, 66}})) return Spacing{"", "\n"};
    if (inRanges(code, {{3, 21}, {29, 29}})) return Spacing{"", " \n"};
    if (inRanges(code, {{51, 52}, {54, 56}, {67, 78}, {80, 81}, {83, 88}})) return Spacing{"\n", "\n"};
    if (code == 53 || code == 82) return Spacing{"\n", " \n"};
    if (inRanges(code, {{57, 57}, {89, 92}, {102, 102}, {104, 113}, {118, 118}})) return Spacing{"\n ", "\n"};
    if (inRanges(code, {{58, 58}, {101, 101}, {103, 103}, {114, 117}, {119, 143}}))
        return Spacing{"\n ", " \n"};
    return std::nullopt;
}

// Drops everything written to it.
class NullBuffer : public std::streambuf {
protected:
    // Returns a value other than end-of-file, also when c is itself end-of-file. An end-of-file
    // result would tell the stream that the write failed and set its bad flag.
    int overflow(int c) override { return traits_type::not_eof(c); }
    // Claims the full count as written, so that the stream stays in a good state and later output
    // takes the same path.
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The buffer is declared before the stream, so it is built first and destroyed last, and the
// stream does not outlive what it points to. With one pair per thread, threads that print at the
// same time share no stream state.
std::ostream& nullStream() {
    thread_local NullBuffer buffer;
    thread_local std::ostream stream(&buffer);
    return stream;
}

// The stream installed by the innermost live scope of this thread, or null when output is to be
// dropped. It is not owned here. A new thread starts with null, so a scope opened on one thread
// does not reach the output of another.
thread_local std::ostream* tConsole = nullptr;

}  // namespace

// The conversion to unsigned lets one comparison refuse both ends: -1 becomes 4294967295, which is
// not below 144.
std::string mixtureErrorText(std::int32_t code) {
    const auto index = static_cast<std::uint32_t>(code);
    if (index >= 144) return {};
    const char* text = messageTable()[index];
    // A null entry marks a code without a message; building a std::string from a null pointer is
    // undefined, hence the test.
    return text ? std::string(text) : std::string();
}

// The code is kept even when the table has no text for it. Code 99, for example, gives an
// exception with an empty text, and a catcher can still decide by code().
MixtureError::MixtureError(std::int32_t code)
    : NorvatekError(mixtureErrorText(code)), m_code(static_cast<MXLErrorType>(code)) {}

MixtureError::MixtureError(std::int32_t code, const std::string& reason)
    : NorvatekError(reason), m_code(static_cast<MXLErrorType>(code)) {}

// Because this does not return, functions with a result can end in a call to it without a return
// statement, as readCriterionKind does.
void raiseMixtureError(std::int32_t code) {
    throw MixtureError(code);
}

void raiseMixtureError(std::int32_t code, const std::string& reason) {
    throw MixtureError(code, reason);
}

// Writes the heading with the number first and flushes it, so the code shows even when no body
// follows. For code 99 the report ends after the colon, without a line break. For code 7 the body
// is the message, a blank and a line break, and std::endl then adds an empty line.
void MXLErrorPrinter::printMessage() const {
    std::ostream& out = mixtureConsole();
    out << "MIXLIB ERROR (" << static_cast<std::int32_t>(m_code) << ") :" << std::flush;
    const std::optional<Spacing> spacing = bodySpacing(m_code);
    if (!spacing) return;
    out << spacing->before << m_text << spacing->after << std::endl;
}

// Looks up the stream at the time of the call. A reference kept beyond the end of the scope would
// go on pointing to that scope's stream.
std::ostream& mixtureConsole() {
    return tConsole ? *tConsole : nullStream();
}

// Remembers the stream that was installed before, which lets scopes nest: an inner scope with a
// null stream silences the output, and the outer stream comes back when it ends. The stream given
// must outlive the scope.
MixtureConsoleScope::MixtureConsoleScope(std::ostream* stream) : m_previous(tConsole) {
    tConsole = stream;
}

// Runs on an early return or an exception as well, so the earlier stream is restored on those
// paths too. Scopes must end in the reverse order of their creation and on the thread that created
// them.
MixtureConsoleScope::~MixtureConsoleScope() {
    tConsole = m_previous;
}

}  // namespace norvatek
