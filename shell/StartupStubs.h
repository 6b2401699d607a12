/*
 * Declares minimal qv::Form classes and their global pointers when QV_VIEWER_STUB or
 * QV_WORKFORMS_STUB is defined, and otherwise includes the full headers, so the names CreateForms
 * uses exist either way.
 */
#pragma once
// Stand-ins for the viewer and the work forms until their own units are in the tree.
#include "platform/gui/Form.h"

#ifdef QV_VIEWER_STUB
class TFrmViewer : public qv::Form {
public:
    explicit TFrmViewer(QWidget *owner) : qv::Form(owner) { SetCaption(QStringLiteral("Viewer")); }
};
extern TFrmViewer *FrmViewer;
#else
#include "viewer/FormViewer.h"
#endif

#ifdef QV_WORKFORMS_STUB
class TPleaseWait : public qv::Form {
public:
    explicit TPleaseWait(QWidget *owner) : qv::Form(owner) { SetCaption(QStringLiteral("Please Wait ...")); }
};
// TAddCopyright and TImagecopy set no caption; they only pass the owner on to qv::Form.
class TAddCopyright : public qv::Form {
public:
    explicit TAddCopyright(QWidget *owner) : qv::Form(owner) {}
};
class TImagecopy : public qv::Form {
public:
    explicit TImagecopy(QWidget *owner) : qv::Form(owner) {}
};
extern TPleaseWait *PleaseWait;
extern TAddCopyright *AddCopyright;
extern TImagecopy *Imagecopy;
#else
#include "shell/WorkForms.h"
#endif
