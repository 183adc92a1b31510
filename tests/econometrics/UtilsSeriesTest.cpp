// Series type tests, criteria, arrays, numbers from texts and list helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {
namespace {

using Series = std::vector<double>;
using SeriesTest = std::int64_t (*)(std::int64_t, std::int64_t, std::span<const double>);

// The tests take first and last positions, both inclusive, hence the size minus one. The size is
// made signed before the subtraction so that it cannot wrap around.
std::int64_t run(SeriesTest test, const Series& x) { return test(0, static_cast<std::int64_t>(x.size()) - 1, x); }

TEST(SeriesTests, Table) {
    Series wholeNumbers40(40), wholeNumbers31(31), oneToTen(10);
    for (int i = 0; i < 40; ++i) wholeNumbers40[i] = i;
    for (int i = 0; i < 31; ++i) wholeNumbers31[i] = i;
    for (int i = 0; i < 10; ++i) oneToTen[i] = i + 1;
    // One row is one call over the whole series; the name is printed on failure, since all rows
    // share a single check.
    struct Case {
        const char* name;
        SeriesTest test;
        Series x;
        std::int64_t expected;
    };
    // Results are not plain flags. The dummy test returns the number of ones, and the discrete
    // test separates 2 from 1. Constancy is judged relative to the size of the values: 20e-18 and
    // 22e-18 differ, although both are almost zero.
    const Case cases[] = {
        {"dummy counts ones", dizo_isdummy, {0, 1, 1, NA}, 2},
        {"dummy needs a zero", dizo_isdummy, {1, 1}, 0},
        {"dummy refuses halves", dizo_isdummy, {0, 0.5}, 0},
        {"const skips leading NA", dizo_isconst, {NA, 5, 5, 5}, 1},
        {"const needs two values", dizo_isconst, {5, NA, NA}, 0},
        {"const within epsilon", dizo_isconst, {5, 5 + 1e-17}, 1},
        {"const sees a change", dizo_isconst, {5, 5, 6}, 0},
        {"const sees a change in any units", dizo_isconst, {20e-18, 21e-18, 22e-18}, 0},
        {"const in any units", dizo_isconst, {3e-300, 3e-300}, 1},
        {"zero", dizo_iszero, {0, NA, 0}, 1},
        {"not zero", dizo_iszero, {0, 1e-7}, 0},
        {"units", dizo_isunits, {1, NA, 1}, 1},
        {"not units", dizo_isunits, {1, 2}, 0},
        {"int", dizo_isint, {1, -3, NA}, 1},
        {"not int", dizo_isint, {1, 2.5}, 0},
        {"count none above one", dizo_iscount, {0, 1, 1}, 0},
        {"count", dizo_iscount, {0, 2}, 1},
        {"count refuses negatives", dizo_iscount, {-1, 3}, 0},
        {"ordered response", dizo_is_oprobit_ok, {0, 2, NA, 1}, 1},
        {"ordered response needs a value", dizo_is_oprobit_ok, {NA}, 0},
        {"discrete few values", dizo_isdiscrete, {1, 2, 3, 4}, 2},
        {"discrete", dizo_isdiscrete, oneToTen, 1},
        {"discrete too many values", dizo_isdiscrete, wholeNumbers40, 0},
        {"discrete all distinct", dizo_isdiscrete, wholeNumbers31, 0},
        {"discrete quarters", dizo_isdiscrete, {0.25, 0.5, 1.75}, 2},
        {"discrete refuses 0.3", dizo_isdiscrete, {1, 2, 0.3}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.test, c.x), c.expected) << c.name;
}

// The last argument asks for strictly positive values; with 0, zeros are accepted and only
// negatives refused. A range whose end lies before its start contains nothing to refuse and
// returns 1.
TEST(SeriesTests, PositiveSkipsMissingValues) {
    const Series x = {1, NA, 2};
    EXPECT_EQ(dizo_ispositive(0, 2, x, 1), 1);
    EXPECT_EQ(dizo_ispositive(0, 2, Series{1, 0}, 1), 0);
    EXPECT_EQ(dizo_ispositive(0, 2, Series{1, 0, 3}, 0), 1);
    EXPECT_EQ(dizo_ispositive(0, 2, Series{1, -1, 3}, 0), 0);
    EXPECT_EQ(dizo_ispositive(2, 1, x, 1), 1);
}

TEST(SeriesTests, FewValuesStopsAtThirtyThree) {
    Series x(100);
    // Fifty distinct values, more than the count will go to. It stops at the 33rd, when 33
    // observations have been seen, so the ratio is 33 / 33 = 1.
    for (int i = 0; i < 100; ++i) x[i] = i % 50;
    double ratio = 0;
    EXPECT_EQ(few_vals(0, 99, x, &ratio), 33);
    EXPECT_DOUBLE_EQ(ratio, 1.0);
    EXPECT_EQ(few_vals(0, 3, Series{1, 1, 2, NA}, &ratio), 2);
    // The ratio divides by the values present, not by the length of the range: 2 distinct among 3,
    // with the NA left out.
    EXPECT_DOUBLE_EQ(ratio, 2.0 / 3.0);
}

TEST(SeriesTests, ComparisonsAndDistinctCounts) {
    // The extremes matter because comparing by subtraction would overflow here and could give the
    // wrong sign.
    const auto lo = std::numeric_limits<std::int64_t>::min();
    const auto hi = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(dizo_compare_ints(lo, hi), -1);
    EXPECT_EQ(dizo_compare_ints(hi, lo), 1);
    EXPECT_EQ(dizo_compare_ints(7, 7), 0);
    EXPECT_EQ(dizo_compare_doubles_utils(2, 1), 1);
    EXPECT_EQ(dizo_inverse_compare_doubles(2, 1), -1);
    EXPECT_EQ(count_distinct_values(Series{1, 1, 2, 3, 3}), 3);
    // An empty series gives 1, not 0, so the result does not reveal whether there was any data.
    EXPECT_EQ(count_distinct_values(Series{}), 1);
    Series ids = {1, 1, 2, 2, 5};
    // The distinct values are moved to the front in place and the rest of the array is left as it
    // was: 1, 2, 5, then the old 2 and 5. When the distinct count equals the length there is
    // nothing to move, and the call returns 1.
    EXPECT_EQ(rearrange_id_array(ids, 3), 0);
    EXPECT_EQ(ids, (Series{1, 2, 5, 2, 5}));
    EXPECT_EQ(rearrange_id_array(ids, 5), 1);
}

TEST(Criteria, LeastSquaresFitOfCars) {
    // ess = sum(resid(lm(dist ~ speed, cars))^2); logLik(fit) = -206.57843151367663;
    // AIC/BIC/HQC with k = 2 (statsmodels OLS aic/bic): 417.15686302735327, 420.98090903820957,
    // 418.61308155890703.
    double ll, aic, bic, hqc;
    // With -2 * ll = 413.1569 and k = 2, the penalties are 2k = 4 for AIC, k * log(50) = 7.824 for
    // BIC and 2k * log(log(50)) = 5.456 for HQC.
    EXPECT_EQ(dizo_calculate_criteria(11353.521051094887, 50, 2, &ll, &aic, &bic, &hqc), 0);
    EXPECT_NEAR(ll, -206.57843151367663, 1e-10);
    EXPECT_NEAR(aic, 417.15686302735327, 1e-9);
    EXPECT_NEAR(bic, 420.98090903820957, 1e-9);
    EXPECT_NEAR(hqc, 418.61308155890703, 1e-9);
    // Refused inputs are a zero or missing sum of squares, no more observations than parameters,
    // and no parameters. The outputs still hold the numbers from the call above, so finding NA
    // shows that a failure overwrites them.
    for (auto [ess, n, k] : {std::tuple{0.0, 50L, 2L}, {NA, 50L, 2L}, {10.0, 3L, 3L}, {10.0, 50L, 0L}}) {
        EXPECT_EQ(dizo_calculate_criteria(ess, n, k, &ll, &aic, &bic, &hqc), 1);
        EXPECT_EQ(ll, NA);
        EXPECT_EQ(hqc, NA);
    }
}

TEST(Arrays, PackedPositions) {
    // A symmetric 3 by 3 matrix is stored as its upper triangle, row by row, in 6 places. Row 0
    // takes 0 to 2, so (1, 1) is at 3, and (2, 1) shares place 4 with (1, 2).
    const std::int64_t expected[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(ijton(i, j, 3), expected[i][j]) << i << "," << j;
}

TEST(Texts, NumbersFromTexts) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // Despite the name, negative numbers pass through. Trailing characters, empty or null text and
    // overflow all give -1.
    for (const auto& c : {Case{"12", 12}, Case{"12a", -1}, Case{"-5", -5}, Case{"", -1}, Case{nullptr, -1},
                          Case{"99999999999999999999", -1}})
        EXPECT_EQ(positive_int_from_string(c.text), c.expected) << (c.text ? c.text : "(none)");
    std::int64_t err = 0;
    // Reading stops at the first character that does not belong to the number. Text without a
    // number gives 0 and leaves err at 0; only empty text is reported as an error.
    EXPECT_EQ(dizo_double_from_string("3.5abc", &err), 3.5);
    EXPECT_EQ(dizo_double_from_string("abc", &err), 0.0);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(dizo_double_from_string("", &err), NA);
    EXPECT_EQ(err, 2);
    // Cleared so that the 2 checked below can only come from the null text.
    err = 0;
    EXPECT_EQ(dizo_int_from_string(" 42x", &err), 42);
    EXPECT_EQ(dizo_int_from_string(nullptr, &err), 0);
    EXPECT_EQ(err, 2);
    EXPECT_EQ(string_is_blank(" \t\r\x1a"), 1);
    EXPECT_EQ(string_is_blank(" a"), 0);
}

TEST(Texts, ArraysOfTexts) {
    std::vector<std::string> strings = {"b", "a", "b", "c"};
    std::int64_t n = 4;
    // The count is both input and output: the second "b" is dropped and n goes from 4 to 3. A null
    // array or a null count is refused with 2.
    EXPECT_EQ(strings_array_sort(&strings, &n, 0x100000), 0);
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(strings_array_sort(nullptr, &n, 0), 2);
    EXPECT_EQ(strings_array_sort(&strings, nullptr, 0), 2);

    EXPECT_FALSE(strings_array_new(0));
    EXPECT_EQ(strings_array_new(2)->size(), 2u);
    auto made = strings_array_new_with_length(3, 16);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, (std::vector<std::string>(3)));
    EXPECT_GE((*made)[0].capacity(), 16u);
    EXPECT_FALSE(strings_array_new_with_length(-1, 16));

    // Growing keeps the texts and adds empty ones; shrinking drops the tail; below one frees the array.
    (*made)[0] = "x";
    // The returned pointer is the address of the vector held inside the optional, so it must not
    // be used once the array has been freed.
    ASSERT_EQ(strings_array_realloc_with_length(made, 3, 5, 8), &*made);
    EXPECT_EQ(*made, (std::vector<std::string>{"x", "", "", "", ""}));
    strings_array_realloc_with_length(made, 5, 1, 8);
    EXPECT_EQ(*made, (std::vector<std::string>{"x"}));
    EXPECT_EQ(strings_array_realloc_with_length(made, 1, 0, 8), nullptr);
    EXPECT_FALSE(made);

    std::optional<std::vector<std::string>> added;
    std::int64_t count = 0;
    // The first add creates the array. A null text is stored as an empty one and still counted.
    EXPECT_EQ(strings_array_add(added, count, "p"), 0);
    EXPECT_EQ(strings_array_add(added, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(*added, (std::vector<std::string>{"p", ""}));
    const auto copy = strings_array_dup(*added, 2);
    EXPECT_EQ(copy, added);
    EXPECT_FALSE(strings_array_dup(*added, 0));
    // Only the first two texts are compared; the first pair is equal, so the empty text against
    // "q" decides.
    EXPECT_LT(strings_array_cmp(*added, std::vector<std::string>{"p", "q"}, 2), 0);
    EXPECT_EQ(strings_array_cmp(*added, *copy, 2), 0);
    strings_array_free(added, count);
    EXPECT_FALSE(added);
}

TEST(Lists, UserVariablesAreNeverFound) {
    EXPECT_EQ(get_user_var_by_name("x"), nullptr);
    EXPECT_EQ(get_user_var_of_type_by_name("x", 1), nullptr);
    EXPECT_EQ(user_var_get_value_by_name("x"), nullptr);
    EXPECT_EQ(get_list_by_name("xlist"), nullptr);
    // Filled in by hand, because the lookups above find nothing that could be passed to the
    // accessors.
    user_var_ scalar;
    scalar.type = 3;
    scalar.name = "s";
    scalar.value = std::make_shared<double>(2.5);
    EXPECT_EQ(user_var_get_type(&scalar), 3);
    // The value is held without its type, and this cast does not check it, so the reader must
    // already know that a double was stored.
    EXPECT_EQ(*std::static_pointer_cast<double>(user_var_get_value(&scalar)), 2.5);
    EXPECT_EQ(user_var_get_type(nullptr), 0);
    EXPECT_EQ(user_var_get_value(nullptr), nullptr);

    // A "list.member" name finds no list, so it names no series: the series count comes back.
    auto dset = create_new_dataset(3, 2, 0);
    // Valid indexes are 0 to 2, so 3, the series count, can serve as "not found". A bare name and
    // names with an empty half end the same way.
    for (const char* text : {"xlist.x1", "x1", ".x1", "xlist."}) EXPECT_EQ(try_for_listvar(*dset, text), 3) << text;
}

TEST(Lists, Helpers) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    // The list has no leading count: the printed 3 is its length, with the separator included and
    // shown as a semicolon.
    const RozivList list = {1, LISTSEP, 2};
    utils.printlist(&list, nullptr);
    utils.printlist(nullptr, "model");
    EXPECT_EQ(*utils.outputResults, "list: 3 : 1 ; 2 \nmodel:\nlist is nil\n");

    RozivList members = {4, 7, 9};
    // Positions count from 0, but position 0 itself cannot be deleted, nor can one past the end;
    // both return 1 and leave the list alone.
    EXPECT_EQ(dizo_list_delete_at_pos(members, 0), 1);
    EXPECT_EQ(dizo_list_delete_at_pos(members, 3), 1);
    EXPECT_EQ(dizo_list_delete_at_pos(members, 1), 0);
    EXPECT_EQ(members, (RozivList{4, 9}));
    // The result is a position, not a flag. The member at position 0 gives 0, and so does a null
    // list.
    EXPECT_EQ(in_roziv_list(&members, 9), 1);
    EXPECT_EQ(in_roziv_list(&members, 4), 0);
    EXPECT_EQ(in_roziv_list(nullptr, 4), 0);
    EXPECT_EQ(roziv_list_n_distinct_members(RozivList{1, 2, 3, 3, LISTSEP, 2}), 4);
    EXPECT_EQ(dizo_list_separator_position(RozivList{1, 2, LISTSEP, 4}), 2);
    // Copying starts at the given position, so one past the separator yields the second half. A
    // start beyond the end gives an empty list.
    EXPECT_EQ(roziv_list_copy_from_pos(RozivList{1, 2, LISTSEP, 4}, 3), (RozivList{4}));
    EXPECT_TRUE(roziv_list_copy_from_pos(RozivList{1}, 1).empty());
}

}  // namespace
}  // namespace norvatek
