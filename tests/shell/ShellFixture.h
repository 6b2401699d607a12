#pragma once
// A main window built in an empty working folder, with the person at the screen replaced.
#include "shell/QVMainForm.h"
#include "tests/platform_gui/RecordingUserInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

struct ShellFixture : ::testing::Test {
    QTemporaryDir workDir;
    QString previousDir = QDir::currentPath();
    RecordingUserInterface ui;
    qv::ScopedUserInterface scope{ui};
    std::unique_ptr<TMainFrm> form;

    void SetUp() override
    {
        ASSERT_TRUE(workDir.isValid());
        QDir::setCurrent(workDir.path());
    }
    void TearDown() override
    {
        form.reset();
        MainFrm = nullptr;
        QDir::setCurrent(previousDir);
    }

    // Writes a file of the working folder byte for byte.
    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(workDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray ReadFile(const QString &name)
    {
        QFile f(workDir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Constructs the main window (restoring the GEO PRN) and, when asked, shows it
    // (restoring the period selection).
    TMainFrm &Open(bool show = true)
    {
        form = std::make_unique<TMainFrm>(nullptr);
        MainFrm = form.get();
        if (show)
            form->show();
        return *form;
    }

    // The enabled state of Nh and of the six From and To boxes as "N/FFFFFF".
    static QString Enabled(const TMainFrm &f)
    {
        QString s = f.Nh->isEnabled() ? "1/" : "0/";
        for (qv::ComboBox *c : {f.D0, f.Y0, f.HH0, f.D1, f.Y1, f.HH1})
            s += c->isEnabled() ? "1" : "0";
        return s;
    }
    static QString Radios(const TMainFrm &f)
    {
        return QString("%1%2%3").arg(int(f.Last->Checked())).arg(int(f.LastDay->Checked())).arg(int(f.Period->Checked()));
    }
};
