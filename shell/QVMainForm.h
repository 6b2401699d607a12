#pragma once
// The main window: tool bar and menus that start the analyses, the period and GEO PRN
// selection every analysis reads, and the Status memo every step of a run writes to.
#include "platform/core/Process.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"
#include "platform/gui/Memo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <array>
#include <utility>
#include <vector>

class TThreadConsole;
namespace qv {
class MenuItem;
}

class TMainFrm : public qv::Form {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget *owner);
    ~TMainFrm() override;

    // ---- Controls (children of the form, owned by it) ----
    qv::ToolBar *ToolBar1;
    qv::SpeedButton *BtnMTDistrib;
    qv::SpeedButton *BtnMTRefresh;
    qv::SpeedButton *BtnMsgGaps;
    qv::SpeedButton *BtnIGPs;
    qv::SpeedButton *BtnUDRE;
    qv::SpeedButton *BtnMonitor;
    qv::SpeedButton *BtnLTC;
    qv::SpeedButton *BtnFCDF;
    qv::SpeedButton *BtnTIMEOUT;
    qv::SpeedButton *BtnIONO;
    qv::SpeedButton *BtnTROPO;
    qv::SpeedButton *BtnVARS;
    qv::SpeedButton *BtnTCOR;
    qv::SpeedButton *BtnXPL;
    qv::SpeedButton *BtnSI;
    qv::SpeedButton *BtnXPLMAP;
    qv::SpeedButton *BtnViewer;
    qv::SpeedButton *BtnQuit;

    // Period selection.
    qv::GroupBox *GroupBox1;
    qv::RadioButton *Last;
    qv::ComboBox *Nh;
    qv::Label *Label3; // "hours"
    qv::RadioButton *LastDay;
    qv::RadioButton *Period;
    qv::Label *Label4; // "From"
    qv::ComboBox *D0;
    qv::ComboBox *Y0;
    qv::ComboBox *HH0;
    qv::Label *Label5; // "Day"
    qv::Label *Label6; // "Year"
    qv::Label *Label7; // "Hour"
    qv::Label *Label8; // "To"
    qv::ComboBox *D1;
    qv::ComboBox *Y1;
    qv::ComboBox *HH1;
    qv::Label *Label9;  // "Day"
    qv::Label *Label10; // "Year"
    qv::Label *Label11; // "Hour"
    qv::Bevel *Bevel1;
    qv::Bevel *Bevel2;
    qv::ImageBox *Image1;
    qv::ImageBox *Image2;

    // GEO PRN selection.
    qv::GroupBox *GroupBox2;
    qv::Label *Label1;
    qv::ComboBox *PRNComboBox;
    qv::ListBox *SelectedPRN; // hidden: a string list for the download step

    qv::Label *Label2;
    qv::Memo *Status;
    qv::StatusBar *StatusBar2;

    // Menus.
    QMenuBar *MainMenu;
    QMenu *MnuFile;
    QAction *ClearallPreviousResults1;
    QAction *MnuExit;
    QMenu *MnuAnalysis;
    QAction *MnuMTDistribution;
    QAction *MTRefreshRate1;
    QAction *MTGaps1;
    QAction *IONOAnalysis1;
    QAction *UDREandFCAnalysis1;
    QAction *SatelliteMonitoringStatus1;
    QAction *LongTermCorrectionAnalysis1;
    QAction *FastCorrectionDegradationFactorAnalysis1;
    QAction *FastCorrectionTimeoutAnalysis1;
    QAction *IonosphericErrorCorrectionAnalysis1;
    QAction *TroposphericErrorCorrectionAnalysis1;
    QAction *ResidualErrorCorrectionAnalysis1;
    QAction *TotalErrorCorrectionAnalysis1;
    QAction *XPLAnalysis1;
    QAction *SafetyIndexAnalysis1;
    QAction *XPLMapAnalysis1;
    QMenu *MnuHelp;
    QAction *UserManual1;
    QAction *QuorvelBrochure1;
    QAction *N3;
    QAction *HalcyraforProfessionals1;
    QAction *HalcyraRealTimePerformanceMonitoring1;
    QAction *GotoTarsel1;
    QAction *N2;
    QAction *Disclaimer1;
    QAction *N1;
    QAction *QuorvelOnline1;
    QAction *ContactQuorvelTeam1;
    QAction *MnuAbout;

    // ---- Main window ----
    void FormShow(QObject *sender);
    // Saves the period selection and lets the window close, which ends the program once
    // control is back in the message loop. A run under way ends with it: see Closing.
    void FormCloseQuery(QObject *sender, bool &canClose);
    // The window has been asked to close (and has closed). A run under way then ends its
    // child with the processes it started, and stops without showing or doing anything more.
    bool Closing() const { return closing_; }
    // Leaves the run under way silently (qv::Abort) once the window has been asked to close.
    void AbortRunIfClosing() const;
    void BtnQuitClick(QObject *sender);
    void BtnViewerClick(QObject *sender);

    // ---- Period selection and settings file ----
    void LastClick(QObject *sender);
    void LastDayClick(QObject *sender);
    void PeriodClick(QObject *sender);
    // True when the selection may be used; a bad one shows the message box first.
    bool ValidatePeriod();
    static bool IsInteger(const QString &text);
    void SaveSettings();
    void LoadSettings();

    // ---- Run error flag ----
    void SetErrorFlag(bool value);
    bool ErrorFound() const;

    // ---- Child runner and download step (runner developer) ----
    // Whether a child's exit status tells that it failed (a module's does; the download tool
    // and the converter are judged otherwise).
    enum class ExitStatus { Judged, Ignored };
    // Runs program (a full path) with its arguments as a hidden child, its output going to
    // Status as it arrives, with the run controls disabled until it has ended. A process the
    // child started and left holding the output is left running, what it writes no longer
    // shown, and one line in Status says so (OutputLeftHeldLine); the child's own end
    // decides. A child that could not start, ended by a signal or (Judged) with a status
    // other than 0 is said in Status, raises the error flag and gives false. A close of the
    // window ends the child and the processes it started, and the run with them
    // (AbortRunIfClosing); once closing, no child is started.
    bool RunChild(const QString &program, const QStringList &arguments = {},
                  ExitStatus exitStatus = ExitStatus::Judged);
    // Adds line to Status; while a child's output comes, once that has ended, so that the
    // line never breaks into the output.
    void SayBetweenChildOutputs(const QString &line);
    // The controls that start a run; nested calls pair up, the outermost pair counts.
    void DisableControls();
    void EnableControls();
    // Writes Tarsel_download.cfg: server address, GEO PRN, "0". Throws when it cannot.
    void WriteDownloadConfig();
    // The download tool's period argument from the period selection, fields as typed.
    QString BuildPeriodArgument();
    // Removes the earlier downloaded.lst and runs the download tool of the working folder
    // with the period argument. False when the tool could not start or ended by a signal.
    bool RunDownload();
    // True when the run must stop: "ERROR:" in the first line of downloaded.lst (which is
    // then added to Status, followed by an empty line), or no list, or an empty one (which
    // is said in Status, unless the download has already reported an error, and raises the
    // run's error flag).
    bool DownloadFailed();
    // ---- end of child runner and download step ----

    // ---- Result steps and viewer reset (viewer developer) ----
    // A run's first step: hides the viewer's File menu, its first six View menus and sliders,
    // remembering whether each was shown.
    void HideViewerMenus();
    // The end of a run that stops before its results: the viewer gets back what the run's
    // HideViewerMenus hid, each as it was; picture, caption and the rest stay as they are.
    // Does nothing once MakeMenuInvisible has run.
    void RestoreViewerMenus();
    // Resets the viewer before a run shows its results: File menu shown, all View menus
    // hidden and unfitted (toggles unticked, the picture no longer stretched), scrolled to
    // the origin, 800 x 600 in the normal state.
    void MakeMenuInvisible();
    // Deletes every entry of img matching the wildcard and none of spared, whatever bytes
    // its name holds, and the temporary files that writes of such names left behind when
    // stopped midway. Entries that cannot go stay and are returned, one text each:
    // "img/<name>: <reason>". The viewer stops offering the graphs deleted (GraphsDeleted).
    QStringList DeleteImages(const QString &pattern, const QStringList &spared = {});
    // Deletes one file of img by its name, and the temporary files that writes of it left
    // behind. As DeleteImages; a file that is not there is no failure.
    QStringList DeleteImageFile(const QString &fileName);
    // Runs img/Pixmorph with img as the current directory; without img nothing runs. False,
    // said in Status, when the converter could not start, ended by a signal, could not
    // convert an image of img matching own and none of spared (the run's own graphs, named
    // in one line), or ended with a status other than 0 without naming any image. Images of
    // other analyses that it could not convert are named in its output only.
    bool ConvertImages(const QStringList &own, const QStringList &spared);
    // Writes the notice onto the graph img/fileName. A missing file is left alone; one that
    // cannot be read or written stays as it was and throws, naming it.
    void StampNotice(const QString &fileName);
    // Loads img/fileName into the viewer, sets its caption, shows it and says so in Status;
    // without the file, reports that no results are plotted (ReportNoResults). A file that
    // cannot be loaded throws, naming it, and changes nothing.
    void ShowFirstGraph(const QString &fileName, const QString &caption);
    // A run without a graph to show: the viewer lets go of its graph (ReleaseViewerGraph) and
    // Status says that no results are plotted.
    void ReportNoResults();
    // The viewer shows no graph of an earlier analysis: no picture, and the caption names
    // the analysis of the run under way (RunName), or nothing outside a run.
    void ReleaseViewerGraph();
    void ClearallPreviousResults1Click(QObject *sender);
    // ---- end of result steps ----

    // ---- Help menu ----
    // The documents are opened from the current directory, the other targets are built
    // from the installation's settings; all go to the desktop's "open" action.
    void UserManual1Click(QObject *sender);
    void QuorvelBrochure1Click(QObject *sender);
    void HalcyraforProfessionals1Click(QObject *sender);
    void HalcyraRealTimePerformanceMonitoring1Click(QObject *sender);
    void GotoTarsel1Click(QObject *sender);
    void Disclaimer1Click(QObject *sender);
    void QuorvelOnline1Click(QObject *sender);
    void ContactQuorvelTeam1Click(QObject *sender);
    void MnuAboutClick(QObject *sender);
    // ---- end of Help menu ----

    // ---- Analysis runs ----
    // Each run is the OnClick of its tool button and the handler of its Analysis item;
    // BindAnalysisRuns binds every row of the run table by the names of both.
    void MnuMTDistributionClick(QObject *sender);
    void BtnMTRefreshClick(QObject *sender);
    void BtnMsgGapsClick(QObject *sender);
    void BtnIGPsClick(QObject *sender);
    void BtnUDREClick(QObject *sender);
    void BtnMonitorClick(QObject *sender);
    void BtnLTCClick(QObject *sender);
    void BtnFCDFClick(QObject *sender);
    void BtnTIMEOUTClick(QObject *sender);
    void BtnIONOClick(QObject *sender);
    void BtnTROPOClick(QObject *sender);
    void BtnVARSClick(QObject *sender);
    void BtnTCORClick(QObject *sender);
    void BtnXPLClick(QObject *sender);
    void BtnSIClick(QObject *sender);
    void BtnXPLMAPClick(QObject *sender);
    // Walks the run of the analysis whose handler has that name; does nothing while a run is
    // under way.
    void RunAnalysis(const QString &handler);
    // From a run's click to its last line.
    bool RunUnderWay() const { return controlsDisabled_ > 0; }
    // The name of the analysis of the run under way, as its Analysis menu item reads without
    // the accelerator mark and the closing dots ("Long Term Correction Analysis"); empty
    // between runs.
    QString RunName;
    // ---- end of analysis runs ----

    // ---- Run state shared with the runs and the viewer ----
    TThreadConsole *Console = nullptr;
    bool ErrorFlag = false;
    // Names of the 1-sigma IGP graphs of the last IGP run in slots 1 to SigmaCount
    // (SigmaTimeCount); slot 0 is never used, so at most 239 names are kept.
    std::array<QString, 240> SigmaFiles;
    std::array<QString, 240> SigmaTimeFiles;
    int SigmaCount = 0;
    int SigmaTimeCount = 0;
    int IGPFrameCount = 0;

private:
    void BuildToolBar();
    void BuildPeriodGroup();
    void BuildPrnGroup();
    void BuildMenus();
    void BindHelpMenu();
    void RestoreGeoPrn();
    void BindAnalysisRuns();
    // DownloadFailed without a list to judge.
    bool NoDownloadList();
    // Enables the period fields of the mode whose radio button is checked.
    void EnablePeriodFields(bool nh, bool fromTo);
    // frmwrk.cnf in the folder the program started in.
    QString SettingsPath() const;

    QString startFolder_;
    // What the last HideViewerMenus hid, each with whether it was shown before.
    std::vector<std::pair<qv::MenuItem *, bool>> hiddenViewerMenus_;
    std::vector<std::pair<QWidget *, bool>> hiddenViewerControls_;
    // Notes the graphs a run has deleted, and hides the viewer's items of them at once.
    void GraphsDeleted(const QSet<QString> &deleted);
    // The graphs the run under way has deleted, until it shows new ones.
    QSet<QString> runDeleted_;
    bool closing_ = false;
    int controlsDisabled_ = 0;
    // How the last child that RunChild ran ended.
    qv::ChildEnd lastChildEnd_;
    // Lines said while a child's output came, shown when it has ended.
    QStringList heldLines_;
    void ShowHeldLines();
};

extern TMainFrm *MainFrm;
