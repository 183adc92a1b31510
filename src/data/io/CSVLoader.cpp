#include "data/io/CSVLoader.h"

#include "data/io/FieldScanner.h"
#include "data/io/RowBlocks.h"
#include "data/io/RowReadProgress.h"
#include "data/io/TextBytes.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/text/NumberText.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Memory.h"
#include "platform/ParallelFor.h"
#include "platform/ShortDecimal.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norvatek {
namespace {

// ---- Columns ---------------------------------------------------------------------------------------

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Eight bytes as one word, the first byte the lowest whatever the machine's byte order.
std::uint64_t loadBytes8(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

std::uint64_t mixWord(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 29);
}

// The masks that keep the first n (0 to 16) bytes of two words read from a text's start.
struct ShortMasks {
    std::array<std::uint64_t, 17> first{}, second{};
    constexpr ShortMasks() {
        for (std::size_t n = 0; n <= 16; ++n) {
            first[n] = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
            second[n] = n <= 8 ? 0 : n >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (n - 8))) - 1;
        }
    }
};
constexpr ShortMasks kShortMasks;

// A text of at most sixteen bytes as two words and its length: two such texts are the same text exactly
// when these are the same.
struct ShortText {
    std::uint64_t first = 0, second = 0;
    std::uint32_t length = 0;
    bool operator==(const ShortText& other) const {
        return ((first ^ other.first) | (second ^ other.second) | (length ^ other.length)) == 0;
    }
};

// Reads the text's two words straight from its bytes when sixteen bytes from its start may be read (it
// lies in a larger text), else through a copy.
ShortText shortText(std::string_view text, bool roomAfter) {
    const std::size_t n = text.size();
    const char* at = text.data();
    char copy[16] = {};
    if (!roomAfter) {
        std::memcpy(copy, text.data(), n);
        at = copy;
    }
    return {loadBytes8(at) & kShortMasks.first[n], loadBytes8(at + 8) & kShortMasks.second[n],
            static_cast<std::uint32_t>(n)};
}

std::uint64_t shortHash(const ShortText& text) {
    return mixWord(mixWord(text.length * 0xC2B2AE3D27D4EB4FULL, text.first), text.second);
}

// A hash of a longer text, eight bytes at a time, the last eight overlapping those before.
std::uint64_t longHash(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = n * 0xC2B2AE3D27D4EB4FULL;
    for (; n > 8; p += 8, n -= 8) h = mixWord(h, loadBytes8(p));
    return mixWord(h, loadBytes8(p + n - 8));
}

// The distinct texts of a column in order of first appearance, each found again by its number: labels
// are looked up for every field they stand in. The text of the column's last label is tried first (labels
// often stand in runs); then an open table whose size is a power of two, so that finding a slot takes no
// division. A text of at most sixteen bytes is hashed and compared as two words, read straight from the
// file's bytes where it lies among them, and a slot holds those words: a look-up reads one slot of 32
// bytes and no label.
class LabelTable {
public:
    const std::vector<std::string>& labels() const { return m_labels; }
    std::vector<std::string>& labels() { return m_labels; }
    std::size_t size() const { return m_labels.size(); }

    // `roomAfter`: sixteen bytes from the text's start may be read.
    int32_t intern(std::string_view text, bool roomAfter = false) {
        if (text.size() > 16) return internLong(text);
        const ShortText words = shortText(text, roomAfter);
        if (m_last >= 0 && words == m_lastText) return m_last;
        if (m_slots.empty()) reset(16);
        for (std::size_t k = static_cast<std::size_t>(shortHash(words)) & m_mask;; k = (k + 1) & m_mask) {
            const Slot& slot = m_slots[k];
            if (slot.index < 0) break;
            if (slot.text == words) {
                m_lastText = words;
                return m_last = slot.index;
            }
        }
        m_lastText = words;
        return m_last = add(text, words);
    }

private:
    // A short text's words, or a longer one's hash and length.
    struct Slot {
        ShortText text;
        int32_t index = -1;
    };
    static std::uint64_t hashOf(const ShortText& text) { return text.length > 16 ? text.first : shortHash(text); }
    void reset(std::size_t size) {
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
    }
    int32_t internLong(std::string_view text) {
        if (m_slots.empty()) reset(16);
        ShortText key;
        key.first = longHash(text);
        key.length = static_cast<std::uint32_t>(text.size());
        for (std::size_t k = static_cast<std::size_t>(key.first) & m_mask;; k = (k + 1) & m_mask) {
            const Slot& slot = m_slots[k];
            if (slot.index < 0) break;
            if (slot.text == key &&
                std::memcmp(m_labels[static_cast<std::size_t>(slot.index)].data(), text.data(), text.size()) == 0)
                return slot.index;
        }
        return add(text, key);
    }
    int32_t add(std::string_view text, const ShortText& key) {
        const auto index = static_cast<int32_t>(m_labels.size());
        m_labels.emplace_back(text);
        if (2 * m_labels.size() > m_slots.size()) grow();
        place({key, index});
        return index;
    }
    void place(const Slot& entry) {
        std::size_t k = static_cast<std::size_t>(hashOf(entry.text)) & m_mask;
        while (m_slots[k].index >= 0) k = (k + 1) & m_mask;
        m_slots[k] = entry;
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        reset(2 * old.size());
        for (const Slot& slot : old)
            if (slot.index >= 0) place(slot);
    }
    std::vector<std::string> m_labels;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int32_t m_last = -1;
    ShortText m_lastText;
};

// What a column learns while the file is read (its numbers go straight into the rows): the kind forced
// on it, its distinct texts and, per row, the index of the row's text (-1 for none), whether a text
// that is not a number (or not a date, in a date column) was met, whether any value was present, and
// whether any value was read as a number.
struct Column {
    enum Kind { Auto, Nominal, String, Date };
    Kind kind = Auto;
    std::vector<int32_t> texts;
    LabelTable table;
    std::vector<double> labelDates;
    bool hasText = false;
    bool hasValue = false;
    bool hasNumber = false;
    // Whether the rows' values of an unforced column hold the numbers of their texts in this list: those of
    // every stretch but the first are renumbered when its list joins the first's in another order.
    bool valuesHoldTexts = true;

    const std::vector<std::string>& labels() const { return table.labels(); }
    int32_t intern(std::string_view text, bool roomAfter = false) { return table.intern(text, roomAfter); }
    void setText(std::size_t row, int32_t index) {
        texts.resize(row, -1);
        texts.push_back(index);
    }
};

std::string numberText(double value) {
    return fmt::format("{}", value);
}

// The file name without its folders and every ".csv" (any letter case), or every ".txt" when it holds no
// ".csv".
std::string relationNameOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    auto removeAll = [&name](std::string_view ext) {
        bool found = false;
        for (std::size_t i = 0; i + ext.size() <= name.size();) {
            bool match = true;
            for (std::size_t k = 0; k < ext.size() && match; ++k)
                match = std::tolower(static_cast<unsigned char>(name[i + k])) == ext[k];
            if (match) {
                name.erase(i, ext.size());
                found = true;
            } else {
                ++i;
            }
        }
        return found;
    };
    if (!removeAll(".csv")) removeAll(".txt");
    return name;
}

// The row weight of a trailing "{,w}" written by the savers, when the two last fields are just that.
std::optional<double> weightSuffix(const std::vector<ScannedField>& fields, std::size_t expected) {
    if (fields.size() != expected + 2) return std::nullopt;
    const ScannedField& open = fields[expected];
    const ScannedField& last = fields[expected + 1];
    if (open.quoted || last.quoted || open.text != "{" || !last.text.ends_with('}')) return std::nullopt;
    const std::string_view weight = last.text.substr(0, last.text.size() - 1);
    // The savers spell a weight that is no finite number as the native format does.
    if (weight == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (const auto infinity = writtenInfinity(weight)) return infinity;
    return numericValue(weight);
}

// Why bytes that are not text are not, with the line where that shows first: a NUL byte, or bytes that are
// not UTF-8.
std::string whyNotText(std::string_view bytes) {
    const std::size_t nul = std::min(bytes.find('\0'), bytes.size());
    const std::size_t invalid = platform::validUtf8Length(bytes.substr(0, nul));
    if (invalid < nul) return platform::stringWithFormat(datamsg::kCsvNotUtf8, lineNumberAt(bytes, invalid));
    return platform::stringWithFormat(datamsg::kCsvNulByte, lineNumberAt(bytes, nul));
}

// The alert text that leads with `text` and says what was found.
std::string whatWasFound(const char* text, const std::string& found) {
    return platform::stringWithFormat(datamsg::kCsvWhatWasFound, text, found);
}

// The columns with the kinds the ranges force on them.
std::vector<Column> forcedColumns(std::size_t width, const Range& nominal, const Range& string,
                                  const Range& date) {
    std::vector<Column> columns(width);
    for (std::size_t c = 0; c < width; ++c) {
        const auto position = static_cast<long>(c);
        if (date.isInRange(position))
            columns[c].kind = Column::Date;
        else if (string.isInRange(position))
            columns[c].kind = Column::String;
        else if (nominal.isInRange(position))
            columns[c].kind = Column::Nominal;
    }
    return columns;
}

// A stretch of the data rows read on its own: the records from `begin` up to the first that starts at or
// after `stopAt`. Stretches are cut at line ends that may lie inside a quoted field; one whose first
// record does not start where the record before it ended is read again from there.
struct Piece {
    std::size_t begin = 0;
    std::size_t stopAt = 0;
    std::size_t firstRecord = 0;  // where its first record starts, blank lines skipped
    std::size_t end = 0;          // where the record after its last one starts
    std::vector<Column> columns;
    StretchValues values;                                 // the values of its rows, one row after another
    std::vector<std::pair<std::size_t, double>> weights;  // the rows whose weight is not 1
    std::optional<std::string> refusal;                   // why its first bad record refuses the file
    bool wrongCount = false;                              // that record has the wrong number of fields
    bool isText = true;                                   // its stretch holds valid UTF-8 without NUL bytes
};

struct RowRules {
    std::string_view body;
    const platform::MappedFile* file = nullptr;  // the bytes `body` views
    FieldSyntax syntax;
    bool blankSplit = false;
    const std::vector<Column>* forced = nullptr;
    const std::string* missingValue = nullptr;
    const std::string* dateFormat = nullptr;
    const std::vector<std::string>* names = nullptr;  // the header's, for the messages
    // Whether the pattern reads back the dates it writes (decided once per file, not per stretch).
    bool dateFormatReadsBack = true;
    // Records of nothing but plain numbers may be read on the quick path: every column is left to its
    // values and no number text stands for a missing value.
    bool numberRows = false;
};

// Why a number beyond the range of a double refuses the file: its text (a long one cut short), column and
// line.
std::string numberBeyondRange(std::string_view text, std::size_t column, const std::string& name, long line) {
    constexpr std::size_t kShown = 20;
    const std::string shown =
        text.size() > kShown + 3 ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
    return platform::stringWithFormat(datamsg::kCsvNumberBeyondRange, shown, static_cast<long>(column + 1), name) +
           platform::stringWithFormat(datamsg::kCsvOnLine, line);
}

// How many bytes from a field's start the quick readings of its number and label may read, past its end
// where they lie in the file's text.
constexpr std::uintptr_t kReadAhead = 24;

// The value of a short decimal (platform::shortDecimal's texts, within its limits) put at `value`, the
// one shortDecimal gives; false, with `value` untouched, for any other text. Read here, in the row's loop,
// as most number fields are such texts: where kReadAhead bytes from the text's start may be read
// (`roomAfter`), a whole part and decimals of fewer than eight digits each are read eight bytes at a time.
inline bool readShortDecimal(std::string_view text, bool roomAfter, double& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p < end && *p == '-';
    p += negative;
    if (end - p > 19) return false;
    if (roomAfter) {
        const std::uint64_t word = loadBytes8(p);
        const int whole = platform::leadingDigits(word);
        if (whole < 8) {
            const std::uint64_t wholeValue = whole > 0 ? platform::digitsValue(word, whole) : 0;
            if (p + whole == end) {
                if (whole == 0) return false;
                value = platform::shortDecimalValue(wholeValue, 0, negative);
                return true;
            }
            if (p[whole] == '.') {
                // At most 1 + 7 + 1 + 8 bytes from the text's start: within kReadAhead.
                const std::uint64_t after = loadBytes8(p + whole + 1);
                const int decimals = platform::leadingDigits(after);
                if (decimals < 8 && p + whole + 1 + decimals == end) {
                    if (whole + decimals == 0) return false;
                    static constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
                    const std::uint64_t digits =
                        decimals > 0 ? wholeValue * kTens[decimals] + platform::digitsValue(after, decimals) : wholeValue;
                    value = platform::shortDecimalValue(digits, decimals, negative);
                    return true;
                }
            }
        }
    }
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10)
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0'), ++count;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10)
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0'), ++decimals;
    }
    if (p != end || count + decimals == 0 || decimals > 22 || digits > (std::uint64_t{1} << 53)) return false;
    value = platform::shortDecimalValue(digits, decimals, negative);
    return true;
}

// Whether two texts are the same, the usual short ones compared a byte at a time in place.
bool sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() > 16) return a == b;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}

// Whether a text holds a character that may begin markup ("<" or "&"), which a field's text is freed of.
// `roomAfter`: sixteen bytes from the text's start may be read, and a short text is looked at in one go.
bool holdsMarkup(std::string_view text, bool roomAfter) {
#if defined(__SSE2__)
    if (roomAfter && text.size() <= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')));
        return (static_cast<unsigned>(_mm_movemask_epi8(hit)) & ((1U << text.size()) - 1)) != 0;
    }
#endif
    for (const char c : text)
        if (c == '<' || c == '&') return true;
    return false;
}

// The read text handed back to the system at least this much at a time.
constexpr std::size_t kReleaseBytes = std::size_t{4} << 20;

// The piece's rows: numbers go into the rows as they are read, texts into their column's table. A number
// beyond the range of a double refuses the file (as an infinity it would silently make every sum of its
// column infinite).
void readRows(FieldScanner& reader, Piece& piece, const RowRules& rules, RowReadProgress& progress) {
    std::optional<platform::DateFormatter> formatter;
    // An unusable pattern parses nothing: the date columns become nominal. So does a pattern that cannot
    // read back the dates it writes: its dates would be shown as other dates, and a dataset saved with it
    // could not be read again. The texts are kept as labels.
    try {
        if (!rules.dateFormat->empty() && rules.dateFormatReadsBack) formatter.emplace(*rules.dateFormat);
    } catch (const NorvatekError&) {
    }
    std::vector<Column>& columns = piece.columns;
    StretchValues& stored = piece.values;
    const std::string& missingValue = *rules.missingValue;
    const char decimalMark = rules.syntax.decimalMark;
    const std::size_t width = columns.size();
    const auto bodyBegin = reinterpret_cast<std::uintptr_t>(rules.body.data());
    const std::uintptr_t bodyEnd = bodyBegin + rules.body.size();
    std::vector<ScannedField> fields;
    std::vector<std::string_view> numberFields(width);
    bool numberRowRead = false;
    long generalRows = 0;
    constexpr long kQuickTries = 16;
    std::string converted;
    long count = 0;
    std::size_t released = piece.begin;  // the text before this is handed back
    while (true) {
        const std::size_t start = reader.nextRecordStart();
        if (start >= piece.stopAt) {
            piece.end = start;
            progress.add(count % RowReadProgress::kBatch);
            if (numberRowRead)
                for (Column& column : columns) column.hasValue = column.hasNumber = true;
            return;
        }
        // A file of millions of rows reads for seconds: progress in the status line, and the stop button.
        // The text read so far is handed back meanwhile, a few megabytes at a time (a stretch read again
        // reads it from the file again): each hand-back is a call to the system that stops every core
        // running the process's threads, and one every batch of rows took a twentieth of a load.
        if (++count % RowReadProgress::kBatch == 0) {
            progress.add(RowReadProgress::kBatch);
            if (rules.file && start - released >= kReleaseBytes) {
                rules.file->release(rules.body.substr(released, start - released));
                released = start;
            }
        }
        // The quick paths are tried until a stretch's first rows have shown that its records are not plain
        // numbers (a column of labels): every try would fail, and read a part of the record for nothing.
        const bool quick = rules.numberRows && width > 0 && (numberRowRead || generalRows < kQuickTries);
        // The quickest path: a record of short decimals, read and converted in one pass over its text.
        if (quick && decimalMark == '.') {
            if (reader.nextShortDecimals(width, stored.addRow())) {
                numberRowRead = true;
                continue;
            }
            stored.removeLastRow();
        }
        // The quick path: a record of plain numbers, each read as the general path reads it.
        if (quick && reader.nextNumberFields(width, numberFields.data())) {
            double* values = stored.addRow();
            std::size_t c = 0;
            for (; c < width; ++c) {
                // The short decimal first, as numericValue itself reads it, without the call through.
                std::optional<double> number;
                if (decimalMark == '.') {
                    number = platform::shortDecimal(numberFields[c]);
                    if (!number) number = numericValue(numberFields[c]);
                } else {
                    number = numericValue(numberFields[c], decimalMark);
                }
                if (!number || std::isinf(*number)) break;  // the general path reads it, or refuses it
                values[c] = *number;
            }
            if (c == width) {
                numberRowRead = true;
                continue;
            }
            stored.removeLastRow();
            reader.seek(start);
        }
        ++generalRows;
        reader.next(fields);
        double weight = 1.0;
        if (fields.size() == width + 1 && !fields.back().quoted && fields.back().text.empty()) {
            fields.pop_back();
        } else if (fields.size() == width + 2) {
            if (const auto w = weightSuffix(fields, width)) {
                weight = *w;
                fields.resize(width);
            }
        }
        if (fields.size() != width) {
            piece.wrongCount = true;
            piece.refusal =
                platform::stringWithFormat(datamsg::kCsvWrongNumberOfValues, static_cast<long>(fields.size()),
                                           static_cast<long>(width)) +
                platform::stringWithFormat(datamsg::kCsvOnLine, reader.recordLine());
            return;
        }
        const std::size_t row = stored.rows();
        double* values = stored.addRow();
        std::fill_n(values, width, Instance::MISSING_VALUE);
        if (weight != 1.0) piece.weights.emplace_back(row, weight);
        for (std::size_t c = 0; c < width; ++c) {
            Column& column = columns[c];
            const ScannedField& field = fields[c];
            if (!field.quoted && (field.text.empty() || sameBytes(field.text, missingValue))) continue;
            column.hasValue = true;
            // The bytes from the field's start on may be read past its end when they lie in the file's
            // text: twenty-four of them, what the readings of short numbers and labels below look at.
            const auto at = reinterpret_cast<std::uintptr_t>(field.text.data());
            const bool roomAfter = at >= bodyBegin && at + kReadAhead <= bodyEnd;
            if (column.kind == Column::Auto && field.text.empty()) {
                // "": what a program that quotes every field writes for a missing value. Missing in a column
                // of numbers, the empty text in a column of labels; it decides neither.
                values[c] = column.intern(field.text);
                column.setText(row, static_cast<int32_t>(values[c]));
                continue;
            }
            // A field in quotes that holds a number is that number when the column's kind is decided: other
            // programs quote every field ("21.0"), and their numbers are numbers. A column forced nominal or
            // string keeps its texts.
            if (column.kind == Column::Auto) {
                // A field that begins with a Latin letter is no number (a label, the usual case in such a
                // column), though it may be a written infinity.
                const auto first = static_cast<unsigned char>(field.text.front());
                const bool letter = (first | 0x20) >= 'a' && (first | 0x20) <= 'z';
                if (!letter) {
                    if (decimalMark == '.' && readShortDecimal(field.text, roomAfter, values[c])) {
                        column.hasNumber = true;
                        continue;
                    }
                    if (const auto number = numericValue(field.text, decimalMark)) {
                        if (std::isinf(*number)) {
                            piece.refusal =
                                numberBeyondRange(field.text, c, (*rules.names)[c], reader.recordLine());
                            return;
                        }
                        values[c] = *number;
                        column.hasNumber = true;
                        continue;
                    }
                }
                if ((first | 0x20) == 'i' || first == '+' || first == '-')
                    if (const auto infinity = infinityText(field.text)) {
                        values[c] = *infinity;
                        column.hasNumber = true;
                        continue;
                    }
            }
            std::string_view text = field.text;
            bool labelRoom = roomAfter;
            if (!field.quoted && holdsMarkup(text, labelRoom)) {
                converted = platform::htmlToPlainText(text);
                text = converted;
                labelRoom = false;
            }
            const int32_t index = column.intern(text, labelRoom);
            column.setText(row, index);
            if (column.kind == Column::Date) {
                if (column.labelDates.size() < column.table.size()) {
                    auto seconds = formatter ? formatter->parse(text) : std::nullopt;
                    // A date that would not read back once written (a zone offset in seconds, say) stays a
                    // label: the dataset would show it as itself, but not save it.
                    if (seconds && !formatter->holds(*seconds, text)) seconds.reset();
                    column.labelDates.push_back(seconds.value_or(Instance::MISSING_VALUE));
                }
                values[c] = column.labelDates[static_cast<std::size_t>(index)];
                if (std::isnan(values[c])) column.hasText = true;
            } else if (column.kind == Column::Auto) {
                column.hasText = true;
                values[c] = index;  // the label's number, when the column turns out to hold texts alone
            }
        }
    }
}

// The piece's stretch of text, from `begin`.
std::string_view stretchOf(const Piece& piece, const RowRules& rules) {
    return rules.body.substr(piece.begin, std::max(piece.stopAt, piece.begin) - piece.begin);
}

// Reads the piece from `begin` into the room its values have.
void readPiece(Piece& piece, const RowRules& rules, RowReadProgress& progress) {
    FieldScanner reader(rules.body, rules.syntax, rules.blankSplit);
    reader.seek(piece.begin);
    piece.columns = *rules.forced;
    piece.values.clear();
    piece.weights.clear();
    piece.refusal.reset();
    piece.wrongCount = false;
    piece.firstRecord = reader.nextRecordStart();
    try {
        readRows(reader, piece, rules, progress);
    } catch (const UnclosedQuoteError& error) {
        piece.refusal = platform::stringWithFormat(datamsg::kCsvUnclosedQuote, error.line());
    }
    if (rules.file && !piece.refusal && piece.end > piece.begin)
        rules.file->release(rules.body.substr(piece.begin, piece.end - piece.begin));
}

// Adds a piece's texts to the columns of the rows before it: its labels join the lists in order of first
// appearance, its rows' label numbers are renumbered to match.
void appendColumns(std::vector<Column>& columns, std::vector<Column>& pieceColumns, std::size_t rowBase) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Column& column = columns[c];
        Column& part = pieceColumns[c];
        column.hasText = column.hasText || part.hasText;
        column.hasValue = column.hasValue || part.hasValue;
        column.hasNumber = column.hasNumber || part.hasNumber;
        if (part.texts.empty()) continue;
        std::vector<int32_t> renumber(part.table.size());
        for (std::size_t k = 0; k < part.table.size(); ++k) {
            renumber[k] = column.intern(part.labels()[k]);
            if (renumber[k] != static_cast<int32_t>(k)) column.valuesHoldTexts = false;
        }
        column.texts.resize(rowBase, -1);
        for (const int32_t index : part.texts)
            column.texts.push_back(index < 0 ? -1 : renumber[static_cast<std::size_t>(index)]);
    }
}

// The values read, a stretch's rows after another's: visits the value of the column in each row, in order.
struct ReadValues {
    std::vector<Piece>& pieces;
    std::size_t width;
    template <class Visit>
    void eachRow(std::size_t c, Visit visit) {
        std::size_t r = 0;
        for (Piece& piece : pieces)
            for (std::size_t k = 0; k < piece.values.rows(); ++k) visit(r++, piece.values.row(k)[c]);
    }
};

// Whether the pattern can read back the dates it writes (the dates themselves are checked as they are
// read). A date column of nothing but missing values keeps only such a pattern (another would make a saved
// dataset unreadable): else it gets the unforced kind.
bool datePatternReadsBack(const std::string& pattern) {
    return !platform::datePatternFault(pattern);
}

// The attribute of a column, its values in the rows rewritten to what that attribute holds.
std::shared_ptr<AttributeProperties> decideColumn(Column& column, std::size_t c, std::string name,
                                                  ReadValues values, std::size_t rows, bool stringForced,
                                                  const std::string& dateFormat, bool dateFormatReadsBack) {
    // Columns of numbers alone never kept texts.
    if (column.texts.empty() && column.kind == Column::Auto)
        return AttributeProperties::numeric(std::move(name));
    column.texts.resize(rows, -1);
    const auto textAt = [&column](std::size_t r) { return column.texts[r]; };
    const bool asString =
        column.hasValue &&
        (column.kind == Column::String || (column.kind == Column::Date && column.hasText && stringForced));
    if (asString) {
        auto attribute = AttributeProperties::string(std::move(name));
        values.eachRow(c, [&](std::size_t r, double& value) {
            if (textAt(r) >= 0)
                value = static_cast<double>(
                    attribute->addStringValue(column.labels()[static_cast<std::size_t>(textAt(r))]));
        });
        return attribute;
    }
    if (column.kind == Column::Auto && !column.hasText) {
        // Numbers (or nothing) but for "": a column of numbers, "" missing in it.
        values.eachRow(c, [&](std::size_t r, double& value) {
            if (textAt(r) >= 0) value = Instance::MISSING_VALUE;
        });
        return AttributeProperties::numeric(std::move(name));
    }
    if (column.kind == Column::Auto && !column.hasNumber) {
        // Texts alone: the column's own list is already in order of first appearance, and the rows hold
        // the numbers of their texts unless a stretch's were renumbered.
        if (!column.valuesHoldTexts)
            values.eachRow(c, [&](std::size_t r, double& value) {
                if (const int32_t text = textAt(r); text >= 0) value = text;
            });
        return AttributeProperties::nominal(std::move(name), std::move(column.table.labels()));
    }
    if (column.kind == Column::Auto) {
        // Numbers and texts share one list of labels, in order of first appearance.
        std::vector<std::string> labels;
        std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> index;
        // The label of each of the column's texts, looked up once: a text stands in many rows.
        std::vector<int32_t> ofText(column.table.size(), -1);
        values.eachRow(c, [&](std::size_t r, double& value) {
            const int32_t text = textAt(r);
            if (text < 0 && std::isnan(value)) return;
            if (text >= 0 && ofText[static_cast<std::size_t>(text)] >= 0) {
                value = ofText[static_cast<std::size_t>(text)];
                return;
            }
            std::string key = text >= 0 ? column.labels()[static_cast<std::size_t>(text)] : numberText(value);
            auto [it, added] = index.emplace(key, static_cast<int32_t>(labels.size()));
            if (added) labels.push_back(std::move(key));
            value = it->second;
            if (text >= 0) ofText[static_cast<std::size_t>(text)] = it->second;
        });
        return AttributeProperties::nominal(std::move(name), std::move(labels));
    }
    if ((column.kind == Column::Nominal && column.hasValue) ||
        (column.kind == Column::Date && column.hasText)) {
        values.eachRow(c, [&](std::size_t r, double& value) {
            if (textAt(r) >= 0) value = textAt(r);
        });
        return AttributeProperties::nominal(std::move(name), std::move(column.table.labels()));
    }
    if (column.kind == Column::Date && dateFormatReadsBack)
        return AttributeProperties::date(std::move(name), dateFormat);
    return AttributeProperties::numeric(std::move(name));
}

}  // namespace

// ---- Options -----------------------------------------------------------------------------------------

std::string CSVLoader::nominalAttributesTipText() {
    return "The range of attributes to force to be of type NOMINAL, example ranges: 'first-last', "
           "'1,4,7-14,50-last'.";
}

std::string CSVLoader::stringAttributesTipText() {
    return "The range of attributes to force to be of type STRING, example ranges: 'first-last', "
           "'1,4,7-14,50-last'.";
}

std::string CSVLoader::dateAttributesTipText() {
    return "The range of attributes to force to type DATE, example ranges: 'first-last', '1,4,7-14, "
           "50-last'.";
}

std::string CSVLoader::enclosureCharactersTipText() {
    return "The characters to use as enclosures for strings. E.g. \",'";
}

std::string CSVLoader::fieldSeparatorsTipText() {
    return "The characters that separate the fields, e.g. ';' or '\\t' for a tab; empty for ',', ';' and tab.";
}

std::string CSVLoader::decimalMarkTipText() {
    return "The decimal mark of the numbers: '.' or ','.";
}

bool CSVLoader::setFieldSeparators(std::string typed) {
    if (!typed.empty() && !separatorCharacters(typed)) {
        platform::alert(datamsg::kCsvFieldSeparatorTitle,
                        platform::stringWithFormat(datamsg::kCsvFieldSeparatorInvalid, typed));
        return false;
    }
    m_fieldSeparators = std::move(typed);
    return true;
}

bool CSVLoader::setDecimalMark(std::string_view mark) {
    if (mark != "." && mark != ",") {
        platform::alert(datamsg::kCsvDecimalMarkTitle,
                        platform::stringWithFormat(datamsg::kCsvDecimalMarkInvalid, std::string(mark)));
        return false;
    }
    m_decimalMark = mark.front();
    return true;
}

std::vector<Option> CSVLoader::listOptions() const {
    auto rangeText = [](const char* kind, const char* examples) {
        return fmt::format(
            "\tThe range of attributes to force type to be {}.\n\t'first' and 'last' are accepted as well.\n"
            " \tExamples: {}\n\t(default: -none-)",
            kind, examples);
    };
    return {
        Option(rangeText("NOMINAL", "\"first-last\", \"1,3,6-27,50-last\""), "N", 1, "-N <range>"),
        Option(rangeText("STRING", "\"first-last\", \"1,4,5-27,50-last\""), "S", 1, "-S <range>"),
        Option(rangeText("DATE", "\"first-last\", \"1,4,5-27,50-last\""), "D", 1, "-D <range>"),
        Option("\tThe date formatting string to use to parse date values.\n\t(default: "
               "\"yyyy-MM-dd'T'HH:mm:ss\")",
               "format", 1, "-format <date format>"),
        Option("\tThe string representing a missing value.\n\t(default: ?)", "M", 1, "-M <str>"),
        Option("\tThe field enclosure to be used.\n\t'\\t' can be used as well.\n\t(default: \"')", "E", 1,
               "-E <enclosure>"),
        Option("\tThe characters that separate the fields.\n\t'\\t' can be used as well.\n\t(default: ,;\\t)", "F",
               1, "-F <separators>"),
        Option("\tThe decimal mark of the numbers, '.' or ','.\n\t(default: .)", "decimal", 1,
               "-decimal <mark>"),
    };
}

void CSVLoader::setOptions(std::vector<std::string>& options) {
    setNominalAttributes(Utilities::getOption("N", options).value_or(""));
    setStringAttributes(Utilities::getOption("S", options).value_or(""));
    if (const auto dates = Utilities::getOption("D", options); dates && !dates->empty())
        setDateAttributes(*dates);
    if (const auto format = Utilities::getOption("format", options); format && !format->empty())
        setDateFormat(dateFormatOptionValue("format", *format));
    const auto missing = Utilities::getOption("M", options);
    setMissingValue(missing && !missing->empty() ? *missing : "?");
    if (const auto enclosures = Utilities::getOption("E", options); enclosures && !enclosures->empty())
        setEnclosureCharacters(*enclosures);
    // Absent: the defaults, as for the ranges and the missing-value text.
    setFieldSeparators(Utilities::getOption("F", options).value_or(""));
    const auto mark = Utilities::getOption("decimal", options);
    setDecimalMark(mark && !mark->empty() ? *mark : ".");
}

std::vector<std::string> CSVLoader::getOptions() const {
    std::vector<std::string> options;
    if (!getNominalAttributes().empty()) options.push_back("-N " + getNominalAttributes());
    if (!getStringAttributes().empty()) options.push_back("-S " + getStringAttributes());
    if (!getDateAttributes().empty()) {
        options.push_back("-D " + getDateAttributes());
        options.push_back("-format " + m_dateFormat);
    }
    options.push_back("-M " + m_MissingValue);
    options.push_back("-E " + m_Enclosures);
    if (!m_fieldSeparators.empty()) options.push_back("-F " + m_fieldSeparators);
    if (m_decimalMark != '.') options.push_back(std::string("-decimal ") + m_decimalMark);
    return options;
}

// ---- Source ----------------------------------------------------------------------------------------

void CSVLoader::dropRead() {
    m_pending.reset();
    m_incrementalHeader.reset();
    m_incrementalRows.clear();
    m_nextRow = 0;
}

void CSVLoader::setSource(const std::optional<std::string>& location) {
    dropRead();
    AbstractFileLoader::setSource(location);
}

void CSVLoader::reset() {
    dropRead();
    AbstractFileLoader::reset();
}

void CSVLoader::requireSource(const char* title, const char* text) const {
    if (m_File) return;
    platform::alert(title, text);
    throw ParseError();
}

// ---- Reading -----------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> CSVLoader::readFile() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*m_File, ec)) {
        platform::alert(datamsg::kInputFileError, datamsg::kNoSourceSpecified);
        return nullptr;
    }
    auto bytes = platform::MappedFile::open(*m_File);
    if (!bytes) {
        platform::alert(datamsg::kCannotOpenTitle, datamsg::kCsvRightFormat);
        return nullptr;
    }
    const std::string_view body = withoutByteOrderMark(bytes->bytes());
    FieldSyntax syntax;
    syntax.enclosures = m_Enclosures == "\\t" ? std::string("\t") : m_Enclosures;
    syntax.decimalMark = m_decimalMark;
    if (!m_fieldSeparators.empty()) {
        const auto separators = separatorCharacters(m_fieldSeparators);
        if (!separators) {
            platform::alert(datamsg::kCsvFieldSeparatorTitle,
                            platform::stringWithFormat(datamsg::kCsvFieldSeparatorInvalid, m_fieldSeparators));
            throw ParseError();
        }
        syntax.separators = *separators;
    } else if (m_decimalMark == ',') {
        syntax.separators = ";\t";  // the comma is the numbers' own
    }
    if (syntax.separators.find(m_decimalMark) != std::string::npos) {
        platform::alert(datamsg::kCsvDecimalMarkTitle,
                        platform::stringWithFormat(datamsg::kCsvDecimalMarkSeparates, std::string(1, m_decimalMark)));
        throw ParseError();
    }
    std::optional<std::string> wrongCount;
    if (auto dataset = readText(body, syntax, bytes, wrongCount); dataset || !wrongCount) return dataset;
    // Records of different lengths: a spreadsheet where the decimal mark is the comma writes ";" between
    // the fields and "," in the numbers. Read so when that alone reads every record whole.
    if (m_fieldSeparators.empty() && m_decimalMark == '.')
        if (const auto semicolon = semicolonSyntax(body, syntax)) {
            std::optional<std::string> again;
            if (auto dataset = readText(body, *semicolon, bytes, again); dataset || !again) return dataset;
        }
    refuseAtLine(*wrongCount);
}

std::string CSVLoader::ofTheFile(const std::string& why) const {
    return m_File ? platform::stringWithFormat(datamsg::kLineOfFile, why, *m_File) : why;
}

void CSVLoader::refuseAtLine(const std::string& why) const {
    platform::alert(datamsg::kCannotProcessTitle, ofTheFile(why));
    throw ParseError();
}

std::shared_ptr<InstancesDataset> CSVLoader::readText(std::string_view body, const FieldSyntax& syntax,
                                                      std::optional<platform::MappedFile>& bytes,
                                                      std::optional<std::string>& wrongCount) {
    const auto notText = [this, body] {
        platform::alert(datamsg::kCannotOpenTitle,
                        whatWasFound(datamsg::kCsvRightFormat, ofTheFile(whyNotText(body))));
        return nullptr;
    };
    // A file that is not text is refused as such before anything its bytes spell is looked at; the rows
    // are checked stretch by stretch as they are read, the header here.
    FieldScanner reader(body, syntax);
    std::vector<ScannedField> fields;
    bool hasHeader = false;
    try {
        hasHeader = reader.next(fields);
    } catch (const UnclosedQuoteError& error) {
        if (!isText(body)) return notText();
        refuseAtLine(platform::stringWithFormat(datamsg::kCsvUnclosedQuote, error.line()));
    }
    if (!hasHeader) {
        if (!isText(body)) return notText();
        platform::alert(
            datamsg::kCannotOpenTitle,
            whatWasFound(datamsg::kCsvNoHeaderLine,
                         body.empty() ? datamsg::kCsvFileIsEmpty : datamsg::kCsvFileHoldsBlankLinesOnly));
        return nullptr;
    }
    const std::size_t first = reader.nextRecordStart();
    if (!isText(body.substr(0, first))) return notText();
    try {
        return readRecords(reader, fields, body, syntax, first, bytes, wrongCount);
    } catch (const UnclosedQuoteError& error) {
        refuseAtLine(platform::stringWithFormat(datamsg::kCsvUnclosedQuote, error.line()));
    }
}

std::shared_ptr<InstancesDataset> CSVLoader::readRecords(
    FieldScanner& reader, std::vector<ScannedField>& fields, std::string_view body, const FieldSyntax& syntax,
    std::size_t first, std::optional<platform::MappedFile>& text, std::optional<std::string>& wrongCount) {
    if (fields.size() > 1 && !fields.back().quoted && fields.back().text.empty()) fields.pop_back();
    std::vector<std::string> names;
    // A column without a name (the row index a data frame library writes under an empty header) is
    // named by its place, as every reader of delimited text names it.
    for (const auto& field : fields)
        names.push_back(field.text.empty() ? unnamedColumnName(names.size()) : std::string(field.text));

    // The ranges are fitted to this file's header, whatever file was read before.
    const auto upper = static_cast<long>(names.size()) - 1;
    m_NominalAttributes.setUpper(upper);
    m_StringAttributes.setUpper(upper);
    m_dateAttributes.setUpper(upper);
    const std::vector<Column> forced =
        forcedColumns(names.size(), m_NominalAttributes, m_StringAttributes, m_dateAttributes);
    RowRules rules{body,    text ? &*text : nullptr, syntax,       reader.splitsOnBlanks(),
                   &forced, &m_MissingValue,         &m_dateFormat};
    rules.dateFormatReadsBack = datePatternReadsBack(m_dateFormat);
    rules.names = &names;
    rules.numberRows =
        std::all_of(forced.begin(), forced.end(), [](const Column& c) { return c.kind == Column::Auto; }) &&
        m_MissingValue.find_first_not_of("0123456789+-.eE") != std::string::npos;

    // The rows after the header, cut at line ends into stretches about `stride` long, read side by side
    // on the cores (a file no longer than one stretch on this thread alone); each is then taken in file
    // order, read again first when the stretch before it ended elsewhere than where it began (a quoted
    // field across its first line end), so that rows, labels and the first refusal are those of one pass.
    const long cores = std::max(1L, static_cast<long>(std::thread::hardware_concurrency()));
    const std::size_t stride =
        m_chunkBytes > 0
            ? m_chunkBytes
            : std::max<std::size_t>(std::size_t{1} << 20, body.size() / static_cast<std::size_t>(4 * cores));
    std::vector<Piece> pieces(1);
    pieces[0].begin = first;
    for (const std::size_t cut : lineCuts(body, stride))
        if (cut > first) {
            pieces.back().stopAt = cut;
            pieces.emplace_back().begin = cut;
        }
    pieces.back().stopAt = body.size();
    // Each stretch is first checked to be text and its lines counted, side by side; a file with a stretch
    // that is not text is refused whole, unread. The values of every piece then go into one block, each
    // piece's room sized by its lines.
    const long slots = pieces.size() > 1 ? cores : 1;
    std::vector<std::size_t> bounds(pieces.size());
    platform::parallelFor(0, static_cast<long>(pieces.size()), slots, [&](long k) {
        Piece& piece = pieces[static_cast<std::size_t>(k)];
        const std::string_view stretch = stretchOf(piece, rules);
        piece.isText = isText(stretch);
        if (piece.isText) bounds[static_cast<std::size_t>(k)] = lineCount(stretch);
    });
    if (!std::all_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.isText; })) {
        platform::alert(datamsg::kCannotOpenTitle,
                        whatWasFound(datamsg::kCsvRightFormat, ofTheFile(whyNotText(body))));
        return nullptr;
    }
    auto rooms = StretchValues::inOneBlock(bounds, names.size());
    for (std::size_t k = 0; k < pieces.size(); ++k) pieces[k].values = std::move(rooms[k]);
    RowReadProgress progress;
    platform::parallelFor(0, static_cast<long>(pieces.size()), slots,
                          [&](long k) { readPiece(pieces[static_cast<std::size_t>(k)], rules, progress); });

    std::vector<Column> columns = forced;
    std::size_t total = 0;
    std::size_t recordStart = first;
    for (Piece& piece : pieces) {
        if (piece.firstRecord != recordStart) {
            piece.begin = recordStart;
            readPiece(piece, rules, progress);
        }
        if (piece.refusal && piece.wrongCount) {
            wrongCount = std::move(piece.refusal);
            return nullptr;
        }
        if (piece.refusal) refuseAtLine(*piece.refusal);
        if (pieces.size() == 1) {
            columns = std::move(piece.columns);
        } else {
            appendColumns(columns, piece.columns, total);
        }
        piece.columns = {};
        total += piece.values.rows();
        recordStart = piece.end;
    }
    // Rows read from a file that another program changed meanwhile would be a mix of two files.
    if (text && !text->intact()) {
        platform::alert(datamsg::kCannotProcessTitle, datamsg::kFileChangedWhileRead);
        throw ParseError();
    }
    // Every record is read: the text goes before the rows are made, so that the two never take room at once.
    text.reset();
    body = {};

    const std::size_t width = names.size();
    AttributeList attributes;
    // A column of numbers with a text among them (a missing value written as "NA") turns nominal: that the
    // load says, once per column, so that it is not taken for a column of numbers.
    std::string textsAmongNumbers;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        if (column.kind != Column::Auto || !column.hasNumber || !column.hasText) continue;
        // The first text that made it labels ("" made nothing).
        const auto first = std::find_if(column.texts.begin(), column.texts.end(), [&column](int32_t t) {
            return t >= 0 && !column.labels()[static_cast<std::size_t>(t)].empty();
        });
        if (first == column.texts.end()) continue;
        const std::string& text = column.labels()[static_cast<std::size_t>(*first)];
        textsAmongNumbers += (textsAmongNumbers.empty() ? "" : "\n") +
                             platform::stringWithFormat(datamsg::kCsvTextAmongNumbers, names[c], text,
                                                        static_cast<long>(first - column.texts.begin()) + 1) +
                             platform::stringWithFormat(m_missingValueAdvice, text);
    }
    // A column forced to dates that holds a text which is no date, and a column of labels holding "NA" (what
    // other programs write for a missing value), become labels: that too is said, once per column.
    std::string otherLabels;
    std::optional<platform::DateFormatter> dates;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        const bool toString = m_StringAttributes.isInRange(static_cast<long>(c));
        if (column.kind == Column::Date && column.hasText && !toString) {
            if (!dates && rules.dateFormatReadsBack && !m_dateFormat.empty()) try {
                    dates.emplace(m_dateFormat);
                } catch (const NorvatekError&) {
                }
            std::vector<signed char> isDate(column.table.size(), -1);
            for (std::size_t r = 0; r < column.texts.size(); ++r) {
                const int32_t t = column.texts[r];
                if (t < 0) continue;
                const std::string& text = column.labels()[static_cast<std::size_t>(t)];
                signed char& known = isDate[static_cast<std::size_t>(t)];
                if (known < 0) {
                    const auto seconds = dates ? dates->parse(text) : std::nullopt;
                    known = seconds && dates->holds(*seconds, text) ? 1 : 0;
                }
                if (known == 1) continue;
                otherLabels += (otherLabels.empty() ? "" : "\n") +
                               platform::stringWithFormat(datamsg::kCsvTextAmongDates, names[c], m_dateFormat,
                                                          text, static_cast<long>(r) + 1) +
                               platform::stringWithFormat(m_missingValueAdvice, text);
                break;
            }
            continue;
        }
        // A column of numbers with texts among them has been named above.
        const bool labels = column.kind == Column::Nominal || column.kind == Column::String ||
                            (column.kind == Column::Auto && column.hasText && !column.hasNumber);
        if (!labels || m_MissingValue == "NA") continue;
        const auto na = std::find(column.labels().begin(), column.labels().end(), "NA");
        if (na == column.labels().end()) continue;
        const auto naIndex = static_cast<int32_t>(na - column.labels().begin());
        for (std::size_t r = 0; r < column.texts.size(); ++r) {
            if (column.texts[r] != naIndex) continue;
            otherLabels += (otherLabels.empty() ? "" : "\n") +
                           platform::stringWithFormat(datamsg::kCsvMissingMarkAmongLabels, names[c], "NA",
                                                      static_cast<long>(r) + 1, "NA") +
                           platform::stringWithFormat(m_missingValueAdvice, "NA");
            break;
        }
    }
    for (std::size_t c = 0; c < columns.size(); ++c)
        attributes.push_back(decideColumn(columns[c], c, std::move(names[c]), ReadValues{pieces, width},
                                          total, m_StringAttributes.isInRange(static_cast<long>(c)),
                                          m_dateFormat, rules.dateFormatReadsBack));
    auto dataset =
        InstancesDataset::create(relationNameOf(*m_File), std::move(attributes), static_cast<long>(total));

    // The rows of every piece in one list, each borrowing its values from its piece's block.
    std::vector<StretchRows::Stretch> read;
    read.reserve(pieces.size());
    for (Piece& piece : pieces) {
        read.push_back({std::move(piece.values), std::move(piece.weights)});
        piece = Piece();
    }
    const auto rows = StretchRows::make(std::move(read), width, cores);
    for (Instance& row : rows->rows()) dataset->addOwned(std::shared_ptr<Instance>(rows, &row));
    if (!otherLabels.empty())
        platform::alert(datamsg::kCsvColumnsReadAsLabelsTitle,
                        textsAmongNumbers.empty() ? otherLabels : textsAmongNumbers + "\n" + otherLabels);
    else if (!textsAmongNumbers.empty())
        platform::alert(datamsg::kCsvTextsAmongNumbersTitle, textsAmongNumbers);
    return dataset;
}

std::shared_ptr<InstancesDataset> CSVLoader::readPending() {
    if (!m_pending) m_pending = readFile();
    return m_pending;
}

std::shared_ptr<InstancesDataset> CSVLoader::getStructure() {
    requireSource(datamsg::kInputFileError, datamsg::kNoSourceSpecified);
    if (!m_structure) {
        const auto dataset = readPending();
        if (!dataset) return nullptr;
        m_structure = InstancesDataset::createFrom(*dataset, 0);
    }
    return InstancesDataset::createFrom(*m_structure, 0);
}

std::shared_ptr<InstancesDataset> CSVLoader::getDataSet() {
    requireSource(datamsg::kCannotOpenTitle, datamsg::kCsvNoSourceSpecified);
    if (getRetrieval() == INCREMENTAL) {
        platform::alert(datamsg::kDataSourceError, datamsg::kCannotMixModes);
        throw ParseError();
    }
    if (!readPending()) throw ParseError();
    auto dataset = std::move(m_pending);
    m_structure = InstancesDataset::createFrom(*dataset, 0);
    setRetrieval(BATCH);
    return dataset;
}

std::shared_ptr<Instance> CSVLoader::getNextInstance() {
    requireSource(datamsg::kCannotOpenTitle, datamsg::kCsvNoSourceSpecified);
    if (getRetrieval() == BATCH) {
        platform::alert(datamsg::kDataSourceError, datamsg::kCannotMixModes);
        throw ParseError();
    }
    if (!m_incrementalHeader) {
        if (!readPending()) throw ParseError();
        // The rows leave the dataset read; each refers to (and keeps alive) the header they share.
        m_incrementalHeader = InstancesDataset::createFrom(*m_pending, 0);
        m_incrementalRows = m_pending->enumerateInstances();
        m_pending.reset();
        m_structure = InstancesDataset::createFrom(*m_incrementalHeader, 0);
        m_nextRow = 0;
        setRetrieval(INCREMENTAL);
    }
    if (m_nextRow >= m_incrementalRows.size()) return nullptr;
    auto row = std::move(m_incrementalRows[m_nextRow++]);
    row->setDataset(m_incrementalHeader.get());
    row->holdDataset(m_incrementalHeader);
    return row;
}

}  // namespace norvatek
