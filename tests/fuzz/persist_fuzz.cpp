// The key=value reader on arbitrary bytes: a design-like walk of typed
// reads, tagged lines, byte blocks and skips, as a loader would make it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/datastream.h"
#include "core/persist.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  MemStream stream;
  stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextUtf16);
  PersistStream persist(&stream, true, false);
  persist.ReadFileVersion();
  stream.Seek(0);

  char16_t raw[64];
  float f = 0;
  int32_t i = 0, j = 0;
  uint32_t u = 0;
  bool b = false;
  Point2 p2;
  Point3 p3;
  Matrix4 m;
  QString s;
  std::vector<uint8_t> blob;
  char16_t line[256];
  for (int round = 0; round < 4096; ++round) {
    const uint32_t before = stream.Tell();
    bool any = false;
    any |= persist.ReadRaw("Raw", raw, 64, 302);
    any |= persist.ReadFloat("Height", f, 1.0f);
    any |= persist.ReadInt("Index", i, -1);
    any |= persist.ReadUInt("Magic", u, 0, 200);
    any |= persist.ReadBool("Visible", b, true);
    any |= persist.ReadIntPair("Size", i, j, 0, 0);
    any |= persist.ReadPoint2("Pos2", p2, Point2());
    any |= persist.ReadPoint3("Pos", p3, Point3());
    any |= persist.ReadMatrix("Matrix", m, Matrix4());
    any |= persist.ReadString("Name", s, QString());
    any |= persist.ReadText("Text", s, QString());
    any |= persist.ReadPath("Path", s, QString());
    any |= persist.ReadBlob(blob) > 0;
    if (!any) {
      // An unknown line: a loader skips to the next object, or steps over it.
      if (round % 2 == 0 && persist.SkipToKey("[Object]")) {
        persist.ReadInt("[Object]", i, 0);
      } else {
        stream.ReadLine(line, 256);
      }
    }
    if (stream.Tell() == before) break;  // the end
  }
  return 0;
}
