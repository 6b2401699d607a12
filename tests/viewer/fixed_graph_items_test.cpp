// The graph items whose files do not depend on a satellite: the file and title of each, the
// check marks a click moves (one safety-index item and its group across the four groups),
// and a graph that cannot be loaded.
#include "ViewerFixture.h"

#include <set>

namespace {

using Names = std::set<QString>;

// The checked items below menu, fit toggles left out.
Names CheckedBelow(const qv::MenuItem *menu) {
    Names names;
    // Checks only the children of menu, never menu itself, and recurses into each child so marks
    // at any depth are gathered. A fit toggle is left out by its name's prefix, but its own
    // children are still searched. Names found twice merge in the set.
    for (int i = 0; i < menu->Count(); ++i) {
        const qv::MenuItem *item = menu->Items(i);
        if (item->Checked() && !item->Name().startsWith(QLatin1String("FittoWindow")))
            names.insert(item->Name());
        // On a leaf the recursion returns an empty set because its Count() loop runs zero times,
        // which is what ends the walk.
        const Names below = CheckedBelow(item);
        names.insert(below.begin(), below.end());
    }
    return names;
}

// One click case: the item clicked, the file under img that click must load, the caption expected
// after it, the top menu whose marks are compared, and the group mark expected beside the item.
struct FixedCase {
    const char *item, *file;
    const char *title; // null: the caption stays
    // Member pointer to the item's top menu, applied to viewer with ->*, so each case compares
    // marks under its own menu only and ignores marks left in the others.
    qv::MenuItem *TFrmViewer::*view;
    const char *group; // the safety-index group that is checked with the item
};
// Order matters because each click is checked against the marks the one before left. FullGraph1
// returns after Zoomon06secs1 to show the mark moving back. HorizontalStanford1 returns last in
// the SI run, after VerticalInverseSIPDF1, so the group mark must move from InverseSafetyIndex1 to
// StanfordDiagram1.
const FixedCase kFixedCases[] = {
    {"MT01", "QV_MT_Refresh_00.bmp", "MT0 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT11", "QV_MT_Refresh_01.bmp", "MT1 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT71", "QV_MT_Refresh_07.bmp", "MT7 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT91", "QV_MT_Refresh_09.bmp", "MT9 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT101", "QV_MT_Refresh_10.bmp", "MT10 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT121", "QV_MT_Refresh_12.bmp", "MT12 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT171", "QV_MT_Refresh_17.bmp", "MT17 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT181", "QV_MT_Refresh_18.bmp", "MT18 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"MT261", "QV_MT_Refresh_26.bmp", "MT26 Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"UDREi1", "QV_MT_Refresh_UD.bmp", "UDREI  Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"FC1", "QV_MT_Refresh_FC.bmp", "Fast Correction  Refresh Rate", &TFrmViewer::MnuViews_Refresh, nullptr},
    {"LT1", "QV_MT_Refresh_SC.bmp", "Long Term Correction Refresh Rate", &TFrmViewer::MnuViews_Refresh,
     nullptr},
    {"FullGraph1", "QV_MT_GAP_1.bmp", nullptr, &TFrmViewer::MnuViews_Gap, nullptr},
    {"Zoomon06secs1", "QV_MT_GAP_2.bmp", nullptr, &TFrmViewer::MnuViews_Gap, nullptr},
    {"FullGraph1", "QV_MT_GAP_1.bmp", nullptr, &TFrmViewer::MnuViews_Gap, nullptr},
    {"HorizontalProtectionLevel1", "QV_XPL_Horizontal.png.bmp", "Horizontal Protection Level",
     &TFrmViewer::MnuViews_XPL, nullptr},
    {"HorandVerProtectionLevel1", "QV_XPL_VH.png.bmp", "Horizontal and Vertical Protection Level",
     &TFrmViewer::MnuViews_XPL, nullptr},
    {"VerticalProtectionLevel1", "QV_XPL_Vertical.png.bmp", "Vertical Protection Level",
     &TFrmViewer::MnuViews_XPL, nullptr},
    {"HorizontalStanford1", "QV_SI_Stanford_Horizontal.png.bmp", "Horizontal Stanford Diagram",
     &TFrmViewer::MnuViews_SI, "StanfordDiagram1"},
    {"VerticalStanford1", "QV_SI_Stanford_Vertical.png.bmp", "Vertical Stanford Diagram",
     &TFrmViewer::MnuViews_SI, "StanfordDiagram1"},
    {"HPLHPEvsTime1", "QV_SI_HPL_HNSE_Time.png.bmp", "HPL HPE vs Time", &TFrmViewer::MnuViews_SI,
     "XPLXPEvsTime1"},
    {"VPLVPEvsTime1", "QV_SI_VPL_VNSE_Time.png.bmp", "VPL VPE vs Time", &TFrmViewer::MnuViews_SI,
     "XPLXPEvsTime1"},
    {"HorizontalSafetyIndex1", "QV_SI_Horizontal.png.bmp", "Horizontal Safety Index",
     &TFrmViewer::MnuViews_SI, "SafetyIndex1"},
    {"VerticalSafetyIndex1", "QV_SI_Vertical.png.bmp", "Vertical Safety Index", &TFrmViewer::MnuViews_SI,
     "SafetyIndex1"},
    {"HorizontalSIMetrics1", "QV_SI_METRICS_Horizontal.png.bmp", "Horizontal Safety Index Metrics",
     &TFrmViewer::MnuViews_SI, "SafetyIndex1"},
    {"VerticalSIMetrics1", "QV_SI_METRICS_Vertical.png.bmp", "Vertical Safety Index Metrics",
     &TFrmViewer::MnuViews_SI, "SafetyIndex1"},
    {"HorizontalInverseSIHistogram1", "QV_SI_HIST_Horizontal.png.bmp",
     "Horizontal Inverse Safety Index Histogram", &TFrmViewer::MnuViews_SI, "InverseSafetyIndex1"},
    {"VerticalInverseSIHistogram1", "QV_SI_HIST_Vertical.png.bmp", "Vertical Inverse Safety Index Histogram",
     &TFrmViewer::MnuViews_SI, "InverseSafetyIndex1"},
    {"HorizontalInverseSICDF1", "QV_SI_CDF_Horizontal.png.bmp", "Horizontal Inverse Safety Index CDF",
     &TFrmViewer::MnuViews_SI, "InverseSafetyIndex1"},
    {"VerticalInverseSICDF1", "QV_SI_CDF_Vertical.png.bmp", "Vertical Inverse Safety Index CDF",
     &TFrmViewer::MnuViews_SI, "InverseSafetyIndex1"},
    {"HorizontalInverseSIPDF1", "QV_SI_PDF_Horizontal.png.bmp", "Horizontal Inverse Safety Index PDF",
     &TFrmViewer::MnuViews_SI, "InverseSafetyIndex1"},
    {"VerticalInverseSIPDF1", "QV_SI_PDF_Vertical.png.bmp", "Vertical Inverse Safety Index PDF",
     &TFrmViewer::MnuViews_SI, "InverseSafetyIndex1"},
    {"HorizontalStanford1", "QV_SI_Stanford_Horizontal.png.bmp", "Horizontal Stanford Diagram",
     &TFrmViewer::MnuViews_SI, "StanfordDiagram1"},
    {"APV1Availability1", "QV_XPL_MAP_APV1.png.bmp", "APV1 Availaibilty", &TFrmViewer::MnuViews_XPLMAP,
     nullptr},
    {"AverageHPLvalues1", "QV_XPL_MAP_Horizontal_Avg.png.bmp", "Average Horizontal Protection Levels",
     &TFrmViewer::MnuViews_XPLMAP, nullptr},
    {"AverageVPLValues1", "QV_XPL_MAP_Vertical_Avg.png.bmp", "Average Vertical Protection Levels",
     &TFrmViewer::MnuViews_XPLMAP, nullptr},
    {"AllPRNs1", "QV_MONITOR_ALLPRN.bmp", "Satellite Monitoring Status of all PRNs",
     &TFrmViewer::MnuViews_Monitor, nullptr},
};

using FixedGraphItemsTest = ViewerFixture;

TEST_F(FixedGraphItemsTest, EachItemShowsItsGraphUnderItsTitleAndTakesTheCheckMarkOfItsMenu) {
    // Every graph of its own width, so the picture tells which file was read.
    std::map<QString, int> widths;
    // A width is given to each distinct file on its first appearance. A file listed twice, such as
    // QV_MT_GAP_1.bmp, keeps its first width and is written once, so its later case still matches.
    for (const FixedCase &c : kFixedCases) {
        const QString file = QLatin1String(c.file);
        if (!widths.count(file)) {
            // widths.size() counts the files already seen before this insert. QV_MT_Refresh_00.bmp
            // gets 100, QV_MT_Refresh_01.bmp gets 101, and so on in table order.
            const int width = 100 + int(widths.size());
            widths[file] = width;
            ASSERT_NO_FATAL_FAILURE(WriteGraph(file, width, 40));
        }
    }
    // Marks a click must clear: a monitoring leaf, and the fit toggle of the safety index
    // menu, which its items leave alone.
    viewer->PrnItem(5, 3)->SetChecked(true);
    // Both marks stay set until a click in their own menu acts. The monitoring leaf must be gone
    // after the last case, AllPRNs1, whose expected set holds AllPRNs1 alone. The fit toggle is
    // checked again after the loop, and CheckedBelow leaves it out of every comparison by its
    // name.
    viewer->FittoWindowSI->SetChecked(true);

    for (const FixedCase &c : kFixedCases) {
        // The caption is reset before each click, so a case with a null title proves that the
        // click itself leaves the caption, rather than inheriting one set by the case before.
        const QString before = QStringLiteral("Message Gap Analysis");
        viewer->SetCaption(before);
        Item(c.item)->Click();
        // Every distinct file was written with its own width, so the picture's width names the
        // file actually read.
        EXPECT_EQ(viewer->Img->Picture().Width(), widths[QLatin1String(c.file)]) << c.item;
        EXPECT_EQ(viewer->Caption(), c.title ? QString::fromLatin1(c.title) : before) << c.item;
        // The expected marks under the item's menu are the item alone, plus its group for
        // safety-index items. Anything else still checked there fails the case.
        Names marks{QLatin1String(c.item)};
        if (c.group)
            marks.insert(QLatin1String(c.group));
        EXPECT_EQ(CheckedBelow(viewer->*c.view), marks) << c.item;
    }
    // Every file in the table was written above, so any error box means a click read the wrong
    // file or failed to load.
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join(u'\n').toStdString();
    EXPECT_TRUE(viewer->FittoWindowSI->Checked());
    // Loading leaves the picture box and the fit state alone.
    EXPECT_EQ(viewer->Img->geometry(), QRect(0, 0, 875, 711));
    EXPECT_FALSE(viewer->Img->Stretch());
}

// Each case presets SI marks directly and clicks one item. The click must leave exactly that item
// and its group checked, whatever other groups held.
TEST_F(FixedGraphItemsTest, SafetyIndexClickClearsTheMarksOfEveryGroup) {
    const struct {
        const char *name;
        QStringList preset; // marks already set, as a run or the radio rule left them
        const char *click;
        Names marks;
    } cases[] = {
        {"run's marks",
         {"HorizontalStanford1", "StanfordDiagram1"},
         "VerticalInverseSICDF1",
         {"VerticalInverseSICDF1", "InverseSafetyIndex1"}},
        {"a mark left in every group",
         {"VerticalStanford1", "HPLHPEvsTime1", "VerticalSIMetrics1", "HorizontalInverseSIPDF1",
          "SafetyIndex1"},
         "VPLVPEvsTime1",
         {"VPLVPEvsTime1", "XPLXPEvsTime1"}},
        {"within one group",
         {"HorizontalSafetyIndex1", "SafetyIndex1"},
         "VerticalSafetyIndex1",
         {"VerticalSafetyIndex1", "SafetyIndex1"}},
        {"group marked without an item",
         {"InverseSafetyIndex1"},
         "HorizontalStanford1",
         {"HorizontalStanford1", "StanfordDiagram1"}},
        {"same item again",
         {"HorizontalSIMetrics1", "SafetyIndex1"},
         "HorizontalSIMetrics1",
         {"HorizontalSIMetrics1", "SafetyIndex1"}},
    };
    // No graph file is written in this test, so each of the five clicks raises one error; the
    // count of 5 after the loop depends on the number of cases.
    for (const auto &c : cases) {
        // Every case starts with no SI marks: all marks the previous case's click left are
        // unchecked first, so they cannot leak into the next expectation.
        for (const QString &name : CheckedBelow(viewer->MnuViews_SI))
            viewer->Menu->Find(name)->SetChecked(false);
        // Presets are set straight on the items, bypassing the click logic, to reproduce states a
        // run or the radio rule could leave.
        for (const QString &name : c.preset)
            viewer->Menu->Find(name)->SetChecked(true);
        // The marks are compared even though the load fails, since the graphs are missing.
        Item(c.click)->Click();
        EXPECT_EQ(CheckedBelow(viewer->MnuViews_SI), c.marks) << c.name;
    }
    // The graphs are missing here: the marks moved all the same.
    EXPECT_EQ(ui_.errors.size(), 5);
}

TEST_F(FixedGraphItemsTest, GraphThatCannotBeLoadedIsReportedWithTheMarksMovedAndTheOldPictureShown) {
    // Only the MT0 graph exists, 300 pixels wide. Every failing load below must leave this picture
    // on show.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_MT_Refresh_00.bmp", 300, 40));
    // A text file under the APV1 map's name, so that case fails while decoding rather than on a
    // missing file.
    QFile text(QStringLiteral("img/QV_XPL_MAP_APV1.png.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // Both clicks come before the cases so the Refresh and SI menus already carry marks, MT01 and
    // HorizontalStanford1 with StanfordDiagram1, which the failing clicks must move.
    Item("MT01")->Click();
    Item("HorizontalStanford1")->Click(); // missing: the run left no safety index graph
    // The failed SI load must not have replaced the MT0 caption, since every case below expects
    // it.
    ASSERT_EQ(viewer->Caption(), "MT0 Refresh Rate");

    const struct {
        const char *item, *file;
        qv::MenuItem *TFrmViewer::*view;
        Names marks;
    } cases[] = {
        {"MT71", "QV_MT_Refresh_07.bmp", &TFrmViewer::MnuViews_Refresh, {"MT71"}},
        {"Zoomon06secs1", "QV_MT_GAP_2.bmp", &TFrmViewer::MnuViews_Gap, {"Zoomon06secs1"}},
        {"VerticalSafetyIndex1",
         "QV_SI_Vertical.png.bmp",
         &TFrmViewer::MnuViews_SI,
         {"VerticalSafetyIndex1", "SafetyIndex1"}},
        {"APV1Availability1", "QV_XPL_MAP_APV1.png.bmp", &TFrmViewer::MnuViews_XPLMAP, {"APV1Availability1"}},
        {"AllPRNs1", "QV_MONITOR_ALLPRN.bmp", &TFrmViewer::MnuViews_Monitor, {"AllPRNs1"}},
    };
    for (const auto &c : cases) {
        // Errors are cleared per case so that exactly one box is counted per failing click.
        ui_.errors.clear();
        Item(c.item)->Click();
        ASSERT_EQ(ui_.errors.size(), 1) << c.item;
        // The message must name the file the click tried, whether it was missing or undecodable.
        EXPECT_TRUE(ui_.errors.first().contains(QLatin1String(c.file))) << ui_.errors.first().toStdString();
        EXPECT_EQ(viewer->Caption(), "MT0 Refresh Rate") << c.item;
        EXPECT_EQ(viewer->Img->Picture().Width(), 300) << c.item;
        // Even though the load failed, the mark moves to the clicked item, and for the SI item to
        // its group as well.
        EXPECT_EQ(CheckedBelow(viewer->*c.view), c.marks) << c.item;
    }
}

} // namespace
