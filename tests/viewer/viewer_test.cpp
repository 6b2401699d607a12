// The viewer window: its menus as created, the per-satellite items and their check marks,
// loading graphs, the dividers of the PRN submenus, fit to window and resizing, closing.
#include "ViewerFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <set>

namespace {

using Names = std::set<QString>;

// The names of the checked items among the leaves and the items that share marks with them.
Names CheckedMarks()
{
    // Collected into a std::set, so comparing against the expected marks ignores the order in
    // which they were found.
    Names names;
    // Every PRN of ViewerPrnList is asked in every kind; PrnItem must give a leaf for each pair,
    // because its result is used without a null check.
    for (int kind = 1; kind <= TFrmViewer::kPrnKinds; ++kind)
        for (int prn : ViewerPrnList())
            if (FrmViewer->PrnItem(prn, kind)->Checked())
                names.insert(FrmViewer->PrnItem(prn, kind)->Name());
    // These three head items carry marks beside the leaves: a kind 1 UDRE leaf brings UDREFCs1, a
    // kind 2 leaf brings UDREDistribution1, and AllPRNs1 is marked on its own.
    for (qv::MenuItem *item : {FrmViewer->UDREFCs1, FrmViewer->UDREDistribution1, FrmViewer->AllPRNs1})
        if (item->Checked())
            names.insert(item->Name());
    // Leaves not checked add nothing, so an empty set means no mark anywhere.
    return names;
}

// What the submenu shows when it opens: captions, and "-" for each divider drawn.
QStringList Shown(qv::MenuItem *submenu)
{
    // Dividers come out as "-", so a test can see where the submenu draws them.
    QStringList shown;
    // Every child is walked in menu order, including separators and a head item such as All PRNs.
    for (int i = 0; i < submenu->Count(); ++i) {
        qv::MenuItem *item = submenu->Items(i);
        // Asks the QMenu behind the item where this entry sits.
        const QRect place = submenu->Menu()->actionGeometry(item->Action());
        // An entry counts as shown only when the menu gave it a valid, non-empty rectangle; hidden
        // items and dividers the menu drops get none.
        if (place.isValid() && !place.isEmpty())
            shown << (item->IsSeparator() ? QStringLiteral("-") : item->Caption());
    }
    // For example, with only PRN 001 and 120 visible in a three-group submenu, the result is
    // "001", "-", "120".
    return shown;
}

using ViewerTest = ViewerFixture;

// Pins down the window as built: size, caption, sliders, menu bar, File menu and the flags of
// named items.
TEST_F(ViewerTest, WindowAndMenusAsCreated)
{
    // The window caption before any graph is loaded; later tests check it is kept.
    EXPECT_EQ(viewer->Caption(), "Quorvel");
    EXPECT_EQ(viewer->WindowWidth(), 800);
    EXPECT_EQ(viewer->WindowHeight(), 600);
    EXPECT_FALSE(viewer->isVisible());
    // The first picture box is 875 x 711 and starts empty and unstretched.
    EXPECT_EQ(viewer->Img->geometry(), QRect(0, 0, 875, 711));
    EXPECT_TRUE(viewer->Img->Picture().Empty());
    EXPECT_FALSE(viewer->Img->Stretch());
    EXPECT_FALSE(viewer->ToolBar1->isVisibleTo(viewer));
    const struct {
        TrackBar *bar;
        int left, width;
    } sliders[] = {{viewer->TrackBar1, 0, 217}, {viewer->TrackBar2, 217, 150}, {viewer->TrackBar3, 367, 150}};
    // Each slider runs 1 to 10, starts at 1 and is hidden while the tool bar is.
    for (const auto &s : sliders) {
        EXPECT_EQ(s.bar->Left(), s.left);
        EXPECT_EQ(s.bar->Width(), s.width);
        EXPECT_EQ(s.bar->Min(), 1);
        EXPECT_EQ(s.bar->Max(), 10);
        EXPECT_EQ(s.bar->Position(), 1);
        EXPECT_FALSE(s.bar->isVisibleTo(viewer));
    }

    // The menu bar: File, then the sixteen View menus, of which only the safety index one shows.
    qv::MainMenu *menu = viewer->Menu;
    // 17 = the File menu plus the sixteen View menus.
    ASSERT_EQ(menu->Count(), 17);
    // File comes first and starts hidden.
    EXPECT_EQ(menu->Items(0), viewer->File1);
    EXPECT_FALSE(viewer->File1->Visible());
    const char *suffixes[] = {"Dist", "Refresh", "Gap", "IGP", "UDRE", "Monitor", "LTC", "FCDF",
                              "XPL", "IONO", "TROPO", "VARS", "TCOR", "TIMEOUT", "SI", "XPLMAP"};
    // The View menus follow in the order of suffixes, one to one.
    for (int i = 0; i < 16; ++i) {
        qv::MenuItem *view = menu->Items(i + 1);
        EXPECT_EQ(view->Name(), QStringLiteral("MnuViews_") + suffixes[i]);
        EXPECT_EQ(view->Caption(), "&View");
        // Only the safety index View menu shows at creation.
        EXPECT_EQ(view->Visible(), view == viewer->MnuViews_SI) << suffixes[i];
        // The fit item is always the last entry of its View menu and is not a radio item.
        qv::MenuItem *fit = view->Items(view->Count() - 1);
        EXPECT_EQ(fit->Name(), QStringLiteral("FittoWindow") + suffixes[i]);
        EXPECT_EQ(fit->Caption(), "&Fit to Window");
        EXPECT_FALSE(fit->RadioItem());
        // ViewMenus pairs each menu with its fit item in the same order.
        EXPECT_EQ(viewer->ViewMenus()[i].menu, view);
        EXPECT_EQ(viewer->ViewMenus()[i].fit, fit);
    }
    // The Dist menu holds nothing but its fit item.
    EXPECT_EQ(viewer->MnuViews_Dist->Count(), 1);
    // What the menu bar itself shows: one View menu that opens its submenu.
    QList<QAction *> shown;
    // Counts the actions the menu bar really shows, not what the items report.
    for (QAction *action : viewer->MenuBar()->actions())
        if (action->isVisible())
            shown << action;
    // Exactly one visible entry: the safety index View menu.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first()->text(), "&View");
    ASSERT_NE(shown.first()->menu(), nullptr);
    // Its popup holds six actions.
    EXPECT_EQ(shown.first()->menu()->actions().size(), 6);

    // File menu.
    ASSERT_EQ(viewer->File1->Count(), 4);
    // File holds Save as, Print, a divider at index 2 and Close.
    EXPECT_EQ(viewer->MnuSaveas->Caption(), "&Save as ...");
    // The shortcuts are assigned to the items even though the actions carry none while File is
    // hidden.
    EXPECT_EQ(viewer->MnuSaveas->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(viewer->Print1->Caption(), "Print ...");
    EXPECT_EQ(viewer->Print1->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // Index 2 is the divider between Print and Close.
    EXPECT_TRUE(viewer->File1->Items(2)->IsSeparator());
    // Close has no shortcut tested.
    EXPECT_EQ(viewer->MnuClose->Caption(), "&Close");
    // Its shortcuts are off while the File menu is hidden.
    EXPECT_TRUE(viewer->MnuSaveas->Action()->shortcut().isEmpty());

    // Items with names and captions, radio or not, enabled, checked and shown at design.
    const struct {
        // One row per named item, with the flags it has at design time.
        const char *name, *caption;
        // Radio, enabled, checked and visible are compared one by one so a failure names the item.
        bool radio, enabled, checked, visible;
    } items[] = {
        {"MT01", "MT&0 - Test Mode", true, true, false, true},
        {"LT1", "&Long term corrections", true, true, false, true},
        {"Zoomon06secs1", "&Zoom in 0 - 6 secs ...", true, true, false, true},
        {"HorandVerProtectionLevel1", "Hor and Ver Protection Level", true, true, true, true},
        {"VerticalProtectionLevel1", "&Vertical Protection Level", true, true, false, true},
        {"StanfordDiagram1", "Stanford Diagram", true, true, false, true},
        {"VerticalInverseSIPDF1", "Vertical Inverse SI PDF", true, true, false, true},
        {"AverageVPLValues1", "Average VPL Values", true, true, false, true},
        {"MapofIGPs1", "Map of IGPs", true, false, false, true},
        {"LaunchIGPMonitoringVideo1", "Launch IGP Monitoring Video", false, false, false, true},
        {"N1SigmaDistributionforIGP1", "1-Sigma GIVE Distribution for IGPs", true, false, false, true},
        {"N1SigmavsTimeforIGP1", "1-Sigma GIVE vs Time for IGPs", true, false, false, true},
        {"IONO3DMap1", "IONO 3D Map", true, false, false, true},
        {"AllPRNs1", "All PRNs", true, true, false, false},
        {"UDREFCs1", "UDRE and FCs for PRN...", true, true, false, true},
        {"UDREDistribution1", "UDREI Distribution for PRN...", true, true, false, true},
        {"OrbitCorrectionsforPRN1", "&Orbit Corrections for PRN ...", false, true, false, true},
        {"TimeoutforPRN1", "Timeout for PRN", false, true, false, true},
    };
    for (const auto &e : items) {
        // Item looks the name up; a missing item stops the test rather than crashing on null.
        qv::MenuItem *item = Item(e.name);
        ASSERT_NE(item, nullptr);
        // Captions hold "&" accelerators and are compared as UTF-8.
        EXPECT_EQ(item->Caption(), QString::fromUtf8(e.caption)) << e.name;
        EXPECT_EQ(item->RadioItem(), e.radio) << e.name;
        EXPECT_EQ(item->Enabled(), e.enabled) << e.name;
        EXPECT_EQ(item->Checked(), e.checked) << e.name;
        // All PRNs starts hidden; every other row starts shown.
        EXPECT_EQ(item->Visible(), e.visible) << e.name;
    }
    // The IGP menu's dividers and the monitoring submenu's head.
    EXPECT_TRUE(viewer->MnuViews_IGP->Items(2)->IsSeparator());
    // The IGP menu has dividers at indices 2 and 5.
    EXPECT_TRUE(viewer->MnuViews_IGP->Items(5)->IsSeparator());
    // All PRNs heads the monitoring submenu at index 0.
    EXPECT_EQ(viewer->SatelliteMonitoringStatusofPRN1->Items(0), viewer->AllPRNs1);
}

// Walks the whole menu tree and requires each divider to be a Qt separator action with no text.
TEST_F(ViewerTest, SeparatorsShowNoText)
{
    // Some styles draw a separator's text beside its line.
    int separators = 0;
    // A std::function so the lambda can call itself for nested submenus.
    std::function<void(qv::MenuItem *)> walk = [&](qv::MenuItem *item) {
        for (int i = 0; i < item->Count(); ++i) {
            qv::MenuItem *child = item->Items(i);
            if (child->IsSeparator()) {
                ++separators;
                // The item's own flag and its QAction must agree.
                EXPECT_TRUE(child->Action()->isSeparator());
                // The parent's name and index locate a failing divider.
                EXPECT_EQ(child->Action()->text(), "") << item->Name().toStdString() << " item " << i;
            }
            // Recurse into every child; leaves simply have no children.
            walk(child);
        }
    };
    // Start from the main menu so File and all View menus are covered.
    walk(viewer->Menu);
    // Guards against passing with nothing walked.
    EXPECT_GT(separators, 0);
}

// Checks the eleven PRN submenus: names, captions, dividers and the lookups by name and by PRN and
// kind.
TEST_F(ViewerTest, EightyLeavesPerSubmenuReachableByName)
{
    // The position in this list, counted from 1, is the kind number used in leaf names.
    const char *submenus[] = {"UDREFCs1",
                              "UDREDistribution1",
                              "SatelliteMonitoringStatusofPRN1",
                              "OrbitCorrectionsforPRN1",
                              "ClockCorrectionsforPRN1",
                              "FastCorrectionsDegradationFactorforPRN1",
                              "IonosphericCorrectionsforPRN1",
                              "TroposphericCorrectionsforPRN1",
                              "ResidualCorrectionsforPRN1",
                              "TotalCorrectionsforPRN1",
                              "TimeoutforPRN1"};
    int leaves = 0;
    // Kinds 1 to 11; the array holds exactly eleven names.
    for (int kind = 1; kind <= 11; ++kind) {
        qv::MenuItem *submenu = Item(submenus[kind - 1]);
        QStringList captions;
        for (int i = 0; i < submenu->Count(); ++i) {
            qv::MenuItem *item = submenu->Items(i);
            // The All PRNs head is left out, so the monitoring submenu compares like the others.
            if (item == viewer->AllPRNs1)
                continue;
            // Captions and "-" are collected so the divider positions can be checked.
            captions << (item->IsSeparator() ? QStringLiteral("-") : item->Caption());
            if (item->IsSeparator())
                continue;
            ++leaves;
            // The name is "N", the three-digit caption, then the kind: PRN 038 of kind 1 is
            // "N0381".
            EXPECT_EQ(item->Name(), QStringLiteral("N") + item->Caption() + QString::number(kind));
            // Find by name and PrnItem by number must give the same object.
            EXPECT_EQ(viewer->Menu->Find(item->Name()), item);
            EXPECT_EQ(viewer->PrnItem(item->Caption().toInt(), kind), item);
            EXPECT_TRUE(item->RadioItem());
            // Every leaf starts hidden and unchecked and is a radio item.
            EXPECT_FALSE(item->Visible());
            EXPECT_FALSE(item->Checked());
        }
        // 102 entries = 100 leaves and 2 dividers.
        EXPECT_EQ(captions.size(), 102);
        // Three groups: 001 to 037 (37 leaves), so the first divider is at index 37.
        EXPECT_EQ(captions.indexOf("-"), 37) << kind;
        // 038 to 061 occupy indices 38 to 61 (24 leaves), so the second divider is at 62.
        EXPECT_EQ(captions.lastIndexOf("-"), 62) << kind;
        EXPECT_EQ(captions.first(), "001");
        EXPECT_EQ(captions[38], "038");
        // 120 to 158 (39 leaves) form the last group; 37 + 24 + 39 = 100.
        EXPECT_EQ(captions[63], "120");
        EXPECT_EQ(captions.last(), "158");
    }
    // 11 kinds x 100 leaves.
    EXPECT_EQ(leaves, 1100);
    // Names in range: each pairs a PRN inside one of the three groups with a kind from 1 to 11.
    for (const char *name : {"N0011", "N0405", "N13811", "N0613", "N1421", "N15811"})
        EXPECT_NE(viewer->Menu->Find(name), nullptr) << name;
    // Out of range: PRN 062 and 119 fall between groups, 159 lies beyond, and kinds 0 and 12 do
    // not exist.
    for (const char *name : {"N0621", "N1191", "N13912", "N0010", "N1591", "N15911"})
        EXPECT_EQ(viewer->Menu->Find(name), nullptr) << name;
    // PRN 62 falls in the gap between the second and third groups, so PrnItem finds no leaf for
    // it.
    EXPECT_EQ(viewer->PrnItem(62, 1), nullptr);
}

// Each case clicks items in order and compares the resulting marks with the expected set.
TEST_F(ViewerTest, ClicksMoveCheckMarksByTheRadioRuleOfEachSubmenu)
{
    // name labels the case, clicks are item names, and marks are the expected checked set.
    const struct {
        const char *name;
        QStringList clicks;
        Names marks;
    } cases[] = {
        {"UDRE leaf", {"N0011"}, {"N0011", "UDREFCs1"}},
        {"UDRE column 1 then 2", {"N0011", "N0012"}, {"N0012", "UDREDistribution1"}},
        {"UDRE column 1 twice", {"N0011", "N0021"}, {"N0021", "UDREFCs1"}},
        {"UDRE column 2 then 1", {"N1202", "N0381"}, {"N0381", "UDREFCs1"}},
        {"UDRE same leaf again", {"N0011", "N0011"}, {"N0011", "UDREFCs1"}},
        {"LTC orbit then clock", {"N0054", "N0075"}, {"N0054", "N0075"}},
        {"LTC columns independent", {"N0054", "N0075", "N0084"}, {"N0075", "N0084"}},
        {"LTC clock replaces clock", {"N0075", "N1385"}, {"N1385"}},
        {"monitoring leaf clears All PRNs", {"AllPRNs1", "N0013"}, {"N0013"}},
        {"All PRNs clears a monitoring leaf", {"N0013", "AllPRNs1"}, {"AllPRNs1"}},
        {"columns of different menus", {"N0016", "N0027", "N0038", "N0049", "N00510"}, {"N0016", "N0027", "N0038", "N0049", "N00510"}},
        {"one leaf per column", {"N0016", "N1206", "N0019", "N0619"}, {"N1206", "N0619"}},
        {"UDRE clears only its own menu", {"N0016", "N0011"}, {"N0016", "N0011", "UDREFCs1"}},
    };
    for (const auto &c : cases) {
        // A fresh viewer per case, so no mark carries over from the previous one.
        delete FrmViewer;
        FrmViewer = viewer = new TFrmViewer(nullptr);
        // All PRNs gets a handler that only checks it, so this test sees its mark and nothing
        // else.
        viewer->AllPRNs1->OnClick = [](QObject *) { FrmViewer->AllPRNs1->SetChecked(true); };
        for (const QString &name : c.clicks)
            viewer->Menu->Find(name)->Click();
        // For example, "N0011" then "N0012": kinds 1 and 2 share one group, so only N0012 stays,
        // with UDREDistribution1.
        EXPECT_EQ(CheckedMarks(), c.marks) << c.name;
    }
    // The graphs are missing here: every click reported it, the marks moved all the same.
    EXPECT_FALSE(ui_.errors.isEmpty());
}

// Each leaf loads its own file from img and sets the window caption for its kind and PRN.
TEST_F(ViewerTest, LeafShowsTheGraphOfItsKindAndPrnUnderItsCaption)
{
    // leaf is the item clicked, file the graph it must load, caption the window title expected.
    const struct {
        const char *leaf, *file, *caption;
    } cases[] = {
        {"N0381", "QV_UDRE_PRN038_1.bmp", "UDRE & FCs for PRN 038"},
        {"N0012", "QV_UDRE_PRN001_2.bmp", "UDREI Distribution for PRN 001"},
        {"N1383", "QV_MONITOR_PRN138.bmp", "Satellite Monitoring Status of PRN 138"},
        {"N0054", "QV_LTC_PRN005_1.bmp", "Long Term Orbital Corrections for PRN 005"},
        {"N0075", "QV_LTC_PRN007_2.bmp", "Long Term Clock Corrections for PRN 007"},
        {"N0616", "QV_FCDF_PRN061.png.bmp", "Fast Correction Degradation Factor for PRN 061"},
        {"N0107", "QV_IONO_PRN010.png.bmp", "Ionospheric Correction for PRN 010"},
        {"N0378", "QV_TROPO_PRN037.png.bmp", "Tropospheric Correction for PRN 037"},
        {"N1229", "QV_VARS_PRN122.png.bmp", "Residual Error Correction for PRN 122"},
        {"N02010", "QV_TCOR_PRN020.png.bmp", "Total Error Correction for PRN 020"},
        {"N12011", "QV_TIMEOUT_PRN120.png.bmp", "Fast Corrections Timeout for PRN 120"},
    };
    // Widths 101 to 111, one per file, so the width shown tells which file was loaded.
    int width = 100;
    for (const auto &c : cases)
        WriteGraph(c.file, ++width, 50);
    // Reset so the second loop expects the same widths in the same order.
    width = 100;
    for (const auto &c : cases) {
        // Each click replaces the previous graph.
        Item(c.leaf)->Click();
        EXPECT_EQ(viewer->Caption(), QString::fromUtf8(c.caption)) << c.leaf;
        // The width proves the right file was loaded for this leaf.
        EXPECT_EQ(viewer->Img->Picture().Width(), ++width) << c.leaf;
    }
    // Any error is printed so a failure shows which load went wrong.
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join(u'\n').toStdString();
    // Loading leaves the picture box alone.
    EXPECT_EQ(viewer->Img->geometry(), QRect(0, 0, 875, 711));

    // A graph rewritten meanwhile shows its new content on the next click.
    WriteGraph("QV_TIMEOUT_PRN120.png.bmp", 333, 50);
    // The same leaf again reads the file anew: the 333 written after the first load is shown.
    Item("N12011")->Click();
    // Had the earlier picture been kept, the width would still be 111.
    EXPECT_EQ(viewer->Img->Picture().Width(), 333);
}

// A load that fails reports once and keeps the last good picture and caption, while the clicked
// leaf still takes the mark.
TEST_F(ViewerTest, GraphThatCannotBeLoadedIsReportedAndLeavesPictureAndCaption)
{
    // 400 x 300 is the picture every failing click must leave in place.
    WriteGraph("QV_UDRE_PRN001_1.bmp", 400, 300);
    Item("N0011")->Click();
    // The caption the later failures must leave unchanged.
    ASSERT_EQ(viewer->Caption(), "UDRE & FCs for PRN 001");

    // Missing, not a bitmap at all, and a PNG under a .bmp name.
    QFile text(QStringLiteral("img/QV_UDRE_PRN002_1.bmp"));
    // PRN 002 kind 1 gets text, not a bitmap.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QImage png(10, 10, QImage::Format_RGB32);
    png.fill(Qt::red);
    // PRN 003 kind 2 gets PNG data under a .bmp name.
    ASSERT_TRUE(png.save(QStringLiteral("img/QV_UDRE_PRN003_2.bmp"), "PNG"));

    // Cut short: Qt's reader would make up the missing rows.
    WriteGraph("QV_UDRE_PRN005_1.bmp", 420, 300);
    QFile cut(QStringLiteral("img/QV_UDRE_PRN005_1.bmp"));
    // 30000 bytes stay of the full file: 420 x 3 = 1260 bytes per row (already a multiple of 4) x
    // 300 rows + 54 header = 378054.
    ASSERT_TRUE(cut.resize(30000));

    // PRN 004 has no file at all; the others are the three broken files.
    for (const char *leaf : {"N0041", "N0021", "N0051", "N0032"}) {
        // Cleared each time, so each click must add exactly one error.
        ui_.errors.clear();
        Item(leaf)->Click();
        EXPECT_EQ(ui_.errors.size(), 1) << leaf;
        EXPECT_EQ(viewer->Caption(), "UDRE & FCs for PRN 001") << leaf;
        EXPECT_EQ(viewer->Img->Picture().Width(), 400) << leaf;
        // The mark moves to the clicked leaf even though its graph did not load.
        EXPECT_TRUE(Item(leaf)->Checked()) << leaf;
    }
    // The list was cleared before the last click, so this error comes from N0032, the PNG.
    EXPECT_TRUE(ui_.errors.constFirst().contains("QV_UDRE_PRN003_2.bmp"));
    // N0032 is kind 2, which brings UDREDistribution1 and clears the kind 1 leaves.
    EXPECT_EQ(CheckedMarks(), (Names{"N0032", "UDREDistribution1"}));
    ui_.errors.clear();
    Item("N0051")->Click();
    ASSERT_EQ(ui_.errors.size(), 1);
    // The message names the file and both byte counts worked out above.
    EXPECT_TRUE(ui_.errors.constFirst().contains("img/QV_UDRE_PRN005_1.bmp\" is cut short: it has 30000 of its 378054 bytes"))
        << ui_.errors.constFirst().toStdString();
}

// The graph path is relative, so changing the current directory between clicks changes which file
// loads.
TEST_F(ViewerTest, GraphsComeFromTheCurrentDirectoryAtTheMomentOfTheClick)
{
    WriteGraph("QV_MONITOR_PRN001.bmp", 10, 10);
    // A second folder with its own img holding a 20-pixel-wide copy of the same graph name.
    QTemporaryDir other;
    QDir(other.path()).mkdir("img");
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(other.path() + "/img/QV_MONITOR_PRN001.bmp", "BMP"));

    Item("N0013")->Click();
    EXPECT_EQ(viewer->Img->Picture().Width(), 10);
    // Only the current directory changes; the same leaf is clicked again.
    QDir::setCurrent(other.path());
    Item("N0013")->Click();
    EXPECT_EQ(viewer->Img->Picture().Width(), 20);
}

// Masks of today's GEOs hold SBAS PRNs up to 158: each of their graphs can be opened.
TEST_F(ViewerTest, EverySbasPrnOfAMaskHasALeafInEveryKindAndNoneBeyond)
{
    // PRN with whether a leaf is expected for it.
    const struct {
        int prn;
        bool offered;
    } cases[] = {{120, true}, {142, true}, {158, true}, {159, false}, {210, false}};
    // One file pattern per kind, in kind order; %1 takes the PRN.
    const char *const files[] = {"QV_UDRE_PRN%1_1.bmp",     "QV_UDRE_PRN%1_2.bmp",    "QV_MONITOR_PRN%1.bmp",
                                 "QV_LTC_PRN%1_1.bmp",      "QV_LTC_PRN%1_2.bmp",     "QV_FCDF_PRN%1.png.bmp",
                                 "QV_IONO_PRN%1.png.bmp",   "QV_TROPO_PRN%1.png.bmp", "QV_VARS_PRN%1.png.bmp",
                                 "QV_TCOR_PRN%1.png.bmp",   "QV_TIMEOUT_PRN%1.png.bmp"};
    for (const auto &c : cases) {
        // All PRNs here are three digits, so QString::number gives the caption as is.
        const QString ppp = QString::number(c.prn);
        for (int kind = 1; kind <= 11; ++kind) {
            SCOPED_TRACE(QStringLiteral("PRN %1 kind %2").arg(c.prn).arg(kind).toStdString());
            // For example, PRN 120 kind 11 gives "N12011".
            const QString leafName = QStringLiteral("N%1%2").arg(ppp).arg(kind);
            qv::MenuItem *leaf = viewer->PrnItem(c.prn, kind);
            // Find and PrnItem must agree, null included.
            EXPECT_EQ(viewer->Menu->Find(leafName), leaf);
            if (!c.offered) {
                EXPECT_EQ(leaf, nullptr);
                continue;
            }
            ASSERT_NE(leaf, nullptr);
            EXPECT_EQ(leaf->Caption(), ppp);
            // For example, PRN 142 kind 3 gives "QV_MONITOR_PRN142.bmp".
            const QString file = QString::fromLatin1(files[kind - 1]).arg(ppp);
            // Width 100 + kind tells which kind's file was shown.
            ASSERT_NO_FATAL_FAILURE(WriteGraph(file, 100 + kind, 20));
            ui_.errors.clear();
            // Each leaf is clicked once, after its file is written.
            leaf->Click();
            EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join(u'\n').toStdString();
            EXPECT_EQ(viewer->Img->Picture().Width(), 100 + kind);
            // Every kind's caption ends with the PRN.
            EXPECT_TRUE(viewer->Caption().endsWith(ppp)) << viewer->Caption().toStdString();
        }
    }
}

// A divider shows only where the items on both sides of it are shown, so no divider stands at an
// end or next to another.
TEST_F(ViewerTest, DividersShowOnlyBetweenVisibleGroups)
{
    const struct {
        const char *name;
        // The PRNs whose leaves are made visible in this case.
        std::vector<int> prns;
        bool allPrns;
        QStringList shown;
    } cases[] = {
        {"nothing found", {}, false, {}},
        {"first and last group", {1, 37, 120}, false, {"001", "037", "-", "120"}},
        {"middle group only", {38, 40, 61}, false, {"038", "040", "061"}},
        {"all three groups", {2, 45, 131}, false, {"002", "-", "045", "-", "131"}},
        {"last group only", {138}, false, {"138"}},
        {"All PRNs counts with the first group", {120}, true, {"All PRNs", "-", "120"}},
        {"All PRNs with the first group", {5}, true, {"All PRNs", "005"}},
        {"All PRNs alone", {}, true, {"All PRNs"}},
    };
    for (const auto &c : cases) {
        // The monitoring submenu, which has All PRNs as its head.
        qv::MenuItem *submenu = viewer->SatelliteMonitoringStatusofPRN1;
        // Visibility is reset every case for All PRNs and all leaves, so cases do not depend on
        // each other.
        viewer->AllPRNs1->SetVisible(c.allPrns);
        for (int prn : ViewerPrnList())
            viewer->PrnItem(prn, 3)->SetVisible(std::find(c.prns.begin(), c.prns.end(), prn) != c.prns.end());
        // All PRNs joins the first group: with PRN 5 no divider is needed, with only PRN 120 one
        // is.
        EXPECT_EQ(Shown(submenu), c.shown) << c.name;
    }
    // A submenu without a head item follows the same rule.
    viewer->PrnItem(61, 8)->SetVisible(true);
    viewer->PrnItem(120, 8)->SetVisible(true);
    // Only the first and last groups show, so just one divider lies between them.
    EXPECT_EQ(Shown(viewer->TroposphericCorrectionsforPRN1), (QStringList{"061", "-", "120"}));
}

// As a run leaves the viewer: its View menu shown, the graph box set with scroll bars over it,
// a graph shown (one smaller than every box, which the box keeps its size for).
void PrepareRun(TFrmViewer *viewer, qv::MenuItem *menu, QSize box)
{
    // The run's View menu becomes visible; the others keep their state.
    menu->SetVisible(true);
    QImage graph(100, 100, QImage::Format_RGB32);
    graph.fill(Qt::white);
    // 100 x 100 is smaller than every box in the tests that use this.
    viewer->Img->Picture().Assign(graph);
    // Lets the picture box learn its content changed.
    viewer->Img->PictureChanged();
    viewer->Img->resize(box);
    // Both bars shown, as a run leaves them.
    viewer->HorzScrollBar.SetVisible(true);
    viewer->VertScrollBar.SetVisible(true);
    // The ranges equal the box size the run chose.
    viewer->HorzScrollBar.SetRange(box.width());
    viewer->VertScrollBar.SetRange(box.height());
}

// The state a test compares after each step.
struct Box {
    QSize img;
    // bars is true only when both scroll bars are visible.
    bool stretch, bars;
    QSize ranges;
};
// Reads size, stretch, bars and ranges at one moment.
Box Observe(TFrmViewer *v)
{
    // Ranges are read even when the bars are hidden.
    return {v->Img->size(), v->Img->Stretch(), v->HorzScrollBar.Visible() && v->VertScrollBar.Visible(),
            QSize(v->HorzScrollBar.Range(), v->VertScrollBar.Range())};
}
void ExpectBox(const Box &b, QSize img, bool stretch, bool bars, QSize ranges, const char *what)
{
    // what names the step in any failure.
    EXPECT_EQ(b.img, img) << what;
    EXPECT_EQ(b.stretch, stretch) << what;
    EXPECT_EQ(b.bars, bars) << what;
    // Ranges matter only where bars are expected; hidden bars may keep any range.
    if (bars) {
        EXPECT_EQ(b.ranges, ranges) << what;
    }
}

// Fit on stretches the picture over the window without bars; fit off restores the box each View
// menu uses, with bars.
TEST_F(ViewerTest, FitToggleStretchesOverTheWindowAndRestoresTheGraphBox)
{
    const struct {
        // Member pointers let one table run over menus of different names.
        qv::MenuItem *TFrmViewer::*menu;
        qv::MenuItem *TFrmViewer::*fit;
        QSize box;
    } cases[] = {
        {&TFrmViewer::MnuViews_Dist, &TFrmViewer::FittoWindowDist, {1201, 900}},
        {&TFrmViewer::MnuViews_Refresh, &TFrmViewer::FittoWindowRefresh, {875, 647}},
        {&TFrmViewer::MnuViews_Gap, &TFrmViewer::FittoWindowGap, {1024, 768}},
        {&TFrmViewer::MnuViews_UDRE, &TFrmViewer::FittoWindowUDRE, {875, 647}},
        {&TFrmViewer::MnuViews_Monitor, &TFrmViewer::FittoWindowMonitor, {875, 647}},
        {&TFrmViewer::MnuViews_LTC, &TFrmViewer::FittoWindowLTC, {875, 647}},
        {&TFrmViewer::MnuViews_FCDF, &TFrmViewer::FittoWindowFCDF, {960, 720}},
        {&TFrmViewer::MnuViews_SI, &TFrmViewer::FittoWindowSI, {960, 720}},
        {&TFrmViewer::MnuViews_XPLMAP, &TFrmViewer::FittoWindowXPLMAP, {960, 720}},
    };
    // Shown and settled so sizes come from a real layout.
    viewer->show();
    Settle();
    for (const auto &c : cases) {
        qv::MenuItem *fit = viewer->*c.fit;
        // The 100 x 100 box set here must not survive the toggle off.
        PrepareRun(viewer, viewer->*c.menu, {100, 100});
        fit->Click();
        EXPECT_TRUE(fit->Checked());
        // In the 800 x 600 window the fitted picture is 750 x 530: 50 narrower and 70 shorter.
        ExpectBox(Observe(viewer), {750, 530}, true, false, {}, "on");
        fit->Click();
        EXPECT_FALSE(fit->Checked());
        // Off gives the menu's own box, e.g. 1201 x 900 for Dist, with matching ranges.
        ExpectBox(Observe(viewer), c.box, false, true, c.box, "off");
        (viewer->*c.menu)->SetVisible(false);
    }
    // Toggling fit does not touch the caption.
    EXPECT_EQ(viewer->Caption(), "Quorvel");
}

// A resize refits or resets the box only for the first six View menus; the later ten keep a fitted
// picture as it was.
TEST_F(ViewerTest, ResizeRefitsOnlyTheFirstSixViewMenus)
{
    viewer->show();
    Settle();
    // Each resize is settled before the box is read.
    auto resizeTo = [&](int w, int h) {
        viewer->SetWindowSize(w, h);
        Settle();
    };

    // Refresh, UDRE and monitoring come back at 875 x 640 unfitted; the toggle brings 647.
    PrepareRun(viewer, viewer->MnuViews_UDRE, {875, 647});
    resizeTo(900, 700);
    // Unfitted after the resize: the box is 875 x 640, not the 647 set before.
    ExpectBox(Observe(viewer), {875, 640}, false, true, {875, 640}, "UDRE unfitted");
    viewer->FittoWindowUDRE->Click();
    resizeTo(1000, 800);
    // Fitted at 1000 x 800: again 50 and 70 less, 950 x 730.
    ExpectBox(Observe(viewer), {950, 730}, true, false, {}, "UDRE fitted");
    viewer->FittoWindowUDRE->Click();
    // Toggling off brings back the 875 x 647 box.
    ExpectBox(Observe(viewer), {875, 647}, false, true, {875, 647}, "UDRE toggle off");
    viewer->MnuViews_UDRE->SetVisible(false);

    // The first visible of the six decides.
    PrepareRun(viewer, viewer->MnuViews_Gap, {1024, 768});
    // Gap comes before Monitor in menu order, so Gap's box is kept.
    viewer->MnuViews_Monitor->SetVisible(true);
    resizeTo(820, 620);
    ExpectBox(Observe(viewer), {1024, 768}, false, true, {1024, 768}, "gap before monitoring");
    viewer->MnuViews_Gap->SetVisible(false);
    viewer->MnuViews_Monitor->SetVisible(false);

    // The IGP sliders follow the picture's width.
    PrepareRun(viewer, viewer->MnuViews_IGP, {1024, 768});
    viewer->FittoWindowIGP->Click();
    // The window is 820 wide after the earlier resize; fitted, the sliders take the picture's
    // width of 820 - 50 = 770.
    for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3})
        EXPECT_EQ(bar->Width(), 770);
    // 700 - 50 = 650 after this resize.
    resizeTo(700, 500);
    for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3})
        EXPECT_EQ(bar->Width(), 650);
    // The sliders keep their left edges; only widths change.
    EXPECT_EQ(viewer->TrackBar2->Left(), 217);
    viewer->FittoWindowIGP->Click();
    // Unfitted the picture is wider than the window: the sliders end where the view does.
    const int inSight = viewer->Scroller->viewport()->width();
    // Only then does the viewport, not the 1024 picture, set the limit.
    EXPECT_LT(inSight, 1024);
    for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3})
        EXPECT_EQ(bar->Width(), inSight);
    viewer->MnuViews_IGP->SetVisible(false);

    // The later ten keep a fitted picture at its old size.
    PrepareRun(viewer, viewer->MnuViews_LTC, {875, 647});
    viewer->FittoWindowLTC->Click();
    // LTC is among the later ten menus.
    const QSize fitted = viewer->Img->size();
    resizeTo(1100, 900);
    // The larger window leaves the fitted size unchanged.
    EXPECT_EQ(viewer->Img->size(), fitted);
}

// Before a run sets them, the scroll ranges track the picture box; a range a run sets holds.
TEST_F(ViewerTest, BeforeAnyRunTheScrollRangesFollowThePictureUntilARunSetsThem)
{
    // A safety-index graph an earlier session left, opened before the first run: larger
    // than the first picture box (875 x 711), which grows to it.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_SI_Stanford_Horizontal.png.bmp", 960, 720));
    // Opens the viewer as the user would before a run.
    main->BtnViewerClick(nullptr);
    // Loads the safety index graph left from an earlier session.
    viewer->HorizontalStanford1->Click();
    Settle();
    ASSERT_EQ(viewer->Img->Picture().Width(), 960);
    // The ranges took the picture's size.
    EXPECT_EQ(QSize(viewer->HorzScrollBar.Range(), viewer->VertScrollBar.Range()), QSize(960, 720));
    // What the user gets: bars that reach the picture's far edges.
    const QSize view = viewer->Scroller->viewport()->size();
    // A scroll maximum is the content size less the viewport size: 960 - width.
    EXPECT_EQ(viewer->Scroller->horizontalScrollBar()->maximum(), 960 - view.width());
    EXPECT_EQ(viewer->Scroller->verticalScrollBar()->maximum(), 720 - view.height());
    // The box alone grows, and the vertical range follows it to 800.
    viewer->Img->resize(900, 800);
    Settle();
    EXPECT_EQ(viewer->Scroller->verticalScrollBar()->maximum(), 800 - view.height());

    // A range set by a run holds whatever the picture's size; the other keeps its value.
    viewer->HorzScrollBar.SetRange(960);
    viewer->Img->resize(300, 200);
    Settle();
    // Neither range follows the shrink to 300 x 200: 960 is held, and the vertical stays at 800.
    EXPECT_EQ(QSize(viewer->HorzScrollBar.Range(), viewer->VertScrollBar.Range()), QSize(960, 800));
    // The bar still reaches the far edge of 960.
    EXPECT_EQ(viewer->Scroller->horizontalScrollBar()->maximum(), 960 - view.width());
}

// However an unfitted graph larger than its box comes to be shown, the box grows to the graph and
// the bars reach its edges.
TEST_F(ViewerTest, UnfittedGraphLargerThanItsBoxIsReachedWhateverShowsIt)
{
    viewer->show();
    Settle();
    // Larger than the 875 x 640 box in both directions.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_LTC_PRN005_1.bmp", 1100, 900));
    // 647 rows against the 640-row box.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_UDRE_PRN005_1.bmp", 875, 647));
    const struct {
        const char *what;
        qv::MenuItem *TFrmViewer::*menu;
        // The steps that bring the graph onto the screen.
        std::function<void()> show;
        QSize graph;
    } cases[] = {
        {"a leaf", &TFrmViewer::MnuViews_LTC, [] { Item("N0054")->Click(); }, {1100, 900}},
        {"fit switched off", &TFrmViewer::MnuViews_LTC,
         [this] {
             // The leaf loads the 1100 x 900 graph.
             Item("N0054")->Click();
             viewer->FittoWindowLTC->Click();
             // Fit on then off must end where the leaf left it.
             viewer->FittoWindowLTC->Click();
         },
         {1100, 900}},
        // A resize gives the three menus a box 7 rows short of their graphs.
        {"a resize", &TFrmViewer::MnuViews_UDRE,
         [this] {
             // The UDRE graph is loaded before the window is resized.
             Item("N0051")->Click();
             // A resize puts the box back to 875 x 640; the 647-row graph must still fit.
             viewer->SetWindowSize(820, 620);
         },
         {875, 647}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same 875 x 640 box.
        PrepareRun(viewer, viewer->*c.menu, {875, 640});
        c.show();
        Settle();
        // Box and ranges equal the graph, not the box.
        ExpectBox(Observe(viewer), c.graph, false, true, c.graph, c.what);
        const QSize view = viewer->Scroller->viewport()->size();
        // The bars reach the graph's right edge.
        EXPECT_EQ(viewer->Scroller->horizontalScrollBar()->maximum(), c.graph.width() - view.width());
        // And its bottom edge: 647 - viewport height in the resize case.
        EXPECT_EQ(viewer->Scroller->verticalScrollBar()->maximum(), c.graph.height() - view.height());
        (viewer->*c.menu)->SetVisible(false);
    }
}

// Bars are shown only while a graph is loaded and not fitted.
TEST_F(ViewerTest, ScrollBarsStandOnlyOverAGraphShownUnfitted)
{
    viewer->show();
    Settle();
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_UDRE_PRN005_1.bmp", 1100, 900));
    viewer->MnuViews_UDRE->SetVisible(true);
    // Checks that both program bars agree and that the scroller's horizontal bar matches them.
    const auto bars = [this] {
        // Both program bars must always agree.
        EXPECT_EQ(viewer->HorzScrollBar.Visible(), viewer->VertScrollBar.Visible());
        Settle();
        // What the user sees, too (the graph is larger than the window).
        EXPECT_EQ(viewer->Scroller->horizontalScrollBar()->isVisible(), viewer->HorzScrollBar.Visible());
        // One flag stands for both.
        return viewer->HorzScrollBar.Visible();
    };
    // At the start no graph is loaded.
    EXPECT_FALSE(bars()) << "before any graph";
    Item("N0051")->Click();
    // A graph of 1100 x 900, larger than the window, so Qt shows bars too.
    EXPECT_TRUE(bars()) << "a graph shown";
    viewer->FittoWindowUDRE->Click();
    // Fitting hides them.
    EXPECT_FALSE(bars()) << "fitted";
    viewer->FittoWindowUDRE->Click();
    EXPECT_TRUE(bars()) << "unfitted again";

    // Drops the graph and sets this caption.
    viewer->ClearGraph("UDRE & FC Analysis");
    EXPECT_FALSE(bars()) << "the graph let go";
    EXPECT_TRUE(viewer->Img->Picture().Empty());
    EXPECT_EQ(viewer->Caption(), "UDRE & FC Analysis");
    // Fit on and off with no graph must not bring bars back.
    viewer->FittoWindowUDRE->Click();
    viewer->FittoWindowUDRE->Click();
    EXPECT_FALSE(bars()) << "fit switched on and off without a graph";
    // Nor may a resize.
    viewer->SetWindowSize(900, 700);
    EXPECT_FALSE(bars()) << "resized without a graph";

    // A new graph brings the bars back.
    Item("N0051")->Click();
    EXPECT_TRUE(bars()) << "a graph shown again";
}

// Reopening keeps the place the user moved the window to; a run that shows a hidden viewer centres
// it.
TEST_F(ViewerTest, ReopenedItComesBackWhereTheUserLeftItARunCentresItAgain)
{
    // The centre of the screen's free area.
    const QPoint screenCentre = viewer->screen()->availableGeometry().center();
    // An arbitrary spot the window is moved to after each step.
    const QPoint userPlace(40, 50);
    // Close, then open again from the main window.
    auto reopen = [&] {
        viewer->MnuClose->Click();
        main->BtnViewerClick(nullptr);
    };
    // How a run ends: the viewer reset, then shown with the first graph.
    auto run = [&] {
        // The main window resets the viewer before it is shown.
        main->MakeMenuInvisible();
        viewer->Show();
    };
    const struct {
        const char *what;
        std::function<void()> step;
        bool centred; // otherwise where the user moved it last
    } steps[] = {
        {"first opening", [&] { main->BtnViewerClick(nullptr); }, true},
        {"reopened before any run", reopen, false},
        {"shown by a run", [&] { viewer->hide(); run(); }, true},
        {"reopened after a run", reopen, false},
        {"run that finds the window open", run, false},
        {"reopened after that run", reopen, false},
    };
    // Steps run in order and each depends on the one before.
    for (const auto &s : steps) {
        s.step();
        Settle();
        if (s.centred) {
            // Two pixels of slack allow rounding when centring.
            EXPECT_LE((viewer->frameGeometry().center() - screenCentre).manhattanLength(), 2) << s.what;
        } else {
            EXPECT_EQ(viewer->pos(), userPlace) << s.what;
        }
        // Moved after each step, so the next one shows whether the spot is kept.
        viewer->move(userPlace);
    }
}

// Alt+V opens the visible View menu on every press, not only the first; Alt+F opens File.
TEST_F(ViewerTest, AltVOpensTheViewMenuOfTheLastRunAtEveryPressAndAltFTheFileMenu)
{
    viewer->show();
    // Key events reach only an exposed window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    // Made active so the key press reaches it.
    QApplication::setActiveWindow(viewer);
    // Presses Alt with the key, returns the popup it opened or null, and closes it so the next
    // press starts clean.
    const auto opened = [this](Qt::Key key) {
        QTest::keyClick(viewer, key, Qt::AltModifier);
        // The opened menu is the active popup.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu)
            menu->close();
        return menu;
    };
    // As a run leaves the menus: File and the run's own View menu.
    for (const TFrmViewer::ViewMenu &view : viewer->ViewMenus()) {
        // Hides the View menus first, so only this one shows.
        main->MakeMenuInvisible();
        view.menu->SetVisible(true);
        const std::string name = view.menu->Name().toStdString();
        // Three presses each, so every press must open it again.
        for (int press = 1; press <= 3; ++press) {
            EXPECT_EQ(opened(Qt::Key_V), view.menu->Menu()) << name << ", press " << press;
            // File opens between the presses as well.
            EXPECT_EQ(opened(Qt::Key_F), viewer->File1->Menu()) << name;
        }
    }
}

// Close hides the viewer without deleting it; reopening shows the same graph, caption and mark.
TEST_F(ViewerTest, ClosingOnlyHides)
{
    WriteGraph("QV_MONITOR_PRN001.bmp", 10, 10);
    // Loads a graph so there is state to keep.
    Item("N0013")->Click();
    viewer->show();
    Settle();
    // The menu's Close only hides.
    viewer->MnuClose->Click();
    EXPECT_FALSE(viewer->isVisible());
    viewer->show();
    // So does the window's own close.
    viewer->close();
    EXPECT_FALSE(viewer->isVisible());
    // The global still points to the same object.
    EXPECT_EQ(FrmViewer, viewer);
    main->BtnViewerClick(nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // The reopened window keeps the last graph's caption.
    EXPECT_EQ(viewer->Caption(), "Satellite Monitoring Status of PRN 001");
    // The mark is kept too.
    EXPECT_TRUE(Item("N0013")->Checked());
}

} // namespace
