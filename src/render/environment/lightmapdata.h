#pragma once
// The lightmap of one mesh: its triangles cut into charts (connected
// pieces with flat coordinates in inches), lit into a lightmap sheet by the
// manager, and the result: one lightmap coordinate per vertex, and for
// pieces that only one local light at a time could chart, an extra set of
// geometry lit light by light.

#include <cstdint>
#include <vector>

#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/vertex.h"
#include "render/device.h"
#include "render/environment/chartraster.h"
#include "render/mesh.h"

class LightEffect;
class LightmapManager;

// A vertex of the extra, light-by-light geometry (52 bytes).
struct LightmapExtraVertex {
  float x, y, z;     // the mesh's own coordinates
  float nx, ny, nz;  // world normal, unit
  float lx, ly, lz;  // world direction towards the chart's light, unit
  float u, v;        // the mesh vertex's texture coordinates
  float lu, lv;      // lightmap coordinates
};
static_assert(sizeof(LightmapExtraVertex) == 52, "an extra vertex is 52 bytes");

class MeshLightmap final : public LightmapData {
 public:
  // At most this many extra vertices (16-bit indices).
  static constexpr int kMaxExtraVertices = 64000;

  explicit MeshLightmap(Mesh& mesh);
  ~MeshLightmap() override;

  // The mesh with its lightmap coordinates; then, on the hardware device,
  // the light-by-light geometry in the effect's second pass (vertex format
  // 2 with the extra colours, else 1).
  void Draw(RenderContext& context, ShaderState& state, bool beginPass) override;
  // False when the mesh cannot be lightmapped (no lightmapped form of its
  // material, no geometry, no light, no sheet); the mesh then keeps its
  // normal lighting.
  bool Build(LMapMgr& manager, const Matrix4& world) override;
  bool IsReady() const override { return ready_; }
  bool IsCompatible(const LightmapData& other) const override;
  void SetCoordinates(const std::vector<TexCoord2>& coordinates) override;
  const std::vector<TexCoord2>& Coordinates() const override { return coordinates_.Items(); }

  bool HasNoExtraPass() const { return extraVertices_.Count() == 0; }
  const std::vector<LightmapExtraVertex>& ExtraVertices() const { return extraVertices_.Items(); }
  const std::vector<uint32_t>& ExtraColours() const { return extraColours_.Items(); }
  const std::vector<uint16_t>& ExtraIndices() const { return extraIndices_.Items(); }
  int ExtraTriangleCount() const { return static_cast<int>(extraIndices_.Count() / 3); }

  // ---- The steps of a build, for the bake and its tests.

  // Cuts the pool's triangles (or the ones the light reaches) into charts
  // over the mesh's world vertices and appends them; see the source.
  static void BuildCharts(const std::vector<Vertex>& world, const uint16_t* indices,
                          std::vector<int>& pool, LightEffect* light, bool wholePool,
                          std::vector<LightmapChart>& charts);
  // The triangles of the pool that the light may reach.
  static std::vector<int> SelectLitTriangles(const std::vector<Vertex>& world,
                                             const uint16_t* indices, const std::vector<int>& pool,
                                             const LightEffect& light);
  // The chart's average normal; (0, 0, 0) when its normals disagree.
  static Point3 ChartNormal(const std::vector<Vertex>& world, const LightmapChart& chart);
  static void ChartLightDirection(const std::vector<Vertex>& world, const LightEffect& light,
                                  LightmapChart& chart);
  // The chart's flat coordinates, turned to the smallest bounding rectangle.
  static void ChartCoordinates(const std::vector<Vertex>& world, const LightEffect* light,
                               LightmapChart& chart);

 private:
  // The vertex formats of the extra geometry: 52-byte vertices, and the same
  // with a colour stream.
  static constexpr int kExtraFormat = 1;
  static constexpr int kExtraColouredFormat = 2;

  void DrawExtraPass();
  void BuildExtra(const std::vector<const LightmapChart*>& charts, const std::vector<Vertex>& world);

  Mesh& mesh_;
  TexCoordBuffer coordinates_;
  DeviceArray<LightmapExtraVertex> extraVertices_;
  StreamBuffer extraColours_;
  IndexBuffer extraIndices_;
  bool ready_ = false;
};
