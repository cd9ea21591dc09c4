#pragma once
// What the scene core needs of the application object beyond AppServices.
// The application sits above the scene core, so the core declares this
// narrow interface and the application registers its implementation at
// start-up (SetAppHooks); tests register a small fake. Without a
// registration the base class answers as a program without an application
// object would.

#include <QString>

class AppHooks {
 public:
  virtual ~AppHooks();

  // Reports an unrecoverable error: the application saves a crash backup,
  // logs and shows the message and ends the program with exit code 1. It
  // returns only when a fatal error is already being reported, so callers
  // go on with a safe answer (none, false) after the call.
  virtual void FatalError(const QString& message);
};

// The registered hooks; never null.
AppHooks* GetAppHooks();

// Registers the application's hooks (null restores the default) and
// returns the previous registration.
AppHooks* SetAppHooks(AppHooks* hooks);

// Shorthand for GetAppHooks()->FatalError(message).
void ReportFatalError(const QString& message);
