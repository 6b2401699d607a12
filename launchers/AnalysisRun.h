#pragma once
// The analysis runs: every run is one row of a table walked by one engine. The engine
// knows the order of a run's steps; the row says what differs from run to run; the
// services do the work (the main window, the viewer and the child runner in the program,
// a recording stand-in in tests).
//
// Adding a run
// ------------
// A family of runs keeps its rows in a function of its own, declared below and defined in
// the family's file (FixedGraphRunRows() in FixedGraphRuns.cpp, ...); RunTable() joins
// them. A new run is a new RunRow in its family's function: TMainFrm::BindAnalysisRuns
// binds the row's tool button and Analysis item to RunAnalysis(row.handler) by their
// object names, so nothing else needs registering. The named handler of the main window
// (BtnXPLClick, ...) only calls RunAnalysis with its own name.
//
// The steps of a run, with the row fields and hooks that shape each one:
//   1  HideViewerMenus, SetErrorFlag(false), ValidatePeriod.
//   2  dialog: remember the working folder, dialog.create (owner: the main window, into the
//      dialog's global), [step 3 when processList.at is BeforeDialogShown], dialog.prepare
//      (pre-fill, captions, notices), ShowModal; Cancel adds the cancel lines, deletes the
//      dialog (dialog.destroy) and ends the run. After OK the dialog stays alive.
//   3  processList at AfterDialogOk: the file goes to the remembered folder; with
//      processList.receiverCheck returning false the run ends with the cancel lines.
//   4  writeConfig (into context.workingFolder), then that folder is made current again.
//      Every end of a run that had a dialog leaves the remembered folder current.
//   5  WriteDownloadConfig, RunDownload (when download).
//   6  DownloadFailed ends the run with the ERROR FOUND line; so does ErrorFound (the
//      download's output reported an error).
//      processList at AfterDownload: the file goes to the current folder of the moment.
//   7  deletePatterns (DeleteImages, sparing sparedPatterns) and deleteFiles (by name),
//      guarded or not; converting runs pump once at the end of a guarded block. Then
//      afterDelete. Old graphs go only now, when the module is about to make new ones. An
//      entry that stays ends the run, guarded or not, with one "ERROR: cannot delete" line
//      for each, "Previous results NOT cleared: ..." and the ERROR FOUND line.
//   8  processingLine, "".
//   9  RunModule(program, arguments + moduleArguments).
//  10  ErrorFound ends the run with the ERROR FOUND line.
//  11  [pump when converting], "Plotting Graphs... Please Wait.", ShowPleaseWait,
//      [ConvertImages], crop, MakeMenuInvisible.
//  12  ShowViewMenu(viewMenu, graphBox), the per-satellite items reset.
//  13  fixedGraphs stamped; the per-satellite listing. setUpViewer replaces 12 and 13.
//  14  FreePleaseWait, then untickAfterWait.
//  15  ShowFirstGraph(first graph, caption), tickItems; the first of firstGraphChoices that
//      exists, with its caption and its item ticked; ReportNoResults when a run finds no
//      graph to show. showResults replaces 15.
//  16  converting runs: DeleteConvertedImages(pngPatterns, sparedPatterns), guarded (a PNG
//      goes only when its BMP copy exists); deleteFilesAtEnd by name, guarded. An entry
//      that stays gets a "WARNING: cannot delete" line; the run still completes.
//  17  "", "-------ANALYSIS COMPLETED ------", "". dialog.deleteAtEnd deletes the dialog.
// A run that ends before MakeMenuInvisible, by any stop or failure, ends with
// RestoreViewerMenus. A step that throws ends the run with its text as an "ERROR:" line, an
// empty line and the ERROR FOUND line (after MakeMenuInvisible the viewer then lets go of
// its graph); a failed conversion ends it with the ERROR FOUND line. The "Please Wait ..."
// window goes on every end.
#include <QMargins>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QWidget;
namespace qv {
class Form;
class ListBox;
} // namespace qv

namespace qv::runs {

// The crop of a module's graph, done in place: cut is what is dropped at each edge, the
// rest is stretched to size.
struct GraphCrop {
    QString fileName;
    QMargins cut;
    QSize size;
};

// What a run needs done; one call per step of a run.
class RunServices {
public:
    virtual ~RunServices() = default;
    virtual void HideViewerMenus() = 0;
    // Gives the viewer back what HideViewerMenus hid, each as it was before.
    virtual void RestoreViewerMenus() = 0;
    virtual void SetErrorFlag(bool value) = 0;
    virtual bool ValidatePeriod() = 0;
    // Deletes the entries of img matching the pattern, except those matching one of spared.
    // Returns one text per entry that could not be deleted, "img/<name>: <reason>" (so do
    // the other deletions). Throws qv::FolderListError when img is there and cannot be
    // listed (so does DeleteImageFile).
    virtual QStringList DeleteImages(const QString &pattern, const QStringList &spared) = 0;
    // Deletes one file of img by its name; a file that is not there is no failure.
    virtual QStringList DeleteImageFile(const QString &fileName) = 0;
    // Deletes the entries of img matching the pattern (and none of spared) that have their
    // converted copy ("<name>.bmp") beside them: an image the converter could not copy is kept.
    virtual QStringList DeleteConvertedImages(const QString &pattern, const QStringList &spared) = 0;
    virtual void WriteDownloadConfig() = 0;
    // Runs the download tool with the period argument of the selection.
    virtual void RunDownload() = 0;
    // True when the run must stop at the download (a tool that could not start or was ended
    // by a signal, a list that reports an error, no list). Says why in Status, ending with an
    // empty line; a missing or empty list also raises the error flag.
    virtual bool DownloadFailed() = 0;
    virtual void AddStatus(const QString &line) = 0;
    // Runs a program of the working folder with its arguments.
    virtual void RunModule(const QString &program, const QStringList &arguments) = 0;
    virtual bool ErrorFound() = 0;
    virtual void ProcessMessages() = 0;
    // Converts the module's PNG graphs; false when the converter failed as a whole (it could
    // not start, was ended by a signal or ended with a status other than 0 naming no image)
    // or could not convert a graph of img that matches own and none of spared; Status has
    // said which.
    virtual bool ConvertImages(const QStringList &own, const QStringList &spared) = 0;
    virtual void ShowPleaseWait() = 0;
    virtual void FreePleaseWait() = 0;
    virtual void MakeMenuInvisible() = 0;
    // Shows the View menu and sizes the picture and the scroll ranges to the graph box.
    virtual void ShowViewMenu(const QString &menu, QSize graphBox) = 0;
    virtual void SetItemVisible(const QString &item, bool visible) = 0;
    virtual void SetItemChecked(const QString &item, bool checked) = 0;
    // Whether the graph file exists in the image folder, tested now.
    virtual bool GraphExists(const QString &fileName) = 0;
    virtual void StampNotice(const QString &fileName) = 0;
    virtual void ShowFirstGraph(const QString &fileName, const QString &caption) = 0;
    // A run that has no graph to show says so in Status, and the viewer lets go of the graph
    // of the analysis shown before (ReleaseViewerGraph).
    virtual void ReportNoResults() = 0;
    // The viewer shows no graph: its picture released, its caption naming the run's analysis.
    virtual void ReleaseViewerGraph() = 0;
    // Crops the graph through the work images; throws when it cannot. Any step may throw a
    // std::exception whose text says what failed: the run then ends with that text as an
    // "ERROR:" line and the ERROR FOUND line.
    virtual void CropGraph(const GraphCrop &crop) = 0;

    // The run's working folder: the current directory, and making a folder current again.
    virtual QString CurrentFolder() = 0;
    virtual void SetCurrentFolder(const QString &folder) = 0;
    // The owner of a run's option dialog (the main window).
    virtual QWidget *DialogOwner() = 0;
    // Shows a dialog modally; returns its modal result.
    virtual int ShowModal(qv::Form &dialog) = 0;
    // The period line of process.lst: the period the run analyses, taken once per run.
    virtual QString ProcessPeriodLine() = 0;
    // Writes the lines to folder/process.lst through the run's hidden list; throws when
    // the file cannot be written.
    virtual void WriteProcessList(qv::ListBox &hidden, const QString &folder, const QStringList &lines) = 0;
};

struct RunRow;

// What a row's hooks get: the services, the row, the working folder (the current folder
// once the period is checked, remembered before any dialog is created) and the run's
// option dialog, once created.
struct RunContext {
    RunServices &services;
    const RunRow &row;
    QString workingFolder;
    qv::Form *dialog = nullptr;
};
using RunHook = std::function<void(RunContext &)>;

// The per-satellite graphs of a run: file "<prefix><ppp><suffix>" is tested; when it
// exists, it and "<prefix><ppp><secondSuffix>" (if any, untested) are stamped and the
// items N<ppp><k> of every column k are shown.
struct PrnGraphs {
    QString prefix;
    QString suffix;
    QString secondSuffix;
    std::vector<int> columns;
};

// A graph of all satellites together with its item (the monitoring run).
struct AllPrnGraph {
    QString fileName;
    QString item;
};

// A graph that a run may show first, the caption it is shown under and its viewer item.
struct GraphChoice {
    QString fileName;
    QString caption;
    QString item;
};

// The option dialog of step 2.
struct OptionDialog {
    // Creates a new dialog owned by owner and points the dialog's global form variable at it.
    std::function<qv::Form *(QWidget *owner)> create;
    // Deletes the dialog of the global and clears the global.
    std::function<void()> destroy;
    // Before the dialog is shown: pre-fill, caption, enabling rules, notices.
    RunHook prepare;
    // The dialog is deleted when the run has completed (not when it stops earlier).
    bool deleteAtEnd = false;
};

// Makes the create/destroy pair of a dialog class kept in its global form variable.
template <class Dialog> OptionDialog DialogIn(Dialog *&global)
{
    OptionDialog d;
    d.create = [&global](QWidget *owner) -> qv::Form * {
        global = new Dialog(owner);
        return global;
    };
    d.destroy = [&global] {
        delete global;
        global = nullptr;
    };
    return d;
}

// Where step 3 writes process.lst.
enum class ProcessListAt {
    BeforeDialogShown, // right after the dialog is created, before it is prepared and shown
    AfterDialogOk,     // after OK, before the configuration file
    AfterDownload,     // after a successful download, before the module (no dialog)
};

struct ProcessListStep {
    ProcessListAt at = ProcessListAt::AfterDownload;
    // The invisible list box of the run's form that carries the lines.
    std::function<qv::ListBox &(RunContext &)> hiddenList;
    // The second line (the receiver file), for the runs that have one.
    std::function<QString(RunContext &)> receiverLine;
    // False ends the run as cancelled before anything is written.
    std::function<bool(RunContext &)> receiverCheck;
};

struct RunRow {
    QString handler;  // the main window's handler name
    QString button;   // tool button bound to it
    QString menuItem; // Analysis menu item bound to it

    std::optional<OptionDialog> dialog;
    std::optional<ProcessListStep> processList;
    RunHook writeConfig; // the module configuration file, into context.workingFolder

    QStringList deletePatterns; // old graphs, wildcards in img
    QStringList sparedPatterns; // graphs of another run that deletePatterns and pngPatterns also match
    QStringList deleteFiles;    // old graphs, by name in img
    bool guardedDelete = false; // exceptions of the deletions are ignored
    RunHook afterDelete;

    bool download = true; // false: the messages of an earlier download are analysed
    QString processingLine = QStringLiteral("Processing the Messages....");
    QString program; // module program in the working folder
    QStringList arguments;
    std::function<QStringList(RunContext &)> moduleArguments; // appended to arguments

    bool converts = false; // PNG graphs are converted to BMP, then the PNGs deleted
    std::optional<GraphCrop> crop;
    QString viewMenu;
    QSize graphBox;
    QStringList fixedGraphs; // stamped in order, without an existence test
    std::optional<PrnGraphs> prnGraphs;
    std::optional<AllPrnGraph> allPrn;
    RunHook setUpViewer; // replaces the View menu set-up, the listing and the stamps
    QString untickAfterWait;

    QString firstGraph;          // shown without a search; else the all-PRN graph or the search
    // The first of them that exists is shown and its item ticked (in place of tickItems).
    std::vector<GraphChoice> firstGraphChoices;
    QString caption;             // caption of the first graph
    bool captionAddsPrn = false; // the caption is followed by the PRN of the graph shown
    QStringList tickItems;       // ticked after the first graph
    RunHook showResults;         // replaces the first graph and the ticks

    QStringList pngPatterns;      // converted PNGs deleted at the end
    QStringList deleteFilesAtEnd; // files deleted by name at the end, guarded
};

// Item name of a satellite in a per-satellite column: N0011, N13811.
QString PrnItemName(int prn, int column);

// The rows of each family of runs, each defined in the family's own file.
std::vector<RunRow> PrnGraphRunRows();
std::vector<RunRow> FixedGraphRunRows();
std::vector<RunRow> FastCorrectionRunRows();
std::vector<RunRow> CorrectionErrorRunRows();
std::vector<RunRow> ProtectionLevelRunRows();
std::vector<RunRow> IgpRunRows();

// The rows of the runs this program offers.
const std::vector<RunRow> &RunTable();
const RunRow *FindRun(const QString &handler);

// Walks a run from the click to its last Status line.
void ExecuteRun(const RunRow &row, RunServices &services);

} // namespace qv::runs
