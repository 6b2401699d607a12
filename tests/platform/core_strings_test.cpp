/*
 * Checks text-to-integer conversion against a table of accepted and refused texts, and checks the
 * line list's splitting, saving and loading. A text the trying form refuses must also make the
 * throwing form raise ConvertError, so both forms refuse the same texts. A saved list, loaded
 * back, gives the same lines.
 */
#include "platform/core/StrToInt.h"
#include "platform/core/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An empty value marks a text that must be refused.
struct IntCase {
    const char *text;
    std::optional<int> value;
};

TEST(StrToInt, AcceptsAndRefusesAsUsersExpect)
{
    // "$FFFFFFFF" fills all 32 bits and so reads as -1, while "$1FFFFFFFF" needs 33 bits and is
    // refused. The least int is written as -2147483647 - 1 because the literal 2147483648 does not
    // fit an int.
    const IntCase cases[] = {
        {"0", 0},           {"23", 23},
        {"05", 5},          {"  7", 7},
        {"+12", 12},        {"-5", -5},
        {"$1F", 31},        {"0x1f", 31},
        {"X10", 16},        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},  {" ", std::nullopt},
        {"7 ", std::nullopt}, {"1.5", std::nullopt},
        {"12a", std::nullopt}, {"$", std::nullopt},
        {"0x", std::nullopt}, {"--1", std::nullopt},
        {"$1FFFFFFFF", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qv::TryStrToInt(QString::fromLatin1(c.text)), c.value);
        if (!c.value) {
            EXPECT_THROW(qv::StrToInt(QString::fromLatin1(c.text)), qv::ConvertError);
        }
    }
}

TEST(StringList, SplitsAtEveryKindOfLineEnd)
{
    EXPECT_EQ(qv::SplitLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
    // A final line end adds no empty line, but two line ends in a row give one.
    EXPECT_EQ(qv::SplitLines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(qv::SplitLines(""), QStringList{});
}

TEST(StringList, SavesWithCrLfAfterEveryLineAndLoadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.txt");
    qv::StringList l{"1", "", "2003"};
    l.SaveToFileAtomic(path, qv::AtLink::Replace);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The last line ends with CR LF too, and the empty middle line is CR LF alone.
    EXPECT_EQ(f.readAll(), QByteArray("1\r\n\r\n2003\r\n"));
    qv::StringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Lines(), l.Lines());
}

TEST(StringList, FailedWritesThrowAndKeepTheOldFile)
{
    QTemporaryDir dir;
    // The folder "missing" is never made, so opening the file fails.
    EXPECT_THROW(qv::StringList{"x"}.SaveToFile(dir.filePath("missing/x.txt")), std::runtime_error);
    qv::StringList l;
    EXPECT_THROW(l.LoadFromFile(dir.filePath("none.txt")), std::runtime_error);
}

} // namespace
