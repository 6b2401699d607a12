#pragma once
// The controls the forms place at pixel positions, with the behaviour users of the original
// program know: combo boxes that start with no selection, radio buttons whose click handler
// runs whenever they become checked (also from code) and of which none may be checked,
// speed buttons with hints on a tool bar, and a status bar of panels.
#include "platform/core/StringList.h"
#include "platform/gui/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <vector>

namespace qv {

// Places a control at left, top with the given size in its parent's client pixels.
void Place(QWidget *control, int left, int top, int width, int height);

// Runs handler(item) through the handler guard whenever the menu item is chosen.
void BindClick(QAction *item, NotifyEvent handler);

// A label that sizes itself to its text.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget *parent, const QString &caption, int left, int top, bool bold = false);
    void SetCaption(const QString &caption);
};

class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    GroupBox(QWidget *parent, const QString &caption);
};

// A sunken line or box, for grouping only.
class Bevel : public QFrame {
    Q_OBJECT
public:
    enum class Shape { Box, TopLine, LeftLine };
    Bevel(QWidget *parent, Shape shape);
};

// A picture control; stretched pictures fill the control, others keep their size.
class ImageBox : public QLabel {
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent);
    void SetPicture(const QPixmap &picture);
    void SetStretch(bool stretch);
    bool Stretch() const { return stretch_; }

private:
    void Show();
    QPixmap picture_;
    bool stretch_ = false;
};

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    enum class Style {
        DropDown,     // edit field and list: any text may be typed, and is kept as typed
        DropDownList, // list only
    };
    ComboBox(QWidget *parent, Style style);

    // Fills the list; no item is selected afterwards and the edit field is empty.
    void SetItems(const QStringList &items);
    QString Text() const { return currentText(); }
    // An edit field shows the text; a list selects the equal item, or none.
    void SetText(const QString &text);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    // Makes the widest item of the list show whole in the edit field of the box's present
    // width: first by taking in the text margins, then by a condensed and at last a smaller
    // font. A box whose items fit already is left as it is.
    void FitItems();
};

class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    // Radio buttons with the same parent are one group: checking one unchecks the others,
    // and all may be unchecked from code.
    RadioButton(QWidget *parent, const QString &caption);

    bool Checked() const { return isChecked(); }
    // Checking runs OnClick once the other buttons of the group are unchecked, whether the
    // user or the code checks it; unchecking runs nothing.
    void SetChecked(bool checked);

    NotifyEvent OnClick;

protected:
    void nextCheckState() override;

private:
    void BecameChecked();
};

class Button : public QPushButton {
    Q_OBJECT
public:
    Button(QWidget *parent, const QString &caption);
    NotifyEvent OnClick;
};

// A flat tool button with a glyph and a hint shown as a tooltip.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent);

    void SetGlyph(const QPixmap &glyph);
    QString Hint() const { return hint_; }
    void SetHint(const QString &hint);
    bool ShowHint() const { return showHint_; }
    // A button may keep a hint and still show none.
    void SetShowHint(bool show);

    NotifyEvent OnClick;

private:
    void UpdateToolTip();
    QString hint_;
    bool showHint_ = true;
};

// A row of speed buttons laid out left to right in the order added.
class ToolBar : public QFrame {
    Q_OBJECT
public:
    explicit ToolBar(QWidget *parent);
    void SetButtonHeight(int height) { buttonHeight_ = height; }
    // Adds a button of the given width after the last one.
    SpeedButton *AddButton(int width);
    const std::vector<SpeedButton *> &Buttons() const { return buttons_; }

private:
    int buttonHeight_ = 22;
    int nextLeft_ = 0;
    std::vector<SpeedButton *> buttons_;
};

// A status bar of panels; the last panel reaches to the right edge.
class StatusBar : public QFrame {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent);
    // Adds a panel of the given width and returns its index.
    int AddPanel(int width, const QString &text = {});
    int PanelCount() const { return int(panels_.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString &text);
    int PanelWidth(int index) const { return panels_.at(index).width; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Arrange();
    struct Panel {
        QLabel *label;
        int width;
    };
    std::vector<Panel> panels_;
};

// A list box used as a string list of lines; it shows them when made visible.
class ListBox : public QFrame {
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent);
    StringList &Items() { return items_; }
    const StringList &Items() const { return items_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StringList items_;
};

} // namespace qv
