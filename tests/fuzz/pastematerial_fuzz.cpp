// The reader of pasted materials on arbitrary bytes: the bytes offered on
// the clipboard as a copied material (its texture key text), as the scene
// reads them to tell whether they may be pasted, and the key text that a
// paste hands to the material read and written again.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "fuzzworld.h"
#include "render/texture.h"

namespace {

// Members are made in order: the services and the clipboard before the scene.
struct World {
  fuzz::Services services;
  fuzz::Clipboard clipboard;
  fuzz::ObjectScene objects;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  World& world = fuzz::Kept<World>();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  world.clipboard.SetData(ClipboardFormatName(ClipFormat::kMaterial), bytes);
  world.objects.scene->Clipboard().HasMaterial(false);
  world.objects.scene->Clipboard().HasMaterial(true);
  // The copied text ends in a zero; UTF-16 after its byte-order mark.
  QString text;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE)
    text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
  else
    text = QString::fromUtf8(bytes);
  const qsizetype end = text.indexOf(QChar(0));
  if (end >= 0) text.truncate(end);
  const TextureKey key = ParseTextureKey(text);
  ParseTextureKey(FormatTextureKey(key));
  return 0;
}
