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

namespace {

bool Read(Model& model, const uint8_t* data, size_t size) {
  MemStream stream;
  stream.LoadBytes(data, static_cast<uint32_t>(size), kOpenRead, kTextBinary);
  return model.ReadFile(stream, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  static NullDevice device;
  SetDevice(&device);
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
