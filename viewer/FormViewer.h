#pragma once
// The graph viewer: one window that shows one graph image of the image folder at a time.
#include "platform/gui/Form.h"

class TFrmViewer : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmViewer(QWidget *owner);
};

extern TFrmViewer *FrmViewer;
