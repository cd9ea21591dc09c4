#pragma once
// AreaGrader: a closed outline on the plan that reshapes the ground inside
// it and in a tapered band around it. It works in one of three ways:
//   level     the ground is pulled toward the absolute height Height;
//   relative  the ground is raised or lowered by Height;
//   plane     the ground is pulled toward the plane through the ground
//             under the outline, moved by Height along its normal.
// Level wins over Relative; with neither set the grader works on a plane.
//
// A grader has no geometry of its own: it is seen through the terrain it
// changes and, in the plan, through its outline. It is a terrain modifier:
// at every rebuild that takes it, it grades the heights the modifiers
// before it left (ApplyHeights).
//
// Weights: a cell inside the outline takes the weight a = Amount / 100;
// outside, at plan distance d from the outline, the weight is a up to the
// minimum taper distance m, then falls off linearly to the band width W
// (TaperWeight); beyond W the cell is left alone.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/terrain/pathgraderbase.h"

template <class T>
class PropTable;
class PropRecordList;

// The weight of a cell outside the outline at plan distance `distance`:
// `amount` up to `minimum`, then amount * (1 - (d - minimum) / (width -
// minimum + 1)) up to `width`; a negative answer beyond the band (the cell
// is left alone).
float AreaGraderTaperWeight(float distance, float amount, float minimum, float width);

class AreaGrader : public GraderBase {
 public:
  static constexpr int kClassId = kClassAreaGrader;
  // The version written to files: 302 added "Relative", 303
  // "ExpandTaperArea".
  static constexpr int32_t kVersion = 303;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropAmount = 4;
  static constexpr int kPropLevel = 5;
  static constexpr int kPropRelative = 6;
  static constexpr int kPropExpandTaper = 7;
  static constexpr int kPropHeight = 8;
  static constexpr int kPropTaper = 9;
  static constexpr int kPropLineStyle = 10;
  static constexpr int kPropEditPoints = 11;
  static constexpr int kPropShapeOptions = 12;
  static constexpr int kPropCurveType = 13;

  // The taper distances (inches), normal and expanded.
  static constexpr float kMinTaper = 24.0f;
  static constexpr float kMaxTaper = 192.0f;
  static constexpr float kMinTaperExpanded = 36.0f;
  static constexpr float kMaxTaperExpanded = 576.0f;
  // The bounds reach this much beyond the taper band.
  static constexpr float kBoundsMargin = 120.0f;
  // Above this taper the grader cuts a sharp edge along its outline.
  static constexpr float kSharpEdgeTaper = 99.001f;

  AreaGrader(int id, uint32_t serial);
  ~AreaGrader() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // The full edition draws nothing: the grader shows through the terrain.
  // Over a photograph the grader queues its outline (terrainoutline.h).
  void Draw(RenderContext* context) override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // 2: graders (other modifiers answer 1).
  int IsTerrainModifier() const override { return 2; }
  // The centre of the bounds at the height Height.
  void GetAnchor(Point3& out) const override;
  // A vertical drag edits Height (start anchor height + offset.y); any
  // other drag moves the outline.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool flag2) override;
  void SetMatrix(const Matrix4& matrix) override;
  bool CanLift() const override { return true; }
  Shape* GetShape() const override { return outline_.get(); }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- TerrainModifier.

  // GradeToHeight in level and relative mode, else GradeToPlane.
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- The grader's own.

  // Re-evaluates the outline and the bounds; with invalidateTerrain (and
  // unless the grader is being edited) marks the ground under the old and
  // the new bounds for grading.
  void Rebuild(bool invalidateTerrain);
  // The outline's plan box widened by the taper band and kBoundsMargin.
  void UpdateBounds();
  // A new grader from the add tool's points: a closed outline, the
  // settings of the class's default list, the next update priority of the
  // sculpting group.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  void GradeToHeight(TerrainHeights& heights);
  void GradeToPlane(TerrainHeights& heights);

  float GetAmount() const { return amount_; }
  float GetHeight() const { return height_; }
  float GetTaper() const { return taper_; }
  bool IsLevel() const { return level_; }
  bool IsRelative() const { return relative_; }
  bool GetExpandTaperArea() const { return expandTaperArea_; }
  float GetMinTaperDistance() const { return minTaper_; }
  float GetMaxTaperDistance() const { return maxTaper_; }
  // W = minimum + (maximum - minimum) * (100 - Taper) / 100.
  float GetTaperWidth() const;

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();
  // One more than the highest update priority among the current scene's
  // objects of the block's group (the top byte), or block + 1 when there is
  // none; the highest value of the group is given back as it is.
  static uint32_t NextFreeIdInBlock(uint32_t block);

 private:
  static const PropTable<AreaGrader>& Props();
  void SetTaperDistances();
  void ApplyDefaults(const PropRecordList& defaults, const PropRecordList& lineStyleList);
  void Regrade(bool changed) override { Rebuild(changed); }

  float amount_ = 100.0f;
  bool level_ = true;
  float height_ = 0.0f;
  float taper_ = 80.0f;
  bool relative_ = false;
  float minTaper_ = kMinTaper;
  float maxTaper_ = kMaxTaper;
  bool expandTaperArea_ = false;
};

using CreatorAreaGrader = ListedClassCreator<AreaGrader>;

ControlCreator* GetCreatorAreaGrader();
