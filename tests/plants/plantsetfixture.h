#pragma once
// What the plant row and plant fill tests share: a scene in a control table
// of its own that knows plants, plan symbols, rows and fills; a plant model
// library whose models have fixed boxes; and a record of the scene's plant
// registry (the plants that the plan symbols and legends are told about).

#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/scenehooks.h"
#include "geometry/pickcontext.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/plantfill.h"
#include "objects/plants/plantrow.h"
#include "support/scenecmdfixture.h"
#include "support/stubaccessorymodels.h"

namespace plantset {

// A library model as the fake maker keeps it.
struct FakeModel {
  QString file;
  BoundingBox local;
  Matrix4 root;
};

// Models of fixed boxes; a file the library does not name is a small shrub
// 4 wide and deep and 8 high standing on its origin.
class PlantModels : public StubAccessoryModels {
 public:
  void AddFile(const QString& file, const BoundingBox& local) { library_[file.toLower()] = local; }

  static FakeModel& Of(Model& model) { return *reinterpret_cast<FakeModel*>(&model); }

  Model* TakeModel(const QString& path, bool) override {
    auto found = library_.find(path.toLower());
    const BoundingBox shrub(Point3(-2.0f, 0.0f, -2.0f), Point3(2.0f, 8.0f, 2.0f));
    const BoundingBox local = found == library_.end() ? shrub : found->second;
    auto model = std::make_unique<FakeModel>();
    model->file = path;
    model->local = local;
    models_.push_back(std::move(model));
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box = Of(model).local;
    box.Transform(Of(model).root);
    return box;
  }

 private:
  std::map<QString, BoundingBox> library_;
  std::vector<std::unique_ptr<FakeModel>> models_;
};

// The plants the registry was told about, as a set, and how often.
class RegistryRecord : public SceneEnvironment {
 public:
  RegistryRecord() : previous_(SetSceneEnvironment(this)) {}
  ~RegistryRecord() override { SetSceneEnvironment(previous_); }
  RegistryRecord(const RegistryRecord&) = delete;
  RegistryRecord& operator=(const RegistryRecord&) = delete;

  void AddPlantSymbol(Object&, Object& plant) override {
    if (!shown.insert(&plant).second) ++doubleAdds;
  }
  void RemovePlantSymbol(Object&, Object& plant) override {
    if (shown.erase(&plant) == 0) ++strayRemoves;
  }
  void UpdatePlantSymbol(Object&, Object& plant) override {
    if (!shown.count(&plant)) ++strayUpdates;
  }

  bool Shows(const std::vector<Plant*>& plants) const {
    for (const Plant* plant : plants) {
      if (!shown.count(plant)) return false;
    }
    return true;
  }

  std::set<const Object*> shown;
  int doubleAdds = 0;
  int strayRemoves = 0;
  int strayUpdates = 0;

 private:
  SceneEnvironment* previous_ = nullptr;
};

// Picks read the objects' own flags (ground and raised surfaces), for the
// tests that put surfaces under plants.
class ObjectPickServices : public PickServices {
 public:
  ObjectPickServices() : previous_(SetPickServices(this)) {}
  ~ObjectPickServices() override { SetPickServices(previous_); }
  ObjectPickServices(const ObjectPickServices&) = delete;
  ObjectPickServices& operator=(const ObjectPickServices&) = delete;
  uint32_t ObjectFlags(const Object& object) const override { return object.GetFlags(); }

 private:
  PickServices* previous_ = nullptr;
};

class PlantSetTest : public SceneCommandTest {
 protected:
  PlantSetTest() {
    StartScene({GetCreatorCadSymbol(), GetCreatorPlant(), GetCreatorPlantRow(),
                GetCreatorPlantFill(), GetSystemStandInCreator(kClassRenderPlantSymbols)});
    symbols_ = static_cast<Object*>(table.CreateControl(kClassRenderPlantSymbols));
    scene->AddObject(*symbols_, true);
  }

  template <class T>
  T* Make() {
    return static_cast<T*>(table.CreateControl(T::kClassId));
  }

  // A row along the points.
  PlantRow* MakeRow(const std::vector<Point3>& points, bool closed, int count) {
    auto* row = Make<PlantRow>();
    row->InitFromPoints(points, std::vector<int32_t>(points.size(), 0), closed);
    row->SetProp(PlantRow::kPropNumPlants, QString::number(count));
    return row;
  }

  // A fill of the polygon with the count and seed.
  PlantFill* MakeFill(const std::vector<Point3>& points, int maxPlants, int seed) {
    auto* fill = Make<PlantFill>();
    fill->BeginUpdate(0);
    fill->InitFromPoints(points, std::vector<int32_t>(points.size(), 0));
    fill->SetProp(PlantFill::kPropMaxPlants, QString::number(maxPlants));
    fill->SetProp(PlantFill::kPropSeed, QString::number(seed));
    fill->EndUpdate();
    return fill;
  }

  PlantModels models;
  RegistryRecord registry_;

 private:
  Object* symbols_ = nullptr;
};

// A rectangle in plan, counter-clockwise seen from above.
inline std::vector<Point3> Rectangle(float x0, float z0, float x1, float z1) {
  return {Point3(x0, 0.0f, z0), Point3(x1, 0.0f, z0), Point3(x1, 0.0f, z1), Point3(x0, 0.0f, z1)};
}

// What a placed plant looks like.
struct PlantLook {
  QString model;
  Point3 position;
  float heading = 0.0f;
  bool flip = false;
  bool operator==(const PlantLook&) const = default;
};

inline std::vector<PlantLook> Looks(const std::vector<Plant*>& plants) {
  std::vector<PlantLook> out;
  for (const Plant* plant : plants) {
    out.push_back({plant->GetModelName(), plant->GetPos(), plant->GetAngles().y,
                   plant->GetFlipHoriz()});
  }
  return out;
}

}  // namespace plantset
