#pragma once
// PlantRow: plants at even spacing along a drawn line, open or closed, up
// to eight plant kinds used in turn. The row keeps one template Plant per
// kind and places copies of the templates along the line whenever the
// line, the count or a kind changes. Only the templates are saved; the
// placed plants are rebuilt with the generator's seed 0, so a loaded row
// looks the same every time.

#include "core/creator.h"
#include "geometry/point.h"
#include "objects/plants/plantset.h"

class PlantRow : public PlantSet {
 public:
  static constexpr int kClassId = kClassPlantRow;
  static constexpr int kDefaultNumPlants = 10;
  // Rows of this many plants or more are not replanted inside an update.
  static constexpr int kLargeRow = 30;
  static constexpr const char* kTemplateModel = "data\\plant2\\Leopards Bane.qvm";
  static constexpr int kNameId = 7094;  // "Plant Row"

  // Property ids (the title's and the options group's are the set's).
  static constexpr int kPropNumPlants = 4;
  static constexpr int kPropSpacing = 5;
  static constexpr int kPropClosed = 6;
  static constexpr int kPropLineStyle = 7;
  static constexpr int kPropExplode = 8;
  static constexpr int kPropEditPoints = 9;
  static constexpr int kPropShapeOptions = 10;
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
      kPropModel, kPropNoLimits,    kPropFacing,       kPropAngle,      kPropInfoGroup,
      kPropNames, kPropStartingAge, kPropGrowth,       kPropCurrentAge, kPropMatureAge,
      kPropWidth, kPropHeight,      kPropMatureHeight, kPropZones};

  PlantRow(int id, uint32_t serial);
  ~PlantRow() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Plan views: the line (64-pixel tolerance), then the placed plants.
  void HitTest(PickContext& context) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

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
  int GetNumPlants() const { return numPlants_; }
  bool IsClosed() const;

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // The row's own properties.
  static const PropTable<PlantRow>& Props();

 protected:
  void PlaceAgain() override { Replant(); }
  // The table's records, the spacing and whether the line is closed.
  void AddOwnRecords(PropRecordList& list) override;
  // The table's and the closed flag's.
  bool SetOwnProp(int propertyId, const QString& text) override;
  bool GetOwnProp(int propertyId, QString& out) const override;

 private:
  void ApplyStyleFrom(const PropRecordList& defaults);

  int numPlants_ = kDefaultNumPlants;
};

using CreatorPlantRow = ListedClassCreator<PlantRow>;

ControlCreator* GetCreatorPlantRow();
