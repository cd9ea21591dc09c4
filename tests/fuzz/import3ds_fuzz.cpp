// The 3DS importer on arbitrary bytes: the file is read, checked and built
// into a model, or refused; no crash, no hang, memory in proportion to the
// input. A model that comes out is measured and must hold a triangle.
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzzworld.h"
#include "render/import3ds.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// Every texture is one white texture made in memory: the reader, not the
// picture loading, is under test.
class InMemoryTextures : public DefaultRenderServices {
 public:
  Texture* GetTexture(const QString& /*key*/, bool hasAlpha, bool mipmapped,
                      bool padded) override {
    return DefaultRenderServices::GetTexture(FormatColorTextureKey(0xFFFFFFFFu), hasAlpha,
                                             mipmapped, padded);
  }
  Texture* GetMaterialTexture(Texture* /*texture*/, MaterialTextureKind /*kind*/) override {
    return GetDefaultTexture();
  }
};

struct World {
  World() {
    SetDevice(&device);
    SetRenderServices(&textures);
    source = folder.services.programFolder + QStringLiteral("input.3ds");
    destination = folder.services.programFolder + QStringLiteral("out/temp1.qvm");
  }
  fuzz::ProgramFolder folder{QStringLiteral("data")};
  NullDevice device;
  InMemoryTextures textures;
  QString source;
  QString destination;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > fuzz::kMaxInput) return 0;
  World& world = fuzz::Kept<World>();
  if (!world.folder.Write(QStringLiteral("input.3ds"), data, size)) std::abort();
  Importer3ds importer;
  std::unique_ptr<Model> model = Import3dsFile(importer, world.source, world.destination);
  if (!model) return 0;
  model->GetBounds(true);
  // A model that comes out has a mesh with a triangle.
  std::vector<Mesh*> meshes;
  model->CollectMeshes(meshes);
  if (meshes.empty() || model->TriangleCount() == 0) std::abort();
  return 0;
}
