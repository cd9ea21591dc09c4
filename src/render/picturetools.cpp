/*
 * Converts picture files through a texture in the scratch pool and collects the textures of
 * numbered animation frames. A conversion reads the source's bytes, decodes them, applies the
 * variation if one is given and saves the result; a failed step ends it with false. The frame list
 * takes its textures from the render services, which must exist by then.
 */
#include "render/picturetools.h"

#include <QByteArray>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/renderservices.h"
#include "render/renderstates.h"
#include "render/texture.h"
#include "render/texturefile.h"
#include "render/surfaceops.h"
#include "util/paths.h"
#include "util/textutil.h"

namespace {

// The bytes of a file, through the application's file managers when there
// are any; false when it cannot be opened.
bool ReadPictureBytes(const QString& path, QByteArray* bytes) {
  // The bytes are copied out, since the stream ends with this function.
  std::unique_ptr<MemStream> stream;
  if (SuperFileMgr* files = GetSuperFileMgr())
    stream = files->Open(path, kTextBinary);
  else
    stream = StdFileMgr().Open(path, kTextBinary);
  if (!stream || !stream->IsOpen()) return false;
  *bytes = QByteArray(reinterpret_cast<const char*>(stream->Data()),
                      static_cast<qsizetype>(stream->GetSize()));
  return true;
}

}  // namespace

bool ConvertPictureFile(const QString& target, const QString& source,
                        const TextureKey* variation) {
  const QString to = NormalizeDataPath(SplitEntryPath(target));
  const QString from = NormalizeDataPath(SplitEntryPath(source));
  if (to.isEmpty() || from.isEmpty()) return false;
  QByteArray bytes;
  if (!ReadPictureBytes(from, &bytes)) return false;
  const DeviceTexturePtr picture =
      CreateTextureFromFileData(bytes, kFormatA8R8G8B8, kImageFilterTriangle, 0, nullptr, false,
                                kPoolScratch, -1, false, nullptr, nullptr);
  if (!picture) return false;
  if (variation != nullptr) ApplyTextureVariation(*picture, *variation);
  return SaveImageFile(to, *picture, 0, 0, 96);
}

void LoadTextureSequence(const QString& pattern, std::vector<ResRef<Texture>>& list) {
  list.clear();
  RenderServices* services = GetRenderServices();
  // A pattern without the placeholder names a single texture.
  const qsizetype number = pattern.indexOf(QLatin1String("%02d"));
  if (number < 0) {
    list.emplace_back(services->GetTexture(pattern));
    return;
  }
  // Each name is built from the untouched pattern, so the placeholder's position stays valid:
  // "a%02d.tga" gives a00.tga, then a01.tga.
  for (int n = 0;; ++n) {
    const QString name = QString(pattern).replace(
        number, 4, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    // The first gap ends the sequence: with 00, 01 and 03 present, only two are taken.
    if (!SuperFileExists(name)) break;
    Texture* texture = services->GetTexture(name);
    if (texture == nullptr) break;
    texture->Use();
    list.emplace_back(texture);
  }
  if (list.empty()) list.emplace_back(services->GetTexture(QStringLiteral("default.tga")));
}
