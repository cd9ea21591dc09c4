#pragma once
// A device that draws nothing and records every call made of it, in order,
// for tests of the code that draws.

#include <string>
#include <vector>

#include "render/device.h"

// ---- The recording device.

// One call made of a NullDevice: its name and arguments. Unused fields
// keep their defaults. A DrawIndexedList record also notes what the draw
// was made with: the world matrix last set (matrix), and in floats the
// render kind, the cull mode and the grey flag (0 or 1).
struct DeviceCall {
  std::string name;
  int ints[4] = {0, 0, 0, 0};
  float floats[4] = {0, 0, 0, 0};
  const void* buffer = nullptr;
  QString text;
  Matrix4 matrix;
  Matrix4 matrix2;
  std::vector<LineVertex> lines;
};

class NullDevice : public Device {
 public:
  explicit NullDevice(bool lowEnd = false) : lowEnd_(lowEnd) {}

  bool IsLowEnd() const override { return lowEnd_; }
  void SetLowEnd(bool lowEnd) { lowEnd_ = lowEnd; }

  void SetRenderKind(int kind) override;
  void SetCullMode(uint32_t mode) override;
  void SetTexture0(const QString& key) override;
  void SetTexture1(const QString& key) override;
  void SetTexture2(const QString& key) override;
  void SetTexture3(const QString& key) override;
  void SetTexture4(const QString& key) override;
  void SetDiffuseColor(float r, float g, float b, float a) override;
  void SetPhongSpecular(float specular) override;
  void SetModelUV(const Matrix4& textureMatrix, const Matrix4& bumpMatrix) override;
  void SetWorldToUV(const Matrix4& matrix) override;
  void SetTransforms(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                     const Matrix4& worldView, const Matrix4& worldViewProjection) override;
  void SetStream32(const VertexBuffer* buffer) override;
  void SetColorStream(const StreamBuffer* buffer, int stream) override;
  void SetColorStream2(const StreamBuffer* buffer, int stream) override;
  void SetTexCoordStream(const TexCoordBuffer* buffer) override;
  void SetIndices(const IndexBuffer* buffer) override;
  void BeginPass(int pass) override;
  void EndPass() override;
  bool InPass() const override { return inPass_; }
  void DrawIndexedList(int baseVertex, int startIndex, int vertexCount, int triangleCount) override;
  void DrawLineList(const LineVertex* vertices, int count) override;

  // Every call in order.
  std::vector<DeviceCall> calls;
  // The calls of one name, in order.
  std::vector<DeviceCall> CallsNamed(const std::string& name) const;
  void ClearCalls() { calls.clear(); }

 private:
  DeviceCall& Record(const char* name);

  bool lowEnd_;
  bool inPass_ = false;
  Matrix4 world_;
};
