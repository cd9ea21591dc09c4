#pragma once
// The crash handler: a program fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) is caught on an alternate stack, reported once in
// "Problem Reports/ERRORLOG.TXT" under the documents folder (the signal,
// where it happened, the system details, the registers, a backtrace and the
// memory map), and then the application takes its fatal path: the crash
// backup of the design, the message, exit code 1.
//
// The report is written without the toolkit and without allocating: every
// text the handler needs is copied into fixed buffers when it is installed.
// A second fault while the first one is handled ends the process at once
// with the default action of its signal.

#include <QString>

// Arms the handler for the whole process. `reportFolderBase` is the program's
// documents folder (the report goes to its "Problem Reports/" folder; empty:
// a "Problem Reports" folder in the current folder), `versionText` the
// program's version text for the report. Installing again re-arms it with the
// new texts.
void InstallCrashHandler(const QString& reportFolderBase, const QString& versionText);

// Puts back the signal actions and the alternate stack that were in place
// before InstallCrashHandler.
void UninstallCrashHandler();
