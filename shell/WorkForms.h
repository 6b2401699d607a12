#pragma once
// The small windows of the result steps: the "Please Wait ..." window shown while a run
// prepares its graphs, and two hidden work forms whose images serve as off-screen canvases.
#include "platform/gui/Form.h"

class TPleaseWait : public qv::Form {
    Q_OBJECT
public:
    explicit TPleaseWait(QWidget *owner);
};

class TAddCopyright : public qv::Form {
    Q_OBJECT
public:
    explicit TAddCopyright(QWidget *owner);
};

class TImagecopy : public qv::Form {
    Q_OBJECT
public:
    explicit TImagecopy(QWidget *owner);
};

extern TPleaseWait *PleaseWait;
extern TAddCopyright *AddCopyright;
extern TImagecopy *Imagecopy;
