#pragma once
// What the light tests share: models that remember their file (a box
// 10 x 30 x 10 standing on the origin), counting how often one was taken,
// and the lamps' effects service, which reads one lamp per model at the
// model's origin and records the effects made and the areas drawn.

#include <QString>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "objects/general/lighteffects.h"
#include "support/stubaccessorymodels.h"

namespace lightfakes {

struct FileModel {
  QString file;
  Matrix4 root;
};

class FileModels : public StubAccessoryModels {
 public:
  static FileModel& Of(Model& model) { return *reinterpret_cast<FileModel*>(&model); }
  Model* TakeModel(const QString& path, bool) override {
    ++taken;
    models_.push_back(std::make_unique<FileModel>());
    models_.back()->file = path;
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box(Point3(-5, 0, -5), Point3(5, 30, 5));
    box.Transform(Of(model).root);
    return box;
  }

  int taken = 0;

 private:
  std::vector<std::unique_ptr<FileModel>> models_;
};

class FakeLightEffects : public LightEffectsService {
 public:
  FakeLightEffects() : previous_(SetLightEffectsService(this)) {}
  ~FakeLightEffects() override { SetLightEffectsService(previous_); }
  FakeLightEffects(const FakeLightEffects&) = delete;
  FakeLightEffects& operator=(const FakeLightEffects&) = delete;

  void CollectLights(Model& model, std::vector<LightRecord>& out) override {
    LightRecord lamp;
    lamp.position = FileModels::Of(model).root.GetTranslation();
    lamp.direction = Point3(0, -1, 0);
    lamp.name = QStringLiteral("spotlight");
    out.push_back(lamp);
  }
  void CreateLightEffects(Object&, Model& model, const LightSettings& settings) override {
    made.push_back({FileModels::Of(model).file, settings});
  }
  void DrawInfluence(RenderContext&, const std::vector<LightRecord>& lights, uint32_t colour,
                     float range, float beamRadians) override {
    drawn.push_back({lights.size(), colour, range, beamRadians});
  }

  struct Made {
    QString file;
    LightSettings settings;
  };
  struct Area {
    size_t lamps;
    uint32_t colour;
    float range;
    float beamRadians;
  };
  std::vector<Made> made;
  std::vector<Area> drawn;

 private:
  LightEffectsService* previous_ = nullptr;
};

}  // namespace lightfakes
