#pragma once
// TerrainRect: what the rectangle modifiers of the terrain share (the
// height grid and the height map). A rectangle on the ground, Width x
// Length inches, centred on Pos and turned by Angle about the vertical
// axis; it keeps a cached grid of 16-bit height deltas (1/16 inch) over
// its terrain grid rectangle and adds it into the terrain's heights at
// every rebuild that takes it. A pure move keeps the cache as long as the
// rectangle covers as many cells.
//
// The rectangle is seen in the plan through its outline and picked in the
// perspective view through the ground it lies on.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/object.h"
#include "core/proprecord.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/terrain/heightgrid.h"
#include "objects/terrain/terrainmodifier.h"

class PersistStream;
class Terrain;

class TerrainRect : public Object, public TerrainModifier {
 public:
  static constexpr uint32_t kPriorityGroup = 0x04000000u;
  static constexpr uint32_t kInitialUpdatePriority = 0x047FFFFFu;
  static constexpr uint32_t kRenderPriority = 0x07000000u;
  // Cleared from the object defaults: no shadows either way, no materials
  // list, no type capability.
  static constexpr uint32_t kFlagsCleared = 0x2 | 0x4 | 0x20000 | 0x40000;
  static constexpr uint32_t kLineColour = 0xFF643232u;

  TerrainRect(int id, uint32_t serial);
  ~TerrainRect() override;

  // ---- Object.

  // Nothing here: the rectangle shows through the terrain and its outline.
  // Over a photograph each type queues its outline (its own Draw,
  // terrainoutline.h).
  void Draw(RenderContext* context) override {}
  // In the perspective view: the ground under the ray (or the plane y = 0)
  // inside the outline.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return updatePriority_; }
  void SetUpdatePriority(uint32_t value) override { updatePriority_ = value; }
  uint32_t GetRenderPriority() const override { return kRenderPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  void ApplyToTerrain(Terrain& terrain, const ScreenRect& dirtyCells) override;
  int IsTerrainModifier() const override { return 1; }
  bool ShowsSelectionOutline() const override;
  void GetCenter(Point3& out) const override { out = pos_; }
  void GetAnchor(Point3& out) const override { out = pos_; }
  void GetScale(Point3& out) const override { out = Point3(width_, 1.0f, length_); }
  float GetAngle() const override { return angle_; }
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  void Scale(const Matrix4& start, const Point3& centre, const Point3& startPosition,
             const Point3& startScale, const Point3& addedScale) override;
  // Entering the index rebuilds the deltas; leaving it marks the ground
  // under the rectangle unless the object changes nothing.
  void AddToIndex() override;
  void RemoveFromIndex() override;
  // An edit holds the terrain's rebuild open (unless HoldsTerrainFor says
  // otherwise); the terrain rebuilds the rectangle once the edit ends.
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  // Mirroring: position and angle from the mirrored matrix, then Mirrored.
  void BakeTransform(const Matrix4& matrix) override;
  Matrix4 GetMatrix() const override { return worldMatrix_; }
  void SetMatrix(const Matrix4&) override {}
  bool CanFillet() const override { return false; }
  bool CanChamfer() const override { return false; }
  bool CanOffset() const override { return false; }

  // ---- TerrainModifier.

  // Adds the cached (or newly built) deltas over the rectangle.
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- The rectangle's own.

  // Rebuild kinds.
  static constexpr int kRebuildRefresh = 0;
  static constexpr int kRebuildGeometry = 1;
  static constexpr int kRebuildMove = 2;
  virtual void Rebuild(int kind) = 0;

  // The grid rectangle (margin 1) of the bounds and the deltas over it,
  // built when the cache is missing or its size no longer fits. Null when
  // nothing is added there.
  const int16_t* GetHeightDeltas(const TerrainGridLayout& layout, ScreenRect* rect);
  bool HasCachedDeltas() const { return !deltas_.IsEmpty(); }

  const Point3& GetPos() const { return pos_; }
  float GetWidth() const { return width_; }
  float GetLength() const { return length_; }
  const Polyline& Outline() const { return outline_; }
  // World corners: (-W/2, -L/2), (-W/2, L/2), (W/2, L/2), (W/2, -L/2), y the
  // ground under each.
  const std::vector<Point3>& Corners() const { return corners_; }
  const ViewMaterial::LineStyle& GetLineStyle() const { return lineStyle_; }

 protected:
  // The deltas over `cells` (width x height, cell (0, 0) the terrain vertex
  // (left, top)); false when the object adds nothing.
  virtual bool BuildDeltas(int16_t* deltas, const ScreenRect& cells) = 0;
  // True when the object changes nothing (its deltas would all be 0).
  virtual bool IsInert() const = 0;
  // A mirrored rectangle: the height map flips its picture.
  virtual bool IsMirrored() const { return false; }
  // The rebuild kind of a change of the object's content (sizes, heights,
  // picture): what entering the index and the end of an edit run.
  virtual int ContentRebuildKind() const = 0;
  // Whether an edit of the kind holds the terrain's rebuild open.
  virtual bool HoldsTerrainFor(int flags) const { return true; }
  // The object was mirrored by the matrix (world matrix x the mirror).
  virtual void Mirrored(const Matrix4& matrix) {}

  // The panel's title: "Edit %s", or "Add %s" over the add tool's options,
  // with the first line of the kind's name string.
  static QString TitleText(bool adding, int nameId);
  // The outline style a rectangle starts with: solid, 1 inch wide, mitred,
  // dark red.
  static ViewMaterial::LineStyle DefaultLineStyle();

  // WorldMatrix from Pos and Angle (and the mirror).
  void UpdateWorldMatrix();
  // Corners and outline through WorldMatrix, each corner's y on the ground.
  void UpdateCorners();
  void DropDeltas();
  HeightDeltaCache::Builder DeltaBuilder();
  // The ground under the old bounds (when set) is marked for a rebuild.
  void InvalidateBounds();
  // Plan outline and, when selected with automatic dimensions on, the
  // dimensions along the +x and +z sides.
  void DrawOutline(RenderContext& context);
  // The rectangle between two corners in any order, each side kept to
  // 60..maxSize, not turned.
  void SetRectangle(const Point3& low, const Point3& high, float maxSize);
  // "Pos", "Width", "Length", "Angle"; a value that is not finite reads as
  // its default.
  void SaveRectangle(PersistStream& stream) const;
  void LoadRectangle(PersistStream& stream);
  // "UpdatePriority" and "LineStyle"; the priority is put back into the
  // sculpting group.
  void SavePriorityAndStyle(PersistStream& stream) const;
  void LoadPriorityAndStyle(PersistStream& stream);
  // A typed width or length: stored unless within 0.00001 of the value;
  // true when stored.
  bool SetSize(float& size, const QString& text);

  Point3 pos_;
  float width_ = 0.0f;
  float length_ = 0.0f;
  float angle_ = 0.0f;
  float maxSize_ = 6000.0f;
  Matrix4 worldMatrix_;
  BoundingBox bounds_;
  Polyline outline_;
  std::vector<Point3> corners_;
  uint32_t updatePriority_ = kInitialUpdatePriority;
  ViewMaterial::LineStyle lineStyle_;
  HeightDeltaCache deltas_;
  // Updates this object holds open on the terrain.
  int pendingTerrainUpdates_ = 0;
};

// Sizes of a rectangle modifier are kept within these (inches).
inline constexpr float kTerrainRectMinSize = 60.0f;

bool IsEmptyTerrainBox(const BoundingBox& box);
