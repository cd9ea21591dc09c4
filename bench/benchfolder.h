#pragma once
// A program folder of the benchmarks' own: a temporary directory whose data
// folder holds the default picture, which render materials load in place of
// the textures they do not find. Registered as the application's services
// while it lives; it writes no log.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "render/texture.h"
#include "util/appservices.h"

class BenchProgramFolder : public AppServices {
 public:
  BenchProgramFolder() {
    const QString name = QString::fromLatin1(kDefaultTexture).replace(u'\\', u'/');
    const QString picture = folder_.path() + u'/' + name;
    QDir().mkpath(QFileInfo(picture).absolutePath());
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    ready_ = folder_.isValid() && image.save(picture, "JPG");
    previous_ = SetAppServices(this);
  }
  ~BenchProgramFolder() override { SetAppServices(previous_); }
  BenchProgramFolder(const BenchProgramFolder&) = delete;
  BenchProgramFolder& operator=(const BenchProgramFolder&) = delete;

  // Whether the folder and its picture were made.
  bool IsReady() const { return ready_; }
  QString ProgramFolder() const override { return folder_.path() + u'/'; }
  void Log(const QString&) override {}

 private:
  QTemporaryDir folder_;
  bool ready_ = false;
  AppServices* previous_ = nullptr;
};
