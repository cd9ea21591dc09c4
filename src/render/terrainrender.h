#pragma once
// The rendering layer's terrain drawer: keeps the terrain's tile vertex
// lists, the level-of-detail index lists, the border ring and the ground's
// textures (terrainground.h) per terrain and draws them with the terrain
// effects, lit by the terrain's lightmap when it has one.
//
// The plan view shows the flat ring around the lot (the lot itself stays
// open for the regions drawn over it) with a drop shadow on screen; the 3-D
// views draw every visible tile at its draw level for the frame, marking
// each terrain pixel that passes the depth test with 255 in the stencil
// buffer so that regions and accent objects can later draw on the ground
// only, then the ring and, in the perspective view, the horizon band. Over
// the tiles go the ground regions (each through its mask on the tile, with
// its own material) and, when regions ask for them, the sunken and raised
// edge bands; then (not in pictures and prints) the lot's outline.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "objects/terrain/regionmask.h"
#include "objects/terrain/terraindrawer.h"
#include "render/device.h"
#include "render/edgeeffecttargets.h"
#include "render/terrainground.h"
#include "render/terrainmasks.h"

class Region;

// The skirt that reaches from the lot's edges 120000 units outwards at
// height 0: eight vertices (upright normals) and eight triangles that leave
// the lot open.
inline constexpr float kTerrainBorderReach = 120000.0f;
struct TerrainBorderRing {
  std::vector<TerrainVertex> vertices;
  std::vector<uint16_t> indices;
};
TerrainBorderRing BuildTerrainBorderRing(float lotX, float lotZ);

// The grey of the horizon band where no border lightmap gives its colour:
// luminance(ambient) + luminance(sun) x f, clamped to 0..1, with f = 1 under
// overhead terrain lighting, else the height of the direction towards the
// sun (minus the sun direction's y). Luminance = 0.3 r + 0.59 g + 0.11 b.
float TerrainHorizonGrey(const Point3& ambient, const Point3& sun, const Point3& sunDirection,
                         bool overhead);

// The band that closes the gap between the ground's far edge and the sky:
// a screen-wide quad from 6 pixels below the horizon (where the far plane
// meets the ground plane y = 0) up to 2 - 0.025 x height pixels from it, at
// the far plane pulled 1% of the far distance towards the eye, in world
// space. Corners lower left, upper left, upper right, lower right (a fan);
// the lower ones in the colour, the upper ones in the colour with alpha 0.
// False when the far plane does not meet the ground (the view looks
// straight down or up) or the horizon lies behind the eye.
bool BuildTerrainHorizonBand(const Matrix4& view, const Matrix4& projection, int width, int height,
                             uint32_t colour, LineVertex out[4]);

// The pass of the ground effect that draws the horizon band.
inline constexpr int kTerrainHorizonPass = 5;
// The plan sheet's colour on screen, and the lot outline's.
inline constexpr uint32_t kTerrainPlanFillColour = 0xE0A0A0A0u;
inline constexpr uint32_t kTerrainLotOutlineColour = 0xFF5A5A5Au;
// The plan sheet's drop shadow on screen (not in pictures and prints).
inline constexpr uint32_t kTerrainPlanShadowColour = 0xFF646464u;
inline constexpr float kTerrainPlanShadowPixels = 4.0f;
// The stencil value every drawn terrain pixel holds (again once the
// regions are painted).
inline constexpr int kTerrainStencilMark = 255;
// While the regions of a tile are painted, each marks its pixels with its
// own value, counting down from this one (and round again after
// kRegionStencilMarks regions), so that its band shows only where it
// painted.
inline constexpr int kFirstRegionStencilMark = 254;
inline constexpr int kRegionStencilMarks = 254;

class TerrainRender final : public TerrainDrawer {
 public:
  TerrainRender();
  ~TerrainRender() override;

  // Nothing in the software renderer's still-frame phase 2, nor in a
  // refraction render while the terrain keeps out of it. The plan: the
  // sheet only. The 3-D views: the ring (and the horizon band), then,
  // during the picture renderer's masking pass, the tiles' depth only;
  // otherwise the lit, textured tiles; then the accent objects on the
  // ground and (on screen, outside the walkthrough) the lot's outline.
  void Draw(Terrain& terrain, RenderContext& context) override;
  // The second model pass: draw levels chosen again, the tiles' depth and
  // stencil mark with the depth effect. Nothing on the software renderer.
  void DrawExtra(Terrain& terrain, RenderContext& context) override;
  // The edge effect's layer: the tiles chosen by the frame's Draw (when
  // asked), in white with the edge effect, without the stencil mark; then
  // on those tiles every shown region's ground through its mask, black
  // where the region asks for this layer and white where it does not.
  void DrawForEdgeEffect(Terrain& terrain, int layer, bool tiles);
  void TilesChanged(Terrain& terrain, const TerrainTileVertexLists& lists) override;
  void Release(Terrain& terrain) override;

  // The region entries the last Draw painted that ask for the sunken (1)
  // or the raised (2) edge layer; 0 for other layers.
  int EdgeRegions(int layer) const {
    return layer == 1 || layer == 2 ? edgeRegions_[layer - 1] : 0;
  }
  // The tiles drawn by the last Draw or DrawExtra (0 in the plan).
  int DrawnTiles() const { return drawnTiles_; }
  // Whether device buffers are held for the terrain.
  bool Holds(const Terrain& terrain) const { return buffers_.count(&terrain) != 0; }
  size_t HeldTerrains() const { return buffers_.size(); }

 private:
  struct Buffers {
    // The vertex lists as uploaded, and the terrain's version of them.
    std::vector<std::unique_ptr<DeviceArray<TerrainVertex>>> lists;
    uint32_t version = 0;
    bool uploaded = false;
    // The border ring, for the lot size it was made for.
    std::unique_ptr<DeviceArray<TerrainVertex>> ringVertices;
    std::unique_ptr<IndexBuffer> ringIndices;
    float ringX = -1.0f;
    float ringZ = -1.0f;
    // The ground's textures, for the terrain's ground path.
    std::unique_ptr<TerrainGroundTextures> ground;
    // The regions painted on the tiles and their mask textures, remade
    // only for the tiles the terrain marks dirty.
    std::unique_ptr<RegionMaskSet> masks;
    std::unique_ptr<TerrainMaskTextures> maskTextures;
  };
  // The drawn tiles of the frame, nearest first.
  struct DrawnTile {
    float distance;
    TerrainTileDraw draw;
    int column;
    int row;
  };

  Buffers& BuffersFor(Terrain& terrain);
  void Upload(Buffers& buffers, const TerrainTileVertexLists& lists);
  // Uploads the terrain's latest lists when the held ones are older.
  void Refresh(Terrain& terrain, Buffers& buffers);
  void DrawRing(Terrain& terrain, Buffers& buffers, Device& device);
  void DrawPlanFill(Terrain& terrain, Buffers& buffers, RenderContext& context, Device& device,
                    const TerrainDrawSettings& settings, bool printing);
  void DrawBorderRing(Terrain& terrain, Buffers& buffers, RenderContext& context, Device& device,
                      const TerrainDrawSettings& settings,
                      const GroundTextureTransforms& transforms);
  void DrawSurface(Terrain& terrain, Buffers& buffers, Device& device,
                   const TerrainDrawSettings& settings, const GroundTextureTransforms& transforms,
                   bool printing);
  void DrawDepthOnly(Buffers& buffers, Device& device);
  // Repaints the region masks of the tiles the terrain marked dirty (and
  // of every tile when the mask layout changed) and remakes their
  // textures; nothing when no tile is dirty.
  void RefreshRegionMasks(Terrain& terrain, Buffers& buffers);
  // Paints every shown region's ground on each drawn tile, in the tile's
  // region order, as the region asks (Region::GetGroundPaint): a ground
  // material through the region's mask on that tile, followed by its band
  // pieces of the tile (its border, a path's direction band) kept by the
  // stencil to the pixels it painted; a picture stretched over its own
  // rectangle in its alpha pass at its opacity; nothing where the region
  // is not to be painted (an overlay in the walkthrough).
  void DrawRegions(Terrain& terrain, Buffers& buffers, RenderContext& context, Device& device);
  // Puts the terrain's mark back into every ground pixel of the tiles a
  // region painted this frame (regionTiles_: the regions left their own
  // marks there); colour and depth stay.
  void RestoreGroundMark(Buffers& buffers, Device& device);
  // Calls `visit` for every shown region on each drawn tile, in the order
  // they paint (the earliest first), with its placement and mask texture.
  using TileRegionVisitor = std::function<void(const DrawnTile& tile, Region& region,
                                               const RegionMaskRecord& placement, Texture* mask)>;
  void ForEachTileRegion(TerrainMaskTextures& masks, const TileRegionVisitor& visit);
  // One tile's draw in the effect and pass in force.
  void DrawTile(Buffers& buffers, Device& device, const TerrainTileDraw& draw);
  // The accent objects, onto the ground only (where the stencil holds the
  // mark), each grey when its layer is disabled.
  void DrawAccentObjects(Terrain& terrain, RenderContext& context, Device& device);
  // Chooses every tile's draw level for the frame and lists the tiles to
  // draw.
  void ChooseTiles(Terrain& terrain, Buffers& buffers, RenderContext& context, Device& device);
  // Draws the chosen tiles in the effect and pass in force; with the mark,
  // every pixel drawn holds the terrain's stencil mark.
  void DrawTiles(Buffers& buffers, Device& device, bool mark);
  // Draws the listed tiles in the effect, pass and stencil in force,
  // without counting them as the frame's drawn tiles.
  void DrawTileList(Buffers& buffers, Device& device, const std::vector<DrawnTile>& tiles);
  void DrawPlanShadow(Terrain& terrain, RenderContext& context);
  void DrawHorizon(RenderContext& context, Device& device, uint32_t colour);

  std::map<const Terrain*, Buffers> buffers_;
  // The 80 index lists (level x 16 + edge variant), shared by every
  // terrain; made on first use.
  std::vector<std::unique_ptr<IndexBuffer>> indexLists_;
  std::vector<DrawnTile> drawn_;
  // The drawn tiles on which DrawRegions painted a region this frame, in
  // drawing order; kept between frames so that its room is reused.
  std::vector<DrawnTile> regionTiles_;
  int drawnTiles_ = 0;
  int edgeRegions_[2] = {0, 0};
  TerrainEdgeEffect edgeEffect_;
};

// Registers the process's TerrainRender as the terrain drawer (a second
// call changes nothing); Unregister takes it back while it is still ours.
// The ground areas' band maker that draws into its region pass
// (render/bodies/regionborder_maker.h) is installed with the other body
// makers (RegisterBodyMakers).
TerrainRender& RegisterTerrainRender();
void UnregisterTerrainRender();
