#pragma once
// What the pool light tool tests share: a scene over the transform tools'
// top-down view with pool lights (models of the light tests' fake), the
// pool light tools registered, and boxes that report the face a pick
// enters with its outward normal: a wall (of a class a pool light may be
// set on) and a floor (a paved surface, which the lights stand on).

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/creator.h"
#include "core/proprecord.h"
#include "general/lightfakes.h"
#include "geometry/pickcontext.h"
#include "objects/water/poollight.h"
#include "tools/addpoollighttool.h"
#include "tools/movepoollighttool.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace poollighttest {

// The segment against the box (slabs); the hit's normal is the outward
// normal of the face entered.
inline void ReportFaceHit(PickContext& context, Object* object, const BoundingBox& box) {
  float t0 = 0.0f;
  float t1 = 1.0f;
  int enteredAxis = -1;
  float enteredSign = 0.0f;
  const float o[3] = {context.origin.x, context.origin.y, context.origin.z};
  const float d[3] = {context.end.x - o[0], context.end.y - o[1], context.end.z - o[2]};
  const float lo[3] = {box.min.x, box.min.y, box.min.z};
  const float hi[3] = {box.max.x, box.max.y, box.max.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(d[axis]) < 1e-9f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return;
      continue;
    }
    float a = (lo[axis] - o[axis]) / d[axis];
    float b = (hi[axis] - o[axis]) / d[axis];
    const float sign = d[axis] > 0.0f ? -1.0f : 1.0f;
    if (a > b) std::swap(a, b);
    if (a > t0) {
      t0 = a;
      enteredAxis = axis;
      enteredSign = sign;
    }
    t1 = std::min(t1, b);
    if (t0 > t1) return;
  }
  if (enteredAxis < 0) return;
  Point3 normal;
  (enteredAxis == 0 ? normal.x : enteredAxis == 1 ? normal.y : normal.z) = enteredSign;
  const Point3 point(o[0] + d[0] * t0, o[1] + d[1] * t0, o[2] + d[2] * t0);
  context.ReportHit(object, point, normal, t0 * context.range, -1, 0);
}

template <int ClassId>
class FaceBlock : public Object {
 public:
  static constexpr int kClassId = ClassId;
  FaceBlock(int id, uint32_t serial) : Object(id, serial) { SetFlags(kObjectUser, true); }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return box; }
  Matrix4 GetMatrix() const override { return Matrix4(); }
  void SetMatrix(const Matrix4&) override {}
  void HitTest(PickContext& context) override {
    if (!context.Accepts(this)) return;
    ReportFaceHit(context, this, box);
  }
  BoundingBox box;
};

// A retaining wall stands for every wall a light may be set on; the floor
// is a paved surface of a class the lights are not set on.
using Wall = FaceBlock<kClassRetWall>;
using Floor = FaceBlock<kClassPatio>;

// The light tests' models, picked by their placed box and shown in a fixed
// screen rectangle when one is given.
class PickableModels : public lightfakes::FileModels {
 public:
  void Pick(Model& model, PickContext& context, Object&, bool) override {
    ReportFaceHit(context, nullptr, GetBounds(model, true));
  }
  bool GetScreenRect(Model&, ScreenRect& out) override {
    if (!rect) return false;
    out = *rect;
    return true;
  }
  std::optional<ScreenRect> rect;
};

class PoolLightToolTest : public transformtest::TransformToolTest {
 public:
  PoolLightToolTest() {
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorLight());
    registry.Register(GetCreatorPoolLight());
    registry.Register(&wallCreator_);
    registry.Register(&floorCreator_);
    std::vector<ControlCreator*> creators;
    AppendPoolLightToolCreators(creators);
    AppendMovePoolLightToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
    defaults_ = PoolLight::ClassPropList();
  }
  ~PoolLightToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    PoolLight::ClassPropList() = defaults_;
  }

  Wall* AddWall(const Point3& min, const Point3& max) {
    auto* wall = static_cast<Wall*>(table.CreateControl(kClassRetWall));
    wall->box = BoundingBox(min, max);
    scene->AddObject(wall, true);
    return wall;
  }
  Floor* AddFloor(const Point3& min, const Point3& max) {
    auto* floor = static_cast<Floor*>(table.CreateControl(kClassPatio));
    floor->box = BoundingBox(min, max);
    floor->SetFlags(kObjectRaisedSurface, true);
    scene->AddObject(floor, true);
    return floor;
  }
  // A light at the anchor (its height the elevation) with the angles.
  PoolLight* AddLight(const Point3& at, const Point3& angles) {
    auto* light = static_cast<PoolLight*>(table.CreateControl(kClassPoolLight));
    light->SetupAt(at, PoolLight::ClassPropList());
    light->Place(at, angles);
    scene->AddObject(light, true);
    light->Update();
    return light;
  }
  std::vector<PoolLight*> Lights() {
    scene->FlushPendingObjects();
    std::vector<PoolLight*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder()) {
      if (object->GetClassId() == kClassPoolLight && object->HasFlags(kObjectUser))
        out.push_back(static_cast<PoolLight*>(object));
    }
    return out;
  }

  PickableModels models;
  lightfakes::FakeLightEffects effects;

 private:
  ClassCreator<Wall> wallCreator_;
  ClassCreator<Floor> floorCreator_;
  PropRecordList defaults_;
};

inline void ExpectNear(const Point3& a, const Point3& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

}  // namespace poollighttest
