#pragma once
// A headless hardware device for the tests of the GL drawing path, shared by
// every test of a suite (making the effects is the slow part). The program
// folder is a temporary copy of the effect files of the source tree, plus
// whatever test files a suite writes there. Tests skip, with the reason,
// when no OpenGL 3.3 core context can be made.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/resource.h"
#include "render/gldevice.h"
#include "support/fakeapp.h"
#include "support/forgetpicture.h"

class GlDeviceFixture : public ::testing::Test {
 public:
  // Writes a file (relative to the program folder) before the device is
  // made, from a suite's preparation.
  static void WriteProgramFile(const QString& relative, const QByteArray& bytes) {
    const QString path = app_->programFolder + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  }

 protected:
  // The source tree's root, from the test data folder (tests/data).
  static QString SourceRoot() {
    const QByteArray data = qgetenv("HORTANE_TEST_DATA");
    if (!data.isEmpty()) {
      return QDir::cleanPath(QString::fromLocal8Bit(data) + QStringLiteral("/../..")) + u'/';
    }
    const QString here = QFileInfo(QStringLiteral(__FILE__)).absolutePath();
    return QDir(here + QStringLiteral("/../..")).absolutePath() + u'/';
  }

  // Makes the shared device; `prepare` writes the suite's own files first.
  static void MakeDevice(void (*prepare)() = nullptr, int width = 64, int height = 64,
                         bool antiAliasing = false) {
    app_ = new FakeApp;
    ResMgr::SetCurrentFrameTime(1000);
    const QString shaders = SourceRoot() + QStringLiteral("data/shader/");
    for (const QFileInfo& entry : QDir(shaders).entryInfoList(QDir::Files)) {
      QFile file(entry.absoluteFilePath());
      if (file.open(QIODevice::ReadOnly)) {
        WriteProgramFile(QStringLiteral("data/shader/") + entry.fileName(), file.readAll());
      }
    }
    if (prepare) prepare();
    // Pictures earlier suites loaded from their own folders are read again
    // from this one.
    ForgetLoadedPictures();
    device_ = new HwDevice;
    device_->SetErrorChecking(true);
    device_->Settings().hasSettings = antiAliasing;
    device_->Settings().useAntiAliasing = antiAliasing;
    if (!device_->Init(nullptr, nullptr)) {
      skipReason_ = device_->ContextError().isEmpty() ? QStringLiteral("the device check failed")
                                                      : device_->ContextError();
      delete device_;
      device_ = nullptr;
      return;
    }
    device_->SetBackBufferSize(width, height);
  }

  static void DropDevice() {
    delete device_;
    device_ = nullptr;
    delete app_;
    app_ = nullptr;
  }

  void SetUp() override {
    if (device_ == nullptr) {
      GTEST_SKIP() << "no OpenGL device: " << skipReason_.toStdString();
    }
    errorsBefore_ = device_->GlErrorCount();
  }

  HwDevice& Device() { return *device_; }
  uint32_t NewGlErrors() const { return device_->GlErrorCount() - errorsBefore_; }

  static inline FakeApp* app_ = nullptr;
  static inline HwDevice* device_ = nullptr;
  static inline QString skipReason_;
  uint32_t errorsBefore_ = 0;
};

// A suite's device of `Width` x `Height` pixels that writes no files of
// its own.
template <int Width, int Height = Width>
class SizedGlDeviceFixture : public GlDeviceFixture {
 protected:
  static void SetUpTestSuite() { MakeDevice(nullptr, Width, Height); }
  static void TearDownTestSuite() { DropDevice(); }
};
