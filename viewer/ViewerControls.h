#pragma once
// The controls of the viewer and of the hidden work forms: a picture control that draws
// its bitmap at its own size or stretched, the scroll bars of a form's client area, and
// the sliders of the viewer's tool bar.
#include "platform/gui/Guard.h"
#include "platform/image/Bitmap.h"

#include <QScrollArea>
#include <QSlider>
#include <QWidget>

// A picture control: its bitmap is drawn from the top-left corner at its own size, or
// stretched over the whole control.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent);

    qv::Bitmap &Picture() { return picture_; }
    const qv::Bitmap &Picture() const { return picture_; }
    // Loads a BMP file into the picture; a failure throws and keeps the old picture.
    void LoadFromFile(const QString &path);
    // The file the picture was last loaded from; empty once cleared.
    const QString &FileName() const { return fileName_; }
    // Shows no picture.
    void Clear();
    // Shows the picture again after it was drawn on or replaced.
    void PictureChanged();
    // The bitmap to draw on: an empty picture first gets a white one of the control's size.
    QImage &Canvas();

    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    // A control with AutoSize takes the size of each picture it receives.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetWidth(int w) { resize(w, height()); }
    void SetHeight(int h) { resize(width(), h); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qv::Bitmap picture_;
    QString fileName_;
    bool stretch_ = false;
    bool autoSize_ = false;
};

class ScrollBox;

// One scroll bar of a form's client area. Range is the extent of the scrolled content;
// the bar shows while it is visible and the range exceeds the client area. Until a range
// of either bar is set, both ranges follow the controls on the content.
class FormScrollBar {
public:
    FormScrollBar(ScrollBox *box, Qt::Orientation orientation) : box_(box), orientation_(orientation) {}
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    int Range() const;
    void SetRange(int range);
    int Position() const;
    void SetPosition(int position);

private:
    ScrollBox *box_;
    Qt::Orientation orientation_;
    bool visible_ = true;
    int range_ = 0;
};

// The scrolled client area of a form: controls placed on Content() scroll with the bars.
class ScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollBox(QWidget *parent);
    QWidget *Content() const { return content_; }
    FormScrollBar HorzScrollBar{this, Qt::Horizontal};
    FormScrollBar VertScrollBar{this, Qt::Vertical};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FormScrollBar;
    void UpdateRanges();
    // The right and bottom edges of the controls shown on the content.
    QSize ContentExtent() const;
    QWidget *content_;
    bool autoRanges_ = true;
};

// A horizontal slider with the track bar's rules: a maximum below the minimum is ignored,
// and OnChange runs whenever the position changes, also when code moves it.
class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget *parent);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void SetMax(int max);
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int Left() const { return x(); }
    void SetLeft(int left) { move(left, y()); }
    int Width() const { return width(); }
    void SetWidth(int w) { resize(w, height()); }

    qv::NotifyEvent OnChange;
};
