// Checking the period selection before a run, and the fields each mode enables.
#include "tests/shell/ShellFixture.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

namespace {

// Each refused case must show exactly this text, so any change to the form's wording fails every
// refused case here.
const QString kBadPeriod = "ERROR: Invalid parameters introduced in the period selection frame";

using PeriodSelection = ShellFixture;

TEST_F(PeriodSelection, ValidatePeriodAcceptsOrRefusesWithTheOneMessage)
{
    // Each case sets the three radio buttons, the hour count and the six From and To fields, then
    // checks what ValidatePeriod returns and whether exactly one box was shown.
    struct Case {
        char mode; // 'L' Last, 'D' Last day, 'P' Period, '-' none
        const char *nh;
        const char *from; // day year hour
        const char *to;
        bool valid;
        bool message;
    };
    // The cases map the bounds as the form applies them. In Last mode "24" is refused while "0"
    // and "-5" pass, so Nh has only an upper bound, and "1 " with a trailing blank is refused. In
    // Last day mode no field is looked at. In Period mode days 0 and 367, years 2002 and 2101,
    // hour 24 and non-numbers are refused. With no mode checked the check fails but shows no box.
    const Case cases[] = {
        {'L', "23", "", "", true, false},
        {'L', "24", "", "", false, true},
        {'L', "0", "", "", true, false},
        {'L', "-5", "", "", true, false},
        {'L', "", "", "", false, true},
        {'L', "1 ", "", "", false, true},
        {'L', "$17", "", "", true, false}, // 23 in hexadecimal
        {'D', "abc", "x x x", "x x x", true, false},
        {'P', "abc", "1 2003 0", "366 2100 23", true, false},
        {'P', "1", "1 2003 -1", "1 2003 -1", true, false}, // an hour has no lower bound
        {'P', "1", "366 2015 23", "1 2004 0", true, false}, // From after To passes
        {'P', "1", "05 2010 05", "06 2010 07", true, false},
        {'P', "1", "0 2010 5", "1 2010 5", false, true},
        {'P', "1", "367 2010 5", "1 2010 5", false, true},
        {'P', "1", "1 2002 5", "1 2010 5", false, true},
        {'P', "1", "1 2101 5", "1 2010 5", false, true},
        {'P', "1", "1 2010 24", "1 2010 5", false, true},
        {'P', "1", "1 2010 5", "0 2010 5", false, true},
        {'P', "1", "1 2010 5", "1 2002 5", false, true},
        {'P', "1", "1 2010 5", "1 2010 24", false, true},
        {'P', "1", "1 2010 5", "1 2010 x", false, true},
        {'P', "1", "1 _ 5", "1 2010 5", false, true},
        {'-', "1", "1 2010 5", "1 2010 5", false, false},
    };
    TMainFrm &f = Open();
    // One form serves every case, so each round sets every radio button and every field, leaving
    // nothing over from the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2 / %3 / %4").arg(c.mode).arg(c.nh, c.from, c.to).toStdString());
        f.Last->SetChecked(c.mode == 'L');
        f.LastDay->SetChecked(c.mode == 'D');
        f.Period->SetChecked(c.mode == 'P');
        f.Nh->SetText(c.nh);
        // Splitting an empty string gives one empty item, and value() gives an empty string past
        // the end, so "" leaves all three boxes of that side empty.
        const QStringList from = QString(c.from).split(' ');
        const QStringList to = QString(c.to).split(' ');
        f.D0->SetText(from.value(0));
        f.Y0->SetText(from.value(1));
        f.HH0->SetText(from.value(2));
        f.D1->SetText(to.value(0));
        f.Y1->SetText(to.value(1));
        f.HH1->SetText(to.value(2));
        // Cleared each round so that the count below covers only the box this case showed.
        ui.messages.clear();
        EXPECT_EQ(f.ValidatePeriod(), c.valid);
        // ASSERT ends the loop here, so messages[0] below is never read from an empty list.
        ASSERT_EQ(ui.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(ui.messages[0].text, kBadPeriod);
            EXPECT_EQ(ui.messages[0].caption, qv::ApplicationTitle());
            EXPECT_EQ(ui.messages[0].buttons, qv::MessageButtons::Ok);
        }
    }
}

// A click checks its button and unchecks the other two, as the Radios strings show. Period enables
// only the six From and To boxes, Last day enables none, and Last enables only Nh.
TEST_F(PeriodSelection, EachModeEnablesItsFieldsAndKeepsTheTexts)
{
    TMainFrm &f = Open();
    f.D0->SetText("5");
    f.Nh->SetText("3");
    f.Period->click();
    EXPECT_EQ(Radios(f), "001");
    EXPECT_EQ(Enabled(f), "0/111111");
    f.LastDay->click();
    EXPECT_EQ(Radios(f), "010");
    EXPECT_EQ(Enabled(f), "0/000000");
    f.Last->click();
    EXPECT_EQ(Radios(f), "100");
    EXPECT_EQ(Enabled(f), "1/000000");
    // Disabling a box does not clear it: the texts set before the clicks are still there after the
    // mode has changed twice.
    EXPECT_EQ(f.D0->Text(), "5");
    EXPECT_EQ(f.Nh->Text(), "3");
}

TEST_F(PeriodSelection, ControlsHoldTheirLists)
{
    TMainFrm &f = Open();
    // Reads a box's drop-down entries by index so that whole lists can be compared as strings.
    auto items = [](qv::ComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out.append(c->itemText(i));
        return out;
    };
    // The hour count offers 1 to 23, with no 0 and no 24.
    EXPECT_EQ(items(f.Nh).size(), 23);
    EXPECT_EQ(items(f.Nh).first(), "1");
    EXPECT_EQ(items(f.Nh).last(), "23");
    for (qv::ComboBox *day : {f.D0, f.D1}) {
        EXPECT_EQ(items(day).size(), 366);
        EXPECT_EQ(items(day).last(), "366");
        EXPECT_TRUE(day->isEditable());
    }
    // The years run up to this one.
    const int thisYear = QDate::currentDate().year();
    for (qv::ComboBox *year : {f.Y0, f.Y1}) {
        const QStringList years = items(year);
        // The year list grows with the calendar, from 2004 through the current year. In 2026 it
        // holds 23 entries, and index 11 is 2004 + 11 = 2015.
        ASSERT_EQ(years.size(), thisYear - 2004 + 1);
        EXPECT_EQ(years.first(), "2004");
        EXPECT_EQ(years[11], "2015");
        EXPECT_EQ(years.last(), QString::number(thisYear));
    }
    // Hours are two-digit texts, "00" to "23", which is why a restored "5" differs from the list's
    // "05".
    for (qv::ComboBox *hour : {f.HH0, f.HH1}) {
        EXPECT_EQ(items(hour).size(), 24);
        EXPECT_EQ(items(hour).first(), "00");
        EXPECT_EQ(items(hour).last(), "23");
    }
    // The GEO PRN list is fixed and not editable, so only these five entries can be chosen.
    EXPECT_EQ(items(f.PRNComboBox), QStringList({"PRN120", "PRN122", "PRN124", "PRN126", "PRN131"}));
    EXPECT_FALSE(f.PRNComboBox->isEditable());

}

// Whether the edit field shows text whole: with the cursor at its end, a text that does not fit
// is scrolled, and its end then lies less than its width from where its start lies at home.
bool ShowsWhole(qv::ComboBox *box, const QString &text)
{
    QLineEdit *edit = box->lineEdit();
    edit->setText(text);
    edit->end(false);
    edit->grab(); // the scroll follows the cursor when the field paints
    const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    edit->home(false);
    edit->grab();
    const int home = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    // Both conditions are needed: the distance matching the text's rounded width shows the field
    // did not scroll, and end below the width shows the cursor stayed inside the visible area.
    return end - home == qRound(QFontMetricsF(edit->font()).horizontalAdvance(text)) && end < edit->width();
}

TEST_F(PeriodSelection, FromAndToFieldsShowTheirLongestTextsWholeAtTheirSizes)
{
    TMainFrm &f = Open();
    const QString thisYear = QString::number(QDate::currentDate().year());
    const struct {
        qv::ComboBox *box;
        int width;
        QString text;
    } cases[] = {
        {f.D0, 45, "351"}, {f.D1, 45, "366"}, {f.Y0, 53, thisYear}, {f.Y1, 53, "2008"},
        {f.HH0, 45, "23"}, {f.HH1, 45, "00"}, {f.Nh, 49, "23"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " " + c.text.toStdString());
        // Each box has a fixed height of 21 and its own width; the texts are the longest each
        // box's values run to, such as a four-digit year or the day 366.
        EXPECT_EQ(c.box->size(), QSize(c.width, 21));
        EXPECT_TRUE(ShowsWhole(c.box, c.text));
    }
}

} // namespace

namespace {

// Typed into a period box key by key, then left with Tab as a user leaves it: the box keeps
// the text as typed (its list would complete "1" to "10" and "2" to "2004"), and the
// download tool is handed that text.
TEST_F(PeriodSelection, TypedTextIsKeptAsTypedAndHandedToTheRun)
{
    // Key clicks reach an edit field only once the window is active, so the test waits for that
    // before typing.
    TMainFrm &f = Open();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Period mode enables the six From and To boxes, so they accept focus and typed keys.
    f.Period->click();
    const struct {
        qv::ComboBox *box;
        const char *typed;
    } cases[] = {
        {f.HH0, "1"},   {f.HH0, "2"},    {f.HH0, "0"},  {f.HH1, "2"}, {f.HH1, "23"},
        {f.HH1, "7"},   {f.Y0, "2"},     {f.Y0, "20"},  {f.Y1, "201"}, {f.Y1, "2024"},
        {f.D0, "3"},    {f.D0, "05"},    {f.D1, "36"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString() + " typed " + c.typed);
        // Every box is reset to a known value each round, so the expected argument differs from
        // the base one only in the typed box's slot.
        const std::pair<qv::ComboBox *, QString> others[] = {{f.D0, "100"}, {f.Y0, "2024"}, {f.HH0, "05"},
                                                             {f.D1, "101"}, {f.Y1, "2024"}, {f.HH1, "06"}};
        for (const auto &[box, text] : others)
            box->SetText(text);
        // Emptied first so that the typed keys make up the whole text.
        c.box->SetText(QString());
        c.box->setFocus();
        QTest::keyClicks(c.box->lineEdit(), QString::fromLatin1(c.typed));
        // Leaving with Tab is where the list would complete the text; the checks below show the
        // typed text is kept.
        QTest::keyClick(c.box->lineEdit(), Qt::Key_Tab);
        EXPECT_FALSE(c.box->hasFocus()) << "Tab leaves the box";
        EXPECT_EQ(c.box->Text().toStdString(), c.typed);
        // The argument lists the year before the day: PERIOD Y0 D0 HH0 Y1 D1 HH1. For HH1 typed
        // "7", HH1 is at index 5 of order, so slot 6 is replaced, giving "PERIOD 2024 100 05 2024
        // 101 7".
        QStringList period = {"PERIOD", "2024", "100", "05", "2024", "101", "06"};
        const qv::ComboBox *order[] = {f.Y0, f.D0, f.HH0, f.Y1, f.D1, f.HH1};
        period[int(std::find(std::begin(order), std::end(order), c.box) - std::begin(order)) + 1] = c.typed;
        EXPECT_EQ(f.BuildPeriodArgument().toStdString(), period.join(' ').toStdString());
    }
    // The list still offers its items: picking one gives its text.
    f.HH0->SetItemIndex(10);
    // Index 10 of an hour list that starts at "00" gives "10".
    EXPECT_EQ(f.HH0->Text(), "10");
}

TEST_F(PeriodSelection, HoursTypedAfterTheLastModeAreKeptAsTyped)
{
    TMainFrm &f = Open();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Last->click();
    for (const char *typed : {"1", "2", "02", "23"}) {
        SCOPED_TRACE(typed);
        f.Nh->SetText(QString());
        f.Nh->setFocus();
        QTest::keyClicks(f.Nh->lineEdit(), QString::fromLatin1(typed));
        QTest::keyClick(f.Nh->lineEdit(), Qt::Key_Tab);
        // In Last mode the argument is "LAST " followed by Nh's text exactly as typed, so "02"
        // keeps its leading zero.
        EXPECT_EQ(f.BuildPeriodArgument().toStdString(), std::string("LAST ") + typed);
    }
}

} // namespace
