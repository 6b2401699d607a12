// The menu item layer: check marks that only handlers change, radio items per parent,
// collapsing separators, shortcuts of hidden menus, access keys of hidden menus of the bar,
// and lookup by name.
#include "platform/gui/Menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MenuTest : public ::testing::Test {
protected:
    // Runs before every test and again for each case of the table test below, so each case starts
    // from a new bar whose items are all unchecked.
    void SetUp() override
    {
        // Replacing bar_ destroys the previous bar, so marks left by an earlier case do not carry
        // into the next one.
        bar_ = std::make_unique<QMenuBar>();
        menu_ = new qv::MainMenu(bar_.get());
        view_ = menu_->Add("View", "&View");
        a_ = view_->Add("A", "A");
        b_ = view_->Add("B", "B");
        toggle_ = view_->Add("Toggle", "Toggle");
        sub_ = view_->Add("Sub", "Sub");
        c_ = sub_->Add("C", "C");
        d_ = sub_->Add("D", "D");
        // Sub is a radio item in View's group and also the parent of C and D, so it holds a mark
        // in one group while D holds one in the other.
        for (qv::MenuItem *item : {a_, b_, sub_, c_, d_})
            item->SetRadioItem(true);
    }
    // The marks as the items hold them and as their actions show them must agree.
    QString Marks() const
    {
        // Names are joined in the fixed order A, B, Toggle, Sub, C, D, so the expected strings
        // read "BToggle" and "SubD" whatever order the steps checked them in.
        QString marks;
        for (qv::MenuItem *item : {a_, b_, toggle_, sub_, c_, d_}) {
            EXPECT_EQ(item->Checked(), item->Action()->isChecked()) << item->Name().toStdString();
            if (item->Checked())
                marks += item->Name();
        }
        return marks;
    }

    std::unique_ptr<QMenuBar> bar_;
    qv::MainMenu *menu_;
    qv::MenuItem *view_, *a_, *b_, *toggle_, *sub_, *c_, *d_;
};

TEST_F(MenuTest, CheckingARadioItemClearsOnlyTheRadioItemsOfItsParent)
{
    const struct {
        // Example: "A+ B+ B-" checks A, then B, which clears A, then clears B, so Marks() gives
        // "".
        const char *steps; // item name, + to check, - to clear
        const char *marks;
    } cases[] = {
        {"A+", "A"},
        {"A+ B+", "B"},
        {"A+ Toggle+", "AToggle"},     // a non-radio sibling keeps out of the group
        {"A+ Toggle+ B+", "BToggle"},
        {"A+ C+", "AC"},               // another parent is another group
        {"C+ D+ Sub+", "SubD"},
        {"A+ B+ B-", ""},              // clearing brings no other mark back
        {"A+ B-", "A"},                // clearing an unmarked item touches nothing
        {"A+ A+", "A"},
    };
    for (const auto &c : cases) {
        SetUp();
        // chopped(1) drops the trailing sign to leave the item name, and endsWith('+') turns that
        // sign into the checked state.
        for (const QString &step : QString::fromLatin1(c.steps).split(u' ')) {
            qv::MenuItem *item = menu_->Find(step.chopped(1));
            // ASSERT_NE ends the whole test at an unknown name, not just the current case.
            ASSERT_NE(item, nullptr);
            item->SetChecked(step.endsWith(u'+'));
        }
        EXPECT_EQ(Marks(), QString::fromLatin1(c.marks)) << c.steps;
    }
}

TEST_F(MenuTest, RadioItemsShowBulletsThroughOneExclusiveGroupPerParent)
{
    // A and B share one exclusive QActionGroup, and C under Sub sits in another, which shows there
    // is one group per parent; Toggle, not a radio item, has no group.
    ASSERT_NE(a_->Action()->actionGroup(), nullptr);
    EXPECT_EQ(a_->Action()->actionGroup(), b_->Action()->actionGroup());
    EXPECT_NE(a_->Action()->actionGroup(), c_->Action()->actionGroup());
    EXPECT_TRUE(a_->Action()->actionGroup()->isExclusive());
    EXPECT_EQ(toggle_->Action()->actionGroup(), nullptr);
}

TEST_F(MenuTest, AClickChangesNoMarkItsHandlerDoesNotChange)
{
    // No handler is set, so a click on A leaves B's mark in place, and a click on the checked
    // Toggle does not clear it.
    b_->SetChecked(true);
    a_->Click();
    EXPECT_EQ(Marks(), "B");
    b_->Click();
    EXPECT_EQ(Marks(), "B");
    toggle_->SetChecked(true);
    toggle_->Click();
    EXPECT_EQ(Marks(), "BToggle");
}

TEST_F(MenuTest, AToggleHandlerInvertsExactlyOncePerClick)
{
    int runs = 0;
    // The handler gets the item as its sender, and its own SetChecked is the only thing that moves
    // the mark.
    toggle_->OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, toggle_);
        ++runs;
        toggle_->SetChecked(!toggle_->Checked());
    };
    toggle_->Click();
    EXPECT_TRUE(toggle_->Checked());
    EXPECT_TRUE(toggle_->Action()->isChecked());
    toggle_->Click();
    EXPECT_FALSE(toggle_->Checked());
    EXPECT_FALSE(toggle_->Action()->isChecked());
    // Two runs for two clicks show that the click itself neither inverts the mark a second time
    // nor runs the handler again.
    EXPECT_EQ(runs, 2);
}

TEST_F(MenuTest, ARadioHandlerThatChecksItsItemMovesTheMark)
{
    for (qv::MenuItem *item : {a_, b_})
        item->OnClick = [item](QObject *) { item->SetChecked(true); };
    a_->Click();
    EXPECT_EQ(Marks(), "A");
    b_->Click();
    EXPECT_EQ(Marks(), "B");
    b_->Click(); // the checked item clicked again keeps its mark
    EXPECT_EQ(Marks(), "B");
}

TEST_F(MenuTest, ADisabledItemIgnoresClicks)
{
    int runs = 0;
    a_->OnClick = [&](QObject *) { ++runs; };
    // A disabled item neither runs its handler nor leaves its QAction enabled.
    a_->SetEnabled(false);
    a_->Click();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(a_->Action()->isEnabled());
}

TEST_F(MenuTest, AShortcutWorksOnlyWhileItsItemAndTheMenusAboveAreVisible)
{
    const QKeySequence ctrlS(Qt::CTRL | Qt::Key_S);
    a_->SetShortCut(ctrlS);
    EXPECT_EQ(a_->Action()->shortcut(), ctrlS);
    // Hiding View clears the action's shortcut, but the item keeps it in ShortCut() and gives it
    // back once View is shown again.
    view_->SetVisible(false);
    EXPECT_TRUE(a_->Action()->shortcut().isEmpty());
    EXPECT_EQ(a_->ShortCut(), ctrlS);
    view_->SetVisible(true);
    EXPECT_EQ(a_->Action()->shortcut(), ctrlS);
    a_->SetVisible(false);
    EXPECT_TRUE(a_->Action()->shortcut().isEmpty());
    // An item given its shortcut while hidden gets it when shown.
    c_->SetVisible(false);
    c_->SetShortCut(ctrlS);
    EXPECT_TRUE(c_->Action()->shortcut().isEmpty());
    c_->SetVisible(true);
    EXPECT_EQ(c_->Action()->shortcut(), ctrlS);
}

// The menu that Alt+key opens in window, closed again; null when none opens.
QMenu *OpenedByAccessKey(QWidget &window, Qt::Key key)
{
    // The Alt modifier sends an access-key press to the window that holds the bar.
    QTest::keyClick(&window, key, Qt::AltModifier);
    // qobject_cast yields null when no popup is open or the popup is not a QMenu.
    auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (opened)
        opened->close();
    return opened;
}

TEST(MenuBarAccessKeys, AKeyOpensTheVisibleMenuThatHasItAtEveryPressAndNoHiddenOne)
{
    QWidget window;
    auto *bar = new QMenuBar(&window);
    // A non-native bar is a widget inside the window, so the simulated Alt keys reach it.
    bar->setNativeMenuBar(false);
    qv::MainMenu menu(bar);
    // One and Two share the caption "&View", so which one Alt+V opens depends only on which of
    // them is visible.
    qv::MenuItem *one = menu.Add("One", "&View");
    qv::MenuItem *two = menu.Add("Two", "&View");
    qv::MenuItem *file = menu.Add("File", "&File");
    // A literal "&" before the letter is no access key, hidden or not.
    qv::MenuItem *literal = menu.Add("Literal", "&&V &Extra");
    for (qv::MenuItem *item : {one, two, file, literal})
        item->Add(item->Name() + "Item", "Item");
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);

    const auto menuOf = [](qv::MenuItem *item) { return item ? item->Menu() : nullptr; };
    const struct {
        const char *shown; // the menus shown, the others hidden
        Qt::Key key;
        qv::MenuItem *opens;
    } cases[] = {
        {"Two File", Qt::Key_V, two},
        {"One File", Qt::Key_V, one},
        {"One Two", Qt::Key_F, nullptr},
        {"File", Qt::Key_V, nullptr},
        {"One Literal", Qt::Key_V, one},
        {"Two Literal", Qt::Key_E, literal},
        {"Two", Qt::Key_E, nullptr},
    };
    for (const auto &c : cases) {
        const QStringList shown = QString::fromLatin1(c.shown).split(u' ');
        for (qv::MenuItem *item : {one, two, file, literal})
            item->SetVisible(shown.contains(item->Name()));
        // Four presses per case check that the same menu opens at every press, with no alternation
        // between menus that share a key.
        for (int press = 1; press <= 4; ++press)
            EXPECT_EQ(OpenedByAccessKey(window, c.key), menuOf(c.opens))
                << c.shown << ", Alt+" << QKeySequence(c.key).toString().toStdString() << ", press " << press;
    }
    // The captions keep their marks while hidden.
    one->SetVisible(false);
    EXPECT_EQ(one->Caption(), "&View");
    EXPECT_EQ(literal->Caption(), "&&V &Extra");
}

TEST(MenuBarAccessKeys, ACaptionSetWhileHiddenTakesItsKeyWhenShown)
{
    QWidget window;
    auto *bar = new QMenuBar(&window);
    bar->setNativeMenuBar(false);
    qv::MainMenu menu(bar);
    qv::MenuItem *view = menu.Add("View", "&View");
    view->Add("Item", "Item");
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);

    view->SetVisible(false);
    // The new caption is set while the menu is hidden, so Alt+G may only work once the menu is
    // shown, and the old key V must not work at all.
    view->SetCaption("&Graphs");
    EXPECT_EQ(view->Caption(), "&Graphs");
    EXPECT_EQ(OpenedByAccessKey(window, Qt::Key_G), nullptr);
    view->SetVisible(true);
    EXPECT_EQ(OpenedByAccessKey(window, Qt::Key_G), view->Menu());
    EXPECT_EQ(OpenedByAccessKey(window, Qt::Key_V), nullptr);
    EXPECT_EQ(view->Action()->text(), "&Graphs");
}

TEST_F(MenuTest, ItemsAreFoundByNameAndNamesAreUnique)
{
    // Find also reaches items nested below a submenu, such as D under Sub.
    EXPECT_EQ(menu_->Find("D"), d_);
    EXPECT_EQ(menu_->Find("nothing"), nullptr);
    EXPECT_EQ(d_->Parent(), sub_);
    // The submenu's QMenu is the first object associated with the action of one of its items.
    EXPECT_EQ(sub_->Menu(), d_->Action()->associatedObjects().value(0));
    // The name C is already used under Sub, so adding it under View throws, and the original C
    // stays findable.
    EXPECT_THROW(view_->Add("C", "again"), std::invalid_argument);
    EXPECT_EQ(menu_->Find("C"), c_);
}

} // namespace
