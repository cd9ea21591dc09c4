#pragma once
// The pieces the fuzz targets build their world from: quiet application
// services, a program folder of their own with its file managers, a scene
// of the classes the program makes, and a clipboard of one block of bytes.
// A target makes its world once (Kept) and keeps it for the whole run.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/classes.h"
#include "core/clipboard.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/filemgr.h"
#include "core/scene.h"
#include "util/appservices.h"

namespace fuzz {

// No log, a fatal error that returns, and the program folder when one is set.
class QuietServices : public AppServices {
 public:
  QString ProgramFolder() const override { return programFolder; }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
  QString programFolder;
};

// The quiet services, registered while they live.
struct Services {
  Services() { SetAppServices(&services); }
  QuietServices services;
};

// A program folder of its own in a temporary folder, with the given data
// subfolder made, and the file managers that resolve paths in it.
struct ProgramFolder {
  explicit ProgramFolder(const QString& dataFolder) {
    services.programFolder = folder.path() + QStringLiteral("/");
    QDir().mkpath(services.programFolder + dataFolder);
    SetAppServices(&services);
    files = std::make_unique<SuperFileMgr>();
    SetSuperFileMgr(files.get());
  }
  // Writes the input as the file at the path under the program folder; false
  // when it could not be written whole.
  bool Write(const QString& relativePath, const uint8_t* data, size_t size) const {
    QFile file(services.programFolder + relativePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
               static_cast<qint64>(size);
  }
  QTemporaryDir folder;
  QuietServices services;
  std::unique_ptr<SuperFileMgr> files;
};

// A scene made through the control table, with the creators of the scene
// core and the given further ones.
struct ObjectScene {
  explicit ObjectScene(std::span<ControlCreator* const> extra = {}) {
    RegisterAllCreators(registry, extra);
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
  }
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  Scene* scene = nullptr;
};

// A clipboard holding one block of bytes under one format; the program's
// clipboard while it lives.
class Clipboard : public ClipboardService {
 public:
  Clipboard() { SetClipboardService(this); }
  bool HasFormat(const QString& name) const override { return name == format; }
  bool SetData(const QString& name, const QByteArray& data) override {
    format = name;
    bytes = data;
    return true;
  }
  bool GetData(const QString& name, QByteArray& out) const override {
    if (name != format) return false;
    out = bytes;
    return true;
  }
  QString format;
  QByteArray bytes;
};

// The world of a target, made on the first input and kept for the whole run.
template <class World>
World& Kept() {
  static World* world = new World;
  return *world;
}

// Inputs above this are passed over: the readers' limits are tested with
// smaller ones, and larger inputs only slow the search.
constexpr size_t kMaxInput = size_t{1} << 20;

}  // namespace fuzz
