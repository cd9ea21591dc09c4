// The deck-style reader on arbitrary bytes: a style file (".sty", the deck's
// style block) read into a deck of a plain rectangle made through the
// control table of the design programs' world, which is then rebuilt with
// the values read and writes its style again.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/classes.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "designworld.h"
#include "geometry/matrix4.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::DesignWorld& world = fuzz::TheDesignWorld(Edition::Pro);
  auto* deck = static_cast<Deck*>(world.table->CreateControl(kClassDeck));
  if (!deck) return 0;
  Shape shape;
  const std::vector<Point3> corners{Point3(0, 0, 0), Point3(240, 0, 0), Point3(240, 0, 180),
                                    Point3(0, 0, 180)};
  shape.SetFromPoints(Matrix4(), corners, std::vector<int32_t>(corners.size(), kPointLine), true);
  // No style file of its own: the bytes are the style.
  deck->SetStyleName(QString());
  deck->InitFromShape(shape, kClassCadShape, nullptr);
  MemStream stream;
  if (stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16)) {
    {
      PersistStream in(&stream, true, false);
      deck->ReadStyle(in);
    }
    deck->Rebuild();
    DynMemStream out;
    PersistStream writer(&out, false, false);
    deck->WriteStyle(writer);
  }
  world.table->DestroyControl(deck);
  world.table->ProcessControlDeletions();
  return 0;
}
