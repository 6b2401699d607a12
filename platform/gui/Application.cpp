/*
 * GuardedApplication wraps Qt's event dispatch in a catch-all that shows the exception.
 * Application keeps each form it creates together with a callback that nulls the caller's
 * variable. It makes the first adopted form the main one, and runs Qt's loop with that form shown.
 */
#include "platform/gui/Application.h"

#include "platform/gui/UserInterface.h"

namespace qv {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Returning false reports the event as not handled, and the loop goes on.
        ShowCurrentException();
        return false;
    }
}

Application::Application() { QApplication::setQuitOnLastWindowClosed(false); }

Application::~Application()
{
    // Reverse order destroys later forms before the ones created ahead of them. clear() then sets
    // the variable CreateForm was given back to null.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
        delete it->form;
        it->clear();
    }
}

// Not Qt's application display name: the desktop would add that to every window's caption.
void Application::SetTitle(const QString &title) { SetApplicationTitle(title); }

QString Application::Title() const { return ApplicationTitle(); }

std::vector<Form *> Application::Forms() const
{
    std::vector<Form *> out;
    for (const Owned &o : forms_)
        out.push_back(o.form);
    return out;
}

void Application::Adopt(Form *form, std::function<void()> clearVariable)
{
    forms_.push_back({form, std::move(clearVariable)});
    // Only the first adoption sets the main form; later forms never replace it.
    if (forms_.size() == 1)
        Form::SetMainForm(form);
}

int Application::Run()
{
    // With no form created, the loop runs with nothing shown.
    if (Form *main = MainForm())
        main->show();
    return QApplication::exec();
}

} // namespace qv
