#pragma once
// What the GL device tests that draw one quad share: the device unlit on
// its 64 x 64 picture (identity transforms, so that vertices are in clip
// space; full ambient light, no sun, a white diffuse colour), textures of
// texels made by the test, and a quad of mesh vertices.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/gldevice.h"
#include "render/texture.h"
#include "support/glfixture.h"
#include "support/texeltexture.h"

class UnlitQuadGlFixture : public GlDeviceFixture {
 protected:
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    HwDevice& device = Device();
    device.Settings() = DeviceSettings();
    device.SetViewport(ScreenRect(0, 0, 64, 64));
    device.SetDefaultStates();
    // Unlit: the colour is the texel times the diffuse colour.
    const Matrix4 identity;
    device.SetTransforms(identity, identity, identity, identity, identity);
    device.SetModelUV(identity, identity);
    device.SetLightAmbient(1, 1, 1);
    device.SetLightDiffuse(0, 0, 0);
    device.SetLightDir(Point3(0, 0, 1));
    device.SetDiffuseColor(1, 1, 1, 1);
    white_ = MakeTexture(QStringLiteral("*0*white"), 1, 1, {0xFFFFFFFFu});
  }

  void TearDown() override {
    if (device_ != nullptr && device_->InScene()) device_->EndFrame(nullptr);
  }

  // A texture resource holding texels made here (rows top-down).
  std::unique_ptr<Texture> MakeTexture(const QString& name, int width, int height,
                                       const std::vector<uint32_t>& texels) {
    return TexelTexture(name, width, height, texels);
  }

  // A quad of mesh vertices in clip space (x, y from -1 to 1, y up) with
  // texture coordinates from the top left (u along x, v down), at depth z,
  // all with one normal; corners top-left, top-right, bottom-left,
  // bottom-right.
  void SetQuad(float left, float top, float right, float bottom, float z,
               Point3 normal = Point3(0, 0, -1)) {
    vertices_ = std::make_unique<VertexBuffer>(4);
    Vertex* v = vertices_->EditData();
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
      v[i] = Vertex{xs[i], ys[i], z, normal.x, normal.y, normal.z, static_cast<float>(i & 1),
                    static_cast<float>(i >> 1)};
    }
    // Clockwise on the screen (y down): the front faces of the default
    // counter-clockwise culling.
    const uint16_t clockwise[6] = {0, 1, 2, 2, 1, 3};
    indices_ = std::make_unique<IndexBuffer>(clockwise, 6);
  }

  std::unique_ptr<Texture> white_;
  std::unique_ptr<VertexBuffer> vertices_;
  std::unique_ptr<IndexBuffer> indices_;
};
