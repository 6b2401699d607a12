#pragma once
// The application object of the original program: its title, the forms it creates and
// owns until the program ends, and the message loop, which ends when the main form closes.
#include "platform/gui/Form.h"

#include <QApplication>
#include <functional>
#include <vector>

namespace qv {

// A QApplication through whose event dispatch no exception escapes: one that a handler
// let through is shown in the standard error box.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

class Application {
public:
    // Needs a QApplication; the program ends when the main form closes, not when the last
    // window does.
    Application();
    // Destroys the forms it owns, the last created first, and clears their variables.
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

    void SetTitle(const QString &title);
    QString Title() const;

    // Creates a form of class T owned by the application into variable; the first form
    // created becomes the main form.
    template <class T>
    void CreateForm(T *&variable)
    {
        variable = new T(nullptr);
        Adopt(variable, [&variable] { variable = nullptr; });
    }

    Form *MainForm() const { return Form::MainForm(); }
    // The forms owned by the application, in the order of creation.
    std::vector<Form *> Forms() const;

    // Shows the main form and runs the message loop until it closes.
    int Run();

private:
    void Adopt(Form *form, std::function<void()> clearVariable);

    struct Owned {
        Form *form;
        std::function<void()> clear;
    };
    std::vector<Owned> forms_;
};

} // namespace qv
