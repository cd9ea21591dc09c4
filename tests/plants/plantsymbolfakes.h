#pragma once
// What the plan-symbol tests share: plant models as plain boxes, and a
// scene of plants made through a control table that knows plants, plan
// symbols and the symbol renderer.
//
// The models are records of their file and box; the model pointers handed
// out are their addresses, which the plants only hand back to the maker.

#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/plants/renderplantsymbols.h"
#include "support/stubaccessorymodels.h"
#include "support/stubobjectscene.h"

class BoxPlantModels : public StubAccessoryModels {
 public:
  struct Record {
    QString file;
    BoundingBox local;
    Matrix4 root;
  };

  // A model of the file standing on its origin, `width` wide and deep and
  // `height` high.
  void AddFile(const QString& file, float width, float height) {
    const float r = width / 2.0f;
    library_[file.toLower()] = BoundingBox(Point3(-r, 0.0f, -r), Point3(r, height, r));
  }
  static Record& Of(Model& model) { return *reinterpret_cast<Record*>(&model); }

  Model* TakeModel(const QString& path, bool) override {
    const auto found = library_.find(path.toLower());
    if (found == library_.end()) return nullptr;
    auto record = std::make_unique<Record>();
    record->file = path;
    record->local = found->second;
    records_.push_back(std::move(record));
    return reinterpret_cast<Model*>(records_.back().get());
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
  std::vector<std::unique_ptr<Record>> records_;
};

// A control table of plants, their symbols and the symbol renderer,
// current for its life.
class PlantSymbolTable {
 public:
  PlantSymbolTable() : table(Registry()) { previous_ = ControlTable::SetCurrent(&table); }
  ~PlantSymbolTable() {
    table.DestroyAll();
    ControlTable::SetCurrent(previous_);
  }
  PlantSymbolTable(const PlantSymbolTable&) = delete;
  PlantSymbolTable& operator=(const PlantSymbolTable&) = delete;

  // A plant of the model at the position, set up as the add tool does.
  Plant* AddPlant(const QString& model, const Point3& position, float elevation = 0.0f) {
    auto* plant = static_cast<Plant*>(table.CreateControl(kClassPlant));
    plant->Setup(model, position, elevation);
    return plant;
  }
  RenderPlantSymbols* AddRenderer() {
    return static_cast<RenderPlantSymbols*>(table.CreateControl(kClassRenderPlantSymbols));
  }

  static CreatorRegistry& Registry() {
    static CreatorRegistry registry;
    if (registry.SlotCount() <= 1) {
      registry.Register(GetCreatorCadSymbol());
      registry.Register(GetCreatorPlant());
      registry.Register(GetCreatorRenderPlantSymbols());
    }
    return registry;
  }

  ControlTable table;

 private:
  ControlTable* previous_ = nullptr;
};
