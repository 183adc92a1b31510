// The fitters' work store: stack-order blocks from one top, refusals that set a sticky flag.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mixed/ScratchVector.h"
#include "platform/Log.h"

namespace norvatek::mixedfit {
namespace {

TEST(ScratchVector, AllocationAndReleaseCases) {
    ScratchVector s;
    platform::RecordingLog log;
    // Steps applied in order to one store: request n (kind 'd' or 'i'), or release to a mark ('r').
    struct Step {
        char kind;
        std::int64_t n;
        std::int64_t result;  // index (0 refused), or 1/0 for a release
        std::int64_t top, flag;
    } steps[] = {
        {'d', 849999, 1, 850000, 0},  // every slot but the last
        {'d', 1, 0, 850000, 1},       // one more is refused
        {'r', 1, 1, 1, 1},            // a later success leaves the flag set
        {'d', 850000, 0, 1, 1},       // the whole capacity is refused
        {'d', -1, 0, 1, 1},           // a negative count is refused
        {'d', 0, 1, 1, 1},            // no slots: the current top
        {'i', 10, 1, 11, 1},          // an integer block moves the one top
        {'d', 5, 11, 16, 1},          // a double block starts after it
        {'r', 16, 1, 16, 1},          // a release to the top changes nothing
        {'r', 0, 0, 16, -1},          // below the first slot: refused
        {'r', 17, 0, 16, -1},         // past the top: refused
    };
    for (const auto& st : steps) {
        std::int64_t result = 0;
        if (st.kind == 'd') result = s.jdaloc(st.n);
        if (st.kind == 'i') result = s.jdaloc_int(st.n);
        if (st.kind == 'r') result = s.jdrel(st.n) ? 1 : 0;
        EXPECT_EQ(result, st.result) << st.kind << " " << st.n;
        EXPECT_EQ(s.top(), st.top) << st.kind << " " << st.n;
        EXPECT_EQ(s.flag(), st.flag) << st.kind << " " << st.n;
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>(3, "error in jdaloc, scratch vector is too short\n"));
    s.reset();
    EXPECT_EQ(s.top(), 1);
    EXPECT_EQ(s.flag(), 0);
}

TEST(ScratchVector, ReusedBlocksAreZeroAndReserveGrows) {
    ScratchVector s(100);
    const auto b = s.jdaloc(10);
    for (int k = 0; k < 10; ++k) *s.d(b + k) = 7.0;
    const auto ib = s.jdaloc_int(3);
    *s.i(ib) = 9;
    EXPECT_TRUE(s.jdrel(b));
    const auto again = s.jdaloc(13);
    EXPECT_EQ(again, b);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(*s.d(again + k), 0.0);
    EXPECT_EQ(s.jdaloc(90), 0);  // 14 + 90 > 100
    s.reset();
    s.reserve(1000);
    EXPECT_EQ(s.capacity(), 1000);
    EXPECT_EQ(s.jdaloc(998), 1);
}

TEST(ScratchVector, StridedFill) {
    std::vector<double> x(12, 1.0);
    fill_strided(0, 5.0, x.data(), 1);
    fill_strided(-2, 5.0, x.data(), 1);
    EXPECT_EQ(x, std::vector<double>(12, 1.0));
    fill_strided(4, 0.0, x.data(), 3);  // x(1), x(4), x(7), x(10)
    EXPECT_EQ(x, (std::vector<double>{0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}));
    fill_strided(7, 2.0, x.data(), 1);
    EXPECT_EQ(x, (std::vector<double>{2, 2, 2, 2, 2, 2, 2, 1, 1, 0, 1, 1}));
    std::vector<std::int64_t> k(6, 1);
    fill_strided_int(3, 4, k.data(), 2);
    EXPECT_EQ(k, (std::vector<std::int64_t>{4, 1, 4, 1, 4, 1}));
}

}  // namespace
}  // namespace norvatek::mixedfit
