/*
 * Stands in for the application services on two folder trees made under root_. The constructor
 * registers the object and the destructor puts back the one it replaced, so nested instances have
 * to end in reverse order.
 */
#include "fakeapp.h"

#include <QDir>

#include "util/logfile.h"

FakeApp::FakeApp() {
  QString root = root_.path();
  programFolder = root + QStringLiteral("/program/");
  documentsFolder = root + QStringLiteral("/documents/Hortane Pro/");
  QDir().mkpath(programFolder + QStringLiteral("data"));
  QDir().mkpath(documentsFolder + QStringLiteral("Custom Data"));
  previous_ = SetAppServices(this);
}

FakeApp::~FakeApp() {
  // Closed in the destructor's body, because the member root_ and its folders go only after it.
  LogFile::Instance().Close();
  SetAppServices(previous_);
}

QString FakeApp::GetFolderPath(int kind) const {
  switch (kind) {
    case kFolderCustomData: return CustomDataFolder();
    case kFolderPriceList: return documentsFolder + QStringLiteral("Price Lists/");
    case kFolderPersonal:
    case kFolderModel:
    case kFolderShape:
    case kFolderSymbol: return documentsFolder;
    default: return documentsFolder + QStringLiteral("Folder%1/").arg(kind);
  }
}

void FakeApp::Log(const QString& message) {
  if (shuttingDown) return;
  logLines.append(message);
  if (forwardLogToFile) LogFile::Instance().WriteLine(message);
}

int FakeApp::InternString(const QString& text) {
  // Slot 0 holds the empty string from the start, so the first new text gets 1 and a repeated one
  // its earlier index.
  if (text.isEmpty()) return 0;
  qsizetype at = interned.indexOf(text);
  if (at >= 0) return static_cast<int>(at);
  interned.append(text);
  return static_cast<int>(interned.size() - 1);
}

QString FakeApp::GetInternedString(int index) const {
  return index >= 0 && index < interned.size() ? interned[index] : QString();
}
