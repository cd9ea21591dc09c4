// The symbol-file reader on arbitrary bytes: a plan symbol, in a scene of
// every class the program makes, whose path names a symbol file holding the
// bytes, read through the file managers as the program reads it (a nested
// symbol may name the same file again). The symbol and its contents are
// then written again.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/scene.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadsymbol.h"
#include "util/appservices.h"

namespace {

// A program folder of its own, no log, and a fatal error that returns.
class QuietServices : public AppServices {
 public:
  QString ProgramFolder() const override { return programFolder; }
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
  QString programFolder;
};

struct World {
  World() {
    services.programFolder = folder.path() + QStringLiteral("/");
    QDir().mkpath(services.programFolder + QStringLiteral("data/symbol"));
    SetAppServices(&services);
    files = std::make_unique<SuperFileMgr>();
    SetSuperFileMgr(files.get());
    RegisterAllCreators(registry, PlanObjectCreators());
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
    scene->NewDocument();
  }
  QTemporaryDir folder;
  QuietServices services;
  std::unique_ptr<SuperFileMgr> files;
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
  {
    QFile file(world.services.programFolder + QStringLiteral("data/symbol/fuzz.sym"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
        static_cast<qint64>(size))
      return 0;
  }
  auto* symbol = static_cast<CadSymbol*>(world.table->CreateControl(kClassCadSymbol));
  if (symbol) {
    symbol->SetPath(QStringLiteral("data\\symbol\\fuzz.sym"));
    DynMemStream out;
    PersistStream writer(&out, false, false);
    symbol->Save(writer);
    std::vector<Object*> contents;
    symbol->GetContents(contents);
    for (Object* object : contents) object->Save(writer);
    world.table->DestroyControl(symbol);
  }
  world.table->ProcessControlDeletions();
  return 0;
}
