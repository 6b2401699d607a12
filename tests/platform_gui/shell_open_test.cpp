// The desktop's "open" action as the program starts it: a failure is reported when the
// opener cannot start or ends with a failure, never for an opener that succeeds, and the
// caller never waits for the opener.
#include "platform/gui/UserInterface.h"
#include "tests/platform_gui/ServeEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct ShellOpen : ::testing::Test {
    QTemporaryDir dir;
    QByteArray savedPath = qgetenv("PATH");
    QStringList failures;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    // An opener whose end depends on its argument; each one that ends of itself writes its
    // argument to bin/ended.
    void InstallOpener()
    {
        QFile f(dir.filePath("bin/xdg-open"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ncase \"$1\" in\n"
                "fails) status=4 ;;\n"
                "killed) kill -KILL $$ ;;\n"
                "slow) sleep 1; status=0 ;;\n"
                "*) status=0 ;;\n"
                "esac\n"
                "echo \"$1\" >> \"$(dirname \"$0\")/ended\"\nexit $status\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ":" + savedPath);
    }
    QStringList Ended() const
    {
        QFile log(dir.filePath("bin/ended"));
        if (!log.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void Open(const QString &target)
    {
        qv::UI().ShellOpen(target, [this, target] { failures << target; });
    }
};

TEST_F(ShellOpen, AnOpenerThatEndsWithAFailureOrASignalIsReportedOnceOneThatSucceedsNever)
{
    InstallOpener();
    for (const char *target : {"opens", "fails", "killed", "slow"})
        Open(target);
    // Nobody waited for the opener, nor for its verdict.
    EXPECT_FALSE(Ended().contains("slow"));
    EXPECT_TRUE(failures.isEmpty());

    ASSERT_TRUE(ServeUntil([&] { return Ended().contains("slow") && failures.size() >= 2; }));
    // Time for the last opener's end to be seen too.
    QElapsedTimer more;
    more.start();
    ServeUntil([&] { return more.elapsed() > 500; });
    failures.sort();
    EXPECT_EQ(failures, QStringList({"fails", "killed"}));
}

TEST_F(ShellOpen, AnOpenerThatCannotStartIsReportedBeforeTheCallReturns)
{
    qputenv("PATH", QFile::encodeName(dir.filePath("bin")));
    Open("anything");
    EXPECT_EQ(failures, QStringList{"anything"});
    // No handler, no report, no harm.
    qv::UI().ShellOpen("anything");
}

} // namespace
