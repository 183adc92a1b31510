// Completion of stock symbols: candidates that begin with the typed text ignoring case and diacritics,
// records from the sector data, and the row the table selects after tokens are added.

#include "segmentwindows/TokenFieldCompletion.h"

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST(TokenFieldCompletion, CandidatesBeginWithTheTypedTextIgnoringCaseAndDiacritics) {
    // The committed sector list: ACME, acorn, BETA, ECLR, KITE.
    TokenFieldCompletion completion;
    const struct {
        const char* typed;
        std::vector<std::string> offered;
    } cases[] = {
        {"ac", {"ACME", "acorn"}},
        {"ACM", {"ACME"}},
        {"\xC3\xA9", {"ECLR"}},  // é
        {"K\xC3\xADt", {"KITE"}},  // Kít
        {"x", {}},
        {"", {"ACME", "acorn", "BETA", "ECLR", "KITE"}},
    };
    for (const auto& c : cases) EXPECT_EQ(completion.completionsForSubstring(c.typed), c.offered) << c.typed;

    EXPECT_EQ(completion.representedObjectForEditingString("acorn"), "acorn");
    EXPECT_EQ(completion.representedObjectForEditingString("ACORN"), std::nullopt);
    const auto acme = completion.stock("ACME");
    ASSERT_NE(acme, nullptr);
    EXPECT_EQ(acme->identifier(), "Acme Corporation");
    EXPECT_EQ(acme->name(), "ACME");
    EXPECT_EQ(acme->marketCap(), "12.4B");
    EXPECT_EQ(acme->revenueIncomeGrowth5Yr(), "6.1");
}

TEST(TokenFieldCompletion, WithoutSectorDataNothingIsOfferedAndTokensAreStillAdded) {
    TokenFieldCompletion completion([] { return SectorData{}; });
    EXPECT_EQ(completion.addToStocklist({"A", "B", "C"}), 0u);  // before any completion request
    EXPECT_THAT(completion.completionsForSubstring("a"), IsEmpty());
    EXPECT_EQ(completion.addToStocklist({"D", "E"}), 3u);
    EXPECT_THAT(completion.currentList(), ElementsAre("A", "B", "C", "D", "E"));
    EXPECT_EQ(completion.representedObjectForEditingString("A"), std::nullopt);
}

}  // namespace
