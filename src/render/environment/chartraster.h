#pragma once
// Lighting a lightmapped mesh into the lightmap sheets: its charts (groups
// of connected triangles with flat 2-D coordinates in inches) are placed in
// the current sheet with a 2-texel border, every texel their triangles
// cover is lit, charts of a single colour collapse to one shared texel, and
// the charts' coordinates become lightmap coordinates (0 .. 1 over the
// sheet). What is lit where comes from the lightmap manager through
// ChartLightSource.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/color.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "render/environment/lightmapsheet.h"

class LightEffect;
class Texture;
struct Vertex;

// One point of a batch of lit points.
struct LitPoint {
  Point3 point;
  Point3 normal;  // unit length
  bool shadows = true;
  bool facing = false;
};

// A chart of a mesh as the per-mesh lightmap data builds it.
struct LightmapChart {
  // Triangle numbers: triangle t uses indices 3t, 3t + 1, 3t + 2.
  std::vector<int> triangles;
  // The mesh vertices the triangles use, each once, in order of first use.
  std::vector<uint16_t> vertices;
  // One per chart vertex: inches while charting, lightmap coordinates once
  // the chart is lit.
  std::vector<Point2> coordinates;
  bool cylindrical = false;
  Point3 direction{0.0f, 1.0f, 0.0f};
  Point3 centre;
  // The light the chart is lit by alone, or null for every active light.
  LightEffect* light = nullptr;
};

// Where a chart lies in the sheet, and the bounds of its coordinates.
struct ChartPlacement {
  int x = 0;  // top-left texel, inside the border
  int y = 0;
  int w = 0;  // size in texels
  int h = 0;
  float minU = 9999999.0f;
  float minV = 9999999.0f;
  float maxU = -9999999.0f;
  float maxV = -9999999.0f;
  LightmapChart* chart = nullptr;
};

// What lighting the texels asks of the lightmap manager.
class ChartLightSource {
 public:
  virtual ~ChartLightSource();
  // Counts one lit triangle and reports progress; false once the build
  // stops (the triangle is then skipped).
  virtual bool CountTriangle() = 0;
  // The light sample (local light in r, g, b; the sun factor in a) at a
  // world point with a unit normal, shadows on, without the sun's cosine.
  virtual Color4 SampleTexel(const Point3& point, const Point3& normal) = 0;
  // SampleTexel for every point of a batch, in order (the points' shadow
  // and facing flags are those of a texel). A source may light them over
  // several threads with the results of one; by default one by one.
  virtual void SampleTexels(const LitPoint* points, size_t count, Color4* out);
  // While set (not null), only that light lights the texels.
  virtual void SetChartLight(LightEffect* light) = 0;
  // World to the sun's view: its z is the depth along the sunlight.
  virtual const Matrix4& SunView() const = 0;
  // Inches per texel.
  virtual float TexelSize() const = 0;
  virtual bool IsCancelled() const = 0;
};

// One corner of a triangle being rasterized.
struct RasterVertex {
  Point3 position;  // world
  Point3 normal;    // world
  Point2 texel;     // position in the sheet, in texels
};

// The inclusive texel rectangle a chart's triangles may write.
struct RasterClip {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Lights a mesh's charts into the sheet; false when the build was
// cancelled (nothing is placed). The vertices and indices are the mesh's
// own, in its space; the world matrix places them. Charts that name
// triangles or vertices the mesh does not have lose those triangles.
// On success the charts hold lightmap coordinates and the sheet texture
// holding them is the sheet's current one. The covered texels are gathered
// and lit in batches (SampleTexels), then written in the order the
// triangles cover them, so the sheet is the same as lit texel by texel.
bool LightMeshCharts(LightmapSheet& sheet, ChartLightSource& source, const Matrix4& world,
                     const Vertex* vertices, int vertexCount, const uint16_t* indices,
                     int indexCount, std::vector<LightmapChart>& charts);

// ---- The steps, for the manager's tests.

// A chart's size in texels from its coordinate bounds: extents (at least
// 0.00001) over the texel size, rounded half up, clamped to 2 .. 256.
void SizeChart(ChartPlacement& placement, float texelSize);
// Places every chart with its border, shrinking them by levels and
// starting new sheets as the current one fills (see the .cpp).
void PlaceCharts(LightmapSheet& sheet, std::vector<ChartPlacement>& placements);
// Replaces the chart's coordinates by lightmap coordinates over its
// rectangle; `byVertex` (one entry per mesh vertex) receives them too.
void MapChart(ChartPlacement& placement, std::vector<Point2>& byVertex);
// Rasterizes one triangle into the sheet inside the clip rectangle.
void RasterTriangle(LightmapSheet& sheet, ChartLightSource& source, const RasterClip& clip,
                    const RasterVertex corners[3]);
// Collapses a chart whose texels all hold one colour to that colour's
// shared texel, freeing its rectangle.
void CollapseUniformChart(LightmapSheet& sheet, ChartPlacement& placement);
