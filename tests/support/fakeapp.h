#pragma once
// A stand-in for the application object in headless tests: temporary
// program and documents folders, a running number, the unit switch and a
// record of the log lines. Registers itself for its lifetime.

#include <QStringList>
#include <QTemporaryDir>

#include "support/qtprint.h"
#include "util/appservices.h"

class FakeApp : public AppServices {
 public:
  FakeApp();
  ~FakeApp() override;
  FakeApp(const FakeApp&) = delete;
  FakeApp& operator=(const FakeApp&) = delete;

  QString ProgramFolder() const override { return programFolder; }
  QString GetFolderPath(int kind) const override;
  uint32_t NextRunningNumber() override { return ++runningNumber; }
  bool IsShuttingDown() const override { return shuttingDown; }
  bool IsWalkthroughRunning() const override { return walkthrough; }
  bool IsMetric() const override { return metric; }
  void Log(const QString& message) override;
  int InternString(const QString& text) override;
  QString GetInternedString(int index) const override;
  // Records the message and returns, as the fatal path does when a report
  // is already under way.
  void FatalError(const QString& message) override { fatalErrors.append(message); }

  // The documents folder of the product (folder kind 10), ending in '/'.
  QString DocumentsFolder() const { return documentsFolder; }
  QString CustomDataFolder() const { return documentsFolder + QStringLiteral("Custom Data/"); }

  QString programFolder;    // ends in '/'
  QString documentsFolder;  // ends in '/'
  uint32_t runningNumber = 0;
  bool shuttingDown = false;
  bool walkthrough = false;
  bool metric = false;
  bool forwardLogToFile = false;  // also write log lines to LogFile
  QStringList logLines;
  QStringList fatalErrors;
  QStringList interned{QString()};

 private:
  QTemporaryDir root_;
  AppServices* previous_ = nullptr;
};

// Sets the unit system for one scope.
class ScopedMetric {
 public:
  ScopedMetric(FakeApp& app, bool metric) : app_(app), old_(app.metric) { app.metric = metric; }
  ~ScopedMetric() { app_.metric = old_; }

 private:
  FakeApp& app_;
  bool old_;
};
