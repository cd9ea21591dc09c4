#pragma once
// How the ground is textured: the placement of the ground and detail
// textures, the name of a ground texture's detail picture, the textures and
// effect of the plain ground pass, the effect a region draws with and the
// mapping of a region's mask onto its tile. Plain values only; the renderer
// binds what these choose.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/control.h"
#include "geometry/box.h"
#include "geometry/drape.h"
#include "geometry/matrix4.h"

class Object;
class PlanOutline;
class Terrain;
class RegionMaskSet;
struct RegionMaskRecord;

// ---- Effects the terrain draws with (ids of the device's effect table).

inline constexpr int kTerrainEffect = 38;               // ground and regions
inline constexpr int kTerrainLightmapEffect = 39;       // the same with the lightmap
inline constexpr int kTerrainPlanBorderEffect = 41;     // plan view fill
inline constexpr int kTerrainWriteDepthEffect = 42;     // depth-only pass
inline constexpr int kTerrainDepthStencilEffect = 43;   // depth and stencil marking
inline constexpr int kTerrainEdgeEffect = 129;          // edge effect pass

// ---- Ground texture placement.

// "TerrainMaterialSize" and "TerrainMaterialAngle" when unset.
inline constexpr float kDefaultTerrainMaterialSize = 72.0f;

struct GroundTextureTransforms {
  Matrix4 coarse;  // one repeat per 33.333332 material sizes
  Matrix4 fine;    // one repeat per material size
};

// The plan mappings of the ground textures from the origin, turned by the
// angle (degrees). A size that is not a positive finite number takes the
// default (it would map the whole ground to one texel or to nothing).
GroundTextureTransforms MakeGroundTextureTransforms(float materialSize, float angleDegrees);

// The detail picture that belongs to a ground texture: the same name with
// "~d" before the extension, in a folder "detail" beside it
// (grass.jpg -> detail/grass~d.jpg). Either slash separates folders; the
// one the path uses is kept. Empty for an empty path.
QString DetailTextureName(const QString& groundTexture);

// Only a plain picture file (variant kind 2) has detail textures; the
// generated ground textures draw with the default texture in both slots.
inline bool GroundTextureTakesDetail(int variantKind) { return variantKind == 2; }

// ---- The plain ground pass.

// What a texture slot of the ground pass is bound to.
enum class GroundSlot : uint8_t {
  kNone,          // left as it is
  kGround,        // the ground texture
  kPlain,         // the application's plain (white) texture
  kDefault,       // the application's default texture
  kDetail,        // the detail texture
  kFarDetail,     // the far detail texture
  kLightmap,      // the terrain lightmap
};

struct GroundPassInputs {
  bool printing = false;        // an off-screen print render
  bool printTerrain = true;     // the "PrintTerrain" setting
  bool renderDetail = true;     // the "RenderTerrainDetail" setting
  bool hasLightmap = false;
  uint32_t planBackColor = 0xFFFFFFFFu;  // "PlanBackColor", 0xAARRGGBB
};

struct GroundPassState {
  GroundSlot textures[4] = {GroundSlot::kNone, GroundSlot::kNone, GroundSlot::kNone,
                            GroundSlot::kNone};
  // Texture transforms 0 and 3 are the coarse and the fine ground
  // mappings; transform 2 is the lightmap's when there is one.
  bool lightmapTransform = false;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha
  int effect = kTerrainEffect;
};

GroundPassState ChooseGroundPassState(const GroundPassInputs& inputs);

// ---- Regions.

// The effect a region's terrain pass draws with. The hardware renderer
// lights passes 1 and 6 with bump and specular variants; the software
// renderer has its own effects per pass.
int RegionEffectId(int pass, bool bump, bool phong, bool lightmap, bool softwareRenderer);

// How a region's material shades what the terrain paints of it: its
// ground, or its bands.
struct RegionShading {
  bool bump = false;   // tilted by the material's normal map
  bool phong = false;  // with the sun's highlight
};
// The ground takes the highlight when its strength is above 0.00001, and
// the relief of a normal map of its own only together with the highlight;
// a band takes each on its own.
RegionShading ChooseRegionShading(bool normalMap, float specular, bool ground);
// The lighting quality level whose highlight strength a region's ground
// takes: a picture's own level (the lowest, 1, for a picture without a
// level of its own that shows no relief), 0 for generated textures.
int RegionGroundSpecularLevel(bool picture, int pictureLevel, bool relief);

// The texture transform of a region's mask on its tile: a world point
// (x, y, z) maps to ((x - origin x) x reciprocal extent x,
// (z - origin z) x reciprocal extent z, 0).
Matrix4 RegionMaskTransform(const RegionMaskRecord& record);

// Marks the regions' areas whose visibility the painted masks no longer
// match: a hidden region that was painted, or a shown region that was not,
// has its area marked for repainting on the terrain. Runs only when the
// set's visibility check is pending, and clears it. `renderOrder` is the
// scene's render-order list. True when anything was marked.
bool CheckTerrainRegionVisibility(Terrain& terrain, RegionMaskSet& masks,
                                  const std::vector<Object*>& renderOrder);

// ---- Draped surfaces: the ground under an outline as polygons.

// The terrain's quads over the box (its grid rectangle grown by 2 cells,
// at the mesh step the terrain chooses for that rectangle; the last quad of
// a row or column is narrower where the step does not divide the
// rectangle, so the quads always reach its far sides), each cut by
// every solid in turn keeping what lies inside, appended to `out` as
// vertex polygons with the terrain's positions, normal (0, 1, 0) and
// texture coordinates 0. Nothing for a box off the grid or a solid without
// a tree.
void CollectDrapedPolygons(const Terrain& terrain, const BoundingBox& box,
                           const std::vector<const PlanOutline*>& solids, VertexPolygonList& out);

// ---- Accent objects drawn onto the terrain.

// The accent objects (paving accents) in ascending render priority; the
// terrain draws them after the regions, where the terrain was drawn.
// Entries are references: dead ones and ones that are no accent object any
// more are dropped when met.
class TerrainAccentList {
 public:
  // Lists the accent object, before the first live entry of equal or
  // higher render priority (so of two equal ones the later added draws
  // first), or at the end. Nothing when it is listed already or is no
  // accent object.
  void Add(Object* accent);
  // Drops the object's entry (the scene filed it in or out, re-filed it,
  // showed or hid it; it comes back through Add).
  void Remove(const Object* accent);
  // The live, shown accent objects in drawing order; dead and non-accent
  // entries are dropped, hidden ones stay listed but are not returned.
  std::vector<Object*> CollectForDrawing();

  const std::vector<ControlRef>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<ControlRef> entries_;
};
