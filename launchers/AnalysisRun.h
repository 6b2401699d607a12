#pragma once
// The analysis runs: every run is one row of a table walked by one engine. The engine
// knows the order of a run's steps; the row says what differs from run to run; the
// services do the work (the main window, the viewer and the child runner in the program,
// a recording stand-in in tests).
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace qv::runs {

// What a run needs done; one call per step of a run.
class RunServices {
public:
    virtual ~RunServices() = default;
    virtual void HideViewerMenus() = 0;
    virtual void SetErrorFlag(bool value) = 0;
    virtual bool ValidatePeriod() = 0;
    virtual void DeleteImages(const QString &pattern) = 0;
    virtual void WriteDownloadConfig() = 0;
    // Runs the download tool with the period argument of the selection.
    virtual void RunDownload() = 0;
    virtual bool DownloadFailed() = 0;
    virtual void AddStatus(const QString &line) = 0;
    // Runs a program of the working folder with its arguments.
    virtual void RunModule(const QString &program, const QStringList &arguments) = 0;
    virtual bool ErrorFound() = 0;
    virtual void ProcessMessages() = 0;
    virtual void ConvertImages() = 0;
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
};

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

struct RunRow {
    QString handler;      // the main window's handler name
    QString button;       // tool button bound to it
    QString menuItem;     // Analysis menu item bound to it
    QString program;      // module program in the working folder
    QStringList arguments;
    QStringList deletePatterns; // old graphs, wildcards in img
    bool guardedDelete = false; // failures of the deletions are ignored
    bool download = true;       // false: the messages of an earlier download are analysed
    bool converts = false;      // PNG graphs are converted to BMP, then the PNGs deleted
    QStringList pngPatterns;    // the PNGs deleted at the end of a converting run
    QString viewMenu;
    QSize graphBox;
    std::optional<PrnGraphs> prnGraphs;
    std::optional<AllPrnGraph> allPrn;
    QString caption;      // caption of the first graph
    QString tickItem;     // item ticked after the first graph, if any
};

// Item name of a satellite in a per-satellite column: N0011, N13811.
QString PrnItemName(int prn, int column);

// The rows of the runs this program offers.
const std::vector<RunRow> &RunTable();
const RunRow *FindRun(const QString &handler);

// Walks a run from the click to its last Status line.
void ExecuteRun(const RunRow &row, RunServices &services);

} // namespace qv::runs
