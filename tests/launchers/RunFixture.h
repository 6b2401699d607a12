#pragma once
// Whole analysis runs as a user starts them: the program's forms in a temporary working
// folder of their own, with links to the built download stand-in, the modules of this
// program and the image converter in img; StandIn replaces any of them, or an outside
// module, with a small script.
#include "platform/image/Bitmap.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "tests/launchers/StandIn.h"
#include "tests/platform_gui/RecordingUserInterface.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

inline QString BuiltProgram(const QString &name) { return QStringLiteral(QV_BUILT_WORKDIR "/") + name; }

class AnalysisRunFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
        ASSERT_TRUE(QDir().mkdir("img"));
        for (const char *program : {"Tarsel_download", "QV_UDRE", "QV_MONITOR", "QV_LTC", "QV_MT_Refresh", "img/Pixmorph"})
            ASSERT_TRUE(QFile::link(BuiltProgram(program), program)) << program;
        app_ = std::make_unique<qv::Application>();
        CreateForms(*app_);
        MainFrm->PRNComboBox->SetItemIndex(0); // PRN120
        MainFrm->Last->SetChecked(true);
        MainFrm->Nh->SetText("1");
    }
    void TearDown() override
    {
        app_.reset();
        QDir::setCurrent(previous_);
    }

    // The sample broadcast of PRN120 for the hours up to now: "Last 1 hours" lies in it.
    static void WriteBroadcast()
    {
        QProcess gen;
        gen.start(BuiltProgram("QV_broadcast"), {"--prn", "120", "--hours", "3"});
        ASSERT_TRUE(gen.waitForFinished(60000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    }
    // One fixed hour of the sample broadcast of PRN120, chosen as the period of the run, so
    // that the satellites found are the same on every day the test runs.
    static void UseSampleHour()
    {
        QProcess gen;
        gen.start(BuiltProgram("QV_broadcast"), {"--prn", "120", "--from", "2024", "100", "5", "--hours", "1"});
        ASSERT_TRUE(gen.waitForFinished(60000));
        ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
        MainFrm->Period->SetChecked(true);
        const std::pair<qv::ComboBox *, const char *> fields[] = {
            {MainFrm->D0, "100"}, {MainFrm->Y0, "2024"}, {MainFrm->HH0, "05"},
            {MainFrm->D1, "100"}, {MainFrm->Y1, "2024"}, {MainFrm->HH1, "05"}};
        for (const auto &[box, text] : fields)
            box->SetText(QString::fromLatin1(text));
    }
    // A download stand-in that lists one message file, so that the run goes on.
    static void DownloadSucceeds() { StandIn("Tarsel_download", "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n"); }
    static QStringList Status() { return MainFrm->Status->Lines().Strings(); }
    static QString StatusText() { return Status().join('\n'); }
    static QStringList VisibleLeaves(int kind)
    {
        QStringList shown;
        for (int prn : ViewerPrnList())
            if (FrmViewer->PrnItem(prn, kind)->Visible())
                shown << PrnText(prn);
        return shown;
    }
    static QStringList GraphsFound(const QString &prefix, const QString &suffix)
    {
        QStringList found;
        for (int prn : ViewerPrnList())
            if (QFile::exists("img/" + prefix + PrnText(prn) + suffix))
                found << PrnText(prn);
        return found;
    }
    // A white graph of the given size that a stand-in module copies into img.
    static void WriteModuleGraph(QSize size)
    {
        QImage graph(size, QImage::Format_RGB32);
        graph.fill(Qt::white);
        qv::SaveBitmapFile(graph, "module_graph.bmp", qv::AtLink::Replace);
    }
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir work_;
    QString previous_ = QDir::currentPath();
    RecordingUserInterface ui_;
    qv::ScopedUserInterface scope_{ui_};
    std::unique_ptr<qv::Application> app_;
};

// The end of the Status memo of a run that showed its first graph.
inline const QStringList kCompletedWithGraph = {
    "Plotting Graphs... Please Wait.", "", "GRAPHICAL OUTPUT FULLY PRODUCED.", "", "",
    "-------ANALYSIS COMPLETED ------", "",
};
