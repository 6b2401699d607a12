#pragma once
// Set-up of a console program that draws off-screen and never shows a window.
namespace qv {

// To be called before the application object is created: selects the offscreen platform
// and keeps Qt's own diagnostics ("QStandardPaths: XDG_RUNTIME_DIR not set ...") off the
// program's output, which the main program shows, joined with standard error, as the
// program's console lines.
void PrepareOffscreenConsoleProgram();

// Sends standard error to /dev/null, for a program that writes all its own lines to
// standard output: the libraries below Qt print their own diagnostics there directly
// (libpng, through Qt's image plugin: "libpng error: IHDR: CRC error"), which would
// otherwise stand among the program's lines. Left as it is when /dev/null cannot be opened.
void DropStandardError();

} // namespace qv
