#pragma once
// The program's start-up: the application title and the forms created before the message
// loop runs, in the order the rest of the program relies on.
#include "platform/core/FolderLock.h"
#include "platform/gui/Application.h"

#include <vector>

extern const char *const kApplicationTitle;

// Creates the seventeen long-lived forms; the first, MainFrm, is the main form.
void CreateForms(qv::Application &application);

// The box (and standard error line) of a start in a working folder where another Quorvel
// runs, naming the processes that hold the folder (when they are known).
QString AlreadyRunningText(const QString &folder, const std::vector<qv::FolderLock::Holder> &holders = {});

// The box (and standard error line) of a start in a working folder whose path is not valid
// UTF-8; folder shows the path's other bytes as \xNN.
QString FolderNotUtf8Text(const QString &folder);

// The whole program: title, forms, message loop; an exception that escapes is shown in
// the standard error box. Returns 0; or, when another Quorvel runs in the working folder
// (the current folder), shows AlreadyRunningText and returns 1 without creating a form;
// the same with FolderNotUtf8Text when the working folder's path is not valid UTF-8.
int RunQuorvel();
