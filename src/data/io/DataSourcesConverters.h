#pragma once
// Data sources and sinks. A source serves a dataset from a file (the loader is chosen by the file's
// extension, letter case ignored), from a dataset in memory, from a given loader or from a native-format
// file: as a header, as a whole dataset, or row by row. A sink writes a dataset through a saver chosen by
// the file's extension, through a given saver, or as native-format text to a file. The converter
// registry maps extensions to the loader and saver classes of the class registry. Network locations
// ("http://", "https://", "ftp://") are refused; "file://" stands for a local path.
//
// The line tokenizer (getFirstToken / getToken) splits one line of delimited text into fields, a run of
// separators counting as one; it keeps its flags for the life of the object, so a fresh object is used
// per line.

#include "data/core/InstancesDataset.h"
#include "data/io/Loader.h"
#include "data/io/Saver.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class DataSourcesConverters {
public:
    static constexpr long NONE = 0, BATCH = 1, INCREMENTAL = 2;
    static constexpr const char* CORE_FILE_LOADERS = "ZoridLoader,C45Loader,CSVLoader,XRFFLoader";
    static constexpr const char* CORE_FILE_SAVERS = "ZoridSaver,C45Saver,CSVSaver,XRFFSaver";
    static constexpr const char* FILE_EXTENSION = ".zorid";
    static constexpr const char* FILE_EXTENSION_COMPRESSED = ".zorid.gz";
    // Extension (with its dot, lower case) to converter class name.
    using ConverterTable = std::map<std::string, std::string>;

    // The converter tables are filled from the core class lists.
    DataSourcesConverters();

    // ---- Source --------------------------------------------------------------------------------------
    // A local path (or "file://" path): the loader is chosen by the name and the source is read row by
    // row. A missing file or an unknown extension alerts and leaves no loader.
    void dataSource(const std::string& location);
    // The dataset itself is served, in batch.
    void dataSourceInstances(std::shared_ptr<InstancesDataset> dataset);
    // The loader's whole dataset is served, in batch.
    void dataSourceLoader(std::shared_ptr<AbstractFileLoader> loader);
    // A native-format file, read by a new native loader, served in batch unless already incremental.
    void dataSourceStream(const std::string& location);
    void initBatchBuffer();
    // True when the name ends with ".zorid" or ".zorid.gz", letter case ignored.
    static bool isZorid(std::string_view name);
    bool isIncremental() const { return m_Incremental; }
    const std::shared_ptr<AbstractFileLoader>& getLoader() const { return m_Loader; }
    const std::optional<std::string>& file() const { return m_File; }
    // Rewinds: a file source is opened again, the row position returns to the first row.
    void reset();

    // ---- Reading (loader failures raise ParseError after their alert) ---------------------------------
    std::shared_ptr<InstancesDataset> getDataSet();
    std::shared_ptr<InstancesDataset> getDataSet(long classIndex);
    std::shared_ptr<InstancesDataset> getStructure();
    std::shared_ptr<InstancesDataset> getStructure(long classIndex);
    // Safe to call repeatedly: a row fetched ahead waits for nextElement.
    bool hasMoreElements();
    bool hasMoreElements(const InstancesDataset& /*header*/) { return hasMoreElements(); }
    std::shared_ptr<Instance> nextElement();
    // As nextElement; the row returned gets `header` as its dataset (the header must outlive the row's
    // use).
    std::shared_ptr<Instance> nextElement(InstancesDataset& header);
    static std::shared_ptr<InstancesDataset> read(const std::string& location);
    static std::shared_ptr<InstancesDataset> readStream(const std::string& location);

    // ---- Sink ----------------------------------------------------------------------------------------
    // The saver is chosen by the name; an unknown extension alerts and leaves no saver.
    void dataSink(const std::string& location);
    void dataSinkSaver(std::shared_ptr<AbstractFileSaver> saver);
    // The dataset's native text is written to this local path.
    void dataSinkStream(const std::string& location);
    const std::shared_ptr<AbstractFileSaver>& getSaver() const { return m_Saver; }
    // Every failure is reported (by the saver when there is one). False when nothing could be written:
    // no dataset, no saver with a destination, or a failed write of the native text.
    bool write(const std::shared_ptr<InstancesDataset>& dataset);
    bool write(const std::string& location, const std::shared_ptr<InstancesDataset>& dataset);
    bool writeSaver(std::shared_ptr<AbstractFileSaver> saver,
                    const std::shared_ptr<InstancesDataset>& dataset);
    bool writeStream(const std::string& location, const std::shared_ptr<InstancesDataset>& dataset);

    // ---- Registry ------------------------------------------------------------------------------------
    // Class names separated by ",", ";" or tab; names that are not registered converters are skipped.
    // The interface names do not affect the result.
    static ConverterTable getFileConverters(std::string_view classList, const std::vector<std::string>& intf);
    static ConverterTable getFileConvertersArray(const std::vector<std::string>& classNames,
                                                 const std::vector<std::string>& intf);
    // The distinct class names of the table, sorted.
    static std::vector<std::string> getConverters(const ConverterTable& table);
    // The converter for the file's extension (the last one, or the two last when the last is ".gz" and
    // has no entry), letter case ignored; nothing when none.
    static std::shared_ptr<platform::Object> getConverterForFile(std::string_view fileName,
                                                                 const ConverterTable& table);
    static std::shared_ptr<platform::Object> getConverterForExtension(std::string_view extension,
                                                                      const ConverterTable& table);
    static bool isCoreFileLoader(std::string_view className);
    static bool isCoreFileSaver(std::string_view className);
    std::vector<std::string> getFileLoaders() const { return getConverters(m_FileLoaders); }
    std::vector<std::string> getURLFileLoaders() const { return getConverters(m_URLFileLoaders); }
    std::vector<std::string> getFileSavers() const { return getConverters(m_FileSavers); }
    std::shared_ptr<AbstractFileLoader> getLoaderForFile(std::string_view fileName) const;
    std::shared_ptr<AbstractFileLoader> getURLLoaderForFile(std::string_view fileName) const;
    std::shared_ptr<AbstractFileSaver> getSaverForFile(std::string_view fileName) const;
    std::shared_ptr<AbstractFileLoader> getLoaderForExtension(std::string_view extension) const;
    std::shared_ptr<AbstractFileLoader> getURLLoaderForExtension(std::string_view extension) const;
    std::shared_ptr<AbstractFileSaver> getSaverForExtension(std::string_view extension) const;
    static std::string getFileExtensions() { return FILE_EXTENSION; }

    // ---- Line tokenizer ------------------------------------------------------------------------------
    // One line of text and the position reached in it.
    struct LineScanner {
        std::string_view text;
        std::size_t pos = 0;
    };
    // The first field, trimmed; TT_WORD tells whether it held anything, TT_EOL whether the line ended.
    void getFirstToken(LineScanner& scanner);
    // The next field, with the blanks before the next separator kept; an empty field leaves firstToken
    // and sets TT_TYPE to the separator run that follows, a "?" field sets TT_TYPE to "?".
    void getToken(LineScanner& scanner);

    bool TT_WORD = false;
    bool TT_EOF = false;
    bool TT_EOL = false;
    bool TT_EOS = false;
    std::optional<std::string> TT_TYPE;
    std::string firstToken;

private:
    std::optional<std::string> m_File;
    bool m_Incremental = false;
    long m_BatchCounter = 0;
    std::shared_ptr<Instance> m_IncrementalBuffer;
    std::shared_ptr<InstancesDataset> m_BatchBuffer;
    std::shared_ptr<AbstractFileLoader> m_Loader;
    std::shared_ptr<AbstractFileSaver> m_Saver;
    std::optional<std::string> m_Stream;
    ConverterTable m_FileLoaders;
    ConverterTable m_URLFileLoaders;
    ConverterTable m_FileSavers;
};

}  // namespace norvatek
