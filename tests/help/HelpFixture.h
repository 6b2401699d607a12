#pragma once
// A main window and an About box in an empty working folder, with the person at the screen
// replaced by a recorder.
#include "shell/AboutBox.h"
#include "shell/QVMainForm.h"
#include "tests/platform_gui/RecordingUserInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

struct HelpFixture : ::testing::Test {
    QTemporaryDir workDir;
    QString previousDir = QDir::currentPath();
    RecordingUserInterface ui;
    qv::ScopedUserInterface scope{ui};
    std::unique_ptr<TMainFrm> form;
    std::unique_ptr<TAboutBox> about;

    void SetUp() override
    {
        ASSERT_TRUE(workDir.isValid());
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));
        form = std::make_unique<TMainFrm>(nullptr);
        MainFrm = form.get();
        about = std::make_unique<TAboutBox>(nullptr);
        AboutBox = about.get();
    }
    void TearDown() override
    {
        about.reset();
        AboutBox = nullptr;
        form.reset();
        MainFrm = nullptr;
        QDir::setCurrent(previousDir);
    }

    // Makes a new folder of the working folder the current directory, holding the
    // installation settings file with these bytes (none when null). Each case gets a folder
    // of its own, so no settings read for an earlier case can stand in for its own.
    QString EnterFolder(const QString &name, const QByteArray &settings = {})
    {
        const QString path = workDir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_TRUE(QDir::setCurrent(path));
        if (!settings.isNull()) {
            QFile f(path + QStringLiteral("/Quorvel.ini"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(settings);
        }
        return QDir::currentPath();
    }

    // Chooses the menu item and returns what it handed to the "open" action.
    QStringList Click(QAction *item)
    {
        ui.opened.clear();
        ui.modalForms.clear();
        item->trigger();
        return ui.opened;
    }
};
