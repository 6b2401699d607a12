/*
 * Defines the form pointers, null at start, only when the matching stub macros are defined.
 */
#include "shell/StartupStubs.h"

#ifdef QV_VIEWER_STUB
TFrmViewer *FrmViewer = nullptr;
#endif
#ifdef QV_WORKFORMS_STUB
TPleaseWait *PleaseWait = nullptr;
TAddCopyright *AddCopyright = nullptr;
TImagecopy *Imagecopy = nullptr;
#endif
