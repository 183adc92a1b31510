#pragma once
// Turns a folder of text documents into a dataset for text classification: every sub-folder of the chosen
// folder is one class, every file inside it one document. The dataset holds the string attribute "text",
// optionally the string attribute "filename", and the nominal class attribute "__class__" (last) whose
// labels are the sub-folder names in sorted order.
//
// Reading is either all at once (getDataSet, a new dataset on every call, its documents cleaned of markup)
// or one document per call (getNextInstance), taking the classes in turn: one document of the first
// class, one of the second, and so on, passing over classes whose documents are used up. Hidden entries
// (names beginning with a dot, and anything named like ".DS_Store") and sub-folders inside a class folder
// are never read. File bytes are decoded as UTF-8, or as Latin-1 when they are not valid UTF-8, and so are
// the names of the folders and files (the labels and file names), which a legacy 8-bit encoding may spell.

#include "data/io/Loader.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class TextDirectoryConverter : public AbstractFileLoader {
public:
    // The folder "Documents" of the current folder.
    TextDirectoryConverter();
    std::string className() const override { return "TextDirectoryConverter"; }

    std::vector<Option> listOptions() const override;
    // Reads "-D", "-F", "-dir <folder>", "-charset <name>" and "-R", removing them; without "-dir" the
    // loader is left without a folder (after its alerts).
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    void setDebug(bool debug) { m_Debug = debug; }
    bool getDebug() const { return m_Debug; }
    // Also resets the loader: the header changes shape.
    void setOutputFilename(bool outputFilename);
    bool getOutputFilename() const { return m_OutputFilename; }
    // Reported by getOptions only; documents are always decoded as described above.
    void setCharSet(std::string charSet) { m_charSet = std::move(charSet); }
    const std::string& getCharSet() const { return m_charSet; }
    void setRetainStringValues(bool retain) { m_retainStringValues = retain; }
    bool getRetainStringValues() const { return m_retainStringValues; }
    // setSource with the text, or with nothing for no text (or an empty one).
    void setDirectory(const std::optional<std::string>& directory);
    const std::optional<std::string>& getDirectory() const { return m_sourceFile; }
    static std::string getFileDescription() { return "Directories"; }

    static std::string charSetTipText() {
        return "The character set to use when reading text files (eg UTF-8) - leave blank to use the default "
               "character set.";
    }
    static std::string debugTipText() {
        return "Whether to print additional debug information to the console.";
    }
    static std::string outputFilenameTipText() {
        return "Whether to store the filename in an additional attribute.";
    }
    static std::string retainStringValuesTipText() {
        return "When reading incrementally, whether to retain all values for string attributes. When set to "
               "false only the values for string attributes in the currently read instance will be held in "
               "memory.";
    }

    // Drops the kept header and the incremental reading state; the retrieval mode is not touched.
    void reset() override;
    // Resets, then stores the folder; a missing location or one that is not a folder alerts ("Source data
    // error"). A folder that does not exist stays stored, so it may be created before reading.
    void setSource(const std::optional<std::string>& location) override;

    // The header, kept once built (the kept object itself).
    std::shared_ptr<InstancesDataset> getStructure() override;
    // A new dataset with its own header and one row per document, classes in label order.
    std::shared_ptr<InstancesDataset> getDataSet() override;
    // The next document as a row of the given header, or nothing when every class is used up. The row
    // refers to that header, which the caller keeps alive; its string attributes receive the texts.
    std::shared_ptr<Instance> getNextInstance(const InstancesDataset& header) override;
    // The same over the kept header, which the row keeps alive.
    std::shared_ptr<Instance> getNextInstance() override;

    // Commas, double and single quotes and braces become blanks, then the text loses its markup.
    static std::string stringByConvertingHTMLToPlainText(std::string_view text);

    // An entry of a folder: its name's bytes, which find it, and the name as text (UTF-8, else Latin-1).
    struct Entry {
        std::string bytes;
        std::string name;
    };

private:
    bool requireDirectory() const;
    // The class folders: the visible sub-folders of the folder, sorted by name; their names are the labels.
    std::vector<Entry> classFolders() const;
    // The folder of each class label (the label itself when no sub-folder is named so).
    std::vector<std::filesystem::path> foldersOf(const std::vector<std::string>& labels) const;
    std::shared_ptr<InstancesDataset> newHeader(const std::vector<std::string>& labels) const;
    std::string relationName() const;

    bool m_Debug = false;
    bool m_OutputFilename = false;
    std::string m_charSet;
    bool m_retainStringValues = false;
    // The chosen folder as a local path; nothing when none is set.
    std::optional<std::string> m_sourceFile;

    // Incremental reading, per loader: per class (in label order) the documents still to be read, and the
    // class whose turn it is.
    struct ClassDocuments {
        std::filesystem::path folder;
        std::vector<Entry> names;
        std::size_t next = 0;
        bool usedUp() const { return next >= names.size(); }
    };
    std::optional<std::vector<ClassDocuments>> m_fileLists;
    std::size_t m_classCursor = 0;
};

}  // namespace norvatek
