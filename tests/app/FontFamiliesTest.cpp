// The chart cases judge what holds for any font (every label drawn, none cut or lying over another, the
// least thinning that fits), and they run under each sans family that Debian commonly maps "Helvetica" and
// the default sans to: Liberation Sans (fonts-liberation) and Nimbus Sans (fonts-urw-base35, which
// ghostscript and the image tools bring). Each family runs in a process of this test program of its own,
// whose fontconfig puts that family before every other for every font asked for; the machine's own
// fonts run in the program itself.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The variable that names the family a process of the chart cases was started under.
constexpr const char* kFamilyVariable = "NORVATEK_TEST_FONT_FAMILY";

// A fontconfig set-up: the machine's own, and then `family` put first for every font asked for.
QByteArray fontconfigPuttingFirst(const QString& family) {
    return QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <edit name="family" mode="prepend" binding="strong"><string>%1</string></edit>
  </match>
</fontconfig>
)")
        .arg(family.toHtmlEscaped())
        .toUtf8();
}

class FontFamilies : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(FontFamilies, TheChartCasesHoldUnderEachSansFamily) {
    const QString family = QString::fromLatin1(GetParam());
    ASSERT_TRUE(QFontDatabase::hasFamily(family))
        << family.toStdString() << " is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString setUp = folder.filePath(QStringLiteral("fonts.conf"));
    {
        QFile file(setUp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fontconfigPuttingFirst(family));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), setUp);
    environment.insert(QString::fromLatin1(kFamilyVariable), family);
    // The cases run whole in that process, whatever share of the program this one runs, and leave the
    // pictures of the machine's own fonts as they are.
    for (const char* variable :
         {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_FILTER", "GTEST_OUTPUT", "NORVATEK_SCREENSHOT_DIR"})
        environment.remove(QString::fromLatin1(variable));
    QProcess cases;
    cases.setProcessEnvironment(environment);
    cases.setProcessChannelMode(QProcess::MergedChannels);
    cases.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FontFamilyInEffect.*:WorkspaceChartsTest.*:ChartAxesTest.*:"
                                "StatisticsTestsPanelTest.*Chart*:StatisticsTestsPanelTest.AHistogram*"),
                 QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(cases.waitForFinished(-1));
    const std::string output = cases.readAll().toStdString();
    EXPECT_EQ(cases.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(cases.exitCode(), 0) << output;
}

INSTANTIATE_TEST_SUITE_P(LiberationAndNimbus, FontFamilies, ::testing::Values("Liberation Sans", "Nimbus Sans"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

// In a process started under one family, that family is the one the charts' "Helvetica" and the
// application's own font are drawn in (else the cases above would run under the machine's fonts again).
TEST(FontFamilyInEffect, HelveticaAndTheApplicationsFontAreTheFamily) {
    const char* family = std::getenv(kFamilyVariable);
    if (!family) GTEST_SKIP() << "run by FontFamilies under one family";
    // A family several foundries make is named with its foundry ("Nimbus Sans [urw]").
    EXPECT_TRUE(QFontInfo(QFont(QStringLiteral("Helvetica"), 12)).family().startsWith(QString::fromUtf8(family)))
        << QFontInfo(QFont(QStringLiteral("Helvetica"), 12)).family().toStdString();
    EXPECT_TRUE(QFontInfo(QGuiApplication::font()).family().startsWith(QString::fromUtf8(family)))
        << QFontInfo(QGuiApplication::font()).family().toStdString();
}
