#pragma once
// What the GL tests over a photograph share: the photograph's plane,
// 400 x 200 units, seen from above so that it fills the picture, under the
// plan camera and a light of the test's own, and a flat slab model
// standing over the plane.

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/drawsink.h"
#include "geometry/matrix4.h"
#include "geometry/vertex.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/part.h"
#include "render/rendercontext.h"
#include "render/rendermaterial.h"
#include "support/glfixture.h"

class PhotoPlanGlFixture : public GlDeviceFixture {
 protected:
  // The plan camera and a white sun from `lightDirection` over a grey
  // ambient light, until the test's end.
  void SetUpPlanLight(float ambient, const Point3& lightDirection) {
    Device().Settings() = DeviceSettings();
    Device().Settings().cameraMode = kViewModePlan;
    savedSettings_ = GetRenderContextSettings();
    GetRenderContextSettings().ambientColour = Point3(ambient, ambient, ambient);
    GetRenderContextSettings().sunColour = Point3(1.0f, 1.0f, 1.0f);
    GetRenderContextSettings().fixedLightDirection = lightDirection;
  }
  void TearDown() override {
    if (IsSkipped()) return;
    GetRenderContextSettings() = savedSettings_;
  }

  // The plane seen from above into a `width` x `height` picture cleared
  // to black, with what `draw` draws.
  QImage RenderPlan(int width, int height, const std::function<void(RenderContext&)>& draw) {
    OffscreenRequest request;
    request.width = width;
    request.height = height;
    request.clearColour = 0xFF000000u;
    MakeLookAtMatrix(request.view, Point3(200, 1000, 100), Point3(200, 0, 100), Point3(0, 0, 1));
    MakeOrthoMatrix(request.projection, 100.0f, 2.0f, 1.0f, 2000.0f);
    request.aspect = 2.0f;
    request.draw = draw;
    return Device().RenderOffscreen(request, nullptr);
  }

 private:
  RenderContextSettings savedSettings_;
};

// Makes `model` one flat square-cornered slab of `colour`, 10 units above
// the plane, over x0..x1 and z0..z1, in a part named `partName`.
inline void MakeSlabModel(Model& model, const QString& partName, float x0, float z0, float x1,
                          float z1, const Color4& colour) {
  model.MakeEmpty();
  const std::vector<Vertex> top = {{x0, 10, z0, 0, 1, 0, 0, 0},
                                   {x0, 10, z1, 0, 1, 0, 0, 1},
                                   {x1, 10, z1, 0, 1, 0, 1, 1},
                                   {x1, 10, z0, 0, 1, 0, 1, 0}};
  const std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3};
  Part* part = new Part(partName, &model);
  part->AddMesh(new Mesh(top.data(), triangles.data(), 0, 4, 6,
                         RenderMaterial(colour, QString(), 0, 0, false), nullptr));
  model.RootPart()->AddChild(part);
}
