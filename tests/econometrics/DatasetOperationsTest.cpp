// The dataset record's creation, series and observation operations, sample masks and variable lists.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "econometrics/core/Calendar.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

using Series = std::vector<double>;
// NA itself compares equal to NA in the checks below, so it is not a NaN. This constant is the NaN
// that dataset_from_columns turns into NA on the way in.
constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DatasetRecord, Creation) {
    auto dset = create_new_dataset(3, 5, 0);
    EXPECT_EQ(dset->Z[0], Series(5, 1.0));
    EXPECT_EQ(dset->Z[1], Series(5, NA));
    EXPECT_EQ(dset->t1, 0);
    EXPECT_EQ(dset->t2, 4);
    EXPECT_EQ(dset->stobs, "1");
    EXPECT_EQ(dset->endobs, "5");
    EXPECT_EQ(dset->pd, 1);
    // Three series, but only the constant has a name at this point; names for the others have to
    // be appended.
    EXPECT_EQ(*dset->varname, (std::vector<std::string>{"const"}));
    ASSERT_EQ(dset->varinfo->size(), 3u);
    for (const auto& info : *dset->varinfo) EXPECT_EQ(info.line_width, 1);
    auto marked = create_new_dataset(3, 5, 1);
    EXPECT_EQ(marked->markers, 1);
    EXPECT_TRUE(marked->S && marked->S->empty());
    auto plain = real_create_new_dataset(3, 5, DSET_NO_NAMES);
    EXPECT_FALSE(plain->varname);
    EXPECT_FALSE(plain->varinfo);
    auto aux = create_auxiliary_dataset(3, 5, DSET_BORROWED);
    EXPECT_EQ(aux->auxiliary, 2);
    // With DSET_BORROWED only the constant is allocated. The other series stay empty, so indexing
    // into them before a column is put there would read out of bounds.
    EXPECT_EQ(aux->Z[0], Series(5, 1.0));
    EXPECT_TRUE(aux->Z[1].empty());
}

TEST(DatasetRecord, ColumnsAtTheBoundaryAndListSamples) {
    Series x(10, 2.0), y(10, 3.0);
    x[0] = kQuietNaN;
    x[1] = kQuietNaN;
    y[9] = kQuietNaN;
    auto dset = dataset_from_columns({{"x", x}, {"y", y}});
    EXPECT_EQ(dset->value(1, 0), NA);
    EXPECT_EQ(dset->value(2, 9), NA);
    EXPECT_EQ(dset->name(2), "y");
    std::int64_t t1 = 0, t2 = 9;
    // x is missing at 0 and 1, y at 9, so the range 0..9 is trimmed from both ends to 2..8. The 0
    // in the list is the constant.
    EXPECT_EQ(list_adjust_sample({1, 0, 2}, t1, t2, *dset), 0);
    EXPECT_EQ(t1, 2);
    EXPECT_EQ(t2, 8);
    // A gap inside the trimmed range cannot be cut off at the ends. The call returns 35, yet t1
    // and t2 have already been moved to 2 and 8, so a caller that needs the old range must keep
    // its own copy.
    dset->Z[2][5] = NA;
    t1 = 0;
    t2 = 9;
    EXPECT_EQ(list_adjust_sample({1, 0, 2}, t1, t2, *dset), 35);
    EXPECT_EQ(t1, 2);
    EXPECT_EQ(t2, 8);

    EngineContext context;
    VozazovStat_DIZO_ddset ddset(context);
    VozazovStat_DIZO_model model;
    model.list = {1, 0, 2};
    model.t1 = 0;
    model.t2 = 9;
    std::int64_t misst = 0;
    // Given a place to report it, the model version refuses the gap and names the observation
    // counting from 1: index 5 is reported as 6.
    EXPECT_EQ(ddset.model_adjust_sample(model, *dset, &misst), 2);
    EXPECT_EQ(misst, 6);
    // The range is set again because the adjustment works on the model's own t1 and t2.
    model.t1 = 0;
    model.t2 = 9;
    EXPECT_EQ(ddset.model_adjust_sample(model, *dset, nullptr), 0);
    EXPECT_EQ(model.t1, 2);
    EXPECT_EQ(model.t2, 8);
    // Without misst the gap is recorded instead of refused. The mask spans all ten observations,
    // but only index 5 is marked; the missing values at 0, 1 and 9 are left to the range.
    EXPECT_EQ(*model.missmask, "0000010000");

    // A weight of 0 in the dummy weight series makes the observation count.
    auto weighted = dataset_from_columns({{"y", Series{1, 2, 3}}, {"x", Series{1, NA, 3}}, {"w", Series{1, 0, 1}}});
    VozazovStat_DIZO_model wls;
    wls.list = {1, 0, 2};
    wls.t1 = 0;
    wls.t2 = 2;
    wls.nwt = 3;
    roziv_model_set_int(wls, "wt_dummy", 1);
    // x is missing at observation 1, where w is 0. The call succeeds and no mask is made for it.
    EXPECT_EQ(ddset.model_adjust_sample(wls, *weighted, nullptr), 0);
    EXPECT_FALSE(wls.missmask);
}

TEST(DatasetRecord, SeriesOperations) {
    auto dset = create_new_dataset(3, 5, 0);
    EXPECT_EQ(dataset_add_series(*dset, 2), 0);
    EXPECT_EQ(dset->v, 5);
    // Added series start at 0, unlike those of a new dataset, which start at NA.
    EXPECT_EQ(dset->Z[4], Series(5, 0.0));
    EXPECT_EQ(dset->name(4), "");
    auto aux = create_auxiliary_dataset(3, 5, DSET_BORROWED);
    std::vector<std::string> logged;
    // The sink holds a reference to the local vector, so the previous one must be put back before
    // the test ends.
    const auto previous =
        platform::setLogSink([&](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
    EXPECT_EQ(dataset_add_series(*aux, 2), 2);
    platform::setLogSink(previous);
    EXPECT_EQ(aux->v, 3);
    EXPECT_EQ(logged, (std::vector<std::string>{"*** Internal error: modifying borrowed data"}));
    // Dropping all five series would take the constant too and is refused; dropping four leaves
    // just the constant.
    EXPECT_EQ(dataset_drop_last_variables(*dset, 5), 2);
    EXPECT_EQ(dataset_drop_last_variables(*dset, 4), 0);
    EXPECT_EQ(dset->v, 1);

    auto named = create_new_dataset(2, 3, 0);
    // varname holds only "const" so far, so this names series 1 and the series added next gets
    // number 2.
    named->varname->push_back("gdp");
    std::string messages;
    EXPECT_EQ(dataset_add_series_as(*named, Series{1, 2, 3}, "lgdp", &messages), 0);
    EXPECT_EQ(series_get_stack_level(*named, 2), 1);
    auto bare = real_create_new_dataset(2, 3, DSET_NO_NAMES);
    EXPECT_EQ(dataset_add_series_as(*bare, Series{1, 2, 3}, "z", &messages), 1);
    EXPECT_EQ(messages, "Please open a data file first");

    // Both "log of X" and "log(X)" count, with or without a leading "=" or "name=". An unclosed
    // parenthesis does not.
    const std::pair<const char*, bool> labels[] = {
        {"= log of gdp", true}, {"log(gdp)", true}, {"lgdp=log(gdp)", true}, {"log(gdp", false}, {"x squared", false}};
    for (const auto& [label, isLog] : labels) {
        series_set_label(*named, 2, label);
        std::string parent;
        EXPECT_EQ(series_is_log(*named, 2, &parent), isLog) << label;
        if (isLog) {
            EXPECT_EQ(parent, "gdp") << label;
        }
    }
}

TEST(DatasetRecord, ObservationsExtendTrendsAndDummies) {
    auto dset = create_new_dataset(4, 10, 0);
    // Series 1 is a full linear trend and is continued as 11, 12, 13. Series 2 and 3 are filled
    // only in part and stay NA at the end.
    for (int t = 0; t < 10; ++t) dset->Z[1][t] = t + 1;
    for (int t = 0; t < 3; ++t) dset->Z[2][t] = (t + 1) * (t + 1);
    for (int t = 0; t < 8; ++t) dset->Z[3][t] = t % 4 == 0 ? 1 : 0;
    EXPECT_EQ(dataset_add_observations(*dset, 3, 0x1), 0);
    EXPECT_EQ(dset->n, 13);
    EXPECT_EQ(dset->t2, 12);
    EXPECT_EQ(Series(dset->Z[1].begin() + 10, dset->Z[1].end()), (Series{11, 12, 13}));
    EXPECT_EQ(dset->endobs, "13");

    auto squares = create_new_dataset(2, 3, 0);
    squares->Z[1] = {1, 4, 9};
    dataset_add_observations(*squares, 3, 0x1);
    EXPECT_EQ(squares->Z[1], (Series{1, 4, 9, 16, 25, 36}));

    auto quarterly = create_new_dataset(2, 8, 0);
    // A new dataset has pd 1, so the period must be set before extending for the 1, 0, 0, 0
    // pattern to be seen as quarterly.
    quarterly->pd = 4;
    quarterly->Z[1] = {1, 0, 0, 0, 1, 0, 0, 0};
    dataset_add_observations(*quarterly, 4, 0x1);
    EXPECT_EQ(Series(quarterly->Z[1].begin() + 8, quarterly->Z[1].end()), (Series{1, 0, 0, 0}));

    auto panel = create_new_dataset(2, 6, 0);
    panel->structure = STACKED_TIME_SERIES;
    panel->pd = 3;
    // Six observations at pd 3 are two units of three. Four more would leave a unit incomplete and
    // give 11; three more make one whole unit.
    EXPECT_EQ(dataset_add_observations(*panel, 4, 0), 11);
    EXPECT_EQ(dataset_add_observations(*panel, 3, 0), 0);

    auto shorter = create_new_dataset(2, 10, 0);
    // The sample starts at 8, beyond the six observations that remain, so t1 is pulled back to the
    // new last index, 5, along with t2.
    shorter->t1 = 8;
    EXPECT_EQ(dataset_drop_observations(*shorter, 4), 0);
    EXPECT_EQ(shorter->n, 6);
    EXPECT_EQ(shorter->t2, 5);
    EXPECT_EQ(shorter->t1, 5);

    auto inner = create_new_dataset(2, 5, 1);
    inner->S = std::vector<std::string>{"a", "b", "c", "d", "e"};
    EXPECT_EQ(real_insert_observation(2, *inner), 0);
    // The new row takes its position counted from 1 as marker, 1 in the constant and NA elsewhere,
    // and t2 moves from 4 to 5.
    EXPECT_EQ((*inner->S)[2], "3");
    EXPECT_EQ(inner->Z[0][2], 1.0);
    EXPECT_EQ(inner->Z[1][2], NA);
    EXPECT_EQ(inner->t2, 5);
}

TEST(SampleMasks, DailyRepackIsUndoneExactly) {
    // A 5-day series with holidays (NA) at observations 2 and 5.
    Series y = {1, 2, NA, 4, 5, NA, 7, 8};
    Series x = {10, 20, 30, 40, 50, 60, 70, 80};
    auto dset = dataset_from_columns({{"y", y}, {"x", x}});
    dset->structure = TIME_SERIES;
    dset->pd = 5;
    dset->sd0 = static_cast<double>(get_epoch_day("2001-01-01"));
    EngineContext context;
    VozazovStat_DIZO_ddset ddset(context);
    VozazovStat_DIZO_model model;
    model.list = {1, 0, 2};
    model.t1 = 0;
    model.t2 = 7;
    // Nothing has been repacked yet, so there is nothing to undo and the call returns 2.
    EXPECT_EQ(ddset.undo_daily_repack(model, *dset), 2);
    ASSERT_EQ(ddset.repack_missing_daily_obs(model, *dset), 0);
    // Observations 0, 1, 3, 4, 6 and 7 are closed up into 0..5, so the sample ends at 5 while the
    // columns keep their length.
    EXPECT_EQ(model.t2, 5);
    EXPECT_EQ(Series(dset->Z[1].begin(), dset->Z[1].begin() + 6), (Series{1, 2, 4, 5, 7, 8}));
    model.nobs = 6;
    // Stands in for an estimation on the packed sample: six results at the front, NA in the two
    // spare places.
    model.uhat = {0.1, 0.2, 0.4, 0.5, 0.7, 0.8, NA, NA};
    model.yhat = {1, 2, 4, 5, 7, 8, NA, NA};
    ASSERT_EQ(ddset.undo_daily_repack(model, *dset), 0);
    EXPECT_EQ(model.t2, 7);
    EXPECT_EQ(dset->Z[1], y);
    // x had values of its own, 30 and 60, on the two holidays, so they must survive the round trip
    // as well.
    EXPECT_EQ(dset->Z[2], x);
    // Results are spread back to their dates: 0.4 goes from index 2 to 3 and 0.7 from 4 to 6, with
    // NA at the holidays.
    EXPECT_EQ(model.uhat, (Series{0.1, 0.2, NA, 0.4, 0.5, NA, 0.7, 0.8}));
    EXPECT_EQ(model.yhat, (Series{1, 2, NA, 4, 5, NA, 7, 8}));
}

TEST(SampleMasks, ReferenceMaskAndMarkingMissing) {
    EngineContext context;
    VozazovStat_DIZO_ddset ddset(context);
    VozazovStat_DIZO_model model;
    EXPECT_EQ(ddset.copy_to_reference_missmask("0100"), 0);
    EXPECT_TRUE(ddset.reference_missmask_present());
    ddset.apply_reference_missmask(model);
    EXPECT_EQ(*model.missmask, "0100");
    // Applying the reference mask hands it over and clears it. A second apply finds none and
    // leaves the model's mask alone.
    EXPECT_FALSE(ddset.reference_missmask_present());
    ddset.apply_reference_missmask(model);
    EXPECT_EQ(*model.missmask, "0100");

    auto dset = dataset_from_columns({{"x", Series{1, -999, 3}}, {"y", Series{-999, 2, 3}}});
    EXPECT_FALSE(ddset.set_miss(nullptr, "-5", *dset));
    EXPECT_EQ(*ddset.outputResults, "Didn't find any matching observations\n");
    const RozivList both = {1, 2};
    EXPECT_TRUE(ddset.set_miss(&both, "-999", *dset));
    // outputResults accumulates across calls, so the earlier message is still in front.
    EXPECT_EQ(*ddset.outputResults, "Didn't find any matching observations\nx: set 1 observations to \"missing\"\n"
                                    "y: set 1 observations to \"missing\"\n");
    EXPECT_EQ(dset->value(1, 1), NA);
    EXPECT_TRUE(any_missing_user_values(*dset));
    // Two single values are missing, but every observation still has one of x and y, and the
    // fraction is 0.
    EXPECT_DOUBLE_EQ(missing_obs_fraction(*dset), 0.0);
}

TEST(VariableLists, ConstantsAndSplits) {
    auto dset = dataset_from_columns({{"a", Series{1, 2}}, {"b", Series{3, 4}}, {"c", Series{5, 6}},
                                      {"d", Series{1, 1}}, {"ones", Series{1, NA}}});
    RozivList list = {1, 3, 0, 4};
    EXPECT_TRUE(reglist_check_for_const(list, *dset));
    // The constant is moved to just behind the dependent variable; the other regressors keep their
    // order.
    EXPECT_EQ(list, (RozivList{1, 0, 3, 4}));
    RozivList implicit = {1, 2, 5};
    EXPECT_TRUE(reglist_check_for_const(implicit, *dset));
    // Series 5 is 1 where observed and NA elsewhere, and still counts as a constant.
    EXPECT_EQ(implicit, (RozivList{1, 5, 2}));
    RozivList none = {1, 2, 3};
    EXPECT_FALSE(reglist_check_for_const(none, *dset));
    RozivList first, second;
    // The separator ends up in neither part, and a 0 after it is an ordinary entry. A list without
    // a separator gives 19.
    EXPECT_EQ(dizo_list_split_on_separator(RozivList{1, 2, LISTSEP, 5, 0, 7}, first, second), 0);
    EXPECT_EQ(first, (RozivList{1, 2}));
    EXPECT_EQ(second, (RozivList{5, 0, 7}));
    EXPECT_EQ(dizo_list_split_on_separator(RozivList{1, 2}, first, second), 19);

    series_set_label(*dset, 2, "Replaced after model 2");
    std::string report;
    // The number in the label is compared with the model number 3: a replacement after model 2 is
    // accepted, one after model 3 is refused with a message.
    EXPECT_EQ(list_members_replaced({1, 2}, *dset, 3, 0, report), 0);
    series_set_label(*dset, 2, "Replaced after model 3");
    EXPECT_EQ(list_members_replaced({1, 2}, *dset, 3, 0, report), 2);
    EXPECT_EQ(report, " Can't do this: some vars in original model have been redefined");
}

}  // namespace
}  // namespace norvatek
