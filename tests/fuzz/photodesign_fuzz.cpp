// The design-file reader on arbitrary bytes, as Hortane Photo reads its
// designs (".hzq", the photo edition's versions): into a scene of every
// class the program makes (designworld.h), photo objects among them. What
// was read is then written again: the settings, layers, objects and views.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "designworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ReadDesignBytes(fuzz::TheDesignWorld(Edition::Photo), data, size,
                        QStringLiteral("fuzz.hzq"));
  return 0;
}
