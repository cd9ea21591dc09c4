#pragma once
// ContourMap: turns the scene's contour lines (contour.h) into ground. One
// hidden object per terrain, made when the terrain is set up and never
// saved. As a terrain modifier it collects the points of every contour line,
// triangulates them (refining the triangles between the lines), adds a
// smoothed ring of samples so that the surface runs out to the edge of the
// terrain, burns the triangles into a grid of height deltas over the whole
// terrain and adds them to the heights. The deltas are cached until a
// contour line changes, enters or leaves the scene, or the grid changes.

#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "objects/terrain/terrainmodifier.h"

class Terrain;

// What one build of the contour ground produced, for tests and the bench.
struct ContourMapBuild {
  int contourPoints = 0;  // points collected from the lines
  int refinedPoints = 0;  // points the refinement between lines added
  int ringPoints = 0;     // the smoothed boundary ring
  int triangles = 0;      // triangles of the final triangulation
};

// The heights of the contour lines over a grid: the deltas (1/16 inch) of
// the grid rectangle `rect` (vertex indices, right and bottom exclusive) of
// the layout, built from the contour lines' points as the contour map does.
// `extent` is the terrain's plan extent (its max corner; y ignored).
std::vector<int16_t> BuildContourDeltas(const std::vector<Object*>& contours,
                                        const TerrainGridLayout& layout, const ScreenRect& rect,
                                        const Point3& extent, ContourMapBuild* report = nullptr);

class ContourMap final : public Object, public TerrainModifier {
 public:
  static constexpr int kClassId = kClassContourMap;
  static constexpr uint32_t kUpdatePriority = 0x02000000u;
  // Never saved, never selectable, no shadows, no materials list.
  static constexpr uint32_t kFlagsCleared =
      kObjectUser | 0x2 | 0x4 | 0x20000 | 0x40000;
  static constexpr uint32_t kFlagsSet = kObjectUnique;
  static constexpr uint32_t kAdvFlagsCleared = 0x20;

  ContourMap(int id, uint32_t serial);
  ~ContourMap() override;

  int GetClassId() const override { return kClassId; }
  void Draw(RenderContext*) override {}
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // One per scene: a second one is not valid.
  bool IsValid() const override;
  void ApplyToTerrain(Terrain& terrain, const ScreenRect& dirtyCells) override;
  int IsTerrainModifier() const override { return 1; }
  void Select(bool) override {}
  bool IsSelected() const override { return false; }
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4&) override {}

  // ---- TerrainModifier.

  // Refreshes the contour list at the start of the rebuild.
  void PrepareGroup(const std::vector<Object*>& group) override;
  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- The map's own.

  // Gathers the scene's contour lines in scene order, then UpdateBounds.
  void CollectContours();
  // Drops the cached deltas.
  void ClearCache();
  // The lot of the scene's terrain while there is a contour line; the
  // point (-1, 0, -1) otherwise. Re-files the object when the box moved.
  void UpdateBounds();
  // The cached deltas when they still fit the layout's rectangle of the
  // bounds, else newly built ones; null when the rectangle is empty.
  const int16_t* GetDeltas(const TerrainGridLayout& layout, ScreenRect* rect);

  const std::vector<Object*>& Contours() const { return contours_; }
  bool HasCachedDeltas() const { return !deltas_.empty(); }
  const ContourMapBuild& LastBuild() const { return lastBuild_; }

 private:
  BoundingBox bounds_;
  std::vector<Object*> contours_;
  std::vector<int16_t> deltas_;
  TerrainGridLayout deltaLayout_;
  ScreenRect deltaRect_;
  ContourMapBuild lastBuild_;
};

class CreatorContourMap final : public ClassCreator<ContourMap> {};
ControlCreator* GetCreatorContourMap();

// The scene's contour map: one in the list or waiting to be added, else
// null.
ContourMap* FindContourMap();
// Makes the contour map of the scene's terrain through the control table
// and queues it into the scene unless the scene holds one already. Nothing
// without a scene or a registered creator.
void AddContourMap(Terrain& terrain);
// A contour line changed, entered or left the scene: the contour map drops
// its cache and refreshes its list, and the whole terrain is rebuilt.
void InvalidateTerrainContours();
