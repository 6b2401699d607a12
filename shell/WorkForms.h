#pragma once
// The small windows of the result steps: the "Please Wait ..." window shown while a run
// prepares its graphs, and two hidden work forms whose images serve as off-screen canvases.
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"
#include "viewer/ViewerControls.h"

class TPleaseWait : public qv::Form {
    Q_OBJECT
public:
    explicit TPleaseWait(QWidget *owner);
    qv::Label *Label1;
    qv::Label *Label2;
};

// Never shown: StampNotice and the crop read a graph into TempImage, which takes the size of
// its picture, and let go of the picture once they are done with it.
class TAddCopyright : public qv::Form {
    Q_OBJECT
public:
    explicit TAddCopyright(QWidget *owner);
    ImageControl *TempImage;
};

// Never shown: TempImage1 (1201 x 900, sized to its picture) receives a cropped graph.
class TImagecopy : public qv::Form {
    Q_OBJECT
public:
    explicit TImagecopy(QWidget *owner);
    ImageControl *TempImage1;
};

extern TPleaseWait *PleaseWait;
extern TAddCopyright *AddCopyright;
extern TImagecopy *Imagecopy;
