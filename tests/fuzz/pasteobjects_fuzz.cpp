// The reader of pasted objects on arbitrary bytes: the bytes offered on the
// clipboard as copied objects, pasted into a scene of every class the
// program makes, with and without the offset that moves copies clear of
// their sources, each paste undone and done again through the history.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/classes.h"
#include "core/clipboard.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "objects/plan/cadobject.h"
#include "util/appservices.h"

namespace {

// No folders, no log, and a fatal error that returns.
class QuietServices : public AppServices {
 public:
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
};

// A clipboard holding one block of bytes under one format.
class FuzzClipboard : public ClipboardService {
 public:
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

struct World {
  World() {
    SetAppServices(&services);
    SetClipboardService(&clipboard);
    SetCommandHistory(&history);
    RegisterAllCreators(registry, PlanObjectCreators());
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->NewDocument();
  }
  QuietServices services;
  FuzzClipboard clipboard;
  CommandHistory history;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  Scene* scene = nullptr;
};

// Made once and kept for the whole run.
World& TheWorld() {
  static World* world = new World;
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  World& world = TheWorld();
  world.clipboard.SetData(
      ClipboardFormatName(ClipFormat::kObjects),
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  for (bool withOffset : {true, false}) {
    world.scene->Paste(withOffset);
    if (world.history.Undo()) world.history.Redo();
  }
  // Back to an empty design: the pastes undone, the history dropped.
  while (world.history.Undo()) {
  }
  world.history.Clear();
  world.table->ProcessControlDeletions();
  return 0;
}
