#pragma once
// Whole runs of the analyses with an option dialog, as a user starts them: the program's
// forms in a temporary working folder with the built image converter in img, and small
// scripts standing in for the download tool and the outside modules. The person at the
// screen fills in the option dialog through onModal.
#include "launchers/OptionDialog.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "tests/launcher_dialogs/FileDialogUserInterface.h"
#include "tests/launchers/StandIn.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

class OptionRunFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
        ASSERT_TRUE(QDir().mkdir("img"));
        ASSERT_TRUE(QFile::link(QStringLiteral(QV_BUILT_WORKDIR "/img/Pixmorph"), "img/Pixmorph"));
        // The picture every stand-in module draws, as high as the runs' graphs so that the
        // notice lands on it.
        QImage graph(200, 720, QImage::Format_RGB32);
        graph.fill(Qt::darkCyan);
        ASSERT_TRUE(graph.save("graph.png"));
        DownloadSucceeds();
        app_ = std::make_unique<qv::Application>();
        CreateForms(*app_);
        MainFrm->PRNComboBox->SetItemIndex(0);
        // A period as typed: process.lst holds these fields.
        MainFrm->Period->SetChecked(true);
        const std::pair<qv::ComboBox *, const char *> period[] = {
            {MainFrm->Y0, "2006"}, {MainFrm->D0, "45"}, {MainFrm->HH0, "00"},
            {MainFrm->Y1, "2006"}, {MainFrm->D1, "46"}, {MainFrm->HH1, "23"},
        };
        for (const auto &[field, text] : period)
            field->SetText(text);
    }
    void TearDown() override {
        app_.reset();
        QDir::setCurrent(previous_);
    }

    // A download that lists one message file and leaves a mark that it ran.
    static void DownloadSucceeds() {
        StandIn("Tarsel_download", "echo downloading\ntouch download-ran\n"
                                   "printf 'PRN120_2006_045_00.ems\\r\\n' > downloaded.lst\n");
    }
    // A module that keeps what it found when it started (its arguments, process.lst and
    // its configuration file) and draws the graphs given, as PNG files in img.
    static void Module(const QString &name, const QStringList &graphs) {
        QByteArray script = "echo \"" + name.toLatin1() +
                            ": started\"\n"
                            "echo \"$@\" > " +
                            name.toLatin1() +
                            ".args\n"
                            "cp process.lst " +
                            name.toLatin1() +
                            ".process\n"
                            "cp " +
                            name.toLatin1() + ".cfg " + name.toLatin1() + ".seen\n";
        for (const QString &graph : graphs)
            script += "cp graph.png img/" + graph.toLatin1() + "\n";
        StandIn(name, script);
    }
    static void WriteFile(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray FileBytes(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList Status() { return MainFrm->Status->Lines().Strings(); }
    static QString StatusText() { return Status().join('\n'); }
    static QStringList Tail(int n) {
        const QStringList lines = Status();
        return lines.mid(std::max<qsizetype>(0, lines.size() - n));
    }
    static QStringList VisibleLeaves(int column) {
        QStringList shown;
        for (int prn : ViewerPrnList())
            if (FrmViewer->PrnItem(prn, column)->Visible())
                shown << PrnText(prn);
        return shown;
    }
    static bool Exists(const QString &path) { return QFile::exists(path); }

    QTemporaryDir work_;
    QString previous_ = QDir::currentPath();
    FileDialogUserInterface ui_;
    qv::ScopedUserInterface scope_{ui_};
    std::unique_ptr<qv::Application> app_;
};

inline const QByteArray kPeriodLine = "process-interval=2006 45 00 00 00 2006 46 23 00 00\r\n";

inline const QStringList kCancelled = {"", "------- PROCESS CANCELLED ------", ""};

// The end of the Status memo of a run that showed its first graph (the converter's lines
// come before it).
inline const QStringList kCompletedWithGraph = {
    "", "GRAPHICAL OUTPUT FULLY PRODUCED.", "", "", "-------ANALYSIS COMPLETED ------", "",
};
