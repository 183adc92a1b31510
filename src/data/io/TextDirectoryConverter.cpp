/*
 * Turns a folder tree into rows for text classification, with sub-folders as classes and their
 * files as documents. Both ways of reading take the class labels from a header, map each label
 * back to its folder on disk, list the files there and decode each one to UTF-8. getDataSet does
 * this for all files at once, while getNextInstance keeps file lists and a cursor between calls.
 * The kept header, the lists and the cursor depend on the chosen folder and are dropped together
 * by reset, which setSource and setOutputFilename call.
 */
#include "data/io/TextDirectoryConverter.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/text/UnicodeText.h"
#include "data/core/Utilities.h"
#include "platform/Files.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

// Hidden entries and the folder bookkeeping files of some desktops are not documents or classes.
bool isHidden(const std::string& name) {
    return name.starts_with('.') || name.find(".DS_Store") != std::string::npos;
}

// The visible entries of a folder for which `keep` holds, sorted by name; nothing when it cannot be listed.
// A name is decoded as a document's text is (UTF-8, else Latin-1): a folder or file named in a legacy 8-bit
// encoding gives a label or file name that is text, while its bytes still find the entry.
template <typename Keep>
std::vector<TextDirectoryConverter::Entry> visibleEntries(const fs::path& folder, Keep keep) {
    std::vector<TextDirectoryConverter::Entry> entries;
    std::error_code ec;
    // An error while stepping on ends the loop just as the end of the folder does, and the entries
    // gathered so far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string bytes = it->path().filename().string();
        std::error_code kindError;
        // An entry whose kind cannot be determined is left out. Its error is kept apart from ec,
        // so the walk goes on to the next entry.
        if (isHidden(bytes) || !keep(*it, kindError) || kindError) continue;
        std::string name = decodeUtf8OrLatin1(bytes);
        entries.push_back({std::move(bytes), std::move(name)});
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // Different bytes can decode to the same name: E9 alone and the pair C3 A9 both give é.
        // Comparing the bytes then keeps the order fixed, whatever order the system lists the
        // entries in.
        return a.name != b.name ? a.name < b.name : a.bytes < b.bytes;
    });
    return entries;
}

std::vector<TextDirectoryConverter::Entry> documentsIn(const fs::path& folder) {
    return visibleEntries(
        folder, [](const fs::directory_entry& e, std::error_code& ec) { return e.is_regular_file(ec); });
}

std::vector<std::string> namesOf(const std::vector<TextDirectoryConverter::Entry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

// The text of a document's bytes as UTF-8, or why they cannot be read as text (`why` set). UTF-16 with its
// byte-order mark (what text editors save as "Unicode" text, little- or big-endian) and UTF-8 with its mark
// are decoded; other bytes are UTF-8, else Latin-1. A NUL byte outside UTF-16 is binary data (or UTF-16
// without its mark, which cannot be told from it): cut there, the text would lose the rest without a word.
std::string decodeDocument(std::string bytes, const char*& why) {
    why = nullptr;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        // After the two-byte mark every unit takes two bytes, so an odd size means the last unit
        // is cut in half.
        if (bytes.size() % 2 != 0) {
            why = datamsg::kDocumentHalfCharacter;
            return {};
        }
        std::u16string units((bytes.size() - 2) / 2, u'\0');
        for (std::size_t k = 0; k < units.size(); ++k) {
            const auto first = static_cast<unsigned char>(bytes[2 + 2 * k]);
            const auto second = static_cast<unsigned char>(bytes[3 + 2 * k]);
            // The mark gives the byte order: 41 00 after FF FE and 00 41 after FE FF both become
            // 0x0041. The shift binds tighter than the or, and the unsigned bytes keep values from
            // 0x80 up from spreading a sign bit into the other half.
            units[k] = static_cast<char16_t>(little ? first | second << 8 : second | first << 8);
        }
        // Searched in the units, not in the bytes, since each ASCII character in UTF-16 has a zero
        // byte of its own.
        if (units.find(u'\0') != std::u16string::npos) {
            why = datamsg::kDocumentNulByte;
            return {};
        }
        // A file holding just the mark is an accepted empty document, so `why` stays null.
        if (units.empty()) return {};
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        // This call only measures: given no room, ICU reports a buffer overflow and sets the
        // length needed. A lone surrogate gives a different error, which passes over the second
        // call and reaches the check below.
        u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
        std::string text(static_cast<std::size_t>(std::max<int32_t>(length, 0)), '\0');
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // ICU functions return at once when handed a failed status, so the expected overflow
            // is cleared first. The second call fills the string exactly; having no room for a
            // terminator is only a warning, which U_FAILURE does not count.
            status = U_ZERO_ERROR;
            u_strToUTF8(text.data(), length, &length, units.data(), static_cast<int32_t>(units.size()), &status);
        }
        if (U_FAILURE(status)) {
            why = datamsg::kDocumentLoneSurrogate;
            return {};
        }
        return text;
    }
    const bool marked = bytes.starts_with("\xEF\xBB\xBF");
    if (marked) bytes.erase(0, 3);
    if (bytes.find('\0') != std::string::npos) {
        why = datamsg::kDocumentNulByte;
        return {};
    }
    // The mark declares the file to be UTF-8, so bad bytes refuse it here instead of being taken
    // for Latin-1, as they are without a mark.
    if (marked && !platform::isValidUtf8(bytes)) {
        why = datamsg::kDocumentMarkedUtf8;
        return {};
    }
    return decodeUtf8OrLatin1(std::move(bytes));
}

// The file's text; an unreadable file gives an empty text (and a log line), so it still counts as a row. A
// document that cannot be read as text refuses the load, naming the file (ParseError, after the alert).
std::string readDocument(const fs::path& file) {
    auto bytes = platform::readTextFile(file.string());
    if (!bytes) {
        platform::logWarning("Document {} could not be read; it is kept as an empty text", file.string());
        return {};
    }
    const char* why = nullptr;
    std::string text = decodeDocument(std::move(*bytes), why);
    // A refusal is told by `why` and not by an empty text, since an empty document is accepted.
    if (why) {
        platform::alert(datamsg::kCannotOpenTitle,
                        platform::stringWithFormat(datamsg::kDocumentNotText, decodeUtf8OrLatin1(file.string()),
                                                   std::string(why)));
        throw ParseError();
    }
    return text;
}

// The index under a string attribute for the text: added to its values, or, when the attribute keeps only
// the current row's text, made its only value.
double stringIndex(AttributeProperties& attribute, std::string_view text, bool retain) {
    if (retain) return static_cast<double>(attribute.addStringValue(text));
    // The new text replaces the previous one, so an earlier row that also holds index 0 now refers
    // to this text.
    attribute.setStringValue(text);
    return 0.0;
}

}  // namespace

// Sets the path directly and not through setSource, so constructing a loader raises no alert when
// the folder does not exist.
TextDirectoryConverter::TextDirectoryConverter() : m_sourceFile("Documents") {}

std::vector<Option> TextDirectoryConverter::listOptions() const {
    return {
        Option("\tEnables debug output.\n\t(default: off)", "D", 0, "-D <sample size>"),
        Option("\\tStores the filename in an additional attribute.\n\t(default: off)", "F", 0, "-F <seed>"),
        Option("\tThe directory to work on.\n\t(default: current directory)", "dir", 0, "-dir"),
        Option("\tThe character set to use, e.g UTF-8.\n\t(default: use the default character set)",
               "chartset", 1, "-charset <charset name>"),
        Option("\tRetain all string attribute values when reading incrementally.", "R", 0, "-R"),
    };
}

// Each call replaces all five settings: a flag that is absent is switched off, and a missing
// charset becomes blank.
void TextDirectoryConverter::setOptions(std::vector<std::string>& options) {
    setDebug(Utilities::getFlag("D", options));
    setOutputFilename(Utilities::getFlag("F", options));
    setDirectory(Utilities::getOption("dir", options));
    m_charSet.clear();
    if (auto charSet = Utilities::getOption("charset", options); charSet && !charSet->empty())
        m_charSet = std::move(*charSet);
    setRetainStringValues(Utilities::getFlag("R", options));
}

std::vector<std::string> TextDirectoryConverter::getOptions() const {
    std::vector<std::string> options;
    if (getDebug()) options.emplace_back("-D");
    if (getOutputFilename()) options.emplace_back("-F");
    options.push_back("-dir " + m_sourceFile.value_or(""));
    if (!m_charSet.empty()) options.push_back("-charset " + m_charSet);
    if (getRetainStringValues()) options.emplace_back("-R");
    return options;
}

void TextDirectoryConverter::setOutputFilename(bool outputFilename) {
    m_OutputFilename = outputFilename;
    reset();
}

void TextDirectoryConverter::setDirectory(const std::optional<std::string>& directory) {
    setSource(directory && !directory->empty() ? directory : std::nullopt);
}

// The cursor indexes the file lists, and those were built from one header's labels, so the three
// go together. Keeping one of them would pair documents with the classes of another folder.
void TextDirectoryConverter::reset() {
    m_structure.reset();
    m_fileLists.reset();
    m_classCursor = 0;
}

// The reset comes before the location is looked at, so a refused one leaves neither the old folder
// nor anything read from it.
void TextDirectoryConverter::setSource(const std::optional<std::string>& location) {
    reset();
    m_sourceFile.reset();
    if (!location) {
        platform::alert(datamsg::kSourceDataError, datamsg::kSourceDirectoryNull);
        platform::alert(datamsg::kSourceDataError,
                        platform::stringWithFormat(datamsg::kDirectoryNotFound, "(null)"));
        return;
    }
    m_sourceFile = localPathOf(*location);
    if (!m_sourceFile) return;
    std::error_code ec;
    if (!fs::is_directory(*m_sourceFile, ec))
        platform::alert(datamsg::kSourceDataError,
                        platform::stringWithFormat(datamsg::kDirectoryNotFound, *location));
}

bool TextDirectoryConverter::requireDirectory() const {
    if (m_sourceFile) return true;
    platform::alert(datamsg::kSourceDataError, datamsg::kNoDirectorySpecified);
    return false;
}

// Dereferences m_sourceFile without checking it, so requireDirectory must have succeeded first.
// The folder is listed anew on each call.
std::vector<TextDirectoryConverter::Entry> TextDirectoryConverter::classFolders() const {
    return visibleEntries(
        *m_sourceFile, [](const fs::directory_entry& e, std::error_code& ec) { return e.is_directory(ec); });
}

// The result has one path per label in the same order, so position i means class i to the callers.
// A label can differ from the name on disk, as for a folder spelled in Latin-1 bytes, so the
// listing is searched for the bytes that open it.
std::vector<fs::path> TextDirectoryConverter::foldersOf(const std::vector<std::string>& labels) const {
    const std::vector<Entry> folders = classFolders();
    std::vector<fs::path> paths;
    for (const std::string& label : labels) {
        const auto found = std::find_if(folders.begin(), folders.end(),
                                        [&label](const Entry& e) { return e.name == label; });
        // A label without a folder still takes its place in the result; left out, it would shift
        // the classes after it.
        paths.push_back(fs::path(*m_sourceFile) / (found != folders.end() ? found->bytes : label));
    }
    return paths;
}

// The last part of the path names the relation: "/data/news/" loses its final slash and gives
// "news". The root "/" has no last part, so it is kept whole and becomes "_".
std::string TextDirectoryConverter::relationName() const {
    std::string path = *m_sourceFile;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.size() > 1 ? path.rfind('/') : std::string::npos;
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '_');
    return decodeUtf8OrLatin1(std::move(name));
}

// The text is column 0 and the class the last one, so the class sits at 1, or at 2 with the
// filename column between them. The methods that fill rows rely on these positions.
std::shared_ptr<InstancesDataset> TextDirectoryConverter::newHeader(
    const std::vector<std::string>& labels) const {
    AttributeList attributes{AttributeProperties::string("text")};
    if (m_OutputFilename) attributes.push_back(AttributeProperties::string("filename"));
    auto classAttribute = std::make_shared<AttributeProperties>();
    classAttribute->attributeValues("__class__", labels);
    attributes.push_back(std::move(classAttribute));
    auto header = InstancesDataset::create(relationName(), std::move(attributes), 0);
    header->setClassIndex(header->numAttributes() - 1);
    return header;
}

std::shared_ptr<InstancesDataset> TextDirectoryConverter::getStructure() {
    if (!requireDirectory()) return nullptr;
    // The labels are fixed here: a sub-folder added later does not appear until reset, in
    // getDataSet either, which takes its labels from this header.
    if (!m_structure) m_structure = newHeader(namesOf(classFolders()));
    return m_structure;
}

std::shared_ptr<InstancesDataset> TextDirectoryConverter::getDataSet() {
    const auto structure = getStructure();
    if (!structure) return nullptr;
    const std::vector<std::string> labels = *structure->classAttribute()->enumerateValues();
    // A dataset of its own on every call, so that reading twice never doubles the rows.
    auto data = newHeader(labels);
    // Rows hold only indexes into the strings kept by an attribute, so the attributes must be
    // those of the new dataset. Adding to the kept header instead would make it grow with every
    // call.
    AttributeProperties& text = *data->attributeIndex(0);
    AttributeProperties* filename = m_OutputFilename ? data->attributeIndex(1).get() : nullptr;
    const long classIndex = data->classIndex();
    const std::vector<fs::path> folders = foldersOf(labels);
    long count = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const fs::path& folder = folders[i];
        for (const Entry& document : documentsIn(folder)) {
            ++count;
            if (m_Debug)
                platform::logMessage(
                    platform::LogLevel::Info,
                    platform::stringWithFormat("Processing %ld : %@ : %@", count, labels[i], document.name));
            std::vector<double> values(static_cast<std::size_t>(data->numAttributes()));
            values[0] = static_cast<double>(text.addStringValue(
                stringByConvertingHTMLToPlainText(readDocument(folder / document.bytes))));
            // This column holds the bare document name here, while getNextInstance stores the
            // whole path in it.
            if (filename) values[1] = static_cast<double>(filename->addStringValue(document.name));
            // A nominal value is the position of its label, and i walks the labels in header
            // order.
            values[static_cast<std::size_t>(classIndex)] = static_cast<double>(i);
            data->addOwned(Instance::make(1.0, std::move(values)));
        }
    }
    return data;
}

// The file lists are made on the first call from this header's labels and stay in use until reset.
// Later calls need a header with the same labels in the same order, as the class value is a
// position in those lists.
std::shared_ptr<Instance> TextDirectoryConverter::getNextInstance(const InstancesDataset& header) {
    if (!requireDirectory()) return nullptr;
    const auto classAttribute = header.classAttribute();
    if (!classAttribute) return nullptr;
    if (!m_fileLists) {
        m_fileLists.emplace();
        const auto* labels = classAttribute->enumerateValues();
        const std::vector<std::string> names = labels ? *labels : std::vector<std::string>{};
        const std::vector<fs::path> folders = foldersOf(names);
        for (std::size_t i = 0; i < names.size(); ++i)
            m_fileLists->push_back({folders[i], documentsIn(folders[i]), 0});
    }
    auto& lists = *m_fileLists;
    if (lists.empty()) return nullptr;
    m_classCursor %= lists.size();
    const std::size_t start = m_classCursor;
    // Looks for the next class with documents left, going round at most once. With two documents
    // in class A and one in B the calls give A, B, A; the fourth starts at B, passes A, comes back
    // to B and returns nothing.
    while (lists[m_classCursor].usedUp()) {
        m_classCursor = (m_classCursor + 1) % lists.size();
        if (m_classCursor == start) return nullptr;
    }
    ClassDocuments& documents = lists[m_classCursor];
    // The document counts as taken before it is read. If readDocument throws, the cursor has not
    // moved yet, so the next call skips that document and begins with the same class.
    const Entry& document = documents.names[documents.next++];
    const fs::path file = documents.folder / document.bytes;

    // Columns not filled below stay missing, such as a filename column in the caller's header
    // while the option is off.
    std::vector<double> values(static_cast<std::size_t>(header.numAttributes()), Instance::missingValue());
    values[0] = stringIndex(*header.attributeIndex(0), readDocument(file), m_retainStringValues);
    // The path as text: the chosen folder, the class's label and the document's name, each decoded.
    const std::string path = (fs::path(decodeUtf8OrLatin1(*m_sourceFile)) /
                              classAttribute->value(static_cast<long>(m_classCursor)) / document.name)
                                 .string();
    // In a header of just text and class, column 1 is the class, so the path is stored only when
    // there is a further column.
    if (m_OutputFilename && header.numAttributes() > 2)
        values[1] = stringIndex(*header.attributeIndex(1), path, m_retainStringValues);
    // The lists stand in label order, so the cursor is also the class value. It must be read
    // before the cursor moves on below.
    values[static_cast<std::size_t>(header.classIndex())] = static_cast<double>(m_classCursor);
    auto row = Instance::make(1.0, std::move(values));
    // The row belongs to the caller's header, as rows read one by one always do.
    row->setDataset(const_cast<InstancesDataset*>(&header));
    m_classCursor = (m_classCursor + 1) % lists.size();
    return row;
}

std::shared_ptr<Instance> TextDirectoryConverter::getNextInstance() {
    const auto header = getStructure();
    if (!header) return nullptr;
    auto row = getNextInstance(*header);
    // The row shares ownership of the header, so it stays usable after reset drops the loader's
    // own hold on it.
    if (row) row->holdDataset(header);
    return row;
}

std::string TextDirectoryConverter::stringByConvertingHTMLToPlainText(std::string_view text) {
    std::string cleaned(text);
    // Each character is swapped for one blank before the markup goes, so quotes inside tags change
    // too: <a href="x"> reaches the converter as <a href= x >.
    std::replace_if(
        cleaned.begin(), cleaned.end(),
        [](char c) { return c == ',' || c == '"' || c == '\'' || c == '{' || c == '}'; }, ' ');
    return platform::htmlToPlainText(cleaned);
}

}  // namespace norvatek
