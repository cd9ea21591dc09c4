#pragma once
// Slope: raises the ground on one side of a line. From its toe line the
// ground rises by the rise over the run; beyond the top of the ramp it stays
// raised by the rise out to the edge of the lot. A slope has no 3-D model:
// it shows itself through the terrain it changes and, in the plan, through
// its outlines, arrows and labels.
//
// The slope is an additive terrain modifier: it keeps a grid of 16-bit
// height deltas over its bounds (1/16 inch) and adds it into the terrain's
// heights at every rebuild that takes it. The grid is cached; a pure move
// keeps it as long as the bounds' cell rectangle keeps its size.
//
// The toe path is one open curve; each control point carries its rise in
// parameter 0 and its run in parameter 1 (inches).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrainmodifier.h"

template <class T>
class PropTable;
class PropRecordList;
class Terrain;

// The arrow and text a slope shows at each control point of its toe path.
struct SlopeLabel {
  Point3 toe;
  Point3 top;
  QString text;
};

class Slope : public Object, public TerrainModifier {
 public:
  static constexpr int kClassId = kClassSlope;
  static constexpr uint32_t kUpdatePriority = 0x3000000;
  static constexpr uint32_t kRenderPriority = 0x7000000;
  // Cleared from the object defaults: no shadows either way, no materials
  // list, no type capability.
  static constexpr uint32_t kFlagsCleared = 0x2 | 0x4 | 0x20000 | 0x40000;
  // The plan line colour.
  static constexpr uint32_t kLineColour = 0xFF643232u;

  // Property ids (the slope panel addresses "Edit Points" and the curve
  // commands by them).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropLineStyle = 4;
  static constexpr int kPropEditPoints = 5;
  static constexpr int kPropCurveCmds = 6;
  static constexpr int kPropRise = 7;
  static constexpr int kPropRun = 8;
  static constexpr int kPropAngle = 9;
  static constexpr int kPropGrade = 10;

  // Per-point parameters of the toe path.
  static constexpr int kRiseParam = 0;
  static constexpr int kRunParam = 1;

  // Rebuild modes: 0 bounds and filing only; 1 and 3 drop the cached
  // deltas and mark the terrain under the old and new bounds; 2 (a pure
  // move) marks the terrain but keeps the cached deltas.
  static constexpr int kRebuildBounds = 0;
  static constexpr int kRebuildTransform = 1;
  static constexpr int kRebuildMove = 2;
  static constexpr int kRebuildAll = 3;

  // The default rise of a new slope and the grid spacing of the ramp and
  // plateau triangles (inches).
  static constexpr float kDefaultRise = 120.0f;
  static constexpr float kTriangleSpacing = 24.0f;
  // Passes of smoothing over a new delta grid.
  static constexpr int kSmoothPasses = 8;

  Slope(int id, uint32_t serial);
  ~Slope() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // Nothing while a walkthrough runs or when the bounds lie outside the
  // view; otherwise the registered overlay drawer queues the plan overlay.
  void Draw(RenderContext* context) override;
  // A rebuild of the bounds when the grid index re-filed the slope (0x2000).
  void Update() override;
  // The Object keys, the toe path, then "LineStyle"; loading ends with a
  // full rebuild. There is no version key.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // In the perspective pick: the terrain under the ray (or the ground plane
  // y = 0 without a terrain hit); a hit when that point lies inside the face
  // outline in plan.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  void AddToIndex() override;
  void RemoveFromIndex() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  void ApplyToTerrain(Terrain& terrain, const ScreenRect& dirtyCells) override;
  int IsTerrainModifier() const override { return 1; }
  // The edit of a slope brackets an edit of the terrain: the terrain under
  // the slope is marked on the way in, and rebuilds after the way out.
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  // Whether the slope draws its selection overlay: only without an owner.
  bool ShowsSelectionOutline() const override;
  Matrix4 GetMatrix() const override;
  // A change of translation only keeps the cached deltas (rebuild 2);
  // anything else rebuilds them (1).
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return toePath_.get(); }
  bool CanFillet() const override { return false; }
  bool CanChamfer() const override { return false; }
  bool CanOffset() const override { return false; }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- TerrainModifier.

  // Adds the cached (or newly built) deltas over the slope's rectangle.
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- The slope's own.

  // The add tool's set-up from a drag: the foot of the slope at `start`,
  // rising towards `end` (the run is the drag's plan length, the rise the
  // default list's). The toe line runs across the drag through the whole
  // lot, or 240 inches long when it cannot be clipped to the lot.
  void InitFromCorners(const Point3& start, const Point3& end);
  // BuildGeometry, then (unless the slope is being edited) by mode.
  virtual void Rebuild(int mode);
  // The outlines and labels from the toe path.
  void BuildGeometry();

  // The grid rectangle (margin 1) of the bounds and the deltas over it,
  // built when the cache is missing or its size no longer fits. Null when
  // the bounds give no rectangle on the layout.
  const int16_t* GetHeightDeltas(const TerrainGridLayout& layout, ScreenRect* rect);
  bool HasCachedDeltas() const { return !deltas_.IsEmpty(); }

  // The geometry BuildGeometry makes (world coordinates).
  const std::vector<Point3>& ToeLine() const { return toeLine_; }
  const std::vector<Point3>& TopLine() const { return topLine_; }
  const std::vector<Point3>& FarLine() const { return farLine_; }
  const Polyline& AreaOutline() const { return areaOutline_; }
  const Polyline& FaceOutline() const { return faceOutline_; }
  const std::vector<SlopeLabel>& Labels() const { return labels_; }
  float GetFarDistance() const { return farDistance_; }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();

 private:
  static const PropTable<Slope>& Props();
  void UpdateBounds();
  void DropDeltas();
  // Rasterises the ramp and the plateau into the deltas of the cells.
  bool BuildDeltas(int16_t* deltas, const ScreenRect& cells);

  std::unique_ptr<Shape> toePath_;
  BoundingBox bounds_;
  HeightDeltaCache deltas_;
  float farDistance_ = 0.0f;
  Polyline areaOutline_;
  Polyline faceOutline_;
  std::vector<Point3> topLine_;
  std::vector<Point3> toeLine_;
  std::vector<Point3> farLine_;
  std::vector<SlopeLabel> labels_;
  ViewMaterial::LineStyle lineStyle_;
};

// The plan overlay of a slope (outlines, arrows, labels) is drawn by the
// rendering layer, which registers a drawer at start-up. Without one a
// slope draws nothing.
class SlopeOverlayDrawer {
 public:
  virtual ~SlopeOverlayDrawer();
  // Queues the slope's deferred plan overlay on the context.
  virtual void QueueOverlay(RenderContext& context, Slope& slope) = 0;
};
SlopeOverlayDrawer* GetSlopeOverlayDrawer();
// Returns the previous registration.
SlopeOverlayDrawer* SetSlopeOverlayDrawer(SlopeOverlayDrawer* drawer);

// The text of a label: rise and run in feet with one decimal, the angle in
// whole degrees ("Rise 10.0'\nRun 10.0'\nAngle 45°").
QString SlopeLabelText(float rise, float run);

using CreatorSlope = ListedClassCreator<Slope>;

ControlCreator* GetCreatorSlope();
