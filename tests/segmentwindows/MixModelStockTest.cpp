// The company record: the archive keeps every field but the segment, the market capitalisation under
// "NumAttValues"; a copy has all ten fields and is independent of the record it came from.

#include "segmentwindows/MixModelStock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace norvatek;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

// Gives the fields distinct texts from their index, "value 0" up to "value 9", so that a swapped
// or dropped field shows in a test as an unexpected number. Both tests start from this record.
MixModelStock filled() {
    MixModelStock stock;
    for (int f = 0; f < MixModelStock::FieldCount; ++f)
        stock.setValue(static_cast<MixModelStock::Field>(f), "value " + std::to_string(f));
    return stock;
}

TEST(MixModelStock, AnArchiveKeepsEveryFieldButTheSegment) {
    MixModelStock::registerClass();
    const MixModelStock stock = filled();
    const auto tree = KeyedArchiver::archivedTree(stock);
    // The archive refers to its root by position: the reference under "$top" is the index of the
    // record in "$objects".
    const auto& object = tree["$objects"][tree["$top"]["$ref"].get<std::size_t>()];
    EXPECT_EQ(object["NumAttValues"], "value 2");
    EXPECT_FALSE(object.contains("marketCap"));
    EXPECT_FALSE(object.contains("stockSegment"));

    const auto back = KeyedUnarchiver::unarchiveWithData<MixModelStock>(KeyedArchiver::archivedData(stock));
    ASSERT_NE(back, nullptr);
    // Stopping at StockSegment relies on the segment being the last field in the enumeration. It
    // is checked separately, because it must come back empty.
    for (int f = 0; f < MixModelStock::StockSegment; ++f)
        EXPECT_EQ(back->value(static_cast<MixModelStock::Field>(f)), "value " + std::to_string(f)) << f;
    EXPECT_EQ(back->stockSegment(), "");
}

TEST(MixModelStock, ACopyHasAllTenFieldsAndIsIndependent) {
    MixModelStock stock = filled();
    MixModelStock copy(stock);
    for (int f = 0; f < MixModelStock::FieldCount; ++f)
        EXPECT_EQ(copy.value(static_cast<MixModelStock::Field>(f)), stock.value(static_cast<MixModelStock::Field>(f)));
    // Changed after the comparison, so the source must still hold its own texts.
    copy.setStockSegment("7");
    copy.setName("other");
    EXPECT_EQ(stock.stockSegment(), "value 9");
    EXPECT_EQ(stock.name(), "value 1");
    EXPECT_EQ(MixModelStock().identifier(), "");
}

}  // namespace
