#pragma once
// A main window of its own in an empty working folder, installed as MainFrm, whose Status
// starts with one line so that what a step adds can be told apart.
#include "shell/QVMainForm.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
        form_ = new TMainFrm(nullptr);
        MainFrm = form_;
        form_->Status->Lines().Add(QStringLiteral("earlier"));
    }
    void TearDown() override
    {
        MainFrm = nullptr;
        delete form_;
        QDir::setCurrent(previousDir_);
    }
    // The lines added to Status since the start.
    QStringList Added() const { return form_->Status->Lines().Strings().mid(1); }
    QString WorkPath(const QString &name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QString previousDir_;
    TMainFrm *form_ = nullptr;
};
