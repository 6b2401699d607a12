// The save dialog of a program that writes one format: the name gets the format's extension
// unless it already ends in it, and replacing a file is asked about for the name written.
#include "platform/gui/UserInterface.h"
#include "tests/platform_gui/RecordingUserInterface.h"
#include "tests/platform_gui/SaveDialogUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kJpeg = QStringLiteral("JPEG files (*.jpg *.jpeg)");

TEST(SaveFileNameFor, AddsTheExtensionUnlessTheNameEndsInOneOfTheFilter)
{
    const struct {
        const char *path, *saved;
    } cases[] = {
        {"/d/graph.png", "/d/graph.png.jpg"},
        {"/d/graph.bmp", "/d/graph.bmp.jpg"},
        {"/d/graph", "/d/graph.jpg"},
        {"/d/graph.jpg", "/d/graph.jpg"},
        {"/d/graph.jpeg", "/d/graph.jpeg"},
        {"/d/graph.JPEG", "/d/graph.JPEG"},
        {"/d/graph.Jpg", "/d/graph.Jpg"},
        {"/d/graph.jpg.png", "/d/graph.jpg.png.jpg"},
        {"/d/graphjpg", "/d/graphjpg.jpg"},
        // Only the file's own name counts, not the folder's.
        {"/d/shots.jpg/graph", "/d/shots.jpg/graph.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::SaveFileNameFor(QString::fromUtf8(c.path), kJpeg, QStringLiteral("jpg")),
                  QString::fromUtf8(c.saved))
            << c.path;
}

struct SaveDialog : ::testing::Test {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    RecordingUserInterface ui;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override { QDir::setCurrent(previous); }
    QString Prompt() { return ui.qv::UserInterface::PromptSaveFileName(kJpeg, QStringLiteral("jpg")); }
    QString Path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(SaveDialog, GivesTheNameTheFileGetsAndAsksOnlyAboutReplacingThatOne)
{
    // A file under the name typed is not the one written: nothing to ask.
    ASSERT_NO_FATAL_FAILURE(Touch(Path("graph.png")));
    {
        SaveDialogUser user({"graph.png"});
        EXPECT_EQ(Prompt(), Path("graph.png.jpg"));
    }
    EXPECT_TRUE(ui.messages.empty());

    // The file written exists: asked, and "No" brings the dialog back on that name.
    ASSERT_NO_FATAL_FAILURE(Touch(Path("graph.png.jpg")));
    ui.messageAnswer = qv::mrNo;
    {
        SaveDialogUser user({"graph.png", ""});
        EXPECT_EQ(Prompt(), QString());
        ASSERT_EQ(user.offered.size(), 2);
        EXPECT_EQ(user.offered[1], "graph.png.jpg");
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "graph.png.jpg already exists.\nDo you want to replace it?");
    EXPECT_EQ(ui.messages[0].buttons, qv::MessageButtons::YesNo);

    // "Yes" gives the name; so does a name whose file is not there yet after a "No".
    ui.messageAnswer = qv::mrYes;
    {
        SaveDialogUser user({"graph.png.jpg"});
        EXPECT_EQ(Prompt(), Path("graph.png.jpg"));
    }
    ui.messageAnswer = qv::mrNo;
    {
        SaveDialogUser user({"graph.png", "other"});
        EXPECT_EQ(Prompt(), Path("other.jpg"));
    }
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(QDir::currentPath(), dir.path());
}

} // namespace
