/*
 * Builds artificial datasets with chosen numbers of nominal, numeric, string, date and relational
 * attributes, plus an optional class, from a seeded random stream. generate restarts the stream
 * and then takes one of two routes: generateOrdinary makes the attributes and fills row after row,
 * while generateMultiInstance combines an outer dataset with bags made by a changed copy of this
 * generator. Nested data comes from further TestInstances objects or from stored headers, with
 * seeds drawn from the current stream. The order of the draws is therefore part of the result:
 * moving one changes the dataset a seed gives. Some setters clear settings that depend on them, so
 * they must be called first.
 */
#include "data/generators/TestInstances.h"

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <unicode/utf8.h>

#include <cstdlib>

namespace norvatek {
namespace {

// The most rows, attributes of one kind, and labels of one attribute a test dataset may ask for: every
// value is made in memory.
constexpr long kMaxRows = 100000000;
constexpr long kMaxCount = 100000;

// An integer option: its value, or the default when it is absent or empty; a value that is not a whole
// number within [min, max] is refused.
long countOption(std::string_view name, long fallback, std::vector<std::string>& options, long min = 0,
                 long max = kMaxCount) {
    return getIntegerOption(name, options, min, max).value_or(fallback);
}

// The characters of a UTF-8 text, each as a text of its own.
std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        out.emplace_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

// The dataset without its class attribute (the last one).
void dropClass(InstancesDataset& data) {
    // The position is read before the class is unset, because afterwards it could no longer be
    // asked for. A dataset without a class is left with its attributes unchanged.
    const long last = data.classIndex();
    data.setClassIndex(-1);
    if (last >= 0) data.deleteAttributeAt(last);
}

}  // namespace

TestInstances::TestInstances() {
    // Going through setSeed brings m_Seed, the engine and m_Random into step from the start.
    setSeed(1);
}

// The copy gets the settings, not the generated dataset. Its random stream starts afresh from the
// seed, wherever the source's stream stands.
std::shared_ptr<TestInstances> TestInstances::clone() const {
    auto copy = std::make_shared<TestInstances>();
    copy->assign(*this);
    return copy;
}

void TestInstances::assign(const TestInstances& other) {
    setRelation(other.m_Relation);
    setSeed(other.m_Seed);
    setNumInstances(other.m_NumInstances);
    // This has to come before setRelationalClassFormat below, because it discards the stored class
    // header.
    setClassType(other.m_ClassType);
    setNumClasses(other.m_NumClasses);
    setClassIndex(other.m_ClassIndex);
    setNumNominal(other.m_NumNominal);
    setNumNominalValues(other.m_NumNominalValues);
    setNumNumeric(other.m_NumNumeric);
    setNumString(other.m_NumString);
    setNumDate(other.m_NumDate);
    setNumRelationalNominal(other.m_NumRelationalNominal);
    setNumRelationalNominalValues(other.m_NumRelationalNominalValues);
    setNumRelationalNumeric(other.m_NumRelationalNumeric);
    setNumRelationalString(other.m_NumRelationalString);
    setNumRelationalDate(other.m_NumRelationalDate);
    setMultiInstance(other.m_MultiInstance);
    // This empties the list of headers, so the loop that copies them has to follow. A source list
    // longer than the count still copies fully, since setRelationalFormat appends at the position
    // just past the end.
    setNumRelational(other.m_NumRelational);
    for (std::size_t i = 0; i < other.m_RelationalFormat.size(); ++i)
        setRelationalFormat(static_cast<long>(i), other.m_RelationalFormat[i]);
    setRelationalClassFormat(other.m_RelationalClassFormat);
    setNumInstancesRelational(other.m_NumInstancesRelational);
    // The list itself, whatever its length: a copy never refuses what its source holds.
    m_Words = other.m_Words;
    setWordSeparators(other.m_WordSeparators);
}

void TestInstances::setSeed(std::int64_t seed) {
    m_Seed = seed;
    // The absolute value is formed in unsigned arithmetic, because negating the smallest 64-bit
    // integer would overflow.
    const std::uint64_t magnitude =
        seed < 0 ? 0 - static_cast<std::uint64_t>(seed) : static_cast<std::uint64_t>(seed);
    m_Engine.seed(static_cast<std::uint64_t>(seed));
    // m_Random falls in 0 to |seed| - 1: seed -5 allows 0 to 4, and seed 1 allows only 0. Seed 0
    // is handled apart to avoid a division by zero; it is a real case, as generateMultiInstance
    // passes m_Random on as a seed. For other seeds this uses up the first draw of the stream.
    m_Random = magnitude == 0 ? 0 : static_cast<std::int64_t>(nextDraw() % magnitude);
}

void TestInstances::setClassType(long type) {
    m_ClassType = type;
    // A header stored for the former type is dropped, so a relational class goes back to generated
    // bags until a new header is set.
    m_RelationalClassFormat.reset();
}

void TestInstances::setNumRelational(long n) {
    m_NumRelational = n;
    // All stored headers are forgotten, even when the count stays the same. An empty entry makes
    // generateAttribute generate a header, and a negative count gives an empty list.
    m_RelationalFormat.assign(static_cast<std::size_t>(std::max(n, 0L)), nullptr);
}

void TestInstances::setRelationalFormat(long position, const std::shared_ptr<InstancesDataset>& format) {
    // The position just past the end is allowed and appends. That lengthens the list but leaves
    // m_NumRelational unchanged, so the added header is not used for an attribute until the count
    // covers it.
    if (position < 0 || position > static_cast<long>(m_RelationalFormat.size())) return;
    auto header = format ? InstancesDataset::createFrom(*format, 0) : nullptr;
    if (position == static_cast<long>(m_RelationalFormat.size()))
        m_RelationalFormat.push_back(std::move(header));
    else
        m_RelationalFormat[static_cast<std::size_t>(position)] = std::move(header);
}

std::shared_ptr<InstancesDataset> TestInstances::getRelationalFormat(long position) const {
    if (position < 0 || position >= static_cast<long>(m_RelationalFormat.size())) return nullptr;
    return m_RelationalFormat[static_cast<std::size_t>(position)];
}

void TestInstances::setRelationalClassFormat(const std::shared_ptr<InstancesDataset>& format) {
    m_RelationalClassFormat = format ? InstancesDataset::createFrom(*format, 0) : nullptr;
}

void TestInstances::setWords(std::string_view words) {
    auto list = listToArray(words);
    // A refused list leaves the former words in place. An empty text also counts as too short,
    // since listToArray turns it into one empty word, whereas "a," passes as two.
    if (list.size() < 2) {
        platform::alert(datamsg::kEstimatorError, datamsg::kAtLeastTwoWords);
        return;
    }
    m_Words = std::move(list);
}

// Empty fields are kept, so a list with n commas gives n + 1 elements: "a,,b" becomes "a", "" and
// "b".
std::vector<std::string> TestInstances::listToArray(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        out.emplace_back(
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// Reverses listToArray as long as no element holds a comma itself. An empty array gives "", which
// listToArray would read back as one empty element.
std::string TestInstances::arrayToList(const std::vector<std::string>& array) {
    std::string out;
    for (std::size_t i = 0; i < array.size(); ++i) out += (i > 0 ? "," : "") + array[i];
    return out;
}

long TestInstances::getNumAttributes() const {
    // The class counts as one more attribute, which generateOrdinary relies on when it places the
    // class last.
    return m_NumNominal + m_NumNumeric + m_NumString + m_NumDate + m_NumRelational + (getNoClass() ? 0 : 1);
}

std::vector<Option> TestInstances::listOptions() const {
    return {
        Option("\tThe name of the data set.", "relation", 1, "-relation <name>"),
        Option("\tThe seed value.", "seed", 1, "-seed <num>"),
        Option("\tThe number of instances in the datasets (default 20).", "num-instances", 1,
               "-num-instances <num>"),
        Option("\tThe class type, see constants in Zorid.core.Attribute\n\t(default 1=nominal).",
               "class-type", 1, "-class-type <num>"),
        Option("\tThe number of classes to generate (for nominal classes only)\n\t(default 2).",
               "class-values", 1, "-class-values <num>"),
        Option("\tDoesn't include a class attribute in the output.", "no-class", 0, "-no-class"),
        Option("\tThe number of nominal attributes (default 1).", "nominal", 0, "-nominal"),
        Option("\tThe number of values for nominal attributes (default 2).", "nominal-values", 1,
               "-nominal-values <num>"),
        Option("\tThe number of numeric attributes (default 0).", "numeric", 1, "-numeric <num>"),
        Option("\tThe number of string attributes (default 0).", "string", 1, "-string <num>"),
        Option("\tThe words to use in string attributes.", "words", 1, "-words <comma-separated-list>"),
        Option("\tThe word separators to use in string attributes.", "word-separators", 1,
               "-word-separators <chars>"),
        Option("\tThe number of date attributes (default 0).", "date", 1, "-date <num>"),
        Option("\tThe number of relational attributes (default 0).", "relational", 1, "-relational <num>"),
        Option("\tThe number of nominal attributes in a rel. attribute (default 1).", "relational-nominal", 1,
               "-relational-nominal <num>"),
        Option("\tThe number of values for nominal attributes in a rel. attribute (default 2).",
               "relational-nominal-values", 1, "-relational-nominal-values <num>"),
        Option("\tThe number of numeric attributes in a rel. attribute (default 0).", "relational-numeric", 1,
               "-relational-numeric <num>"),
        Option("\tThe number of string attributes in a rel. attribute (default 0).", "relational-string", 1,
               "-relational-string <num>"),
        Option("\tThe number of date attributes in a rel. attribute (default 0).", "relational-date", 1,
               "-relational-date <num>"),
        Option("\tThe number of instances in relational/bag attributes (default 10).",
               "num-instances-relational", 1, "-num-instances-relational <num>"),
        Option("\tGenerates multi-instance data.", "multi-instance", 0, "-multi-instance"),
        Option(
            "\tThe Capabilities handler to base the dataset on.\n\tThe other parameters can be used to "
            "override "
            "the ones\n\tdetermined from the handler. Additional parameters for\n\thandler can be passed on "
            "after the '--'.",
            "W", 0, "-W <classname>"),
    };
}

void TestInstances::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the generator as it was.
    Utilities::getOption("W", options);
    const auto relation = Utilities::getOption("relation", options);
    const long seed = countOption("seed", 1, options, kAnyInteger.first, kAnyInteger.second);
    const long rows = countOption("num-instances", 20, options, 0, kMaxRows);
    const bool noClass = Utilities::getFlag("no-class", options);
    // These stay empty with "-no-class", and the class options are then left unread in the list.
    // The setters below test the same flag before they use the values.
    std::optional<long> classType, classValues, classIndex;
    if (!noClass) {
        classType = countOption("class-type", AttributeProperties::NOMINAL, options, AttributeProperties::NUMERIC,
                                AttributeProperties::RELATIONAL);
        classValues = countOption("class-values", 2, options);
        classIndex = countOption("class-index", CLASS_IS_LAST, options, CLASS_IS_LAST, kMaxCount);
    }
    const long nominal = countOption("nominal", 1, options);
    const long nominalValues = countOption("nominal-values", 2, options);
    const long numeric = countOption("numeric", 0, options);
    const long strings = countOption("string", 0, options);
    const auto words = Utilities::getOption("words", options);
    const std::string separators = Utilities::getOption("word-separators", options).value_or("");
    const long dates = countOption("date", 0, options);
    const long relational = countOption("relational", 0, options);
    const long relationalNominal = countOption("relational-nominal", 1, options);
    const long relationalNominalValues = countOption("relational-nominal-values", 2, options);
    const long relationalNumeric = countOption("relational-numeric", 0, options);
    const long relationalString = countOption("relational-string", 0, options);
    const long relationalRows = countOption("num-instances-relational", 10, options);
    const bool multiInstance = Utilities::getFlag("multi-instance", options);

    setRelation(relation && !relation->empty() ? *relation : "Testdata");
    setSeed(seed);
    setNumInstances(rows);
    setNoClass(noClass);
    if (!noClass) {
        // Drops a class header set earlier, just as setNumRelational below drops the attribute
        // headers. Headers meant to apply have to be set after the options.
        setClassType(*classType);
        setNumClasses(*classValues);
        setClassIndex(*classIndex);
    }
    setNumNominal(nominal);
    setNumNominalValues(nominalValues);
    setNumNumeric(numeric);
    setNumString(strings);
    // Without the option there are no words (and nothing to complain about).
    if (words)
        setWords(*words);
    else
        m_Words.clear();
    setWordSeparators(separators);
    setNumDate(dates);
    setNumRelational(relational);
    setNumRelationalNominal(relationalNominal);
    setNumRelationalNominalValues(relationalNominalValues);
    setNumRelationalNumeric(relationalNumeric);
    setNumRelationalString(relationalString);
    setNumInstancesRelational(relationalRows);
    setMultiInstance(multiInstance);
}

// ---- Generation
// ---------------------------------------------------------------------------------------------

long TestInstances::drawBelow(long bound) {
    if (bound < 1) return 0;
    const auto b = static_cast<std::uint64_t>(bound);
    // Rejection of the short top range keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % b);
    std::uint64_t x;
    do x = nextDraw();
    while (x >= limit);
    return static_cast<long>(x % b);
}

// The index counts within one kind and starts at 0, while names start at 1: with the prefix " ",
// the first nominal attribute is " Nominal1" with labels "att1val1", "att1val2" and so on.
// CLASS_IS_LAST as index marks the class, which is named "Class" whatever its type and has labels
// "class1", "class2".
std::shared_ptr<AttributeProperties> TestInstances::generateAttribute(long index, long attType,
                                                                      const std::string& namePrefix) {
    const bool isClass = index == CLASS_IS_LAST;
    const long n = index + 1;
    auto named = [&](const char* kind) {
        return namePrefix + (isClass ? std::string("Class") : platform::stringWithFormat("%@%ld", kind, n));
    };
    switch (attType) {
        case AttributeProperties::NUMERIC:
            return AttributeProperties::numeric(named("Numeric"));
        case AttributeProperties::NOMINAL: {
            std::vector<std::string> labels;
            const long count = isClass ? m_NumClasses : m_NumNominalValues;
            for (long v = 1; v <= count; ++v)
                labels.push_back(isClass ? platform::stringWithFormat("class%ld", v)
                                         : platform::stringWithFormat("att%ldval%ld", n, v));
            return AttributeProperties::nominal(named("Nominal"), std::move(labels));
        }
        case AttributeProperties::STRING:
            return AttributeProperties::string(named("String"));
        case AttributeProperties::DATE:
            // The pattern has to match the text that generateDate builds, or its dates would not
            // parse.
            return AttributeProperties::date(named("Date"), "yyyy-MM-dd");
        case AttributeProperties::RELATIONAL: {
            auto header = isClass ? m_RelationalClassFormat : getRelationalFormat(index);
            // Generating a header uses a draw from this stream, while a stored one does not, so
            // setting a header also changes the values that follow.
            if (!header) header = generateRelationalFormat();
            return AttributeProperties::relational(named("Relational"), std::move(header));
        }
        default:
            platform::alert(datamsg::kEstimatorError,
                            platform::stringWithFormat(datamsg::kAttributeTypeUnknown, attType));
            // Only the class can bring an unknown type here from generateOrdinary, which takes the
            // other types from a fixed table. It then goes on without a class.
            return nullptr;
    }
}

// Makes a dataset from the relational settings with a generator of its own. It is given a nominal
// class, which the callers can remove with dropClass. The result is held by a shared pointer and
// so outlives the local generator.
std::shared_ptr<InstancesDataset> TestInstances::generateBag(long rows) {
    TestInstances bags;
    bags.setNumNominal(m_NumRelationalNominal);
    bags.setNumNominalValues(m_NumRelationalNominalValues);
    bags.setNumNumeric(m_NumRelationalNumeric);
    bags.setNumString(m_NumRelationalString);
    bags.setNumDate(m_NumRelationalDate);
    // Assigned directly because setWords would refuse an empty list, which is a valid state here.
    bags.m_Words = m_Words;
    bags.setWordSeparators(m_WordSeparators);
    // A seed drawn from this stream makes successive bags differ while the whole stays repeatable.
    // A fixed seed would produce the same bag each time.
    bags.setSeed(static_cast<std::int64_t>(nextDraw()));
    bags.setNumInstances(rows);
    bags.setClassType(AttributeProperties::NOMINAL);
    return bags.generate();
}

std::shared_ptr<InstancesDataset> TestInstances::generateRelationalFormat() {
    auto data = std::make_shared<InstancesDataset>();
    // Zero rows are enough, since only the attributes are wanted.
    data->instances(*generateBag(0));
    if (!getNoClass()) dropClass(*data);
    return data;
}

std::shared_ptr<InstancesDataset> TestInstances::generateRelationalData(
    const std::shared_ptr<InstancesDataset>& header) {
    auto bag = InstancesDataset::createFrom(*header, m_NumInstancesRelational);
    for (long r = 0; r < m_NumInstancesRelational; ++r) {
        auto row = std::make_shared<Instance>();
        row->instanceAttribute(bag->numAttributes());
        // With a class value of 0 the numeric cells of a bag all become -0.5. A relational
        // attribute inside the header leads back into this method, one level deeper, until a
        // header has none.
        for (long j = 0; j < bag->numAttributes(); ++j) row->setValue(j, generateAttributeValue(*bag, j, 0));
        bag->addOwned(std::move(row));
    }
    return bag;
}

std::string TestInstances::generateString() {
    const auto separators = characters(m_WordSeparators);
    std::string value = " ";
    // Draws as many words as the list holds, with repetition. The words "a" and "b" with separator
    // "-" can give " b-b". An empty separator text joins the words directly, and an empty word
    // list leaves just the leading blank.
    for (std::size_t i = 0; i < m_Words.size(); ++i) {
        if (i > 0 && !separators.empty())
            value += separators[static_cast<std::size_t>(drawBelow(static_cast<long>(separators.size())))];
        value += m_Words[static_cast<std::size_t>(drawBelow(static_cast<long>(m_Words.size())))];
    }
    return value;
}

double TestInstances::generateDate(const AttributeProperties& attribute) {
    // The date is 1 January of a year from 2000 to 2099. A text that cannot be parsed becomes a
    // missing value.
    const auto seconds = attribute.parseDate(platform::stringWithFormat("%d-01-01", 2000 + drawBelow(100)));
    return seconds ? *seconds : Utilities::missingValue();
}

// Returns the class value in the form a row stores. For a nominal class that is the label's
// position from 0; for string and relational classes the text or bag is first added to the
// attribute and the number returned by that call is used.
double TestInstances::generateClassValue(InstancesDataset& data) {
    const auto classAttribute = data.classAttribute();
    if (!classAttribute) return Utilities::missingValue();
    switch (m_ClassType) {
        case AttributeProperties::NUMERIC: {
            // Drawn in a statement of its own because C++ leaves the order of two calls within one
            // sum open, and a different order would change the data for a given seed.
            const double quarter = 0.25 * static_cast<double>(nextDraw());
            return static_cast<double>(drawBelow(std::max(2L, m_NumNominal))) + quarter;
        }
        case AttributeProperties::NOMINAL:
            return static_cast<double>(drawBelow(data.numClasses()));
        case AttributeProperties::STRING:
            return static_cast<double>(classAttribute->addStringValue(generateString()));
        case AttributeProperties::DATE:
            return generateDate(*classAttribute);
        case AttributeProperties::RELATIONAL: {
            // A stored header is used as the value itself for every row. It was saved without
            // rows, so the bags are then empty; otherwise each call generates a new one.
            std::shared_ptr<InstancesDataset> value = m_RelationalClassFormat;
            if (!value) {
                value = std::make_shared<InstancesDataset>();
                value->instances(*generateBag(m_NumInstancesRelational));
                dropClass(*value);
            }
            return static_cast<double>(classAttribute->addRelation(value));
        }
        default:
            return Utilities::missingValue();
    }
}

double TestInstances::generateAttributeValue(InstancesDataset& data, long index, double classVal) {
    const auto& attribute = data.attributeIndex(index);
    switch (attribute->type()) {
        case AttributeProperties::NUMERIC:
            // Numeric attributes follow the class without a draw: class value 0 gives -0.5, 1
            // gives 3.5 and 2 gives 7.5. Several numeric attributes in a row therefore hold the
            // same number.
            return 4.0 * classVal - 0.5;
        case AttributeProperties::NOMINAL:
            return static_cast<double>(drawBelow(attribute->numValues()));
        case AttributeProperties::STRING:
            return static_cast<double>(attribute->addStringValue(generateString()));
        case AttributeProperties::DATE:
            return generateDate(*attribute);
        case AttributeProperties::RELATIONAL:
            return static_cast<double>(attribute->addRelation(generateRelationalData(attribute->relation())));
        default:
            return Utilities::missingValue();
    }
}

std::shared_ptr<InstancesDataset> TestInstances::generate() {
    return generate(" ");
}

std::shared_ptr<InstancesDataset> TestInstances::generate(const std::string& namePrefix) {
    // Every generation starts from the seed, so one seed gives one dataset.
    setSeed(m_Seed);
    return m_MultiInstance ? generateMultiInstance(namePrefix) : generateOrdinary(namePrefix);
}

std::shared_ptr<InstancesDataset> TestInstances::generateOrdinary(const std::string& namePrefix) {
    // With three other attributes and a class the total is 4, so the last position is 3. That
    // equals the number of attributes present when the class is inserted, and the insertion below
    // then appends. The range check keeps larger positions from reaching past the end of the list.
    const long classPosition = m_ClassIndex == CLASS_IS_LAST ? getNumAttributes() - 1 : m_ClassIndex;
    if (classPosition < NO_CLASS || classPosition == CLASS_IS_LAST || classPosition >= getNumAttributes()) {
        platform::alert(datamsg::kErrorInTheData,
                        platform::stringWithFormat(datamsg::kInvalidClassIndex, m_ClassIndex));
        return nullptr;
    }
    AttributeList attributes;
    // The order of this table is the order of the attributes in the dataset. generateMultiInstance
    // depends on nominal coming before relational.
    const std::pair<long, long> kinds[] = {{AttributeProperties::NOMINAL, m_NumNominal},
                                           {AttributeProperties::NUMERIC, m_NumNumeric},
                                           {AttributeProperties::STRING, m_NumString},
                                           {AttributeProperties::DATE, m_NumDate},
                                           {AttributeProperties::RELATIONAL, m_NumRelational}};
    for (const auto& [kind, count] : kinds)
        for (long i = 0; i < count; ++i) attributes.push_back(generateAttribute(i, kind, namePrefix));
    bool hasClass = classPosition != NO_CLASS;
    if (hasClass) {
        // Made after the other attributes and then inserted. A relational class may need a draw
        // for its header, so creating it earlier would shift the stream.
        auto classAttribute = generateAttribute(CLASS_IS_LAST, m_ClassType, namePrefix);
        hasClass = classAttribute != nullptr;
        if (hasClass) attributes.insert(attributes.begin() + classPosition, std::move(classAttribute));
    }
    // The dataset must exist before the rows, because string and relational values are added to
    // its attributes while the rows are filled. m_Data and the caller share the result; the next
    // generation puts a new dataset in m_Data and leaves the caller's alone.
    m_Data = InstancesDataset::create(m_Relation, std::move(attributes), m_NumInstances);
    m_Data->setClassIndex(hasClass ? classPosition : -1);

    for (long r = 0; r < m_NumInstances; ++r) {
        auto row = std::make_shared<Instance>();
        row->instanceAttribute(m_Data->numAttributes());
        row->setDataset(m_Data.get());
        // The class value comes first because the numeric attributes are calculated from it.
        // Without a class a raw draw takes its place, so that these attributes still vary from row
        // to row.
        const double classValue = hasClass ? generateClassValue(*m_Data) : static_cast<double>(nextDraw());
        if (hasClass) row->setClassValue(classValue);
        for (long j = 0; j < m_Data->numAttributes(); ++j)
            if (j != m_Data->classIndex()) row->setValue(j, generateAttributeValue(*m_Data, j, classValue));
        m_Data->addOwned(std::move(row));
    }
    return m_Data;
}

std::shared_ptr<InstancesDataset> TestInstances::generateMultiInstance(const std::string& namePrefix) {
    // The bags: this generator's attributes without its class, under the prefix "bagAtt_".
    const auto bags = clone();
    // Needed to end the recursion: the copy would otherwise come back to this method and clone
    // itself again.
    bags->setMultiInstance(false);
    bags->setNumInstances(0);
    bags->setSeed(m_Random);
    auto bagHeader = bags->generate("bagAtt_");
    // Stopping here also covers the dereference in the loop below. Whether generation is refused
    // depends on the class position, and the row count and seed changed later play no part in
    // that.
    if (!bagHeader) return nullptr;
    dropClass(*bagHeader);

    TestInstances outer;
    outer.setRelation(m_Relation);
    outer.setSeed(static_cast<std::int64_t>(nextDraw()));
    outer.setNumNominal(1);
    // Has to precede setRelationalFormat, which would otherwise have its header wiped. The same
    // holds for setClassType and setRelationalClassFormat below.
    outer.setNumRelational(1);
    outer.setRelationalFormat(0, bagHeader);
    outer.setClassType(m_ClassType);
    outer.setNumClasses(m_NumClasses);
    outer.setRelationalClassFormat(m_RelationalClassFormat);
    outer.setNumInstances(m_NumInstances);
    // The outer run fills the relational attribute with empty bags, which the loop below replaces
    // with the real ones.
    outer.setNumInstancesRelational(0);
    m_Data = outer.generate(namePrefix);
    if (!m_Data) return nullptr;

    bags->setNumInstances(m_NumInstancesRelational);
    // The outer dataset has one nominal attribute at position 0, so its relational attribute is at
    // 1.
    const auto& bagAttribute = m_Data->attributeIndex(1);
    for (const auto& row : m_Data->enumerateInstances()) {
        // generate restarts from the stored seed, so without a new one here the rows would all
        // receive the same bag.
        bags->setSeed(static_cast<std::int64_t>(nextDraw()));
        auto bag = std::make_shared<InstancesDataset>();
        bag->instances(*bags->generate("bagAtt_"));
        // The bag's rows must match the header set above, from which the class was removed too.
        dropClass(*bag);
        row->setValue(1, static_cast<double>(bagAttribute->addRelation(std::move(bag))));
    }
    return m_Data;
}

// Lists the settings, not the generated data. Lines starting with "  - " describe the bags of
// relational attributes; stored headers are not shown.
std::string TestInstances::toString() const {
    using platform::stringWithFormat;
    std::string out;
    out += stringWithFormat("Relation: %@\n", m_Relation);
    out += stringWithFormat("Seed: %ld\n", m_Seed);
    out += stringWithFormat("# Instances: %ld\n", m_NumInstances);
    out += stringWithFormat("ClassType: %ld\n", m_ClassType);
    out += stringWithFormat("# Classes: %ld\n", m_NumClasses);
    out += stringWithFormat("Class index: %ld\n", m_ClassIndex);
    out += stringWithFormat("# Nominal: %ld\n", m_NumNominal);
    out += stringWithFormat("# Nominal values: %ld\n", m_NumNominalValues);
    out += stringWithFormat("# Numeric: %ld\n", m_NumNumeric);
    out += stringWithFormat("# String: %ld\n", m_NumString);
    out += stringWithFormat("# Date: %ld\n", m_NumDate);
    out += stringWithFormat("# Relational: %ld\n", m_NumRelational);
    out += stringWithFormat("  - # Nominal: %ld\n", m_NumRelationalNominal);
    out += stringWithFormat("  - # Nominal values: %ld\n", m_NumRelationalNominalValues);
    out += stringWithFormat("  - # Numeric: %ld\n", m_NumRelationalNumeric);
    out += stringWithFormat("  - # String: %ld\n", m_NumRelationalString);
    out += stringWithFormat("  - # Date: %ld\n", m_NumRelationalDate);
    out += stringWithFormat("  - # Instances: %ld\n", m_NumInstancesRelational);
    out += stringWithFormat("Multi-Instance: %d\n", m_MultiInstance ? 1 : 0);
    out += stringWithFormat("Words: %@\n", getWords());
    out += stringWithFormat("Word separators: %@\n", m_WordSeparators);
    return out;
}

}  // namespace norvatek
