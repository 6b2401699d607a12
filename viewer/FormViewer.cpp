/*
 * Builds the graph viewer window and its menu, then shows one graph image at a time from the img
 * folder under the current directory. Three static tables drive the construction: kViews,
 * kFixedItems and kKinds name the member fields that BuildMenu and BuildPrnItems fill through
 * member pointers. Per-satellite leaves are also kept in leaves_, indexed by kind and by position
 * in ViewerPrnList. A click on an item goes through ShowGraph, which loads the file, sets the
 * caption and lets ReachWholeGraph grow the picture box and scroll ranges. The deletion routines
 * hide every item whose file is gone, and then any submenu left empty. ApplyFit, reached from the
 * fit toggles and FormResize, switches between a stretched picture and a fixed box with scroll
 * bars.
 */
#include "viewer/FormViewer.h"

#include "platform/image/Jpeg.h"
#include "shell/QVMainForm.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHideEvent>
#include <QShowEvent>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

// Global handle to the viewer window; it is null until something assigns it.
TFrmViewer *FrmViewer = nullptr;

namespace {

using Member = qv::MenuItem *TFrmViewer::*;

// The View menus in menu order, with the picture box of each and the box a resize of the
// window restores (only the first six are handled on resize).
struct ViewDef {
    // Field that receives the View menu itself.
    Member menu;
    // Field that receives that menu's "Fit to Window" item.
    Member fit;
    // Appended to "MnuViews_" and "FittoWindow" to form object names; for example, "Dist" gives
    // MnuViews_Dist and FittoWindowDist.
    const char *suffix;
    // Picture box size used when the fit toggle is switched off.
    QSize box;
    // Size that FormResize restores; it is empty for the last ten entries, so resizing ignores
    // those menus.
    QSize resizeBox;
};
// The index of each entry is the index into views_, since BuildMenu walks both with the same i, so
// order and count must stay in step with the header's sixteen.
const ViewDef kViews[16] = {
    {&TFrmViewer::MnuViews_Dist, &TFrmViewer::FittoWindowDist, "Dist", {1201, 900}, {1201, 900}},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::FittoWindowRefresh, "Refresh", {875, 647}, {875, 640}},
    {&TFrmViewer::MnuViews_Gap, &TFrmViewer::FittoWindowGap, "Gap", {1024, 768}, {1024, 768}},
    {&TFrmViewer::MnuViews_IGP, &TFrmViewer::FittoWindowIGP, "IGP", {1024, 768}, {1024, 768}},
    {&TFrmViewer::MnuViews_UDRE, &TFrmViewer::FittoWindowUDRE, "UDRE", {875, 647}, {875, 640}},
    {&TFrmViewer::MnuViews_Monitor, &TFrmViewer::FittoWindowMonitor, "Monitor", {875, 647}, {875, 640}},
    {&TFrmViewer::MnuViews_LTC, &TFrmViewer::FittoWindowLTC, "LTC", {875, 647}, {}},
    {&TFrmViewer::MnuViews_FCDF, &TFrmViewer::FittoWindowFCDF, "FCDF", {960, 720}, {}},
    {&TFrmViewer::MnuViews_XPL, &TFrmViewer::FittoWindowXPL, "XPL", {960, 720}, {}},
    {&TFrmViewer::MnuViews_IONO, &TFrmViewer::FittoWindowIONO, "IONO", {960, 720}, {}},
    {&TFrmViewer::MnuViews_TROPO, &TFrmViewer::FittoWindowTROPO, "TROPO", {960, 720}, {}},
    {&TFrmViewer::MnuViews_VARS, &TFrmViewer::FittoWindowVARS, "VARS", {960, 720}, {}},
    {&TFrmViewer::MnuViews_TCOR, &TFrmViewer::FittoWindowTCOR, "TCOR", {960, 720}, {}},
    {&TFrmViewer::MnuViews_TIMEOUT, &TFrmViewer::FittoWindowTIMEOUT, "TIMEOUT", {960, 720}, {}},
    {&TFrmViewer::MnuViews_SI, &TFrmViewer::FittoWindowSI, "SI", {960, 720}, {}},
    {&TFrmViewer::MnuViews_XPLMAP, &TFrmViewer::FittoWindowXPLMAP, "XPLMAP", {960, 720}, {}},
};

// The graph items whose files do not depend on a satellite, and the IGP items, in menu
// order under their parents; an entry without a name is a separator.
struct ItemDef {
    // Field of the item this entry is added under. That field must already be filled, so a parent
    // row has to precede its children, as StanfordDiagram1 precedes HorizontalStanford1.
    Member parent;
    // Field that receives the new item; null for a separator row.
    Member member;
    // Object name; a null name marks the row as a separator, and the other fields are then ignored
    // apart from parent.
    const char *name;
    const char *caption;
    // Passed to SetRadioItem; only the video launcher is false.
    bool radio;
};
const ItemDef kFixedItems[] = {
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT01, "MT01", "MT&0 - Test Mode", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT11, "MT11", "MT&1 - PRN Mask", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT71, "MT71", "MT&7 - FC Degradation", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT91, "MT91", "MT&9 - Navigation Data", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT101, "MT101", "MT10 - &Degradation Parameters", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT121, "MT121", "MT12 - UTC &Timing Data", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT171, "MT171", "MT17 - &Almanac Data", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT181, "MT181", "MT18 - I&GP Mask", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::MT261, "MT261", "MT26 - &Iono Corrections", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::UDREi1, "UDREi1", "&UDREIs", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::FC1, "FC1", "&Fast corrections", true},
    {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::LT1, "LT1", "&Long term corrections", true},
    {&TFrmViewer::MnuViews_Gap, &TFrmViewer::FullGraph1, "FullGraph1", "&Full Graph...", true},
    {&TFrmViewer::MnuViews_Gap, &TFrmViewer::Zoomon06secs1, "Zoomon06secs1", "&Zoom in 0 - 6 secs ...", true},
    {&TFrmViewer::MnuViews_IGP, &TFrmViewer::MapofIGPs1, "MapofIGPs1", "Map of IGPs", true},
    {&TFrmViewer::MnuViews_IGP, &TFrmViewer::LaunchIGPMonitoringVideo1, "LaunchIGPMonitoringVideo1",
     "Launch IGP Monitoring Video", false},
    {&TFrmViewer::MnuViews_IGP, nullptr, nullptr, nullptr, false},
    {&TFrmViewer::MnuViews_IGP, &TFrmViewer::N1SigmaDistributionforIGP1, "N1SigmaDistributionforIGP1",
     "1-Sigma GIVE Distribution for IGPs", true},
    {&TFrmViewer::MnuViews_IGP, &TFrmViewer::N1SigmavsTimeforIGP1, "N1SigmavsTimeforIGP1",
     "1-Sigma GIVE vs Time for IGPs", true},
    {&TFrmViewer::MnuViews_IGP, nullptr, nullptr, nullptr, false},
    {&TFrmViewer::MnuViews_IGP, &TFrmViewer::IONO3DMap1, "IONO3DMap1", "IONO 3D Map", true},
    {&TFrmViewer::MnuViews_XPL, &TFrmViewer::HorandVerProtectionLevel1, "HorandVerProtectionLevel1",
     "Hor and Ver Protection Level", true},
    {&TFrmViewer::MnuViews_XPL, &TFrmViewer::HorizontalProtectionLevel1, "HorizontalProtectionLevel1",
     "&Horizontal Protection Level", true},
    {&TFrmViewer::MnuViews_XPL, &TFrmViewer::VerticalProtectionLevel1, "VerticalProtectionLevel1",
     "&Vertical Protection Level", true},
    {&TFrmViewer::MnuViews_SI, &TFrmViewer::StanfordDiagram1, "StanfordDiagram1", "Stanford Diagram", true},
    {&TFrmViewer::StanfordDiagram1, &TFrmViewer::HorizontalStanford1, "HorizontalStanford1", "Horizontal Stanford",
     true},
    {&TFrmViewer::StanfordDiagram1, &TFrmViewer::VerticalStanford1, "VerticalStanford1", "Vertical Stanford", true},
    {&TFrmViewer::MnuViews_SI, &TFrmViewer::XPLXPEvsTime1, "XPLXPEvsTime1", "XPL XPE vs Time", true},
    {&TFrmViewer::XPLXPEvsTime1, &TFrmViewer::HPLHPEvsTime1, "HPLHPEvsTime1", "HPL HPE vs Time", true},
    {&TFrmViewer::XPLXPEvsTime1, &TFrmViewer::VPLVPEvsTime1, "VPLVPEvsTime1", "VPL VPE vs Time", true},
    {&TFrmViewer::MnuViews_SI, &TFrmViewer::SafetyIndex1, "SafetyIndex1", "Safety Index", true},
    {&TFrmViewer::SafetyIndex1, &TFrmViewer::HorizontalSafetyIndex1, "HorizontalSafetyIndex1",
     "Horizontal Safety Index", true},
    {&TFrmViewer::SafetyIndex1, &TFrmViewer::VerticalSafetyIndex1, "VerticalSafetyIndex1", "Vertical Safety Index",
     true},
    {&TFrmViewer::SafetyIndex1, &TFrmViewer::HorizontalSIMetrics1, "HorizontalSIMetrics1", "Horizontal SI Metrics",
     true},
    {&TFrmViewer::SafetyIndex1, &TFrmViewer::VerticalSIMetrics1, "VerticalSIMetrics1", "Vertical SI Metrics", true},
    {&TFrmViewer::MnuViews_SI, &TFrmViewer::InverseSafetyIndex1, "InverseSafetyIndex1", "Inverse Safety Index", true},
    {&TFrmViewer::InverseSafetyIndex1, &TFrmViewer::HorizontalInverseSIHistogram1, "HorizontalInverseSIHistogram1",
     "Horizontal Inverse SI Histogram", true},
    {&TFrmViewer::InverseSafetyIndex1, &TFrmViewer::VerticalInverseSIHistogram1, "VerticalInverseSIHistogram1",
     "Vertical Inverse SI Histogram", true},
    {&TFrmViewer::InverseSafetyIndex1, &TFrmViewer::HorizontalInverseSICDF1, "HorizontalInverseSICDF1",
     "Horizontal Inverse SI CDF", true},
    {&TFrmViewer::InverseSafetyIndex1, &TFrmViewer::VerticalInverseSICDF1, "VerticalInverseSICDF1",
     "Vertical Inverse SI CDF", true},
    {&TFrmViewer::InverseSafetyIndex1, &TFrmViewer::HorizontalInverseSIPDF1, "HorizontalInverseSIPDF1",
     "Horizontal Inverse SI PDF", true},
    {&TFrmViewer::InverseSafetyIndex1, &TFrmViewer::VerticalInverseSIPDF1, "VerticalInverseSIPDF1",
     "Vertical Inverse SI PDF", true},
    {&TFrmViewer::MnuViews_XPLMAP, &TFrmViewer::APV1Availability1, "APV1Availability1", "APV1 Availability", true},
    {&TFrmViewer::MnuViews_XPLMAP, &TFrmViewer::AverageHPLvalues1, "AverageHPLvalues1", "Average HPL values", true},
    {&TFrmViewer::MnuViews_XPLMAP, &TFrmViewer::AverageVPLValues1, "AverageVPLValues1", "Average VPL Values", true},
};

// The per-satellite kinds 1 to 11: the View menu, the submenu, and the graph file and
// window caption of a leaf, %1 standing for the three-digit PRN.
struct PrnKind {
    Member view;
    Member submenu;
    const char *name;
    const char *caption;
    const char *file;
    const char *title;
};
// Entry k-1 describes kind k. Kinds 1 and 2 share the UDRE menu and are checked as one list, and
// kind 3 also gets the All PRNs item.
const PrnKind kKinds[TFrmViewer::kPrnKinds] = {
    {&TFrmViewer::MnuViews_UDRE, &TFrmViewer::UDREFCs1, "UDREFCs1", "UDRE and FCs for PRN...",
     "QV_UDRE_PRN%1_1.bmp", "UDRE & FCs for PRN %1"},
    {&TFrmViewer::MnuViews_UDRE, &TFrmViewer::UDREDistribution1, "UDREDistribution1",
     "UDREI Distribution for PRN...", "QV_UDRE_PRN%1_2.bmp", "UDREI Distribution for PRN %1"},
    {&TFrmViewer::MnuViews_Monitor, &TFrmViewer::SatelliteMonitoringStatusofPRN1, "SatelliteMonitoringStatusofPRN1",
     "Satellite Monitoring Status of PRN...", "QV_MONITOR_PRN%1.bmp", "Satellite Monitoring Status of PRN %1"},
    {&TFrmViewer::MnuViews_LTC, &TFrmViewer::OrbitCorrectionsforPRN1, "OrbitCorrectionsforPRN1",
     "&Orbit Corrections for PRN ...", "QV_LTC_PRN%1_1.bmp", "Long Term Orbital Corrections for PRN %1"},
    {&TFrmViewer::MnuViews_LTC, &TFrmViewer::ClockCorrectionsforPRN1, "ClockCorrectionsforPRN1",
     "&Clock Corrections for PRN ...", "QV_LTC_PRN%1_2.bmp", "Long Term Clock Corrections for PRN %1"},
    {&TFrmViewer::MnuViews_FCDF, &TFrmViewer::FastCorrectionsDegradationFactorforPRN1,
     "FastCorrectionsDegradationFactorforPRN1", "Fast Corrections Degradation Factor for PRN",
     "QV_FCDF_PRN%1.png.bmp", "Fast Correction Degradation Factor for PRN %1"},
    {&TFrmViewer::MnuViews_IONO, &TFrmViewer::IonosphericCorrectionsforPRN1, "IonosphericCorrectionsforPRN1",
     "Ionospheric Corrections for PRN", "QV_IONO_PRN%1.png.bmp", "Ionospheric Correction for PRN %1"},
    {&TFrmViewer::MnuViews_TROPO, &TFrmViewer::TroposphericCorrectionsforPRN1, "TroposphericCorrectionsforPRN1",
     "Tropospheric Corrections for PRN", "QV_TROPO_PRN%1.png.bmp", "Tropospheric Correction for PRN %1"},
    {&TFrmViewer::MnuViews_VARS, &TFrmViewer::ResidualCorrectionsforPRN1, "ResidualCorrectionsforPRN1",
     "Residual Corrections for PRN", "QV_VARS_PRN%1.png.bmp", "Residual Error Correction for PRN %1"},
    {&TFrmViewer::MnuViews_TCOR, &TFrmViewer::TotalCorrectionsforPRN1, "TotalCorrectionsforPRN1",
     "Total Corrections for PRN", "QV_TCOR_PRN%1.png.bmp", "Total Error Correction for PRN %1"},
    {&TFrmViewer::MnuViews_TIMEOUT, &TFrmViewer::TimeoutforPRN1, "TimeoutforPRN1", "Timeout for PRN",
     "QV_TIMEOUT_PRN%1.png.bmp", "Fast Corrections Timeout for PRN %1"},
};

// Linear search over the 100 listed PRNs; PRN 120 gives position 61, while 0, 62 to 119 or 159
// give -1.
int PrnIndex(int prn)
{
    const auto &list = ViewerPrnList();
    for (int i = 0; i < kViewerPrnCount; ++i)
        if (list[i] == prn)
            return i;
    return -1;
}

} // namespace

// Built once on first call as a function-local static. The 100 slots are filled exactly: positions
// 0 to 60 hold PRNs 1 to 61, and positions 61 to 99 hold 120 to 158 (61 + 158 - 119 = 100).
const std::array<int, kViewerPrnCount> &ViewerPrnList()
{
    static const std::array<int, kViewerPrnCount> list = [] {
        std::array<int, kViewerPrnCount> prns{};
        int i = 0;
        for (int prn = 1; prn <= 61; ++prn)
            prns[i++] = prn;
        for (int prn = 120; prn <= kHighestViewerPrn; ++prn)
            prns[i++] = prn;
        return prns;
    }();
    return list;
}

// Pads with zeros to width three: 7 gives "007" and 120 gives "120". A value above 999 would
// simply be wider.
QString PrnText(int prn) { return QStringLiteral("%1").arg(prn, 3, 10, QLatin1Char('0')); }

// Reads the current directory on every call, so a change of directory moves where every graph is
// looked for.
QString ImageFolder() { return QDir::currentPath() + QStringLiteral("/img"); }

QString ImagePath(const QString &fileName) { return ImageFolder() + u'/' + fileName; }

// 64-bit products keep large pixel counts from overflowing int. A square page takes the landscape
// branch. Example: a graph of 875x647 on a 4800x6600 portrait page gives 4800 x (647*4800/875 =
// 3549); on a 6600x4800 page it gives (875*4800/647 = 6491) x 4800.
QSize PrintTargetSize(QSize graph, QSize page)
{
    // An empty graph or page yields 0x0, which also keeps either branch from dividing by zero.
    if (graph.isEmpty() || page.isEmpty())
        return {0, 0};
    if (page.width() < page.height())
        return {page.width(), int(qint64(graph.height()) * page.width() / graph.width())};
    return {int(qint64(graph.width()) * page.height() / graph.height()), page.height()};
}

// HorzScrollBar and VertScrollBar are references bound to Scroller's bars, which works only
// because Scroller is declared before them in the class.
TFrmViewer::TFrmViewer(QWidget *owner)
    : qv::Form(owner), Scroller(new ScrollBox(Client())), HorzScrollBar(Scroller->HorzScrollBar),
      VertScrollBar(Scroller->VertScrollBar)
{
    setObjectName(QStringLiteral("FrmViewer"));
    SetCaption(QStringLiteral("Quorvel"));
    // Only the first showing is centred; hideEvent switches centring off afterwards.
    SetCentered(true);

    auto *layout = new QVBoxLayout(Client());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Scroller);

    Img = new ImageControl(Scroller->Content());
    Img->setObjectName(QStringLiteral("Img"));
    Img->setGeometry(0, 0, 875, 711);

    // The tool bar lies over the top of the picture, which it does not move.
    ToolBar1 = new QWidget(Client());
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAutoFillBackground(true);
    // Keeps the width in step with the client area through the filter installed on the next line,
    // since the tool bar lies outside any layout.
    ToolBar1->setGeometry(0, 0, Client()->width(), 20);
    ToolBar1->hide();
    Client()->installEventFilter(this);
    // The three sliders sit side by side: 0 to 217, 217 to 367 and 367 to 517 pixels from the tool
    // bar's left edge.
    const struct {
        TrackBar *TFrmViewer::*member;
        const char *name;
        int left, width;
    } sliders[] = {{&TFrmViewer::TrackBar1, "TrackBar1", 0, 217},
                   {&TFrmViewer::TrackBar2, "TrackBar2", 217, 150},
                   {&TFrmViewer::TrackBar3, "TrackBar3", 367, 150}};
    for (const auto &s : sliders) {
        TrackBar *bar = new TrackBar(ToolBar1);
        bar->setObjectName(QLatin1String(s.name));
        bar->setGeometry(s.left, 2, s.width, 20);
        bar->hide();
        // Stores the new slider into the member the table row names.
        this->*s.member = bar;
    }
    // The sliders follow the picture and the part of it in sight.
    Img->installEventFilter(this);
    // Resizes of the picture or of the visible viewport both refit the sliders in eventFilter.
    Scroller->viewport()->installEventFilter(this);

    BuildMenu();
    BindFixedGraphItems();
    BindIgpItems();
    SetWindowSize(800, 600);
    // No graph yet, nothing to scroll over.
    HorzScrollBar.SetVisible(false);
    VertScrollBar.SetVisible(false);

    // A close request only hides the window, so the object and its menu state survive for the next
    // run.
    OnCloseQuery = [this](QObject *sender, bool &canClose) { FormCloseQuery(sender, canClose); };
    OnResize = [this](QObject *sender) { FormResize(sender); };
}

// Creates the hidden File menu, then sixteen View menus that are all captioned "&View" (only SI
// starts visible), then the fixed items, the per-satellite submenus, and finally a fit toggle at
// the end of each View menu.
void TFrmViewer::BuildMenu()
{
    Menu = new qv::MainMenu(MenuBar());

    File1 = Menu->Add(QStringLiteral("File1"), QStringLiteral("&File"));
    MnuSaveas = File1->Add(QStringLiteral("MnuSaveas"), QStringLiteral("&Save as ..."));
    MnuSaveas->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Print1 = File1->Add(QStringLiteral("Print1"), QStringLiteral("Print ..."));
    Print1->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_P));
    File1->AddSeparator();
    MnuClose = File1->Add(QStringLiteral("MnuClose"), QStringLiteral("&Close"));
    MnuSaveas->OnClick = [this](QObject *sender) { MnuSaveasClick(sender); };
    Print1->OnClick = [this](QObject *sender) { Print1Click(sender); };
    MnuClose->OnClick = [this](QObject *sender) { MnuCloseClick(sender); };
    File1->SetVisible(false);

    for (const ViewDef &v : kViews) {
        // Every View menu shares one caption, so which one the user sees depends only on
        // visibility.
        this->*v.menu = Menu->Add(QStringLiteral("MnuViews_") + QLatin1String(v.suffix), QStringLiteral("&View"));
        (this->*v.menu)->SetVisible(v.menu == &TFrmViewer::MnuViews_SI);
    }

    for (const ItemDef &d : kFixedItems) {
        qv::MenuItem *parent = this->*d.parent;
        if (!d.name) {
            parent->AddSeparator();
            continue;
        }
        qv::MenuItem *item = parent->Add(QLatin1String(d.name), QString::fromUtf8(d.caption));
        item->SetRadioItem(d.radio);
        this->*d.member = item;
    }
    // The first XPL graph starts checked.
    HorandVerProtectionLevel1->SetChecked(true);
    // The IGP items start disabled.
    for (qv::MenuItem *item :
         {MapofIGPs1, LaunchIGPMonitoringVideo1, N1SigmaDistributionforIGP1, N1SigmavsTimeforIGP1, IONO3DMap1})
        item->SetEnabled(false);

    // Built before the fit toggles so each toggle lands after the graph items.
    BuildPrnItems();

    for (int i = 0; i < 16; ++i) {
        const ViewDef &v = kViews[i];
        qv::MenuItem *menu = this->*v.menu;
        // A separator divides the toggle from existing items; a menu with nothing else gets no
        // separator.
        if (menu->Count() > 0)
            menu->AddSeparator();
        qv::MenuItem *fit =
            menu->Add(QStringLiteral("FittoWindow") + QLatin1String(v.suffix), QStringLiteral("&Fit to Window"));
        this->*v.fit = fit;
        views_[i] = {menu, fit, v.box, v.resizeBox};
        // Captures the index and reads views_[i] at click time; views_ is a member array, so the
        // entry stays valid for the window's life.
        fit->OnClick = [this, i](QObject *) { FittoWindowClick(views_[i]); };
    }
}

// For each of the 11 kinds, adds one submenu with 100 hidden radio leaves named "N" + PRN + kind.
// For example, PRN 7 of kind 11 becomes N00711.
void TFrmViewer::BuildPrnItems()
{
    const auto &prns = ViewerPrnList();
    for (int k = 1; k <= kPrnKinds; ++k) {
        const PrnKind &kind = kKinds[k - 1];
        qv::MenuItem *submenu = (this->*kind.view)->Add(QLatin1String(kind.name), QLatin1String(kind.caption));
        this->*kind.submenu = submenu;
        // The two UDRE submenus are themselves radio items, so PrnItemClick can check one of them.
        if (k <= 2)
            submenu->SetRadioItem(true);
        if (k == 3) {
            AllPRNs1 = submenu->Add(QStringLiteral("AllPRNs1"), QStringLiteral("All PRNs"));
            AllPRNs1->SetRadioItem(true);
            // All PRNs starts hidden like the leaves.
            AllPRNs1->SetVisible(false);
        }
        for (int i = 0; i < kViewerPrnCount; ++i) {
            // The groups 1-37, 38-61 and 120-158 are divided by separators, which show only
            // between visible leaves.
            if (prns[i] == 38 || prns[i] == 120)
                submenu->AddSeparator();
            const QString ppp = PrnText(prns[i]);
            qv::MenuItem *leaf = submenu->Add(QStringLiteral("N%1%2").arg(ppp).arg(k), ppp);
            leaf->SetRadioItem(true);
            leaf->SetVisible(false);
            const int prn = prns[i];
            // Kind and PRN are captured by value, so each leaf reports its own pair.
            leaf->OnClick = [this, k, prn](QObject *) { PrnItemClick(k, prn); };
            // Stored by position in ViewerPrnList, which is what PrnItem's lookup through PrnIndex
            // relies on.
            leaves_[k - 1][i] = leaf;
        }
    }
}

TFrmViewer::~TFrmViewer() = default;

// For example, PrnItem(120, 3) returns leaves_[2][61]. A PRN outside the list, or a kind outside 1
// to 11, returns null.
qv::MenuItem *TFrmViewer::PrnItem(int prn, int kind) const
{
    const int i = PrnIndex(prn);
    if (i < 0 || kind < 1 || kind > kPrnKinds)
        return nullptr;
    return leaves_[kind - 1][i];
}

void TFrmViewer::SetWindowSize(int width, int height) { SetSize(width, height); }

void TFrmViewer::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, such as minimizing; only a hide made by the
    // application stops later centring.
    qv::Form::hideEvent(event);
    // A run centres the window when it opens it; closed and reopened, the window comes back
    // where the user left it.
    if (!event->spontaneous())
        SetCentered(false);
}

void TFrmViewer::showEvent(QShowEvent *event)
{
    qv::Form::showEvent(event);
    // Sizes the sliders to the picture whenever the window appears.
    FitIgpSliders();
}

bool TFrmViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Client() && event->type() == QEvent::Resize)
        ToolBar1->resize(Client()->width(), ToolBar1->height());
    if ((watched == Img || watched == Scroller->viewport()) && event->type() == QEvent::Resize)
        FitIgpSliders();
    // Always hands the event on, so neither watched resize is swallowed.
    return qv::Form::eventFilter(watched, event);
}

void TFrmViewer::FormCloseQuery(QObject *, bool &) { hide(); }

void TFrmViewer::MnuCloseClick(QObject *) { close(); }

// The check mark is set before loading, so it remains even when ShowGraph throws.
void TFrmViewer::LoadGraph(qv::MenuItem *item, const QString &fileName, const QString &title)
{
    item->SetChecked(true);
    ShowGraph(fileName, title);
}

void TFrmViewer::ShowGraph(const QString &fileName, const QString &title)
{
    // The load comes first, so a throwing load leaves the caption and scroll state untouched.
    Img->LoadFromFile(ImagePath(fileName));
    SetCaption(title);
    ReachWholeGraph();
}

// Only ever grows the box and the ranges. For example, a box of 875x647 at the origin with a
// 1000x600 graph becomes 1000x647, and since right() is 999, a horizontal range below 1000 is
// raised to 1000.
void TFrmViewer::ReachWholeGraph()
{
    // Fitted, the graph is stretched over the picture box and nothing needs scrolling.
    if (Img->Stretch() || Img->Picture().Empty())
        return;
    // The bars come back with a graph after the viewer has shown none.
    HorzScrollBar.SetVisible(true);
    VertScrollBar.SetVisible(true);
    Img->resize(Img->size().expandedTo(QSize(Img->Picture().Width(), Img->Picture().Height())));
    const QRect reach = Img->geometry();
    if (HorzScrollBar.Range() <= reach.right())
        HorzScrollBar.SetRange(reach.right() + 1);
    if (VertScrollBar.Range() <= reach.bottom())
        VertScrollBar.SetRange(reach.bottom() + 1);
}

// An empty set returns at once, so not even the submenu pass runs.
void TFrmViewer::HideItemsOfDeletedGraphs(const QSet<QString> &deleted)
{
    if (deleted.isEmpty())
        return;
    for (const auto &[item, file] : FixedGraphFiles())
        if (deleted.contains(file))
            item->SetVisible(false);
    bool seriesLost = false;
    for (const auto &[item, file] : IgpGraphFiles()) {
        if (!deleted.contains(file))
            continue;
        item->SetVisible(false);
        // Any lost IGP series other than the video marks the sliders as stale; once true, it stays
        // true.
        seriesLost = seriesLost || item != LaunchIGPMonitoringVideo1;
    }
    // A slider would step through images that are gone.
    if (seriesLost)
        for (QWidget *control : std::initializer_list<QWidget *>{ToolBar1, TrackBar1, TrackBar2, TrackBar3})
            control->hide();
    // Rebuilds each of the 1100 per-satellite file names to match against the set, for example
    // "QV_TCOR_PRN120.png.bmp".
    for (int k = 1; k <= kPrnKinds; ++k)
        for (int i = 0; i < kViewerPrnCount; ++i)
            if (deleted.contains(QString::fromLatin1(kKinds[k - 1].file).arg(PrnText(ViewerPrnList()[i]))))
                leaves_[k - 1][i]->SetVisible(false);
    // A submenu without a visible item would open empty.
    for (qv::MenuItem *submenu : Submenus()) {
        bool offers = false;
        // The scan stops at the first visible non-separator item.
        for (int i = 0; i < submenu->Count() && !offers; ++i)
            offers = !submenu->Items(i)->IsSeparator() && submenu->Items(i)->Visible();
        if (!offers)
            submenu->SetVisible(false);
    }
}

void TFrmViewer::ForgetDeletedGraphs(const QSet<QString> &deleted, const QString &deletedBy)
{
    HideItemsOfDeletedGraphs(deleted);
    // Compares only the file name part, which is how the deleted set names graphs.
    const QString shown = QFileInfo(Img->FileName()).fileName();
    // A graph its module has written again since is there to be shown.
    if (!shown.isEmpty() && deleted.contains(shown) && !QFileInfo::exists(ImagePath(shown)))
        ClearGraph(QStringLiteral("No graph: img/%1 was deleted by %2").arg(shown, deletedBy));
}

// Collects every graph name whose file is missing right now and feeds them through the same hiding
// path as a deletion. Items with an empty file name are never counted as absent.
void TFrmViewer::HideItemsOfAbsentGraphs()
{
    QSet<QString> absent;
    const auto note = [&absent](const QString &file) {
        if (!file.isEmpty() && !QFileInfo::exists(ImagePath(file)))
            absent.insert(file);
    };
    for (const auto &[item, file] : FixedGraphFiles())
        note(file);
    for (const auto &[item, file] : IgpGraphFiles())
        note(file);
    for (const PrnKind &kind : kKinds)
        for (int prn : ViewerPrnList())
            note(QString::fromLatin1(kind.file).arg(PrnText(prn)));
    HideItemsOfDeletedGraphs(absent);
}

void TFrmViewer::ClearGraph(const QString &caption)
{
    Img->Clear();
    HorzScrollBar.SetVisible(false);
    VertScrollBar.SetVisible(false);
    SetCaption(caption);
}

// Recurses through every item that has children, beneath each View menu, and pushes it after its
// own children. The View menus themselves are never included.
std::vector<qv::MenuItem *> TFrmViewer::Submenus() const
{
    std::vector<qv::MenuItem *> found;
    // A std::function is needed because the lambda calls itself by name.
    const std::function<void(qv::MenuItem *)> walk = [&](qv::MenuItem *menu) {
        for (int i = 0; i < menu->Count(); ++i) {
            if (qv::MenuItem *item = menu->Items(i); item->Count() > 0) {
                walk(item);
                found.push_back(item);
            }
        }
    };
    for (const ViewMenu &view : views_)
        walk(view.menu);
    return found;
}

// Per-satellite leaves are left alone here. Every submenu is shown again even when all its leaves
// are hidden.
void TFrmViewer::ShowFixedGraphItems()
{
    // The monitoring run shows its All PRNs item by the graph it finds, as it does the leaves.
    for (const auto &[item, file] : FixedGraphFiles())
        if (item != AllPRNs1)
            item->SetVisible(true);
    for (const auto &[item, file] : IgpGraphFiles())
        item->SetVisible(true);
    for (qv::MenuItem *submenu : Submenus())
        submenu->SetVisible(true);
}

// Covers kinds 1 and 2 only, the two UDRE lists.
void TFrmViewer::UDREFCMenuUncheck()
{
    for (int i = 0; i < kViewerPrnCount; ++i) {
        leaves_[0][i]->SetChecked(false);
        leaves_[1][i]->SetChecked(false);
    }
}

// The kind and PRN always come from a leaf's captured values, so the kKinds index and the leaf
// lookup are in range. For example, kind 4 with PRN 7 loads QV_LTC_PRN007_1.bmp under "Long Term
// Orbital Corrections for PRN 007".
void TFrmViewer::PrnItemClick(int kind, int prn)
{
    const PrnKind &k = kKinds[kind - 1];
    qv::MenuItem *leaf = PrnItem(prn, kind);
    const QString ppp = PrnText(prn);
    if (kind <= 2) {
        // The two UDRE submenus act as one list: one leaf and its submenu carry the mark.
        UDREFCMenuUncheck();
        leaf->SetChecked(true);
        (this->*k.submenu)->SetChecked(true);
    } else {
        leaf->SetChecked(true);
    }
    ShowGraph(QString::fromLatin1(k.file).arg(ppp), QString::fromLatin1(k.title).arg(ppp));
}

// When fitted, the picture is stretched to the window's outer size less 50 by 70 (an 800x600
// window gives 750x530) with no scroll bars. When unfitted, the picture takes the box, the ranges
// are reset to it, and ReachWholeGraph then grows both to a larger graph.
void TFrmViewer::ApplyFit(const ViewMenu &view, bool fit, QSize box)
{
    Img->SetStretch(fit);
    if (fit) {
        // Stretch is set first, so ReachWholeGraph returns early whenever fitting is on.
        Img->SetWidth(WindowWidth() - 50);
        Img->SetHeight(WindowHeight() - 70);
        HorzScrollBar.SetVisible(false);
        VertScrollBar.SetVisible(false);
    } else {
        Img->resize(box);
        // Without a graph there is nothing to scroll over.
        HorzScrollBar.SetVisible(!Img->Picture().Empty());
        VertScrollBar.SetVisible(!Img->Picture().Empty());
        HorzScrollBar.SetRange(box.width());
        VertScrollBar.SetRange(box.height());
        ReachWholeGraph();
    }
    // The IGP sliders span the picture.
    if (view.menu == MnuViews_IGP)
        FitIgpSliders();
}

// Flips the toggle and applies the new state with the menu's own box. Any exception is dropped,
// leaving the toggle flipped.
void TFrmViewer::FittoWindowClick(const ViewMenu &view)
{
    // Resizing never reports anything.
    try {
        view.fit->SetChecked(!view.fit->Checked());
        ApplyFit(view, view.fit->Checked(), view.box);
    } catch (...) {
    }
}

// Only the first visible View menu with a non-empty resize box is refitted, one of the first six,
// and its check mark is kept. For example, Refresh restores 875x640 rather than its click box of
// 875x647.
void TFrmViewer::FormResize(QObject *)
{
    try {
        for (const ViewMenu &view : views_) {
            if (!view.resizeBox.isEmpty() && view.menu->Visible()) {
                ApplyFit(view, view.fit->Checked(), view.resizeBox);
                return;
            }
        }
    } catch (...) {
    }
}

void TFrmViewer::MnuSaveasClick(QObject *)
{
    // Without a picture there is nothing to write.
    if (Img->Picture().Empty())
        return;
    // An empty name means the dialog was cancelled.
    const QString fileName =
        qv::UI().PromptSaveFileName(QStringLiteral("JPEG files (*.jpg *.jpeg)"), QStringLiteral("jpg"));
    if (fileName.isEmpty())
        return;
    try {
        // A name the user chose: a link there leads where the user wants the picture.
        qv::SaveJpegFile(Img->Picture().Image(), fileName, 80, qv::AtLink::Follow);
    } catch (const std::exception &) {
        // The failure goes to the main window's status lines only when that window exists.
        if (MainFrm)
            MainFrm->Status->Lines().Add(QStringLiteral("Failed to write JPEG image (disk full?)"));
    }
}

void TFrmViewer::Print1Click(QObject *)
{
    // Without a picture there is nothing to print (and nothing to scale by).
    if (Img->Picture().Empty())
        return;
    // Created on the first print and kept, so later set-up dialogs open with the last choice.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    // Cancelling the set-up dialog prints nothing; the exceptions PrintPicture throws pass on to
    // the caller.
    if (!qv::UI().PrinterSetup(*printer_))
        return;
    PrintPicture(*printer_);
}

void TFrmViewer::PrintPicture(QPrinter &printer)
{
    // Width and height are read in device pixels, which is what PrintTargetSize expects, and the
    // graph is drawn from the page's top-left corner.
    const QImage &image = Img->Picture().Image();
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Printing failed: the printer cannot be opened");
    const QSize target = PrintTargetSize(image.size(), QSize(printer.width(), printer.height()));
    painter.drawImage(QRect(QPoint(0, 0), target), image);
    // A failure while ending the painter is also reported as an exception, since the page may not
    // have been sent.
    if (!painter.end())
        throw std::runtime_error("Printing failed");
}
