/*
 * Gives the default answers of the services interface, holds the slot for the registered object
 * and formats log lines. AppLog sends its text to whatever GetAppServices returns, which is the
 * registered object or a static fallback. A fatal error is logged, shown in a message box and then
 * ends the process.
 */
#include "util/appservices.h"

#include <cstdarg>
#include <cstdlib>

#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "util/logfile.h"

AppServices::~AppServices() = default;

QString AppServices::ProgramFolder() const { return {}; }

QString AppServices::GetFolderPath(int) const { return {}; }

uint32_t AppServices::NextRunningNumber() {
  static uint32_t counter = 0;
  return ++counter;
}

bool AppServices::IsShuttingDown() const { return false; }

bool AppServices::IsWalkthroughRunning() const { return false; }

bool AppServices::IsMetric() const { return false; }

void AppServices::Log(const QString& message) {
  // The check is a virtual call, so a derived class that overrides only IsShuttingDown silences
  // this log too.
  if (!IsShuttingDown()) LogFile::Instance().WriteLine(message);
}

int AppServices::InternString(const QString&) { return 0; }

QString AppServices::GetInternedString(int) const { return {}; }

void AppServices::FatalErrorId(int stringId, const QString& argument) {
  FatalError(platform::FormatWithArg(platform::LoadString(stringId), argument));
}

void AppServices::FatalError(const QString& text) {
  // A second report while the first is shown returns at once.
  static bool reporting = false;
  if (reporting) return;
  // Set before the log and message calls, so that a failure raised from within them returns above
  // instead of nesting.
  reporting = true;
  LogFile::Instance().WriteLine(text);
  platform::ShowMessageBox(text, platform::LoadString(6056), platform::kMbOk | platform::kMbIconError);
  LogFile::Instance().Close();
  // _Exit runs no destructors or atexit handlers, which is why the log is closed by hand first.
  std::_Exit(1);
}

namespace {

AppServices*& Registered() {
  static AppServices* registered = nullptr;
  return registered;
}

}  // namespace

AppServices* GetAppServices() {
  static AppServices fallback;
  AppServices* s = Registered();
  return s ? s : &fallback;
}

// The slot is a bare pointer that is not deleted here; the caller keeps the object alive while it
// is registered.
AppServices* SetAppServices(AppServices* services) {
  AppServices* old = Registered();
  Registered() = services;
  return old;
}

void AppLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  QString text = platform::CFormatV(format, args);
  va_end(args);
  if (text.size() > 4095) text.truncate(4095);
  GetAppServices()->Log(text);
}
