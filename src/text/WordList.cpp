/*
 * Holds lists of words or idioms and moves them between built-in tables, text files, archives and
 * memory. Entries are kept twice, as a sequence that has order and duplicates and as an index of
 * counts that answers membership, and changes to one must be matched in the other. Reading runs
 * from location to path to checked bytes to lines, and the old entries are dropped only at the
 * last step. Saving to a file goes through a sorted snapshot, while the archive keeps the stored
 * order.
 */
#include "text/WordList.h"

#include "data/io/FieldScanner.h"
#include "data/io/Loader.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"
#include "text/Messages.h"
#include "text/TextUnits.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace norvatek {
namespace {

// Covers line feed, vertical tab, form feed and carriage return as one range, then next line and
// the Unicode line and paragraph separators.
bool isLineBreak(char16_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isValidUtf8(std::string_view bytes) {
    int32_t i = 0;
    const auto length = static_cast<int32_t>(bytes.size());
    while (i < length) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it reads and sets c negative when that sequence is
        // ill-formed.
        U8_NEXT(bytes.data(), i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// Compares under Unicode case folding, so "Apple" and "apple" count as equal and a stable sort
// leaves them in the order they had.
bool lessIgnoringCase(const std::u16string& a, const std::u16string& b) {
    UErrorCode status = U_ZERO_ERROR;
    return u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                            U_FOLD_CASE_DEFAULT, &status) < 0;
}

// A location with no local path gives an empty string, on which read and write return without
// doing anything.
std::string pathOf(std::string_view location) {
    const auto path = localPathOf(std::string(location));
    return path.value_or(std::string());
}

// Splits at line feeds only and trims nothing, unlike readURL; an empty line in the middle becomes
// an empty entry. Both "a\nb" and "a\nb\n" give the two entries "a" and "b", since a remainder is
// added only when it has units.
std::vector<std::u16string> splitLines(const char* text) {
    std::vector<std::u16string> entries;
    const std::u16string units = toUnits(text);
    std::size_t start = 0;
    for (std::size_t i = units.find(u'\n'); i != std::u16string::npos; i = units.find(u'\n', start)) {
        entries.push_back(units.substr(start, i - start));
        start = i + 1;
    }
    if (start < units.size()) entries.push_back(units.substr(start));
    return entries;
}

}  // namespace

extern const char* const kBuiltIn_stopwords;
extern const char* const kBuiltIn_poswords;
extern const char* const kBuiltIn_negwords;
extern const char* const kBuiltIn_posidioms;
extern const char* const kBuiltIn_negidioms;

const std::vector<std::u16string>& WordList::builtInEntries(WordListKind kind) {
    // Each list is split when it is first asked for: a learner's stop list alone does not split the
    // thousands of opinion words.
    switch (kind) {
        case WordListKind::StopWords: break;
        case WordListKind::PosWords: {
            static const std::vector<std::u16string> pos = splitLines(kBuiltIn_poswords);
            return pos;
        }
        case WordListKind::NegWords: {
            static const std::vector<std::u16string> neg = splitLines(kBuiltIn_negwords);
            return neg;
        }
        case WordListKind::PosIdioms: {
            static const std::vector<std::u16string> posIdioms = splitLines(kBuiltIn_posidioms);
            return posIdioms;
        }
        case WordListKind::NegIdioms: {
            static const std::vector<std::u16string> negIdioms = splitLines(kBuiltIn_negidioms);
            return negIdioms;
        }
    }
    // StopWords leaves the switch to arrive here, as would a value outside the enumeration, so
    // each path returns a list that lives as long as the program.
    static const std::vector<std::u16string> stop = splitLines(kBuiltIn_stopwords);
    return stop;
}

void WordList::fill() {
    // setEntries takes its argument by value, so the shared table is copied and the moves inside
    // leave it whole.
    setEntries(builtInEntries(m_kind));
}

// The list starts empty; entries come only with a later fill, read, add or decode.
WordList::WordList(WordListKind kind) : m_kind(kind) {}

std::string WordList::className() const {
    switch (m_kind) {
        case WordListKind::StopWords: return "StopWords";
        case WordListKind::PosWords: return "PosWords";
        case WordListKind::NegWords: return "NegWords";
        case WordListKind::PosIdioms: return "PosIdioms";
        case WordListKind::NegIdioms: return "NegIdioms";
    }
    return "StopWords";
}

// Three of these keys differ from className in their capitals, so the two are not interchangeable.
// Encoding and decoding both use this key, and changing it would cut existing archives off from
// their entries.
std::string WordList::archiveKey() const {
    switch (m_kind) {
        case WordListKind::StopWords: return "Stopwords";
        case WordListKind::PosWords: return "Poswords";
        case WordListKind::NegWords: return "Negwords";
        case WordListKind::PosIdioms: return "PosIdioms";
        case WordListKind::NegIdioms: return "NegIdioms";
    }
    return "Stopwords";
}

void WordList::append(std::u16string entry) {
    // Counted before the move below, which may leave the string empty.
    ++m_index[entry];
    m_entries.push_back(std::move(entry));
}

void WordList::setEntries(std::vector<std::u16string> entries) {
    clear();
    m_entries.reserve(entries.size());
    for (auto& e : entries) append(std::move(e));
}

void WordList::clear() {
    m_entries.clear();
    m_index.clear();
}

// Only the blank test looks at the trimmed text; the entry itself keeps its outer spaces. The sort
// covers the whole list, so the first add after fill also gives up the table order.
void WordList::add(std::string_view s) {
    std::u16string entry = toUnits(s);
    if (trimUnits(entry, whitespaceAndNewlineSet()).empty()) return;
    append(std::move(entry));
    std::stable_sort(m_entries.begin(), m_entries.end(), lessIgnoringCase);
}

bool WordList::remove(std::string_view s) {
    const auto hit = m_index.find(toUnits(s));
    if (hit == m_index.end()) return false;
    // The sequence is cleaned first because hit->first lives in the index node that the next line
    // destroys.
    std::erase(m_entries, hit->first);
    m_index.erase(hit);
    return true;
}

bool WordList::is(std::string_view s) const {
    return isUnits(toUnits(s));
}

bool WordList::isUnits(std::u16string_view s) const {
    // The probe is lower-cased but the entries are not, so "The" matches an entry stored as "the".
    // An empty list answers without the cost of converting.
    return !m_index.empty() && m_index.contains(lowerCaseUnits(s));
}

std::vector<std::string> WordList::elements() const {
    std::vector<std::u16string> sorted = m_entries;
    // Sorts a copy by code unit, which differs from the order add makes: "Zoo" comes before
    // "apple" here and after it there.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> out;
    out.reserve(sorted.size());
    for (const auto& e : sorted) out.push_back(fromUnits(e));
    return out;
}

void WordList::read(std::string_view location) {
    const std::string path = pathOf(location);
    if (!path.empty()) readFile(path);
}

void WordList::readFile(const std::string& path) {
    std::error_code ec;
    std::ifstream in;
    // Folders are turned away before opening, since some platforms let a folder be opened as a
    // stream. The error_code overload reports a failed query as false instead of throwing.
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open() || !in) {
        throw WordListError(platform::stringWithFormat(
            textmsg::kWordListUnreadable, path,
            std::filesystem::exists(path, ec) ? "it is no readable file" : "there is no such file"));
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    // This check has to precede readURL, which begins by clearing the list; thrown here, the error
    // leaves the entries as they were.
    if (!isValidUtf8(text)) throw WordListError(platform::stringWithFormat(textmsg::kWordListNotUtf8, path));
    readURL(text);
}

void WordList::readURL(std::string_view text) {
    clear();
    // The mark some editors write before the text is no part of the first entry.
    const std::u16string units = toUnits(withoutByteOrderMark(text));
    std::size_t start = 0;
    // The loop runs one step past the last unit so that a final line without a break is closed
    // too. In "a\r\nb" the carriage return at 1 ends "a", the line feed at 2 ends an empty line
    // that is skipped, and the step at 4 ends "b".
    for (std::size_t i = 0; i <= units.size(); ++i) {
        if (i < units.size() && !isLineBreak(units[i])) continue;
        const auto line = trimUnits(std::u16string_view(units).substr(start, i - start), whitespaceAndNewlineSet());
        // Tested after trimming, so an indented "#" also starts a comment.
        if (!line.empty() && line.front() != u'#') append(std::u16string(line));
        start = i + 1;
    }
}

void WordList::write(std::string_view location) const {
    const std::string path = pathOf(location);
    if (!path.empty()) writeFile(path);
}

void WordList::writeFile(const std::string& path) const {
    std::string text;
    writeURL(text);
    // Whole or not at all: a failed save (a full disk among the causes) leaves the earlier file as it was.
    if (const auto failure = platform::writeTextFileAtomically(path, text))
        throw WordListError(platform::stringWithFormat(textmsg::kWordListUnwritable, path, *failure));
}

void WordList::writeURL(std::string& text) const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    writeURL(text, std::chrono::duration<double>(now).count());
}

void WordList::writeURL(std::string& text, double secondsSince1970) const {
    const platform::DateFormatter format("yyyy-MM-dd HH:mm:ss Z");
    // The leading "#" makes readURL pass over this line when the file is read back.
    text += platform::stringWithFormat("# generated %@\n", format.format(secondsSince1970));
    for (const auto& entry : elements()) text += entry + "\n";
}

std::string WordList::toString() const {
    std::string out;
    bool first = true;
    for (const auto& entry : elements()) {
        if (!first) out += ',';
        first = false;
        out += entry + "\n";
    }
    return out;
}

// Writes the stored order with its duplicates, so a decoded list has the same sequence, which a
// saved text file does not promise.
void WordList::encodeWithCoder(platform::KeyedArchiver& coder) const {
    std::vector<std::string> entries;
    entries.reserve(m_entries.size());
    for (const auto& e : m_entries) entries.push_back(fromUnits(e));
    coder.encodeStrings(entries, archiveKey());
}

void WordList::initWithCoder(platform::KeyedUnarchiver& coder) {
    std::vector<std::u16string> entries;
    for (const auto& e : coder.decodeStrings(archiveKey())) entries.push_back(toUnits(e));
    // Going through setEntries replaces the old entries and rebuilds the index. The kind is not
    // archived: the object must already have the right one, as it selects the key.
    setEntries(std::move(entries));
}

}  // namespace norvatek
