/*
 * Qt widgets given the behaviour of the original program's controls, plus free helpers to place a
 * control and bind a menu action. Click handlers run through RunHandler with the control as
 * sender. Several controls do their own layout: ToolBar places buttons left to right, and
 * StatusBar stretches its last panel over the rest of its width. ComboBox shrinks its font until
 * every item fits, and ListBox paints its StringList line by line.
 */
#include "platform/gui/Controls.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <cmath>

namespace qv {

void Place(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(left, top, width, height);
}

void BindClick(QAction *item, NotifyEvent handler)
{
    // Using item as context ties the connection to the action, so it goes when the action is
    // destroyed.
    QObject::connect(item, &QAction::triggered, item, [item, handler] { RunHandler(handler, item); });
}

Label::Label(QWidget *parent, const QString &caption, int left, int top, bool bold)
    : QLabel(caption, parent)
{
    if (bold) {
        QFont f = font();
        f.setBold(true);
        setFont(f);
    }
    move(left, top);
    // The size follows the caption and font, so the bold font must be set before this call.
    adjustSize();
}

void Label::SetCaption(const QString &caption)
{
    setText(caption);
    // The label is resized after each new caption, so it neither cuts off a longer text nor keeps
    // room for a shorter one.
    adjustSize();
}

GroupBox::GroupBox(QWidget *parent, const QString &caption) : QGroupBox(caption, parent) {}

Bevel::Bevel(QWidget *parent, Shape shape) : QFrame(parent)
{
    switch (shape) {
    case Shape::Box:
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        break;
    case Shape::TopLine:
        setFrameStyle(QFrame::HLine | QFrame::Sunken);
        break;
    case Shape::LeftLine:
        setFrameStyle(QFrame::VLine | QFrame::Sunken);
        break;
    }
}

ImageBox::ImageBox(QWidget *parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ImageBox::SetPicture(const QPixmap &picture)
{
    picture_ = picture;
    // The picture is kept in picture_ and set again on each change, so SetStretch can reapply it.
    Show();
}

void ImageBox::SetStretch(bool stretch)
{
    stretch_ = stretch;
    setScaledContents(stretch);
    Show();
}

void ImageBox::Show() { setPixmap(picture_); }

ComboBox::ComboBox(QWidget *parent, Style style) : QComboBox(parent)
{
    setEditable(style == Style::DropDown);
    // Typed text never becomes a new list item.
    setInsertPolicy(QComboBox::NoInsert);
    // Nor is it completed from the list: an editable QComboBox would turn "1" into "10" as
    // it is typed, and the text that goes on is the one the user typed. The list still
    // offers its items.
    if (isEditable())
        setCompleter(nullptr);
    setMaxVisibleItems(8);
}

void ComboBox::SetItems(const QStringList &items)
{
    clear();
    addItems(items);
    // A filled QComboBox would select its first item by itself.
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(QString());
}

void ComboBox::SetText(const QString &text)
{
    // A box that is not editable can show only an item, so text not in the list leaves no item
    // selected, since findText returns -1.
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ComboBox::SetItemIndex(int index)
{
    // Any index outside the list selects nothing: with 3 items, both 3 and -2 give -1. Only a
    // negative index also clears the edit text.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    if (index < 0 && isEditable())
        setEditText(QString());
}

void ComboBox::FitItems()
{
    QLineEdit *edit = lineEdit();
    // Only editable boxes are fitted, and an empty list needs nothing.
    if (!edit || count() == 0)
        return;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // This is the width the style gives the edit text, inside the frame and arrow.
    const int field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
    // A line edit keeps its text two pixels in from each side, and one pixel for the cursor.
    constexpr int kEditMargin = 2;
    constexpr int kCursor = 1;
    auto widest = [this](const QFont &font) {
        const QFontMetricsF metrics(font);
        qreal width = 0;
        for (int i = 0; i < count(); ++i)
            width = qMax(width, metrics.horizontalAdvance(itemText(i)));
        return int(std::ceil(width));
    };
    QFont font = this->font();
    // For example, a field 100 wide fits items up to 95 pixels with the normal margins (95 + 1 <=
    // 96).
    if (widest(font) + kCursor <= field - 2 * kEditMargin)
        return;
    // One pixel beside the frame instead of two.
    edit->setTextMargins(1 - kEditMargin, 0, 1 - kEditMargin, 0);
    // With one-pixel margins, the room in the same example is 100 - 2 - 1 = 97.
    const int room = field - 2 - kCursor;
    if (widest(font) > room)
        font.setStretch(QFont::Condensed);
    while (widest(font) > room) {
        // pixelSize() is -1 for a font sized in points, so the second branch handles those. The
        // floors are 6 pixels and 5 points, where the loop stops even if the items still do not
        // fit.
        if (font.pixelSize() > 6)
            font.setPixelSize(font.pixelSize() - 1);
        else if (font.pixelSize() < 0 && font.pointSizeF() > 5)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else
            break;
    }
    // Only a changed font is set, so a box whose items fitted keeps inheriting its parent's font.
    if (font != this->font())
        setFont(font);
}

RadioButton::RadioButton(QWidget *parent, const QString &caption) : QRadioButton(caption, parent)
{
    // The group rule is kept here: Qt's own would refuse to uncheck the last checked button.
    setAutoExclusive(false);
}

void RadioButton::SetChecked(bool checked)
{
    if (checked == isChecked())
        return;
    setChecked(checked);
    // Checking from code unchecks the siblings and runs OnClick just as a click does, while
    // unchecking runs nothing.
    if (checked)
        BecameChecked();
}

void RadioButton::nextCheckState()
{
    // A click checks the button; clicking a checked button changes nothing.
    if (!isChecked()) {
        setChecked(true);
        BecameChecked();
    }
}

void RadioButton::BecameChecked()
{
    if (QWidget *parent = parentWidget()) {
        // Only direct children of the same parent form a group, so buttons in separate group boxes
        // stay independent.
        for (RadioButton *other : parent->findChildren<RadioButton *>(Qt::FindDirectChildrenOnly)) {
            // The others are unchecked with plain setChecked, so no handler of theirs runs.
            if (other != this)
                other->setChecked(false);
        }
    }
    // OnClick runs after the siblings are unchecked, so a handler sees the group's new state.
    RunHandler(OnClick, this);
}

Button::Button(QWidget *parent, const QString &caption) : QPushButton(caption, parent)
{
    connect(this, &QPushButton::clicked, this, [this] { RunHandler(OnClick, this); });
}

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, [this] { RunHandler(OnClick, this); });
}

void SpeedButton::SetGlyph(const QPixmap &glyph)
{
    setIcon(QIcon(glyph));
    // The icon is shown at the pixmap's device-independent size, so a high-density glyph is not
    // drawn doubled.
    setIconSize(glyph.deviceIndependentSize().toSize());
}

void SpeedButton::SetHint(const QString &hint)
{
    hint_ = hint;
    UpdateToolTip();
}

void SpeedButton::SetShowHint(bool show)
{
    showHint_ = show;
    UpdateToolTip();
}

// The hint is kept while the tooltip is off, so switching it back on restores the text.
void SpeedButton::UpdateToolTip() { setToolTip(showHint_ ? hint_ : QString()); }

ToolBar::ToolBar(QWidget *parent) : QFrame(parent) {}

SpeedButton *ToolBar::AddButton(int width)
{
    auto *b = new SpeedButton(this);
    const int top = 2;
    // Buttons sit 2 pixels from the top, each starting where the previous one ends: after one
    // button 23 wide, the next starts 23 further right.
    b->setGeometry(nextLeft_, top, width, buttonHeight_);
    nextLeft_ += width;
    buttons_.push_back(b);
    return b;
}

StatusBar::StatusBar(QWidget *parent) : QFrame(parent) {}

int StatusBar::AddPanel(int width, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    panels_.push_back({label, width});
    Arrange();
    // The returned index is what PanelText and SetPanelText take.
    return int(panels_.size()) - 1;
}

QString StatusBar::PanelText(int index) const { return panels_.at(index).label->text(); }

void StatusBar::SetPanelText(int index, const QString &text) { panels_.at(index).label->setText(text); }

void StatusBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Arrange();
}

void StatusBar::Arrange()
{
    int left = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        // For example, in a bar 300 wide with panels of 100, 80 and 50, the last panel starts at
        // 180 and gets 120, whatever width it was added with.
        const int w = last ? std::max(0, width() - left) : panels_[i].width;
        // Panels start 2 pixels down, and max keeps a bar under 2 pixels tall from giving a
        // negative height.
        panels_[i].label->setGeometry(left, 2, w, std::max(0, height() - 2));
        left += w;
    }
}

ListBox::ListBox(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ListBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const int lineHeight = fontMetrics().height();
    const QRect area = contentsRect();
    int y = area.top();
    for (const QString &line : items_.Lines()) {
        // Lines that start at or past the bottom of the area are not drawn, and with no scrolling
        // they stay hidden.
        if (y >= area.bottom())
            break;
        // Text is indented 2 pixels and centred vertically in each line's box.
        p.drawText(QRect(area.left() + 2, y, area.width() - 2, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace qv
