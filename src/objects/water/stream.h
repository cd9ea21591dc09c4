#pragma once
// Stream: a stream bed drawn as a closed outline on the ground, usually long
// and narrow, whose outline follows the ground along its banks. It is a
// water bed of a Region (waterbed.h): the region digs the channel (the stream's depth is the region's
// topology height with the sign turned, its depth taper the region's
// taper), paints the bed's fill material and draws the plan fill. The
// stream adds a water surface that follows the heights of its outline
// instead of lying flat, and an optional rock border along the edges
// whose point parameter 0 is on.
//
// The water and the rocks belong to the rendering layer: the stream holds
// them as opaque pointers and reaches them through NaturalWaterMaker and
// RockLayingMaker, which the rendering layer registers at start-up. The
// water grid itself (heights, alpha by depth) is worked out here.
//
// Changes of depth, water level or outline rebuild the stream whole; the
// rock values rebuild only the rocks.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "objects/builders/waterbed.h"

template <class T>
class PropTable;

class Stream : public WaterBed {
 public:
  static constexpr int kClassId = kClassStream;
  // The version written to files: 301 keeps the rock material's keys, 300
  // stored the outline (older files a centre line with widths).
  static constexpr int32_t kVersion = 301;
  static constexpr int32_t kOutlineVersion = 300;
  // Streams sculpt the terrain after the ordinary regions.
  static constexpr uint32_t kUpdatePriority = 0x0A000000u;

  // Property ids (the title's and the rock border's are the bed's).
  static constexpr int kPropWidth = 49;  // the add tool's band width
  static constexpr int kPropDepth = 50;
  static constexpr int kPropWaterLevel = 51;

  static constexpr float kDefaultWidth = 48.0f;
  static constexpr float kDefaultRockSize = 12.0f;

  Stream(int id, uint32_t serial);
  ~Stream() override;

  int GetClassId() const override { return kClassId; }

  // ---- Set-up.

  // The add tool's closed band outline and its curve types with the class
  // default list: rocks along every edge.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      const PropRecordList& defaults);
  // An outline taken over from another object (rocks along every edge
  // unless it was a stream's).
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  // ---- Keys and properties.

  // The stream's own block, then the region's.
  void Save(PersistStream& stream) override;
  void Load(PersistStream& stream) override;
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  static PropRecordList& ClassPropList();
  // The stream's own properties.
  static const PropTable<Stream>& Props();

  // ---- Rebuild and the per-frame step.

  // The region's rebuild, then (unless inside an update, or while an
  // opened design is read: see LeaveBuildToOpen) the rocks and the water.
  void Rebuild(int kind) override;
  // The walkthrough builds the water again at its finer grid.
  void CreateEffects() override;

  // ---- Drawing, picking and lists.

  // The rocks and the water, after the terrain: the water only in the
  // perspective view, not into off-screen pictures outside the walkthrough,
  // and not when fully transparent.
  void DrawAfterTerrain(RenderContext& context) override;
  // With water: the rocks, then the water surface under the ray (hit kind
  // 5); otherwise the region's pick.
  void HitTest(PickContext& context) override;

  // ---- Water.

  // The water cell under the point, -1 without water or off the grid.
  int WaterCellAt(const Point3& point) const;
  // Disturbs the water cell under the point (nothing without water or off
  // the grid).
  void DisturbWaterAt(const Point3& point, float amount);

  // ---- Values.

  float GetWaterLevel() const { return waterLevel_; }
  // The class-wide water transparency, percent (0 to 90).
  static float WaterTransparency();

 protected:
  // The plan fill keeps the outline's heights.
  void BuildFillMesh() override;

 private:
  void ApplyClassDefaults(const PropRecordList& classList);
  void ConvertCentreLine();
  void BuildWater();
  // The outline's fill triangles (heights kept).
  bool TriangulateFill(std::vector<Point3>& vertices, std::vector<uint32_t>& indices) const;

  float waterLevel_ = 100.0f;
};

using CreatorStream = ListedClassCreator<Stream>;

ControlCreator* GetCreatorStream();

// The water grid of a stream, worked out from its fill triangles (world
// positions, heights kept): the grid over the bounds (columns and rows a
// cell about every 4 units, 16 to 180, halved to at least 16 outside the
// walkthrough or on a low-end device), each vertex at the smoothed height of
// the triangles above the bounds' bottom plus the offset, or at the ground
// plus the offset where no triangle lies; alpha by the depth over the
// ground (0 at 1 unit or less, 255 from 12), blurred. False, with no grid,
// when there are no triangles.
struct StreamWaterRequest {
  BoundingBox bounds;
  std::vector<Point3> vertices;
  std::vector<uint32_t> indices;
  float offset = 0.0f;
  bool fineGrid = false;
};
bool BuildStreamWaterGrid(const StreamWaterRequest& request, NaturalWaterGrid& grid,
                          float (*groundHeight)(float x, float z));
