// The About box: its fixed texts and layout, and its modal showing closed by OK, Enter or
// the close box.
#include "tests/help/HelpFixture.h"

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <QTimer>

using AboutBoxTest = HelpFixture;

TEST_F(AboutBoxTest, ShowsItsFixedTextsAndControlsWhereTheBoxPlacesThem)
{
    // Each row names a control, its expected parent and its place; the loop checks the parent, the
    // position, the size and the label text, then checks that the control lies wholly inside its
    // parent.
    EXPECT_EQ(about->Caption(), "About Quorvel v2.0");
    EXPECT_EQ(about->Client()->size(), QSize(350, 437));

    const struct {
        QWidget *control;
        QWidget *parent;
        QPoint at;    // x -1: centred in its parent
        QString text; // empty: no text to compare
        QSize size;   // empty: sized to its text
    } rows[] = {
        {about->Panel1, about->Client(), {10, 8}, "", {330, 385}},
        {about->ProgramIcon, about->Panel1, {-1, 16}, "", {195, 24}},
        {about->ProductName, about->Panel1, {-1, 56}, "Quorvel", {}},
        {about->Version, about->Panel1, {-1, 72}, "Version 2.0", {}},
        {about->Copyright, about->Panel1, {-1, 96}, "Copyright (c) The Quorvel developers", {}},
        {about->Memo1, about->Panel1, {15, 135}, "", {300, 234}},
        {about->OKButton, about->Client(), {-1, 404}, "OK", {75, 25}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.control->objectName().toStdString());
        EXPECT_EQ(r.control->parentWidget(), r.parent);
        // A negative x means centred. With left edge x and width w in a parent of width W, exact
        // centring gives 2x + w = W. For ProgramIcon, 195 wide in the 330-wide Panel1, x is 67 or
        // 68, giving -1 or +1, so one pixel of rounding passes.
        if (r.at.x() < 0) {
            EXPECT_LE(std::abs(2 * r.control->x() + r.control->width() - r.parent->width()), 1);
            EXPECT_EQ(r.control->y(), r.at.y());
        } else {
            EXPECT_EQ(r.control->pos(), r.at);
        }
        // A default QSize is invalid and so empty; such a row skips the size check for controls
        // that size themselves to their text.
        if (!r.size.isEmpty()) {
            EXPECT_EQ(r.control->size(), r.size);
        }
        // Only labels have their text compared here; the OK button's text is checked after the
        // loop.
        if (auto *label = qobject_cast<QLabel *>(r.control); label && !r.text.isEmpty()) {
            EXPECT_EQ(label->text(), r.text);
        }
        // Everything lies inside its parent.
        EXPECT_TRUE(QRect(QPoint(), r.parent->size()).contains(r.control->geometry()));
    }
    EXPECT_EQ(about->OKButton->text(), "OK");
    EXPECT_TRUE(about->OKButton->isDefault());

    // Logo, texts and button stand on one centre line of the box.
    auto centre = [this](QWidget *control) {
        // Centres are compared in the client's coordinates because the logo and texts sit in
        // Panel1 while OK sits in the client itself; mapTo adds Panel1's offset.
        return control->mapTo(about->Client(), QPointF(control->width() / 2.0, 0)).x();
    };
    const qreal line = centre(about->ProgramIcon);
    for (QWidget *control : std::initializer_list<QWidget *>{about->ProductName, about->Version, about->Copyright,
                                                            about->OKButton})
        EXPECT_LE(std::abs(centre(control) - line), 1.0) << control->objectName().toStdString();

    EXPECT_TRUE(about->ProgramIcon->Stretch());
    const QImage logo = about->ProgramIcon->pixmap().toImage();
    ASSERT_FALSE(logo.isNull());
    EXPECT_TRUE(logo.hasAlphaChannel());
    // The top-right pixel must be fully transparent, so the logo has a see-through background
    // rather than a filled one.
    EXPECT_EQ(qAlpha(logo.pixel(logo.width() - 1, 0)), 0);
    // The drawing stands in the middle of the picture, over the centred texts.
    int left = logo.width(), right = -1;
    // Finds the leftmost and rightmost columns holding any opaque pixel. The blank margins on the
    // two sides may differ by at most 2, so the visible drawing, and not only the picture, is
    // centred.
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            if (qAlpha(logo.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // An all-transparent picture leaves left at the width and right at -1, and it fails here
    // before the margins are compared.
    ASSERT_GE(right, left);
    EXPECT_LE(std::abs(left - (logo.width() - 1 - right)), 2) << left << " " << right;

    EXPECT_TRUE(about->Memo1->isReadOnly());
    const QStringList credits = about->Memo1->Lines().Strings();
    ASSERT_FALSE(credits.isEmpty());
    EXPECT_TRUE(credits.last().contains("MATLAB"));
    // One holder of the copyright, named as the graph notice names it.
    EXPECT_TRUE(credits.filter("Quorvel team").isEmpty()) << credits.join('|').toStdString();
    EXPECT_FALSE(credits.filter("the Quorvel developers").isEmpty());
    // The memo's plain text, split at newlines, must equal its line list, so no line holds an
    // embedded break.
    EXPECT_EQ(about->Memo1->toPlainText().split('\n'), credits);
}

TEST_F(AboutBoxTest, OkEnterAndTheCloseBoxEachEndTheShowingAndTheNextShowingStartsAfresh)
{
    const struct {
        const char *how;
        std::function<void()> close;
        int result;
    } cases[] = {
        {"OK", [this] { about->OKButton->click(); }, qv::mrOk},
        {"Enter in the memo", [this] { QTest::keyClick(about->Memo1, Qt::Key_Return); }, qv::mrOk},
        {"close box", [this] { about->close(); }, qv::mrCancel},
        {"OK again", [this] { about->OKButton->click(); }, qv::mrOk},
    };
    // Each case is a fresh modal showing. The last case repeats OK after the close box, which
    // shows that a cancelled showing leaves nothing behind for the next one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        bool wasShown = false;
        // A zero-delay timer fires only once ExecModal's event loop runs, so the box is checked as
        // visible and modal from inside the showing before the case closes it.
        QTimer::singleShot(0, about.get(), [&] {
            wasShown = about->isVisible() && about->IsModal();
            c.close();
        });
        // A fault that leaves the box open must not hang the suite.
        QTimer::singleShot(5000, about.get(), [this] { about->hide(); });
        // OK and Enter in the read-only memo must both give mrOk; the close box gives mrCancel.
        EXPECT_EQ(about->ExecModal(), c.result);
        EXPECT_TRUE(wasShown);
        EXPECT_FALSE(about->isVisible());
    }
}

TEST_F(AboutBoxTest, AboutItemShowsTheBoxModallyAndIgnoresItsResult)
{
    // The recorder answers mrOk once and mrCancel once. Either way the click shows the About box
    // once and does nothing more: there is no open request and no status line.
    for (int answer : {qv::mrOk, qv::mrCancel}) {
        ui.modalAnswer = answer;
        Click(form->MnuAbout);
        // Click clears modalForms first, so this count is for one click only.
        ASSERT_EQ(ui.modalForms.size(), 1u);
        EXPECT_EQ(ui.modalForms[0], AboutBox);
    }
    EXPECT_TRUE(ui.opened.isEmpty());
    EXPECT_TRUE(form->Status->Lines().Strings().isEmpty());
}
