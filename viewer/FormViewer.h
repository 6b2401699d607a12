#pragma once
// The graph viewer: one window that shows one graph image of the image folder at a time.
// The analysis runs prepare it (which View menu and items are shown, the picture size and
// the scroll ranges); the user then browses the run's graphs through its View menu, fits
// them to the window, saves them as JPEG and prints them.
#include "platform/gui/Form.h"
#include "platform/gui/Menu.h"
#include "viewer/ViewerControls.h"

#include <QSet>
#include <QSize>
#include <array>
#include <memory>
#include <utility>
#include <vector>

class QPrinter;

// The PRNs of every per-satellite submenu, in menu order: 1 to 37, 38 to 61, 120 to 158
// (every SBAS PRN a mask can hold).
inline constexpr int kHighestViewerPrn = 158;
inline constexpr int kViewerPrnCount = 61 + kHighestViewerPrn - 119;
const std::array<int, kViewerPrnCount> &ViewerPrnList();
// "001" for 1.
QString PrnText(int prn);
// The image folder, img below the current directory, taken now, and the path of a file of it.
QString ImageFolder();
QString ImagePath(const QString &fileName);
// The printed size of a graph on a page of the given size in device pixels: the whole page
// width on a portrait page, the whole page height otherwise, keeping the graph's aspect.
QSize PrintTargetSize(QSize graph, QSize page);

class TFrmViewer : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmViewer(QWidget *owner);
    ~TFrmViewer() override;

    // The per-satellite kinds, numbered 1 to 11 as the last digits of the items' names.
    static constexpr int kPrnKinds = 11;

    // One View menu: its fit toggle, the picture size while not fitted, and the size a
    // resize restores (empty for the menus that resizing leaves alone).
    struct ViewMenu {
        qv::MenuItem *menu;
        qv::MenuItem *fit;
        QSize box;
        QSize resizeBox;
    };
    // The sixteen View menus in menu order: Dist, Refresh, Gap, IGP, UDRE, Monitor, LTC,
    // FCDF, XPL, IONO, TROPO, VARS, TCOR, TIMEOUT, SI, XPLMAP.
    const std::array<ViewMenu, 16> &ViewMenus() const { return views_; }

    // The leaf N<ppp><kind>, or null when the PRN has none.
    qv::MenuItem *PrnItem(int prn, int kind) const;

    // The window's outer size, frame included.
    int WindowWidth() const { return frameGeometry().width(); }
    int WindowHeight() const { return frameGeometry().height(); }
    void SetWindowSize(int width, int height);

    // ---- Controls ----
    ScrollBox *Scroller;
    FormScrollBar &HorzScrollBar;
    FormScrollBar &VertScrollBar;
    ImageControl *Img;
    QWidget *ToolBar1;
    TrackBar *TrackBar1;
    TrackBar *TrackBar2;
    TrackBar *TrackBar3;

    // ---- Menu ----
    qv::MainMenu *Menu;
    qv::MenuItem *File1, *MnuSaveas, *Print1, *MnuClose;
    qv::MenuItem *MnuViews_Dist, *MnuViews_Refresh, *MnuViews_Gap, *MnuViews_IGP, *MnuViews_UDRE,
        *MnuViews_Monitor, *MnuViews_LTC, *MnuViews_FCDF, *MnuViews_XPL, *MnuViews_IONO, *MnuViews_TROPO,
        *MnuViews_VARS, *MnuViews_TCOR, *MnuViews_TIMEOUT, *MnuViews_SI, *MnuViews_XPLMAP;
    qv::MenuItem *FittoWindowDist, *FittoWindowRefresh, *FittoWindowGap, *FittoWindowIGP, *FittoWindowUDRE,
        *FittoWindowMonitor, *FittoWindowLTC, *FittoWindowFCDF, *FittoWindowXPL, *FittoWindowIONO,
        *FittoWindowTROPO, *FittoWindowVARS, *FittoWindowTCOR, *FittoWindowTIMEOUT, *FittoWindowSI,
        *FittoWindowXPLMAP;
    // Fixed graph items.
    qv::MenuItem *MT01, *MT11, *MT71, *MT91, *MT101, *MT121, *MT171, *MT181, *MT261, *UDREi1, *FC1, *LT1;
    qv::MenuItem *FullGraph1, *Zoomon06secs1;
    qv::MenuItem *HorandVerProtectionLevel1, *HorizontalProtectionLevel1, *VerticalProtectionLevel1;
    qv::MenuItem *StanfordDiagram1, *HorizontalStanford1, *VerticalStanford1;
    qv::MenuItem *XPLXPEvsTime1, *HPLHPEvsTime1, *VPLVPEvsTime1;
    qv::MenuItem *SafetyIndex1, *HorizontalSafetyIndex1, *VerticalSafetyIndex1, *HorizontalSIMetrics1,
        *VerticalSIMetrics1;
    qv::MenuItem *InverseSafetyIndex1, *HorizontalInverseSIHistogram1, *VerticalInverseSIHistogram1,
        *HorizontalInverseSICDF1, *VerticalInverseSICDF1, *HorizontalInverseSIPDF1, *VerticalInverseSIPDF1;
    qv::MenuItem *APV1Availability1, *AverageHPLvalues1, *AverageVPLValues1;
    qv::MenuItem *AllPRNs1;
    // IGP items.
    qv::MenuItem *MapofIGPs1, *LaunchIGPMonitoringVideo1, *N1SigmaDistributionforIGP1, *N1SigmavsTimeforIGP1,
        *IONO3DMap1;
    // Per-satellite submenus, kinds 1 to 11.
    qv::MenuItem *UDREFCs1, *UDREDistribution1, *SatelliteMonitoringStatusofPRN1, *OrbitCorrectionsforPRN1,
        *ClockCorrectionsforPRN1, *FastCorrectionsDegradationFactorforPRN1, *IonosphericCorrectionsforPRN1,
        *TroposphericCorrectionsforPRN1, *ResidualCorrectionsforPRN1, *TotalCorrectionsforPRN1, *TimeoutforPRN1;

    // ---- Handlers ----
    void FormCloseQuery(QObject *sender, bool &canClose);
    void FormResize(QObject *sender);
    void MnuSaveasClick(QObject *sender);
    void Print1Click(QObject *sender);
    void MnuCloseClick(QObject *sender);
    // The click of the fit toggle of a View menu.
    void FittoWindowClick(const ViewMenu &view);
    // The click of the leaf of a per-satellite kind (1 to 11) and its PRN.
    void PrnItemClick(int kind, int prn);
    // Clears the check marks of the leaves of the two UDRE submenus.
    void UDREFCMenuUncheck();
    // The click of a graph item whose file does not depend on a satellite (refresh, gap,
    // protection level, safety index, protection-level map, All PRNs).
    void FixedGraphItemClick(qv::MenuItem *item);
    // The IGP items and sliders: the map frames, the two 1-sigma GIVE series, the 3-D map and
    // the movie. The series are the ones the last IGP run listed in the main window.
    void MapofIGPs1Click(QObject *sender);
    void N1SigmaDistributionforIGP1Click(QObject *sender);
    void N1SigmavsTimeforIGP1Click(QObject *sender);
    void IONO3DMap1Click(QObject *sender);
    void LaunchIGPMonitoringVideo1Click(QObject *sender);
    void TrackBar1Change(QObject *sender);
    void TrackBar2Change(QObject *sender);
    void TrackBar3Change(QObject *sender);
    // Shows bar alone on the tool bar, at the left edge and as wide as FitIgpSliders makes it,
    // over the images 1 to count (a count below 1 keeps the old maximum) at position 1. The
    // position moves silently: whoever sets up the slider shows the first image itself.
    void ShowIgpSlider(TrackBar *bar, int count);
    // Makes the sliders as wide as the picture or, when less of it is in sight, as that part.
    void FitIgpSliders();

    // A graph item's click: checks item, then shows the graph.
    void LoadGraph(qv::MenuItem *item, const QString &fileName, const QString &title);
    // Loads img/fileName into the picture and sets the caption; a failure throws and
    // changes neither. Unfitted, the picture box and the scroll ranges grow to reach the
    // whole graph when it is larger than they are.
    void ShowGraph(const QString &fileName, const QString &title);
    // Graphs of img were deleted (by a run, as it deletes them): every item that opens one
    // of them is hidden (the IGP tool bar too when one of its series lost its images), and so
    // is a submenu left without a visible item. The picture on show stays.
    void HideItemsOfDeletedGraphs(const QSet<QString> &deleted);
    // After graphs were deleted with no new ones made (a run that stopped, Clear all): the
    // items are hidden as above, and a deleted graph on show gives way to no graph
    // (ClearGraph) under a caption that names what deleted it.
    void ForgetDeletedGraphs(const QSet<QString> &deleted, const QString &deletedBy);
    // Hides, as above, every item whose graph is not in img now: after Clear all an item of a
    // graph that was never drawn would otherwise stay offered.
    void HideItemsOfAbsentGraphs();
    // Shows no picture, and no scroll bars over it, under the caption.
    void ClearGraph(const QString &caption);
    // Offers the fixed and IGP items and every submenu again (All PRNs aside, which its run
    // shows by its graph), as a run that reaches its results finds them.
    void ShowFixedGraphItems();
    // Prints the picture on one page of printer, scaled as PrintTargetSize says.
    void PrintPicture(QPrinter &printer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildMenu();
    void BuildPrnItems();
    void BindFixedGraphItems();
    void BindIgpItems();
    // The fixed and IGP items, as HideItemsOfDeletedGraphs and ShowFixedGraphItems see them:
    // each item with the file whose loss hides it (IGP items: the series' first image).
    std::vector<std::pair<qv::MenuItem *, QString>> FixedGraphFiles() const;
    std::vector<std::pair<qv::MenuItem *, QString>> IgpGraphFiles() const;
    // Stretches the picture over the window or gives it the box with scroll bars over it.
    void ApplyFit(const ViewMenu &view, bool fit, QSize box);
    // Unfitted, shows the scroll bars and grows the picture box and the scroll ranges to the
    // graph shown where it is larger, so that every pixel of it can be scrolled to.
    void ReachWholeGraph();
    // The submenus of the View menus (the per-satellite kinds, the safety-index groups),
    // deepest first.
    std::vector<qv::MenuItem *> Submenus() const;

    std::array<ViewMenu, 16> views_;
    // The printer keeps the choice of the set-up dialog from one print to the next.
    std::unique_ptr<QPrinter> printer_;
    std::array<std::array<qv::MenuItem *, kViewerPrnCount>, kPrnKinds> leaves_{};
};

extern TFrmViewer *FrmViewer;
