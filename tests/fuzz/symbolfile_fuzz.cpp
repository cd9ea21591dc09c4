// The symbol-file reader on arbitrary bytes: a plan symbol, in a scene of
// every class the program makes, whose path names a symbol file holding the
// bytes, read through the file managers as the program reads it (a nested
// symbol may name the same file again). The symbol and its contents are
// then written again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "fuzzworld.h"
#include "objects/plan/cadobject.h"
#include "objects/plan/cadsymbol.h"

namespace {

// Members are made in order: the program folder before the scene.
struct World {
  World() { objects.scene->Document().NewDocument(); }
  fuzz::ProgramFolder program{QStringLiteral("data/symbol")};
  fuzz::ObjectScene objects{PlanObjectCreators()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  World& world = fuzz::Kept<World>();
  if (!world.program.Write(QStringLiteral("data/symbol/fuzz.sym"), data, size)) return 0;
  ControlTable& table = *world.objects.table;
  auto* symbol = static_cast<CadSymbol*>(table.CreateControl(kClassCadSymbol));
  if (symbol) {
    symbol->SetPath(QStringLiteral("data\\symbol\\fuzz.sym"));
    DynMemStream out;
    PersistStream writer(&out, false, false);
    symbol->Save(writer);
    std::vector<Object*> contents;
    symbol->GetContents(contents);
    for (Object* object : contents) object->Save(writer);
    table.DestroyControl(symbol);
  }
  table.ProcessControlDeletions();
  return 0;
}
