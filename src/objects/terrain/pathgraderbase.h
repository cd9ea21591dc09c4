#pragma once
// The graders' shared bases.
//
// GraderBase: what every grader shares (the area grader and the two path
// graders): a closed outline (shape id 0) whose inside reshapes the ground,
// seen only through the terrain; the update priority in the sculpting
// order; a line style kept with the grader; the edit bracket that opens and
// closes an edit of the terrain; the pick on the ground inside the outline.
//
// PathGraderBase: what the two path grader classes add: bounds reaching
// 120 inches beyond the outline, their keys, and the bookkeeping of a grid
// buffer over the grid rectangle of the bounds, built on first use and kept
// while the grader only moves.
//
// Rebuild kinds: 0 refresh only, 1 the grader was only moved, 2 any other
// change (the buffers are dropped).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/terrain/terrainmodifier.h"

class PropRecordList;
class Terrain;

class GraderBase : public Object, public TerrainModifier {
 public:
  // The priority group of terrain sculpting, and a new grader's place in it
  // before it is given one of its own.
  static constexpr uint32_t kPriorityGroup = 0x04000000u;
  static constexpr uint32_t kInitialUpdatePriority = 0x047FFFFFu;
  // Cleared from the object defaults: no shadows either way, no materials
  // list, no type capability.
  static constexpr uint32_t kFlagsCleared = 0x2 | 0x4 | 0x20000 | 0x40000;
  static constexpr uint32_t kLineColour = 0xFF643232u;

  GraderBase(int id, uint32_t serial);
  ~GraderBase() override;

  // Follows the ground again when the grid index reports that the terrain
  // under it changed (a refresh).
  void Update() override;
  // In the perspective view: the ray must pass the bounds (stretched from
  // -3600 to 3600 in height) and the ground under it (or the plane y = 0)
  // must lie inside the outline.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return updatePriority_; }
  void SetUpdatePriority(uint32_t value) override { updatePriority_ = value; }
  BoundingBox GetBounds() const override { return bounds_; }
  // Entering the index grades the ground; leaving it marks the ground for
  // a rebuild without the grader.
  void AddToIndex() override;
  void RemoveFromIndex() override;
  void ApplyToTerrain(Terrain& terrain, const ScreenRect& dirtyCells) override;
  // An edit brackets an edit of the terrain; the ground is graded again
  // when it ends.
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  bool ShowsSelectionOutline() const override;
  Matrix4 GetMatrix() const override { return outline_->xform; }

  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }
  // The line style a new grader starts with.
  static ViewMaterial::LineStyle NewLineStyle();

 protected:
  // Re-evaluates the grader: with `changed` the ground under it is graded
  // again, without it the grader only follows the ground.
  virtual void Regrade(bool changed) = 0;
  // Grading: true when the terrain is being edited (one smoothing pass).
  static bool TerrainIsUpdating();

  std::unique_ptr<Shape> outline_;
  BoundingBox bounds_;
  uint32_t updatePriority_ = kInitialUpdatePriority;
  ViewMaterial::LineStyle lineStyle_;
};

class PathGraderBase : public GraderBase {
 public:
  // The bounds reach this far beyond the outline.
  static constexpr float kBoundsMargin = 120.0f;
  static constexpr int kRebuildRefresh = 0;
  static constexpr int kRebuildMoved = 1;
  static constexpr int kRebuildChanged = 2;

  PathGraderBase(int id, uint32_t serial);
  ~PathGraderBase() override;

  // Nothing here: the grader shows through the terrain. Over a photograph
  // each grader type queues its outline (its own Draw, terrainoutline.h).
  void Draw(RenderContext*) override {}

  virtual void Rebuild(int kind) = 0;

  Shape& Outline() const { return *outline_; }
  int BufferWidth() const { return bufferWidth_; }
  int BufferHeight() const { return bufferHeight_; }
  // The grid rectangle of the bounds (margin 1); false when it is empty.
  bool GridRect(const TerrainGridLayout& layout, ScreenRect* rect) const;

 protected:
  // The outline's plan box widened by kBoundsMargin on x and z; empty
  // without an outline.
  BoundingBox WidenedOutlineBox() const;
  // Marks the ground under the old bounds (when valid) and the current ones.
  void InvalidateOldAndNew(const BoundingBox& old) const;
  // kRebuildMoved when the matrix differs from the outline's transform only
  // in its translation (within 0.00001 per element), else kRebuildChanged.
  int RebuildKindFor(const Matrix4& matrix) const;
  // Whether buffers of the recorded size still serve the rectangle: the
  // same size, and the rectangle moved with the grader (by the same whole
  // cells as the bounds, to within half a cell). A rectangle held at the
  // terrain's edge while the grader moves does not serve.
  bool BuffersServe(const TerrainGridLayout& layout, const ScreenRect& rect) const;
  void RecordBuffers(const ScreenRect& rect);
  void ForgetBuffers();
  // "Version", "UpdatePriority" and "LineStyle" after the object keys.
  void SaveGraderKeys(PersistStream& stream, int32_t version);
  // The object keys, "Version" (returned, 0 when missing) and
  // "UpdatePriority".
  int32_t LoadGraderKeys(PersistStream& stream);
  // "LineStyle"; the style is kept when the key is missing.
  void LoadLineStyle(PersistStream& stream);
  // The line style of record 4 of the defaults, when it has one.
  void TakeLineStyle(const PropRecordList& defaults, int propertyId);
  // The priority back in the sculpting group, then a full rebuild.
  void FinishLoad();

  // A property edited through a shape's points with their undo data: the
  // shape, and the point parameter (-1 for the points' kind); no shape for
  // the other properties.
  struct PointProp {
    Shape* shape = nullptr;
    int param = -1;
  };
  virtual PointProp PointPropOf(int propertyId) const = 0;
  // The text of a point property; false for the other properties.
  bool GetPointProp(int propertyId, QString& out, BlobList* blocks) const;
  // Sets a point property (a full rebuild when a point changed); false for
  // the other properties.
  bool SetPointProp(int propertyId, const QString& text, const BlobList* blocks);
  void Regrade(bool changed) override { Rebuild(changed ? kRebuildChanged : kRebuildRefresh); }

 private:
  int bufferWidth_ = 0;
  int bufferHeight_ = 0;
  int builtLeft_ = 0;
  int builtTop_ = 0;
  Point3 builtCorner_;
};
