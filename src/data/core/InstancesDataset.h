#pragma once
// The in-memory dataset: a relation name, an ordered list of attributes (the header), an ordered list of
// rows and an optional class attribute.
//
// Header sharing: a dataset made from another's header refers to the very same attribute list. No header
// operation changes a list in place: each builds a new list, keeps the attributes whose position does not
// change and copies the others, then replaces its own list and name index, so every other dataset that
// refers to the old list is unaffected.
//
// Rows hold a plain pointer back to the dataset; a dataset is therefore neither copied nor moved (use
// copy()), and is normally held through a std::shared_ptr.

#include "data/core/AttributeProperties.h"
#include "data/core/AttributeStats.h"
#include "data/core/Instance.h"
#include "platform/Object.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvatek {

using AttributeList = std::vector<std::shared_ptr<AttributeProperties>>;

class InstancesDataset : public platform::Codable {
public:
    InstancesDataset();
    ~InstancesDataset() override;
    InstancesDataset(const InstancesDataset&) = delete;
    InstancesDataset& operator=(const InstancesDataset&) = delete;

    // ---- Construction ---------------------------------------------------------------------------------
    // A full copy: the source's header (shared), copies of all its rows, its class index.
    void instances(const InstancesDataset& source);
    // An empty dataset with the source's header (shared), relation name and class index.
    void instances(const InstancesDataset& source, long capacity);
    // The source's header and its rows first .. first + toCopy - 1 (alert and no rows when out of range).
    void instances(const InstancesDataset& source, long first, long toCopy);
    // An empty dataset named `name` with this attribute list (adopted, not copied; each attribute gets its
    // position as index) and no class attribute.
    void instances(std::string name, std::shared_ptr<AttributeList> attInfo, long capacity);
    // Convenience constructors for the two common forms.
    static std::shared_ptr<InstancesDataset> create(std::string name, AttributeList attributes,
                                                    long capacity = 0);
    static std::shared_ptr<InstancesDataset> createFrom(const InstancesDataset& source, long capacity = 0);
    // A new dataset sharing the attribute objects, with its own lists, name index and copies of the rows
    // (each naming the new dataset).
    std::shared_ptr<InstancesDataset> copy() const;
    // A dataset with this header (shared) listing this dataset's very rows, not copies, in a list of its
    // own: for putting the rows in another order before copying them once. The rows keep naming this
    // dataset and must not be changed through it. A row of another length is left out with an alert, as a
    // full copy leaves it out.
    std::shared_ptr<InstancesDataset> listingTheSameRows() const;

    // ---- Header access -------------------------------------------------------------------------------
    long numAttributes() const { return static_cast<long>(m_Attributes->size()); }
    const std::shared_ptr<AttributeProperties>& attributeIndex(long i) const;
    std::shared_ptr<AttributeProperties> attributeName(std::string_view name) const;
    const AttributeList& enumerateAttributes() const { return *m_Attributes; }
    const std::shared_ptr<AttributeList>& m_AttributesList() const { return m_Attributes; }
    // Stores the list as given (the name index is not rebuilt).
    void setM_Attributes(std::shared_ptr<AttributeList> attributes) { m_Attributes = std::move(attributes); }
    const std::string& relationName() const { return m_RelationName; }
    void setRelationName(std::string name) { m_RelationName = std::move(name); }
    long classIndex() const { return m_ClassIndex; }
    // Refuses a position past the header; a negative one means no class attribute.
    void setClassIndex(long index);
    void setM_ClassIndex(long index) { m_ClassIndex = index; }
    void setClass(const AttributeProperties& attribute) { m_ClassIndex = attribute.index(); }
    // Alerts and answers nothing when no class is set.
    std::shared_ptr<AttributeProperties> classAttribute() const;
    long numClasses() const;
    bool checkForAttributeType(long type) const;
    bool checkForStringAttributes() const { return checkForAttributeType(AttributeProperties::STRING); }
    const std::unordered_map<std::string, long>& m_NamesToAttributeIndices() const { return m_NameIndex; }

    // ---- Header changes ------------------------------------------------------------------------------
    void insertAttributeAt(const AttributeProperties& attribute, long position);
    void deleteAttributeAt(long position);
    // Deletes every attribute of the kind except the class attribute.
    void deleteAttributeType(long type);
    void deleteStringAttributes() { deleteAttributeType(AttributeProperties::STRING); }
    void replaceAttributeAt(const AttributeProperties& attribute, long position);
    void renameAttributeIndex(long position, std::string name);
    void renameAttributeAttribute(const AttributeProperties& attribute, std::string name) {
        renameAttributeIndex(attribute.index(), std::move(name));
    }
    void renameAttributeValueIndex(long position, long valueIndex, std::string name);
    void renameAttributeValueAttribute(const AttributeProperties& attribute, std::string_view value,
                                       std::string name);
    // An empty dataset with this header in which string and relational attributes hold no values.
    std::shared_ptr<InstancesDataset> stringFreeStructure() const;
    // Ends any sharing of the attribute list object.
    void freshAttributeInfo();
    std::optional<std::string> equalHeadersMsg(const InstancesDataset& other) const;
    bool equalHeaders(const InstancesDataset& other) const { return !equalHeadersMsg(other).has_value(); }
    bool equalHeadersNull(const InstancesDataset& other) const;

    // ---- Rows ----------------------------------------------------------------------------------------
    long numInstances() const { return static_cast<long>(m_Instances.size()); }
    const std::shared_ptr<Instance>& instance(long i) const;
    const std::shared_ptr<Instance>& firstInstance() const { return instance(0); }
    std::shared_ptr<Instance> lastInstance() const;
    const std::vector<std::shared_ptr<Instance>>& enumerateInstances() const { return m_Instances; }
    // Appends a copy of the row that belongs to this dataset; the caller's row is not kept. A row whose
    // length differs from the header is refused with an alert.
    void add(const Instance& row);
    // Appends the row itself (no copy); for producers that made the row for this dataset. Refused like
    // add when its length differs.
    void addOwned(std::shared_ptr<Instance> row);
    // Appends an empty placeholder (removed again by compactify).
    void addPlaceholder() { m_Instances.push_back(nullptr); }
    void deleteAll() { m_Instances.clear(); }
    void deleteRow(long i);
    std::shared_ptr<Instance> remove(long i);
    void compactify();
    void copyInstances(long from, InstancesDataset& dest, long num) const;
    // A new dataset with this header (shared), relation name and class index, holding copies of the rows
    // that `keep` accepts, in order, made in one block.
    std::shared_ptr<InstancesDataset> copyOfRows(const std::function<bool(const Instance&)>& keep) const;
    // Keeps the rows whose value at the position is present (no rows when all are missing).
    void deleteWithMissingIndex(long attributeIndex);
    void deleteWithMissingAttribute(const AttributeProperties& attribute) {
        deleteWithMissingIndex(attribute.index());
    }
    void deleteWithMissingClass();
    bool checkInstance(const Instance& row) const;
    // The columns of two datasets with equally many rows side by side; alert and nothing otherwise.
    static std::shared_ptr<InstancesDataset> mergeInstances(const InstancesDataset& first,
                                                            const InstancesDataset& second);

    // ---- Text of the native format --------------------------------------------------------------------
    // The whole dataset: relation line, declarations, "@data" and the rows.
    std::string toString() const;
    // The rows only, separated by line feeds (none after the last).
    std::string stringWithoutHeader() const;

    // ---- Statistics of one attribute -------------------------------------------------------------------
    // An attribute position outside the header alerts "Index out of range" and answers 0 (or nothing).
    // The value of every row at the position, in row order (missing values stay NaN).
    std::vector<double> attributeToDoubleArray(long a) const;
    double sumOfWeights() const;
    // Numeric and date: the weighted mean of the present values (0 when their weights sum to 0 or less).
    // Nominal: the label with the largest summed weight (first on ties, 0 when none is above 0); the
    // weights are summed as they are, so fractional weights count. Other kinds: 0.
    double meanOrModeIndex(long a) const;
    double meanOrModeAttribute(const AttributeProperties& attribute) const {
        return meanOrModeIndex(attribute.index());
    }
    // Numeric and date: distinct present values; other kinds: the number of values of the attribute.
    long numDistinctValuesIndex(long a) const;
    long numDistinctValuesAttribute(const AttributeProperties& attribute) const {
        return numDistinctValuesIndex(attribute.index());
    }
    // Weighted sample variance (sum of weights - 1 in the denominator) of a numeric, date or nominal
    // attribute, computed in two passes; 0 when the weights sum to 1 or less. Other kinds alert.
    double varianceIndex(long a) const;
    // The square root of varianceIndex, worked out in units of a power of two near the largest magnitude of
    // the values: the same number wherever the variance is a number, and also for values near 1e300 or
    // 1e-300 whose squares lie beyond or below the range of numbers.
    double stdDevIndex(long a) const;
    double variance(const AttributeProperties& attribute) const { return varianceIndex(attribute.index()); }
    // The k-th smallest present value, k counted from 1 (the smallest) to the number of present values.
    // Reorders the rows: rows missing at a go to the end, the others are partitioned around position k-1.
    double kthSmallestValueIndex(long a, long k);
    double kthSmallestValueAttribute(const AttributeProperties& attribute, long k) {
        return kthSmallestValueIndex(attribute.index(), k);
    }
    AttributeStats attributeStats(long a) const;

    // ---- Ordering of the rows (positions outside the rows alert "Index out of range") -------------------
    void swap(long i, long second);
    // One partition step of rows l..r by their value at a around the middle row; the split position.
    long partition(long a, long l, long r);
    void quickSort(long a, long left, long right);
    // Position of the k-th smallest (k from 1) among rows left..right, partitioning them on the way.
    long select(long a, long left, long right, long k);
    // Ascending by value at a, rows missing at a last; not stable.
    void sort(long a);
    void sortAttribute(const AttributeProperties& attribute) { sort(attribute.index()); }
    // One sort per name, from the last name to the first; a name not in the header sorts by attribute 0.
    void sortAttributes(const std::vector<std::string>& names);

    // ---- Sampling and folds (new datasets share this header; nullptr after an alert) --------------------
    // A uniform shuffle of the rows in place.
    void randomize();
    // As many rows as this dataset, drawn uniformly with replacement.
    std::shared_ptr<InstancesDataset> resample() const;
    // As many rows, drawn with probabilities proportional to the weights (one per row, in row order);
    // every drawn row gets weight 1. Negative, NaN or infinite weights, or weights summing to 0, alert.
    std::shared_ptr<InstancesDataset> resampleWithWeights() const;
    std::shared_ptr<InstancesDataset> resampleWithWeights(std::span<const double> weights) const;
    // Brings rows of one class value together, then spreads them over the folds with stratStep.
    void stratify(long numFolds);
    // Rows 0, k, 2k, ..., then 1, k + 1, ..., and so on; k below 1 alerts and changes nothing.
    void stratStep(long numFolds);
    // The folds follow each other in row order; the first (n mod numFolds) hold one row more.
    std::shared_ptr<InstancesDataset> testCV(long numFolds, long numFold) const;
    std::shared_ptr<InstancesDataset> trainCV(long numFolds, long numFold) const;
    std::shared_ptr<InstancesDataset> trainCVRand(long numFolds, long numFold) const;
    // The rows testCV and trainCVRand copy, in the same order after the same draws, listed as
    // listingTheSameRows lists them: this dataset's very rows, which keep naming it and must not be changed
    // through the listing.
    std::shared_ptr<InstancesDataset> testCVListing(long numFolds, long numFold) const;
    std::shared_ptr<InstancesDataset> trainCVRandListing(long numFolds, long numFold) const;

    // ---- Text summaries --------------------------------------------------------------------------------
    // Relation name, counts and one line per attribute with its kinds of values, missing, unique and
    // distinct counts.
    std::string toSummaryString() const;
    // One line per row: the row's text, two blanks and its weight with six decimals.
    std::string instancesAndWeights() const;

    // ---- Buffers of the native reader for sparse rows -------------------------------------------------
    std::vector<double> m_ValueBuffer;
    std::vector<int> m_IndicesBuffer;

    // ---- Values the analysis windows keep with a dataset; no operation reads, copies or archives them --
    struct WindowSettings {
        std::any calculateDistributions;
        std::optional<std::string> filePathModel, defaultChartInit, initialDataFlag, throughPathFlag,
            zoridFormatDataFlag;
        bool hasHeader = false;
        bool headerFlag = false;
        bool headTest = false;
        platform::OptionalJson keyPathAttributes, modelData, mixModelDict;
        std::optional<double> coordinatePoint;
    };
    WindowSettings windowSettings;

    // ---- Keyed archive: "Attributes", "Instances", "RelationName", "ClassIndex", "ValueBuffer",
    // "IndicesBuffer" ------------------------------------------------------------------------------------
    std::string className() const override { return "InstancesDataset"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // Copies of the rows appended to dest, in this order, made in one block that holds their values too.
    static void copyRows(std::span<const Instance* const> sources, InstancesDataset& dest);
    // Appends rows from .. end - 1 themselves to the listing (which shares this header), leaving out the
    // rows listingTheSameRows leaves out.
    void listRows(long from, long end, InstancesDataset& listing) const;
    // True when the row has one value per attribute; alerts otherwise.
    bool fitsHeader(const Instance& row) const;
    friend class Instance;  // an unarchived row replaces itself in its dataset's row list
    void rebuildNameIndex();
    // Installs a new attribute list and its name index.
    void replaceHeader(std::shared_ptr<AttributeList> attributes);
    // Applies `change` to every row with its dataset reference cleared, as free rows allow it.
    template <typename Change>
    void changeEveryRow(Change change);
    bool nameTakenElsewhere(const std::string& name, long position, const char* title);

    std::string m_RelationName;
    std::shared_ptr<AttributeList> m_Attributes;
    std::vector<std::shared_ptr<Instance>> m_Instances;
    long m_ClassIndex = 0;
    std::unordered_map<std::string, long> m_NameIndex;
};

}  // namespace norvatek
