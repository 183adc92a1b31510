// The dataset record's lookups and per-series information, and the print sink.

#include <gtest/gtest.h>

#include <cmath>

#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "platform/DecimalSeparator.h"

namespace norvatek {
namespace {

// The dataset gets one series more than there are names, because series 0 is the constant and
// already has its name. Pushing onto varname therefore gives names[i] the series number i + 1.
// Values are left unset, so a test that needs data must pass it separately.
std::unique_ptr<VozazovStat_DIZO_dataset> named(std::vector<std::string> names, std::int64_t n = 4) {
    auto dset = create_new_dataset(static_cast<std::int64_t>(names.size()) + 1, n, 0);
    for (std::size_t i = 0; i < names.size(); ++i) dset->varname->push_back(names[i]);
    return dset;
}

// The two lookups differ only in how they report a miss: series_index returns the number of series
// (4 here), current_series_index returns -1. Of two series with the same name, the lower number
// wins, so "x1" gives 2 and not 3.
TEST(DatasetRecord, NameLookups) {
    auto dset = named({"income", "x1", "x1"});
    struct Case {
        const char* name;
        std::int64_t index;
        std::int64_t current;
    };
    for (const auto& c : {Case{"const", 0, 0}, Case{"income", 1, 1}, Case{"x1", 2, 2}, Case{"nothing", 4, -1},
                          Case{"1x", 4, -1}, Case{"", 4, -1}, Case{"list.member", 4, -1}}) {
        EXPECT_EQ(series_index(dset.get(), c.name), c.index) << c.name;
        EXPECT_EQ(current_series_index(dset.get(), c.name), c.current) << c.name;
    }
    EXPECT_EQ(series_index(nullptr, "x1"), -1);
    EXPECT_EQ(varnum_from_string("3", *dset), 3);
    // Numbers 0 to 3 exist, so 4 is the first one out of range.
    EXPECT_EQ(varnum_from_string("4", *dset), -1);
    EXPECT_EQ(varnum_from_string("-5", *dset), -1);
    // "const" has 5 characters and "income" 6; member 9 is not in the dataset and adds nothing to
    // the maximum.
    EXPECT_EQ(max_namelen_in_list(RozivList{0, 1, 9}, *dset), 6);
    EXPECT_EQ(max_namelen_in_list(RozivList{}, *dset), 0);
}

TEST(DatasetRecord, LabelsKeep127BytesAndWholeCharacters) {
    auto dset = named({"x"});
    series_set_label(*dset, 1, std::string(200, 'a'));
    EXPECT_EQ(series_get_label(*dset, 1)->size(), 127u);
    // 126 ASCII bytes then a two-byte character: the character does not fit and is left out.
    series_set_label(*dset, 1, std::string(126, 'a') + "\xC3\xA9" + "z");
    // The character would end at byte 128, one over the limit. The cut ends the label there: the
    // "z" after it is not moved up, although it would fit in byte 127.
    EXPECT_EQ(*series_get_label(*dset, 1), std::string(126, 'a'));
    // The constant's label is fixed, so this call leaves it as it was.
    series_set_label(*dset, 0, "changed");
    EXPECT_EQ(*series_get_label(*dset, 0), "auto-generated constant");
    EXPECT_FALSE(series_get_label(*dset, 2));
}

TEST(DatasetRecord, SeriesInformation) {
    auto dset = named({"x", "l_x"});
    series_set_discrete(*dset, 1, true);
    EXPECT_TRUE(series_is_discrete(*dset, 1));
    EXPECT_EQ(dset->dataset_changed, 1);
    series_set_discrete(*dset, 0, true);
    EXPECT_FALSE(series_is_discrete(*dset, 0));
    // Both widths lie just outside the accepted range and are ignored, which leaves the width of 1
    // that the series reads as from the start.
    for (int width : {0, 33}) series_set_linewidth(*dset, 1, width);
    EXPECT_EQ(series_get_linewidth(*dset, 1), 1);
    series_set_linewidth(*dset, 1, 32);
    EXPECT_EQ(series_get_linewidth(*dset, 1), 32);
    EXPECT_FALSE(series_is_parent(*dset, 1));
    // The link is stored on the child, by the parent's name; series 1 becomes a parent without
    // being touched itself.
    series_set_parent(*dset, 2, "x");
    series_set_lag(*dset, 2, 3);
    EXPECT_TRUE(series_is_parent(*dset, 1));
    EXPECT_EQ(series_get_parent_name(*dset, 2), "x");
    EXPECT_EQ(series_get_lag(*dset, 2), 3);
    series_zero_flags(*dset, 1);
    EXPECT_FALSE(series_is_discrete(*dset, 1));
    VARINFO fresh;
    EXPECT_EQ(fresh.line_width, 0);
}

TEST(DatasetRecord, PanelStandardDeviations) {
    auto dset = named({"x"}, 6);
    const std::vector<double> x = {1, 3, NA, 5, 7, 9};
    double psw = -1, psb = -1;
    // Without the panel structure the call returns 11 and leaves psw at its starting -1.
    EXPECT_EQ(panel_variance_info(x, dset.get(), 5.0, &psw, &psb), 11);
    EXPECT_EQ(psw, -1);
    dset->structure = STACKED_TIME_SERIES;
    // Three periods per unit split the six rows into (1, 3, NA) and (5, 7, 9). The 5.0 passed in
    // is the mean of the five values present, 25 / 5.
    dset->pd = 3;
    ASSERT_EQ(panel_variance_info(x, dset.get(), 5.0, &psw, &psb), 0);
    // Units (1, 3) mean 2 and (5, 7, 9) mean 7: within sqrt((2 + 8) / (5 - 2)), between sqrt(9 + 4).
    EXPECT_DOUBLE_EQ(psw, std::sqrt(10.0 / 3.0));
    // The unit means 2 and 7 lie 3 and 2 from the overall mean 5, and the sum 9 + 4 is divided by
    // units less one, here 1.
    EXPECT_DOUBLE_EQ(psb, std::sqrt(13.0));
}

TEST(PrintSink, FormatPredicates) {
    PRN sink;
    // The formats are bit sets: 0x04 marks a whole document but says nothing of its kind, so it
    // needs 0x02 (TeX) or 0x08 (RTF) beside it.
    sink.format = 0x04;
    EXPECT_FALSE(tex_doc_format(&sink));
    sink.format = 0x06;
    EXPECT_TRUE(tex_doc_format(&sink));
    EXPECT_TRUE(tex_format(&sink));
    sink.format = 0x0C;
    EXPECT_TRUE(rtf_doc_format(&sink));
    sink.format = 0x22;
    EXPECT_TRUE(tex_eqn_format(&sink));
    EXPECT_FALSE(plain_format(nullptr));
    EXPECT_EQ(prn_format(nullptr), 0);
    EXPECT_EQ(prn_delim(nullptr), ',');
    roziv_print_set_has_minus(&sink);
    EXPECT_TRUE(roziv_print_has_minus(&sink));
}

TEST(PrintSink, CsvDelimiterFollowsTheUserSeparator) {
    PRN sink;
    sink.format = PRN_FORMAT_CSV;
    set_csv_delim(&sink);
    EXPECT_EQ(sink.delim, ',');
    {
        // A comma that serves as decimal separator cannot also part the fields, hence the tab. The
        // sink keeps its delimiter until set_csv_delim is called again, so the call is repeated
        // after the scope ends.
        platform::DecimalSeparatorScope comma(",");
        set_csv_delim(&sink);
        EXPECT_EQ(sink.delim, '\t');
    }
    set_csv_delim(&sink);
    EXPECT_EQ(sink.delim, ',');
}

TEST(PrintSink, FormatPiecesAndText) {
    struct Case {
        std::int32_t format;
        const char* start;
        const char* end;
        const char* vsep;
    };
    for (const auto& c : {Case{0x01, "", "", ""},
                          Case{0x02, "\\begin{center}\n", "\n\\end{center}\n", "\n\\vspace{1ex}\n"},
                          Case{0x06, "\\begin{center}\n", "\n\\end{center}\n\n\\end{document}\n", "\n\\vspace{1ex}\n"},
                          Case{0x08, "\\par\n\\qc ", "", "\\par\n"},
                          Case{0x0C, "{\\rtf1\\par\n\\qc ", "\n}\n", "\\par\n"}}) {
        PRN sink;
        sink.format = c.format;
        std::string start, end, vsep;
        model_format_start(&sink, start);
        model_format_end(&sink, end);
        ensure_vsep(&sink, vsep);
        EXPECT_EQ(start, c.start) << c.format;
        EXPECT_EQ(end, c.end) << c.format;
        EXPECT_EQ(vsep, c.vsep) << c.format;
    }
    EXPECT_EQ(char_len("a\xC3\xA9"), 2);
    // The minus sign U+2212 takes three bytes but counts as one character. The literal is split
    // because "\x921" would be read as a single hex escape.
    EXPECT_EQ(char_len("\xE2\x88\x92" "1"), 2);
    EXPECT_EQ(plain_print_double(3, -0.12345), "-0.123");
}

}  // namespace
}  // namespace norvatek
