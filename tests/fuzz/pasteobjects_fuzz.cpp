// The reader of pasted objects on arbitrary bytes: the bytes offered on the
// clipboard as copied objects, pasted into a scene of every class the
// program makes, with and without the offset that moves copies clear of
// their sources, each paste undone and done again through the history.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "core/commandhistory.h"
#include "fuzzworld.h"
#include "objects/plan/cadobject.h"

namespace {

// Members are made in order: the services, the clipboard and the history
// before the scene.
struct World {
  World() {
    SetCommandHistory(&history);
    objects.scene->Document().NewDocument();
  }
  fuzz::Services services;
  fuzz::Clipboard clipboard;
  CommandHistory history;
  fuzz::ObjectScene objects{PlanObjectCreators()};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  World& world = fuzz::Kept<World>();
  world.clipboard.SetData(
      ClipboardFormatName(ClipFormat::kObjects),
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  for (bool withOffset : {true, false}) {
    world.objects.scene->Clipboard().Paste(withOffset);
    if (world.history.Undo()) world.history.Redo();
  }
  // Back to an empty design: the pastes undone, the history dropped.
  while (world.history.Undo()) {
  }
  world.history.Clear();
  world.objects.table->ProcessControlDeletions();
  return 0;
}
