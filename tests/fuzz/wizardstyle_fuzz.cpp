// The style files of the deck, house, pond and pool wizards on arbitrary
// bytes: a style is a file of objects (".sty"), read as the wizards read it
// into a list of their own, in the design programs' world of every class.
// The first byte picks the wizard: its classes that the style may not bring
// are dropped, the others are centred on their outline and moved as the
// wizard places them, and what is left is written again.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/classes.h"
#include "core/controltable.h"
#include "core/datastream.h"
#include "core/object.h"
#include "core/persist.h"
#include "core/sceneobjectlist.h"
#include "designworld.h"
#include "geometry/box.h"
#include "geometry/shape.h"

namespace {

struct WizardClasses {
  std::vector<int> dropped;
  std::vector<int> centred;
};

const WizardClasses kWizards[] = {
    {{kClassBuilding, kClassWallObject}, {kClassDeck}},  // deck
    {{}, {kClassBuilding, kClassDeck}},                  // house
    {{}, {kClassPond, kClassStream}},                    // pond
    {{}, {kClassPool}},                                  // pool
};

bool IsOfAny(const Object& object, const std::vector<int>& classes) {
  for (int classId : classes)
    if (object.IsKindOf(classId)) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  fuzz::DesignWorld& world = fuzz::TheDesignWorld(Edition::Pro);
  const WizardClasses& wizard = kWizards[data[0] % 4];
  MemStream stream;
  if (!stream.LoadBytes(data + 1, static_cast<uint32_t>(size - 1), kOpenRead, kTextUtf16))
    return 0;
  SceneObjectList loaded;
  {
    PersistStream reader(&stream, true, false);
    reader.ReadFileVersion();
    loaded.Load(reader);
  }
  for (Object* object : std::vector<Object*>(loaded.UpdateOrder())) {
    if (object && IsOfAny(*object, wizard.dropped)) {
      loaded.Remove(object);
      world.table->QueueControlDeletion(object);
    }
  }
  BoundingBox box;
  for (const Object* object : loaded.UpdateOrder()) {
    if (!object || !IsOfAny(*object, wizard.centred)) continue;
    if (const Shape* shape = object->GetShape())
      for (const Point3& p : shape->outline.points) box.Extend(p);
  }
  const Point3 centre = box.IsValid() ? box.Center() : Point3();
  loaded.MoveAll(Point3(500.0f - centre.x, -centre.y, 500.0f - centre.z));
  {
    DynMemStream out;
    PersistStream writer(&out, false, false);
    loaded.Save(writer);
  }
  loaded.DeleteAll();
  world.table->ProcessControlDeletions();
  return 0;
}
