// The walkthrough snapshot reader on arbitrary bytes: whatever it makes of
// them (the model, the copies, the design copy) is then stepped, drawn and
// written again, so that a half-read snapshot is as safe to use as a whole
// one.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "render/environment/effect.h"
#include "render/environment/effectcopies.h"
#include "render/environment/lwscene.h"
#include "render/environment/watercopies.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/framevalues.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static NullDevice device;
  static InMemoryTextures textures;
  static CreatorRegistry registry;
  static std::unique_ptr<ControlTable> table = [] {
    registry.Register(GetCreatorEffect());
    registry.Register(GetCreatorLWFireEffect());
    registry.Register(GetCreatorLWParticleEmitter());
    registry.Register(GetCreatorLWWaterFlow());
    return std::make_unique<ControlTable>(registry);
  }();
  // The null device keeps a record of every call: only this input's, or
  // the record grows with every input of the run.
  device.ClearCalls();
  SetDevice(&device);
  SetRenderServices(&textures);
  ControlTable::SetCurrent(table.get());

  MemStream stream;
  stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextBinary);
  {
    LWScene snapshot;
    snapshot.Read(stream);
    FrameValuesWriter::AdvanceFrame(0.5f);
    for (WaterDripper* dripper : snapshot.Drippers()) dripper->Update(snapshot.Waters());
    for (LWParticleEmitter* emitter : snapshot.Particles()) emitter->Step();
    for (LWFireEffect* fire : snapshot.Fires()) fire->Step();
    RenderContext context;
    for (LWWater* water : snapshot.Waters()) water->Draw(context);
    for (LWWaterSheet* sheet : snapshot.Sheets()) sheet->Draw(context);
    for (LWWaterFlow* flow : snapshot.Flows()) flow->Draw(&context);
    for (LWParticleEmitter* emitter : snapshot.Particles()) emitter->Draw(&context);
    for (LWFireEffect* fire : snapshot.Fires()) fire->Draw(&context);
    context.FlushDeferred();
    DynMemStream out;
    snapshot.WriteRecords(out, Point3(1.0f, 0.0f, -1.0f));
  }
  table->ProcessControlDeletions();
  return 0;
}
