#pragma once
// A working folder of its own (the current directory, with an img folder), the forms the
// viewer and the result steps reach through their globals, and a user interface that
// records what would have been shown.
#include "platform/gui/UserInterface.h"
#include "shell/QVMainForm.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QSize &size, std::ostream *os) { *os << size.width() << " x " << size.height(); }
inline void PrintTo(const QPoint &point, std::ostream *os) { *os << '(' << point.x() << ", " << point.y() << ')'; }

class RecordingInterface : public qv::UserInterface {
public:
    int MessageBox(const QString &text, const QString &, qv::MessageButtons) override
    {
        messages << text;
        return qv::mrOk;
    }
    void ShowError(const QString &message) override { errors << message; }
    int ShowModal(qv::Form &) override { return qv::mrOk; }
    // An "open" fails, as without a program for the target, when openFails is set.
    void ShellOpen(const QString &target, const std::function<void()> &onFailure) override
    {
        opened << target;
        if (openFails && onFailure)
            onFailure();
    }
    bool openFails = false;
    QString PromptSaveFileName(const QString &filter, const QString &defaultExtension) override
    {
        saveDialogs << filter + u'|' + defaultExtension;
        return saveName;
    }
    bool PrinterSetup(QPrinter &printer) override
    {
        ++printDialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfName);
        return printAccepted;
    }

    QStringList messages, errors, opened, saveDialogs;
    int printDialogs = 0;
    QString saveName;     // "" cancels the save dialog
    QString pdfName;
    bool printAccepted = true;
};

class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        QDir().mkdir(QStringLiteral("img"));
        MainFrm = new TMainFrm(nullptr);
        FrmViewer = viewer = new TFrmViewer(nullptr);
        AddCopyright = new TAddCopyright(nullptr);
        Imagecopy = new TImagecopy(nullptr);
        main = MainFrm;
    }
    void TearDown() override
    {
        delete Imagecopy;
        delete AddCopyright;
        delete FrmViewer;
        delete MainFrm;
        Imagecopy = nullptr;
        AddCopyright = nullptr;
        FrmViewer = nullptr;
        MainFrm = nullptr;
        QDir::setCurrent(previousDir_);
    }

    // Writes a 24-bit BMP graph of the given size and colour into img.
    static void WriteGraph(const QString &name, int width = 875, int height = 647, QColor colour = Qt::white)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QStringLiteral("img/") + name, "BMP")) << name.toStdString();
    }
    static qv::MenuItem *Item(const char *name)
    {
        qv::MenuItem *item = FrmViewer->Menu->Find(QLatin1String(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    QStringList StatusLines() const { return main->Status->Lines().Strings(); }
    static void Settle() { QCoreApplication::processEvents(); }

    QTemporaryDir dir_;
    QString previousDir_;
    RecordingInterface ui_;
    qv::ScopedUserInterface scoped_{ui_};
    TFrmViewer *viewer = nullptr;
    TMainFrm *main = nullptr;
};
