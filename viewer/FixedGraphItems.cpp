// The graph items whose files do not depend on a satellite: each shows one fixed file of the
// image folder under a fixed window title.
#include "viewer/FormViewer.h"

#include <stdexcept>

namespace {

using Member = qv::MenuItem *TFrmViewer::*;

// How a click moves the check marks.
enum class Marks {
    Own,         // the clicked item; the radio rule clears the rest of its submenu
    SafetyIndex, // one item and its group across all four groups of the menu
};

// title null: the window keeps the caption of the graph shown before.
struct FixedGraph {
    Member item;
    const char *file;
    const char *title;
    Marks marks;
};

const FixedGraph kFixedGraphs[] = {
    {&TFrmViewer::MT01, "QV_MT_Refresh_00.bmp", "MT0 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT11, "QV_MT_Refresh_01.bmp", "MT1 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT71, "QV_MT_Refresh_07.bmp", "MT7 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT91, "QV_MT_Refresh_09.bmp", "MT9 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT101, "QV_MT_Refresh_10.bmp", "MT10 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT121, "QV_MT_Refresh_12.bmp", "MT12 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT171, "QV_MT_Refresh_17.bmp", "MT17 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT181, "QV_MT_Refresh_18.bmp", "MT18 Refresh Rate", Marks::Own},
    {&TFrmViewer::MT261, "QV_MT_Refresh_26.bmp", "MT26 Refresh Rate", Marks::Own},
    {&TFrmViewer::UDREi1, "QV_MT_Refresh_UD.bmp", "UDREI  Refresh Rate", Marks::Own},
    {&TFrmViewer::FC1, "QV_MT_Refresh_FC.bmp", "Fast Correction  Refresh Rate", Marks::Own},
    {&TFrmViewer::LT1, "QV_MT_Refresh_SC.bmp", "Long Term Correction Refresh Rate", Marks::Own},
    // The gap graphs keep the run's caption "Message Gap Analysis".
    {&TFrmViewer::FullGraph1, "QV_MT_GAP_1.bmp", nullptr, Marks::Own},
    {&TFrmViewer::Zoomon06secs1, "QV_MT_GAP_2.bmp", nullptr, Marks::Own},
    {&TFrmViewer::HorandVerProtectionLevel1, "QV_XPL_VH.png.bmp", "Horizontal and Vertical Protection Level",
     Marks::Own},
    {&TFrmViewer::HorizontalProtectionLevel1, "QV_XPL_Horizontal.png.bmp", "Horizontal Protection Level",
     Marks::Own},
    {&TFrmViewer::VerticalProtectionLevel1, "QV_XPL_Vertical.png.bmp", "Vertical Protection Level",
     Marks::Own},
    {&TFrmViewer::HorizontalStanford1, "QV_SI_Stanford_Horizontal.png.bmp", "Horizontal Stanford Diagram",
     Marks::SafetyIndex},
    {&TFrmViewer::VerticalStanford1, "QV_SI_Stanford_Vertical.png.bmp", "Vertical Stanford Diagram",
     Marks::SafetyIndex},
    {&TFrmViewer::HPLHPEvsTime1, "QV_SI_HPL_HNSE_Time.png.bmp", "HPL HPE vs Time", Marks::SafetyIndex},
    {&TFrmViewer::VPLVPEvsTime1, "QV_SI_VPL_VNSE_Time.png.bmp", "VPL VPE vs Time", Marks::SafetyIndex},
    {&TFrmViewer::HorizontalSafetyIndex1, "QV_SI_Horizontal.png.bmp", "Horizontal Safety Index",
     Marks::SafetyIndex},
    {&TFrmViewer::VerticalSafetyIndex1, "QV_SI_Vertical.png.bmp", "Vertical Safety Index",
     Marks::SafetyIndex},
    {&TFrmViewer::HorizontalSIMetrics1, "QV_SI_METRICS_Horizontal.png.bmp", "Horizontal Safety Index Metrics",
     Marks::SafetyIndex},
    {&TFrmViewer::VerticalSIMetrics1, "QV_SI_METRICS_Vertical.png.bmp", "Vertical Safety Index Metrics",
     Marks::SafetyIndex},
    {&TFrmViewer::HorizontalInverseSIHistogram1, "QV_SI_HIST_Horizontal.png.bmp",
     "Horizontal Inverse Safety Index Histogram", Marks::SafetyIndex},
    {&TFrmViewer::VerticalInverseSIHistogram1, "QV_SI_HIST_Vertical.png.bmp",
     "Vertical Inverse Safety Index Histogram", Marks::SafetyIndex},
    {&TFrmViewer::HorizontalInverseSICDF1, "QV_SI_CDF_Horizontal.png.bmp",
     "Horizontal Inverse Safety Index CDF", Marks::SafetyIndex},
    {&TFrmViewer::VerticalInverseSICDF1, "QV_SI_CDF_Vertical.png.bmp", "Vertical Inverse Safety Index CDF",
     Marks::SafetyIndex},
    {&TFrmViewer::HorizontalInverseSIPDF1, "QV_SI_PDF_Horizontal.png.bmp",
     "Horizontal Inverse Safety Index PDF", Marks::SafetyIndex},
    {&TFrmViewer::VerticalInverseSIPDF1, "QV_SI_PDF_Vertical.png.bmp", "Vertical Inverse Safety Index PDF",
     Marks::SafetyIndex},
    {&TFrmViewer::APV1Availability1, "QV_XPL_MAP_APV1.png.bmp", "APV1 Availaibilty", Marks::Own},
    {&TFrmViewer::AverageHPLvalues1, "QV_XPL_MAP_Horizontal_Avg.png.bmp",
     "Average Horizontal Protection Levels", Marks::Own},
    {&TFrmViewer::AverageVPLValues1, "QV_XPL_MAP_Vertical_Avg.png.bmp", "Average Vertical Protection Levels",
     Marks::Own},
    {&TFrmViewer::AllPRNs1, "QV_MONITOR_ALLPRN.bmp", "Satellite Monitoring Status of all PRNs", Marks::Own},
};

} // namespace

std::vector<std::pair<qv::MenuItem *, QString>> TFrmViewer::FixedGraphFiles() const {
    std::vector<std::pair<qv::MenuItem *, QString>> items;
    for (const FixedGraph &g : kFixedGraphs)
        items.emplace_back(this->*g.item, QLatin1String(g.file));
    return items;
}

void TFrmViewer::BindFixedGraphItems() {
    for (const FixedGraph &g : kFixedGraphs) {
        qv::MenuItem *item = this->*g.item;
        item->OnClick = [this, item](QObject *) { FixedGraphItemClick(item); };
    }
}

void TFrmViewer::FixedGraphItemClick(qv::MenuItem *item) {
    const FixedGraph *graph = nullptr;
    for (const FixedGraph &g : kFixedGraphs)
        if (this->*g.item == item)
            graph = &g;
    if (!graph)
        throw std::logic_error("Not a fixed graph item");

    if (graph->marks == Marks::SafetyIndex) {
        // The four groups are separate submenus, so the radio rule alone would leave a mark
        // in another group: the menu shows one graph item and its group checked.
        for (const FixedGraph &g : kFixedGraphs) {
            if (g.marks == Marks::SafetyIndex) {
                (this->*g.item)->Parent()->SetChecked(false);
                (this->*g.item)->SetChecked(false);
            }
        }
        item->SetChecked(true);
        item->Parent()->SetChecked(true);
    } else {
        item->SetChecked(true);
    }
    ShowGraph(QLatin1String(graph->file), graph->title ? QString::fromLatin1(graph->title) : Caption());
}
