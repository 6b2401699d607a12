// The installation's settings file read line by line, each value taken literally.
#include "shell/ResultSteps.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct InstallationSettings : ::testing::Test {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir::setCurrent(dir.path());
    }
    void TearDown() override { QDir::setCurrent(previous); }
    void Write(const QByteArray &bytes)
    {
        QFile f(kInstallationSettingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_F(InstallationSettings, ValueIsTheRestOfTheLineTrimmed)
{
    const struct {
        const char *name;
        QByteArray file;
        const char *value; // null: no value
    } cases[] = {
        {"comma", "NoticeText=Quorvel v2.0 - (c) 2026, Example\n", "Quorvel v2.0 - (c) 2026, Example"},
        {"semicolon", "NoticeText=Quorvel; Example\r\n", "Quorvel; Example"},
        {"quotes and backslashes kept", "NoticeText=\"a\\nb\" \\t\n", "\"a\\nb\" \\t"},
        {"equals sign in the value", "NoticeText=a=b\n", "a=b"},
        {"blanks around key and value", "  NoticeText \t=  spaced  out \r\n", "spaced  out"},
        {"empty value", "NoticeText=\n", ""},
        {"UTF-8", "NoticeText=Quorvel \xC2\xA9 Ma\xC3\xAEtre\n", "Quorvel \u00A9 Ma\u00EEtre"},
        {"byte order mark", "\xEF\xBB\xBFNoticeText=first line\n", "first line"},
        {"section lines passed over", "[General]\nNoticeText=x\n[Other]\n", "x"},
        {"later line wins", "NoticeText=one\nNoticeText=two\n", "two"},
        {"comment lines", ";NoticeText=no\n# NoticeText=no\nNoticeText=yes\n", "yes"},
        {"last line without line end", "Other=1\nNoticeText=end", "end"},
        {"key compared exactly", "noticetext=x\nNoticeTextX=y\n", nullptr},
        {"line without equals sign", "NoticeText\n", nullptr},
        {"empty file", "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        const std::optional<QString> value = SettingsValue(kInstallationSettingsFile, "NoticeText");
        ASSERT_EQ(value.has_value(), c.value != nullptr);
        if (c.value) {
            EXPECT_EQ(value->toStdString(), std::string(c.value));
        }
    }
}

// The message server's address goes into an ftp:// link and the download configuration,
// whose readers take a part with a leading zero ("010") as octal: only the plain form of
// each part is accepted.
TEST(DottedIpv4, PlainDecimalPartsOfZeroTo255Only)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {
        {"192.0.2.10", true},
        {"0.0.0.0", true},
        {"10.0.0.1", true},
        {"255.255.255.255", true},
        {"1.20.100.0", true},
        {"010.0.0.1", false},
        {"10.00.0.1", false},
        {"10.0.0.01", false},
        {"00.0.0.0", false},
        {"1.2.3.0255", false},
        {"256.1.1.1", false},
        {"1.2.3.999", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..2.3", false},
        {"+1.2.3.4", false},
        {"1.2.3.4/x", false},
        {"\u0661.2.3.4", false}, // an Arabic-Indic digit one
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsDottedIpv4(QString::fromUtf8(c.text)), c.accepted) << c.text;
}

// Web and almanac hosts go into links too: a name that ends in a number is taken as an
// IPv4 address by the openers, so it passes only in the plain dotted form.
TEST(HostName, NamesPassAndNumericNamesOnlyAsPlainDottedAddresses)
{
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {
        {"www.example.com", true},
        {"a-b.test", true},
        {"host1", true},
        {"1host.test", true},
        {"192.0.2.44", true},
        {"010.0.0.1", false},
        {"10.0.0.01", false},
        {"0x10.0.0.1", false},
        {"example.0x1f", false},
        {"example.123", false},
        {"8", false},
        {"1.2.3", false},
        {"-a.test", false},
        {"a..test", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsHostName(QString::fromUtf8(c.text)), c.accepted) << c.text;
}

TEST_F(InstallationSettings, NoticeWithACommaIsStampedAsWrittenAndBadValuesStillGiveTheDefault)
{
    Write("NoticeText=Quorvel v2.0 - (c) 2026, Example\n");
    EXPECT_EQ(NoticeText(), "Quorvel v2.0 - (c) 2026, Example");
    Write("NoticeText=   \n");
    EXPECT_EQ(NoticeText(), kDefaultNoticeText);
    QFile::remove(kInstallationSettingsFile);
    EXPECT_EQ(NoticeText(), kDefaultNoticeText);
    // The checks of the other settings still apply to the literal value.
    Write("ContactAddress=a@b.test, c@d.test\n");
    EXPECT_EQ(InstallationSetting("ContactAddress", "fallback@example.com", IsMailAddress), "fallback@example.com");
    Write("MessageServerAddress= 10.1.2.3 \n");
    EXPECT_EQ(InstallationSetting("MessageServerAddress", "192.0.2.10", IsDottedIpv4), "10.1.2.3");
}

} // namespace
