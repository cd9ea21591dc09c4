// The shape-file reader on arbitrary bytes: a shape read as a shape file
// and as an object's shape keys, then saved again.
#include <cstddef>
#include <cstdint>

#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/point.h"
#include "geometry/shape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  for (bool asFile : {true, false}) {
    MemStream stream;
    stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16);
    PersistStream in(&stream, true, false);
    Shape shape;
    uint32_t classId = 0;
    bool ok = asFile ? shape.ReadShapeFile(in, classId) : shape.Load(in);
    if (!ok) continue;
    shape.UpdateOutline(0, 0, 24, false, kFarValue);
    DynMemStream out;
    PersistStream writer(&out, false, false);
    shape.Save(writer);
  }
  return 0;
}
