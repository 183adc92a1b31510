/*
 * Checks variable substitution in Environment and the conversion of XML option documents into the
 * flat strings a command line takes. The option tests parse a document, turn it into an array,
 * then feed that array back through the splitting and lookup functions to see that nothing is
 * lost. Refusals show in return values, in getValidating and in recorded alerts, so the recorder
 * has to exist before the call it observes.
 */
#include "data/options/Environment.h"
#include "data/core/Utilities.h"
#include "data/options/XMLOptions.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

TEST(Environment, Substitution) {
    Environment env;
    env.addVariable("AB", "x");
    env.addVariable("A", "y");
    env.addVariable("HOME", "/home/u");
    EXPECT_EQ(env.substitute("plain } text"), "plain } text");
    EXPECT_EQ(env.substitute("${AB}"), "x");
    // A is set to "y", yet the reference to this one-letter name comes back as written, and the
    // call still returns a value.
    EXPECT_EQ(env.substitute("${A}"), "${A}");
    EXPECT_EQ(env.substitute("${HOME}/data/${home}"), "/home/u/data//home/u");
    EXPECT_EQ(env.substitute("a}b${AB}"), "a}bx");  // the closing brace is looked for after "${"
    EXPECT_EQ(env.substitute("${AB}${AB}"), "xx");

    platform::RecordingAlerts alerts;
    // One unset name empties the whole result, though AB before it could be replaced: the caller
    // gets no half-substituted text.
    EXPECT_FALSE(env.substitute("${AB}${CD}").has_value());
    EXPECT_TRUE(
        alerts.contains("Classifier Evaluation Error", "[Environment] Variable CD doesn't seem to be set."));
    EXPECT_FALSE(env.substitute("${home}").has_value());

    env.addVariable("LOOP", "again ${LOOP}");
    EXPECT_EQ(env.substitute("${LOOP}"), "again ${LOOP}");  // expanded once, never again
    EXPECT_TRUE(Environment::containsEnvVariables("a${b"));
}

TEST(Environment, ProcessAndSystemWide) {
    Environment env;
    EXPECT_EQ(env.getSystemWide(), nullptr);
    env.addVariableSystemWide("K", "v");
    EXPECT_EQ(env.getVariableValue("K"), "v");
    ::setenv("NORVATEK_TEST_VARIABLE", "42", 1);
    env.environment();
    EXPECT_EQ(env.getVariableValue("NORVATEK_TEST_VARIABLE"), "42");
    ASSERT_NE(env.getSystemWide(), nullptr);
    // K was added before the system-wide object existed and is not carried over; environment()
    // lists no process variables there either.
    EXPECT_TRUE(env.getSystemWide()->getVariableNames().empty());
    env.addVariableSystemWide("S", "w");
    EXPECT_EQ(env.getSystemWide()->getVariableValue("S"), "w");
    env.removeVariable("S");
    EXPECT_FALSE(env.getVariableValue("S").has_value());
}

TEST(XMLOptions, OneElementPerOptionAndWhiteSpaceIgnored) {
    platform::RecordingAlerts alerts;
    XMLOptions xml;
    ASSERT_TRUE(xml.parse(R"(<?xml version="1.0"?>
<options>
    <option name="N" type="single">1-3</option>
    <option name="E" type="single"></option>
    <option name="H" type="flag"/>
</options>)"));
    EXPECT_TRUE(xml.getValidating());
    Strings array = xml.toArray();
    EXPECT_EQ(array, (Strings{"-N 1-3", "-E", "-H"}));
    // The line breaks and indents between options are text nodes too, but must not raise the alert
    // that stray text does.
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(Utilities::splitOptions(xml.toCommandLine()), array);
    EXPECT_EQ(Utilities::getOption("N", array), "1-3");
    EXPECT_TRUE(Utilities::getFlag("H", array));
}

TEST(XMLOptions, NestedHandlersAndHyphens) {
    XMLOptions xml;
    ASSERT_TRUE(xml.parse(R"(<options>
  <option name="W" type="hyphens"><options><option name="C" type="single">0.25</option></options></option>
  <option name="F" type="quotes"><options><option name="R" type="single">1-3</option><option name="V" type="flag"/></options></option>
  <option name="D" type="flag"/>
</options>)"));
    Strings array = xml.toArray();
    // The "hyphens" option moved last; the "quotes" value is the nested option string.
    EXPECT_EQ(array, (Strings{"-F \"-R 1-3\" -V", "-D", "-W", "--", "-C 0.25"}));
    // The value of -F holds two options, so "-R 1-3" is quoted inside it to stay one element in
    // the second split.
    const auto nested = Utilities::getOption("F", array);
    ASSERT_TRUE(nested);
    EXPECT_EQ(Utilities::splitOptions(*nested), (Strings{"-R 1-3", "-V"}));
    // partitionOptions returns what follows "--". This is why -W has to come last: with -D after
    // it, -D would be taken for a nested option.
    EXPECT_EQ(Utilities::partitionOptions(array), (Strings{"-C 0.25"}));
    EXPECT_EQ(xml.toString().find("0.25") != std::string::npos, true);
}

// "quotes" options nested `depth` levels deep, innermost "-A x".
std::string nestedQuotes(int depth) {
    // The innermost options element is not counted in depth: nestedQuotes(1) has two of them, one
    // around N and one around A.
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<options><option name=\"N\" type=\"quotes\">";
    xml += "<options><option name=\"A\" type=\"single\">x</option></options>";
    for (int i = 0; i < depth; ++i) xml += "</option></options>";
    return xml;
}

TEST(XMLOptions, NestingIsBoundedAndReadsBack) {
    XMLOptions xml;
    ASSERT_TRUE(xml.parse(nestedQuotes(XMLOptions::MAX_NESTING)));
    EXPECT_TRUE(xml.getValidating());
    Strings array = xml.toArray();
    for (int level = 0; level < XMLOptions::MAX_NESTING; ++level) {
        ASSERT_EQ(array.size(), 1u);
        const auto inner = Utilities::getOption("N", array);
        ASSERT_TRUE(inner) << level;
        // Each round strips one -N and one layer of quoting, so "-A x" appears after exactly
        // MAX_NESTING rounds.
        array = Utilities::splitOptions(*inner);
        std::erase(array, "");
    }
    EXPECT_EQ(array, Strings{"-A x"});

    // The first depth is one past the limit. The XML is well formed, so parse still succeeds; the
    // refusal shows in getValidating, the empty array and the alert.
    for (int depth : {XMLOptions::MAX_NESTING + 1, 24, 30000}) {
        platform::RecordingAlerts alerts;
        ASSERT_TRUE(xml.parse(nestedQuotes(depth))) << depth;
        EXPECT_FALSE(xml.getValidating());
        EXPECT_EQ(xml.toArray(), Strings{});
        EXPECT_TRUE(alerts.contains("XML Options", "Options nested more than 8 levels deep are not supported"));
        EXPECT_EQ(xml.toString(), "x");
    }
}

TEST(XMLOptions, BadInput) {
    XMLOptions xml;
    EXPECT_FALSE(xml.parse("<options><option"));
    EXPECT_FALSE(xml.hasDocument());
    EXPECT_EQ(xml.toCommandLine(), "");
    EXPECT_FALSE(xml.getValidating());

    platform::RecordingAlerts alerts;
    ASSERT_TRUE(xml.parse("<options>stray<foo/><option name=\"A\" type=\"flag\"/></options>"));
    // Unsupported content costs only itself: the valid -A beside it is kept.
    EXPECT_EQ(xml.toArray(), (Strings{"-A"}));
    EXPECT_TRUE(alerts.contains("Reorder Attributes", "Unsupported tag   foo  - skipped!"));
    EXPECT_TRUE(alerts.contains("Reorder Attributes", "Unsupported tag   text  - skipped!"));
    EXPECT_FALSE(xml.getValidating());

    xml.newDocument();
    EXPECT_TRUE(xml.getValidating());
    EXPECT_EQ(xml.toArray(), Strings{});
}

}  // namespace
}  // namespace norvatek
