/*
 * Reads and writes datasets through loaders and savers chosen by file extension, and splits lines
 * of text into tokens. The constructor fills tables from extension to class name, and the lookup
 * functions use them to have the class registry create a converter. On the reading side a source
 * function sets a loader or a dataset in memory, and m_Incremental then decides whether rows come
 * singly from the loader or from the batch buffer. On the writing side a sink function sets either
 * a saver or a plain destination, which must happen before write is called.
 */
#include "data/io/DataSourcesConverters.h"
#include "platform/TextLines.h"

#include "data/core/DataClasses.h"
#include "data/Messages.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/ClassRegistry.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // may hold for bytes above 127.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isSeparator(char c) {
    return c == ',' || c == ';' || c == '\t';
}

bool isSkipped(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
    return platform::trimWhiteSpace(text);
}

// Blanks inside a name stay, while those around it and empty entries go: "A, B;;C" gives A, B and
// C.
std::vector<std::string> splitClassList(std::string_view list) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (isSeparator(list[i]) || isSkipped(list[i]))) ++i;
        const std::size_t start = i;
        while (i < list.size() && !isSeparator(list[i])) ++i;
        const std::string_view name = trimmed(list.substr(start, i - start));
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

// The extensions a registered converter class reports, or nothing when the name is not a converter.
std::optional<std::vector<std::string>> extensionsOf(const std::string& className) {
    // The extensions are known only to a converter object, so one is created just to be asked. A
    // class that is neither kind of converter gives nothing, as does one whose creation throws.
    try {
        const auto object = platform::ClassRegistry::create(className);
        if (const auto loader = std::dynamic_pointer_cast<AbstractFileLoader>(object))
            return loader->getFileExtensions();
        if (const auto saver = std::dynamic_pointer_cast<FileSourceConverter>(object))
            return saver->getFileExtensions();
    } catch (const std::exception&) {
        // A converter that cannot be made is left out of the table.
    }
    return std::nullopt;
}

void ensureConvertersRegistered() {
    // The initialiser of a function-level static runs once, even with several threads, so later
    // constructions do not register the classes again.
    static const bool registered = [] {
        registerDataClasses();
        return true;
    }();
    (void)registered;
}

}  // namespace

DataSourcesConverters::DataSourcesConverters() {
    // Registration has to come first, since building the tables creates the converters by name.
    ensureConvertersRegistered();
    m_FileLoaders = getFileConverters(CORE_FILE_LOADERS, {"FileSourcedConverter"});
    m_URLFileLoaders = getFileConverters(CORE_FILE_LOADERS, {"URLSourcedLoader"});
    m_FileSavers = getFileConverters(CORE_FILE_SAVERS, {"FileSourcedConverter"});
}

// ---- Source ------------------------------------------------------------------------------------------

bool DataSourcesConverters::isZorid(std::string_view name) {
    const std::string lower = lowerAscii(name);
    return lower.ends_with(FILE_EXTENSION) || lower.ends_with(FILE_EXTENSION_COMPRESSED);
}

void DataSourcesConverters::dataSource(const std::string& location) {
    const auto path = localPathOf(location);
    if (!path) return;
    // With an error code, exists does not throw; a path that cannot be examined counts as not
    // found. Both early returns leave the previous source in place.
    std::error_code ec;
    if (!fs::exists(*path, ec)) {
        platform::alert(datamsg::kInstanceError,
                        platform::stringWithFormat(datamsg::kFileNotFoundAtLocation, location));
        return;
    }
    m_File = *path;
    if (isZorid(*path)) {
        m_Loader = std::make_shared<ZoridLoader>();
    } else {
        m_Loader = getLoaderForFile(*path);
        if (!m_Loader)
            platform::alert(datamsg::kInstanceError,
                            platform::stringWithFormat(datamsg::kNoSuitableConverter, location));
    }
    // File, loader and mode must all be set before reset, which hands the file to the loader and,
    // in incremental mode, leaves the batch buffer empty instead of loading the whole dataset.
    m_Incremental = true;
    reset();
}

// The dataset is shared with the caller, not copied. With no loader set, the buffer itself is the
// source.
void DataSourcesConverters::dataSourceInstances(std::shared_ptr<InstancesDataset> dataset) {
    m_BatchBuffer = std::move(dataset);
    m_Loader.reset();
    m_File.reset();
    m_Incremental = false;
}

void DataSourcesConverters::dataSourceLoader(std::shared_ptr<AbstractFileLoader> loader) {
    m_BatchBuffer.reset();
    m_Loader = std::move(loader);
    m_File.reset();
    // The mode is switched before initBatchBuffer, which would otherwise clear the buffer rather
    // than fill it from the loader.
    m_Incremental = false;
    initBatchBuffer();
}

void DataSourcesConverters::dataSourceStream(const std::string& location) {
    m_BatchBuffer.reset();
    m_File.reset();
    auto loader = std::make_shared<ZoridLoader>();
    m_Loader = loader;
    // The source is set before initBatchBuffer because that call may already ask the loader for
    // its dataset. The loader is the same whatever the location's extension.
    loader->setSource(location);
    initBatchBuffer();
}

void DataSourcesConverters::initBatchBuffer() {
    if (m_Incremental || !m_Loader)
        m_BatchBuffer.reset();
    else
        m_BatchBuffer = m_Loader->getDataSet();
}

// Goes back to the first row: the loader is given its file again, or is reset when there is no
// file, and the row read ahead is dropped.
void DataSourcesConverters::reset() {
    if (m_File && m_Loader)
        m_Loader->setFile(*m_File);
    else if (m_Loader)
        m_Loader->reset();
    m_BatchCounter = 0;
    m_IncrementalBuffer.reset();
    // Without a loader the buffer is kept, as it holds the only copy of the source that this
    // object has.
    if (m_Loader) m_BatchBuffer = m_Incremental ? nullptr : m_Loader->getDataSet();
}

// ---- Reading -----------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> DataSourcesConverters::getDataSet() {
    // Rewinding first gives the whole dataset even after some rows have been taken with
    // nextElement.
    reset();
    return m_Loader ? m_Loader->getDataSet() : m_BatchBuffer;
}

std::shared_ptr<InstancesDataset> DataSourcesConverters::getDataSet(long classIndex) {
    auto dataset = getDataSet();
    // For a source held in memory this is the caller's own dataset, so its class index changes
    // too.
    if (dataset) dataset->setClassIndex(classIndex);
    return dataset;
}

std::shared_ptr<InstancesDataset> DataSourcesConverters::getStructure() {
    if (m_Loader) return m_Loader->getStructure();
    return m_BatchBuffer ? InstancesDataset::createFrom(*m_BatchBuffer, 0) : nullptr;
}

std::shared_ptr<InstancesDataset> DataSourcesConverters::getStructure(long classIndex) {
    auto structure = getStructure();
    if (structure) structure->setClassIndex(classIndex);
    return structure;
}

bool DataSourcesConverters::hasMoreElements() {
    if (m_Incremental) {
        if (m_IncrementalBuffer) return true;
        if (!m_Loader) return false;
        // Finding out whether a row is left means reading it. It is held in m_IncrementalBuffer,
        // so repeated calls do not skip rows and nextElement hands it out first.
        m_IncrementalBuffer = m_Loader->getNextInstance();
        return m_IncrementalBuffer != nullptr;
    }
    return m_BatchBuffer && m_BatchCounter < m_BatchBuffer->numInstances();
}

std::shared_ptr<Instance> DataSourcesConverters::nextElement() {
    if (m_Incremental) {
        // The exchange empties the buffer, so the row read ahead is delivered once. Calling
        // hasMoreElements beforehand is not required.
        if (m_IncrementalBuffer) return std::exchange(m_IncrementalBuffer, nullptr);
        return m_Loader ? m_Loader->getNextInstance() : nullptr;
    }
    if (!m_BatchBuffer || m_BatchCounter >= m_BatchBuffer->numInstances()) return nullptr;
    // With three rows the counter yields indices 0, 1 and 2; at 3 the test above returns null
    // until reset sets it back to 0.
    return m_BatchBuffer->instance(m_BatchCounter++);
}

std::shared_ptr<Instance> DataSourcesConverters::nextElement(InstancesDataset& header) {
    std::shared_ptr<Instance> row;
    if (m_Incremental) {
        if (m_IncrementalBuffer)
            row = std::exchange(m_IncrementalBuffer, nullptr);
        else if (m_Loader)
            row = m_Loader->getNextInstance(header);
    } else {
        row = nextElement();
    }
    // A row read ahead by hasMoreElements was fetched without this header, so the header is
    // attached here whichever way the row came.
    if (row) row->setDataset(&header);
    return row;
}

std::shared_ptr<InstancesDataset> DataSourcesConverters::read(const std::string& location) {
    DataSourcesConverters source;
    source.dataSource(location);
    return source.getDataSet();
}

std::shared_ptr<InstancesDataset> DataSourcesConverters::readStream(const std::string& location) {
    DataSourcesConverters source;
    source.dataSourceStream(location);
    return source.getDataSet();
}

// ---- Sink --------------------------------------------------------------------------------------------

void DataSourcesConverters::dataSink(const std::string& location) {
    // write prefers a saver over a stream destination, and the sink functions clear whichever of
    // the two they do not set.
    m_Stream.reset();
    if (isZorid(location)) {
        m_Saver = std::make_shared<ZoridSaver>();
    } else {
        m_Saver = getSaverForFile(location);
        if (!m_Saver) {
            // Nothing could be written there: say so now rather than let the save look done.
            platform::alert(datamsg::kDataSaveError,
                            platform::stringWithFormat(datamsg::kNoSuitableConverter, location));
            // Neither saver nor stream is set at this point, so a following write returns false.
            return;
        }
    }
    m_Saver->setFile(location);
}

void DataSourcesConverters::dataSinkSaver(std::shared_ptr<AbstractFileSaver> saver) {
    m_Saver = std::move(saver);
    m_Stream.reset();
}

// The location is only remembered; write later stores the dataset's own text form there without a
// saver, whatever the extension.
void DataSourcesConverters::dataSinkStream(const std::string& location) {
    m_Saver.reset();
    m_Stream = location;
}

bool DataSourcesConverters::write(const std::shared_ptr<InstancesDataset>& dataset) {
    if (m_Saver) {
        // The saver reports its own failures (no dataset, no destination, an incomplete write).
        const bool hasDestination = m_Saver->retrieveFile().has_value() && m_Saver->getWriter();
        m_Saver->setInstances(dataset);
        m_Saver->writeBatch();
        // Success needs a dataset, a destination that was present before the save began, and a
        // file the saver reports as committed.
        return dataset && hasDestination && m_Saver->lastFileCommitted();
    }
    if (!m_Stream || !dataset) return false;
    const auto path = localPathOf(*m_Stream);
    if (!path) return false;
    // The text goes to a temporary file beside the destination, which is replaced only when complete.
    bool inPlace = false;
    // A returned value is the reason for the failure, and inPlace selects which message is shown.
    // In both cases the caller gets false.
    if (const auto failure = platform::writeTextFileAtomically(*path, dataset->toString(), &inPlace)) {
        platform::alert(datamsg::kDataSaveError,
                        inPlace ? platform::stringWithFormat(datamsg::kWrittenNotFlushed, *path, *failure)
                                : platform::stringWithFormat(datamsg::kWriteFailedBecause, *path, *failure));
        return false;
    }
    return true;
}

bool DataSourcesConverters::write(const std::string& location,
                                  const std::shared_ptr<InstancesDataset>& dataset) {
    dataSink(location);
    // dataSink has already alerted the user when no saver fits, so this only reports the failure
    // to the caller.
    if (!m_Saver) return false;
    return write(dataset);
}

bool DataSourcesConverters::writeSaver(std::shared_ptr<AbstractFileSaver> saver,
                                       const std::shared_ptr<InstancesDataset>& dataset) {
    dataSinkSaver(std::move(saver));
    return write(dataset);
}

bool DataSourcesConverters::writeStream(const std::string& location,
                                        const std::shared_ptr<InstancesDataset>& dataset) {
    dataSinkStream(location);
    return write(dataset);
}

// ---- Registry ----------------------------------------------------------------------------------------

DataSourcesConverters::ConverterTable DataSourcesConverters::getFileConverters(
    std::string_view classList, const std::vector<std::string>& intf) {
    return getFileConvertersArray(splitClassList(classList), intf);
}

DataSourcesConverters::ConverterTable DataSourcesConverters::getFileConvertersArray(
    const std::vector<std::string>& classNames, const std::vector<std::string>& /*intf*/) {
    ConverterTable table;
    // List order matters: when two classes report the same extension, the later one replaces the
    // earlier. Names that give no extensions are passed over.
    for (const auto& name : classNames) {
        const auto extensions = extensionsOf(name);
        if (!extensions) continue;
        // Keys are kept in lower case: file names are matched whatever their letter case.
        for (const auto& extension : *extensions) table[lowerAscii(extension)] = name;
    }
    return table;
}

std::vector<std::string> DataSourcesConverters::getConverters(const ConverterTable& table) {
    // A class appears in the table once per extension; the set reduces that to one entry and
    // returns the names in sorted order.
    std::set<std::string> names;
    for (const auto& [extension, name] : table) names.insert(name);
    return {names.begin(), names.end()};
}

std::shared_ptr<platform::Object> DataSourcesConverters::getConverterForFile(std::string_view fileName,
                                                                             const ConverterTable& table) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    const std::string extension = lowerAscii(fileName.substr(dot));
    auto converter = getConverterForExtension(extension, table);
    // A ".gz" ending without an entry of its own is tried again with the extension before it:
    // "data.csv.gz" is looked up as ".gz", then as ".csv.gz". "data.gz" has no inner dot and gives
    // null.
    if (converter || extension != ".gz") return converter;
    const std::size_t inner = fileName.substr(0, dot).rfind('.');
    if (inner == std::string_view::npos) return nullptr;
    return getConverterForExtension(lowerAscii(fileName.substr(inner)), table);
}

std::shared_ptr<platform::Object> DataSourcesConverters::getConverterForExtension(
    std::string_view extension, const ConverterTable& table) {
    // The keys are in lower case, and the lookups by extension pass on their caller's spelling, so
    // it is lowered here as well.
    const auto it = table.find(lowerAscii(extension));
    if (it == table.end()) return nullptr;
    try {
        return platform::ClassRegistry::create(it->second);
    } catch (const std::exception& failure) {
        // Here a failed creation is shown to the user, as a converter was actually wanted;
        // extensionsOf stays quiet while the tables are built.
        platform::alert(datamsg::kErrorTitle, failure.what());
        return nullptr;
    }
}

bool DataSourcesConverters::isCoreFileLoader(std::string_view className) {
    // Whole names are compared, with letter case, so a name that is merely part of a listed one
    // does not match.
    const auto names = splitClassList(CORE_FILE_LOADERS);
    return std::find(names.begin(), names.end(), className) != names.end();
}

bool DataSourcesConverters::isCoreFileSaver(std::string_view className) {
    const auto names = splitClassList(CORE_FILE_SAVERS);
    return std::find(names.begin(), names.end(), className) != names.end();
}

std::shared_ptr<AbstractFileLoader> DataSourcesConverters::getLoaderForFile(std::string_view fileName) const {
    // The cast passes null through and also gives null for an object of another type, so one null
    // answer covers a missing or unknown extension, a failed creation and a wrong kind of
    // converter.
    return std::dynamic_pointer_cast<AbstractFileLoader>(getConverterForFile(fileName, m_FileLoaders));
}

std::shared_ptr<AbstractFileLoader> DataSourcesConverters::getURLLoaderForFile(
    std::string_view fileName) const {
    return std::dynamic_pointer_cast<AbstractFileLoader>(getConverterForFile(fileName, m_URLFileLoaders));
}

std::shared_ptr<AbstractFileSaver> DataSourcesConverters::getSaverForFile(std::string_view fileName) const {
    return std::dynamic_pointer_cast<AbstractFileSaver>(getConverterForFile(fileName, m_FileSavers));
}

std::shared_ptr<AbstractFileLoader> DataSourcesConverters::getLoaderForExtension(
    std::string_view extension) const {
    return std::dynamic_pointer_cast<AbstractFileLoader>(getConverterForExtension(extension, m_FileLoaders));
}

std::shared_ptr<AbstractFileLoader> DataSourcesConverters::getURLLoaderForExtension(
    std::string_view extension) const {
    return std::dynamic_pointer_cast<AbstractFileLoader>(
        getConverterForExtension(extension, m_URLFileLoaders));
}

std::shared_ptr<AbstractFileSaver> DataSourcesConverters::getSaverForExtension(
    std::string_view extension) const {
    return std::dynamic_pointer_cast<AbstractFileSaver>(getConverterForExtension(extension, m_FileSavers));
}

// ---- Line tokenizer ------------------------------------------------------------------------------------
// Blanks and line ends are skipped before each read; a tab is a separator, not a blank.

void DataSourcesConverters::getFirstToken(LineScanner& scanner) {
    const std::string_view s = scanner.text;
    // A reference, so the progress made here is where the next getToken call starts.
    std::size_t& i = scanner.pos;
    while (i < s.size() && isSkipped(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isSeparator(s[i])) ++i;
    const std::string_view token = trimmed(s.substr(start, i - start));
    // When the line starts with a separator there is no word and firstToken keeps its earlier
    // value, so TT_WORD has to be checked first.
    TT_WORD = !token.empty();
    if (TT_WORD) firstToken = token;
    // The end is reported here only if nothing but blanks is left. For "a b , 1" the token is "a
    // b" and the position moves on to "1".
    std::size_t rest = i;
    while (rest < s.size() && isSkipped(s[rest])) ++rest;
    if (rest >= s.size()) {
        i = rest;
        TT_EOL = true;
        return;
    }
    while (i < s.size() && (isSeparator(s[i]) || isSkipped(s[i]))) ++i;
}

void DataSourcesConverters::getToken(LineScanner& scanner) {
    const std::string_view s = scanner.text;
    std::size_t& i = scanner.pos;
    while (i < s.size() && isSkipped(s[i])) ++i;
    if (i >= s.size()) {
        TT_EOL = true;
        return;
    }
    const std::size_t start = i;
    while (i < s.size() && !isSeparator(s[i])) ++i;
    const std::string_view raw = s.substr(start, i - start);
    // Trimming first means that a line end after the last value does not count; only one inside
    // the token ends the call here.
    if (trimmed(raw).find_first_of("\n\r") != std::string_view::npos) return;
    // An empty token means the position stands on a separator, and the whole run is returned in
    // TT_TYPE. For ",,5" the first call gives ",,", the second puts "5" in firstToken.
    if (raw.empty()) {
        const std::size_t runStart = i;
        while (i < s.size() && isSeparator(s[i])) ++i;
        TT_TYPE = std::string(s.substr(runStart, i - runStart));
        TT_WORD = false;
        return;
    }
    TT_WORD = true;
    // A question mark is both a word and a type of its own; for other words TT_TYPE keeps its
    // earlier value.
    if (raw == "?") TT_TYPE = "?";
    firstToken = raw;
    while (i < s.size() && isSeparator(s[i])) ++i;
}

}  // namespace norvatek
