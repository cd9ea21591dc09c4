#pragma once
// Starting other programs. Arguments always travel as a list, never through
// a shell, so no text of a design or a user can change what runs.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

// Starts a program and does not wait. Returns the process id, or 0 when it
// could not be started.
int64_t StartDetached(const QString& program, const QStringList& arguments,
                      const QString& workingFolder = QString());

// Runs a program to its end (or until the time-out, after which it is
// killed). Returns its exit code; -1 when it could not start, crashed or was
// killed.
int RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs = -1,
               const QString& workingFolder = QString());

}  // namespace platform
