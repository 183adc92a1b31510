// Copies of model records, their text form read back by an XML parser, accessors by code, and the text
// of frequency plots.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "LocaleFree.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"
#include "platform/DecimalSeparator.h"

namespace norvatek {
namespace {

// Only two names are pushed for three series because index 0 already carries its own name,
// "const". So x1 is series 1 and x2 is series 2, the numbers that the lists below refer to.
std::unique_ptr<VozazovStat_DIZO_dataset> dataset(std::int64_t n) {
    auto dset = create_new_dataset(3, n, 0);
    dset->varname->push_back("x1");
    dset->varname->push_back("x2");
    return dset;
}

// Fills a model by hand, without any estimation, so the tests can compare against exact figures.
// The list {1, 0, 2} means x1 explained by the constant and x2. The sample spans the whole
// dataset, so n = 10 gives t2 = 9 and dfd = 8.
VozazovStat_DIZO_model fitted(const VozazovStat_DIZO_dataset& dset) {
    VozazovStat_DIZO_model m;
    roziv_model_init(m, &dset);
    m.ci = 84;
    m.ID = 3;
    m.t1 = 0;
    m.t2 = dset.n - 1;
    m.full_n = dset.n;
    m.nobs = dset.n;
    m.ncoeff = 2;
    m.dfn = 1;
    m.dfd = m.nobs - 2;
    m.ifc = 1;
    m.list = {1, 0, 2};
    m.coeff = {1.5, -0.25};
    m.sderr = {0.5, 0.1};
    // Packed upper triangle of the 2 by 2 covariance, in the order (0,0), (0,1), (1,1). The
    // standard errors agree with it: 0.5 is the root of 0.25 and 0.1 the root of 0.01.
    m.vcv = {0.25, 0.01, 0.01};
    m.uhat.assign(static_cast<std::size_t>(dset.n), 0.5);
    m.rsq = 0.25;
    return m;
}

// Fills the source with each kind of nested part, writes through the copy and then reads the
// source again. A part that both records shared would show the copy's 9 in the source.
TEST(ModelCopy, CopyOwnsItsParts) {
    auto dset = dataset(10);
    auto source = fitted(*dset);
    ModelTest_ test = model_test_new(8);
    test.value = 2.5;
    source.tests.push_back(test);
    roziv_model_set_data(source, "slopes", std::vector<double>{0.1, 0.2}, ITEM_TYPE_DOUBLE_ARRAY);
    // ARINFO is held through a shared pointer, so copying the record member by member would leave
    // both models pointing at one object. The copy has to allocate its own, which the write to
    // rho[0] below checks.
    source.arinfo = std::make_shared<ARINFO>();
    source.arinfo->arlist = {1, 1};
    source.arinfo->rho = {0.4};
    source.arinfo->sderr = {0.1};

    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    auto copy = modelling.roziv_model_copy(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->refcount, 0);
    // Equality has to be checked before the writes below, since afterwards the copy differs from
    // the source by design.
    EXPECT_EQ(copy->coeff, source.coeff);
    copy->coeff[0] = 9;
    copy->vcv[0] = 9;
    copy->tests[0].value = 9;
    copy->arinfo->rho[0] = 9;
    std::get<std::vector<double>>(roziv_model_get_item(copy.get(), "slopes")->value)[0] = 9;
    *copy->outputResults += "copy's own text";
    EXPECT_EQ(source.coeff[0], 1.5);
    EXPECT_EQ(source.vcv[0], 0.25);
    EXPECT_EQ(source.tests[0].value, 2.5);
    EXPECT_EQ(source.arinfo->rho[0], 0.4);
    EXPECT_EQ(std::get<std::vector<double>>(roziv_model_get_item(&source, "slopes")->value)[0], 0.1);
    EXPECT_TRUE(source.outputResults->empty());
}

// Names and stored texts that hold markup characters read back unchanged.
TEST(ModelCopy, TextFormReadsBack) {
    auto dset = dataset(10);
    auto m = fitted(*dset);
    // Holds a quote, angle brackets and an ampersand, the characters that would end the attribute
    // or break the markup if they were written unescaped.
    m.name = "the \"best\" <model> & co";
    roziv_model_set_string_as_data(m, "note", "ends with </data-item> and 'quotes'");
    roziv_model_set_int(m, "hc_version", 2);
    roziv_model_set_double(m, "rho_in", 0.125);
    roziv_model_set_data(m, "w", std::vector<double>{1.5, -2.0, 3.25}, ITEM_TYPE_DOUBLE_ARRAY);
    VCVInfo_ vi;
    vi.vmaj = 3;
    vi.vmin = 4;
    // With bw at NA and order not assigned, the element expected below carries vmaj and vmin
    // alone.
    vi.bw = NA;
    roziv_model_set_data(m, "vcv_info", vi, ITEM_TYPE_STRUCT);
    ModelTest_ test = model_test_new(8);
    test.param = "x<1>";
    test.value = 1.25;
    test.pvalue = 0.5;
    m.tests.push_back(test);

    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    // The serialiser writes the element's start alone; a whole model is that start, its tests and its data
    // items. Before, the start held the tests and items already, so the whole model held them twice.
    modelling.roziv_model_serialize(m, 0);
    // Kept as a separate string because the next two calls append to the same buffer. Its length
    // later marks where the tests and data items begin.
    const std::string start = *modelling.outputResults;
    EXPECT_EQ(start,
              "<roziv-model ID=\"3\" name=\"the &quot;best&quot; &lt;model&gt; &amp; co\" saveflags=\"0\" "
              "t1=\"0\" t2=\"9\" nobs=\"10\" full_n=\"10\" ncoeff=\"2\" dfn=\"1\" dfd=\"8\" ");
    modelling.serialize_model_tests(m);
    modelling.serialize_model_data_items(m);
    const std::string text = *modelling.outputResults;
    EXPECT_NE(text.find("<data-item key=\"vcv_info\" type=\"struct\" vmaj=\"3\" vmin=\"4\"/>\n"), std::string::npos)
        << text;
    // Neither crit nor opt was assigned on the test, so their attributes must be left out instead
    // of being written with a placeholder value.
    EXPECT_EQ(text.find(" crit="), std::string::npos);
    EXPECT_EQ(text.find(" opt="), std::string::npos);
    // Equal first and last positions mean the element occurs no more than once. They would also be
    // equal if it were absent, so its presence is established by the parsed children further down.
    EXPECT_EQ(text.find("<tests "), text.rfind("<tests "));
    EXPECT_EQ(text.find("<data-items "), text.rfind("<data-items "));

    // The start closed and the element ended around what follows it read back as one document.
    pugi::xml_document doc;
    // The start has no closing bracket of its own. It is added here, followed by the part of the
    // text after the start and then the end tag, because the parser needs a complete element.
    ASSERT_TRUE(doc.load_string((start + ">\n" + text.substr(start.size()) + "</roziv-model>\n").c_str()))
        << text;
    const auto model = doc.child("roziv-model");
    EXPECT_EQ(std::string(model.attribute("name").value()), *m.name);
    EXPECT_EQ(model.attribute("ncoeff").as_int(), 2);
    EXPECT_EQ(std::string(model.child("tests").child("test").attribute("param").value()), "x<1>");
    EXPECT_EQ(testing::toDouble(model.child("tests").child("test").attribute("value").value()), 1.25);
    const auto items = model.child("data-items");
    // The five items are note, hc_version, rho_in, w and vcv_info. The map size checked below also
    // shows that their keys are distinct, since a repeated key would overwrite its entry.
    EXPECT_EQ(items.attribute("count").as_int(), 5);
    std::map<std::string, std::pair<std::string, std::string>> read;
    for (auto item : items.children("data-item"))
        read[item.attribute("key").value()] = {item.attribute("type").value(), item.child_value()};
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read["note"], std::make_pair(std::string("string"), std::string("ends with </data-item> and 'quotes'")));
    // Numbers begin on a new line inside the element, and an array puts a space after each value,
    // even the last. A string is written right against its tags, since added white space would
    // become part of the stored text.
    EXPECT_EQ(read["hc_version"], std::make_pair(std::string("int"), std::string("\n2")));
    EXPECT_EQ(read["rho_in"].second, "\n0.125");
    EXPECT_EQ(read["w"].second, "\n1.5 -2 3.25 ");
    EXPECT_EQ(items.find_child_by_attribute("key", "w").attribute("count").as_int(), 3);

    // A model without name or dependent variable.
    VozazovStat_DIZO_model bare;
    roziv_model_init(bare, dset.get());
    // The buffer still holds the first model's text, which would otherwise take part in the
    // searches below.
    modelling.outputResults->clear();
    modelling.roziv_model_serialize(bare, 0);
    EXPECT_NE(modelling.outputResults->find("name=\"none\""), std::string::npos);
    EXPECT_EQ(modelling.outputResults->find("depvar="), std::string::npos);
}

TEST(ModelCopy, OlderSettingsAndLists) {
    auto dset = dataset(10);
    auto m = fitted(*dset);
    // The older key "robust" becomes the option bit 0x20000 and leaves no data item behind. A key
    // without such a translation, like "foo", is stored as an ordinary int item.
    EXPECT_EQ(roziv_model_set_int_compat(m, "robust", 1), 0);
    EXPECT_EQ(m.opt & 0x20000, 0x20000);
    EXPECT_EQ(roziv_model_get_item(&m, "robust"), nullptr);
    roziv_model_set_int_compat(m, "foo", 7);
    EXPECT_EQ(roziv_model_get_int(&m, "foo"), 7);

    // Four separate older items are folded into one VCVInfo_ record: the kernel becomes vmin, the
    // lag becomes order and the bandwidth becomes bw, while using_hac leads to vmaj 2.
    roziv_model_set_int(m, "using_hac", 1);
    roziv_model_set_int(m, "hac_kernel", 2);
    roziv_model_set_int(m, "hac_lag", 3);
    roziv_model_set_double(m, "qs_bandwidth", 2.5);
    compat_compose_vcv_info(m);
    const auto& vi = std::get<VCVInfo_>(roziv_model_get_item(&m, "vcv_info")->value);
    EXPECT_EQ(std::make_tuple(vi.vmaj, vi.vmin, vi.order, vi.bw), std::make_tuple(2L, 2L, 3L, 2.5));

    std::string buf;
    // Each entry is followed by a space, the last one included, and the separator is written as a
    // semicolon.
    model_list_to_string({3, LISTSEP, 5}, buf);
    EXPECT_EQ(buf, "3 ; 5 ");
    // 999 cannot be a series number in a dataset of three series. It is replaced by LISTSEP, and
    // its neighbours stay as they are.
    RozivList list{2, 999, 1};
    maybe_convert_listsep(list, *dset);
    EXPECT_EQ(list, (RozivList{2, LISTSEP, 1}));
}

TEST(ModelAccessors, ScalarsSeriesAndMatrices) {
    auto dset = dataset(7);
    auto m = fitted(*dset);
    EngineContext context;
    VozazovStat_DIZO_modelling modelling(context);
    // One row per request: the code asked for, the model's command and R-squared, then the
    // expected value and error. Code 40 is nobs times rsq, 7 * 0.25 = 1.75, and becomes NA with
    // error 31 when rsq is NA. Comparing with NA by equality works only because NA is an ordinary
    // double and not a NaN.
    const struct {
        std::int64_t code;
        std::int64_t ci;
        double rsq;
        double value;
        std::int64_t err;
    } scalars[] = {{40, 84, 0.25, 1.75, 0}, {40, 84, NA, NA, 31}, {36, 84, 0.25, NA, 31}, {34, 84, 0.25, 2, 0},
                   {99, 84, 0.25, NA, 31}};
    for (const auto& c : scalars) {
        // A copy for each row keeps one row's ci and rsq from reaching the next.
        auto s = m;
        s.ci = c.ci;
        s.rsq = c.rsq;
        std::int64_t err = 0;
        EXPECT_EQ(modelling.roziv_model_get_scalar(&s, c.code, dset.get(), &err), c.value) << c.code;
        EXPECT_EQ(err, c.err) << c.code;
    }
    auto forty = m;
    forty.nobs = 40;
    std::int64_t err = 0;
    // 40 * 0.25 = 10. This code is computed from the model alone, so a null dataset is accepted.
    EXPECT_EQ(modelling.roziv_model_get_scalar(&forty, 40, nullptr, &err), 10.0);

    // The sample dummy of a model on observations 2..5 that skipped observation 3.
    auto sub = m;
    sub.t1 = 2;
    sub.t2 = 5;
    // A '1' in the mask marks a skipped observation, here index 3. The dummy is therefore 1 at 2,
    // 4 and 5, and 0 at 3 and outside the range.
    sub.missmask = std::string("0001000");
    EXPECT_EQ(modelling.roziv_model_get_series(sub, *dset, 52, &err), (std::vector<double>{0, 0, 1, 0, 1, 1, 0}));
    // The residual series has the dataset's length, with NA outside t1..t2 instead of the zeros of
    // the dummy.
    const auto u = modelling.roziv_model_get_series(sub, *dset, 47, &err);
    EXPECT_TRUE(na(u[0]) && u[2] == 0.5 && na(u[6]));

    // The model was set up on seven observations. With a dataset of four its residuals no longer
    // line up, so the result is empty, err is 31 and a message is written.
    auto shrunk = dataset(4);
    err = 0;
    EXPECT_TRUE(modelling.roziv_model_get_series(m, *shrunk, 47, &err).empty());
    EXPECT_EQ(err, 31);
    EXPECT_NE(modelling.outputResults->find("Can't retrieve uhat: data set has changed"), std::string::npos);

    auto ar = m;
    ar.ci = 5;
    ar.arinfo = std::make_shared<ARINFO>();
    // The first entry counts the lags that follow, so these are lags 1 and 4 with coefficients 0.3
    // and -0.1. The matrix has one row per lag up to the highest, with 0 at lags 2 and 3.
    ar.arinfo->arlist = {2, 1, 4};
    ar.arinfo->rho = {0.3, -0.1};
    ar.arinfo->sderr = {0.1, 0.1};
    err = 0;
    auto rho = modelling.roziv_model_get_matrix(ar, 58, &err);
    ASSERT_TRUE(rho);
    EXPECT_EQ(rho->getRowDimension(), 4);
    EXPECT_EQ(std::vector<double>({rho->get(0, 0), rho->get(1, 0), rho->get(2, 0), rho->get(3, 0)}),
              (std::vector<double>{0.3, 0, 0, -0.1}));
    EXPECT_EQ(modelling.roziv_model_get_data_element(&ar, 58, "4", dset.get(), &err), -0.1);
    // Lag 2 is not in the list, so asking for it by name gives NA and error 18, although the
    // matrix holds a 0 in that row.
    EXPECT_TRUE(na(modelling.roziv_model_get_data_element(&ar, 58, "2", dset.get(), &err)));
    EXPECT_EQ(err, 18);

    // Residuals with a missing value in the sample: 35; a code without a matrix: 31; a set error stops.
    auto gap = m;
    gap.uhat[3] = NA;
    err = 0;
    EXPECT_FALSE(modelling.roziv_model_get_matrix(gap, 47, &err));
    EXPECT_EQ(err, 35);
    err = 0;
    EXPECT_FALSE(modelling.roziv_model_get_matrix(m, 99, &err));
    EXPECT_EQ(err, 31);
    // err still holds 31 from the call above. Clearing it first would turn this into a different
    // check.
    EXPECT_FALSE(modelling.roziv_model_get_matrix(m, 55, &err));

    // Covariance elements by name; a text without a comma gives NA.
    EXPECT_EQ(modelling.get_vcv_element(m, "const,x2", dset.get()), 0.01);
    EXPECT_TRUE(na(modelling.get_vcv_element(m, "x1", dset.get())));
    err = 0;
    // The packed triangle is expanded to a full 2 by 2 matrix, so element (1,1) comes from packed
    // position 2.
    auto V = modelling.roziv_model_get_matrix(m, 57, &err);
    ASSERT_TRUE(V);
    EXPECT_EQ(V->get(0, 1), 0.01);
    EXPECT_EQ(V->get(1, 1), 0.01);
}

TEST(PlotText, FrequencyPlots) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    FreqDist_ one;
    one.varname = "x";
    // A single bin has no distribution to draw. The call returns 2 and writes a message in place
    // of plot commands.
    one.numbins = 1;
    one.midpt = {1};
    one.endpt = {0.5, 1.5};
    one.f = {5};
    EXPECT_EQ(utils.plot_freq(one, D_NONE), 2);
    EXPECT_EQ(*utils.outputResults, "'x' is a constant");

    FreqDist_ g;
    g.varname = "y";
    g.numbins = 3;
    // The gamma parameters follow from mean and variance: beta = 1 / 2 = 0.5 and alpha = 2 * 2 / 1
    // = 4. The first data line is the midpoint 1 with its relative frequency 5 / 15.
    g.xbar = 2;
    g.sdx = 1;
    g.n = 15;
    g.midpt = {1, 2, 3};
    g.endpt = {0.5, 1.5, 2.5, 3.5};
    g.f = {5, 5, 5};
    utils.outputResults->clear();
    EXPECT_EQ(utils.plot_freq(g, D_GAMMA), 0);
    const std::string& text = *utils.outputResults;
    for (const char* s : {"beta = 0.5\n", "alpha = 4\n", "set xrange [0:6]\n", "title \"gamma(4,0.5)\" w lines\n",
                          "1 0.3333333333\n", "e\n"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    utils.outputResults->clear();
    // All bins hold 5, so the bars have one height, 5 * 0.1 = 0.5, and give no vertical spread.
    // The range is then set one percent to either side, 0.495 to 0.505.
    utils.maybe_set_yrange(g, 0.1);
    EXPECT_EQ(*utils.outputResults, "set yrange [0.495:0.505]\n");

    // With a decimal comma the two parameters are separated by a space, because a comma between
    // them would look like part of a number. The separator is set outside any object, so it must
    // go back to a point before later code formats numbers.
    platform::setDecimalSeparator(",");
    EXPECT_EQ(print_freq_dist_label(D_NORMAL, 1.5, 2), "N(1.5 2)");
    platform::setDecimalSeparator(".");
    EXPECT_EQ(print_freq_dist_label(D_NORMAL, 1.5, 2), "N(1.5,2)");

    const std::vector<double> x{1, 2, 3}, y{10, 20, 30}, e{1, NA, 1};
    utils.outputResults->clear();
    // Each line holds x, y - e and y + e, so the first is 1, 10 - 1 and 10 + 1. Where e is NA, x
    // is still written and both limits become question marks, which keeps the line count
    // unchanged.
    utils.print_confband_data(x, y, e, nullptr, 0, 0, 2, 1);
    EXPECT_EQ(*utils.outputResults, "1 9 11\n2 ? ?\n3 29 31\ne\n");
}

}  // namespace
}  // namespace norvatek
