// Esc in every dialog of the program ends it as its close box does, whichever control has
// the focus.
#include "launchers/FormFCDFAnalysis.h"
#include "launchers/FormIGPSelect.h"
#include "launchers/FormIONOAnalysis.h"
#include "launchers/FormSIAnalysis.h"
#include "launchers/FormTCORAnalysis.h"
#include "launchers/FormTIMEOUTAnalysis.h"
#include "launchers/FormTROPOAnalysis.h"
#include "launchers/FormVARSAnalysis.h"
#include "launchers/FormXPLAnalysis.h"
#include "launchers/FormXPLMAPAnalysis.h"
#include "launchers/IGPAnalysiswarn.h"
#include "launchers/Warn.h"
#include "shell/AboutBox.h"
#include "tests/platform_gui/RecordingUserInterface.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Shows the form modally and lets act end it; returns the modal result, or -1 when act
// left the form open.
int ShowAndEnd(qv::Form &form, const std::function<void()> &act)
{
    bool leftOpen = false;
    QTimer::singleShot(0, &form, [&] {
        act();
        if (form.isVisible()) {
            leftOpen = true;
            form.hide();
        }
    });
    const int result = form.ExecModal();
    return leftOpen ? -1 : result;
}

template <class T>
std::function<std::unique_ptr<qv::Form>()> Make()
{
    return [] { return std::make_unique<T>(nullptr); };
}

TEST(DialogKeys, EscEndsEveryDialogWithTheResultOfItsCloseBoxFromEveryControl)
{
    // The IGP selection reads its lists from the current folder; a missing list goes to
    // the error box.
    RecordingUserInterface ui;
    qv::ScopedUserInterface scope(ui);
    const struct {
        const char *name;
        std::function<std::unique_ptr<qv::Form>()> make;
    } dialogs[] = {
        {"About box", Make<TAboutBox>()},
        {"IGP selection", Make<TFrmIGPSelect>()},
        {"IGP analysis warning", Make<TIGPAnalysiswarning>()},
        {"receiver file warning", Make<TWarning>()},
        {"FCDF", Make<TFrmFCDFAnalysis>()},
        {"IONO", Make<TFrmIONOAnalysis>()},
        {"SI", Make<TFrmSIAnalysis>()},
        {"TCOR", Make<TFrmTCORAnalysis>()},
        {"TIMEOUT", Make<TFrmTIMEOUTAnalysis>()},
        {"TROPO", Make<TFrmTROPOAnalysis>()},
        {"VARS", Make<TFrmVARSAnalysis>()},
        {"XPL", Make<TFrmXPLAnalysis>()},
        {"XPLMAP", Make<TFrmXPLMAPAnalysis>()},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.name);
        const std::unique_ptr<qv::Form> form = d.make();
        const int closeBox = ShowAndEnd(*form, [&] { form->close(); });
        EXPECT_EQ(closeBox, qv::mrCancel);

        // Esc where the focus is when the dialog opens, then from every control that takes it.
        EXPECT_EQ(ShowAndEnd(*form,
                             [&] {
                                 QWidget *focus = QApplication::focusWidget();
                                 QTest::keyClick(focus ? focus : form.get(), Qt::Key_Escape);
                             }),
                  closeBox);
        for (QWidget *control : form->findChildren<QWidget *>()) {
            if (control->focusPolicy() == Qt::NoFocus || !control->isEnabled() || control->isHidden())
                continue;
            SCOPED_TRACE(control->metaObject()->className() + (" " + control->objectName().toStdString()));
            EXPECT_EQ(ShowAndEnd(*form,
                                 [&] {
                                     control->setFocus();
                                     QTest::keyClick(control, Qt::Key_Escape);
                                 }),
                      closeBox);
        }
        EXPECT_FALSE(form->isVisible());
    }
}

} // namespace
