// The run engine against a recording stand-in for the program's services: the order of a
// run's steps, where each outcome stops it, and how the per-satellite graphs are listed.
#include "launchers/AnalysisRun.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace qv::runs;

struct Recorder : RunServices {
    QStringList calls;  // every step but the item settings, in order
    QStringList status; // lines added by the run itself
    QMap<QString, bool> visible, checked;
    QSet<QString> graphs; // files present in img
    bool periodValid = true, downloadFailed = false, errorFound = false, deleteThrows = false;

    void HideViewerMenus() override { calls << "HideViewerMenus"; }
    void SetErrorFlag(bool v) override { calls << QString("SetErrorFlag %1").arg(v); }
    bool ValidatePeriod() override { calls << "ValidatePeriod"; return periodValid; }
    void DeleteImages(const QString &p) override
    {
        calls << "DeleteImages " + p;
        if (deleteThrows)
            throw std::runtime_error("locked");
    }
    void WriteDownloadConfig() override { calls << "WriteDownloadConfig"; }
    void RunDownload() override { calls << "RunDownload"; }
    bool DownloadFailed() override { calls << "DownloadFailed"; return downloadFailed; }
    void AddStatus(const QString &line) override { calls << "Status " + line; status << line; }
    void RunModule(const QString &p, const QStringList &a) override { calls << ("RunModule " + p + " " + a.join(' ')).trimmed(); }
    bool ErrorFound() override { calls << "ErrorFound"; return errorFound; }
    void ProcessMessages() override { calls << "ProcessMessages"; }
    void ConvertImages() override { calls << "ConvertImages"; }
    void ShowPleaseWait() override { calls << "ShowPleaseWait"; }
    void FreePleaseWait() override { calls << "FreePleaseWait"; }
    void MakeMenuInvisible() override { calls << "MakeMenuInvisible"; }
    void ShowViewMenu(const QString &m, QSize box) override
    {
        calls << QString("ShowViewMenu %1 %2x%3").arg(m).arg(box.width()).arg(box.height());
    }
    void SetItemVisible(const QString &item, bool v) override { visible[item] = v; }
    void SetItemChecked(const QString &item, bool c) override { checked[item] = c; }
    bool GraphExists(const QString &f) override { return graphs.contains(f); }
    void StampNotice(const QString &f) override { calls << "StampNotice " + f; }
    void ShowFirstGraph(const QString &f, const QString &c) override { calls << "ShowFirstGraph " + f + " | " + c; }

    QStringList Visible() const
    {
        QStringList v;
        for (auto it = visible.begin(); it != visible.end(); ++it)
            if (it.value())
                v << it.key();
        return v;
    }
    QStringList Checked() const
    {
        QStringList v;
        for (auto it = checked.begin(); it != checked.end(); ++it)
            if (it.value())
                v << it.key();
        return v;
    }
};

const RunRow &Row(const char *handler)
{
    const RunRow *row = FindRun(handler);
    if (!row)
        throw std::logic_error(handler);
    return *row;
}

TEST(RunEngine, SuccessfulUdreRunWalksEveryStepInOrder)
{
    Recorder r;
    r.graphs = {"QV_UDRE_PRN005_1.bmp", "QV_UDRE_PRN005_2.bmp"};
    r.visible["N0011"] = true; // left visible by an earlier run
    ExecuteRun(Row("BtnUDREClick"), r);
    EXPECT_EQ(r.calls, (QStringList{
                           "HideViewerMenus",
                           "SetErrorFlag 0",
                           "ValidatePeriod",
                           "DeleteImages QV_UDRE_*.bmp",
                           "WriteDownloadConfig",
                           "RunDownload",
                           "DownloadFailed",
                           "Status Processing the Messages....",
                           "Status ",
                           "RunModule QV_UDRE",
                           "ErrorFound",
                           "Status Plotting Graphs... Please Wait.",
                           "ShowPleaseWait",
                           "MakeMenuInvisible",
                           "ShowViewMenu MnuViews_UDRE 875x647",
                           "StampNotice QV_UDRE_PRN005_1.bmp",
                           "StampNotice QV_UDRE_PRN005_2.bmp",
                           "FreePleaseWait",
                           "ShowFirstGraph QV_UDRE_PRN005_1.bmp | UDRE & FC Analysis",
                           "Status ",
                           "Status -------ANALYSIS COMPLETED ------",
                           "Status ",
                       }));
    EXPECT_EQ(r.Visible(), (QStringList{"N0051", "N0052"}));
    EXPECT_EQ(r.Checked(), QStringList{"UDREFCs1"});
}

TEST(RunEngine, EachFailureStopsTheRunWhereItShould)
{
    struct Case {
        const char *name;
        void (*set)(Recorder &);
        const char *lastCall;
        QStringList status;
    };
    const Case cases[] = {
        {"invalid period", [](Recorder &r) { r.periodValid = false; }, "ValidatePeriod", {}},
        {"download failed", [](Recorder &r) { r.downloadFailed = true; }, "DownloadFailed", {}},
        {"error marker", [](Recorder &r) { r.errorFound = true; },
         "Status -------ERROR FOUND: ANALYSIS NOT COMPLETED ------",
         {"Processing the Messages....", "", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.graphs = {"QV_LTC_PRN001_1.bmp"};
        c.set(r);
        ExecuteRun(Row("BtnLTCClick"), r);
        EXPECT_EQ(r.calls.last(), c.lastCall);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.calls.contains("ShowPleaseWait"));
        EXPECT_TRUE(r.visible.isEmpty()); // no item touched
    }
}

TEST(RunEngine, FirstGraphSearchCoversSatellitesTheMenusDoNotList)
{
    Recorder r;
    r.graphs = {"QV_LTC_PRN070_1.bmp", "QV_LTC_PRN070_2.bmp", "QV_LTC_PRN140_1.bmp"};
    ExecuteRun(Row("BtnLTCClick"), r);
    EXPECT_TRUE(r.Visible().isEmpty());
    EXPECT_FALSE(r.calls.filter("StampNotice").size());
    EXPECT_TRUE(r.calls.contains("ShowFirstGraph QV_LTC_PRN070_1.bmp | Long Term Corrections"));
    EXPECT_TRUE(r.Checked().isEmpty());
    EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
}

TEST(RunEngine, NoGraphMeansNothingShownButTheRunCompletes)
{
    Recorder r;
    r.graphs = {"QV_UDRE_PRN005_2.bmp", "QV_UDRE_PRN140_1.bmp"};
    ExecuteRun(Row("BtnUDREClick"), r);
    EXPECT_TRUE(r.calls.filter("ShowFirstGraph").isEmpty());
    EXPECT_TRUE(r.calls.filter("StampNotice").isEmpty());
    EXPECT_TRUE(r.Visible().isEmpty());
    EXPECT_EQ(r.Checked(), QStringList{"UDREFCs1"}); // ticked also when nothing was found
    EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
}

TEST(RunEngine, MonitoringRunListsSatellitesAndAlwaysShowsTheAllSatelliteGraph)
{
    {
        SCOPED_TRACE("all-satellite graph missing");
        Recorder r;
        r.graphs = {"QV_MONITOR_PRN001.bmp", "QV_MONITOR_PRN120.bmp"};
        r.checked["N0013"] = true;
        ExecuteRun(Row("BtnMonitorClick"), r);
        EXPECT_EQ(r.Visible(), (QStringList{"N0013", "N1203"}));
        EXPECT_FALSE(r.visible.value("AllPRNs1", true)); // hidden but ticked
        EXPECT_EQ(r.Checked(), QStringList{"AllPRNs1"});
        EXPECT_TRUE(r.calls.contains(
            "ShowFirstGraph QV_MONITOR_ALLPRN.bmp | Satellite Monitoring Status of all PRNs"));
    }
    {
        SCOPED_TRACE("all-satellite graph present");
        Recorder r;
        r.graphs = {"QV_MONITOR_ALLPRN.bmp"};
        ExecuteRun(Row("BtnMonitorClick"), r);
        EXPECT_EQ(r.Visible(), QStringList{"AllPRNs1"});
        EXPECT_EQ(r.calls.filter("StampNotice"), QStringList{"StampNotice QV_MONITOR_ALLPRN.bmp"});
    }
}

TEST(RunEngine, ConvertingRunPumpsConvertsAndDeletesItsPngsGuarded)
{
    RunRow row;
    row.program = "QV_FAKE";
    row.deletePatterns = {"QV_FAKE*.png", "QV_FAKE*.bmp"};
    row.guardedDelete = true;
    row.converts = true;
    row.pngPatterns = {"QV_FAKE*.png"};
    row.viewMenu = "MnuViews_FCDF";
    row.graphBox = {960, 720};
    row.prnGraphs = PrnGraphs{"QV_FAKE_PRN", ".png.bmp", {}, {6}};
    row.caption = "Fake";
    Recorder r;
    r.deleteThrows = true; // every deletion fails: the run goes on
    r.graphs = {"QV_FAKE_PRN002.png.bmp"};
    ExecuteRun(row, r);
    const QStringList c = r.calls;
    EXPECT_EQ(c.indexOf("ProcessMessages"), c.indexOf("DeleteImages QV_FAKE*.png") + 1);
    EXPECT_LT(c.indexOf("ErrorFound"), c.lastIndexOf("ProcessMessages"));
    EXPECT_EQ(c.indexOf("ConvertImages"), c.indexOf("ShowPleaseWait") + 1);
    EXPECT_EQ(c.indexOf("MakeMenuInvisible"), c.indexOf("ConvertImages") + 1);
    EXPECT_EQ(c.lastIndexOf("DeleteImages QV_FAKE*.png"),
              c.indexOf("ShowFirstGraph QV_FAKE_PRN002.png.bmp | Fake") + 1);
    EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
}

TEST(RunEngine, RunWithoutDownloadStillWritesTheConfigAndJudgesTheOldList)
{
    RunRow row = Row("BtnUDREClick");
    row.download = false;
    Recorder r;
    r.downloadFailed = true;
    ExecuteRun(row, r);
    EXPECT_TRUE(r.calls.contains("WriteDownloadConfig"));
    EXPECT_FALSE(r.calls.contains("RunDownload"));
    EXPECT_EQ(r.calls.last(), "DownloadFailed");
}

} // namespace
