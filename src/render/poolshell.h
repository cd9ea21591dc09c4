#pragma once
// The pool shell builder: a swimming pool's outline, edge kinds, depth
// curve, sizes and materials become its coping, its walls (lofted run by
// run with the cross-section of each edge kind, capped where the kind
// changes), its floor, the two masks that keep the ground out of the pool,
// the water falling over overflow edges and the pool's measurements.
//
// The pool is reached through PoolShellSource, which the pool object
// implements; the seats and stairs attached to it come in as solids and
// meshes. Profile and wall y values are relative to the pool's top level T
// (the coping top); scene units are inches.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/meshstorage.h"
#include "geometry/point.h"
#include "render/loftmeshes.h"
#include "render/rendermaterial.h"

class Mesh;
class MeshBuilder;
class MeshCsgMeshes;
class PlanOutline;
class Texture;

// The edge kind of an outline point, for the segment that starts there.
enum class PoolEdgeKind : uint8_t {
  kPlain = 0,               // flat top at the coping underside, no coping
  kCoping = 1,              // under the coping, which is swept separately
  kNegativeEdge = 2,        // flat weir 2 below the coping underside
  kSlopedNegativeEdge = 3,  // weir falling outward 1 in 2
  kRoundedNegativeEdge = 4, // weir rounded outward by a quarter circle
};
inline constexpr int kPoolEdgeKindCount = 5;

// Whether the kind is one of the three overflow (negative) edges.
inline bool IsNegativePoolEdge(uint8_t kind) { return kind >= 2 && kind <= 4; }

// What the shell build needs of a pool (the pool object implements it).
class PoolShellSource {
 public:
  virtual ~PoolShellSource();
  // The pool as the owner of its meshes' materials, so that picks on them
  // find the pool.
  virtual ControlRef ShellOwner() const = 0;
  // The pool's bounds in the scene.
  virtual BoundingBox ShellBounds() const = 0;
  // The prism over the pool's outer outline (its last build's) that keeps
  // what lies outside it by default; null when there is none.
  virtual const PlanOutline* GetCutSolid() = 0;
  // The prism over this build's inner outline (the inner-outline output the
  // build has filled) that keeps what lies inside it by default; null when
  // none.
  virtual const PlanOutline* GetShellSolid() = 0;
  // The outer outline of the pool's last build (plan points).
  virtual const std::vector<Point3>& ShellOuterOutline() const = 0;
};

// A pool seat or pool stairs attached to the pool being built: its closed
// solid (cuts the interior walls and the floor open) and its model meshes
// (for the water volume). The build only reads them.
struct PoolShellAttachment {
  std::vector<Mesh*> solid;
  std::vector<Mesh*> meshes;
};

// The part-material ids under which the pool's meshes appear in the
// materials list.
inline constexpr int kPoolCopingMaterialId = 1;
inline constexpr int kPoolTileMaterialId = 3;
inline constexpr int kPoolInteriorMaterialId = 4;
inline constexpr int kPoolWallMaterialId = 10;
inline constexpr int kPoolEdgeMaterialId = 23;

// Everything a build reads besides the pool.
struct PoolShellParams {
  // Textures of the coping, tile, interior, wall and edge materials (null:
  // plain white).
  Texture* copingTexture = nullptr;
  Texture* tileTexture = nullptr;
  Texture* interiorTexture = nullptr;
  Texture* wallTexture = nullptr;
  Texture* edgeTexture = nullptr;
  float wallWidth = 0.0f;
  float tileSize = 0.0f;
  float copingHeight = 0.0f;
  float copingOverhang = 0.0f;
  // The depth curve: x and z along the pool's long axis, y the floor level.
  std::vector<Point3> depthProfile;
  // B: the shell's bottom; L: how far down the outer face reaches (not above
  // B); T: the pool's top level.
  float shellBottom = 0.0f;
  float lowLevel = 0.0f;
  float topLevel = 0.0f;
  bool addTile = false;
  int32_t copingType = 2;
  // The pools after this one whose outer outlines cut this pool, or null.
  // Given (even empty), the floor solid is built and cuts the interior.
  const std::vector<PoolShellSource*>* pools = nullptr;
  // The outline (plan points; the build lays it at the top level) and one
  // PoolEdgeKind byte per point.
  std::vector<Point3> outline;
  std::vector<uint8_t> edgeKinds;
  float waterLevel = 0.0f;
  // Flow speed step 0-3 over overflow edges (0: no flow) and the program's
  // flow rate scale.
  int32_t negEdgeWater = 0;
  float flowRateScale = 1.0f;
  bool updating = false;
  // One corner byte per outline point, passed to the coping sweep (see
  // ProfileSweeper::Sweep): non-zero points are sharp corners.
  std::vector<uint8_t> cornerMarks;
  int32_t edgeMaterialId = kPoolEdgeMaterialId;
  bool edgeCoversOuterFace = true;
  bool singleTile = true;
  // Seats and stairs attached to the pool; used only when pools is given.
  std::vector<PoolShellAttachment> attachments;
};

// Where a build puts its results; the caller owns every mesh appended. The
// measurement outputs are optional (null: not measured).
struct PoolShellOutputs {
  std::vector<Mesh*> coping;
  std::vector<Mesh*> wall;
  std::vector<Mesh*> floor;
  // Drawn without colour writes to keep the ground out of the pool.
  std::vector<Mesh*> shellMask;
  std::vector<Mesh*> openingMask;
  // Per overflow run: the water's path over the edge, the run's inner
  // points and the unit directions from inner to outer point.
  std::vector<std::vector<Point3>> flowPaths;
  std::vector<std::vector<Point3>> runPoints;
  std::vector<std::vector<Point3>> runDirections;
  // The water's edge and the shell's outer edge in plan.
  std::vector<Point3> innerOutline;
  std::vector<Point3> outerOutline;
  float* perimeter = nullptr;
  float* floorArea = nullptr;
  float* volume = nullptr;
  std::vector<std::vector<Point3>>* mergedOutlines = nullptr;
  std::vector<Mesh*>* planWater = nullptr;

  bool Measuring() const { return perimeter || floorArea || volume; }
};

class PoolShellBuilder {
 public:
  PoolShellBuilder();
  ~PoolShellBuilder();
  PoolShellBuilder(const PoolShellBuilder&) = delete;
  PoolShellBuilder& operator=(const PoolShellBuilder&) = delete;

  // Builds the shell of the pool into `out`. Returns the solid boolean that
  // holds the floor solid as its cutting operand when a pools list was
  // given (the pool keeps it; seats and stairs cut with it), else null. An
  // empty outline builds nothing and returns null.
  std::unique_ptr<MeshCsgMeshes> BuildPoolShell(PoolShellSource& pool,
                                                const PoolShellParams& params,
                                                PoolShellOutputs& out);

  // Fills the five profiles from the state (kinds 1, 0, 2, 3, 4 in turn).
  void FillProfiles();

  // The floor: level, or following the depth curve, trimmed to the pool.
  // Appends the floor meshes; with a cut-solid list (even empty) also
  // returns the solid slab under the floor, else null.
  std::unique_ptr<Mesh> BuildPoolFloor(std::vector<Mesh*>& floor,
                                       const std::vector<const PlanOutline*>* cutSolids,
                                       const std::vector<Point3>& innerOutline);

  // Floor area, water volume and perimeter; every output may be null.
  void ComputePoolMeasures(const std::vector<Mesh*>& floor,
                           const std::vector<Mesh*>& seatMeshes, float* perimeter,
                           float* floorArea, float* volume,
                           const std::vector<PoolShellSource*>* pools,
                           const std::vector<Point3>& innerOutline,
                           std::vector<std::vector<Point3>>* mergedOutlines,
                           std::vector<Mesh*>* planWater);

  // The material of a role.
  enum Role { kCopingRole = 0, kTileRole, kInteriorRole, kWallRole, kEdgeRole, kRoleCount };

  // ---- The state of one build.
  PoolShellSource* pool = nullptr;
  int32_t copingType = 2;
  float wallWidth = 0.0f;       // W
  float copingHeight = 0.0f;    // CH
  float copingOverhang = 0.0f;
  float tileSize = 0.0f;        // TS
  float tileTexScale = 0.0f;    // TX
  std::array<RenderMaterial, kRoleCount> materials;
  float shellBottom = 0.0f;     // B
  float lowLevel = 0.0f;        // L
  float topLevel = 0.0f;        // T
  float depthMin = 0.0f;
  float depthMax = 0.0f;
  std::vector<Point3> depthProfile;
  bool addTile = false;
  // Maps world x and z to u and v at 36 inches per repeat.
  Matrix4 textureMatrix;
  std::array<LoftProfile, kPoolEdgeKindCount> profiles;
  int32_t negEdgeWater = 0;
  float flowRateScale = 1.0f;
  bool updating = false;
  bool edgeCoversOuterFace = true;
  bool allNegative = false;
  bool singleTile = true;

 private:
  void FillPlainProfile(LoftProfile& profile);
  void FillCopingProfile(LoftProfile& profile);
  void FillNegativeProfile(LoftProfile& profile, int kind);
  // The tile band (when on) and the interior down to the shell bottom.
  void AppendTileAndInterior(LoftProfile& profile, bool negative, float edgeLevel);
  void ComputeFlowPath(std::vector<Point3>& path, const Point3& start, const Point3& normal) const;
};

// The cap polygon placed like a loft ring in the vertical plane through
// the inner point a and the outer point b, reversed when asked, added as a
// fan with the normal of its first three vertices. Fewer than three
// vertices add nothing.
void AddProfileCap(MeshBuilder& builder, const std::vector<Vertex>& polygon, const Point3& a,
                   const Point3& b, bool reversed);
