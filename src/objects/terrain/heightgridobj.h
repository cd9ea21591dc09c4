#pragma once
// HeightGrid: a rectangle on the ground over which a lattice of control
// points (GridSurface) raises or lowers the terrain. The user drags the
// interior points up and down ("Edit Points") or types a common "Height";
// the outer ring stays on the ground, so the change fades out to the
// rectangle's border. A grid whose interior points all lie within 0.01 of
// the ground is flat: it keeps no deltas and changes nothing.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "objects/terrain/gridsurface.h"
#include "objects/terrain/terrainrect.h"

class PropRecordList;
template <class T>
class PropTable;

class HeightGrid : public TerrainRect {
 public:
  static constexpr int kClassId = kClassHeightGrid;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropWidth = 4;
  static constexpr int kPropLength = 5;
  static constexpr int kPropNumU = 6;
  static constexpr int kPropNumV = 7;
  static constexpr int kPropLineStyle = 8;
  static constexpr int kPropSmooth = 9;
  static constexpr int kPropEditPoints = 10;
  static constexpr int kPropHeight = 11;

  // Rebuild kinds beyond the rectangle's: the point counts changed; sizes,
  // heights or options changed.
  static constexpr int kRebuildCounts = 3;
  static constexpr int kRebuildShape = 4;

  static constexpr float kMaxSize = 6000.0f;
  // A grid whose common height is within this of 0 is flat.
  static constexpr float kFlatTolerance = 0.01f;

  HeightGrid(int id, uint32_t serial);
  ~HeightGrid() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // While edited: the curves follow from the last draping; otherwise the
  // ground under the grid is followed when the grid index marks it.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Over a photograph: queues the rectangle's outline in its line style;
  // nothing in the full edition.
  void Draw(RenderContext* context) override;
  // Selected: the lattice curves (and, editing points, their markers);
  // highlighted: the curves alone; outside point editing, the outline.
  void DrawPlanOutline(RenderContext& context) override;
  void PickPoints(PickContext& context) override;
  void PickShape(PickContext&) override {}
  void PickSegments(PickContext&) override {}
  bool GetSubObjectScreenRect(int32_t id, ScreenRect& out, const ProjectionContext* view) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  // The angle is kept within a turn.
  void Rotate(const Matrix4& start, const Point3& centre, const Point3& startPosition,
              float startAngle, float angle) override;
  bool CanEditSubObjects() const override { return true; }
  void SelectSubObject(int32_t id, bool on) override;
  bool IsSubObjectSelected(int32_t id) const override;
  int GetSubObjectCount() const override;
  void ListSubObjects(std::vector<int32_t>& out) const override;
  void ClearSubSelection() override;
  // The lattice never gains or loses points.
  int32_t InsertSubObject(const Point3&, int32_t, std::vector<uint8_t>*) override { return -1; }
  void RestoreSubObject(const std::vector<uint8_t>&) override {}
  void DeleteSubObjects(const std::vector<int32_t>&, std::vector<std::vector<uint8_t>>*) override {}
  bool SetSubObjectInfo(const SubObjectInfo& info) override;
  std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const override;
  void GetSubObjectPosition(Point3& out, int32_t id) const override;
  // Points move only up and down.
  bool CanTransformSubObjects() const override { return false; }
  bool HasSubObjectHeights() const override { return true; }
  void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix, SubObjectInfo& out,
                          bool handlesOnly) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- The grid's own.

  // A new grid over the rectangle between the two corners (any order):
  // sizes kept to 60..6000, the point counts and line style of the class's
  // default list, the next update priority of the sculpting group.
  void InitFromCorners(const Point3& low, const Point3& high);
  void Rebuild(int kind) override;
  bool IsFlat() const;
  bool IsSmooth() const { return smooth_; }
  GridSurface& Surface() { return surface_; }
  const GridSurface& Surface() const { return surface_; }

  static PropRecordList& ClassPropList();
  // The grid's own properties.
  static const PropTable<HeightGrid>& Props();

 protected:
  bool BuildDeltas(int16_t* deltas, const ScreenRect& cells) override;
  bool IsInert() const override { return IsFlat(); }
  int ContentRebuildKind() const override { return kRebuildShape; }
  // An edit of a flat grid that only selects leaves the terrain alone.
  bool HoldsTerrainFor(int flags) const override;
  // Mirroring turns the lattice's rows over.
  void Mirrored(const Matrix4& matrix) override;

 private:
  GridSurface surface_;
  bool smooth_ = true;
};

// Where a grid's lattice takes its plan colours: the selection colour and
// the highlight colour of the settings, registered by the application.
// Without a registration: red and yellow.
struct HeightGridColours {
  uint32_t (*selected)() = nullptr;
  uint32_t (*highlighted)() = nullptr;
};
// Returns the previous registration.
HeightGridColours SetHeightGridColours(const HeightGridColours& colours);

using CreatorHeightGrid = ListedClassCreator<HeightGrid>;

ControlCreator* GetCreatorHeightGrid();
