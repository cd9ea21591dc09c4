// The reader of pasted materials on arbitrary bytes: the bytes offered on
// the clipboard as a copied material (its texture key text), as the scene
// reads them to tell whether they may be pasted, and the key text that a
// paste hands to the material read and written again.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/classes.h"
#include "core/clipboard.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "render/texture.h"
#include "util/appservices.h"

namespace {

// No folders, no log, and a fatal error that returns.
class QuietServices : public AppServices {
 public:
  void Log(const QString&) override {}
  void FatalError(const QString&) override {}
};

// A clipboard holding one block of bytes under one format.
class FuzzClipboard : public ClipboardService {
 public:
  bool HasFormat(const QString& name) const override { return name == format; }
  bool SetData(const QString& name, const QByteArray& data) override {
    format = name;
    bytes = data;
    return true;
  }
  bool GetData(const QString& name, QByteArray& out) const override {
    if (name != format) return false;
    out = bytes;
    return true;
  }
  QString format;
  QByteArray bytes;
};

struct World {
  World() {
    SetAppServices(&services);
    SetClipboardService(&clipboard);
    RegisterAllCreators(registry);
    table = std::make_unique<ControlTable>(registry);
    ControlTable::SetCurrent(table.get());
    scene = static_cast<Scene*>(table->CreateControl(kClassScene));
  }
  QuietServices services;
  FuzzClipboard clipboard;
  CreatorRegistry registry;
  std::unique_ptr<ControlTable> table;
  Scene* scene = nullptr;
};

// Made once and kept for the whole run.
World& TheWorld() {
  static World* world = new World;
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  World& world = TheWorld();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  world.clipboard.SetData(ClipboardFormatName(ClipFormat::kMaterial), bytes);
  world.scene->ClipboardHasMaterial(false);
  world.scene->ClipboardHasMaterial(true);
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
