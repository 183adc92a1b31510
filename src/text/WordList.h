#pragma once
// A word list: an ordered sequence of entries (duplicates allowed, compared exactly), a membership test on
// the lower-cased probe, a plain-text file format and a keyed archive. The five lists (stop words,
// positive and negative words, positive and negative idioms) differ only in their built-in entries, the
// names of their filler and test, and their archive key; they are one class with a kind.
//
// File format: UTF-8 text, one entry a line, lines trimmed, blank lines skipped, lines beginning with "#"
// are comments; a saved list begins with "# generated <date>".

#include "platform/Errors.h"
#include "platform/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvatek {

// A word-list file that cannot be read (missing, a folder, not UTF-8) or saved. The list keeps its
// entries; the holder shows the text.
class WordListError : public NorvatekError {
public:
    using NorvatekError::NorvatekError;
};

enum class WordListKind { StopWords, PosWords, NegWords, PosIdioms, NegIdioms };

class WordList : public platform::Codable {
public:
    explicit WordList(WordListKind kind);

    WordListKind kind() const { return m_kind; }
    std::string className() const override;
    // "Stopwords", "Poswords", "Negwords", "PosIdioms" or "NegIdioms".
    std::string archiveKey() const;

    // The filler: replaces the entries by the list's built-in entries, in their table order.
    void fill();
    // The built-in entries of a kind, in table order (duplicates repeated).
    static const std::vector<std::u16string>& builtInEntries(WordListKind kind);

    void clear();
    // Appends s as given (unless it is blank once trimmed), then re-sorts all entries ignoring case.
    void add(std::string_view s);
    // Removes every entry equal to s; whether there was one.
    bool remove(std::string_view s);
    // Whether the lower-cased probe is an entry.
    bool is(std::string_view s) const;
    bool isUnits(std::u16string_view s) const;
    // Whether the probe, taken as it is, is an entry (for callers that lower-case once themselves).
    bool containsExactly(std::u16string_view s) const { return m_index.contains(std::u16string(s)); }

    // The entries in stored order.
    const std::vector<std::u16string>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    // A sorted snapshot (code-unit order), duplicates repeated.
    std::vector<std::string> elements() const;

    // Reads a file named by a path or a "file://" location; see readFile.
    void read(std::string_view location);
    // Replaces the entries by the file's. Throws WordListError, keeping the entries, when the file is
    // missing, unreadable or not UTF-8.
    void readFile(const std::string& path);
    // Replaces the entries by those of the text of a word-list file.
    void readURL(std::string_view text);

    void write(std::string_view location) const;
    // Saves the list; the previous file stays whole until the new one is complete. Throws WordListError
    // when the file cannot be written.
    void writeFile(const std::string& path) const;
    // Appends the header line (with the current date, or the given one) and the sorted entries.
    void writeURL(std::string& text) const;
    void writeURL(std::string& text, double secondsSince1970) const;

    // The sorted entries, each followed by a line feed, separated by commas: "a\n,b\n".
    std::string toString() const;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    void setEntries(std::vector<std::u16string> entries);

private:
    void append(std::u16string entry);

    WordListKind m_kind;
    std::vector<std::u16string> m_entries;
    // Entry -> number of times it is stored.
    std::unordered_map<std::u16string, int> m_index;
};

class StopWords : public WordList {
public:
    StopWords() : WordList(WordListKind::StopWords) {}
    void stopwords() { fill(); }
    bool isStopword(std::string_view s) const { return is(s); }
};

class PosWords : public WordList {
public:
    PosWords() : WordList(WordListKind::PosWords) {}
    void poswords() { fill(); }
    bool isPosword(std::string_view s) const { return is(s); }
};

class NegWords : public WordList {
public:
    NegWords() : WordList(WordListKind::NegWords) {}
    void negwords() { fill(); }
    bool isNegword(std::string_view s) const { return is(s); }
};

class PosIdioms : public WordList {
public:
    PosIdioms() : WordList(WordListKind::PosIdioms) {}
    void poswords() { fill(); }
    bool isPosword(std::string_view s) const { return is(s); }
};

// Its test is named like that of the positive idioms.
class NegIdioms : public WordList {
public:
    NegIdioms() : WordList(WordListKind::NegIdioms) {}
    void negwords() { fill(); }
    bool isPosword(std::string_view s) const { return is(s); }
};

}  // namespace norvatek
