// The DDS cube reader on arbitrary bytes; a cube that reads is six square
// faces, is written again and reads back to the same texels, and reading
// only the first level gives that level.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/ddscube.h"
#include "render/renderstates.h"

namespace {

bool SameLevel(const DeviceTexture& a, const DeviceTexture& b, int level, int face) {
  return a.LevelByteSize(level) == b.LevelByteSize(level) &&
         std::memcmp(a.Bits(level, face), b.Bits(level, face), a.LevelByteSize(level)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  DeviceTexturePtr cube = ReadDdsCube(bytes, true, kPoolManaged);
  DeviceTexturePtr first = ReadDdsCube(bytes, false, kPoolManaged);
  if (!cube != !first) __builtin_trap();
  if (!cube) return 0;
  if (!cube->IsCube() || cube->Width(0) != cube->Height(0) || first->LevelCount() != 1)
    __builtin_trap();
  DeviceTexturePtr back = ReadDdsCube(WriteDdsCube(*cube), true, kPoolManaged);
  if (!back || back->LevelCount() != cube->LevelCount() || back->Format() != cube->Format())
    __builtin_trap();
  for (int face = 0; face < 6; ++face) {
    if (!SameLevel(*first, *cube, 0, face)) __builtin_trap();
    for (int level = 0; level < cube->LevelCount(); ++level) {
      if (!SameLevel(*back, *cube, level, face)) __builtin_trap();
    }
  }
  return 0;
}
