#pragma once
// Patio stairs: a flight of steps whose top edge follows a drawn path (open
// or closed). The steps descend from the path to one side, down to the
// ground (measured) or through a given total rise; each rises at most
// `Rise` and has a tread of `Run`. The top stands at the lowest ground
// under the path plus `Elevation`.
//
// The model and plan lines are made by the rendering layer through
// PatioStairsBodyMaker (patiostairsbody.h). Its material and its panel's
// head are the textured strips' (pathstrip.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/builders/pathstrip.h"
#include "objects/paving/patiostairsbody.h"

// What one build of the flight is asked to make.
struct PatioStairsBuild {
  float rise = 7.0f;
  float run = 11.0f;
  // The top of the first tread.
  float top = 0.0f;
  bool autoTotalRise = true;
  float totalRise = 36.0f;
  bool switchSides = false;
};

class PatioStairs : public TexturedStrip<PatioStairs, PatioStairsBodyMaker> {
 public:
  static constexpr int kClassId = kClassPatioStairs;
  static constexpr int32_t kVersion = 300;
  static constexpr uint32_t kUpdatePriority = 0x09000000;
  static constexpr uint32_t kRenderPriority = 0x0D000000;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropMaterial = 4;  // 4 to 10
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropRise = 12;
  static constexpr int kPropRun = 13;
  static constexpr int kPropElevation = 14;
  static constexpr int kPropAutoTotalRise = 15;
  static constexpr int kPropTotalRise = 16;
  static constexpr int kPropClosed = 17;
  static constexpr int kPropSwitchSides = 18;
  static constexpr int kPropEditPoints = 19;
  static constexpr int kPropShapeOptions = 20;
  static constexpr int kPropCurveType = 21;
  static constexpr PathKeys kPathKeys{kPropClosed, kPropEditPoints, kPropShapeOptions,
                                      kPropCurveType};

  static constexpr const char* kTexture = "data\\region\\paver132.jpg";
  static constexpr const char* kFolders =
      "#material,data\\region\\,data\\retwall\\,data\\washes\\,data\\hatch\\";
  static constexpr uint32_t kMaterialFlags = 248;

  PatioStairs(int id, uint32_t serial);

  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Nothing is rebuilt while the walkthrough runs.
  void Update() override;

  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  // A mirrored open flight keeps descending to the same side.
  void BakeTransform(const Matrix4& matrix) override;
  void GetAnchor(Point3& out) const override;
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;

  // The step edges at the plan height in the material's plan line style.
  void DrawFootprint(RenderContext& context) override;
  float GetDrapeOffset() const override { return planHeight_; }
  // Every pick but kind 7: the model; in line picks (kind 1) also the path
  // within 8 pixels and, when closed, the area inside it on the ground.
  void HitTest(PickContext& context) override;
  // "Patio Stairs" in "Building", counted in steps.
  void AddToMaterialsList() override;

  // The add tool's options from `defaults`, the texture from the class's
  // own list, one curve through the points; then a rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed, const PropRecordList& defaults);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  static PropRecordList& ClassPropList();
  // The flight's own properties.
  static const PropTable<PatioStairs>& Props();

  void GetProps(PropRecordList& list) override;

  // The path on the ground, the top height and, outside an update, the
  // flight.
  void Rebuild() override;
  PatioStairsBuild MakeBuild() const;

  float GetRise() const { return rise_; }
  float GetRun() const { return run_; }
  float GetElevation() const { return elevation_; }
  void SetElevation(float value) override { elevation_ = value; }
  bool GetAutoTotalRise() const { return autoTotalRise_; }
  float GetTotalRise() const { return totalRise_; }
  bool GetSwitchSides() const { return switchSides_; }
  float GetTop() const { return top_; }
  int32_t GetStepCount() const { return stepCount_; }
  const std::vector<Polyline>& GetPlanLines() const { return planLines_; }

 private:
  // The oldest form: stairs placed by a transform on a patio's edge.
  void LoadAttached(PersistStream& stream);

  float rise_ = 0.0f;
  float run_ = 0.0f;
  float elevation_ = 0.0f;
  bool autoTotalRise_ = false;
  float totalRise_ = 0.0f;
  bool switchSides_ = false;
  int32_t stepCount_ = 0;
  std::vector<Polyline> planLines_;
  float planHeight_ = 0.0f;
  float top_ = 0.0f;
};

using CreatorPatioStairs = ListedClassCreator<PatioStairs>;

ControlCreator* GetCreatorPatioStairs();
