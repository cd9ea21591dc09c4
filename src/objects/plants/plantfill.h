#pragma once
// PlantFill: a closed outline covered with plants placed automatically. Up
// to eight plant kinds, each given by a template Plant, are scattered on a
// jittered square grid whose spacing follows from the outline's area and
// the maximum plant count, with a random kind, mirror and heading per
// plant. The scatter is drawn from the program's shared generator seeded
// with the fill's stored "RandomSeed", so the same fill always gets the
// same plants. The placed plants are never saved; every refill replaces
// them.

#include "core/creator.h"
#include "geometry/point.h"
#include "objects/plants/plantset.h"

class PlantFill : public PlantSet {
 public:
  static constexpr int kClassId = kClassPlantFill;
  static constexpr int kDefaultMaxPlants = 200;
  static constexpr int kDefaultSeed = 1;
  static constexpr const char* kTemplateModel = "data\\shrub\\Butterfly Bush.qvm";
  static constexpr int kNameId = 7095;  // "Plant Fill"
  // The most grid cells one placement visits: a thin diagonal outline
  // with a large bounding box gets a coarser grid instead of an unbounded
  // one.
  static constexpr int64_t kMaxGridCells = 1000000;

  // Property ids (the title's and the options group's are the set's).
  static constexpr int kPropMaxPlants = 4;
  static constexpr int kPropSeed = 5;
  static constexpr int kPropSpaceEvenly = 6;
  static constexpr int kPropTotal = 7;
  static constexpr int kPropSpacing = 8;
  static constexpr int kPropLineStyle = 9;
  static constexpr int kPropExplode = 10;
  static constexpr int kPropEditPoints = 11;
  static constexpr int kPropShapeOptions = 12;
  static constexpr int kPropCurveType = 13;
  static constexpr int kPropPlantsGroup = 14;
  static constexpr int kPropCurrentPlant = 15;
  static constexpr int kPropEnabled = 16;
  static constexpr int kPropModel = 17;
  static constexpr int kPropStartingAge = 18;
  static constexpr int kPropInfoGroup = 19;
  static constexpr int kPropNames = 20;
  static constexpr int kPropZones = 21;
  static constexpr int kPropWidth = 22;
  static constexpr int kPropMatureHeight = 23;
  static constexpr int kPropHeight = 24;
  static constexpr int kPropMatureAge = 25;
  static constexpr int kPropGrowth = 26;
  static constexpr int kPropCurrentAge = 27;
  static constexpr int kPropNoLimits = 28;

  static constexpr PlantKinds::TemplateProps kTemplateProps{kPropModel,
                                                            kPropNoLimits,
                                                            0,
                                                            0,
                                                            kPropInfoGroup,
                                                            kPropNames,
                                                            kPropStartingAge,
                                                            kPropGrowth,
                                                            kPropCurrentAge,
                                                            kPropMatureAge,
                                                            kPropWidth,
                                                            kPropHeight,
                                                            kPropMatureHeight,
                                                            kPropZones};

  PlantFill(int id, uint32_t serial);
  ~PlantFill() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Plan views: a hit on the ground inside the outline.
  void HitTest(PickContext& context) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  // ---- The fill's own.

  // The add tool's set-up: the line style of the class's default list, one
  // closed curve through the points, then Refill.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  // Re-evaluates the outline and, outside an update, places the plants
  // again.
  void Refill();
  // The scatter, from the seed.
  void PlacePlants();
  int GetMaxPlants() const { return maxPlants_; }
  int GetRandomSeed() const { return seed_; }
  bool GetSpaceEvenly() const { return spaceEvenly_; }
  // GetSpacing() is the grid spacing of the last placement (shown as the
  // average).

  static PropRecordList& ClassPropList();
  // The fill's own properties.
  static const PropTable<PlantFill>& Props();

 protected:
  void PlaceAgain() override { Refill(); }
  // The count and the seed, the total and the average spacing, then
  // whether the plants are spaced evenly.
  void AddOwnRecords(PropRecordList& list) override;
  // The table's.
  bool SetOwnProp(int propertyId, const QString& text) override;
  bool GetOwnProp(int propertyId, QString& out) const override;

 private:
  void ApplyStyleFrom(const PropRecordList& defaults);

  int32_t seed_ = kDefaultSeed;
  int32_t maxPlants_ = kDefaultMaxPlants;
  bool spaceEvenly_ = false;
};

using CreatorPlantFill = ListedClassCreator<PlantFill>;

ControlCreator* GetCreatorPlantFill();
