#include "platform/gui/Menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>

namespace qv {

namespace {

// The caption with its access key marks taken out; "&&", a shown "&", stays.
QString WithoutAccessKey(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            out += QStringLiteral("&&");
            ++i;
        }
    }
    return out;
}

} // namespace

MenuItem::MenuItem(QWidget *container, MainMenu *root) : root_(root), container_(container)
{
    setParent(container);
}

MenuItem::MenuItem(MenuItem *parent, const QString &name, const QString &caption, bool separator)
    : QObject(parent), root_(parent->root_), parent_(parent), name_(name), caption_(caption),
      separator_(separator)
{
    setObjectName(name);
    action_ = new QAction(caption, this);
    action_->setObjectName(name);
    action_->setSeparator(separator);
    connect(action_, &QAction::triggered, this, &MenuItem::Triggered);
}

// Items live as long as their menu; the name index goes with the root.
MenuItem::~MenuItem() = default;

void MenuItem::SetCaption(const QString &caption)
{
    if (!action_)
        return;
    caption_ = caption;
    ShowCaption();
}

// The menu bar registers the access key of every item it holds, hidden or not, and a key
// held by several items goes to each of them in turn: a hidden item of the bar shows its
// caption without the mark, which nobody sees.
void MenuItem::ShowCaption()
{
    const bool inMenuBar = parent_ && !parent_->action_;
    action_->setText(inMenuBar && !visible_ ? WithoutAccessKey(caption_) : caption_);
}

void MenuItem::SetVisible(bool visible)
{
    visible_ = visible;
    if (action_ && !separator_) {
        ShowCaption();
        action_->setVisible(visible);
    }
    if (parent_)
        parent_->ReduceSeparators();
    UpdateShortCuts();
}

void MenuItem::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    if (action_)
        action_->setEnabled(enabled);
}

void MenuItem::SetChecked(bool checked)
{
    if (!action_)
        return;
    if (checked && radio_) {
        for (MenuItem *sibling : parent_->items_)
            if (sibling != this && sibling->radio_)
                sibling->checked_ = false;
    }
    checked_ = checked;
    if (checked)
        action_->setCheckable(true);
    parent_->ShowChecks();
}

void MenuItem::SetRadioItem(bool radio)
{
    if (!action_ || radio == radio_)
        return;
    radio_ = radio;
    if (radio) {
        action_->setCheckable(true);
        parent_->RadioGroup()->addAction(action_);
        if (checked_)
            SetChecked(true);
    } else {
        parent_->RadioGroup()->removeAction(action_);
    }
}

void MenuItem::SetShortCut(const QKeySequence &shortcut)
{
    shortcut_ = shortcut;
    UpdateShortCuts();
}

MenuItem *MenuItem::Add(const QString &name, const QString &caption) { return AddChild(name, caption, false); }

// A separator carries no text: some styles would draw it beside the line.
MenuItem *MenuItem::AddSeparator(const QString &name) { return AddChild(name, QString(), true); }

MenuItem *MenuItem::AddChild(const QString &name, const QString &caption, bool separator)
{
    if (!name.isEmpty() && root_->names_.contains(name))
        throw std::invalid_argument("duplicate menu item name " + name.toStdString());
    auto *item = new MenuItem(this, name, caption, separator);
    Container()->addAction(item->action_);
    items_.push_back(item);
    if (!name.isEmpty())
        root_->names_.insert(name, item);
    item->UpdateShortCuts();
    ReduceSeparators();
    return item;
}

QWidget *MenuItem::Container()
{
    if (!container_) {
        menu_ = new QMenu(parent_->Container());
        menu_->setSeparatorsCollapsible(true);
        action_->setMenu(menu_);
        container_ = menu_;
    }
    return container_;
}

QActionGroup *MenuItem::RadioGroup()
{
    if (!radioGroup_) {
        radioGroup_ = new QActionGroup(this);
        radioGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    return radioGroup_;
}

bool MenuItem::ShownWithParents() const
{
    for (const MenuItem *item = this; item && item->action_; item = item->parent_)
        if (!item->visible_)
            return false;
    return true;
}

void MenuItem::UpdateShortCuts()
{
    if (action_ && !shortcut_.isEmpty())
        action_->setShortcut(ShownWithParents() ? shortcut_ : QKeySequence());
    for (MenuItem *item : items_)
        item->UpdateShortCuts();
}

void MenuItem::Click()
{
    if (action_ && enabled_)
        action_->trigger();
}

void MenuItem::Triggered()
{
    // A checkable action has already flipped its own mark, and its group those of its
    // siblings: put back the marks as they were, so that only the handler changes them.
    parent_->ShowChecks();
    RunHandler(OnClick, this);
}

// Makes the actions of the children show the check marks the items hold: the marks to go
// first, so that an exclusive group never sees two at once.
void MenuItem::ShowChecks()
{
    for (MenuItem *item : items_)
        if (!item->checked_ && item->action_->isChecked())
            item->action_->setChecked(false);
    for (MenuItem *item : items_)
        if (item->checked_ && !item->action_->isChecked())
            item->action_->setChecked(true);
}

// Of the separators between two visible items only the first shows; none shows before the
// first or after the last visible item. Hidden items count as absent, which the menu
// widgets' own collapsing does not do.
void MenuItem::ReduceSeparators()
{
    MenuItem *pending = nullptr;
    bool itemAbove = false;
    for (MenuItem *item : items_) {
        if (item->separator_) {
            item->action_->setVisible(false);
            if (item->visible_ && itemAbove && !pending)
                pending = item;
        } else if (item->visible_) {
            if (pending)
                pending->action_->setVisible(true);
            pending = nullptr;
            itemAbove = true;
        }
    }
}

MainMenu::MainMenu(QMenuBar *bar) : MenuItem(bar, this) {}

} // namespace qv
