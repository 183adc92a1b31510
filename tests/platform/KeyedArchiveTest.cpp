#include "LocaleFree.h"
#include "platform/ClassRegistry.h"
#include "platform/Files.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace norvatek::platform;

namespace {

class Leaf : public Codable {
public:
    std::string className() const override { return "TestLeaf"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeString(name, "name");
        c.encodeDouble(value, "value");
        c.encodeDoubles(values, "values");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        name = c.decodeString("name");
        value = c.decodeDouble("value");
        values = c.decodeDoubles("values");
    }
    std::string name;
    double value = 0;
    std::vector<double> values;
};

class Node : public Codable {
public:
    std::string className() const override { return "TestNode"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        c.encodeObject(left, "left");
        c.encodeObject(right, "right");
        c.encodeObjects(leaves, "leaves");
        c.encodeInt(count, "count");
        c.encodeBool(flag, "flag");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        left = c.decodeObjectOfClass<Leaf>("left");
        right = c.decodeObjectOfClass<Leaf>("right");
        leaves = c.decodeObjects<Leaf>("leaves");
        count = c.decodeInt("count");
        flag = c.decodeBool("flag");
    }
    std::shared_ptr<Leaf> left, right;
    std::vector<std::shared_ptr<Leaf>> leaves;
    std::int64_t count = 0;
    bool flag = false;
};

// One link of a chain of objects, each referring to the next.
class Link : public Codable {
public:
    std::string className() const override { return "TestLink"; }
    void encodeWithCoder(KeyedArchiver& c) const override { c.encodeObject(next, "next"); }
    void initWithCoder(KeyedUnarchiver& c) override { next = c.decodeObjectOfClass<Link>("next"); }
    std::shared_ptr<Link> next;
};

// A number read within a range, as a rule or a kind is.
class Ranged : public Codable {
public:
    std::string className() const override { return "TestRanged"; }
    void encodeWithCoder(KeyedArchiver& c) const override { c.encodeInt(rule, "rule"); }
    void initWithCoder(KeyedUnarchiver& c) override { rule = c.decodeIntInRange("rule", 1, 6); }
    std::int64_t rule = 1;
};

// Writes each of its values as a leaf made only for the archive and freed once written; every leaf is made in
// the same place, so each takes the address of the one before.
class Temporaries : public Codable {
public:
    std::string className() const override { return "TestTemporaries"; }
    void encodeWithCoder(KeyedArchiver& c) const override {
        for (std::size_t k = 0; k < values.size(); ++k) {
            m_place.emplace();
            m_place->value = values[k];
            c.encodeObject(&*m_place, "leaf" + std::to_string(k));
            m_place.reset();
        }
        c.encodeInt(static_cast<std::int64_t>(values.size()), "count");
    }
    void initWithCoder(KeyedUnarchiver& c) override {
        leaves.clear();
        const auto count = c.decodeIntInRange("count", 0, 10);
        for (std::int64_t k = 0; k < count; ++k)
            leaves.push_back(c.decodeObjectOfClass<Leaf>("leaf" + std::to_string(k)));
    }
    std::vector<double> values;
    std::vector<std::shared_ptr<Leaf>> leaves;

private:
    mutable std::optional<Leaf> m_place;
};

void registerTestClasses() {
    ClassRegistry::add<Temporaries>();
    ClassRegistry::add<Ranged>();
    ClassRegistry::add<Leaf>();
    ClassRegistry::add<Node>();
    ClassRegistry::add<Link>();
}

std::string refusal(const std::vector<std::uint8_t>& data) {
    try {
        KeyedUnarchiver::unarchiveObjectWithData(data);
    } catch (const ArchiveError& e) {
        return e.what();
    }
    return "(loaded)";
}

std::shared_ptr<Node> sampleGraph() {
    auto shared = std::make_shared<Leaf>();
    shared->name = "shared";
    shared->value = std::nan("");
    shared->values = {1.5, -2.25, 1e300};
    auto other = std::make_shared<Leaf>();
    other->name = "other";
    auto node = std::make_shared<Node>();
    node->left = shared;
    node->right = shared;
    node->leaves = {other, shared, nullptr};
    node->count = 1LL << 40;
    node->flag = true;
    return node;
}

}  // namespace

TEST(KeyedArchive, RoundTripKeepsValuesAndSharedObjectIdentity) {
    registerTestClasses();
    auto node = sampleGraph();
    const auto data = KeyedArchiver::archivedData(*node);
    auto back = KeyedUnarchiver::unarchiveWithData<Node>(data);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->left);
    EXPECT_EQ(back->left, back->right);  // stored once, restored as one object
    ASSERT_EQ(back->leaves.size(), 3u);
    EXPECT_EQ(back->leaves[1], back->left);
    EXPECT_EQ(back->leaves[2], nullptr);
    EXPECT_EQ(back->leaves[0]->name, "other");
    EXPECT_TRUE(std::isnan(back->left->value));
    EXPECT_EQ(back->left->values, (std::vector<double>{1.5, -2.25, 1e300}));
    EXPECT_EQ(back->count, 1LL << 40);
    EXPECT_TRUE(back->flag);
    // The shared leaf appears once in the tree.
    EXPECT_EQ(KeyedArchiver::archivedTree(*node)["$objects"].size(), 3u);
}

// An object written and then freed is not the object that next takes its address: each leaf made for the
// archive comes back with its own value (the archive wrote the second and third as the first).
TEST(KeyedArchive, AnObjectFreedOnceWrittenIsNotTakenForTheNextAtItsAddress) {
    registerTestClasses();
    Temporaries temporaries;
    temporaries.values = {1.0, 2.0, 3.0};
    const auto back = copyByArchiving(temporaries);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->leaves.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(back->leaves[k]) << k;
        EXPECT_EQ(back->leaves[k]->value, temporaries.values[k]) << k;
    }
    EXPECT_NE(back->leaves[0], back->leaves[1]);
    // A copy of an object is another object; an assigned object stays itself.
    Leaf a, b;
    const Leaf c = a;
    EXPECT_NE(c.archiveIdentity(), a.archiveIdentity());
    const auto before = a.archiveIdentity();
    a = b;
    EXPECT_EQ(a.archiveIdentity(), before);
}

TEST(KeyedArchive, CopyByArchivingIsDeep) {
    registerTestClasses();
    auto node = sampleGraph();
    auto copy = copyByArchiving(*node);
    copy->left->name = "changed";
    EXPECT_EQ(node->left->name, "shared");
    EXPECT_EQ(copy->right->name, "changed");
}

TEST(KeyedArchive, FileRoundTripAndBadFilesGiveClearErrors) {
    registerTestClasses();
    const auto dir = std::filesystem::temp_directory_path() / "norvatek_archive_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "model.archive").string();
    auto node = sampleGraph();
    KeyedArchiver::archiveRootObject(*node, path);
    auto back = std::dynamic_pointer_cast<Node>(KeyedUnarchiver::unarchiveObjectWithFile(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->left->name, "shared");

    const auto data = KeyedArchiver::archivedData(*node);
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},                                                      // empty
        std::vector<std::uint8_t>(data.begin(), data.begin() + data.size() / 2),  // truncated
        {'h', 'e', 'l', 'l', 'o'},                               // not CBOR
        Json::to_cbor(Json{{"a", 1}}),                           // CBOR but not an archive
        Json::to_cbor(Json{{"$archiver", "NorvatekKeyedArchiver"}, {"$top", {{"$ref", 5}}}, {"$objects", Json::array()}}),
        Json::to_cbor(Json{{"$archiver", "NorvatekKeyedArchiver"}, {"$top", {{"$ref", 0}}},
                           {"$objects", {{{"$class", "NoSuchClass"}}}}}),
    };
    for (std::size_t i = 0; i < bad.size(); ++i)
        EXPECT_THROW(KeyedUnarchiver::unarchiveObjectWithData(bad[i]), ArchiveError) << "case " << i;
    EXPECT_THROW(KeyedUnarchiver::unarchiveObjectWithFile((dir / "missing").string()), ArchiveError);

    // A wrongly typed value is refused, not misread.
    auto tree = KeyedArchiver::archivedTree(*node);
    tree["$objects"][1]["value"] = "text";
    EXPECT_THROW(KeyedUnarchiver::unarchiveObjectWithData(Json::to_cbor(tree)), ArchiveError);

    // A failed write says why and leaves the previous file as it was.
    EXPECT_THROW(KeyedArchiver::archiveRootObject(*node, (dir / "no_such_dir" / "x").string()), ArchiveError);
    const auto before = readTextFile(path);
    ASSERT_TRUE(before);
    setWriteFailureForTesting([](const std::string&) { return std::optional<int>(ENOSPC); });
    try {
        KeyedArchiver::archiveRootObject(Leaf(), path);
        ADD_FAILURE() << "a write to a full disk was taken for done";
    } catch (const ArchiveError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write the archive file " + path + ": " + norvatek::testing::systemMessage(ENOSPC));
    }
    setWriteFailureForTesting({});
    EXPECT_EQ(readTextFile(path), before);
    std::filesystem::remove_all(dir);
}

TEST(KeyedArchive, EveryChangedOrLostByteOfAnArchiveIsRefusedOnLoad) {
    registerTestClasses();
    const auto data = KeyedArchiver::archivedData(*sampleGraph());
    for (std::size_t i = 0; i < data.size(); ++i) {
        for (const std::uint8_t flip : {0x01, 0x80}) {
            auto damaged = data;
            damaged[i] ^= flip;
            EXPECT_THROW(KeyedUnarchiver::unarchiveObjectWithData(damaged), ArchiveError) << "byte " << i;
        }
        auto shorter = data;
        shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
        EXPECT_THROW(KeyedUnarchiver::unarchiveObjectWithData(shorter), ArchiveError) << "without byte " << i;
    }
    // The sealed archive itself loads, and so does an unsealed tree written before seals came in.
    EXPECT_TRUE(KeyedUnarchiver::unarchiveWithData<Node>(data));
    EXPECT_TRUE(KeyedUnarchiver::unarchiveWithData<Node>(Json::to_cbor(KeyedArchiver::archivedTree(*sampleGraph()))));
}

TEST(KeyedArchive, ObjectListsRefuseWrongClassesAndNonLists) {
    registerTestClasses();
    const auto tree = KeyedArchiver::archivedTree(*sampleGraph());
    // Object 0 is the node; its "leaves" is rewritten per case.
    struct Case {
        const char* what;
        Json leaves;
        bool throws;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        {"a node among the leaves", Json::array({{{"$ref", 1}}, {{"$ref", 0}}}), true, 0},
        {"a number in place of the list", Json(3), true, 0},
        {"a list reference out of range", Json::array({{{"$ref", 99}}}), true, 0},
        {"nil list", Json(), false, 0},
        {"empty list", Json::array(), false, 0},
        {"nil entries kept", Json::array({nullptr, {{"$ref", 1}}, nullptr}), false, 3},
    };
    for (const auto& c : cases) {
        auto changed = tree;
        changed["$objects"][0]["leaves"] = c.leaves;
        const auto data = Json::to_cbor(changed);
        if (c.throws) {
            EXPECT_THROW(KeyedUnarchiver::unarchiveWithData<Node>(data), ArchiveError) << c.what;
            continue;
        }
        auto back = KeyedUnarchiver::unarchiveWithData<Node>(data);
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(back->leaves.size(), c.count) << c.what;
    }

    // An absent list reads as empty.
    auto absent = tree;
    absent["$objects"][0].erase("leaves");
    EXPECT_TRUE(KeyedUnarchiver::unarchiveWithData<Node>(Json::to_cbor(absent))->leaves.empty());
}

// A whole number outside its range is refused, whichever way the archive holds it: 0 and the other whole
// numbers of at least 0 travel as unsigned numbers, which were checked against the upper end only.
TEST(KeyedArchive, AWholeNumberOutsideItsRangeIsRefused) {
    registerTestClasses();
    const auto tree = KeyedArchiver::archivedTree(Ranged{});
    for (const Json& value : {Json(0), Json(std::int64_t{0}), Json(7), Json(-1), Json(1099511627776.0), Json(2.5)}) {
        auto changed = tree;
        changed["$objects"][0]["rule"] = value;
        EXPECT_EQ(refusal(Json::to_cbor(changed)), "Archive value \"rule\" is not a whole number from 1 to 6")
            << value.dump();
    }
    for (const Json& value : {Json(1), Json(6), Json(3.0)}) {
        auto changed = tree;
        changed["$objects"][0]["rule"] = value;
        EXPECT_EQ(KeyedUnarchiver::unarchiveWithData<Ranged>(Json::to_cbor(changed))->rule, value.get<double>());
    }
}

// A list or record is given the room its header announces before it is read; a damaged header announcing
// more elements than the data holds, at every level, is refused as damaged without that room being taken.
TEST(KeyedArchive, SizesAnnouncedBeyondTheDataAreRefused) {
    const auto nested = [](std::vector<std::uint8_t> header, std::size_t levels, std::vector<std::uint8_t> tail) {
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < levels; ++i) data.insert(data.end(), header.begin(), header.end());
        data.insert(data.end(), tail.begin(), tail.end());
        return data;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> data;
    } cases[]{
        {"a list of 2^31 numbers holding one", nested({0x9a, 0x80, 0x00, 0x00, 0x00}, 1, {0x00})},
        {"a record of 2^62 keys holding one", nested({0xbb, 0x40, 0, 0, 0, 0, 0, 0, 0}, 1, {0x61, 'a', 0x00})},
        // 2^31 elements of 16 bytes at each of 500 levels would be 2^44 bytes.
        {"500 nested lists of 2^31 elements", nested({0x9a, 0x80, 0x00, 0x00, 0x00}, 500, {0x00})},
        {"500 nested records of 2^31 keys", nested({0xba, 0x80, 0x00, 0x00, 0x00, 0x61, 'a'}, 500, {0x00})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.data), "The archive is damaged or not an archive") << c.what;
}

// Reading an archive recurses once per level of its values and once per object that refers to another;
// nesting beyond what any archive needs is refused with its depth named, before the stack runs out.
TEST(KeyedArchive, NestingDeeperThanAnyArchiveIsRefused) {
    registerTestClasses();
    // Nested one-element lists around a 0: the first crashed the reader at 50,000 levels.
    for (const std::size_t levels : {513UL, 100000UL}) {
        std::vector<std::uint8_t> lists(levels, 0x81);
        lists.push_back(0x00);
        EXPECT_EQ(refusal(lists), "The archive is damaged: its values are nested more than 512 levels deep")
            << levels;
    }
    // A chain of objects, each referring to the next: 256 links load, 257 are refused.
    const auto chain = [](std::size_t links) {
        Json objects = Json::array();
        for (std::size_t i = 0; i < links; ++i)
            objects.push_back(i + 1 < links ? Json{{"$class", "TestLink"}, {"next", {{"$ref", i + 1}}}}
                                            : Json{{"$class", "TestLink"}});
        return Json::to_cbor(Json{{"$archiver", "NorvatekKeyedArchiver"}, {"$version", 1}, {"$top", {{"$ref", 0}}},
                                  {"$objects", objects}});
    };
    EXPECT_EQ(refusal(chain(256)), "(loaded)");
    EXPECT_EQ(refusal(chain(257)),
              "The archive is damaged: its objects refer to each other more than 256 levels deep");
}
