#include "launchers/AnalysisRun.h"

#include "platform/core/FileNames.h"
#include "platform/gui/Guard.h"
#include "platform/gui/UserInterface.h"
#include "viewer/FormViewer.h"

namespace qv::runs {

QString PrnItemName(int prn, int column) { return QStringLiteral("N%1%2").arg(PrnText(prn)).arg(column); }

const std::vector<RunRow> &RunTable()
{
    static const std::vector<RunRow> table = [] {
        std::vector<RunRow> t;
        // In the order of the tool bar and the Analysis menu.
        for (auto rows : {FixedGraphRunRows, IgpRunRows, PrnGraphRunRows, FastCorrectionRunRows,
                          CorrectionErrorRunRows, ProtectionLevelRunRows})
            for (RunRow &row : rows())
                t.push_back(std::move(row));
        return t;
    }();
    return table;
}

const RunRow *FindRun(const QString &handler)
{
    for (const RunRow &row : RunTable())
        if (row.handler == handler)
            return &row;
    return nullptr;
}

namespace {

void AddLines(RunServices &s, std::initializer_list<QString> lines)
{
    for (const QString &line : lines)
        s.AddStatus(line);
}

void Cancelled(RunServices &s) { AddLines(s, {QString(), QStringLiteral("------- PROCESS CANCELLED ------"), QString()}); }

void NotCompleted(RunServices &s) { s.AddStatus(QStringLiteral("-------ERROR FOUND: ANALYSIS NOT COMPLETED ------")); }

// Runs body, swallowing every failure when guarded. The silent exception is no failure:
// it ends the run.
template <class F> void Step(bool guarded, F &&body)
{
    if (!guarded) {
        body();
        return;
    }
    try {
        body();
    } catch (const qv::AbortError &) {
        throw;
    } catch (...) {
    }
}

// Resets the run's own items before the listing: unticked, then hidden. A graph of all
// satellites keeps its tick while hidden.
void ResetItems(const RunRow &row, RunServices &s)
{
    if (row.allPrn)
        s.SetItemChecked(row.allPrn->item, true);
    if (!row.prnGraphs)
        return;
    for (int column : row.prnGraphs->columns)
        for (int prn : ViewerPrnList())
            s.SetItemChecked(PrnItemName(prn, column), false);
    if (row.allPrn)
        s.SetItemVisible(row.allPrn->item, false);
    for (int column : row.prnGraphs->columns)
        for (int prn : ViewerPrnList())
            s.SetItemVisible(PrnItemName(prn, column), false);
}

// Stamps every graph of the run and shows the items of those found.
void ListGraphs(const RunRow &row, RunServices &s)
{
    for (const QString &graph : row.fixedGraphs)
        s.StampNotice(graph);
    if (row.allPrn && s.GraphExists(row.allPrn->fileName)) {
        s.StampNotice(row.allPrn->fileName);
        s.SetItemVisible(row.allPrn->item, true);
    }
    if (!row.prnGraphs)
        return;
    const PrnGraphs &g = *row.prnGraphs;
    for (int prn : ViewerPrnList()) {
        const QString ppp = PrnText(prn);
        if (!s.GraphExists(g.prefix + ppp + g.suffix))
            continue;
        s.StampNotice(g.prefix + ppp + g.suffix);
        if (!g.secondSuffix.isEmpty())
            s.StampNotice(g.prefix + ppp + g.secondSuffix);
        for (int column : g.columns)
            s.SetItemVisible(PrnItemName(prn, column), true);
    }
}

struct FirstGraph {
    QString fileName;
    QString caption;
    QStringList ticks;
};

// The first graph: a fixed one, the first existing of the choices, or the lowest satellite
// 1 to the highest the viewer offers whose graph exists.
std::optional<FirstGraph> FindFirstGraph(const RunRow &row, RunServices &s)
{
    if (!row.firstGraph.isEmpty())
        return FirstGraph{row.firstGraph, row.caption, row.tickItems};
    for (const GraphChoice &choice : row.firstGraphChoices)
        if (s.GraphExists(choice.fileName))
            return FirstGraph{choice.fileName, choice.caption, {choice.item}};
    if (row.allPrn)
        return FirstGraph{row.allPrn->fileName, row.caption, row.tickItems};
    if (row.prnGraphs) {
        for (int prn = 1; prn <= kHighestViewerPrn; ++prn) {
            const QString name = row.prnGraphs->prefix + PrnText(prn) + row.prnGraphs->suffix;
            if (s.GraphExists(name))
                return FirstGraph{name, row.captionAddsPrn ? row.caption + PrnText(prn) : row.caption,
                                  row.tickItems};
        }
    }
    return std::nullopt;
}

// Step 3: the period line (and the receiver line) through the run's hidden list. False
// when the receiver check ends the run.
bool WriteProcessList(RunContext &c)
{
    const ProcessListStep &p = *c.row.processList;
    RunServices &s = c.services;
    QStringList lines{s.ProcessPeriodLine()};
    if (p.receiverLine)
        lines << p.receiverLine(c);
    if (p.receiverCheck && !p.receiverCheck(c)) {
        Cancelled(s);
        return false;
    }
    // Runs with a dialog write where they started; the others where they are now. A file
    // that cannot be written ends the run: the module would read an older period's.
    const QString folder = c.row.dialog ? c.workingFolder : s.CurrentFolder();
    s.WriteProcessList(p.hiddenList(c), folder, lines);
    return true;
}

bool WritesProcessListAt(const RunRow &row, ProcessListAt at) { return row.processList && row.processList->at == at; }

// Steps 2 to 4. False when the run ends here.
bool DialogSteps(RunContext &c)
{
    const RunRow &row = c.row;
    RunServices &s = c.services;
    if (row.dialog) {
        c.dialog = row.dialog->create(s.DialogOwner());
        if (WritesProcessListAt(row, ProcessListAt::BeforeDialogShown))
            WriteProcessList(c);
        if (row.dialog->prepare)
            row.dialog->prepare(c);
        if (s.ShowModal(*c.dialog) == qv::mrCancel) {
            Cancelled(s);
            row.dialog->destroy();
            c.dialog = nullptr;
            return false;
        }
    }
    if (WritesProcessListAt(row, ProcessListAt::AfterDialogOk) && !WriteProcessList(c))
        return false;
    if (row.writeConfig)
        row.writeConfig(c);
    return true;
}

// Makes the remembered working folder current again when a run with a dialog ends, on
// every path: a file browser of the dialog may have moved the current directory.
struct BackToWorkingFolder {
    RunContext &c;
    ~BackToWorkingFolder()
    {
        if (c.row.dialog)
            c.services.SetCurrentFolder(c.workingFolder);
    }
};

// What every end of a run leaves, whatever ended it: no "Please Wait ..." window, and a
// viewer that gets back what step 1 hid when the run stops before its results, so that
// the graph on show stays usable.
struct RunEnd {
    RunServices &s;
    bool pleaseWaitShown = false;
    bool resultsReached = false;

    void FreePleaseWait()
    {
        if (!pleaseWaitShown)
            return;
        pleaseWaitShown = false;
        s.FreePleaseWait();
    }
    ~RunEnd()
    {
        try {
            FreePleaseWait();
            if (!resultsReached)
                s.RestoreViewerMenus();
        } catch (...) {
        }
    }
};

// A step that failed: its reason, then the run ends as every failed run does. Past the
// viewer's reset the viewer shows no graph of an earlier run under this run's menu.
void Failed(RunServices &s, const QString &reason, bool resultsReached)
{
    try {
        s.AddStatus(QStringLiteral("ERROR: ") + reason);
        s.AddStatus(QString());
        NotCompleted(s);
        if (resultsReached)
            s.ReleaseViewerGraph();
    } catch (...) {
    }
}

// The steps of a run from the period check to its last line. Failures that throw are left
// to ExecuteRun.
void RunSteps(RunContext &c, RunEnd &end)
{
    const RunRow &row = c.row;
    RunServices &s = c.services;

    // Step 1: reset the viewer's menus, clear the error flag, check the period.
    s.HideViewerMenus();
    s.SetErrorFlag(false);
    if (!s.ValidatePeriod())
        return;

    // Steps 2 to 4: the option dialog, process.lst and the configuration file.
    c.workingFolder = s.CurrentFolder();
    {
        BackToWorkingFolder back{c};
        if (!DialogSteps(c))
            return;
    }

    // Steps 5 and 6: download the messages of the period.
    s.WriteDownloadConfig();
    if (row.download)
        s.RunDownload();
    if (s.DownloadFailed()) {
        // Whatever the reason (a list that reports an error, no list to judge, a tool that
        // could not start or crashed), the run ends as a module's error ends it.
        NotCompleted(s);
        return;
    }
    // A download whose output reported an error has failed too, even with a list: the run
    // could only end NOT COMPLETED, so it ends before it deletes any graph.
    if (s.ErrorFound()) {
        NotCompleted(s);
        return;
    }
    if (WritesProcessListAt(row, ProcessListAt::AfterDownload))
        WriteProcessList(c);

    // Step 7: the graphs of the previous run of this analysis, only now that the module is
    // about to make new ones: a run that stops earlier keeps them.
    // An image folder that cannot be listed is no failure the guard may swallow: the old
    // graphs would stay to pass for this run's.
    // Nor is an old graph that stays (a folder in its name's place, an img that cannot be
    // written): the module's new graphs would mix with it.
    QString unlisted;
    QStringList kept;
    Step(row.guardedDelete, [&] {
        try {
            for (const QString &pattern : row.deletePatterns)
                kept += s.DeleteImages(pattern, row.sparedPatterns);
            for (const QString &file : row.deleteFiles)
                kept += s.DeleteImageFile(file);
        } catch (const qv::FolderListError &e) {
            unlisted = QString::fromLocal8Bit(e.what());
            return;
        }
        if (row.guardedDelete && row.converts)
            s.ProcessMessages();
    });
    if (!unlisted.isEmpty()) {
        AddLines(s, {QStringLiteral("ERROR: ") + unlisted, QStringLiteral("Previous results NOT cleared"), QString()});
        NotCompleted(s);
        return;
    }
    if (!kept.isEmpty()) {
        for (const QString &entry : kept)
            s.AddStatus(QStringLiteral("ERROR: cannot delete ") + entry);
        AddLines(s, {QStringLiteral("Previous results NOT cleared: %1 file(s) of img could not be deleted").arg(kept.size()),
                     QString()});
        NotCompleted(s);
        return;
    }
    if (row.afterDelete)
        row.afterDelete(c);

    // Steps 8 to 10: the module.
    s.AddStatus(row.processingLine);
    s.AddStatus(QString());
    QStringList arguments = row.arguments;
    if (row.moduleArguments)
        arguments << row.moduleArguments(c);
    s.RunModule(row.program, arguments);
    if (s.ErrorFound()) {
        NotCompleted(s);
        return;
    }

    // Step 11: wait window, conversion and viewer reset.
    if (row.converts)
        s.ProcessMessages();
    s.AddStatus(QStringLiteral("Plotting Graphs... Please Wait."));
    end.pleaseWaitShown = true;
    s.ShowPleaseWait();
    if (row.converts && !s.ConvertImages(row.pngPatterns, row.sparedPatterns)) {
        NotCompleted(s);
        return;
    }
    if (row.crop)
        s.CropGraph(*row.crop);
    end.resultsReached = true;
    s.MakeMenuInvisible();

    // Steps 12 and 13: the run's View menu and graph box, its own items reset, then the
    // graphs stamped and listed.
    if (row.setUpViewer) {
        row.setUpViewer(c);
    } else {
        s.ShowViewMenu(row.viewMenu, row.graphBox);
        ResetItems(row, s);
        ListGraphs(row, s);
    }

    // Step 14.
    end.FreePleaseWait();
    if (!row.untickAfterWait.isEmpty())
        s.SetItemChecked(row.untickAfterWait, false);

    // Step 15: the first graph and the default items.
    if (row.showResults) {
        row.showResults(c);
    } else {
        const std::optional<FirstGraph> first = FindFirstGraph(row, s);
        if (first)
            s.ShowFirstGraph(first->fileName, first->caption);
        else
            s.ReportNoResults();
        for (const QString &item : first ? first->ticks : row.tickItems)
            s.SetItemChecked(item, true);
    }

    // Step 16: the converted PNGs, and files left by the module. The graphs shown are
    // whole: a file that stays fails none of them, and is only named. The next run of the
    // analysis deletes it before its module, or stops there.
    QStringList left;
    Step(true, [&] {
        for (const QString &pattern : row.pngPatterns)
            left += s.DeleteConvertedImages(pattern, row.sparedPatterns);
    });
    Step(true, [&] {
        for (const QString &file : row.deleteFilesAtEnd)
            left += s.DeleteImageFile(file);
    });
    for (const QString &entry : left)
        s.AddStatus(QStringLiteral("WARNING: cannot delete ") + entry);

    // Step 17.
    AddLines(s, {QString(), QStringLiteral("-------ANALYSIS COMPLETED ------"), QString()});
    if (row.dialog && row.dialog->deleteAtEnd)
        row.dialog->destroy();
}

} // namespace

void ExecuteRun(const RunRow &row, RunServices &s)
{
    RunContext c{s, row, {}, nullptr};
    RunEnd end{s};
    try {
        RunSteps(c, end);
    } catch (const qv::AbortError &) {
        // The program is ending: nothing more is said or shown.
        throw;
    } catch (const std::exception &e) {
        Failed(s, QString::fromLocal8Bit(e.what()), end.resultsReached);
    } catch (...) {
        Failed(s, QStringLiteral("unexpected failure"), end.resultsReached);
    }
}

} // namespace qv::runs
