#pragma once
// The record of one listed company as the segmentation windows show it: its ticker identifier and name,
// a few financial ratios (held as their texts) and the segment the company falls into. Archived with its
// nine descriptive fields (the segment is given anew by each segmentation); a copy has all ten. Every
// field is read and written whole under the record's lock, so a reader on another thread never sees half
// a value.

#include "platform/KeyedArchive.h"

#include <mutex>
#include <string>

namespace norvatek {

class MixModelStock : public platform::Codable {
public:
    MixModelStock() = default;
    MixModelStock(const MixModelStock& other);
    MixModelStock& operator=(const MixModelStock& other);

    std::string className() const override { return "MixModelStock"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
    // Registers the class for unarchiving.
    static void registerClass();

    enum Field {
        Identifier,
        Name,
        MarketCap,
        LtDebtEqtyPct,
        TotDebtEqtyPct,
        ReturnEqty5Yr,
        ReturnEqtyCurrYear,
        NetIncomeGrowth5Yr,
        RevenueIncomeGrowth5Yr,
        StockSegment,
        FieldCount
    };
    std::string value(Field field) const;
    void setValue(Field field, std::string text);

    std::string identifier() const { return value(Identifier); }
    void setIdentifier(std::string text) { setValue(Identifier, std::move(text)); }
    std::string name() const { return value(Name); }
    void setName(std::string text) { setValue(Name, std::move(text)); }
    std::string marketCap() const { return value(MarketCap); }
    void setMarketCap(std::string text) { setValue(MarketCap, std::move(text)); }
    std::string ltDebtEqtyPct() const { return value(LtDebtEqtyPct); }
    void setLtDebtEqtyPct(std::string text) { setValue(LtDebtEqtyPct, std::move(text)); }
    std::string totDebtEqtyPct() const { return value(TotDebtEqtyPct); }
    void setTotDebtEqtyPct(std::string text) { setValue(TotDebtEqtyPct, std::move(text)); }
    std::string returnEqty5Yr() const { return value(ReturnEqty5Yr); }
    void setReturnEqty5Yr(std::string text) { setValue(ReturnEqty5Yr, std::move(text)); }
    std::string returnEqtyCurrYear() const { return value(ReturnEqtyCurrYear); }
    void setReturnEqtyCurrYear(std::string text) { setValue(ReturnEqtyCurrYear, std::move(text)); }
    std::string netIncomeGrowth5Yr() const { return value(NetIncomeGrowth5Yr); }
    void setNetIncomeGrowth5Yr(std::string text) { setValue(NetIncomeGrowth5Yr, std::move(text)); }
    std::string revenueIncomeGrowth5Yr() const { return value(RevenueIncomeGrowth5Yr); }
    void setRevenueIncomeGrowth5Yr(std::string text) { setValue(RevenueIncomeGrowth5Yr, std::move(text)); }
    std::string stockSegment() const { return value(StockSegment); }
    void setStockSegment(std::string text) { setValue(StockSegment, std::move(text)); }

    // The archive key of a field; the segment has none.
    static const char* archiveKey(Field field);

private:
    mutable std::mutex m_lock;
    std::string m_fields[FieldCount];
};

}  // namespace norvatek
