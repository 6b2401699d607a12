#pragma once
// Set-up of a console program that draws off-screen and never shows a window.
namespace qv {

// To be called before the application object is created: selects the offscreen platform
// and keeps Qt's own diagnostics ("QStandardPaths: XDG_RUNTIME_DIR not set ...") off the
// program's output, which the main program shows, joined with standard error, as the
// program's console lines.
void PrepareOffscreenConsoleProgram();

} // namespace qv
