// The model record: data items, covariance, names, tests, lifecycle, lists and admissibility.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "LocaleFree.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

// Builds a k by k matrix from values given row by row. The number of values must be a perfect
// square: five values would give k = 2 and then a write to row 2, outside the matrix. The root is
// rounded before the conversion so that a result just below a whole number is not cut down.
Matrix square(std::initializer_list<double> values) {
    const auto k = static_cast<long>(std::lround(std::sqrt(static_cast<double>(values.size()))));
    Matrix m(k, k, 0.0);
    long i = 0;
    for (double v : values) {
        // Division gives the row and the remainder the column. For four values k is 2, so the
        // value at i = 2 goes to row 1, column 0.
        m.set(i / k, i % k, v);
        ++i;
    }
    return m;
}

TEST(DataItems, SettingReadingAndRemoving) {
    VozazovStat_DIZO_model model;
    roziv_model_set_int(model, "n_clusters", 4);
    // Setting an existing key again updates its item, so the count stays at 1 and the later value
    // wins.
    roziv_model_set_int(model, "n_clusters", 7);
    EXPECT_EQ(model.n_data_items(), 1);
    EXPECT_EQ(roziv_model_get_int(&model, "n_clusters"), 7);
    roziv_model_set_double(model, "lmax", 2.5);
    // The getters do not convert between types. An int read of a double item gives 0, and a double
    // read of an int item gives NA, the same results a caller might take for a missing key.
    EXPECT_EQ(roziv_model_get_int(&model, "lmax"), 0);
    EXPECT_EQ(roziv_model_get_double(&model, "n_clusters"), NA);
    // A double stored on an int key replaces the item; its place stays.
    roziv_model_set_double(model, "n_clusters", 0.5);
    EXPECT_EQ(model.data_items[0].type, ITEM_TYPE_DOUBLE);
    EXPECT_EQ(roziv_model_get_double(&model, "n_clusters"), 0.5);
    EXPECT_EQ(roziv_model_get_int(&model, "n_clusters"), 0);

    roziv_model_set_string_as_data(model, "pmask", "101");
    // Removing an item closes the gap and keeps the order of the others, so pmask moves down to
    // index 1. An absent key returns 1.
    EXPECT_EQ(roziv_model_destroy_data_item(model, "lmax"), 0);
    EXPECT_EQ(model.data_items[0].key, "n_clusters");
    EXPECT_EQ(model.data_items[1].key, "pmask");
    EXPECT_EQ(roziv_model_destroy_data_item(model, "absent"), 1);
    // The size of a string item counts a terminating character: three digits and one more make 4.
    EXPECT_EQ(model.data_items[1].size(), 4u);
    // Detaching takes the item out of the model but hands it to the caller with its value intact,
    // where destroying it would discard the value.
    auto detached = roziv_model_detach_data_item(model, "pmask");
    ASSERT_TRUE(detached);
    EXPECT_EQ(std::get<std::string>(detached->value), "101");
    EXPECT_EQ(model.n_data_items(), 1);

    // A type may be given by name or by number. The numbers in text form are one below the codes
    // returned, so "10" gives 11 and "7" gives 8, the same codes as "matrix" and "chararray". An
    // unknown name gives 0.
    const std::pair<const char*, std::int64_t> types[] = {{"matrix", 11}, {"10", 11}, {"1", 2}, {"7", 8},
                                                           {"chararray", 8}, {"struct", 12}, {"bogus", 0}};
    for (const auto& [text, type] : types) EXPECT_EQ(type_from_type_string(text), type) << text;
    EXPECT_STREQ(roziv_type_name(11), "matrix");
    EXPECT_STREQ(roziv_type_name(3), "unknown");

    // The separator text is cut to 63 characters, so 7 of these 70 are dropped. The position is
    // stored unchanged.
    roziv_model_set_coeff_separator(model, std::string(70, 's').c_str(), 3);
    std::string text;
    std::int64_t pos = 0;
    EXPECT_EQ(roziv_model_get_coeff_separator(model, &text, &pos), 1);
    EXPECT_EQ(text, std::string(63, 's'));
    EXPECT_EQ(pos, 3);
}

TEST(Covariance, WritingAPackedCovariance) {
    VozazovStat_DIZO_model model;
    // The standard errors get their size before the covariance is written. The write then fills
    // them with the roots of the diagonal, 2 and 3 for 4 and 9.
    model.sderr.assign(2, NA);
    const Matrix V = square({4, 1, 1, 9});
    EXPECT_EQ(roziv_model_write_vcv(model, &V), 0);
    // Only the upper triangle is kept, row by row, so the four matrix elements become three.
    EXPECT_EQ(model.vcv, (std::vector<double>{4, 1, 9}));
    EXPECT_EQ(model.sderr, (std::vector<double>{2, 3}));
    const Matrix wide(2, 3, 1.0);
    // A matrix that is not square is refused with 37 before anything is stored, so the earlier
    // covariance survives.
    EXPECT_EQ(roziv_model_write_vcv(model, &wide), 37);
    EXPECT_EQ(model.vcv, (std::vector<double>{4, 1, 9}));
    const Matrix empty;
    // An empty matrix counts as nothing to write: the call succeeds and the covariance already
    // there remains.
    EXPECT_EQ(roziv_model_write_vcv(model, &empty), 0);
    EXPECT_EQ(model.vcv.size(), 3u);
    // Row 1, column 0 lies below the stored triangle, so the accessor has to use the mirrored
    // element (0,1). The last argument is the number of coefficients, which the packed layout
    // needs to find an index.
    EXPECT_EQ(roziv_model_get_vcv_element(model, 1, 0, 2), 1.0);
    // The flag decides what a tiny variance means. With 1 the value 1e-18 counts as zero, and with
    // 0 its root 1e-9 is returned. A negative or missing variance gives NA.
    EXPECT_EQ(vcv_get_se(1e-18, 1), 0.0);
    EXPECT_EQ(vcv_get_se(1e-18, 0), 1e-9);
    EXPECT_EQ(vcv_get_se(-1, 1), NA);
    EXPECT_EQ(vcv_get_se(NA, 0), NA);
}

// Row t of G and race[t] belong to the same observation, so the two must keep equal length and
// order.
struct Scores {
    std::vector<double> race;
    Matrix G;
};

// estfun(glm(low ~ age + lwt, binomial, data = MASS::birthwt)) with the race column beside it.
Scores birthwtScores() {
    // If the file cannot be opened, the loop below does not run and the result has no rows. The
    // row count asserted by the test then stops it before any covariance is computed.
    std::ifstream file(std::string(NORVATEK_FIXTURES_DIR) + "/econometrics/birthwt_logit_scores.csv");
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(file, line)) {
        std::stringstream fields(line);
        // Each line must hold four numbers: race, then the three score columns. There is no
        // handling of a header line, as each field is converted straight to a double.
        std::vector<double> row;
        std::string field;
        while (std::getline(fields, field, ',')) row.push_back(testing::toDouble(field));
        rows.push_back(row);
    }
    Scores s;
    s.G = Matrix(static_cast<long>(rows.size()), 3, 0.0);
    for (std::size_t t = 0; t < rows.size(); ++t) {
        s.race.push_back(rows[t][0]);
        // The shift by one skips the race column, so field 1 becomes score column 0.
        for (int j = 0; j < 3; ++j) s.G.set(static_cast<long>(t), j, rows[t][j + 1]);
    }
    return s;
}

// vcov(fit), sandwich::sandwich(fit) and sandwich::vcovCL(fit, cluster = ~race, type = "HC0",
// cadjust = TRUE) for fit <- glm(low ~ age + lwt, binomial, data = MASS::birthwt), row by row.
const double kH[9] = {0.99420150278400621,    -0.019951111406692118,  -0.0041388133405727357,
                      -0.019951111406692118,  0.0010424706709978293,  -2.9618320915368179e-05,
                      -0.0041388133405727357, -2.9618320915368179e-05, 3.8579300457397695e-05};
// Mirrored entries differ in their last digits, as in ...1764 and ...1716. That is rounding in the
// reference computation and lies far below the tolerance used for the comparison.
const double kSandwich[9] = {0.99977221092793755,  -0.017594383524621764, -0.004617210044902717,
                             -0.017594383524621716, 0.0008791801323304061, -1.9868811990530129e-05,
                             -0.0046172100449027647, -1.986881199052955e-05, 4.0872620766928127e-05};
// With three clusters the adjustment cadjust multiplies the result by 3 / (3 - 1) = 1.5.
const double kClustered[9] = {0.8663703962094258,   -0.0093012131219983741, -0.0058702412160992062,
                              -0.0093012131219982978, 0.00021704087945819623, 5.8957922903848455e-05,
                              -0.005870241216099162, 5.8957922903848502e-05, 3.9915770005920712e-05};

// Reads all nine positions through the accessor, so both halves of the symmetric matrix are
// compared although only six elements are stored. The tolerance scales with full[0], the largest
// entry in both reference matrices, since the small entries near 4e-05 carry rounding from the
// large ones.
void expectPacked(const VozazovStat_DIZO_model& model, const double* full) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(roziv_model_get_vcv_element(model, i, j, 3), full[i * 3 + j], 1e-10 * std::fabs(full[0]))
                << i << "," << j;
}

// Passes the same covariance H and scores G through the plain sandwich and then the clustered one,
// on one model. The order matters, because the option bits and data items from earlier calls stay
// on the model and are part of what is checked.
TEST(Covariance, SandwichAndClusteredSandwichOfALogit) {
    const auto scores = birthwtScores();
    ASSERT_EQ(scores.G.getRowDimension(), 189);
    // H is the model-based covariance, the outer part of the sandwich H * G'G * H. In the
    // clustered form the scores are first summed within each cluster.
    Matrix H(3, 3, 0.0);
    for (int i = 0; i < 9; ++i) H.set(i / 3, i % 3, kH[i]);
    auto dset = create_new_dataset(2, 189, 0);
    dset->varname->push_back("race");
    // Series 0 is the constant, so race is series 1. That is the number later reported as the
    // cluster variable.
    dset->Z[1] = scores.race;

    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    VozazovStat_DIZO_model model;
    roziv_model_init(model, dset.get());
    model.t1 = 0;
    // The last index is 188 for 189 observations, so the sample matches the rows of the score
    // matrix.
    model.t2 = 188;
    model.ncoeff = 3;
    model.sderr.assign(3, NA);
    ASSERT_EQ(modelling.roziv_model_add_QML_vcv(model, 68, H, scores.G, *dset, 0), 0);
    expectPacked(model, kSandwich);
    EXPECT_EQ(roziv_model_get_vcv_type(model), 3);
    // The robust bit 0x20000 is set by the call itself, although the options passed in were 0.
    EXPECT_EQ(model.opt, 0x20000);

    // Clustered: the cluster variable is the stored parameter of the "cluster" option of the command.
    EXPECT_EQ(modelling.roziv_model_add_QML_vcv(model, 68, H, scores.G, *dset, 0x4), 19);
    // The options object is built on the same context as the modelling object. The parameter
    // stored through one is therefore found by the other, keyed by command 68 and option 0x4.
    VozazovStat_DIZO_options options(context);
    options.set_optval_string(68, 0x4, "race");
    ASSERT_EQ(modelling.roziv_model_add_QML_vcv(model, 68, H, scores.G, *dset, 0x4), 0);
    expectPacked(model, kClustered);
    // The three race values give three clusters. The count is left on the model as a data item,
    // and the type changes from 3 to 6 as the clustered result replaces the plain one.
    EXPECT_EQ(roziv_model_get_int(&model, "n_clusters"), 3);
    EXPECT_EQ(roziv_model_get_cluster_var(model), 1);
    EXPECT_EQ(roziv_model_get_vcv_type(model), 6);
    EXPECT_EQ(model.opt, 0x4 | 0x20000);

    // A parameter that names no series gives 15, a different error from the 19 for having no
    // parameter at all.
    options.set_optval_string(68, 0x4, "nothing");
    EXPECT_EQ(modelling.roziv_model_add_QML_vcv(model, 68, H, scores.G, *dset, 0x4), 15);
    // With every observation in one cluster the factor M / (M - 1) would divide by zero, so the
    // call returns 2.
    std::fill(dset->Z[1].begin(), dset->Z[1].end(), 1.0);
    options.set_optval_string(68, 0x4, "race");
    EXPECT_EQ(modelling.roziv_model_add_QML_vcv(model, 68, H, scores.G, *dset, 0x4), 2);
}

TEST(Covariance, OuterProductOfGradients) {
    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    VozazovStat_DIZO_model model;
    model.ncoeff = 2;
    model.sderr.assign(2, NA);
    Matrix G(3, 2, 0.0);
    const double g[6] = {1, 0, 0, 2, 1, 1};  // G'G = [[2, 1], [1, 5]], inverse [[5, -1], [-1, 2]] / 9
    // The values are laid out row by row: i / 2 is the observation and i % 2 the coefficient.
    for (int i = 0; i < 6; ++i) G.set(i / 2, i % 2, g[i]);
    ASSERT_EQ(modelling.roziv_model_add_OPG_vcv(model, G), 0);
    // The packed order puts the off-diagonal -1/9 at index 1, before the second diagonal element
    // 2/9.
    EXPECT_NEAR(model.vcv[0], 5.0 / 9.0, 1e-15);
    EXPECT_NEAR(model.vcv[1], -1.0 / 9.0, 1e-15);
    EXPECT_NEAR(model.vcv[2], 2.0 / 9.0, 1e-15);
    EXPECT_EQ(roziv_model_get_vcv_type(model), 3);
    // Scores of zero make G'G a zero matrix, which has no inverse, and the call returns 45.
    Matrix flat(2, 2, 0.0);
    EXPECT_EQ(modelling.roziv_model_add_OPG_vcv(model, flat), 45);
}

TEST(Covariance, NamesPvaluesAndIntervals) {
    VozazovStat_DIZO_model model;
    roziv_model_allocate_param_names(model, 3);
    // Fifteen characters is the longest name kept whole. One of sixteen is cut to its first
    // fourteen plus a tilde, which shows the cut and keeps the length at fifteen. A position past
    // the last parameter or a null name returns 2.
    EXPECT_EQ(roziv_model_set_param_name(model, 0, "abcdefghijklmno"), 0);
    EXPECT_EQ(roziv_model_set_param_name(model, 1, "abcdefghijklmnop"), 0);
    EXPECT_EQ(roziv_model_set_param_name(model, 3, "x"), 2);
    EXPECT_EQ(roziv_model_set_param_name(model, 2, nullptr), 2);
    EXPECT_EQ(model.params[0], "abcdefghijklmno");
    EXPECT_EQ(model.params[1], "abcdefghijklmn~");

    auto dset = create_new_dataset(3, 5, 0);
    dset->varname->push_back("y");
    dset->varname->push_back("x");
    VozazovStat_DIZO_model ols;
    ols.ci = 84;
    // y is explained by the constant and x. Coefficient 0 therefore belongs to series 0 and
    // coefficient 1 to series 2, and the names are looked up through this list.
    ols.list = {1, 0, 2};
    ols.ncoeff = 2;
    ols.coeff = {1.5, 0.25};
    ols.sderr = {0.5, 0.05};
    ols.dfd = 48;
    EXPECT_EQ(roziv_model_get_param_name(&ols, dset.get(), 0), "const");
    // "0" is accepted as another way to write the constant and gives coefficient 0. A name that
    // matches no parameter gives -1, so 0 must not be read as failure.
    EXPECT_EQ(roziv_model_get_param_number(&ols, dset.get(), "0"), 0);
    EXPECT_EQ(roziv_model_get_param_number(&ols, dset.get(), "x"), 1);
    EXPECT_EQ(roziv_model_get_param_number(&ols, dset.get(), "z"), -1);
    // With aux at 6 the series name is turned into a display form: the trailing 3 of uhat_3
    // becomes the lag in ut^2(-3). Both aux and the name are put back below, because the intervals
    // take their names from the same place.
    ols.aux = 6;
    (*dset->varname)[2] = "uhat_3";
    EXPECT_EQ(roziv_model_get_param_name(&ols, dset.get(), 1), "ut^2(-3)");

    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    // 2 * pt(-5, 48) = 8.0616651814710241e-06 (R); 2 * pnorm(-5) = 5.7330314375838782e-07.
    EXPECT_NEAR(modelling.coeff_pval(84, 5.0, 48), 8.0616651814710241e-06, 1e-15);
    // Command 96 uses the normal distribution, so the 48 degrees of freedom have no effect here.
    // Command 84 uses the t distribution. The tolerances differ because the two values are about a
    // factor of ten apart.
    EXPECT_NEAR(modelling.coeff_pval(96, 5.0, 48), 5.7330314375838782e-07, 1e-18);
    EXPECT_EQ(modelling.coeff_pval(84, NA, 48), NA);

    ols.aux = 0;
    (*dset->varname)[2] = "x";
    // The default is a 95 percent interval, so the two-sided quantile is taken at 0.975. Each
    // margin is the standard error times that quantile, 0.05 * 2.0106 for x.
    auto cf = modelling.roziv_model_get_coeff_intervals(ols, dset.get());
    // qt(0.975, 48) = 2.0106347576242318
    EXPECT_NEAR(cf->t, 2.0106347576242318, 1e-9);
    EXPECT_NEAR(cf->maxerr[1], 0.05 * 2.0106347576242318, 1e-9);
    EXPECT_EQ(cf->names[1], "x");
    // An alpha of 1 is rejected with 2, and the earlier quantile must still be in place
    // afterwards.
    EXPECT_EQ(modelling.reset_coeff_intervals(*cf, 1.0), 2);
    EXPECT_NEAR(cf->t, 2.0106347576242318, 1e-9);
    // An alpha of 0.10 leaves 0.05 in each tail. Changing it has to recompute the margins as well
    // as t.
    ASSERT_EQ(modelling.reset_coeff_intervals(*cf, 0.10), 0);
    // qt(0.95, 48) = 1.6772241961243388
    EXPECT_NEAR(cf->maxerr[1], 0.05 * 1.6772241961243388, 1e-9);
    ols.ci = 96;
    EXPECT_NEAR(modelling.roziv_model_get_coeff_intervals(ols, dset.get())->t, 1.959963984540054, 1e-9);
}

// A test is added only if the model has no equal one yet, with values compared by relative
// difference. A difference of 1e-12 counts as rounding, while 1e-8 makes a second test.
TEST(ModelTests, AddingWithoutDuplicates) {
    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    VozazovStat_DIZO_model model;
    modelling.roziv_model_add_normality_test(model, 5.99);
    modelling.roziv_model_add_normality_test(model, 5.99);
    EXPECT_EQ(model.ntests(), 1);
    modelling.roziv_model_add_normality_test(model, 5.99 * (1 + 1e-12));
    EXPECT_EQ(model.ntests(), 1);
    modelling.roziv_model_add_normality_test(model, 5.99 * (1 + 1e-8));
    EXPECT_EQ(model.ntests(), 2);
    // A test with nothing assigned after its creation has no result to keep. It is left out and
    // the call still returns 0.
    ModelTest_ silent = model_test_new(2);
    EXPECT_EQ(maybe_add_test_to_model(model, silent), 0);
    EXPECT_EQ(model.ntests(), 2);
}

TEST(ModelTests, PrintedBlocks) {
    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    PRN plain;
    plain.format = PRN_FORMAT_TXT;
    VozazovStat_DIZO_model model;
    modelling.roziv_model_add_normality_test(model, 5.99);
    // pchisq(5.99, 2, lower.tail = FALSE) = 0.050036622...
    EXPECT_EQ(modelling.roziv_model_get_normality_test(model, &plain), 0);
    EXPECT_EQ(*modelling.outputResults,
              "Test for normality of residual -\n  Null hypothesis:  error is normally distributed\n"
              "  Test statistic: Chi-square(2) = 5.99\n  with p-value = 0.0500366\n\n");
    // Printing also records the p-value as the latest one in the utils object, so it must match
    // the value stored with the test.
    EXPECT_EQ(modelling.utils->get_last_pvalue(nullptr), model.tests[0].pvalue);
    // A model that holds no normality test gives 31.
    EXPECT_EQ(modelling.roziv_model_get_normality_test(VozazovStat_DIZO_model{}, &plain), 31);

    struct Case {
        ModelTest_ test;
        const char* text;
    };
    ModelTest_ lm = model_test_new(2);
    lm.order = 4;
    lm.teststat = 2;
    // The degrees of freedom are separate from the order, though both are 4 here: order appears in
    // the heading and dfn in Chi-square(4).
    lm.dfn = 4;
    lm.value = 3.5;
    lm.pvalue = 0.4779;
    ModelTest_ crit = model_test_new(13);
    crit.teststat = 3;
    crit.dfn = 1;
    crit.dfd = 20;
    crit.value = NA;
    crit.crit = 1.96;
    crit.alpha = 0.05;
    ModelTest_ omit = model_test_new(9);
    omit.teststat = 3;
    omit.dfn = 2;
    omit.dfd = 40;
    omit.value = 1.5;
    omit.pvalue = 0.25;
    // The parameter holds variable names separated by a space. The block prints each on its own
    // indented line under the null hypothesis.
    omit.param = "x1 x2";
    ModelTest_ reset = model_test_new(10);
    reset.teststat = 8;
    reset.dfn = 2;
    reset.value = 1.0;
    reset.pvalue = 0.6;
    reset.opt = 0x20000;
    const Case cases[] = {
        {lm, "LM test for autocorrelation up to order 4 -\n  Null hypothesis:  no autocorrelation\n"
             "  Test statistic: LM = 3.5\n  with p-value = P(Chi-square(4) > 3.5) = 0.4779\n\n"},
        {crit, "Sargan over-identification test -\n  Null hypothesis:  all instruments are valid\n"
               "  Test statistic: F(1, 20) = 1.79769e+308\n  with p-value = P(F(1, 20) > 1.79769e+308) = 1.79769e+308\n\n"},
        {omit, "Test for omission of variables -\n  Null hypothesis:  parameters are zero for the variables\n"
               "    x1\n    x2\n  Test statistic: F(2, 40) = 1.5\n  with p-value = P(F(2, 40) > 1.5) = 0.25\n\n"},
        {reset, "RESET test for specification squares only -\n  Null hypothesis:  specification is adequate\n"
                "  Asymptotic test statistic: Chi-square(2) = 1\n  with p-value = 0.6\n\n"},
    };
    for (const auto& c : cases) {
        // The buffer grows with each call, so without clearing it the second case would be
        // compared against both blocks.
        modelling.outputResults->clear();
        modelling.roziv_model_test_print_direct(c.test, 1, &plain);
        EXPECT_EQ(*modelling.outputResults, c.text);
    }
    // Here the missing value is printed as "NA (failed)" and no p-value line follows. The critical
    // value takes its place, with alpha 0.05 shown as 5 percent.
    ModelTest_ critOnly = model_test_new(13);
    critOnly.teststat = 7;
    critOnly.dfn = 2;
    critOnly.value = NA;
    critOnly.crit = 1.96;
    critOnly.alpha = 0.05;
    modelling.outputResults->clear();
    // With 0 as the second argument the heading is left out and the block starts with the line
    // break that would have ended it.
    modelling.roziv_model_test_print_direct(critOnly, 0, &plain);
    EXPECT_EQ(*modelling.outputResults, "\n  Null hypothesis:  all instruments are valid\n"
                                        "  Test statistic: Chi-square(2) = NA (failed)\n"
                                        "  (5 percent critical value = 1.96)\n\n");
}

TEST(Lifecycle, NumberingCriteriaAndMedians) {
    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    VozazovStat_DIZO_model first, failed, second;
    modelling.set_model_id(first);
    // A model with an error gets no number and does not use one up, so the next good model is 2
    // and the count is 2.
    failed.errcode = 3;
    modelling.set_model_id(failed);
    modelling.set_model_id(second);
    EXPECT_EQ(first.ID, 1);
    EXPECT_EQ(failed.ID, 0);
    EXPECT_EQ(second.ID, 2);
    EXPECT_EQ(modelling.get_model_count(), 2);

    VozazovStat_DIZO_model model;
    // A newly constructed record has zero statistics, which would read as real results.
    // roziv_model_init is what marks them as missing.
    EXPECT_EQ(model.rsq, 0.0);
    roziv_model_init(model, nullptr);
    EXPECT_EQ(model.rsq, NA);
    EXPECT_EQ(model.criterion[2], NA);
    // With -2 lnL = 200 and 3 coefficients, the criteria are 200 + 2 * 3 = 206, 200 + 3 * ln 50 =
    // 211.736 and 200 + 2 * 3 * ln(ln 50) = 208.184.
    model.lnL = -100;
    model.ncoeff = 3;
    model.nobs = 50;
    EXPECT_EQ(mle_criteria(model, 0), 0);
    EXPECT_DOUBLE_EQ(model.criterion[0], 206.0);
    EXPECT_NEAR(model.criterion[1], 211.736069, 1e-6);
    EXPECT_NEAR(model.criterion[2], 208.184328, 1e-6);
    // Without a likelihood the call returns 1 and resets the criteria to NA, so the figures
    // computed above do not linger.
    model.lnL = NA;
    EXPECT_EQ(mle_criteria(model, 0), 1);
    EXPECT_EQ(model.criterion[0], NA);

    model.t1 = 0;
    model.t2 = 4;
    // A missing residual takes its observation out of the median. Dropping 99 leaves 1, 2, 3 and
    // 10, whose middle pair averages to 2.5; with it the median would be 3.
    model.uhat = {0, 0, 0, NA, 0};
    EXPECT_EQ(roziv_model_add_y_median(model, std::vector<double>{3, 1, 2, 99, 10}), 0);
    EXPECT_DOUBLE_EQ(roziv_model_get_double(&model, "ymedian"), 2.5);
    // With all residuals missing no observation is left, and the call returns 2.
    model.uhat.assign(5, NA);
    EXPECT_EQ(roziv_model_add_y_median(model, std::vector<double>{3, 1, 2, 99, 10}), 2);
    roziv_model_set_name(model, std::string(40, 'n'));
    // The name is cut to 31 characters.
    EXPECT_EQ(model.name->size(), 31u);

    // A fit this close to 1 does not yet count as exact, so the test for exactness is stricter
    // than 1e-7.
    model.rsq = 0.9999999;
    EXPECT_EQ(modelling.exact_fit_check(model), 0);
    model.rsq = 1.0;
    EXPECT_EQ(modelling.exact_fit_check(model), 1);
    EXPECT_EQ(*modelling.outputResults, "The model exhibits an exact linear fit\n");

    auto dset = create_new_dataset(2, 4, 0);
    // One character per observation, closed by 0x7f. The dataset leaves out the third observation
    // and the model uses all four, so the two samples do not match.
    dset->submask = std::string("1101\x7f");
    model.submask = SubsampleMask{false, std::string("1111\x7f")};
    modelling.outputResults->clear();
    EXPECT_EQ(modelling.model_sample_problem(model, *dset), 1);
    EXPECT_EQ(*modelling.outputResults, "model and dataset subsamples not the same\n");
    // The marker is a special value and not a mask of observations. It matches itself but no
    // ordinary mask, not even one that includes everything.
    const auto marker = SubsampleMask::refMarker();
    EXPECT_EQ(submask_match(&marker, &*model.submask, 4), 0);
    EXPECT_EQ(submask_match(&marker, &marker, 4), 1);
}

TEST(Lists, DependentVariableAndRegressors) {
    VozazovStat_DIZO_model model;
    model.ci = 84;
    model.list = {5, 0, 7};
    // Simple means the dependent variable, the constant and one regressor, in exactly that order.
    // The constant in last place or a further regressor gives 0.
    EXPECT_EQ(roziv_is_simple_OLS(model), 1);
    model.list = {5, 7, 0};
    EXPECT_EQ(roziv_is_simple_OLS(model), 0);
    model.list = {5, 0, 7, 8};
    EXPECT_EQ(roziv_is_simple_OLS(model), 0);
    // A stored "yno" takes precedence over the list, whose first entry is 5.
    roziv_model_set_int(model, "yno", 12);
    EXPECT_EQ(roziv_model_get_depvar(model), 12);

    VozazovStat_DIZO_model panel;
    panel.ci = 7;
    // For command 7 the entries before the first separator are not variables. The dependent
    // variable is the first entry after it, the regressors run up to the next separator, and the
    // secondary list is everything after the first one.
    panel.list = {2, LISTSEP, 4, 0, 6, LISTSEP, 9};
    EXPECT_EQ(roziv_model_get_depvar(panel), 4);
    EXPECT_EQ(roziv_model_get_x_list(panel), (RozivList{0, 6}));
    EXPECT_EQ(roziv_model_get_secondary_list(panel), (RozivList{4, 0, 6, LISTSEP, 9}));

    VozazovStat_DIZO_model ols;
    ols.ci = 84;
    ols.ncoeff = 2;
    ols.list = {1, 0, 2};
    EXPECT_EQ(roziv_model_get_x_list(ols), (RozivList{0, 2}));
    EXPECT_EQ(roziv_model_get_y_list(ols), (RozivList{1}));

    // The product (1 - L)(1 - L^4) is 1 - L - L^4 + L^5. Moved to the other side, the lag terms
    // become 1 at lag 1, 1 at lag 4 and -1 at lag 5.
    EXPECT_EQ(arima_delta_coeffs(1, 1, 4), (std::vector<std::int64_t>{1, 0, 0, 1, -1}));
    std::vector<double> c = {1, -0.5};
    // Multiplies 1 - 0.5L by one difference 1 - L, giving 1 - 1.5L + 0.5L^2. The vector grows in
    // place by the order of differencing.
    ar_coeff_integrate(c, 1, 0, 0, 1);
    EXPECT_EQ(c, (std::vector<double>{1, -1.5, 0.5}));
    // Each '1' in the mask is one included lag, so "1011" leaves out lag 2. Without a mask all
    // four count.
    EXPECT_EQ(arma_included_lags(4, "1011"), 3);
    EXPECT_EQ(arma_included_lags(4, nullptr), 4);
    VozazovStat_DIZO_model arma;
    arma.ci = 9;
    arma.list = {4, 2, LISTSEP, 1};
    // The mask is stored for the AR part only, so its 4 lags reduce to 3 while the MA part keeps
    // its full 2.
    roziv_model_set_string_as_data(arma, "pmask", "1011");
    EXPECT_EQ(arma_AR_lags(arma), 3);
    EXPECT_EQ(arma_MA_lags(arma), 2);
}

TEST(Lists, FittedFormula) {
    auto dset = create_new_dataset(5, 4, 0);
    // Series 0 already exists as the constant, so these become series 1 to 4 and x is number 2.
    for (const char* name : {"y", "x", "xsq", "other"}) dset->varname->push_back(name);
    dset->Z[2] = {1, NA, 3, -2};
    // Matches the square of x wherever x is known: 1, 9 and 4. The 7 falls where x is missing and
    // must not count against it. The next series differs only at the last observation, 5 against
    // 4, which is enough to reject it.
    dset->Z[3] = {1, 7, 9, 4};
    dset->Z[4] = {1, 4, 9, 5};
    // An empty formula means that the fitted values cannot be drawn as a curve of the chosen
    // variable.
    struct Case {
        const char* what;
        std::int64_t ci;
        std::int64_t ifc;
        RozivList list;
        std::vector<double> coeff;
        std::int64_t xvar;
        const char* formula;
    };
    // The linear forms join terms with a plus whatever the sign, hence 1.5+-0.25*x, while the
    // logistic form writes the sign itself. Without a constant, coefficient 0 belongs to x.
    const Case cases[] = {
        {"line", 84, 1, {1, 0, 2}, {1.5, -0.25}, 2, "yformula: 1.5+-0.25*x"},
        {"through the origin", 131, 0, {1, 2}, {2}, 2, "yformula: 2*x"},
        {"quadratic", 84, 1, {1, 0, 2, 3}, {1, 2, 3}, 2, "yformula: 1+2*x+3*x**2"},
        {"not a square", 84, 1, {1, 0, 2, 4}, {1, 2, 3}, 2, ""},
        {"another regressor", 84, 1, {1, 0, 4}, {1, 2}, 2, ""},
        {"logistic", 67, 1, {1, 0, 2}, {2, -0.3}, 2, "yformula: 100/(1.0+exp(-(2-0.3*x)))"},
        {"not a curve of x", 96, 1, {1, 0, 2}, {1, 2}, 2, ""},
    };
    for (const auto& c : cases) {
        VozazovStat_DIZO_model model;
        model.ci = c.ci;
        model.ifc = c.ifc;
        model.list = c.list;
        model.coeff = c.coeff;
        model.ncoeff = static_cast<std::int64_t>(c.coeff.size());
        model.t1 = 0;
        model.t2 = 3;
        // Set for every case, but it appears only in the logistic formula, as the upper limit 100.
        roziv_model_set_double(model, "lmax", 100);
        // A new engine for each case starts with an empty text, so an expected empty formula
        // really shows that nothing was written.
        EngineContext context;
        VozazovStat_DIZO_modelling modelling(context);
        modelling.roziv_model_get_fitted_formula(model, c.xvar, *dset);
        EXPECT_EQ(*modelling.outputResults, c.formula) << c.what;
    }
}

TEST(Admissibility, Table) {
    struct Case {
        std::int64_t test;
        std::int32_t opt;
        std::int64_t model;
        int ok;
    };
    // The answer depends on all three numbers together. Test 78 with option 0x2000 is refused for
    // model 68 but accepted for 96, and test 1 with 0x800 is refused for 68 but accepted for 84. A
    // test code of 999 is accepted for model 84.
    const Case cases[] = {
        {20, 0, 84, 1},      {20, 0, 62, 0},      {78, 0x2000, 68, 0}, {78, 0x2000, 96, 1}, {38, 0, 81, 1},
        {104, 0, 46, 1},     {78, 0x2000, 75, 0}, {5, 0, 10, 0},       {1, 0x800, 68, 0},   {1, 0x800, 84, 1},
        {35, 0, 27, 0},      {78, 0x80, 44, 0},   {78, 0x4, 6, 1},     {78, 0x1, 9, 1},     {78, 0, 125, 0},
        {85, 0, 57, 0},      {104, 0, 62, 0},     {130, 0, 89, 0},     {999, 0, 84, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command_ok_for_model(c.test, c.opt, c.model), c.ok) << c.test << " " << c.opt << " " << c.model;

    // The combination of test 20 and model 84 passes the table above, but model_test_ok also looks
    // at the coefficients and the dataset and can still refuse it.
    VozazovStat_DIZO_model ols;
    ols.ci = 84;
    ols.ncoeff = 2;
    ols.ifc = 1;
    auto series = create_new_dataset(1, 10, 0);
    series->structure = TIME_SERIES;
    // Test 130 needs at least two regressors besides the constant. Two coefficients with ifc at 1
    // leave one, and three leave enough.
    EXPECT_EQ(model_test_ok(130, 0, ols, series.get()), 0);
    ols.ncoeff = 3;
    EXPECT_EQ(model_test_ok(130, 0, ols, series.get()), 1);
    EXPECT_EQ(model_test_ok(20, 0, ols, series.get()), 1);
    // Test 20 needs time-series data, so it is refused both without a dataset and for a cross
    // section.
    EXPECT_EQ(model_test_ok(20, 0, ols, nullptr), 0);
    series->structure = CROSS_SECTION;
    EXPECT_EQ(model_test_ok(20, 0, ols, series.get()), 0);
}

}  // namespace
}  // namespace norvatek
