/*
 * Loads a master dataset, adds incoming CSV or native rows to it, merges their summaries, prints
 * correlations and principal components, then trains and evaluates classifiers. mapReduceOk calls
 * runSummary, which loads the master first, picks one of four incoming loaders, merges the
 * summaries into m_Instances and ends in correlationAndPCA. classifyMapReduce needs the master and
 * the m_Instances that such a run leaves behind. The master, header tasks and load flags sit in
 * one static state shared by the panes, and the loaders report failure through those flags. A stop
 * request travels as an exception, and results gather in m_outputString before they are shown.
 */
#include "bigdatawindows/BigDataController.h"

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/CorrelationMatrixMapTask.h"
#include "bigdata/CorrelationMatrixRowReduceTask.h"
#include "bigdata/PreConstructedPCA.h"
#include "bigdata/ZoridClassifierEvaluationMapTask.h"
#include "bigdata/ZoridClassifierMapTask.h"
#include "bigdatawindows/Messages.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/framework/AggregateableEvaluation.h"
#include "classifiers/functions/SGD.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/io/FieldScanner.h"
#include "data/io/ZoridLoader.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/FieldNumber.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

using namespace bigdatamsg;

// The class-level state shared by every pane object.
struct ClassState {
    // Holds more than the master file once a run has loaded: appendRows adds the incoming rows to
    // it, so later row counts, correlations and training cover both sources.
    std::shared_ptr<InstancesDataset> masterDataset;
    std::vector<std::string> masterAttributeNames;
    // Built once per summary run. Tasks are handed a local copy of this list, so the shared one
    // stays as headerOptions made it.
    std::vector<std::string> headerJobOptions;
    std::shared_ptr<CSVToZoridHeaderMapTask> masterHeaderTask;
    std::shared_ptr<CSVToZoridHeaderMapTask> incomingCSVHeaderTask;
    std::shared_ptr<CSVToZoridHeaderMapTask> incomingNativeHeaderTask;
    // The loaders return nothing, so this flag is how they tell runSummary that a load failed. A
    // loader that returns early but leaves it true lets the job go on.
    bool bigDataLoadOK = true;
    // The user answered "Cancel" to one of the job's questions: the job ends without a failure.
    bool jobCancelled = false;
};

// The state is a function-local static, built at the first call, so it is ready even if it is
// first used during the start of the program.
ClassState& state() {
    static ClassState s;
    return s;
}

// Thrown when the stop request is seen; the action that started the work catches it.
struct Stopped {};

// Rows between two looks at the stop request and two progress lines.
constexpr long kPollEvery = 1024;

// Acts on rows 0, 1024, 2048 and so on. Row 0 looks at the stop request but prints nothing; row
// 2048 of 5000 prints "what: row 2048 of 5000". A caller that does not know its total passes 0
// rows and gets the stop check without progress lines. Stopped does not derive from
// std::exception, so handlers for ordinary errors do not swallow it.
void pollStop(long row, long rows, const char* what) {
    if (row % kPollEvery != 0) return;
    if (row > 0 && rows > 0) platform::setMessage(fmt::format("{}: row {} of {}", what, row, rows));
    if (platform::pollStopRequest()) throw Stopped{};
}

bool filled(const std::string& text) { return !platform::trimBlanks(text).empty(); }

// The error_code overloads make an unreadable path count as "no file" instead of throwing.
// Anything that exists and is not a folder passes.
bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The folder's entries, hidden ones and sub-folders aside, sorted by name.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an end iterator here, so the result is an empty list
    // and not an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || entry.is_directory(ec)) continue;
        out.push_back(entry.path().string());
    }
    // Directory order is unspecified. Sorting fixes the order in which files are summarised and
    // their rows appended, so the same folder gives the same dataset each time.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> attributeNames(const InstancesDataset& data) {
    std::vector<std::string> names;
    for (long i = 0; i < data.numAttributes(); ++i) names.push_back(data.attributeIndex(i)->name());
    return names;
}

long wholeNumber(const std::string& text, long fallback) {
    const auto value = platform::readNumber(text, platform::NumberRule::Whole);
    // Turns down what is not a finite whole number: "2.5" gives the fallback, "3" gives 3. The
    // finite test is needed because infinity equals its own floor and would pass the last
    // comparison.
    if (!value || !std::isfinite(*value) || *value != std::floor(*value)) return fallback;
    return static_cast<long>(*value);
}

// A row's values as the header tasks read them: missing as nothing, numbers in full, labels as text.
std::vector<std::optional<std::string>> rowValues(const Instance& row, const InstancesDataset& data) {
    // The values stand in attribute order, one for each attribute, so that they line up with the
    // names handed to the header task beside them.
    std::vector<std::optional<std::string>> values;
    values.reserve(static_cast<std::size_t>(data.numAttributes()));
    for (long j = 0; j < data.numAttributes(); ++j) {
        const auto& att = data.attributeIndex(j);
        // Tested before the type, so that a missing cell is never cast to a label index below.
        if (row.isMissing(j)) {
            values.emplace_back(std::nullopt);
        } else if (att->isNominal() || att->isString()) {
            // Nominal and string cells both store an index into the attribute's own values, which
            // is looked up here to get the text back.
            values.emplace_back(att->value(static_cast<long>(row.valueIndex(j))));
        } else if (att->isDate()) {
            values.emplace_back(att->formatDate(row.valueIndex(j)));
        } else {
            // The plain format writes the shortest text that reads back as the same double, so 0.1
            // becomes "0.1" and no digits are lost on the way to the header task.
            values.emplace_back(fmt::format("{}", row.valueIndex(j)));
        }
    }
    return values;
}

// Summarises every row of the dataset in the header task.
void summarise(CSVToZoridHeaderMapTask& task, const InstancesDataset& data, const std::vector<std::string>& names,
               const char* what) {
    // Rows on the master's attributes keep its nominal and string attributes, whether or not a source
    // holds a value of them, unless the options name the ranges themselves.
    std::string nominal, strings;
    // Builds two comma-separated lists of 1-based positions. With attributes nominal, numeric,
    // nominal, string the lists become "1,3" and "4".
    for (long j = 0; j < data.numAttributes(); ++j) {
        const auto& att = data.attributeIndex(j);
        // The reference is bound before the type is fully checked: a numeric or date attribute
        // also lands on the string list here, and the next line leaves before anything is appended
        // to it.
        std::string& range = att->isNominal() ? nominal : strings;
        if (!att->isNominal() && !att->isString()) continue;
        range += (range.empty() ? "" : ",") + std::to_string(j + 1);
    }
    // Ranges given in the pane reach the task through its options, so they are already set here
    // and win over the ones derived from the dataset.
    if (task.getNominalAttributes().empty() && !nominal.empty()) task.setNominalAttributes(nominal);
    if (task.getStringAttributes().empty() && !strings.empty()) task.setStringAttributes(strings);
    // The parser is set up once with the names before the first row. Incoming rows go to a task of
    // their own, not to the master's, and the summaries are merged afterwards.
    task.initParserOnly(names);
    const long n = data.numInstances();
    for (long i = 0; i < n; ++i) {
        pollStop(i, n, what);
        task.processRowValues(rowValues(*data.instance(i), data), names);
    }
}

std::string classifierText(const AbstractClassifier& classifier) {
    // A learner that has no text of its own is shown by its class name, so the report has an entry
    // for it either way.
    return classifier.toString().value_or(classifier.className());
}

// While alive, notes every alert the learners and tasks show (they report their errors that way) and
// passes it on to the handler that was installed.
class AlertWatch {
public:
    AlertWatch() {
        // The handler holds a pointer to this object, which must therefore stay where it is; the
        // deleted copy operations below see to that and also rule out moves.
        m_previous = platform::setAlertHandler([this](const platform::AlertRequest& request) {
            m_seen.push_back(request.title + ": " + request.informativeText);
            // The alert is noted first and then forwarded, so the answer still comes from the
            // earlier handler. Without one the answer is 0, the first button.
            if (m_previous) return m_previous(request);
            return 0;
        });
    }
    // Puts the earlier handler back, so watches must end in the reverse order of their creation.
    ~AlertWatch() { platform::setAlertHandler(m_previous); }
    AlertWatch(const AlertWatch&) = delete;
    AlertWatch& operator=(const AlertWatch&) = delete;
    const std::vector<std::string>& seen() const { return m_seen; }

private:
    platform::AlertHandler m_previous;
    std::vector<std::string> m_seen;
};

// The error's own description, for alerts and the report.
std::string describe(const std::exception& e) { return e.what(); }

// The guard every incoming loader starts with: the format box must say what the loader reads and the path
// must be a file (or a folder). False after the alert that says why; "Cancel" at a missing path stops the
// job, "Continue >>" goes on with the master alone.
bool incomingReady(const BigDataControls& c, bool native, bool folder) {
    auto& s = state();
    // A format box that disagrees with the loader fails the load outright, whatever the path is;
    // this case offers no way to continue.
    if (c.zoridFormat != native) {
        s.bigDataLoadOK = false;
        if (native) platform::alert(kCheckNativeTitle, kCheckNativeText, {kOk});
        else platform::alert(kCheckCSVTitle, kCheckCSVText, {kCancel});
        return false;
    }
    if (folder ? isFolder(c.incomingDataPath) : isFile(c.incomingDataPath)) return true;
    struct Missing {
        const char* status;
        const char* title;
        const char* text;
    };
    // Indexed by the two flags as 0 or 1, native first: a missing CSV folder takes missing[0][1],
    // a missing native file missing[1][0].
    static const Missing missing[2][2] = {
        {{kMissingIncomingStatus, kMissingIncomingTitle, kEnterIncomingPath},
         {kMissingFolderStatus, kMissingIncomingTitle, kEnterIncomingFolder}},
        {{kMissingIncomingStatus, kMissingIncomingTitle, kMissingIncomingNativeText},
         {kMissingNativeFolderStatus, kMissingNativeFolderTitle, kEnterNativeFolder}},
    };
    const Missing& m = missing[native][folder];
    platform::clearMessage(m.status);
    // The answer is the index of the pressed button, so 0 is "Continue". In that case the function
    // still returns false, which makes the loader leave, but bigDataLoadOK stays true and
    // runSummary carries on with the master's rows.
    if (platform::alert(m.title, m.text, {kContinue, kCancel}) != 0) {
        s.bigDataLoadOK = false;
        s.jobCancelled = true;
    }
    return false;
}

// A source that cannot be loaded stops the job.
void loadingFailed(const std::string& title, const std::string& text, const char* button) {
    // jobCancelled is left alone, which is how runSummary tells a failed load, which gets a
    // failure report, from one the user called off.
    state().bigDataLoadOK = false;
    platform::clearMessage(kLoadingFailed);
    platform::alert(title, text, {button});
}

}  // namespace

// ---- Creation and control states ------------------------------------------------------------------------

BigDataController::BigDataController() {
    // These are class-level values, so creating a pane resets them for the other panes too. The
    // master dataset itself is not dropped here.
    state().masterAttributeNames.clear();
    state().bigDataLoadOK = true;
    m_classifierType = kIncrementalRegressor;
}

BigDataController::~BigDataController() = default;

const std::vector<std::string>& BigDataController::bigDataModelsPerm() {
    static const std::vector<std::string> models{kNaiveBayes, kNaiveBayesUpdateable, kSGDModel};
    return models;
}

std::shared_ptr<InstancesDataset> BigDataController::masterDataset() { return state().masterDataset; }
const std::vector<std::string>& BigDataController::masterAttributeNames() { return state().masterAttributeNames; }
const std::vector<std::string>& BigDataController::headerJobOptions() { return state().headerJobOptions; }
bool BigDataController::bigDataLoadOK() { return state().bigDataLoadOK; }

// Also called by done to bring a dismissed pane back to its starting state, so it has to stay
// repeatable.
void BigDataController::awakeFromNib() {
    m_controls.zoridFormat = true;
    m_controls.quartile = false;
    bigdatacontrols::setEnabled(m_board, BigDataEnabled{});
    m_controls.modelItems = bigDataModelsPerm();
    touch();
}

void BigDataController::selectBigDataPath() {
    enable(&BigDataEnabled::optionButtons, true);
    enable(&BigDataEnabled::incoming, true);
    selectFormat();
}

void BigDataController::selectFormat() {
    enable(&BigDataEnabled::optionButtons, true);
    enable(&BigDataEnabled::incoming, true);
    // The CSV fields and the date format follow the format box: they are on for CSV and off for
    // the native format. The classifier fields are switched off below until a master is loaded.
    enable(&BigDataEnabled::csvFields, !m_controls.zoridFormat);
    enable(&BigDataEnabled::dateFormat, !m_controls.zoridFormat);
    enable(&BigDataEnabled::zeroAsMissing, true);
    enable(&BigDataEnabled::quartile, false);
    enable(&BigDataEnabled::compression, true);
    enable(&BigDataEnabled::ignoreKeep, true);
    enable(&BigDataEnabled::covariance, true);
    enable(&BigDataEnabled::classIndex, true);
    enable(&BigDataEnabled::pca, true);
    enable(&BigDataEnabled::classifierFields, false);
    touch();
}

// Opens the classifier fields but keeps three controls shut. runSummary opens the dependent list
// once it has been filled, and selectDependent opens the browser and the run button once a
// variable is chosen.
void BigDataController::masterLoadedState() {
    enable(&BigDataEnabled::optionButtons, true);
    enable(&BigDataEnabled::zeroAsMissing, true);
    enable(&BigDataEnabled::quartile, false);
    enable(&BigDataEnabled::compression, true);
    enable(&BigDataEnabled::ignoreKeep, true);
    enable(&BigDataEnabled::covariance, true);
    enable(&BigDataEnabled::pca, true);
    enable(&BigDataEnabled::aggregate, true);
    enable(&BigDataEnabled::classifierFields, true);
    enable(&BigDataEnabled::dependent, false);
    enable(&BigDataEnabled::browser, false);
    enable(&BigDataEnabled::runButton, false);
    touch();
}

void BigDataController::resetOptions() {
    m_controls.nominal.clear();
    m_controls.string.clear();
    m_controls.dateAttributes.clear();
    m_controls.label.clear();
    m_controls.dateFormat = "yyyy-MM-dd'T'HH:mm:ss";
    m_controls.missingValue = "?";
    m_controls.enclosure = "\"";
    m_controls.separator = ",";
    enable(&BigDataEnabled::classIndex, true);
    m_controls.zeroAsMissing = false;
    m_controls.ignoreMissing = false;
    touch();
}

// ---- Option arrays --------------------------------------------------------------------------------------

std::vector<std::string> BigDataController::headerOptions() const {
    const auto& c = m_controls;
    // Each option and its value share one string, so a nominal range of 1,3 becomes "-N 1,3".
    // Fields that are blank add nothing to the list.
    std::vector<std::string> options{"-file " + c.incomingDataPath};
    if (filled(c.nominal)) options.push_back("-N " + c.nominal);
    if (filled(c.string)) options.push_back("-S " + c.string);
    // The date format is sent only together with date attributes, since it has no meaning without
    // them.
    if (filled(c.dateAttributes)) {
        options.push_back("-D " + c.dateAttributes);
        options.push_back("-format " + c.dateFormat);
    }
    if (filled(c.missingValue)) options.push_back("-M " + c.missingValue);
    if (filled(c.enclosure)) options.push_back("-E " + c.enclosure);
    if (filled(c.separator)) options.push_back("-F " + c.separator);
    if (filled(c.label)) options.push_back("-L " + c.label);
    if (c.zeroAsMissing) options.push_back("-treat-zeros-as-missing");
    if (c.compression) options.push_back("-compression " + c.compressionLevel);
    return options;
}

std::vector<std::string> BigDataController::correlationOptions() const {
    std::vector<std::string> options;
    if (m_controls.ignoreMissing) options.push_back("-ignore-missing");
    if (m_controls.keepClass) options.push_back("-keep-class");
    if (m_controls.covariance) options.push_back("-covariance");
    return options;
}

// The three numeric options are sent on each call, with .95, 5 and -1 standing in for empty boxes.
// mapReduceOk has checked before the run that the boxes are blank or hold numbers.
std::vector<std::string> BigDataController::pcaOptions() const {
    const auto& c = m_controls;
    std::vector<std::string> options;
    if (c.covariance) options.push_back("-covariance");
    options.push_back("-R " + (c.pcaAttributes.empty() ? std::string(".95") : c.pcaAttributes));
    options.push_back("-A " + (c.pcaMaxAttributes.empty() ? std::string("5") : c.pcaMaxAttributes));
    options.push_back("-M " + (c.pcaRetain.empty() ? std::string("-1") : c.pcaRetain));
    if (c.keepClass) options.push_back("-keep-class");
    return options;
}

std::vector<std::string> BigDataController::trainerOptions(long masterRows, unsigned seed) const {
    const auto& c = m_controls;
    std::vector<std::string> options;
    if (c.forceBatch) options.push_back("-force-batch");
    if (c.forceVote) options.push_back("-force-vote");
    if (c.sampling) {
        // An empty, zero, negative or fractional size falls back to the number of master rows, so
        // sampling without a usable size draws as many rows as the master has.
        const long size = wholeNumber(c.sampleSize, 0);
        options.push_back("-use-sampling");
        options.push_back(fmt::sprintf("-sample-size  %ld", size >= 1 ? size : masterRows));
    }
    // An empty box is sent as 0. evaluateFolds later reads a total of 1 or less as "not set" and
    // works with three folds.
    options.push_back(fmt::sprintf("-fold-number %ld", wholeNumber(c.folds, 0)));
    options.push_back(fmt::sprintf("-total-folds %ld", wholeNumber(c.totalFolds, 0)));
    // The seed goes in with the options so that evaluateFolds can read it back from the trainer
    // and give the evaluator the same one.
    options.push_back(fmt::sprintf("-seed %u", seed));
    return options;
}

// ---- Loading ----------------------------------------------------------------------------------------------

void BigDataController::appendRows(const InstancesDataset& rows) {
    // Does not check the attributes: the callers pass rows built on the master's attributes or
    // already compared with them. The master's own summary is taken before anything is appended,
    // so an incoming row is counted by its own task and not a second time by the master's.
    auto& master = *state().masterDataset;
    rows.copyInstances(0, master, rows.numInstances());
}

// Loads the master file and summarises it before any incoming data is touched. It returns early
// with bigDataLoadOK false when the user cancels, the path is not a file or the file cannot be
// loaded.
void BigDataController::loadZoridFormat() {
    auto& s = state();
    platform::setMessage(kStartLoading);
    if (platform::alert(kMasterFormatTitle, kMasterFormatText, {kContinue, kCancel}) != 0) {
        s.bigDataLoadOK = false;
        s.jobCancelled = true;
        return;
    }
    const std::string path = m_controls.bigDataPath;
    if (!isFile(path)) {
        s.bigDataLoadOK = false;
        platform::clearMessage(kMissingBigDataPath);
        platform::alert(kMissingBaseTitle, kEnterModelDataPath, {kCancel});
        return;
    }
    // The old dataset is let go before the new one is read, so a failed load cannot leave a run
    // working on the rows of the previous one.
    s.masterDataset.reset();
    try {
        ZoridLoader loader;
        loader.setSourceFile(path);
        s.masterDataset = loader.getDataSet();
    } catch (const Stopped&) {
        throw;
    } catch (const std::exception&) {
        // A thrown error and a loader that returns nothing end the same way: the null pointer
        // leads to the single alert below.
        s.masterDataset.reset();
    }
    if (!s.masterDataset)
        return loadingFailed(kMissingBigDataModel, platform::stringWithFormat(kCheckDatasetFile, path), kCancel);
    const auto names = attributeNames(*s.masterDataset);
    m_keyPathAttributes = names;
    s.masterAttributeNames = names;
    // runSummary has normally put a fresh task with the pane's options here; the plain one covers
    // a call without it.
    if (!s.masterHeaderTask) s.masterHeaderTask = std::make_shared<CSVToZoridHeaderMapTask>();
    summarise(*s.masterHeaderTask, *s.masterDataset, names, "Summarising the master dataset");
    // A folder run merges whole tasks and the other runs merge finished headers, so the master
    // joins the list that its branch of runSummary will read. It goes in first, which makes its
    // task the one the others are merged into.
    if (m_controls.csvFolder) m_TasksList.push_back(s.masterHeaderTask);
    else m_InstancesList.push_back(s.masterHeaderTask->getHeader());
    s.bigDataLoadOK = true;
    masterLoadedState();
    platform::clearMessage(kFinishedMaster);
}

namespace {

// On return exactly one of the two is set. An empty file is no error: it gives a dataset without
// rows.
struct ParsedCSV {
    std::shared_ptr<InstancesDataset> rows;
    std::optional<std::string> error;  // why the file was refused (nothing of it is kept)
};

// Reads one incoming CSV file on the master's attributes with the pane's separator, enclosure and missing
// value. A file whose header or any line does not hold the master's columns is refused whole.
ParsedCSV parseIncomingCSV(const std::string& path, const InstancesDataset& master, const BigDataControls& c) {
    ParsedCSV out;
    std::string reason;
    const auto text = platform::readTextFile(path, &reason);
    if (!text) {
        out.error = reason.empty() ? "The file could not be read: " + path : reason;
        return out;
    }
    FieldSyntax syntax;
    syntax.separators = c.separator.empty() ? std::string(",") : c.separator;
    syntax.enclosures = c.enclosure;
    const std::string missing = c.missingValue;
    const long p = master.numAttributes();
    // Starts with no rows but with the master's attributes, so the label indices stored below mean
    // the same in both datasets.
    auto rows = InstancesDataset::createFrom(master, 0);
    try {
        FieldScanner scanner(*text, syntax, false);
        std::vector<ScannedField> fields;
        // The file does not even hold a header line. It adds no rows, and the job goes on.
        if (!scanner.next(fields)) {
            out.rows = rows;
            return out;
        }
        // The count is checked before the names, which keeps the index in the loop below inside
        // the fields.
        if (static_cast<long>(fields.size()) != p) {
            out.error = fmt::format("The header of {} holds {} columns; the master dataset has {} attributes", path,
                                    fields.size(), p);
            return out;
        }
        for (long j = 0; j < p; ++j) {
            // Columns are matched by position with an exact, case-sensitive comparison after
            // trimming. The right names in another order are refused, because the cells are read
            // by position.
            if (platform::trimBlanks(fields[j].text) != master.attributeIndex(j)->name()) {
                out.error = fmt::format("Column {} of {} is \"{}\"; the master dataset's attribute is \"{}\"", j + 1,
                                        path, std::string(platform::trimBlanks(fields[j].text)),
                                        master.attributeIndex(j)->name());
                return out;
            }
        }
        long count = 0;
        while (scanner.next(fields)) {
            // The number of lines is not known in advance, so the total is 0: the stop request is
            // looked at every 1024 lines, but no progress line is shown.
            pollStop(++count, 0, "Reading incoming data");
            // One line of the wrong length refuses the whole file. The rows read so far exist only
            // in the local dataset and go with it, so the master never receives part of a file.
            if (static_cast<long>(fields.size()) != p) {
                out.error = fmt::format("Line {} of {} holds {} fields; the master dataset has {} attributes",
                                        scanner.recordLine(), path, fields.size(), p);
                return out;
            }
            // Every cell starts as missing, so the cases below that skip a cell or cannot read it
            // need do nothing more.
            std::vector<double> values(static_cast<std::size_t>(p), Instance::MISSING_VALUE);
            std::vector<std::pair<long, std::string>> strings;
            for (long j = 0; j < p; ++j) {
                const auto& field = fields[static_cast<std::size_t>(j)];
                const std::string_view value = field.quoted ? field.text : platform::trimBlanks(field.text);
                // Only an unquoted cell can be missing. With the marker "?", a bare ? surrounded
                // by blanks is missing, while a quoted "?" is taken as a value and looked up like
                // any other text.
                if (!field.quoted && (value.empty() || value == missing)) continue;
                const auto& att = master.attributeIndex(j);
                if (att->isNominal()) {
                    // A label the master does not know is a missing value.
                    const long index = att->indexOfValue(value);
                    if (index >= 0) values[static_cast<std::size_t>(j)] = static_cast<double>(index);
                } else if (att->isString()) {
                    // Text cells are kept aside, as the row being built holds numbers and a string
                    // is stored as an index into its attribute's values.
                    strings.emplace_back(j, std::string(value));
                } else if (att->isDate()) {
                    // A date that does not parse becomes a missing value and does not refuse the
                    // file. Numbers are treated the same way below.
                    values[static_cast<std::size_t>(j)] = att->parseDate(value).value_or(Instance::MISSING_VALUE);
                } else {
                    values[static_cast<std::size_t>(j)] =
                        platform::readNumber(value, platform::NumberRule::Whole).value_or(Instance::MISSING_VALUE);
                }
            }
            auto row = Instance::make(1.0, std::move(values));
            // The row is attached to its dataset before the text cells are set, because those are
            // stored through the dataset's attributes.
            row->setDataset(rows.get());
            for (const auto& [j, value] : strings) row->setValueIndex(j, value);
            rows->addOwned(row);
        }
    } catch (const UnclosedQuoteError& e) {
        // A quote left open makes the rest of the file unreliable, so the rows already read are
        // dropped with the local dataset.
        out.error = fmt::format("Line {} of {}: {}", e.line(), path, e.what());
        return out;
    }
    out.rows = rows;
    return out;
}

}  // namespace

// Expects a loaded master and the incoming CSV task that runSummary created. Nothing is summarised
// or appended until the file has parsed completely, so a refused file leaves the master as it was.
void BigDataController::getData() {
    auto& s = state();
    if (!incomingReady(m_controls, false, false)) return;
    const auto parsed = parseIncomingCSV(m_controls.incomingDataPath, *s.masterDataset, m_controls);
    if (parsed.error) return loadingFailed(*parsed.error, kCSVDataError, kOk);
    summarise(*s.incomingCSVHeaderTask, *parsed.rows, s.masterAttributeNames, "Summarising incoming data");
    m_InstancesList.push_back(s.incomingCSVHeaderTask->getHeader());
    m_TasksList.push_back(s.incomingCSVHeaderTask);
    appendRows(*parsed.rows);
}

// Gathers the accepted files into one dataset and summarises it with a single task, so the merged
// list holds two tasks however many files there are.
void BigDataController::getFolderData() {
    auto& s = state();
    if (!incomingReady(m_controls, false, true)) return;
    auto all = InstancesDataset::createFrom(*s.masterDataset, 0);
    for (const auto& entry : folderEntries(m_controls.incomingDataPath)) {
        const auto parsed = parseIncomingCSV(entry, *s.masterDataset, m_controls);
        if (parsed.error) {
            // A refused entry adds nothing; the loader goes on with the next one.
            platform::alert(*parsed.error, kCSVFolderError, {kOk});
            continue;
        }
        // The rows are collected here first and reach the master in one step after the summary, so
        // a stop while a later file is read leaves the master without any of them.
        parsed.rows->copyInstances(0, *all, parsed.rows->numInstances());
    }
    summarise(*s.incomingCSVHeaderTask, *all, s.masterAttributeNames, "Summarising incoming data");
    m_TasksList.push_back(s.incomingCSVHeaderTask);
    appendRows(*all);
}

namespace {

// Reads an incoming native-format file; an error text when it cannot be read or its attributes are not the
// master's.
std::shared_ptr<InstancesDataset> loadNative(const std::string& path, const InstancesDataset& master,
                                             std::optional<std::string>& error) {
    // Has three outcomes that the callers tell apart: a dataset; null with an error text, for a
    // file that cannot be read or does not match; and null without a text, when the loader
    // returned nothing. The folder loader skips a file in the second case and ends the job in the
    // third.
    std::shared_ptr<InstancesDataset> data;
    try {
        ZoridLoader loader;
        loader.setSourceFile(path);
        data = loader.getDataSet();
    } catch (const std::exception& e) {
        error = describe(e);
        return nullptr;
    }
    if (!data) return nullptr;
    // Rows store label indices, so appending them to the master is right only when both files
    // declare the same attributes with the same labels.
    if (const auto mismatch = master.equalHeadersMsg(*data)) {
        error = *mismatch;
        return nullptr;
    }
    return data;
}

}  // namespace

void BigDataController::getZoridFormatData() {
    auto& s = state();
    platform::setMessage(kStartLoading);
    if (!incomingReady(m_controls, true, false)) return;
    std::optional<std::string> error;
    const auto data = loadNative(m_controls.incomingDataPath, *s.masterDataset, error);
    if (error) return loadingFailed(*error, kNativeFileError, kOk);
    if (!data)
        return loadingFailed(kMissingModelData,
                             platform::stringWithFormat(kCheckDatasetFile, m_controls.incomingDataPath), kCancel);
    summarise(*s.incomingNativeHeaderTask, *data, attributeNames(*data), "Summarising incoming data");
    // Only the header is kept, since a run on a single file merges headers and does not read the
    // task list.
    m_InstancesList.push_back(s.incomingNativeHeaderTask->getHeader());
    appendRows(*data);
}

// Unlike the CSV folder, each file gets its own task and its rows are appended at once. If a later
// file ends the job, the earlier files' rows are already in the master, but runSummary stops on
// the flag before it uses them.
void BigDataController::getZoridFormatFolderData() {
    auto& s = state();
    platform::setMessage(kStartLoading);
    if (!incomingReady(m_controls, true, true)) return;
    for (const auto& entry : folderEntries(m_controls.incomingDataPath)) {
        std::optional<std::string> error;
        const auto data = loadNative(entry, *s.masterDataset, error);
        if (error) {
            platform::alert(*error, kNativeFolderError, {kOk});
            continue;
        }
        if (!data)
            return loadingFailed(kMissingModelData, platform::stringWithFormat(kCheckDatasetFile, entry), kCancel);
        auto task = std::make_shared<CSVToZoridHeaderMapTask>();
        // Takes the options of the current run, so these tasks split and type the values as the
        // master's task did.
        auto options = s.headerJobOptions;
        task->setOptions(options);
        summarise(*task, *data, attributeNames(*data), "Summarising incoming data");
        m_TasksList.push_back(task);
        appendRows(*data);
    }
}

// ---- The summary job -------------------------------------------------------------------------------------

void BigDataController::mapReduceOk() {
    platform::UserActionScope action;
    // The principal components' numbers are read whole: one that holds other text is named and nothing runs.
    if (m_controls.pca) {
        // Each pair holds the address of a field's text and the label used to name it in the
        // alert. The first field that fails ends the action before any state is changed.
        for (const auto& [text, label] : {std::pair{&m_controls.pcaAttributes, kVarianceField},
                                          std::pair{&m_controls.pcaMaxAttributes, kNamesField},
                                          std::pair{&m_controls.pcaRetain, kComponentsField}})
            if (!platform::fieldIsBlankOrNumber(*text, label)) return;
    }
    platform::StopScope scope;
    try {
        // Shows the text only after a full run. The failing paths inside runSummary show what they
        // have themselves, so it is not printed twice.
        if (runSummary()) displayOutputAndLog(m_outputString);
    } catch (const Stopped&) {
        // The text gathered so far is not shown after a stop, and the flag marks the load as
        // unfinished.
        state().bigDataLoadOK = false;
        platform::clearMessage(kStopped);
    } catch (const std::exception& e) {
        platform::alert(describe(e), kMapReduceError, {kOk});
    }
    touch();
}

// Returns true when the text is complete and the caller should show it. On false the user has
// already been told, either by an alert or by the status line.
bool BigDataController::runSummary() {
    auto& s = state();
    s.jobCancelled = false;
    platform::setMessage(kStartLoading);
    m_outputString.clear();
    s.headerJobOptions.clear();
    // Only empty paths are caught here. Whether a path exists is tested by the loader that opens
    // it, which knows if it needs a file or a folder.
    if (m_controls.incomingDataPath.empty()) {
        s.bigDataLoadOK = false;
        platform::alert(kMissingIncomingFileTitle, kMissingIncomingFileText, {kOk});
        platform::clearMessage(kOpeningIncomingFailed);
        return false;
    }
    if (m_controls.bigDataPath.empty()) {
        s.bigDataLoadOK = false;
        platform::alert(kMissingBigDataFileTitle, kMissingBigDataFileText, {kOk});
        platform::clearMessage(kOpeningBigDataFailed);
        return false;
    }
    m_modelDataPathPerm = m_controls.bigDataPath;
    s.headerJobOptions = headerOptions();

    // All tasks of a run get the same options, which keeps their summaries mergeable.
    auto freshTask = [&] {
        auto task = std::make_shared<CSVToZoridHeaderMapTask>();
        auto options = s.headerJobOptions;
        task->setOptions(options);
        return task;
    };
    m_Task = std::make_shared<CSVToZoridHeaderMapTask>();
    // New tasks for each run: a task keeps counting as rows come in, so a reused one would carry
    // the rows of the run before into this summary.
    s.masterHeaderTask = freshTask();
    s.incomingNativeHeaderTask = freshTask();
    s.incomingCSVHeaderTask = freshTask();
    m_ZoridReduce = std::make_unique<CSVToZoridHeaderReduceTask>();
    m_corrTask = std::make_unique<CorrelationMatrixMapTask>();
    m_corrReduceTask = std::make_unique<CorrelationMatrixRowReduceTask>();
    m_InstancesList.clear();
    m_TasksList.clear();
    // classifyMapReduce takes a null header as "no summary yet", so after a run that fails before
    // the merge it refuses to train.
    m_Instances.reset();

    // A question answered "Cancel" ends the job as the user asked: no failure is reported.
    auto cancelled = [] {
        platform::clearMessage(kJobCancelled);
        return false;
    };
    auto failure = [&] {
        // A cancelled question also sets bigDataLoadOK to false, so the cancel flag has to be
        // looked at first or the user's own choice would be reported as a failure.
        if (s.jobCancelled) return cancelled();
        m_outputString += kFailureReport;
        displayOutputAndLog(m_outputString);
        platform::clearMessage(kFinishedWithError);
        return false;
    };

    // The master has to come first: the incoming loaders compare their columns with it, use its
    // attribute names and append to it.
    loadZoridFormat();
    if (!s.bigDataLoadOK) return failure();

    const bool native = m_controls.zoridFormat;
    const char* title = native ? kProcessingNativeTitle : kProcessingCSVTitle;
    const char* text = native ? kProcessingNativeText : kProcessingCSVText;
    platform::clearMessage(text);
    if (platform::alert(title, text, {kContinue, kCancel}) != 0) {
        s.bigDataLoadOK = false;
        s.jobCancelled = true;
        return cancelled();
    }
    if (m_controls.csvFolder) {
        if (native) getZoridFormatFolderData();
        else getFolderData();
    } else if (native) {
        enable(&BigDataEnabled::csvFields, false);
        enable(&BigDataEnabled::zeroAsMissing, false);
        enable(&BigDataEnabled::quartile, false);
        enable(&BigDataEnabled::classIndex, true);
        getZoridFormatData();
    } else {
        getData();
        enable(&BigDataEnabled::csvFields, true);
        enable(&BigDataEnabled::dateFormat, true);
        enable(&BigDataEnabled::zeroAsMissing, true);
        enable(&BigDataEnabled::covariance, true);
        enable(&BigDataEnabled::classIndex, true);
    }
    // Still true when the user chose to continue without incoming data; the lists then hold the
    // master's summary alone and the merge below works on that.
    if (!s.bigDataLoadOK) return failure();

    enable(&BigDataEnabled::csvFields, true);
    enable(&BigDataEnabled::dateFormat, true);
    enable(&BigDataEnabled::zeroAsMissing, true);
    enable(&BigDataEnabled::covariance, true);
    enable(&BigDataEnabled::classIndex, true);
    enable(&BigDataEnabled::quartile, false);
    m_board[bigdatacontrols::kDependent].setItems(m_keyPathAttributes);
    enable(&BigDataEnabled::dependent, true);

    // The receiver gets a copy, so the class index set further down and a later classification do
    // not change the data it holds.
    if (m_services.setTextModelData) m_services.setTextModelData(s.masterDataset->copy());
    platform::NotificationCenter::defaultCenter().post(kTextDataLoaded);
    platform::NotificationCenter::defaultCenter().post(kBigDataDidChange);

    if (m_controls.csvFolder) {
        std::vector<CSVToZoridHeaderMapTask*> tasks;
        // The plain pointers are borrowed for the call; m_TasksList keeps the tasks alive.
        for (const auto& task : m_TasksList) tasks.push_back(task.get());
        // The tasks are merged into the first one of the list.
        m_Task = CSVToZoridHeaderMapTask::combine(tasks) ? m_TasksList.front() : nullptr;
        m_Instances = m_Task ? m_Task->getHeader() : nullptr;
        if (!m_Instances) return failure();
        m_outputString += fmt::sprintf(kAggregatedTasks, m_Instances->toString());
    } else {
        // Merges the headers collected by the loaders, the master's first, into one header that
        // covers both sources.
        m_Instances = m_ZoridReduce->aggregate(m_InstancesList);
        if (!m_Instances) return failure();
        m_outputString += fmt::sprintf(kAggregatedSeparated, m_Instances->toString());
    }

    auto& master = *s.masterDataset;
    const long p = master.numAttributes();
    if (filled(m_controls.classIndex)) {
        // The index counts from 0. With five attributes "4" is the last one and "5" is refused;
        // text that is not a whole number turns into -1 and is refused by the same test.
        const long index = wholeNumber(std::string(platform::trimBlanks(m_controls.classIndex)), -1);
        if (index < 0 || index >= p) {
            s.bigDataLoadOK = false;
            platform::alert(kClassIndexInvalidTitle,
                            fmt::format("The class index \"{}\" is not a whole number from 0 to {}.",
                                        m_controls.classIndex, p - 1),
                            {kOk});
            return false;
        }
        master.setClassIndex(index);
    } else {
        if (platform::alert(kClassIndexTitle, kClassIndexText, {kContinue, kCancel}) != 0) {
            s.bigDataLoadOK = false;
            s.jobCancelled = true;
            return cancelled();
        }
        // With the box left blank and the question confirmed, the last attribute becomes the
        // class.
        master.setClassIndex(p - 1);
    }
    try {
        correlationAndPCA();
    } catch (const Stopped&) {
        throw;
    } catch (const std::exception& e) {
        // Caught here and not in mapReduceOk so that the merged header and the tables finished
        // before the error are still shown.
        platform::alert(describe(e), kCorrelationError, {kOk});
        displayOutputAndLog(m_outputString);
        platform::clearMessage(kFinishedWithErron);
        return false;
    }
    platform::clearMessage(kFinishedProcessing);
    return true;
}

// Appends three results to m_outputString: the matrix computed by the map and reduce tasks, a
// table correlated directly from the stored columns, and, if asked for, the principal components.
// It needs the merged header and a class index on the master, and throws when a step fails.
void BigDataController::correlationAndPCA() {
    auto& master = *state().masterDataset;
    const long p = master.numAttributes();
    const long n = master.numInstances();
    const long classIndex = master.classIndex();
    m_Instances->setClassIndex(classIndex);

    auto options = correlationOptions();
    m_corrTask->setOptions(options);
    // A zero is a missing value here when the header's statistics counted it as one.
    m_corrTask->setTreatZerosAsMissing(m_controls.zeroAsMissing);
    // The options and the treatment of zeros are set before this call, and trainingHeader is read
    // only after it.
    if (!m_corrTask->setup(*m_Instances)) throw std::runtime_error("The correlation task could not be set up");

    // The means and standard deviations of the matrix's attributes in full precision (the summary labels
    // keep six decimals: columns near 1e-7 were taken about a mean of 0), over the values present.
    std::vector<double> means, deviations;
    if (const auto& header = m_corrTask->trainingHeader()) {
        const bool zerosMissing = m_corrTask->getTreatZerosAsMissing();
        for (long a = 0; a < header->numAttributes(); ++a) {
            // Matched by name, because the task's header need not keep the master's positions. An
            // attribute not found in the master gives NaN for both numbers.
            const auto att = master.attributeName(header->attributeIndex(a)->name());
            // Reads through att without testing it. Both loops below check att first, so it is not
            // called for an attribute that was not found.
            const auto present = [&](long i) {
                return !master.instance(i)->isMissing(att->index()) &&
                       !(zerosMissing && master.instance(i)->valueIndex(att->index()) == 0);
            };
            double sum = 0, count = 0;
            for (long i = 0; att && i < n; ++i)
                if (present(i)) {
                    sum += master.instance(i)->valueIndex(att->index());
                    ++count;
                }
            // The mean is finished before the second pass, which sums the squared distances from
            // it. For the values 1, 2 and 3 the mean is 2, the squares add up to 2 and the
            // deviation is the root of 2 / 2, which is 1.
            const double mean = count > 0 ? sum / count : std::nan("");
            double squares = 0;
            for (long i = 0; att && i < n; ++i)
                if (present(i)) squares += std::pow(master.instance(i)->valueIndex(att->index()) - mean, 2);
            means.push_back(mean);
            // Divides by one less than the count, so a column with a single value has no deviation
            // and gets NaN.
            deviations.push_back(count > 1 ? std::sqrt(squares / (count - 1)) : std::nan(""));
        }
    }
    // Handed over before the first row is processed, so that all rows are measured against the
    // same means.
    m_corrTask->setMeans(means);
    for (long i = 0; i < n; ++i) {
        pollStop(i, n, "Correlation");
        m_corrTask->processInstance(*master.instance(i));
    }
    auto matrix = m_corrTask->getMatrix();
    const bool covariance = m_corrTask->getCovariance();
    // When missing values are not ignored they are replaced, each pair of attributes then rests on
    // all rows, and the reduce step below gets no co-occurrence counts.
    const bool replaced = !m_corrTask->getIgnoreMissingValues();
    const bool deleteClass = !m_corrTask->getKeepClassAttributeIfSet();
    m_outputString += covariance ? kCovarianceHeading : kCorrelationHeading;
    m_outputString += covariance ? kAggregatedCovarianceHeading : kAggregatedCorrelationHeading;
    const auto& counts = m_corrTask->getCoOccurrenceCounts();
    for (std::size_t i = 0; i < matrix.size(); ++i) {
        std::vector<std::vector<long>> countRows;
        if (!replaced && i < counts.size()) countRows.push_back(counts[i]);
        // Reduces one row at a time. The deviations are passed only when there is one for each
        // matrix row, as a list of another length would not line up with the attributes.
        const auto reduced = m_corrReduceTask->aggregate(
            static_cast<long>(i), {matrix[i]}, replaced ? nullptr : &countRows, m_Instances, replaced, covariance,
            deleteClass, deviations.size() == matrix.size() ? &deviations : nullptr);
        if (!reduced) throw std::runtime_error("The correlation matrix could not be reduced");
        matrix[i] = *reduced;
        // Prints the lower triangle with the diagonal; the other half would repeat the same
        // numbers.
        for (std::size_t j = 0; j <= i && j < matrix[i].size(); ++j)
            m_outputString += Utilities::doubleToString(matrix[i][j], 10, 7) + " ";
        m_outputString += "\n";
    }
    m_outputString += "\n";
    m_outputString += kDirectCorrelationHeading;

    const std::size_t m = matrix.size();
    std::vector<std::vector<double>> square(m, std::vector<double>(m, 0.0));
    // Mirrors each value across the diagonal, so an entry at row 2, column 0 is also written to
    // row 0, column 2. The principal components need the full square, while the reduced rows may
    // hold just the lower half.
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t k = 0; k < matrix[j].size() && k < m; ++k) square[j][k] = square[k][j] = matrix[j][k];

    // The direct table correlates the stored values (label indices of nominal attributes), in double.
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(p), std::vector<double>(n));
    for (long a = 0; a < p; ++a)
        for (long i = 0; i < n; ++i) columns[a][i] = master.instance(i)->valueIndex(a);
    for (long k = 0; k < p; ++k) {
        m_outputString += master.attributeIndex(k)->name() + " ";
        for (long j = 0; j <= k; ++j) {
            // Pairs with the class are left out, so the row of the class itself shows its name and
            // no numbers.
            if (k == classIndex || j == classIndex) continue;
            // A column's correlation with itself is 1 by definition and is not computed.
            const double r = j == k ? 1.0 : Utilities::correlation(columns[k], columns[j], n);
            m_outputString += Utilities::doubleToString(r, 10, 7) + " ";
        }
        m_outputString += "\n";
    }
    m_outputString += kEndHeading;

    if (!m_controls.pca) return;
    m_outputString += kPCAHeading;
    auto pcaMatrix = std::make_shared<Matrix>();
    pcaMatrix->matrixFrom2DArray(square);
    PreConstructedPCA pca;
    auto pcaOpts = pcaOptions();
    pca.setOptions(pcaOpts);
    pca.preConstructedPCA(*m_Instances, pcaMatrix, pca.getKeepClassIfSet(), pca.getMatrixIsCovariance());
    // The merged header carries summary attributes next to the real ones. They are removed so that
    // the rows built below have one value for each real attribute.
    const auto stripped = CSVToZoridHeaderReduceTask::stripSummaryAtts(m_Instances);
    if (!stripped) throw std::runtime_error("The header's summary attributes could not be removed");
    pca.setInputFormat(*stripped);
    m_outputString += fmt::sprintf("\n%s\n", pca.toString());
    if (const auto format = pca.getOutputFormat()) m_outputString += fmt::sprintf("\n%s\n", format->toString());
    for (long i = 0; i < n; ++i) {
        pollStop(i, n, "Principal components");
        const auto& row = *master.instance(i);
        // Starts with all values missing, so cells that are missing in the master can simply be
        // skipped.
        std::vector<double> values(static_cast<std::size_t>(stripped->numAttributes()), Instance::MISSING_VALUE);
        for (long a = 0; a < stripped->numAttributes() && a < p; ++a) {
            if (row.isMissing(a)) continue;
            const auto& att = stripped->attributeIndex(a);
            const auto& source = master.attributeIndex(a);
            if (att->isNumeric() && source->isNumeric()) {
                values[a] = row.valueIndex(a);
            } else {
                // The merged header may list its labels in another order than the master, so the
                // value travels as text. If the master has b, a and the header a, b, a stored 0
                // means "b" and becomes 1. A numeric master column facing a nominal one is looked
                // up by its printed number.
                const std::string label =
                    source->isNumeric() ? fmt::format("{}", row.valueIndex(a)) : source->value(static_cast<long>(row.valueIndex(a)));
                const long index = att->indexOfValue(label);
                // A label that the merged header does not know becomes a missing value; the -1
                // must not be stored as an index.
                values[a] = index >= 0 ? static_cast<double>(index) : Instance::MISSING_VALUE;
            }
        }
        auto transformed = Instance::make(1.0, std::move(values));
        transformed->setDataset(stripped.get());
        // Each row is put in and its result taken out before the next one. A row that yields no
        // output prints nothing.
        pca.input(*transformed);
        if (const auto out = pca.output()) m_outputString += fmt::sprintf("\n%s\n", out->toString());
    }
}

// ---- Classification ---------------------------------------------------------------------------------------

namespace {

// Returns an untrained learner on each call, which callers rely on to start from nothing. The loss
// matters for the gradient-descent learner alone; the two Bayes learners ignore it.
std::shared_ptr<AbstractClassifier> makeLearner(const std::string& type, long loss) {
    if (type == kIncrementalClassifier) return std::make_shared<NaiveBayesUpdateable>();
    if (type == kAggregateableBatchClassifier) return std::make_shared<NaiveBayes>();
    auto sgd = std::make_shared<SGD>();
    std::vector<std::string> options{fmt::sprintf("-F %ld", loss)};
    sgd->setOptions(options);
    return sgd;
}

// The losses of the gradient-descent run for the class, or nothing when it has none.
std::optional<std::vector<long>> lossesFor(const AttributeProperties& target) {
    // A class with two labels is trained with losses 0 and 1, a numeric one with 2, 3 and 4. A
    // nominal class with three or more labels, a date or a string gets nothing, and
    // classifyMapReduce then refuses the gradient-descent model.
    if (target.isNominal() && target.numValues() == 2) return std::vector<long>{0, 1};
    if (target.isNumeric() && !target.isDate()) return std::vector<long>{2, 3, 4};
    return std::nullopt;
}

}  // namespace

// Trains the chosen model on the dataset of the last summary run and, if asked, evaluates it by
// folds. All checks on the fields, the data and the type of the class come before the first task
// is created, so a refused run leaves the earlier tasks and text in place.
void BigDataController::classifyMapReduce() {
    platform::UserActionScope action;
    // The sample size and the folds are read whole: one that holds other text ("1,5", "abc" ran with 0) is
    // named and nothing runs.
    if (m_controls.sampling && !platform::fieldIsBlankOrNumber(m_controls.sampleSize, kSampleSizeField)) return;
    if (!platform::fieldIsBlankOrNumber(m_controls.folds, kFoldNumberField)) return;
    if (!platform::fieldIsBlankOrNumber(m_controls.totalFolds, kTotalFoldsField)) return;
    auto& s = state();
    const std::string dependent = m_controls.dependent;
    if (dependent.empty()) {
        platform::alert(kMissingDependentTitle, kMissingDependentText, {kOk});
        platform::clearMessage(kOpeningBigDataFailed);
        return;
    }
    // The master alone is not enough: a header is there only when a summary run got as far as its
    // merge.
    if (!s.masterDataset || !m_Instances) {
        platform::alert(kMissingBigDataModel, kLoadMasterFirst, {kCancel});
        return;
    }
    auto& master = *s.masterDataset;
    const auto target = master.attributeName(dependent);
    if (!target) {
        platform::alert(kMissingDependentTitle, kMissingDependentText, {kOk});
        return;
    }
    m_dependentVariableName = dependent;
    const std::string modelName = m_controls.model;
    // Any name other than the two Bayes models, an empty one included, selects gradient descent.
    if (modelName == kNaiveBayesUpdateable) m_classifierType = kIncrementalClassifier;
    else if (modelName == kNaiveBayes) m_classifierType = kAggregateableBatchClassifier;
    else m_classifierType = kIncrementalRegressor;
    if (m_classifierType != kIncrementalRegressor && !target->isNominal()) {
        platform::alert(kWrongDependentTitle,
                        m_classifierType == kIncrementalClassifier ? kUpdateableNeedsNominal : kBatchNeedsNominal,
                        {kOk});
        platform::clearMessage(kOpeningBigDataFailed);
        return;
    }
    if (m_classifierType == kIncrementalRegressor && !lossesFor(*target)) {
        platform::alert(kSGDErrorTitle, fmt::sprintf(kSGDErrorText, modelName), {kOK});
        return;
    }

    platform::StopScope scope;
    // Kept so that a stopped run can put the text back as it was and leave no half-finished
    // report.
    const std::string before = m_outputString;
    bool failed = false, trained = true;
    // Held in an optional so that it can be ended early, before the closing alerts, which are not
    // outcomes of the training. When a stop leaves the function, its destructor restores the
    // handler.
    std::optional<AlertWatch> watch(std::in_place);
    try {
        const long n = master.numInstances();
        // One seed is drawn per run and cut to 32 bits. The folds of the evaluation depend on the
        // trainer and the evaluator sharing it.
        const auto seed = static_cast<unsigned>(platform::random::nextUInt64() & 0xffffffffu);
        auto options = trainerOptions(n, seed);
        m_ClassifierMapTrainer = std::make_unique<ZoridClassifierMapTask>();
        m_EvaluationMapTask = std::make_unique<ZoridClassifierEvaluationMapTask>();
        m_totalEvaluation.reset();
        m_ClassifierMapTrainer->setOptions(options);
        // Set before the copy and the empty headers are made from the master, so that they carry
        // the same class.
        master.setClassIndex(target->index());
        auto& trainer = *m_ClassifierMapTrainer;
        // One full pass over the master, closed by finalizeTask. The trainer has to be set up
        // again before each pass.
        auto feed = [&](const char* what) {
            for (long i = 0; i < n; ++i) {
                pollStop(i, n, what);
                trainer.processInstance(*master.instance(i));
            }
            trainer.finalizeTask();
        };
        const auto emptyHeader = [&] { return InstancesDataset::createFrom(master, 0); };

        // The trainer's own learner on a full copy first.
        const auto copy = master.copy();
        if (!trainer.setup(*copy)) throw std::runtime_error("The trainer could not be set up");
        for (long i = 0; i < n; ++i) {
            pollStop(i, n, "Batch training");
            trainer.processInstance(*copy->instance(i));
        }
        trainer.finalizeTask();
        m_outputString += fmt::sprintf(kBatchTrained, classifierText(*trainer.getClassifier()));

        if (m_classifierType == kIncrementalClassifier) {
            trainer.setClassifier(makeLearner(m_classifierType, 0));
            trainer.setContinueTrainingUpdateableClassifier(false);
            if (!trainer.setup(*emptyHeader())) throw std::runtime_error("The trainer could not be set up");
            feed("Incremental training");
            m_outputString += fmt::sprintf(kIncrementalTraining, 1L, classifierText(*trainer.getClassifier()));
            // The second pass sets no new learner. With this flag on, the trainer goes on with the
            // model of the first pass, so the second text describes a model that was fed the
            // master's rows twice.
            trainer.setContinueTrainingUpdateableClassifier(true);
            if (!trainer.setup(*emptyHeader())) throw std::runtime_error("The trainer could not be set up");
            feed("Incremental training");
            m_outputString += fmt::sprintf(kIncrementalTraining, 2L, classifierText(*trainer.getClassifier()));
        } else if (m_classifierType == kAggregateableBatchClassifier) {
            trainer.setClassifier(makeLearner(m_classifierType, 0));
            // This stays set on the trainer, so the folds evaluated later are batch-trained as
            // well. A new trainer is made for each run, so it does not reach the next one.
            trainer.setForceBatchLearningForUpdateableClassifiers(true);
            if (!trainer.setup(*emptyHeader())) throw std::runtime_error("The trainer could not be set up");
            feed("Naive Bayes training");
            m_outputString += fmt::sprintf(kNaiveBayesModel, classifierText(*trainer.getClassifier()));
        } else {
            // One fresh learner per loss, so no model starts from the weights of another.
            const std::vector<long> losses = lossesFor(*target).value_or(std::vector<long>{});
            for (const long loss : losses) {
                trainer.setClassifier(makeLearner(m_classifierType, loss));
                trainer.setContinueTrainingUpdateableClassifier(false);
                if (!trainer.setup(*emptyHeader())) throw std::runtime_error("The trainer could not be set up");
                feed("Gradient descent training");
                m_outputString += fmt::sprintf(kSGDWith, kLossNames[loss]);
                m_outputString += kSGDRule;
                // A learner whose training failed (weights that left the finite numbers) has no model: its
                // alert, printed below, is the run's outcome, and no later model or evaluation follows.
                if (trainer.getClassifier()->trainingFailed()) {
                    trained = false;
                    break;
                }
                m_outputString += fmt::sprintf(kSGDModelText, classifierText(*trainer.getClassifier()));
            }
        }
        if (trained && m_controls.aggregate) evaluateFolds(modelName.empty() ? std::string(kSGDModel) : modelName);
        // The folds' question is not an error; anything else a learner or task said is.
        for (const auto& seen : watch->seen()) {
            // Compares with the "title: text" form that AlertWatch builds; a change to that form
            // has to be made in both places, or the notice about the folds would mark the run as
            // failed.
            if (seen == std::string(kFoldsTitle) + ": " + kFoldsText) continue;
            m_outputString += seen + "\n";
            failed = true;
        }
        if (!trained) failed = true;
    } catch (const Stopped&) {
        m_outputString = before;
        platform::clearMessage(kClassificationStopped);
        touch();
        return;
    } catch (const std::exception& e) {
        // The text gathered before the error is kept, and the error's description follows it.
        m_outputString += describe(e);
        failed = true;
    }
    // Ends the watch here, so the closing alerts go straight to the normal handler.
    watch.reset();
    displayOutputAndLog(m_outputString);
    if (failed) {
        platform::clearMessage(kFinishedWithError);
        platform::alert(kRunFailedTitle, kRunFailedText, {kOk});
    } else {
        platform::clearMessage(kFinishedProcessing);
        platform::alert(kFinishedRunTitle, kFinishedRunText, {kCancel, kOk});
    }
}

// Trains and tests one model per fold and adds the results to a total. It relies on the caller
// having set the class on the master and the options on the trainer. Errors are thrown to the
// caller, which adds their text to the report.
void BigDataController::evaluateFolds(const std::string& modelName) {
    auto& master = *state().masterDataset;
    auto& trainer = *m_ClassifierMapTrainer;
    auto& evaluator = *m_EvaluationMapTask;
    const long n = master.numInstances();
    m_outputString += fmt::sprintf(kPerformingAggregation, modelName);
    long folds = trainer.getTotalNumFolds();
    // One fold would leave nothing to train on apart from the rows held out, so 1 and the 0 of an
    // empty box are both replaced by three folds after a notice.
    if (folds <= 1) {
        platform::alert(kFoldsTitle, kFoldsText, {kOk});
        m_outputString += kDefaultIterations;
        folds = 3;
    }
    // The trainer and the evaluator hold out the same fold: both count the folds alike and draw the
    // same shuffle from the trainer's seed.
    trainer.setTotalNumFolds(folds);
    const auto target = master.classAttribute();
    const auto loss = lossesFor(*target);
    // The gradient-descent folds use the last loss of the list: 1 for a class with two labels, 4
    // for a numeric one. The Bayes learners get a 0 or a loss that they ignore.
    const long lastLoss = loss ? loss->back() : 0;
    m_totalEvaluation = std::make_shared<AggregateableEvaluation>();
    for (long i = 0; i < folds; ++i) {
        m_outputString += fmt::sprintf(kProcessingFold, i + 1);
        // A new learner for each fold. One carried over would already have been trained on rows
        // that this fold holds out, and the result would look better than it is.
        trainer.setClassifier(makeLearner(m_classifierType, lastLoss));
        trainer.setContinueTrainingUpdateableClassifier(false);
        // Folds are numbered from 1, so the first pass of the loop, with i at 0, works on fold 1.
        // The evaluator is given the same number below.
        trainer.setFoldNumber(i + 1);
        const auto header = InstancesDataset::createFrom(master, 0);
        if (!trainer.setup(*header)) throw std::runtime_error("The trainer could not be set up");
        for (long r = 0; r < n; ++r) {
            pollStop(r, n, "Fold training");
            trainer.processInstance(*master.instance(r));
        }
        trainer.finalizeTask();

        // Taken after finalizeTask, when the training of this fold is complete.
        evaluator.setClassifier(trainer.getClassifier());
        evaluator.setTotalNumFolds(trainer.getTotalNumFolds());
        evaluator.setFoldNumber(i + 1);
        evaluator.setBatchTrainedIncremental(!trainer.isIncremental());
        // The trainer's seed is passed on here. With another seed the evaluator would shuffle the
        // rows differently and test on some that the model was trained on.
        if (!evaluator.setup(*InstancesDataset::createFrom(master, 0), std::nullopt, -1.0, trainer.seedValue(), 0.67))
            throw std::runtime_error("The evaluator could not be set up");
        for (long r = 0; r < n; ++r) {
            pollStop(r, n, "Fold evaluation");
            evaluator.processInstance(*master.instance(r));
        }
        evaluator.finalizeTask();
        m_outputString += fmt::sprintf(kFoldTraining, i, classifierText(*evaluator.getClassifier()));
        const auto& evaluation = *evaluator.getEvaluation();
        if (i == 0) m_totalEvaluation->aggregate(evaluation);
        m_totalEvaluation->aggregateEval(evaluation);
        m_outputString += fmt::sprintf("%s\n\n", evaluation.toSummaryString());
        m_outputString += fmt::sprintf("%s\n", evaluation.toClassDetailsString());
    }
    m_outputString += fmt::sprintf(kTotalEvaluation, folds);
    m_outputString += fmt::sprintf("%s\n\n", m_totalEvaluation->toSummaryString());
    m_outputString += fmt::sprintf("%s\n", m_totalEvaluation->toClassDetailsString());
}

// ---- Output, variables and saving -------------------------------------------------------------------------

void BigDataController::displayOutputAndLog(const std::string& text) {
    // Adds to what the view already shows. Callers that want a fresh view clear or replace the
    // text first, as clearStats and saveOutput do.
    outputText() += text;
    touch();
    if (m_services.showControls) m_services.showControls();
}

void BigDataController::clearStats() {
    m_outputString.clear();
    outputText().clear();
    touch();
}

// Sorts a copy without regard to case and leaves the field as it is. The sort is stable, so names
// that differ only in case keep their order. The casts to unsigned char are needed because tolower
// is undefined for negative values, which bytes outside ASCII can be.
std::vector<std::string> BigDataController::browserRows() const {
    auto rows = m_keyPathAttributes;
    std::stable_sort(rows.begin(), rows.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    return rows;
}

// Starts from all the master's names each time, so a variable that was the dependent before comes
// back when another is chosen. With b, A, c and the dependent c, the list becomes A, b.
void BigDataController::refreshTable() {
    m_keyPathAttributes = state().masterAttributeNames;
    const auto it = std::find(m_keyPathAttributes.begin(), m_keyPathAttributes.end(), m_controls.dependent);
    if (it != m_keyPathAttributes.end()) m_keyPathAttributes.erase(it);
    // The browser selects all its rows and the list becomes their titles in browser order.
    m_keyPathAttributes = browserRows();
    touch();
}

// The last step before a classification can be started: it opens the browser, the model list and
// the run button.
void BigDataController::selectDependent() {
    refreshTable();
    enable(&BigDataEnabled::pca, true);
    enable(&BigDataEnabled::dependent, true);
    enable(&BigDataEnabled::browser, true);
    enable(&BigDataEnabled::runButton, true);
    enable(&BigDataEnabled::model, true);
    touch();
}

// Adds the chosen text to the view and then saves the whole view, so the file holds what is on
// screen. The first choice keeps the output already shown and adds the data, the second clears the
// view first, and the last adds the save header alone.
void BigDataController::saveOutput() {
    platform::UserActionScope action;
    const int choice = platform::alert(kReadyToSave, kReadyToSaveText,
                                       {kSaveOutputAndData, kSaveDataOnly, kSaveOutputOnly});
    std::optional<std::string> text;
    const auto& master = state().masterDataset;
    if (choice == 0) {
        displayOutputAndLog(kSaveHeader);
        if (master) text = master->toString();
    } else if (choice == 1) {
        outputText() = kSaveHeader;
        touch();
        if (master) text = master->toString();
    } else {
        text = kSaveHeader;
    }
    // Reached without text only when data was asked for and no master has been loaded.
    if (!text) {
        platform::alert(kOpeningDataFailed, kNotTransformed, {kCancel, kOk});
        return;
    }
    displayOutputAndLog(*text);
    // A view holding the save header and nothing else has nothing to save.
    if (outputText().size() < 16 || outputText() == kSaveHeader) {
        platform::alert(kSaveDataError, kOutputEmpty, {kOk});
        return;
    }
    // A host without a save dialog is treated like a dialog that was closed: nothing is written
    // and no alert is shown, but the text added above stays in the view.
    const auto path = m_services.chooseSavePath ? m_services.chooseSavePath() : std::nullopt;
    if (!path) return;
    // Written whole into a temporary file and renamed: an earlier file survives a failed write.
    if (const auto error = platform::writeTextFileAtomically(*path, outputText()))
        platform::alert(kSaveDataError, fmt::sprintf(kNotSaved, *error), {kOk});
    else
        platform::clearMessage(fmt::sprintf(kOutputSaved, *path));
}

void BigDataController::done() {
    if (platform::alert(kDismissTitle, kDismissText, {kOk, kCancel}) != 0) return;
    // The pane lives in the main window: dismissing it resets its options instead of closing the window.
    m_board.restoreDeclared();
    m_outputString.clear();
    outputText().clear();
    m_keyPathAttributes.clear();
    m_dependentVariableName.clear();
    // Without the merged header the pane cannot classify until a new summary has run. The shared
    // master dataset is kept.
    m_Instances.reset();
    awakeFromNib();
}

}  // namespace norvatek
