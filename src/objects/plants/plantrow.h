#pragma once
// PlantRow: plants at even spacing along a drawn line, open or closed, up
// to eight plant kinds used in turn. The row keeps one template Plant per
// kind and places copies of the templates along the line whenever the
// line, the count or a kind changes. Only the templates are saved; the
// placed plants are rebuilt with the generator's seed 0, so a loaded row
// looks the same every time.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/plants/plantkinds.h"

class Plant;
class PropRecordList;
class Shape;

class PlantRow : public Object {
 public:
  static constexpr int kClassId = kClassPlantRow;
  static constexpr int kKindCount = PlantKinds::kKindCount;
  static constexpr uint32_t kLineColour = 0xFF285A28u;
  static constexpr int kDefaultNumPlants = 10;
  // Rows of this many plants or more are not replanted inside an update.
  static constexpr int kLargeRow = 30;
  static constexpr const char* kTemplateModel = "data\\plant2\\Leopards Bane.qvm";

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropNumPlants = 4;
  static constexpr int kPropSpacing = 5;
  static constexpr int kPropClosed = 6;
  static constexpr int kPropLineStyle = 7;
  static constexpr int kPropExplode = 8;
  static constexpr int kPropEditPoints = 9;
  static constexpr int kPropSeparator = 10;
  static constexpr int kPropCurveType = 11;
  static constexpr int kPropPlantsGroup = 12;
  static constexpr int kPropCurrentPlant = 13;
  static constexpr int kPropEnabled = 14;
  static constexpr int kPropModel = 15;
  static constexpr int kPropAngle = 16;
  static constexpr int kPropFacing = 17;
  static constexpr int kPropNoLimits = 18;
  static constexpr int kPropStartingAge = 19;
  static constexpr int kPropInfoGroup = 20;
  static constexpr int kPropNames = 21;
  static constexpr int kPropZones = 22;
  static constexpr int kPropWidth = 23;
  static constexpr int kPropMatureHeight = 24;
  static constexpr int kPropHeight = 25;
  static constexpr int kPropMatureAge = 26;
  static constexpr int kPropGrowth = 27;
  static constexpr int kPropCurrentAge = 28;

  static constexpr PlantKinds::TemplateProps kTemplateProps{
      kPropModel, kPropNoLimits, kPropFacing, kPropAngle, kPropInfoGroup,
      kPropNames, kPropStartingAge, kPropGrowth, kPropCurrentAge, kPropMatureAge,
      kPropWidth, kPropHeight, kPropMatureHeight, kPropZones};

  PlantRow(int id, uint32_t serial);
  ~PlantRow() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // The placed plants when the bounds are in view; the line (not during a
  // walkthrough) after the opaque pass.
  void Draw(RenderContext* context) override;
  // While a surface under the row changed (0x8000): the plants follow the
  // ground again.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void AddToRenderBatch(RenderBatch& batch) override;
  void OnLivewalkStart() override;
  void CreateEffects() override;
  void CollectResources(std::vector<Resource*>& list) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void AddToMaterialsList() override;
  // Plan views: the line (64-pixel tolerance), then the placed plants.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  BoundingBox GetBounds() const override { return bounds_; }
  void AddToIndex() override;
  void RemoveFromIndex() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  int CountConvertible() const override;
  void SetLayer(int layer) override;
  void OnVisibilityChanged(bool wasHidden) override;
  int EndUpdate() override;
  bool ShowsSelectionOutline() const override;
  void GetAssetName(QString& out) const override;
  void UpdateIndex() override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- The row's own.

  // The add tool's set-up: the line style of the class's default list, one
  // curve through the points, then Replant.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed);
  // Re-evaluates the line and places the plants again (not for a large row
  // inside an update).
  void Replant();
  // Drops the plants and places new ones from the templates with seed 0.
  void PlacePlants();
  void ClearPlants();
  void RegisterPlants();
  void UnregisterPlants();
  void RecomputeBounds();

  // The placed plants, in placement order.
  const std::vector<Plant*>& GetPlants() const { return kinds_.GetPlants(); }
  // The template of a kind (0 to 7), null when it could not be made.
  Plant* GetTemplate(int kind) const { return kinds_.GetTemplate(kind); }
  bool IsKindEnabled(int kind) const { return kinds_.IsEnabled(kind); }
  int GetCurrentKind() const { return kinds_.GetCurrent(); }
  QStringList GetKindListItems() const { return kinds_.KindListItems(); }
  PlantKinds& Kinds() { return kinds_; }
  const PlantKinds& Kinds() const { return kinds_; }
  int GetNumPlants() const { return numPlants_; }
  // The distance between neighbouring plants of the last placement.
  float GetSpacing() const { return spacing_; }
  bool IsClosed() const;
  bool IsRegistered() const { return kinds_.IsRegistered(); }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();

  // The line, drawn after the opaque pass (the deferred entry's body).
  void DrawFootprint(RenderContext& context) override;
  void DrawOutline(RenderContext& context);

 private:
  void ApplyStyleFrom(const PropRecordList& defaults);
  void EvaluateOutline();

  std::unique_ptr<Shape> outline_;
  BoundingBox bounds_;
  ViewMaterial::LineStyle lineStyle_;
  PlantKinds kinds_;
  int numPlants_ = kDefaultNumPlants;
  float spacing_ = 0.0f;
};

class CreatorPlantRow final : public ClassCreator<PlantRow> {
 public:
  void BuildPropList() override;
};

ControlCreator* GetCreatorPlantRow();
