#include "render/nulldevice.h"

DeviceCall& NullDevice::Record(const char* name) {
  calls.emplace_back();
  calls.back().name = name;
  return calls.back();
}

std::vector<DeviceCall> NullDevice::CallsNamed(const std::string& name) const {
  std::vector<DeviceCall> out;
  for (const DeviceCall& call : calls) {
    if (call.name == name) out.push_back(call);
  }
  return out;
}

void NullDevice::SetRenderKind(int kind) {
  Device::SetRenderKind(kind);
  Record("SetRenderKind").ints[0] = kind;
}

void NullDevice::SetCullMode(uint32_t mode) {
  Device::SetCullMode(mode);
  Record("SetCullMode").ints[0] = static_cast<int>(mode);
}

void NullDevice::SetTexture0(const QString& key) { Record("SetTexture0").text = key; }
void NullDevice::SetTexture1(const QString& key) { Record("SetTexture1").text = key; }
void NullDevice::SetTexture2(const QString& key) { Record("SetTexture2").text = key; }
void NullDevice::SetTexture3(const QString& key) { Record("SetTexture3").text = key; }
void NullDevice::SetTexture4(const QString& key) { Record("SetTexture4").text = key; }

void NullDevice::SetDiffuseColor(float r, float g, float b, float a) {
  DeviceCall& call = Record("SetDiffuseColor");
  call.floats[0] = r;
  call.floats[1] = g;
  call.floats[2] = b;
  call.floats[3] = a;
}

void NullDevice::SetPhongSpecular(float specular) {
  Record("SetPhongSpecular").floats[0] = specular;
}

void NullDevice::SetModelUV(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) {
  DeviceCall& call = Record("SetModelUV");
  call.matrix = textureMatrix;
  call.matrix2 = bumpMatrix;
}

void NullDevice::SetWorldToUV(const Matrix4& matrix) { Record("SetWorldToUV").matrix = matrix; }

void NullDevice::SetTransforms(const Matrix4& world, const Matrix4& view,
                               const Matrix4& /*projection*/, const Matrix4& /*worldView*/,
                               const Matrix4& /*worldViewProjection*/) {
  world_ = world;
  DeviceCall& call = Record("SetTransforms");
  call.matrix = world;
  call.matrix2 = view;
}

void NullDevice::SetStream32(const VertexBuffer* buffer) { Record("SetStream32").buffer = buffer; }

void NullDevice::SetColorStream(const StreamBuffer* buffer, int stream) {
  DeviceCall& call = Record("SetColorStream");
  call.buffer = buffer;
  call.ints[0] = stream;
}

void NullDevice::SetColorStream2(const StreamBuffer* buffer, int stream) {
  DeviceCall& call = Record("SetColorStream2");
  call.buffer = buffer;
  call.ints[0] = stream;
}

void NullDevice::SetTexCoordStream(const TexCoordBuffer* buffer) {
  Record("SetTexCoordStream").buffer = buffer;
}

void NullDevice::SetIndices(const IndexBuffer* buffer) { Record("SetIndices").buffer = buffer; }

void NullDevice::BeginPass(int pass) {
  inPass_ = true;
  Record("BeginPass").ints[0] = pass;
}

void NullDevice::EndPass() {
  inPass_ = false;
  Record("EndPass");
}

void NullDevice::DrawIndexedList(int baseVertex, int startIndex, int vertexCount,
                                 int triangleCount) {
  DeviceCall& call = Record("DrawIndexedList");
  call.ints[0] = baseVertex;
  call.ints[1] = startIndex;
  call.ints[2] = vertexCount;
  call.ints[3] = triangleCount;
  call.matrix = world_;
  // What the draw is made with: the render kind, cull mode and grey flag.
  call.floats[0] = static_cast<float>(GetRenderKind());
  call.floats[1] = static_cast<float>(GetCullMode());
  call.floats[2] = GetGreyFlag() ? 1.0f : 0.0f;
}

void NullDevice::DrawLineList(const LineVertex* vertices, int count) {
  DeviceCall& call = Record("DrawLineList");
  call.ints[0] = count;
  if (vertices && count > 0) call.lines.assign(vertices, vertices + count);
  call.floats[0] = static_cast<float>(GetRenderKind());
}
