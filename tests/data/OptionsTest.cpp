/*
 * Checks how option arrays are searched, read, quoted, split and used to configure objects created
 * by name. Reading an option takes it out of the caller's array, so whatever remains after an
 * object has read its own options is unknown to it and gets reported. A "--" element ends the
 * options of the outer object and starts those of a nested one. Two small classes stand for an
 * object that takes options and one that does not; they must be registered before they can be
 * created by name.
 */
#include "data/options/OptionHandler.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

// A small option-driven class: "-N <num>" and the flag "-H".
class DemoHandler : public platform::Object, public OptionHandler {
public:
    std::string className() const override { return "DemoHandler"; }
    // The count is 1 for -N, which carries a value, and 0 for the flag -H.
    std::vector<Option> listOptions() const override {
        return {Option("\tThe number.", "N", 1, "-N <num>"), Option("\tHide.", "H", 0, "-H")};
    }
    // Sets both fields on every call, so an absent option goes back to its default instead of
    // keeping the earlier setting. Both reads remove what they find from the caller's array and
    // leave foreign options there.
    void setOptions(Strings& options) override {
        n = Utilities::getOption("N", options).value_or("1");
        hidden = Utilities::getFlag("H", options);
    }
    // Lists -N even at its default but -H only when set; since an absent flag reads as false,
    // giving the result back to setOptions restores the same state.
    Strings getOptions() const override {
        Strings out{"-N " + n};
        if (hidden) out.push_back("-H");
        return out;
    }
    std::string n = "1";
    bool hidden = false;
};

// Not an OptionHandler, so that forName can be asked for a class that exists but is of the wrong
// kind.
class OtherObject : public platform::Object {
public:
    std::string className() const override { return "OtherObject"; }
};

TEST(OptionStrings, FindingOptions) {
    // The result is the index of the element, or -1. The name must match in case and be followed
    // by a blank or the end of the element, so "-N1" and "-N" with a tab do not count.
    EXPECT_EQ(Utilities::getOptionPos("N", Strings{"-N 1,3"}), 0);
    EXPECT_EQ(Utilities::getOptionPos("n", Strings{"-N 1,3"}), -1);
    EXPECT_EQ(Utilities::getOptionPos("N", Strings{"-N1"}), -1);
    // A negative number such as "-5" does not get in the way of the search.
    EXPECT_EQ(Utilities::getOptionPos("N", Strings{"-5", "-N 2"}), 1);
    // The search ends at "--", since what follows belongs to someone else.
    EXPECT_EQ(Utilities::getOptionPos("B", Strings{"-A 1", "--", "-B 2"}), -1);
    EXPECT_EQ(Utilities::getOptionPos("N", Strings{"", "x -N 2", "-N\t2"}), -1);

    Strings options{"-5", "-N", "2"};
    // The name may also stand alone, with its value in the next element.
    EXPECT_EQ(Utilities::getOptionPos("N", options), 1);
}

TEST(OptionStrings, ReadingRemovesWhatItReads) {
    platform::RecordingAlerts alerts;
    Strings options{"-M", "-N  1-3 ", "-M ", "-H 1", "-N 5"};
    // The bare "-M" is the first match and has no blank after it, so there is no value to return:
    // an alert is raised and the array keeps all its elements.
    EXPECT_FALSE(Utilities::getOption("M", options).has_value());
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Malformed Option!");
    EXPECT_EQ(alerts.last().informativeText, "No value given for -M option.");
    EXPECT_EQ(alerts.last().buttons, (Strings{"Cancel", "Ok"}));
    EXPECT_EQ(options.size(), 5u);

    // The value comes back trimmed, and only the first of the two -N elements is used up.
    EXPECT_EQ(Utilities::getOption("N", options), "1-3");
    // A flag written with a value still counts as set, and the whole element goes.
    EXPECT_TRUE(Utilities::getFlag("H", options));
    EXPECT_FALSE(Utilities::getFlag("Q", options));
    EXPECT_EQ(options, (Strings{"-M", "-M ", "-N 5"}));
    // The bare "-M" has to go first, or the next search would stop at it again instead of reaching
    // "-M ".
    options.erase(options.begin());
    // With a blank after the name the value is present but empty, which differs from the missing
    // value above.
    EXPECT_EQ(Utilities::getOption("M", options), "");
    EXPECT_EQ(options, (Strings{"-N 5"}));

    alerts.clear();
    // Elements blanked out by earlier reading are not leftovers.
    Utilities::checkForRemainingOptions(Strings{"", ""});
    Utilities::checkForRemainingOptions(Strings{"", "--", ""});  // a closing "--" with nothing after it
    EXPECT_TRUE(alerts.empty());
    Utilities::checkForRemainingOptions(Strings{"--", "-Q 1"});
    EXPECT_TRUE(alerts.contains("Conflicting Options Found!",
                                "Conflicting options found are removed or replaced by default: -- -Q 1 "));
    alerts.clear();
    Utilities::checkForRemainingOptions(Strings{"-Q 1", ""});
    EXPECT_TRUE(alerts.contains("Conflicting Options Found!",
                                "Conflicting options found are removed or replaced by default: -Q 1 "));
}

TEST(OptionStrings, Partition) {
    Strings options{"-W X", "--", "-C 1", "-M 2"};
    EXPECT_EQ(Utilities::partitionOptions(options), (Strings{"-C 1", "-M 2"}));
    // The separator and the nested options are blanked in place rather than erased, so the array
    // keeps its length of four.
    EXPECT_EQ(options, (Strings{"-W X", "", "", ""}));
    Strings none{"-W X"};
    // Without a separator there is no value at all, which a caller can tell from an empty nested
    // list.
    EXPECT_FALSE(Utilities::partitionOptions(none).has_value());
}

TEST(OptionStrings, QuotingAndEscapes) {
    EXPECT_EQ(Utilities::quote("abc"), "abc");
    EXPECT_EQ(Utilities::quote("a b"), "\"a b\"");
    EXPECT_EQ(Utilities::quote("x,y"), "\"x,y\"");
    // The percent sign calls for both a backslash and surrounding quotes, whereas a blank or a
    // comma needs the quotes alone.
    EXPECT_EQ(Utilities::quote("50%"), "\"50\\%\"");
    EXPECT_EQ(Utilities::quote(""), "");
    EXPECT_EQ(Utilities::quote("it's"), "it's");
    EXPECT_EQ(Utilities::quote("a\tb\n"), "\"a\\tb\\n\"");
    EXPECT_EQ(Utilities::quote("x\u00a0y"), "\"x\u00a0y\"");  // no-break space is white space too
    // Escapes the single quote too, which quote leaves alone when nothing else in the text needs
    // quoting.
    EXPECT_EQ(Utilities::backQuoteChars("it's 5%"), "it\\'s 5\\%");
    EXPECT_EQ(Utilities::unbackQuoteChars("\\t"), "\t");
    // An unknown escape keeps its backslash.
    EXPECT_EQ(Utilities::unbackQuoteChars("\\z"), "\\z");
    EXPECT_EQ(Utilities::unbackQuoteChars("tnr"), "tnr");
    // The second text is two backslashes and an n; undoing the escapes must give that back and not
    // a line break.
    for (const char* s : {"a\\b'c\td\"e%f\ng\rh", "\\\\n", "\\", "plain", ""})
        EXPECT_EQ(Utilities::unbackQuoteChars(Utilities::backQuoteChars(s)), s) << s;
    // Single quotes are stripped and escapes inside them resolved, while text in double quotes is
    // returned as it is.
    EXPECT_EQ(Utilities::unquote("'a\\tb'"), "a\tb");
    EXPECT_EQ(Utilities::unquote("\"a\""), "\"a\"");
    EXPECT_EQ(Utilities::convertNewLines("a\nb\rc"), "a\\nb\\rc");
}

TEST(OptionStrings, SplitIsTheInverseOfJoin) {
    // The third case holds an element that is itself a quoted option list, so the inner quotes
    // must survive one round of joining and splitting.
    const Strings cases[] = {
        {"-N 1-3", "-H"},
        {"Remove", "-R 1-3", "-V"},
        {"-F Remove \"-R 1-3\" -V", "-W"},
        {"say \"hi\"", "back\\slash", "tab\there", "line\nbreak", "50%"},
        {"-E \\\"", "it's"},
        {"a\"b", "c"},
    };
    for (const auto& elements : cases) {
        const std::string joined = Utilities::joinOptions(elements);
        EXPECT_EQ(Utilities::splitOptions(joined), elements) << joined;
    }
    // Joining drops empty elements and splitting cannot bring them back, which is why the cases
    // above contain none.
    EXPECT_EQ(Utilities::joinOptions(Strings{"-N 1-3", "", "-H"}), "\"-N 1-3\" -H");
    EXPECT_EQ(Utilities::joinOptions(Strings{"", ""}), "");
    EXPECT_EQ(Utilities::splitOptions("Remove \"-R 1-3\" -V"), (Strings{"Remove", "-R 1-3", "-V"}));
    EXPECT_EQ(Utilities::splitOptions("  "), Strings{});
}

TEST(OptionStrings, ForNameRefusesUnknownClassesAndOtherKinds) {
    platform::ClassRegistry::add<DemoHandler>("DemoHandler");
    platform::ClassRegistry::add<OtherObject>("OtherObject");
    platform::RecordingAlerts alerts;
    Strings options{"-N 7", "-H", "-Z 1"};
    // The object takes -N and -H out of the array; -Z stays behind and causes the conflict alert.
    auto handler = Utilities::forName<OptionHandler>("DemoHandler", &options);
    ASSERT_TRUE(handler);
    auto* demo = dynamic_cast<DemoHandler*>(handler.get());
    EXPECT_EQ(demo->n, "7");
    EXPECT_TRUE(demo->hidden);
    EXPECT_EQ(options, (Strings{"-Z 1"}));
    EXPECT_TRUE(alerts.contains("Conflicting Options Found!"));
    EXPECT_EQ(demo->getOptions(), (Strings{"-N 7", "-H"}));

    EXPECT_EQ(Utilities::forName<OptionHandler>("NoSuchClass", nullptr), nullptr);
    EXPECT_TRUE(alerts.contains("Class Error", "Can't find a class called NoSuchClass"));
    // A registered class of another kind is no unknown one: the alert names the classes that would do.
    alerts.clear();
    EXPECT_EQ(Utilities::forName<OptionHandler>("OtherObject", nullptr), nullptr);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Class Error");
    const std::string text = alerts.last().informativeText;
    // Finding the phrase at position 0 means that the message starts with it.
    EXPECT_EQ(text.rfind("OtherObject is not a class this option takes; it takes one of: ", 0), 0u) << text;
    EXPECT_NE(text.find("DemoHandler"), std::string::npos) << text;
    // Searching from position 1 passes over the name at the start, so a match would mean that the
    // refused class is also offered as a choice.
    EXPECT_EQ(text.find("OtherObject", 1), std::string::npos) << text;
}

TEST(OptionStrings, NumericValuesAreReadWholeWithinTheirDomainOrRefusedNamingOptionAndValue) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    // The bounds are doubles so that one table serves both readers; the whole-number cases convert
    // them to long.
    const struct {
        const char* value;
        bool integer;
        double min, max;
        std::optional<double> read;  // nothing: refused
        const char* expected;        // the refusal's domain text
    } cases[] = {
        {"12", true, 1, 100, 12, nullptr},
        {" +7 ", true, 1, 100, 7, nullptr},
        {"1e20", true, 1, 100, {}, "a whole number from 1 to 100 is expected"},  // once read as 1
        {"99999999999999999999", true, 1, 1e9, {}, "a whole number from 1 to 1000000000 is expected"},
        {"3.5", true, 1, 100, {}, "a whole number from 1 to 100 is expected"},
        {"12abc", true, 1, 100, {}, "a whole number from 1 to 100 is expected"},
        {"-1", true, 1, 100, {}, "a whole number from 1 to 100 is expected"},
        {"0.25", false, 0, 1, 0.25, nullptr},
        {"1e308", false, 0, kLargest, 1e308, nullptr},
        {"nan", false, 0, 1, {}, "a finite number from 0 to 1 is expected"},
        {"inf", false, 0, kLargest, {}, "a finite number from 0 to the largest number is expected"},
        {"1e400", false, 0, kLargest, {}, "a finite number from 0 to the largest number is expected"},
        {"-1e308", false, 0, 1, {}, "a finite number from 0 to 1 is expected"},
        {"0.5x", false, 0, 1, {}, "a finite number from 0 to 1 is expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        platform::RecordingAlerts alerts;
        Strings options{std::string("-Q ") + c.value, "-Z 1"};
        const double max = c.max;
        // Dereferencing is sound for both outcomes: an accepted value is present, and a refused
        // one throws before the optional is reached.
        const auto read = [&]() -> double {
            if (c.integer)
                return static_cast<double>(*getIntegerOption("Q", options, static_cast<long>(c.min), static_cast<long>(max)));
            return *getNumberOption("Q", options, c.min, max);
        };
        if (c.read) {
            EXPECT_EQ(read(), *c.read);
            EXPECT_TRUE(alerts.empty());
        } else {
            EXPECT_THROW(read(), OptionValueError);
            ASSERT_EQ(alerts.count(), 1u);
            EXPECT_EQ(alerts.last().title, "Illegal Option Value!");
            EXPECT_EQ(alerts.last().informativeText,
                      std::string("The option -Q cannot take the value ") + c.value + ": " + c.expected + ".");
        }
        // A refused value must not linger, or it would be reported a second time as a leftover
        // option.
        EXPECT_EQ(options, Strings{"-Z 1"});  // the option is taken either way
    }
    // Absent or empty: nothing, the caller's default.
    Strings options{"-Q ", "-Z 1"};
    EXPECT_FALSE(getIntegerOption("Q", options, 0, 1));
    EXPECT_FALSE(getNumberOption("W", options, 0, 1));
}

TEST(OptionStrings, Info) {
    // No counts at all give 0 rather than NaN.
    EXPECT_EQ(Utilities::info(std::vector<double>{}), 0.0);
    // xlogx(4) - 2 xlogx(2) = 8 - 4
    EXPECT_DOUBLE_EQ(Utilities::info(std::vector<double>{2, 2}), 4.0);
}

}  // namespace
}  // namespace norvatek
