#pragma once
// The accessories' model maker for headless tests, registered for its life
// (the previous registration is put back). Every operation does nothing and
// answers "nothing": no model, empty bounds, no screen rectangle, no
// materials. A test derives from it and overrides what its objects need
// (taking models, placing and measuring them).

#include <memory>
#include <vector>

#include "objects/general/accessory.h"

class StubAccessoryModels : public AccessoryModelMaker {
 public:
  StubAccessoryModels() : previous_(SetMaker<AccessoryModelMaker>(this)) {}
  ~StubAccessoryModels() override { SetMaker<AccessoryModelMaker>(previous_); }
  StubAccessoryModels(const StubAccessoryModels&) = delete;
  StubAccessoryModels& operator=(const StubAccessoryModels&) = delete;

  Model* TakeModel(const QString&, bool) override { return nullptr; }
  Model* TakeNamedModel(const QString&) override { return nullptr; }
  void ReleaseModel(Model*) override {}
  QString GetFileName(Model&) override { return QString(); }
  void PrepareModel(Model&) override {}
  void PlaceModel(Model&, const Matrix4&, bool) override {}
  Matrix4 GetRootMatrix(Model&) override { return Matrix4(); }
  BoundingBox GetBounds(Model&, bool) override { return BoundingBox(); }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void Draw(Model&, RenderContext&) override {}
  void DrawScaledXZ(Model&, RenderContext&, float) override {}
  bool UsesDistanceDetail(RenderContext&) override { return false; }
  Point3 GetCameraPosition(RenderContext&) override { return Point3(); }
  void Pick(Model&, PickContext&, Object&, bool) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResource(Model&, std::vector<Resource*>&) override {}
  bool IsSourceOf(Model&, Model&) override { return false; }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override { return nullptr; }

 private:
  AccessoryModelMaker* previous_ = nullptr;
};
