#include "render/cubetexture.h"

#include <QByteArray>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "render/ddscube.h"
#include "render/renderstates.h"
#include "util/appservices.h"

namespace {

// The bytes of a file through the application's file managers (or, before
// they exist, the file system within the data folders); false when missing.
bool ReadCubeFile(const QString& name, QByteArray* bytes) {
  std::unique_ptr<MemStream> stream;
  if (SuperFileMgr* files = GetSuperFileMgr()) {
    stream = files->Open(name, kTextBinary, kNoSizeLimit);
  } else {
    const QString real = NormalizeConfinedPath(name);
    if (real.isEmpty()) return false;
    StdFileMgr fileSystem;
    stream = fileSystem.Open(real, kTextBinary, kNoSizeLimit);
  }
  if (!stream || !stream->IsOpen()) return false;
  *bytes = QByteArray(reinterpret_cast<const char*>(stream->Data()),
                      static_cast<qsizetype>(stream->GetSize()));
  return true;
}

// The cube of a file with all the mip levels it holds, or null.
DeviceTexturePtr LoadCubeFile(const QString& name) {
  QByteArray bytes;
  if (!ReadCubeFile(name, &bytes)) return nullptr;
  return ReadDdsCube(bytes, true, kPoolManaged);
}

}  // namespace

CubeTexture::CubeTexture(const QString& name) : Resource(name) {}

CubeTexture::~CubeTexture() {
  if (IsLoaded()) {
    texture_.reset();
    MarkUsed(false);
  }
}

void CubeTexture::Load() {
  ownFile_ = false;
  texture_ = LoadCubeFile(GetName());
  ownFile_ = texture_ != nullptr;
  if (!ownFile_) {
    AppLog("Cube texture %s not found, loading default", GetName().toUtf8().constData());
    texture_ = LoadCubeFile(QString::fromLatin1(kDefaultCubeTexture));
    if (!texture_) AppLog("Default cube texture %s not found", kDefaultCubeTexture);
  }
  MarkUsed(true);
}

bool CubeTexture::Unload() {
  if (IsLoaded()) {
    texture_.reset();
    MarkUsed(false);
  }
  return false;
}

DeviceTexture* CubeTexture::GetD3DTexture() {
  Use();
  return texture_.get();
}

const DeviceTexturePtr& CubeTexture::GetD3DTexturePtr() {
  Use();
  return texture_;
}
