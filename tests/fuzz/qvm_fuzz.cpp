// The model-file reader on arbitrary bytes: read (with the collapse asked
// for when the first byte is odd), measured, walked, then written and read
// again: whatever the reader accepts, the writer must write so that the
// reader accepts it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/datastream.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/texture.h"

namespace {

// Every texture a model asks for is one white texture made in memory: the
// fuzzer has no program folder with pictures, and the reader, not the
// picture loading, is under test here.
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

bool Read(Model& model, const uint8_t* data, size_t size) {
  MemStream stream;
  stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextBinary);
  return model.ReadFile(stream, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static NullDevice device;
  static InMemoryTextures textures;
  SetDevice(&device);
  SetRenderServices(&textures);
  device.ClearCalls();

  Model model(QStringLiteral("fuzz.qvm"));
  model.SetLoadOption(size > 0 && (data[0] & 1));
  if (!Read(model, data, size)) return 0;

  model.GetBounds(true);
  model.GetBounds(false);
  RenderContext context;
  model.Draw(context);
  context.FlushDeferred();
  model.DrawShadow(context);

  DynMemStream out;
  if (!model.WriteTo(out, nullptr, Model::kFileKeepParts)) std::abort();
  const std::vector<uint8_t> written = out.Content();
  Model again(QStringLiteral("again.qvm"));
  if (!Read(again, written.data(), written.size())) std::abort();
  if (again.VertexCount() != model.VertexCount()) std::abort();
  return 0;
}
