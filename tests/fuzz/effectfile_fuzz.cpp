// The effect-file parser on arbitrary bytes: it either refuses them with a
// message and empty data, or gives techniques whose every pass names blocks
// that exist. Includes are served from a small fixed set, one of which
// includes itself and another.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "render/effectfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const EffectIncludeReader includes = [](const QString& name, QByteArray* out) {
    if (name.endsWith(QLatin1String("shared.fxh"))) {
      *out = "float Shared;\n#include \"light.fxh\"\n";
      return true;
    }
    if (name.endsWith(QLatin1String("light.fxh"))) {
      *out = "#include \"light.fxh\"\n#include \"shared.fxh\"\nfloat Light;\n";
      return true;
    }
    return false;
  };
  EffectFileData effect;
  QString error;
  if (!ParseEffectFile(bytes, includes, &effect, &error)) {
    if (error.isEmpty() || !effect.techniques.empty() || !effect.blocks.empty()) __builtin_trap();
    return 0;
  }
  if (!error.isEmpty() || effect.techniques.empty()) __builtin_trap();
  for (const EffectTechniqueData& t : effect.techniques) {
    if (t.passes.empty()) __builtin_trap();
    for (const EffectPassData& p : t.passes) {
      if (!effect.FindBlock(p.vertex, EffectStage::kVertex) ||
          !effect.FindBlock(p.fragment, EffectStage::kFragment))
        __builtin_trap();
    }
  }
  return 0;
}
