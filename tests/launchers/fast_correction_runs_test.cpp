// The fast-correction runs from the button to the viewer, with stand-ins for their outside
// modules that draw PNG graphs, converted by the real image converter.
#include "platform/image/Bitmap.h"
#include "tests/launchers/RunFixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

namespace {

class FastCorrectionRun : public AnalysisRunFixture {
protected:
    void SetUp() override
    {
        AnalysisRunFixture::SetUp();
        DownloadSucceeds();
        QImage graph(960, 720, QImage::Format_RGB32);
        graph.fill(Qt::white);
        ASSERT_TRUE(graph.save("graph.png"));
        // A period as typed: process.lst holds these fields.
        MainFrm->Period->SetChecked(true);
        MainFrm->Y0->SetText("2006");
        MainFrm->D0->SetText("45");
        MainFrm->HH0->SetText("00");
        MainFrm->Y1->SetText("2006");
        MainFrm->D1->SetText("46");
        MainFrm->HH1->SetText("23");
    }
    // A module that keeps the process.lst it found and draws the graphs of the PRNs given.
    static void Module(const QString &name, const QStringList &prns, const QByteArray &more = {})
    {
        QByteArray script = "cp process.lst seen.lst\ntouch module-ran\n";
        for (const QString &ppp : prns)
            script += QStringLiteral("cp graph.png img/QV_%1_PRN%2.png\n").arg(name, ppp).toUtf8();
        StandIn("QV_" + name, script + more);
    }
};

const QByteArray kPeriodLine = "process-interval=2006 45 00 00 00 2006 46 23 00 00\r\n";

TEST_F(FastCorrectionRun, DegradationFactorRunListsConvertedGraphsAndKeepsOnlyTheirCopies)
{
    Module("FCDF", {"120", "124"});
    QFile("img/QV_FCDF_PRN001.png.bmp").open(QIODevice::WriteOnly); // the previous run's
    FrmViewer->PrnItem(1, 6)->SetVisible(true);
    MainFrm->BtnFCDF->click();

    const QStringList lines = Status();
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    ASSERT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size() + 1), kCompletedWithGraph.mid(1))
        << StatusText().toStdString();
    EXPECT_TRUE(lines.contains("Converted 2 images to BMP format.")) << StatusText().toStdString();
    EXPECT_EQ(FileBytes("seen.lst"), kPeriodLine);
    EXPECT_EQ(FileBytes("process.lst"), kPeriodLine);
    EXPECT_EQ(VisibleLeaves(6), (QStringList{"120", "124"}));
    EXPECT_EQ(FrmViewer->windowTitle(), "Fast Corrections Degradtion Factor");
    EXPECT_TRUE(FrmViewer->MnuViews_FCDF->Visible());
    EXPECT_EQ(FrmViewer->Img->Picture().Width(), 960);
    EXPECT_FALSE(QFile::exists("img/QV_FCDF_PRN001.png.bmp"));
    EXPECT_FALSE(QFile::exists("img/QV_FCDF_PRN120.png"));
    EXPECT_FALSE(QFile::exists("img/QV_FCDF_PRN124.png"));
    const QImage copy = qv::LoadBitmapFile("img/QV_FCDF_PRN124.png.bmp");
    bool notice = false;
    for (int x = 30; x < 300 && !notice; ++x)
        for (int y = 695; y < 713 && !notice; ++y)
            notice = copy.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_TRUE(notice);
}

// A graph the converter cannot read (cut short by a full disk or a killed module, or
// damaged) is lost to the run, which must not pass for produced.
TEST_F(FastCorrectionRun, ImagesTheConverterCannotReadEndTheRunNotCompletedAndKeepWhatWasMade)
{
    Module("FCDF", {"120"}, "head -c 300 graph.png > img/QV_FCDF_PRN124.png\necho broken > img/QV_FCDF_PRN125.png\n");
    MainFrm->BtnFCDF->click();

    const QStringList lines = Status();
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    EXPECT_EQ(lines.last(4), (QStringList{"", "ERROR: Pixmorph could not convert img/QV_FCDF_PRN124.png, "
                                              "img/QV_FCDF_PRN125.png",
                                          "", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}))
        << StatusText().toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^ERROR: Cannot convert .*/img/QV_FCDF_PRN124.png: the image is cut "
                                              "short: it has 300 bytes and its IDAT chunk ends at byte \\d+$"))
                  .size(),
              1)
        << StatusText().toStdString();
    EXPECT_FALSE(lines.contains("GRAPHICAL OUTPUT FULLY PRODUCED."));
    EXPECT_FALSE(lines.contains("------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------"));
    EXPECT_FALSE(FrmViewer->isVisible());
    // What was made stays: the good graph with its copy, and both images that were not.
    for (const char *file : {"QV_FCDF_PRN120.png", "QV_FCDF_PRN120.png.bmp", "QV_FCDF_PRN124.png", "QV_FCDF_PRN125.png"})
        EXPECT_TRUE(QFile::exists(QStringLiteral("img/") + file)) << file;
    EXPECT_FALSE(QFile::exists("img/QV_FCDF_PRN124.png.bmp"));
}

// The period line of the hours a download listed: From its first file, To its last
// ("PRN120_2024_100_05.ems").
QByteArray PeriodOfDownload(const QStringList &files)
{
    auto fields = [](const QString &file) {
        const QStringList parts = QFileInfo(file).completeBaseName().split('_');
        return QString("%1 %2 %3").arg(parts[1]).arg(parts[2].toInt()).arg(parts[3]);
    };
    return ("process-interval=" + fields(files.first()) + " 00 00 " + fields(files.last()) + " 00 00\r\n").toLatin1();
}

TEST_F(FastCorrectionRun, LastModesHandTheModuleThePeriodThatWasDownloaded)
{
    // The real download stand-in, serving the sample broadcast of the last 26 hours.
    QFile::remove("Tarsel_download");
    ASSERT_TRUE(QFile::link(BuiltProgram("Tarsel_download"), "Tarsel_download"));
    QProcess gen;
    gen.start(BuiltProgram("QV_broadcast"), {"--prn", "120"});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    StandIn("QV_FCDF", "cp process.lst seen.lst\ncp downloaded.lst seen-download.lst\n");

    struct Case {
        const char *name;
        qv::RadioButton *TMainFrm::*mode;
        const char *hours;
        int count;
    };
    const Case cases[] = {
        {"last 3 hours", &TMainFrm::Last, "3", 3},
        {"last 1 hour", &TMainFrm::Last, "1", 1},
        {"last day", &TMainFrm::LastDay, "1", 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (MainFrm->*c.mode)->SetChecked(true);
        MainFrm->Nh->SetText(c.hours);
        QFile::remove("seen.lst");
        MainFrm->BtnFCDF->click();
        const QStringList listed = QString::fromLatin1(FileBytes("seen-download.lst")).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(listed.size(), c.count) << StatusText().toStdString();
        // Not the disabled period fields (2006 45 ... 2006 46 ...), but the hours fetched.
        EXPECT_EQ(FileBytes("seen.lst"), PeriodOfDownload(listed));
        EXPECT_EQ(FileBytes("process.lst"), PeriodOfDownload(listed));
    }
}

TEST_F(FastCorrectionRun, ClosingTheWindowWhileTheConverterRunsSavesTheSelectionInTheWorkingFolder)
{
    Module("FCDF", {"120"});
    // A converter that runs until the window has been closed (or gives up after ten seconds).
    const QString closed = QDir::current().filePath("window-closed");
    StandIn("img/Pixmorph", "i=0\nwhile [ ! -e '" + closed.toLocal8Bit() +
                                "' ] && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); done\necho converter done\n");
    // The user closes the main window while the converter's folder is the current one.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!QDir::currentPath().endsWith("/img"))
            return;
        closer.stop();
        MainFrm->close();
        QFile(closed).open(QIODevice::WriteOnly);
    });
    closer.start();
    MainFrm->BtnFCDF->click();

    EXPECT_TRUE(QFile::exists(closed)) << "the window was not closed while the converter ran";
    // The close ended the converter.
    EXPECT_FALSE(Status().contains("converter done"));
    EXPECT_FALSE(QFile::exists("img/frmwrk.cnf"));
    // Mode 3 and the From and To day, year and hour.
    EXPECT_EQ(FileBytes("frmwrk.cnf"), "3\r\n45\r\n2006\r\n0\r\n46\r\n2006\r\n23\r\n");
}

TEST_F(FastCorrectionRun, TimeOutRunCaptionEndsWithThePrnShown)
{
    Module("TIMEOUT", {"007", "131"});
    MainFrm->BtnTIMEOUT->click();
    const QStringList lines = Status();
    ASSERT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size() + 1), kCompletedWithGraph.mid(1))
        << StatusText().toStdString();
    EXPECT_EQ(FrmViewer->windowTitle(), "Fast Corrections Timeout for PRN007");
    EXPECT_EQ(VisibleLeaves(11), (QStringList{"007", "131"}));
    EXPECT_EQ(FileBytes("seen.lst"), kPeriodLine);
    EXPECT_TRUE(QDir("img").entryList({"QV_TIMEOUT*.png"}).isEmpty());
}

TEST_F(FastCorrectionRun, UnwritableProcessListStopsTheRunWithItsLine)
{
    ASSERT_TRUE(QDir().mkdir("process.lst")); // no file can take its place
    // A module would analyse the period of an older list.
    for (const char *module : {"FCDF", "TIMEOUT"}) {
        SCOPED_TRACE(module);
        MainFrm->Status->Lines().Clear();
        Module(module, {"120"});
        (QString(module) == "FCDF" ? MainFrm->BtnFCDF : MainFrm->BtnTIMEOUT)->click();
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        EXPECT_FALSE(QFile::exists("module-ran"));
        const QStringList lines = Status();
        ASSERT_GE(lines.size(), 3);
        const QString reason = lines[lines.size() - 3];
        EXPECT_TRUE(reason.startsWith("ERROR: ") && reason.contains("process.lst"))
            << StatusText().toStdString();
        EXPECT_EQ(lines.last(2), (QStringList{"", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}));
    }
}

TEST_F(FastCorrectionRun, FailedDownloadLeavesTheEarlierProcessList)
{
    StandIn("Tarsel_download", "printf 'ERROR: server unreachable\\r\\n' > downloaded.lst\n");
    Module("FCDF", {"120"});
    QFile earlier("process.lst");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("process-interval=earlier\r\n");
    earlier.close();
    MainFrm->BtnFCDF->click();
    EXPECT_EQ(FileBytes("process.lst"), "process-interval=earlier\r\n");
    EXPECT_EQ(Status().last(3), (QStringList{"ERROR: server unreachable", "",
                                             "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}));
    EXPECT_FALSE(QFile::exists("module-ran"));
}

} // namespace
