/*
 * Implements the picture control, the scroll bars of a form's client area and the track-bar
 * slider. ImageControl keeps a bitmap and the name of its file, and after each change
 * PictureChanged repaints it and, with AutoSize, resizes the control to it. FormScrollBar reads
 * and sets positions on the scroll area's own bars, while ScrollBox::UpdateRanges turns the two
 * ranges into the content's minimum size. Ranges follow the extent of the controls on the content
 * until SetRange is first called on either bar; from then on both stay fixed.
 */
#include "viewer/ViewerControls.h"

#include <QChildEvent>
#include <QPainter>
#include <QScrollBar>

ImageControl::ImageControl(QWidget *parent) : QWidget(parent) {}

void ImageControl::LoadFromFile(const QString &path)
{
    // Loading before the name is stored means a throwing load leaves the old picture and its file
    // name together.
    picture_.LoadFromFile(path);
    fileName_ = path;
    PictureChanged();
}

void ImageControl::Clear()
{
    picture_.Assign(QImage());
    fileName_.clear();
    PictureChanged();
}

void ImageControl::PictureChanged()
{
    // An empty picture keeps the control's size, so Clear does not shrink an AutoSize control to
    // nothing.
    if (autoSize_ && !picture_.Empty())
        resize(picture_.Width(), picture_.Height());
    update();
}

QImage &ImageControl::Canvas()
{
    if (picture_.Empty()) {
        // At least 1x1, so a control of zero size still gets a non-empty canvas: a 0x0 control
        // gets a 1x1 white bitmap.
        QImage image(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        picture_.Assign(image);
    }
    return picture_.Image();
}

void ImageControl::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void ImageControl::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    PictureChanged();
}

void ImageControl::paintEvent(QPaintEvent *)
{
    if (picture_.Empty())
        return;
    QPainter painter(this);
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_.Image());
    } else {
        painter.drawImage(QPoint(0, 0), picture_.Image());
    }
}

void FormScrollBar::SetVisible(bool visible)
{
    visible_ = visible;
    box_->UpdateRanges();
}

void FormScrollBar::SetRange(int range)
{
    if (box_->autoRanges_) {
        // The other bar keeps the range it had from the controls.
        box_->HorzScrollBar.range_ = box_->HorzScrollBar.Range();
        box_->VertScrollBar.range_ = box_->VertScrollBar.Range();
        box_->autoRanges_ = false;
    }
    // A negative range counts as 0, leaving the content no smaller than the client area.
    range_ = qMax(0, range);
    box_->UpdateRanges();
}

int FormScrollBar::Range() const
{
    if (!box_->autoRanges_)
        return range_;
    const QSize extent = box_->ContentExtent();
    return orientation_ == Qt::Horizontal ? extent.width() : extent.height();
}

int FormScrollBar::Position() const
{
    const QScrollBar *bar = orientation_ == Qt::Horizontal ? box_->horizontalScrollBar() : box_->verticalScrollBar();
    return bar->value();
}

void FormScrollBar::SetPosition(int position)
{
    QScrollBar *bar = orientation_ == Qt::Horizontal ? box_->horizontalScrollBar() : box_->verticalScrollBar();
    bar->setValue(position);
}

ScrollBox::ScrollBox(QWidget *parent) : QScrollArea(parent), content_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    // The content fills the client area by itself; only the minimum size set by UpdateRanges makes
    // it larger and scrollable.
    setWidgetResizable(true);
    setWidget(content_);
    content_->installEventFilter(this);
    UpdateRanges();
}

QSize ScrollBox::ContentExtent() const
{
    const QRect controls = content_->childrenRect();
    // A control at (10,20) sized 100x50 has right() 109 and bottom() 69, giving an extent of
    // 110x70.
    return controls.isEmpty() ? QSize(0, 0) : QSize(controls.right() + 1, controls.bottom() + 1);
}

// While the ranges follow the controls, a control placed, resized, shown or hidden on the
// content changes them.
bool ScrollBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == content_ && event->type() == QEvent::ChildAdded) {
        // Each control added to the content gets this filter, so its moves, resizes, shows and
        // hides reach the branch below.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    } else if (watched != content_ && autoRanges_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            UpdateRanges();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

// The content is as large as the ranges of the visible bars and at least the client area;
// a hidden bar neither scrolls nor widens the content, so what lies beyond is cut off.
void ScrollBox::UpdateRanges()
{
    setHorizontalScrollBarPolicy(HorzScrollBar.Visible() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(VertScrollBar.Visible() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    content_->setMinimumSize(HorzScrollBar.Visible() ? HorzScrollBar.Range() : 0,
                             VertScrollBar.Visible() ? VertScrollBar.Range() : 0);
}

TrackBar::TrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    // With a minimum of 1, SetMax ignores a count of 0, so the slider keeps its earlier maximum,
    // 10 at first.
    setRange(1, 10);
    setValue(1);
    setPageStep(1);
    setSingleStep(1);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    // Every value change runs OnChange, including changes made by SetPosition; a QSignalBlocker on
    // the slider is what keeps a change silent.
    connect(this, &QSlider::valueChanged, this, [this] { qv::RunHandler(OnChange, this); });
}

void TrackBar::SetMax(int max)
{
    if (max >= minimum())
        setMaximum(max);
}
