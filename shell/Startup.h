#pragma once
// The program's start-up: the application title and the forms created before the message
// loop runs, in the order the rest of the program relies on.
#include "platform/gui/Application.h"

extern const char *const kApplicationTitle;

// Creates the seventeen long-lived forms; the first, MainFrm, is the main form.
void CreateForms(qv::Application &application);

// The whole program: title, forms, message loop; an exception that escapes is shown in
// the standard error box. Returns 0.
int RunQuorvel();
