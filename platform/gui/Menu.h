#pragma once
// Menu items as the program's forms use them: each item has a name by which it is found,
// and Visible, Enabled and Checked properties that code sets directly. A click never
// changes a check mark by itself; the item's OnClick handler decides.
//
// Radio items: checking one clears the check marks of the other radio items under the same
// parent (their marks show as bullets); clearing a mark touches nothing else, and radio items
// under different parents are independent.
// Separators collapse by themselves: none shows above the first or below the last visible
// item of a menu, and of several separators with no visible item between them only one.
// A shortcut works only while its item and every menu above it are visible.
// A hidden menu of the menu bar takes no access key: a key that several menus share opens
// the one that is visible, at every press. The caption keeps its "&" all the while.
#include "platform/gui/Guard.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

namespace qv {

class MainMenu;

class MenuItem : public QObject {
    Q_OBJECT
public:
    ~MenuItem() override;

    const QString &Name() const { return name_; }
    const QString &Caption() const { return caption_; }
    void SetCaption(const QString &caption);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Checked() const { return checked_; }
    // Checking a radio item clears its radio siblings.
    void SetChecked(bool checked);
    bool RadioItem() const { return radio_; }
    void SetRadioItem(bool radio);
    QKeySequence ShortCut() const { return shortcut_; }
    void SetShortCut(const QKeySequence &shortcut);
    bool IsSeparator() const { return separator_; }

    // Adds an item at the end of this item's submenu, which is made on first use. The name
    // must be unique in the whole menu.
    MenuItem *Add(const QString &name, const QString &caption);
    // Adds a separator; one without a name cannot be found.
    MenuItem *AddSeparator(const QString &name = {});

    MenuItem *Parent() const { return parent_; }
    int Count() const { return int(items_.size()); }
    MenuItem *Items(int index) const { return items_.at(index); }

    // The user's choice of the item: runs OnClick unless the item is disabled.
    void Click();

    // The underlying action, and the submenu (null while the item has no children).
    QAction *Action() const { return action_; }
    QMenu *Menu() const { return menu_; }

    NotifyEvent OnClick;

protected:
    // The root of a menu: its children live in container.
    MenuItem(QWidget *container, MainMenu *root);

private:
    MenuItem(MenuItem *parent, const QString &name, const QString &caption, bool separator);

    MenuItem *AddChild(const QString &name, const QString &caption, bool separator);
    QWidget *Container();
    QActionGroup *RadioGroup();
    bool ShownWithParents() const;
    void UpdateShortCuts();
    void ShowCaption();
    void Triggered();
    void ShowChecks();
    void ReduceSeparators();

    MainMenu *root_;
    MenuItem *parent_ = nullptr;
    QString name_;
    QString caption_;
    QAction *action_ = nullptr;
    QWidget *container_ = nullptr; // where the children's actions live
    QMenu *menu_ = nullptr;
    QActionGroup *radioGroup_ = nullptr;
    std::vector<MenuItem *> items_;
    QKeySequence shortcut_;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    bool radio_ = false;
    bool separator_ = false;
};

// The main menu of a form: the items of its menu bar, and every item below them by name.
class MainMenu : public MenuItem {
    Q_OBJECT
public:
    explicit MainMenu(QMenuBar *bar);

    // The item of that name anywhere in the menu, or null.
    MenuItem *Find(const QString &name) const { return names_.value(name); }

private:
    friend class MenuItem;
    QHash<QString, MenuItem *> names_;
};

} // namespace qv
