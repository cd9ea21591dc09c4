/*
 * Holds one process-wide AppHooks pointer and falls back to a built-in instance while it is null,
 * so ReportFatalError has an implementation to call either way.
 */
#include "core/apphooks.h"

#include <cstdlib>

#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/appservices.h"
#include "util/logfile.h"

AppHooks::~AppHooks() = default;

void AppHooks::FatalError(const QString& message) {
  // A second report while the first is shown returns at once.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  GetAppServices()->Log(message);
  platform::ShowMessageBox(message, platform::LoadString(6056),
                           platform::kMbOk | platform::kMbIconError);
  // _Exit runs no destructors or atexit handlers, so the log is closed by hand first.
  LogFile::Instance().Close();
  std::_Exit(1);
}

namespace {

// A function-local static is ready even when another file's static initialiser registers hooks.
AppHooks*& Registered() {
  static AppHooks* registered = nullptr;
  return registered;
}

}  // namespace

AppHooks* GetAppHooks() {
  static AppHooks fallback;
  AppHooks* hooks = Registered();
  return hooks ? hooks : &fallback;
}

AppHooks* SetAppHooks(AppHooks* hooks) {
  AppHooks* old = Registered();
  Registered() = hooks;
  return old;
}

void ReportFatalError(const QString& message) { GetAppHooks()->FatalError(message); }
