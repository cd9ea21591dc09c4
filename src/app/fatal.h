#pragma once
// The pieces of the unrecoverable-error path that are not the application
// object's: the crash backup of the open design, the guard against a
// second unrecoverable error while the first is handled, and the exit.

#include <QString>

class Scene;

// The crash backup's file in the folder: "$$$crash_backup" with the design
// extension.
QString CrashBackupPath(const QString& autoBackupFolder);

// Writes the crash backup of the design when there is something to save:
// a scene that is not being opened (its change lock is not raised) and is
// not the untouched new design. The design goes through the scene's save in
// its backup mode (a copy: the design's path and marks stay). Returns the
// path written, empty when nothing was saved (no scene, no folder, nothing
// to save, or the save failed).
QString SaveCrashBackup(Scene* scene, const QString& autoBackupFolder);

// Marks the start of the unrecoverable-error path. A second call ends the
// process at once with exit code 1: an error raised while the first one is
// handled (in the crash backup, say) must not run the path again.
void EnterFatalPath();

// Closes the log, flushes the C streams and ends the process at once with
// exit code 1 (no static destructors: they could wait on stuck threads).
[[noreturn]] void ExitAfterFatalError();
