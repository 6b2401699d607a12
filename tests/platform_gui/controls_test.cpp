/*
 * Tests for the qv controls: how a combo box fills and matches text, how a radio button group
 * orders its handler calls, how a tool bar lays out its buttons and hides a hint, how wide a
 * status bar's last panel is, and how the handler guard handles an exception thrown by a click
 * handler. Each test builds its controls on a local parent QWidget. The HandlerGuard tests install
 * a RecordingUserInterface through ScopedUserInterface, so error boxes go into its errors list and
 * never reach the screen.
 */
#include "platform/gui/Controls.h"
#include "tests/platform_gui/RecordingUserInterface.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ComboBox, StartsWithNoSelectionAfterFilling)
{
    QWidget parent;
    qv::ComboBox list(&parent, qv::ComboBox::Style::DropDownList);
    list.SetItems({"PRN120", "PRN122"});
    // Filling the list selects nothing, not even the first item, so the index is -1 and the text
    // is empty.
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    list.SetItemIndex(1);
    EXPECT_EQ(list.Text(), "PRN122");
    list.SetText("prn120"); // a list matches exactly or selects nothing
    EXPECT_EQ(list.ItemIndex(), -1);

    qv::ComboBox edit(&parent, qv::ComboBox::Style::DropDown);
    edit.SetItems({"00", "01"});
    EXPECT_EQ(edit.ItemIndex(), -1);
    EXPECT_EQ(edit.Text(), "");
    edit.SetText(" 7x"); // any text may stand in an edit field
    EXPECT_EQ(edit.Text(), " 7x");
    // Setting free text in a DropDown adds no item: the count stays at the two it was filled with.
    EXPECT_EQ(edit.count(), 2);
}

// The three buttons share one parent, and the tests show that checking one unchecks the others.
// Each handler records the sender's text and then the state of a, b and c in that order. For
// example, "b:010" means b was checked and a was already unchecked when the handler ran.
struct RadioGroup : ::testing::Test {
    QWidget parent;
    qv::RadioButton *a = new qv::RadioButton(&parent, "a");
    qv::RadioButton *b = new qv::RadioButton(&parent, "b");
    qv::RadioButton *c = new qv::RadioButton(&parent, "c");
    QStringList calls;

    void SetUp() override
    {
        for (qv::RadioButton *r : {a, b, c}) {
            r->OnClick = [this](QObject *sender) {
                // The handler sees the others already unchecked.
                QString s = static_cast<QRadioButton *>(sender)->text() + ":";
                for (qv::RadioButton *r2 : {a, b, c})
                    s += r2->Checked() ? "1" : "0";
                calls.append(s);
            };
        }
    }
};

TEST_F(RadioGroup, CheckingFromCodeRunsTheHandlerAfterTheOthersAreUnchecked)
{
    // a goes from unchecked to checked and records "a:100". Checking b unchecks a before b's
    // handler runs, so b records "b:010".
    a->SetChecked(true);
    b->SetChecked(true);
    b->SetChecked(true); // already checked: nothing runs
    EXPECT_EQ(calls, QStringList({"a:100", "b:010"}));
}

TEST_F(RadioGroup, AllMayBeUncheckedFromCodeWithoutRunningHandlers)
{
    // Checks c first so that there is a checked button to clear, then drops its record so that
    // only the unchecking calls would show.
    c->SetChecked(true);
    calls.clear();
    a->SetChecked(false);
    b->SetChecked(false);
    c->SetChecked(false);
    EXPECT_FALSE(a->Checked() || b->Checked() || c->Checked());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RadioGroup, AClickChecksAndAClickOnTheCheckedButtonChangesNothing)
{
    a->click();
    b->click();
    // A second click on the checked b leaves it checked and records nothing.
    b->click();
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(calls, QStringList({"a:100", "b:010"}));
}

TEST(ToolBar, LaysButtonsOutLeftToRightAndOneMayKeepItsHintHidden)
{
    QWidget parent;
    qv::ToolBar bar(&parent);
    bar.SetButtonHeight(25);
    qv::SpeedButton *first = bar.AddButton(25);
    qv::SpeedButton *narrow = bar.AddButton(21);
    qv::SpeedButton *last = bar.AddButton(25);
    // Each x is the sum of the widths before it: 0, then 0+25=25, then 25+21=46. Every button sits
    // at y 2 with the height of 25 set by SetButtonHeight.
    EXPECT_EQ(first->geometry(), QRect(0, 2, 25, 25));
    EXPECT_EQ(narrow->geometry(), QRect(25, 2, 21, 25));
    EXPECT_EQ(last->geometry(), QRect(46, 2, 25, 25));

    last->SetHint("Availability Map Analysis");
    EXPECT_EQ(last->toolTip(), "Availability Map Analysis");
    last->SetShowHint(false);
    EXPECT_EQ(last->Hint(), "Availability Map Analysis");
    // Hiding the hint empties only the tooltip: Hint still returns the text.
    EXPECT_EQ(last->toolTip(), "");
}

TEST(StatusBar, TheLastPanelReachesTheRightEdge)
{
    QWidget parent;
    qv::StatusBar bar(&parent);
    bar.setGeometry(0, 581, 450, 19);
    bar.AddPanel(50, "credit");
    EXPECT_EQ(bar.PanelCount(), 1);
    EXPECT_EQ(bar.PanelText(0), "credit");
    EXPECT_EQ(bar.PanelWidth(0), 50);
    // The panel was added with width 50 and PanelWidth still reports 50, but as the last panel its
    // label stretches across the bar's full 450.
    EXPECT_EQ(bar.findChild<QLabel *>()->width(), 450);
}

TEST(HandlerGuard, AnExceptionFromAHandlerGoesToTheErrorBoxAndTheProgramGoesOn)
{
    RecordingUserInterface ui;
    qv::ScopedUserInterface scope(ui);
    QWidget parent;
    qv::ToolBar bar(&parent);
    qv::SpeedButton *button = bar.AddButton(25);
    int runs = 0;
    button->OnClick = [&](QObject *) {
        ++runs;
        // The message has no final period, and the error box adds one, as the expected strings
        // show.
        throw std::runtime_error("Cannot open file \"x.bmp\"");
    };
    button->click();
    button->click();
    // Two runs show that the button still works after the first throw.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ui.errors, QStringList({"Cannot open file \"x.bmp\".", "Cannot open file \"x.bmp\"."}));
}

TEST(HandlerGuard, TheSilentExceptionLeavesEveryHandlerWithoutAWord)
{
    RecordingUserInterface ui;
    qv::ScopedUserInterface scope(ui);
    QWidget parent;
    qv::ToolBar bar(&parent);
    qv::SpeedButton *button = bar.AddButton(25);
    bool after = false;
    button->OnClick = [&](QObject *) {
        // Abort throws: the catch(...) below takes it, and after stays false because the line
        // after Abort never runs.
        qv::Abort();
        after = true;
    };
    button->click();
    // What the application's event dispatch does with an exception that reaches it.
    try {
        qv::Abort();
    } catch (...) {
        // Called inside the catch block, where a current exception exists for it to show.
        qv::ShowCurrentException();
    }
    EXPECT_FALSE(after);
    // Neither the handler's Abort nor the one shown through ShowCurrentException produces an error
    // box.
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
}

} // namespace
