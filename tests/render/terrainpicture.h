#pragma once
// Ground objects drawn by the terrain through the headless device and
// looked at from straight above: a small terrain made the current scene,
// a control table whose creators the suite names, the material services
// and the terrain drawer in place for each test, regions of a texture, and
// the picture with points on the ground found in it, or the picture's hue
// at them (support/plainpictures.h's Hue).

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/drawsink.h"
#include "objects/terrain/region.h"
#include "objects/terrain/terrain.h"
#include "render/gldevice.h"
#include "render/materialservices.h"
#include "render/rendercontext.h"
#include "render/terrainrender.h"
#include "support/glfixture.h"
#include "support/plainpictures.h"
#include "terrain/terrainscene.h"

namespace terrainpicture {

// The outline of a square on the ground from (low, low) to (high, high).
inline std::vector<Point3> SquareOutline(float low, float high) {
  return {Point3(low, 0, low), Point3(low, 0, high), Point3(high, 0, high), Point3(high, 0, low)};
}

// The fixture: a square lot `lot` inches wide; pictures `side` pixels
// square (MakeDevice's size) seen from 400 inches above the lot's middle.
class TerrainPictureTest : public GlDeviceFixture {
 protected:
  TerrainPictureTest(float lot, int side, const std::vector<ControlCreator*>& creators)
      : scene_(lot, lot), lot_(lot), side_(side) {
    for (ControlCreator* creator : creators) registry_.Register(creator);
  }

  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (IsSkipped()) return;
    Device().Settings() = DeviceSettings();
    previousTable_ = ControlTable::SetCurrent(&table_);
    InstallMaterialServices();
    previousDrawer_ = SetTerrainDrawer(&render_);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    render_.Release(scene_.terrain);
    SetTerrainDrawer(previousDrawer_);
    table_.DestroyAll();
    UninstallMaterialServices();
    ControlTable::SetCurrent(previousTable_);
  }

  // A control of the class, made in the test's table and put in the scene.
  Control* AddToScene(int classId) {
    Control* control = table_.CreateControl(classId);
    if (auto* object = dynamic_cast<Object*>(control)) scene_.objects.push_back(object);
    return control;
  }

  // A region of the outline and the texture, put in the scene.
  Region& AddRegion(const std::vector<Point3>& outline, const char* texture) {
    auto* region = static_cast<Region*>(AddToScene(kClassRegion));
    region->InitFromPoints(outline, std::vector<int32_t>(outline.size(), 0));
    region->SetProp(Region::kPropMaterial, QString::fromLatin1(texture));
    region->AddToIndex();
    return *region;
  }

  // The terrain drawn in perspective from high above the lot's middle;
  // the points given are projected into `screen`.
  QImage TerrainPicture(const std::vector<Point3>& points, std::vector<Point2>& screen) {
    screen.assign(points.size(), Point2());
    HwDevice& device = Device();
    device.Settings().cameraMode = kViewModePerspective;
    OffscreenRequest request;
    request.width = side_;
    request.height = side_;
    request.clearColour = 0xFF000000u;
    const float middle = lot_ / 2;
    MakeLookAtMatrix(request.view, Point3(middle, 400, middle), Point3(middle, 0, middle),
                     Point3(0, 0, 1));
    PerspectiveFovMatrixLH(request.projection, 0.6f, 1.0f, 1, 4000);
    request.draw = [&](RenderContext& context) {
      device.SetLightAmbient(ambient_, ambient_, ambient_);
      device.SetLightDiffuse(0.5f, 0.5f, 0.5f);
      device.SetTerrainLightDir(Point3(0, -1, 0));
      render_.Draw(scene_.terrain, context);
      for (size_t i = 0; i < points.size(); ++i) screen[i] = context.Project(points[i]);
    };
    return device.RenderOffscreen(request, nullptr);
  }

  // The hue of the picture at each point on the ground.
  std::string HuesAt(const std::vector<Point3>& points) {
    std::vector<Point2> screen;
    const QImage picture = TerrainPicture(points, screen);
    std::string out;
    for (const Point2& p : screen) out += Hue(picture.pixel(int(p.x), int(p.y)));
    return out;
  }

  CreatorRegistry registry_;
  ControlTable table_{registry_};
  // The ambient light the pictures are drawn with.
  float ambient_ = 0.5f;
  TerrainScene scene_;
  TerrainRender render_;

 private:
  float lot_;
  int side_;
  ControlTable* previousTable_ = nullptr;
  TerrainDrawer* previousDrawer_ = nullptr;
};

}  // namespace terrainpicture
