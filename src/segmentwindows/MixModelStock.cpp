/*
 * Keeps a record of texts that several threads may use at once. Copying, archiving and unarchiving
 * are loops over the field numbers that go through value and setValue, the two places that take
 * the lock. The archive loops stop before StockSegment, so a new archived field belongs ahead of
 * it in the enum, with its key at the same position in archiveKey.
 */
#include "segmentwindows/MixModelStock.h"

#include "platform/ClassRegistry.h"

namespace norvatek {

MixModelStock::MixModelStock(const MixModelStock& other) : platform::Codable() {
    // The mutex cannot be copied, so the fields are copied one by one. No two locks are ever held
    // together, but a change made to the source meanwhile can leave old and new fields mixed in
    // the copy.
    for (int f = 0; f < FieldCount; ++f) setValue(static_cast<Field>(f), other.value(static_cast<Field>(f)));
}

MixModelStock& MixModelStock::operator=(const MixModelStock& other) {
    if (this != &other)
        for (int f = 0; f < FieldCount; ++f) setValue(static_cast<Field>(f), other.value(static_cast<Field>(f)));
    return *this;
}

std::string MixModelStock::value(Field field) const {
    const std::lock_guard lock(m_lock);
    return m_fields[field];
}

void MixModelStock::setValue(Field field, std::string text) {
    const std::lock_guard lock(m_lock);
    m_fields[field] = std::move(text);
}

const char* MixModelStock::archiveKey(Field field) {
    // In the order of the enum. MarketCap goes under "NumAttValues"; records already archived are
    // found by these exact strings.
    static const char* const keys[FieldCount] = {"identifier",         "name",
                                                 "NumAttValues",       "ltDebtEqtyPct",
                                                 "totDebtEqtyPct",     "returnEqty5Yr",
                                                 "returnEqtyCurrYear", "netIncomeGrowth5Yr",
                                                 "revenueIncomeGrowth5Yr", nullptr};
    return keys[field];
}

void MixModelStock::encodeWithCoder(platform::KeyedArchiver& coder) const {
    for (int f = 0; f < StockSegment; ++f)
        coder.encodeString(value(static_cast<Field>(f)), archiveKey(static_cast<Field>(f)));
}

void MixModelStock::initWithCoder(platform::KeyedUnarchiver& coder) {
    for (int f = 0; f < StockSegment; ++f)
        setValue(static_cast<Field>(f), coder.decodeString(archiveKey(static_cast<Field>(f))));
    // A reused record would otherwise keep the segment it had before decoding.
    setValue(StockSegment, {});
}

void MixModelStock::registerClass() {
    platform::ClassRegistry::add<MixModelStock>();
}

}  // namespace norvatek
