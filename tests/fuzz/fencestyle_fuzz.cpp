// The fence-style reader on arbitrary bytes: a style file read into a
// fence, then a fence of a few bays laid out with its values.
#include <cstddef>
#include <cstdint>

#include "core/datastream.h"
#include "core/persist.h"
#include "objects/buildings/fence.h"
#include "objects/buildings/fencegeometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  MemStream stream;
  stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16);
  Fence fence(1, 1);
  {
    PersistStream in(&stream, true, false);
    QString className;
    in.ReadString(QLatin1String("[Class]"), className, QString());
    fence.ReadStyleProps(in, true);
  }
  FenceModelInput input = fence.MakeModelInput();
  input.points = {{0, 0, 0}, {300, 0, 0}, {300, 0, 200}};
  input.openings = {{0, 0.5f, 36.0f}};
  FenceLayout layout;
  BuildFenceModel(input, layout);
  DynMemStream out;
  PersistStream writer(&out, false, false);
  fence.WriteStyleProps(writer);
  return 0;
}
