// The run engine against a recording stand-in for the program's services: the order of a
// run's steps, where each outcome stops it, and how the per-satellite graphs are listed.
#include "launchers/AnalysisRun.h"
#include "launchers/FormFCDFAnalysis.h"
#include "launchers/FormTIMEOUTAnalysis.h"
#include "platform/gui/Form.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace qv::runs;

// Stands in for RunServices. Each step is appended as readable text to calls, so a test compares
// the whole order as a string list. The flags and fields below choose the answers the run gets.
struct Recorder : RunServices {
    QStringList calls;  // every step but the item settings, in order
    QStringList status; // lines added by the run itself
    // Set by item name; a later setting of the same item replaces the earlier one.
    QMap<QString, bool> visible, checked;
    // GraphExists answers only from this set.
    QSet<QString> graphs; // files present in img
    bool periodValid = true, downloadFailed = false, errorFound = false, deleteThrows = false;
    // ErrorFound turns true only once a RunModule entry exists. The check after the download
    // therefore passes, and only the check after the module fails.
    bool moduleError = false; // the flag goes up with the module's output
    bool cropThrows = false, listThrows = false, convertFails = false;
    // What ShowModal returns; tests use 2 for a cancelled dialog.
    int modalResult = 1;
    QString folder = "/work";  // the current folder
    // When set, ShowModal moves folder here. Tests then check that the run writes its files and
    // ends in its own working folder.
    QString browseTo;          // where the dialog's file browser leaves the current folder

    void HideViewerMenus() override { calls << "HideViewerMenus"; }
    // Counted apart, so the call lists the tests compare are the same whether or not the menus are
    // restored.
    int restores = 0; // RestoreViewerMenus, counted apart from the steps
    void RestoreViewerMenus() override { ++restores; }
    // false is recorded as 0, as the expected call lists show.
    void SetErrorFlag(bool v) override { calls << QString("SetErrorFlag %1").arg(v); }
    bool ValidatePeriod() override { calls << "ValidatePeriod"; return periodValid; }
    // The pattern and spared names are recorded, then either the deletion throws or keptBy decides
    // what stays.
    QStringList DeleteImages(const QString &p, const QStringList &spared) override
    {
        calls << "DeleteImages " + p + Sparing(spared);
        if (deleteThrows)
            throw std::runtime_error("locked");
        return Kept();
    }
    void WriteDownloadConfig() override { calls << "WriteDownloadConfig"; }
    void RunDownload() override { calls << "RunDownload"; }
    bool DownloadFailed() override { calls << "DownloadFailed"; return downloadFailed; }
    // Each line goes both into the step order and into status, which holds only the run's own
    // lines.
    void AddStatus(const QString &line) override { calls << "Status " + line; status << line; }
    // trimmed drops the trailing space when there are no arguments, giving "RunModule QV_UDRE".
    void RunModule(const QString &p, const QStringList &a) override { calls << ("RunModule " + p + " " + a.join(' ')).trimmed(); }
    bool ErrorFound() override
    {
        calls << "ErrorFound";
        return errorFound || (moduleError && !calls.filter("RunModule").isEmpty());
    }
    void ProcessMessages() override { calls << "ProcessMessages"; }
    // Reports success unless convertFails is set; the file lists are ignored.
    bool ConvertImages(const QStringList &, const QStringList &) override
    {
        calls << "ConvertImages";
        return !convertFails;
    }
    void ShowPleaseWait() override { calls << "ShowPleaseWait"; }
    void FreePleaseWait() override { calls << "FreePleaseWait"; }
    void MakeMenuInvisible() override { calls << "MakeMenuInvisible"; }
    void ShowViewMenu(const QString &m, QSize box) override
    {
        // The box is recorded as width x height, for example "ShowViewMenu MnuViews_UDRE 875x647".
        calls << QString("ShowViewMenu %1 %2x%3").arg(m).arg(box.width()).arg(box.height());
    }
    void SetItemVisible(const QString &item, bool v) override { visible[item] = v; }
    void SetItemChecked(const QString &item, bool c) override { checked[item] = c; }
    bool GraphExists(const QString &f) override { return graphs.contains(f); }
    void StampNotice(const QString &f) override { calls << "StampNotice " + f; }
    void ShowFirstGraph(const QString &f, const QString &c) override { calls << "ShowFirstGraph " + f + " | " + c; }
    void ReportNoResults() override { calls << "ReportNoResults"; }
    void ReleaseViewerGraph() override { calls << "ReleaseViewerGraph"; }
    QStringList DeleteImageFile(const QString &f) override
    {
        calls << "DeleteImageFile " + f;
        if (deleteThrows)
            throw std::runtime_error("locked");
        return Kept();
    }
    QStringList DeleteConvertedImages(const QString &p, const QStringList &spared) override
    {
        calls << "DeleteConvertedImages " + p + Sparing(spared);
        if (deleteThrows)
            throw std::runtime_error("locked");
        return Kept();
    }
    void CropGraph(const GraphCrop &c) override
    {
        // Recorded as left,top,right,bottom of the cut, then the size, as in "CropGraph
        // hist_mt.png.bmp 80,5,1,119 1201x900".
        calls << QString("CropGraph %1 %2,%3,%4,%5 %6x%7")
                     .arg(c.fileName)
                     .arg(c.cut.left())
                     .arg(c.cut.top())
                     .arg(c.cut.right())
                     .arg(c.cut.bottom())
                     .arg(c.size.width())
                     .arg(c.size.height());
        if (cropThrows)
            throw std::runtime_error("cannot read hist_mt.png.bmp");
    }
    QString CurrentFolder() override { return folder; }
    void SetCurrentFolder(const QString &f) override
    {
        calls << "SetCurrentFolder " + f;
        folder = f;
    }
    // Dialogs get no parent here, so DialogRun deletes whatever dialog is left.
    QWidget *DialogOwner() override { return nullptr; }
    int ShowModal(qv::Form &dialog) override
    {
        calls << "ShowModal " + dialog.objectName();
        if (!browseTo.isEmpty())
            folder = browseTo;
        return modalResult;
    }
    // A fixed line, so the expected WriteProcessList entries can name it.
    QString ProcessPeriodLine() override { return "process-interval=P"; }
    void WriteProcessList(qv::ListBox &hidden, const QString &f, const QStringList &lines) override
    {
        calls << "WriteProcessList " + hidden.objectName() + " " + f + " | " + lines.join(" / ");
        if (listThrows)
            throw std::runtime_error("process.lst is read-only");
    }

    // What the deletion just recorded leaves: keptBy gets its call and how many calls came
    // before it.
    std::function<QStringList(const QString &call, qsizetype index)> keptBy;
    // The entry just recorded and its index go to keptBy. The index lets a test tell an early
    // deletion from a later one with the same text.
    QStringList Kept() const { return keptBy ? keptBy(calls.last(), calls.size() - 1) : QStringList{}; }

    static QString Sparing(const QStringList &spared)
    {
        // Empty when nothing is spared, so a plain deletion reads "DeleteImages QV_UDRE_*.bmp".
        return spared.isEmpty() ? QString() : " sparing " + spared.join(' ');
    }
    // QMap iterates in key order, so the names come out sorted and the tests can compare fixed
    // lists.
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

// A mistyped handler throws with its name instead of dereferencing a null row.
const RunRow &Row(const char *handler)
{
    const RunRow *row = FindRun(handler);
    if (!row)
        throw std::logic_error(handler);
    return *row;
}

// A row as it runs once its dialog has been answered: the files it writes are no matter here.
RunRow WithoutDialog(const char *handler)
{
    RunRow row = Row(handler);
    row.dialog.reset();
    row.processList.reset();
    row.writeConfig = nullptr;
    return row;
}

// The whole UDRE run as a list of steps. The download is judged first by its list and then by
// ErrorFound. Old graphs are deleted only after that. A second ErrorFound follows the module, and
// the first graph is shown after the wait window is freed.
TEST(RunEngine, SuccessfulUdreRunWalksEveryStepInOrder)
{
    Recorder r;
    r.graphs = {"QV_UDRE_PRN005_1.bmp", "QV_UDRE_PRN005_2.bmp"};
    // It is absent from Visible() afterwards, so the run must switch it off.
    r.visible["N0011"] = true; // left visible by an earlier run
    ExecuteRun(Row("BtnUDREClick"), r);
    EXPECT_EQ(r.calls, (QStringList{
                           "HideViewerMenus",
                           "SetErrorFlag 0",
                           "ValidatePeriod",
                           "WriteDownloadConfig",
                           "RunDownload",
                           "DownloadFailed",
                           "ErrorFound",
                           "DeleteImages QV_UDRE_*.bmp",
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
    // Only the items for the two PRN 005 graphs found end up visible.
    EXPECT_EQ(r.Visible(), (QStringList{"N0051", "N0052"}));
    EXPECT_EQ(r.Checked(), QStringList{"UDREFCs1"});
}

// Each case sets one flag on an LTC run and names the last step taken and the exact status lines.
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
        {"download list reports its error", [](Recorder &r) { r.downloadFailed = true; },
         "Status -------ERROR FOUND: ANALYSIS NOT COMPLETED ------",
         {"-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
        // A tool that could not start, or no list to judge.
        {"download failed with the error flag up",
         [](Recorder &r) {
             r.downloadFailed = true;
             r.errorFound = true;
         },
         "Status -------ERROR FOUND: ANALYSIS NOT COMPLETED ------", {"-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
        {"error marker in the module's output", [](Recorder &r) { r.moduleError = true; },
         "Status -------ERROR FOUND: ANALYSIS NOT COMPLETED ------",
         {"Processing the Messages....", "", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        // A graph is present, so a stop can only come from the flag the case sets.
        r.graphs = {"QV_LTC_PRN001_1.bmp"};
        c.set(r);
        ExecuteRun(Row("BtnLTCClick"), r);
        EXPECT_EQ(r.calls.last(), c.lastCall);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.calls.contains("ShowPleaseWait"));
        EXPECT_TRUE(r.visible.isEmpty()); // no item touched
        // The old graphs go only when the module is about to start.
        EXPECT_EQ(r.calls.filter("DeleteImages").isEmpty(), !r.calls.contains("RunModule QV_LTC"));
    }
}

// PRN 70 and PRN 159 have no menu items. No item is shown and nothing is stamped, yet the first
// graph is still searched for and shown.
TEST(RunEngine, FirstGraphSearchCoversSatellitesTheMenusDoNotList)
{
    Recorder r;
    r.graphs = {"QV_LTC_PRN070_1.bmp", "QV_LTC_PRN070_2.bmp", "QV_LTC_PRN159_1.bmp"};
    ExecuteRun(Row("BtnLTCClick"), r);
    EXPECT_TRUE(r.Visible().isEmpty());
    EXPECT_FALSE(r.calls.filter("StampNotice").size());
    EXPECT_TRUE(r.calls.contains("ShowFirstGraph QV_LTC_PRN070_1.bmp | Long Term Corrections"));
    EXPECT_TRUE(r.Checked().isEmpty());
    // second to last, because a blank line follows the completed line.
    EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
}

// Eight rows, each given only files the first-graph search must not take. The run must report no
// results right after freeing the wait window, and still complete.
TEST(RunEngine, PerSatelliteRunWithoutAGraphSaysSoBeforeItCompletes)
{
    const char *const handlers[] = {"BtnUDREClick", "BtnLTCClick", "BtnFCDFClick", "BtnTIMEOUTClick",
                                    "BtnIONOClick", "BtnTROPOClick", "BtnVARSClick", "BtnTCORClick"};
    for (const char *handler : handlers) {
        SCOPED_TRACE(handler);
        const RunRow row = WithoutDialog(handler);
        Recorder r;
        // Graphs the search must not take: a second graph alone, a satellite above 158.
        r.graphs = {row.prnGraphs->prefix + "005" + (row.prnGraphs->secondSuffix.isEmpty() ? ".x" : row.prnGraphs->secondSuffix),
                    row.prnGraphs->prefix + "159" + row.prnGraphs->suffix};
        ExecuteRun(row, r);
        EXPECT_TRUE(r.calls.filter("ShowFirstGraph").isEmpty());
        EXPECT_TRUE(r.calls.filter("StampNotice").isEmpty());
        EXPECT_TRUE(r.Visible().isEmpty());
        const qsizetype report = r.calls.indexOf("ReportNoResults");
        EXPECT_EQ(report, r.calls.indexOf("FreePleaseWait") + 1);
        EXPECT_EQ(r.status.last(3), (QStringList{"", "-------ANALYSIS COMPLETED ------", ""}));
        EXPECT_LT(report, r.calls.indexOf("Status -------ANALYSIS COMPLETED ------"));
    }
    Recorder r;
    // A fresh Recorder with no graphs at all.
    ExecuteRun(Row("BtnUDREClick"), r);
    EXPECT_EQ(r.Checked(), QStringList{"UDREFCs1"}); // ticked also when nothing was found
}

// Masks of today's GEOs hold SBAS PRNs up to 158; 159 and above are no satellites.
TEST(RunEngine, PerSatelliteRunListsAndShowsSbasPrnsUpTo158)
{
    // shown is null in the case where nothing may be shown.
    const struct {
        QStringList prns;
        QStringList visible;
        const char *shown; // null: nothing shown
    } cases[] = {
        {{"142"}, {"N1424", "N1425"}, "QV_LTC_PRN142_1.bmp"},
        {{"158", "159"}, {"N1584", "N1585"}, "QV_LTC_PRN158_1.bmp"},
        {{"159", "210"}, {}, nullptr},
    };
    // Each PRN gets both of its graphs, so a missing item or graph comes only from the PRN limit.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prns.join(' ').toStdString());
        Recorder r;
        for (const QString &ppp : c.prns)
            r.graphs << "QV_LTC_PRN" + ppp + "_1.bmp" << "QV_LTC_PRN" + ppp + "_2.bmp";
        ExecuteRun(Row("BtnLTCClick"), r);
        EXPECT_EQ(r.Visible(), c.visible);
        const QStringList shown = r.calls.filter("ShowFirstGraph");
        if (c.shown)
            EXPECT_EQ(shown, QStringList{QStringLiteral("ShowFirstGraph %1 | Long Term Corrections").arg(c.shown)});
        else
            EXPECT_TRUE(shown.isEmpty());
    }
}

TEST(RunEngine, MonitoringRunListsSatellitesAndAlwaysShowsTheAllSatelliteGraph)
{
    {
        SCOPED_TRACE("all-satellite graph missing");
        Recorder r;
        r.graphs = {"QV_MONITOR_PRN001.bmp", "QV_MONITOR_PRN120.bmp"};
        // Pre-checked, so the test can see the run untick it.
        r.checked["N0013"] = true;
        ExecuteRun(Row("BtnMonitorClick"), r);
        EXPECT_EQ(r.Visible(), (QStringList{"N0013", "N1203"}));
        // The default is true, so this passes only if the run set AllPRNs1 to false itself.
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
    // A hand-made converting row, so every guarded step can be traced without a real analysis.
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
    // Every deletion throws: before the module this ends the guarded block, and at the end it is
    // passed over.
    r.deleteThrows = true; // every deletion fails: the run goes on
    r.graphs = {"QV_FAKE_PRN002.png.bmp"};
    ExecuteRun(row, r);
    const QStringList c = r.calls;
    // The failed deletion ends the guarded block before its second pattern and its pump.
    EXPECT_EQ(c.indexOf("DeleteImages QV_FAKE*.png"), c.indexOf("ErrorFound") + 1);
    EXPECT_EQ(c.indexOf("Status Processing the Messages...."), c.indexOf("DeleteImages QV_FAKE*.png") + 1);
    // The pump still runs once, right after the check that follows the module.
    EXPECT_EQ(c.indexOf("ProcessMessages"), c.lastIndexOf("ErrorFound") + 1);
    EXPECT_EQ(c.indexOf("ConvertImages"), c.indexOf("ShowPleaseWait") + 1);
    EXPECT_EQ(c.indexOf("MakeMenuInvisible"), c.indexOf("ConvertImages") + 1);
    EXPECT_EQ(c.indexOf("DeleteConvertedImages QV_FAKE*.png"),
              c.indexOf("ShowFirstGraph QV_FAKE_PRN002.png.bmp | Fake") + 1);
    EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
}

// With download off, the configuration is still written and the old list still judged; a failing
// list stops the run before the module.
TEST(RunEngine, RunWithoutDownloadStillWritesTheConfigAndJudgesTheOldList)
{
    RunRow row = Row("BtnUDREClick");
    row.download = false;
    Recorder r;
    r.downloadFailed = true;
    ExecuteRun(row, r);
    EXPECT_TRUE(r.calls.contains("WriteDownloadConfig"));
    EXPECT_FALSE(r.calls.contains("RunDownload"));
    // Second to last, because the not-completed line follows it.
    EXPECT_EQ(r.calls.last(2).first(), "DownloadFailed");
    EXPECT_TRUE(r.calls.filter("RunModule").isEmpty());
}

// A run with every hook of a dialog run, the hooks recording into the stand-in.
struct DialogRun {
    Recorder r;
    QPointer<qv::Form> dialog; // the last dialog created
    qv::ListBox hidden{nullptr};
    RunRow row;
    bool checkPasses = true;

    // at places the process list before the dialog is shown or after it is answered OK.
    explicit DialogRun(ProcessListAt at)
    {
        hidden.setObjectName("processFAKElist");
        row.handler = "BtnFakeClick";
        row.program = "QV_FAKE";
        row.deletePatterns = {"QV_FAKE*.png"};
        row.guardedDelete = true;
        row.converts = true;
        row.viewMenu = "MnuViews_FAKE";
        row.graphBox = {960, 720};
        row.fixedGraphs = {"QV_FAKE.png.bmp"};
        row.firstGraph = "QV_FAKE.png.bmp";
        row.caption = "Fake";
        row.pngPatterns = {"QV_FAKE*.png"};
        row.dialog = OptionDialog{};
        // Records the creation and keeps the new form in dialog, with the owner the run passes.
        row.dialog->create = [this](QWidget *owner) -> qv::Form * {
            r.calls << "CreateDialog";
            dialog = new qv::Form(owner);
            dialog->setObjectName("FrmFake");
            return dialog;
        };
        // Deleting through the QPointer does nothing once the form is gone.
        row.dialog->destroy = [this] {
            r.calls << "DestroyDialog";
            delete dialog;
        };
        row.dialog->prepare = [this](RunContext &c) {
            r.calls << "Prepare " + c.dialog->objectName();
        };
        row.processList = ProcessListStep{at, [this](RunContext &) -> qv::ListBox & { return hidden; },
                                          [this](RunContext &) { return QString("sbf://rx"); },
                                          [this](RunContext &) {
                                              r.calls << "ReceiverCheck";
                                              return checkPasses;
                                          }};
        // Records the folder the run passes, so tests can see the configuration is written in the
        // working folder.
        row.writeConfig = [this](RunContext &c) { r.calls << "WriteConfig " + c.workingFolder; };
    }
    // Deletes a dialog the run left, which is null if the run deleted it already.
    ~DialogRun() { delete dialog; }
};

TEST(RunEngine, DialogStepsAndProcessListComeWhereTheRowPlacesThem)
{
    // The hidden list's name, the folder it is written in, and its lines joined by " / ".
    const QString list = "WriteProcessList processFAKElist /work | process-interval=P / sbf://rx";
    struct Case {
        const char *name;
        ProcessListAt at;
        QStringList order; // from the dialog's creation to the download configuration
    };
    const Case cases[] = {
        {"after OK", ProcessListAt::AfterDialogOk,
         {"CreateDialog", "Prepare FrmFake", "ShowModal FrmFake", "ReceiverCheck", list, "WriteConfig /work",
          "SetCurrentFolder /work", "WriteDownloadConfig"}},
        {"before the dialog is shown", ProcessListAt::BeforeDialogShown,
         {"CreateDialog", "ReceiverCheck", list, "Prepare FrmFake", "ShowModal FrmFake", "WriteConfig /work",
          "SetCurrentFolder /work", "WriteDownloadConfig"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run(c.at);
        // Even after the browser moves the folder, the list and configuration must name /work and
        // the run must go back there.
        run.r.browseTo = "/elsewhere"; // the dialog's file browser moved the current folder
        run.r.graphs = {"QV_FAKE.png.bmp"};
        ExecuteRun(run.row, run.r);
        const QStringList &calls = run.r.calls;
        const qsizetype from = calls.indexOf("CreateDialog");
        // The dialog is created right after the period is accepted.
        ASSERT_EQ(from, calls.indexOf("ValidatePeriod") + 1);
        EXPECT_EQ(calls.mid(from, c.order.size()), c.order);
        EXPECT_EQ(run.r.folder, "/work");
        EXPECT_TRUE(run.dialog); // kept alive after OK
        EXPECT_EQ(run.r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
    }
}

TEST(RunEngine, CancelledDialogEndsTheRunAndDeletesTheDialog)
{
    struct Case {
        const char *name;
        ProcessListAt at;
        bool listWritten;
    };
    const Case cases[] = {
        {"list after OK", ProcessListAt::AfterDialogOk, false},
        {"list before showing", ProcessListAt::BeforeDialogShown, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run(c.at);
        // 2 stands for Cancel.
        run.r.modalResult = 2;
        run.r.browseTo = "/elsewhere";
        ExecuteRun(run.row, run.r);
        EXPECT_EQ(run.r.status, (QStringList{"", "------- PROCESS CANCELLED ------", ""}));
        EXPECT_FALSE(run.dialog);
        // When the list comes before the dialog is shown, it is already written by the time Cancel
        // is answered.
        EXPECT_EQ(run.r.calls.filter("WriteProcessList").size(), c.listWritten ? 1 : 0);
        EXPECT_TRUE(run.r.calls.filter("WriteConfig").isEmpty());
        EXPECT_TRUE(run.r.calls.filter("DeleteImages").isEmpty());
        EXPECT_FALSE(run.r.calls.contains("WriteDownloadConfig"));
        EXPECT_EQ(run.r.folder, "/work");
    }
}

TEST(RunEngine, FailedReceiverCheckCancelsWithoutWritingAndKeepsTheDialog)
{
    DialogRun run(ProcessListAt::AfterDialogOk);
    run.checkPasses = false;
    run.r.browseTo = "/elsewhere";
    ExecuteRun(run.row, run.r);
    EXPECT_EQ(run.r.status, (QStringList{"", "------- PROCESS CANCELLED ------", ""}));
    EXPECT_TRUE(run.r.calls.filter("WriteProcessList").isEmpty());
    EXPECT_TRUE(run.r.calls.filter("WriteConfig").isEmpty());
    EXPECT_FALSE(run.r.calls.contains("WriteDownloadConfig"));
    EXPECT_TRUE(run.dialog);
    EXPECT_EQ(run.r.folder, "/work");
}

TEST(RunEngine, EveryFailingStepEndsWithItsLineAndNotCompletedAndFreesTheWaitWindow)
{
    // The blank and the not-completed line that end every failing case.
    const QStringList failed{"", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"};
    struct Case {
        const char *name;
        void (*arrange)(DialogRun &);
        QStringList lastLines; // the run's own lines at its end
        bool waitWindowShown;
        // True only when the failure came after ReleaseViewerGraph.
        bool viewerReleased; // the failure came past the viewer's reset
    };
    const Case cases[] = {
        {"process.lst cannot be written", [](DialogRun &d) { d.r.listThrows = true; },
         QStringList{"ERROR: process.lst is read-only"} + failed, false, false},
        {"configuration file cannot be written",
         [](DialogRun &d) {
             // A configuration hook that throws, as a read-only file would.
             d.row.writeConfig = [](RunContext &) { throw std::runtime_error("QV_FAKE.cfg is read-only"); };
         },
         QStringList{"ERROR: QV_FAKE.cfg is read-only"} + failed, false, false},
        {"download failed", [](DialogRun &d) { d.r.downloadFailed = true; },
         {"-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}, false, false},
        {"module error", [](DialogRun &d) { d.r.moduleError = true; },
         {"", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}, false, false},
        {"conversion failed", [](DialogRun &d) { d.r.convertFails = true; },
         {"Plotting Graphs... Please Wait.", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}, true,
         false},
        {"crop fails",
         [](DialogRun &d) {
             // An empty cut, so only the throw matters here.
             d.row.crop = GraphCrop{"QV_FAKE.png.bmp", {}, {960, 720}};
             d.r.cropThrows = true;
         },
         QStringList{"ERROR: cannot read hist_mt.png.bmp"} + failed, true, false},
        {"stamp fails",
         [](DialogRun &d) {
             d.row.setUpViewer = [](RunContext &) {
                 throw std::runtime_error("cannot stamp img/QV_FAKE.png.bmp");
             };
         },
         QStringList{"ERROR: cannot stamp img/QV_FAKE.png.bmp"} + failed, true, true},
        {"first graph cannot be shown",
         [](DialogRun &d) {
             d.row.showResults = [](RunContext &) {
                 throw std::runtime_error("cannot show img/QV_FAKE.png.bmp");
             };
         },
         QStringList{"ERROR: cannot show img/QV_FAKE.png.bmp"} + failed, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run(ProcessListAt::AfterDialogOk);
        run.r.browseTo = "/elsewhere";
        c.arrange(run);
        // The run must catch each step's exception itself and turn it into Status lines.
        EXPECT_NO_THROW(ExecuteRun(run.row, run.r));
        const QStringList &status = run.r.status;
        EXPECT_EQ(status.mid(status.size() - c.lastLines.size()), c.lastLines)
            << status.join(" | ").toStdString();
        EXPECT_EQ(run.r.calls.contains("ShowPleaseWait"), c.waitWindowShown);
        EXPECT_EQ(run.r.calls.count("FreePleaseWait"), c.waitWindowShown ? 1 : 0);
        EXPECT_EQ(run.r.calls.contains("ReleaseViewerGraph"), c.viewerReleased);
        EXPECT_TRUE(run.r.calls.filter("ShowFirstGraph").isEmpty());
        // Every path, failing or not, ends in /work although the dialog moved the folder.
        EXPECT_EQ(run.r.folder, "/work"); // back in the working folder on every path
        EXPECT_TRUE(run.dialog);          // the dialog stays with its owner
    }
}

TEST(RunEngine, RunHooksReplaceAndExtendTheirSteps)
{
    // A dialog row stripped of its list, configuration and conversion, then given every hook that
    // replaces or adds a step.
    DialogRun run(ProcessListAt::AfterDialogOk);
    RunRow &row = run.row;
    row.processList.reset();
    row.writeConfig = nullptr;
    row.converts = false;
    row.pngPatterns.clear();
    row.dialog->deleteAtEnd = true;
    row.afterDelete = [&](RunContext &) { run.r.calls << "ResetCounts"; };
    row.processingLine = "Processing the Messages.... Please Wait.";
    row.arguments = {"IGPMAP"};
    row.moduleArguments = [&](RunContext &c) {
        // The dialog is passed in context, so the module gets GIVEVALUES after the fixed IGPMAP
        // argument.
        return QStringList{c.dialog ? "GIVEVALUES" : "no dialog"};
    };
    row.setUpViewer = [&](RunContext &) { run.r.calls << "SetUpViewer"; };
    row.showResults = [&](RunContext &) { run.r.calls << "ShowResults"; };
    row.untickAfterWait = "FittoWindowFAKE";
    run.r.checked["FittoWindowFAKE"] = true;
    run.r.graphs = {"QV_FAKE.png.bmp"};
    ExecuteRun(row, run.r);
    const QStringList &c = run.r.calls;
    EXPECT_EQ(c.indexOf("ResetCounts"), c.indexOf("DeleteImages QV_FAKE*.png") + 1);
    // Without a process list step, the error check follows the download check directly.
    EXPECT_EQ(c.indexOf("ErrorFound"), c.indexOf("DownloadFailed") + 1);
    EXPECT_TRUE(c.contains("Status Processing the Messages.... Please Wait."));
    EXPECT_TRUE(c.contains("RunModule QV_FAKE IGPMAP GIVEVALUES"));
    EXPECT_EQ(c.indexOf("SetUpViewer"), c.indexOf("MakeMenuInvisible") + 1);
    EXPECT_EQ(c.indexOf("FreePleaseWait"), c.indexOf("SetUpViewer") + 1);
    EXPECT_EQ(c.indexOf("ShowResults"), c.indexOf("FreePleaseWait") + 1);
    EXPECT_TRUE(c.filter("ShowViewMenu").isEmpty());
    EXPECT_TRUE(c.filter("StampNotice").isEmpty());
    EXPECT_TRUE(c.filter("ShowFirstGraph").isEmpty());
    // Unticked by the run after the wait window.
    EXPECT_FALSE(run.r.checked.value("FittoWindowFAKE"));
    // Two entries after the completed line, past the final blank: the dialog is destroyed last.
    EXPECT_EQ(c.indexOf("DestroyDialog"), c.indexOf("Status -------ANALYSIS COMPLETED ------") + 2);
    EXPECT_FALSE(run.dialog);
}

TEST(RunEngine, ErrorInTheDownloadOutputStopsBeforeTheDeletionsAndTheModuleAndKeepsTheDialog)
{
    DialogRun run(ProcessListAt::AfterDialogOk);
    run.row.dialog->deleteAtEnd = true;
    // Only the error flag is up; the download list passes.
    run.r.errorFound = true; // raised by the download tool's output, its list passing
    ExecuteRun(run.row, run.r);
    EXPECT_EQ(run.r.status, QStringList{"-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"});
    EXPECT_TRUE(run.r.calls.filter("RunModule").isEmpty());
    // The filter matches every deletion kind, and DestroyDialog does not contain "Delete", so the
    // dialog is not destroyed either.
    EXPECT_TRUE(run.r.calls.filter("Delete").isEmpty());
    EXPECT_TRUE(run.dialog); // left to its owner
}

// Every end before MakeMenuInvisible must restore the viewer menus exactly once. A run that
// reaches its results restores nothing.
TEST(RunEngine, EveryEndBeforeTheResultsGivesTheViewerBackWhatTheRunHid)
{
    struct Case {
        const char *name;
        void (*arrange)(DialogRun &);
        bool reachesResults;
    };
    const Case cases[] = {
        {"invalid period", [](DialogRun &d) { d.r.periodValid = false; }, false},
        {"cancelled dialog", [](DialogRun &d) { d.r.modalResult = 2; }, false},
        {"receiver check fails", [](DialogRun &d) { d.checkPasses = false; }, false},
        {"configuration file cannot be written",
         [](DialogRun &d) {
             d.row.writeConfig = [](RunContext &) { throw std::runtime_error("read-only"); };
         },
         false},
        {"download failed", [](DialogRun &d) { d.r.downloadFailed = true; }, false},
        {"error found after the download", [](DialogRun &d) { d.r.errorFound = true; }, false},
        {"module error", [](DialogRun &d) { d.r.moduleError = true; }, false},
        {"crop fails",
         [](DialogRun &d) {
             d.row.crop = GraphCrop{"QV_FAKE.png.bmp", {}, {960, 720}};
             d.r.cropThrows = true;
         },
         false},
        {"completed", [](DialogRun &) {}, true},
        {"completed without a graph to show",
         [](DialogRun &d) {
             d.row.firstGraph.clear();
             d.row.fixedGraphs.clear();
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogRun run(ProcessListAt::AfterDialogOk);
        c.arrange(run);
        ExecuteRun(run.row, run.r);
        EXPECT_EQ(run.r.calls.contains("MakeMenuInvisible"), c.reachesResults);
        EXPECT_EQ(run.r.restores, c.reachesResults ? 0 : 1);
    }
}

// The real rows of the fixed-graph and fast-correction runs.
class RunRows : public ::testing::Test {
protected:
    // Creates the FCDF and TIMEOUT forms once for the suite, only if no earlier test made them.
    static void SetUpTestSuite()
    {
        if (!FrmFCDFAnalysis)
            FrmFCDFAnalysis = new TFrmFCDFAnalysis(nullptr);
        if (!FrmTIMEOUTAnalysis)
            FrmTIMEOUTAnalysis = new TFrmTIMEOUTAnalysis(nullptr);
    }
};

// Twelve names, in the order the refresh run is expected to stamp them.
const QStringList kRefreshGraphs = {
    "QV_MT_Refresh_00.bmp", "QV_MT_Refresh_01.bmp", "QV_MT_Refresh_07.bmp", "QV_MT_Refresh_09.bmp",
    "QV_MT_Refresh_10.bmp", "QV_MT_Refresh_12.bmp", "QV_MT_Refresh_17.bmp", "QV_MT_Refresh_18.bmp",
    "QV_MT_Refresh_26.bmp", "QV_MT_Refresh_FC.bmp", "QV_MT_Refresh_SC.bmp", "QV_MT_Refresh_UD.bmp",
};

// For example, ("StampNotice ", {"a.bmp"}) gives {"StampNotice a.bmp"}.
QStringList Prefixed(const QString &prefix, const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << prefix + n;
    return out;
}

TEST_F(RunRows, RefreshRunStampsItsTwelveGraphsWithoutLookingAndSaysWhenItHasNone)
{
    // With no graph in img, all twelve stamps still appear, so the run does not ask GraphExists
    // first.
    Recorder r; // no graph at all: the stamps are left to StampNotice
    ExecuteRun(Row("BtnMTRefreshClick"), r);
    QStringList expected{"HideViewerMenus", "SetErrorFlag 0", "ValidatePeriod",
                         "WriteDownloadConfig", "RunDownload", "DownloadFailed", "ErrorFound",
                         "DeleteImages QV_MT_Refresh_*.bmp",
                         "Status Processing the Messages....", "Status ", "RunModule QV_MT_Refresh", "ErrorFound",
                         "Status Plotting Graphs... Please Wait.", "ShowPleaseWait", "MakeMenuInvisible",
                         "ShowViewMenu MnuViews_Refresh 875x647"};
    expected << Prefixed("StampNotice ", kRefreshGraphs);
    expected << QStringList{"FreePleaseWait", "ReportNoResults", "Status ", "Status -------ANALYSIS COMPLETED ------",
                            "Status "};
    EXPECT_EQ(r.calls, expected);
    // MT01 is ticked even though nothing is shown.
    EXPECT_EQ(r.Checked(), QStringList{"MT01"});
    EXPECT_TRUE(r.visible.isEmpty()); // its items are never hidden or shown
}

// The first graph in menu order is shown. For example, with 26, 18 and 01 present it is 01, with
// its caption and tick.
TEST_F(RunRows, RefreshRunShowsTheFirstGraphOfTheViewMenuThatExists)
{
    const struct {
        QStringList graphs; // the kinds in img
        const char *shown, *caption, *ticked;
    } cases[] = {
        {{"00", "01"}, "00", "MT0 Refresh Rate", "MT01"},
        {{"26", "18", "01"}, "01", "MT1 Refresh Rate", "MT11"},
        {{"26", "10"}, "10", "MT10 Refresh Rate", "MT101"},
        {{"SC", "FC", "UD"}, "UD", "UDREI  Refresh Rate", "UDREi1"},
        {{"SC", "FC"}, "FC", "Fast Correction  Refresh Rate", "FC1"},
        {{"SC"}, "SC", "Long Term Correction Refresh Rate", "LT1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        Recorder r;
        for (const QString &kind : c.graphs)
            r.graphs << "QV_MT_Refresh_" + kind + ".bmp";
        ExecuteRun(Row("BtnMTRefreshClick"), r);
        EXPECT_EQ(r.calls.filter("ShowFirstGraph"),
                  QStringList{QString("ShowFirstGraph QV_MT_Refresh_%1.bmp | %2").arg(c.shown, c.caption)});
        EXPECT_FALSE(r.calls.contains("ReportNoResults"));
        EXPECT_EQ(r.Checked(), QStringList{c.ticked});
    }
}

TEST_F(RunRows, ProtectionLevelRunSparesTheAvailabilityMapsGraphs)
{
    Recorder r;
    ExecuteRun(WithoutDialog("BtnXPLClick"), r);
    // Each XPL deletion spares the map graphs, while the map run's own deletions spare nothing.
    EXPECT_EQ(r.calls.filter("Delete"), (QStringList{"DeleteImages QV_XPL*.png sparing QV_XPL_MAP*",
                                                     "DeleteImages QV_XPL*.png.bmp sparing QV_XPL_MAP*",
                                                     "DeleteConvertedImages QV_XPL*.png sparing QV_XPL_MAP*"}));
    Recorder map;
    ExecuteRun(WithoutDialog("BtnXPLMAPClick"), map);
    EXPECT_EQ(map.calls.filter("Delete"),
              (QStringList{"DeleteImages QV_XPL_MAP*.png", "DeleteImages QV_XPL_MAP*.png.bmp",
                           "DeleteConvertedImages QV_XPL_MAP*.png"}));
}

TEST_F(RunRows, MessageLossRunDeletesItsTwoGraphsByNameGuarded)
{
    Recorder r;
    r.deleteThrows = true;
    ExecuteRun(Row("BtnMsgGapsClick"), r);
    const QStringList &c = r.calls;
    // The throw ends the guarded block after the first file, so QV_MT_GAP_2.bmp is not tried.
    EXPECT_EQ(c.filter("Delete"), QStringList{"DeleteImageFile QV_MT_GAP_1.bmp"}); // the failure skips the rest
    // As in the converting run, the pump is skipped along with the rest of the block.
    EXPECT_FALSE(c.contains("ProcessMessages"));
    EXPECT_TRUE(c.contains("ShowViewMenu MnuViews_Gap 1024x768"));
    EXPECT_EQ(c.filter("StampNotice"), (QStringList{"StampNotice QV_MT_GAP_1.bmp", "StampNotice QV_MT_GAP_2.bmp"}));
    EXPECT_TRUE(c.contains("ShowFirstGraph QV_MT_GAP_1.bmp | Message Gap Analysis"));
    EXPECT_EQ(r.Checked(), QStringList{"FullGraph1"});
    EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
}

// An old graph that stays would pass for the new run's: guarded or not, every deletion is
// tried, each entry that stays is named, and the run ends before its module.
TEST_F(RunRows, OldGraphThatCannotBeDeletedStopsTheRunBeforeTheModule)
{
    const QString notCompleted = "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------";
    const struct Case {
        const char *name;
        RunRow row;
        QString failing; // the deletion call that leaves entries
        QStringList deletions;
    } cases[] = {
        {"pattern, unguarded", Row("BtnLTCClick"), "DeleteImages QV_LTC*.bmp", {"DeleteImages QV_LTC*.bmp"}},
        {"first of two patterns, guarded, converting", Row("BtnFCDFClick"), "DeleteImages QV_FCDF*.png",
         {"DeleteImages QV_FCDF*.png", "DeleteImages QV_FCDF*.bmp"}},
        {"pattern sparing another analysis's graphs", WithoutDialog("BtnXPLClick"),
         "DeleteImages QV_XPL*.png.bmp sparing QV_XPL_MAP*",
         {"DeleteImages QV_XPL*.png sparing QV_XPL_MAP*", "DeleteImages QV_XPL*.png.bmp sparing QV_XPL_MAP*"}},
        {"first of two files by name, guarded", Row("BtnMsgGapsClick"), "DeleteImageFile QV_MT_GAP_1.bmp",
         {"DeleteImageFile QV_MT_GAP_1.bmp", "DeleteImageFile QV_MT_GAP_2.bmp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        // Only the failing call keeps anything, and it keeps two entries with their reasons.
        r.keptBy = [&c](const QString &call, qsizetype) {
            return call == c.failing ? QStringList{"img/a: Is a directory", "img/.a.Xy12Zq: Permission denied"}
                                     : QStringList{};
        };
        ExecuteRun(c.row, r);
        EXPECT_EQ(r.calls.filter("Delete"), c.deletions);
        EXPECT_TRUE(r.calls.filter("RunModule").isEmpty());
        // From the first error on: one line per entry kept, a summary with the count 2, a blank
        // and NOT COMPLETED.
        EXPECT_EQ(r.status.mid(r.status.indexOf("ERROR: cannot delete img/a: Is a directory")),
                  (QStringList{"ERROR: cannot delete img/a: Is a directory",
                               "ERROR: cannot delete img/.a.Xy12Zq: Permission denied",
                               "Previous results NOT cleared: 2 file(s) of img could not be deleted", "",
                               notCompleted}));
        EXPECT_FALSE(r.status.contains("Processing the Messages...."));
        EXPECT_FALSE(r.calls.contains("ShowPleaseWait"));
        // The early end gives the viewer menus back once.
        EXPECT_EQ(r.restores, 1);
    }
}

// After the results are shown, a file that stays is named and fails nothing.
TEST_F(RunRows, FileThatStaysAtTheEndOfARunIsNamedAndTheRunCompletes)
{
    const struct Case {
        const char *name;
        RunRow row;
        QString failing;
        const char *shown;
    } cases[] = {
        {"converted image", Row("BtnFCDFClick"), "DeleteConvertedImages QV_FCDF*.png",
         "ShowFirstGraph QV_FCDF_PRN120.png.bmp | Fast Corrections Degradtion Factor"},
        {"file by name", Row("MnuMTDistributionClick"), "DeleteImageFile hist_mt.png",
         "ShowFirstGraph hist_mt.png.bmp | Message Type Distribution"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        r.graphs = {"QV_FCDF_PRN120.png.bmp"};
        // Only the deletion after the first graph is shown leaves its entry.
        r.keptBy = [&c, &r](const QString &call, qsizetype index) {
            const bool atEnd = r.calls.indexOf(c.shown) >= 0 && r.calls.indexOf(c.shown) < index;
            return call == c.failing && atEnd ? QStringList{"img/x.png: Is a directory"} : QStringList{};
        };
        ExecuteRun(c.row, r);
        EXPECT_TRUE(r.calls.contains(c.shown));
        // A WARNING, not an ERROR, and the run still completes.
        EXPECT_EQ(r.status.last(4), (QStringList{"WARNING: cannot delete img/x.png: Is a directory", "",
                                                 "-------ANALYSIS COMPLETED ------", ""}));
        EXPECT_FALSE(r.status.join('\n').contains("ERROR"));
        EXPECT_FALSE(r.calls.contains("ReleaseViewerGraph"));
    }
}

TEST_F(RunRows, DistributionRunCropsBeforeTheViewerResetAndDeletesThePngLast)
{
    {
        SCOPED_TRACE("crop succeeds");
        Recorder r;
        r.checked["FittoWindowDist"] = true;
        ExecuteRun(Row("MnuMTDistributionClick"), r);
        const QStringList &c = r.calls;
        // Two entries after DownloadFailed, the error check coming between.
        EXPECT_EQ(c.mid(c.indexOf("DownloadFailed") + 2, 2),
                  (QStringList{"DeleteImageFile hist_mt.png", "DeleteImageFile hist_mt.png.bmp"}));
        EXPECT_TRUE(c.contains("RunModule QV_MT_Distrib"));
        // The crop comes right after the wait window is shown and before MakeMenuInvisible, the
        // start of the viewer's reset.
        const qsizetype crop = c.indexOf("CropGraph hist_mt.png.bmp 80,5,1,119 1201x900");
        EXPECT_EQ(crop, c.indexOf("ShowPleaseWait") + 1);
        EXPECT_EQ(c.indexOf("MakeMenuInvisible"), crop + 1);
        EXPECT_EQ(c.mid(crop + 2, 3), (QStringList{"ShowViewMenu MnuViews_Dist 1201x900", "StampNotice hist_mt.png.bmp",
                                                   "FreePleaseWait"}));
        EXPECT_FALSE(r.checked.value("FittoWindowDist"));
        // Searching from the crop skips the early deletion and finds the one right after the graph
        // is shown.
        EXPECT_EQ(c.indexOf("DeleteImageFile hist_mt.png", crop),
                  c.indexOf("ShowFirstGraph hist_mt.png.bmp | Message Type Distribution") + 1);
        EXPECT_TRUE(r.Checked().isEmpty());
        EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
    }
    {
        SCOPED_TRACE("crop fails");
        Recorder r;
        r.cropThrows = true;
        ExecuteRun(Row("MnuMTDistributionClick"), r);
        const QStringList &c = r.calls;
        const qsizetype crop = c.indexOf("CropGraph hist_mt.png.bmp 80,5,1,119 1201x900");
        // A failed crop never reaches MakeMenuInvisible; the wait window is freed four entries
        // after the crop.
        EXPECT_EQ(c.indexOf("FreePleaseWait"), crop + 4);
        EXPECT_FALSE(c.contains("MakeMenuInvisible"));
        EXPECT_EQ(r.status.last(4),
                  (QStringList{"Plotting Graphs... Please Wait.", "ERROR: cannot read hist_mt.png.bmp", "",
                               "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}));
    }
}

TEST_F(RunRows, FastCorrectionRunsWriteTheListAfterTheDownloadAndConvert)
{
    struct Case {
        const char *handler, *list, *module, *png, *shown;
        int column;
    };
    const Case cases[] = {
        {"BtnFCDFClick", "processFCDFlist", "FCDF", "QV_FCDF*.png",
         "ShowFirstGraph QV_FCDF_PRN120.png.bmp | Fast Corrections Degradtion Factor", 6},
        {"BtnTIMEOUTClick", "processTIMEOUTlist", "TIMEOUT", "QV_TIMEOUT*.png",
         "ShowFirstGraph QV_TIMEOUT_PRN120.png.bmp | Fast Corrections Timeout for PRN120", 11},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.handler);
        const QString m = QString("QV_") + k.module;
        Recorder r;
        // A folder of its own, so the list entry shows where the list is written.
        r.folder = "/work/now";
        // The plain .png has no .png.bmp suffix, so only two graphs are stamped and listed.
        r.graphs = {m + "_PRN120.png.bmp", m + "_PRN124.png.bmp", m + "_PRN124.png"};
        ExecuteRun(Row(k.handler), r);
        const QStringList &c = r.calls;
        const qsizetype list = c.indexOf("WriteProcessList " + QString(k.list) + " /work/now | process-interval=P");
        // Two entries after DownloadFailed, past the error check: the list is written after the
        // download is judged.
        EXPECT_EQ(list, c.indexOf("DownloadFailed") + 2);
        EXPECT_EQ(c.mid(list + 1, 4),
                  (QStringList{"DeleteImages " + m + "*.png", "DeleteImages " + m + "*.bmp",
                               "ProcessMessages", "Status Processing the Messages...."}));
        EXPECT_TRUE(c.contains("RunModule " + m));
        EXPECT_EQ(c.indexOf("ConvertImages"), c.indexOf("ShowPleaseWait") + 1);
        EXPECT_TRUE(c.contains("ShowViewMenu MnuViews_" + QString(k.module) + " 960x720"));
        EXPECT_EQ(c.filter("StampNotice"),
                  (QStringList{"StampNotice " + m + "_PRN120.png.bmp", "StampNotice " + m + "_PRN124.png.bmp"}));
        // The items are named by PRN and each row's own column, 6 or 11.
        EXPECT_EQ(r.Visible(), (QStringList{PrnItemName(120, k.column), PrnItemName(124, k.column)}));
        EXPECT_TRUE(r.Checked().isEmpty());
        EXPECT_EQ(c.indexOf("DeleteConvertedImages " + QString(k.png)), c.indexOf(k.shown) + 1);
        EXPECT_EQ(r.status.last(2).first(), "-------ANALYSIS COMPLETED ------");
    }
}

TEST_F(RunRows, FastCorrectionListFailureStopsTheRunBeforeItDeletesAnything)
{
    for (const char *handler : {"BtnFCDFClick", "BtnTIMEOUTClick"}) {
        SCOPED_TRACE(handler);
        Recorder r;
        r.listThrows = true;
        ExecuteRun(Row(handler), r);
        EXPECT_EQ(r.status, (QStringList{"ERROR: process.lst is read-only", "",
                                         "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}));
        EXPECT_TRUE(r.calls.filter("RunModule").isEmpty());
        EXPECT_TRUE(r.calls.filter("Delete").isEmpty());
    }
    {
        // A failed download stops before the list is written.
        SCOPED_TRACE("failed download writes no list");
        Recorder r;
        r.downloadFailed = true;
        ExecuteRun(Row("BtnFCDFClick"), r);
        EXPECT_TRUE(r.calls.filter("WriteProcessList").isEmpty());
        EXPECT_EQ(r.status, QStringList{"-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"});
    }
}

TEST(RunTable, EveryHandlerHasOneRowAndEveryRowItsNames)
{
    QSet<QString> handlers;
    // Each handler may appear once, and each row must name its button, menu item and program.
    for (const RunRow &row : RunTable()) {
        SCOPED_TRACE(row.handler.toStdString());
        EXPECT_FALSE(handlers.contains(row.handler));
        handlers.insert(row.handler);
        EXPECT_FALSE(row.button.isEmpty());
        EXPECT_FALSE(row.menuItem.isEmpty());
        EXPECT_FALSE(row.program.isEmpty());
        if (row.dialog) {
            EXPECT_TRUE(row.dialog->create && row.dialog->destroy);
        }
        if (row.processList) {
            EXPECT_TRUE(row.processList->hiddenList);
        }
    }
}

} // namespace
