// The design-file reader on arbitrary bytes: a design opened from memory
// into a scene of every registered class (the box made, the others kept as
// unread blocks), then its layers and objects written again.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "util/appservices.h"

namespace {

// No folders (no custom data is extracted), no log, and a fatal error that
// returns.
class QuietServices : public AppServices {
 public:
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
};

struct World {
  World() {
    SetAppServices(&services);
    RegisterAllCreators(registry);
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->NewDocument();
  }
  QuietServices services;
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
  MemStream stream;
  if (!stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16)) return 0;
  if (world.scene->OpenFromStream(stream, QStringLiteral("fuzz.hzp"))) {
    DynMemStream out;
    PersistStream writer(&out, false, false);
    world.scene->GetLayers().Save(writer);
    world.scene->GetObjectList().Save(writer);
  }
  world.table->ProcessControlDeletions();
  return 0;
}
