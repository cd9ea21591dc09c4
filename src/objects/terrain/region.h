#pragma once
// Region: an area of ground bounded by an outline drawn on the plan. It
// paints its ground material onto the terrain inside the outline (the
// terrain's region masks and region pass do the painting; the region tells
// them its outline), can raise or cut down the terrain inside the outline
// (its topology: a height and a taper), lays a paved border band along
// chosen outline segments and keeps the settings of the terrain's sunken or
// raised edge effect.
//
// The terrain cut: a mask of height deltas (1/16 inch), one per grid vertex
// of the grid rectangle of the bounds (margin 1). Vertices inside the
// outline farther than two cells from it move towards TopologyHeight along
// 1 - (1 - d / dmax)^p, p = 2.4 + taper * 7.6 / 100, so the ground keeps
// its height at the outline and reaches the full height at the point
// farthest from it. The mask is smoothed once while the region is edited
// and 8 times otherwise; the terrain asks for it lazily (ApplyToTerrain).
//
// The border band: swept along the flagged outline segments in the border
// material, draped on the terrain and cut into the terrain's tiles
// (regionborder.h). It is built in the late step of the frame after an
// edit ends, never during one; the terrain draws a tile's pieces right
// after it painted the region's ground there, on that ground only.
//
// Outline point parameters: 0 "border on" (the segment that starts at the
// point carries the border band), 1 the corner type (1 mitre, 2 square left,
// 3 square right).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "geometry/shape.h"
#include "objects/terrain/regionborder.h"
#include "objects/terrain/regionmask.h"
#include "objects/terrain/terrainmodifier.h"

class Mesh;
class PlanFill;
class PlanOutline;
class PropRecordList;
class RenderContext;
class RenderMaterial;
class ShaderState;
class Terrain;
template <class T>
class PropTable;

class Region : public Object, public TerrainModifier, public TerrainRegion {
 public:
  static constexpr int kClassId = kClassRegion;
  // Priority groups: the update order (terrain sculpting) and the order in
  // which regions are painted on the terrain.
  static constexpr uint32_t kUpdatePriorityGroup = 0x04000000u;
  static constexpr uint32_t kRenderPriorityGroup = 0x03000000u;
  static constexpr uint32_t kInitialUpdatePriority = 0x047FFFFFu;
  static constexpr uint32_t kInitialRenderPriority = 0x037FFFFFu;
  // Cleared from the object defaults.
  static constexpr uint32_t kFlagsCleared = 0x2 | 0x4 | 0x40000;
  // The version written to files; 300 added the border keys.
  static constexpr int32_t kVersion = 300;
  // The tag of the "EdgeEffect" line.
  static constexpr uint32_t kEdgeEffectTag = 200;

  // Default textures.
  static constexpr const char* kDefaultGroundTexture = "data\\region\\grass13.jpg";
  static constexpr const char* kDefaultBorderTexture = "data\\region\\Paver140.jpg";
  static constexpr const char* kTextureFolders =
      "#material,data\\region\\,data\\road\\surface,data\\retwall\\,data\\washes\\,data\\hatch\\";

  // Property ids. The ground material's own records start at
  // kPropMaterial, the border material's at kPropBorderMaterial.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropMaterial = 4;
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropHeight = 12;
  static constexpr int kPropTaper = 13;
  static constexpr int kPropEdgeEffect = 14;
  static constexpr int kPropEditPoints = 15;
  static constexpr int kPropShapeOptions = 16;
  static constexpr int kPropCurveType = 17;
  static constexpr int kPropCornerType = 18;
  static constexpr int kPropBorderGroup = 19;
  static constexpr int kPropAddBorder = 20;
  static constexpr int kPropBorderMaterial = 21;
  static constexpr int kPropBorderDivider = 28;
  static constexpr int kPropBorderInset = 29;
  static constexpr int kPropBorderWidth = 30;
  static constexpr int kPropEditBorder = 31;
  static constexpr int kPropInfoGroup = 32;
  static constexpr int kPropArea = 33;
  static constexpr int kPropPerimeter = 34;

  // Outline point parameters.
  static constexpr int kParamBorderOn = 0;
  static constexpr int kParamCornerType = 1;
  static constexpr int kCornerMitre = 1;
  static constexpr int kCornerSquareLeft = 2;
  static constexpr int kCornerSquareRight = 3;

  // Edge effect values.
  static constexpr int kEdgeNone = 0;
  static constexpr int kEdgeSunken = 1;
  static constexpr int kEdgeRaised = 2;

  // What the property panel edits on the region.
  static constexpr int kEditNothing = 0;
  static constexpr int kEditOutlinePoints = 1;
  static constexpr int kEditBorder = 2;

  // Limits of the panel's values (inches and percent).
  static constexpr float kHeightLimit = 1800.0f;
  static constexpr float kHeightSliderLimit = 120.0f;
  static constexpr float kBorderLimit = 48.0f;
  static constexpr float kMinBorderWidth = 1.0f;
  static constexpr float kDefaultBorderWidth = 10.0f;

  // Rebuild kinds: a pending refresh that leaves the terrain alone, a
  // general change, a pure translation, a property or outline edit.
  enum RebuildKind { kRebuildRefresh = 0, kRebuildGeneral = 1, kRebuildTranslated = 2,
                     kRebuildEdit = 3 };

  Region(int id, uint32_t serial);
  ~Region() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // The plan view shows the ground material over the outline (the plan
  // fill) and the border band; in the other views the terrain paints the
  // region. Over a photograph the plan view follows the view material: its
  // own plan appearance (DrawOnTerrain) at the plan transparency and its
  // plan outline (DrawFootprint) when the custom view is on, else the main
  // material (DrawModel). An area hidden by a transparency of 100 or more
  // keeps its border and outline.
  void Draw(RenderContext* context) override;
  // Photo edition: in the plan view, the fill in the main material at full
  // opacity, then the border; nothing in the other views (nor in the full
  // edition).
  void DrawModel(RenderContext& context) override;
  // Photo edition: the fill in the view material's appearance of the view
  // (the plan material at the plan transparency with the custom view on),
  // then the border; the flag is not used. Nothing in the full edition.
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  // Photo edition: the outline, loop by loop, flat on the ground in the
  // view material's plan line style (nothing for a style of type 0).
  void DrawFootprint(RenderContext& context) override;
  bool CanDeferDraw() const override { return false; }
  // Photo edition, plan view: binds the border's view material to the
  // border band's parts and the region's to every other part, in their
  // plan appearance, and gives the parts the plan's shape kinds.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  // A pending rebuild (mark 0x2000) runs as a refresh.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Reads with or without the closing rebuild (types built on the region
  // read their own keys after it and rebuild themselves).
  void LoadRegion(PersistStream& stream, bool rebuild);
  void SaveRegion(PersistStream& stream);
  const ViewMaterial* GetViewMaterial() const override { return &material_; }
  // Object picks only: near the outline the nearest outline point (part
  // id 0); inside a closed outline the ground under the ray (part id -1).
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  // An outline taken over from another object: several curves allowed,
  // closed; from another type of object every point gets the border on and
  // mitred corners. With defaults, the settings of the list and the next
  // priorities of both groups.
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  uint32_t GetUpdatePriority() const override { return updatePriority_; }
  uint32_t GetRenderPriority() const override { return renderPriority_; }
  void SetUpdatePriority(uint32_t value) override { updatePriority_ = value; }
  void SetRenderPriority(uint32_t value) override { renderPriority_ = value; }
  BoundingBox GetBounds() const override { return bounds_; }
  // Entering or leaving the index repaints (and, with a height, regrades)
  // the ground under the region.
  void AddToIndex() override;
  void RemoveFromIndex() override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override {
    return PanelRequest::ForSelection(kClassId, selection);
  }
  void ApplyToTerrain(Terrain& terrain, const ScreenRect& dirtyCells) override;
  int IsTerrainModifier() const override { return 1; }
  void OnVisibilityChanged(bool wasHidden) override;
  void BeginUpdate(int flags) override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override;
  // The border's areas (item "Region Border") and the ground material's
  // area: the outline's area less the border's, nothing at 0.1 square
  // inches or less (item "Region").
  void AddToMaterialsList() override;
  // The same with the items (string ids) of a type built on the region.
  void AddToMaterialsList(int regionItemId, int borderItemId);
  // The per-frame late step: builds a pending border band (or drops the
  // band when the border is off) once the region is not being edited.
  void ClearTransientFlags() override;
  Matrix4 GetMatrix() const override { return outline_->xform; }
  // A pure translation keeps the height mask.
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void GetProps(PropRecordList& list) override;

  // ---- TerrainModifier: adds the height mask to the heights.

  void ApplyHeights(TerrainHeights& heights, const std::vector<Object*>& modifiers) override;

  // ---- TerrainRegion.

  std::vector<Point3> GetRegionOutline() const override;
  bool IsRegionTransparent() const override { return false; }

  // ---- The region's own.

  // A new region from the add tool's points: a closed outline with the
  // border on every segment and mitred corners, the class's default
  // settings and the next priorities of both groups.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  // Types built on the region extend the rebuild; they call this first.
  virtual void Rebuild(int kind);
  // The flattened outline.
  const std::vector<Point3>& GetOutline() const;
  // The bounds of the outline; types that draw beyond it widen them.
  virtual void UpdateBounds();
  // Called by the terrain's drawing object for every shown region, in the
  // render order, once the terrain is drawn: types with surfaces of their
  // own over the ground (water, rocks) draw them here. Nothing here.
  virtual void DrawAfterTerrain(RenderContext& context) {}
  // Photo edition: the border meshes (their parts bound through
  // BindPartMaterial) and, when the border's view material has its custom
  // view on and a plan line style, the border outlines flat on the ground.
  // Nothing in the full edition.
  virtual void DrawBorder(RenderContext& context);
  void AssignRenderPriority();
  void AssignUpdatePriority();

  // The height mask over the grid rectangle of the bounds (margin 1) of a
  // grid of this layout: empty for a flat region or when the bounds cover
  // fewer than two cells either way. Built again when the grid it was made
  // for changed size.
  const std::vector<int16_t>& GetHeightMask(const TerrainGridLayout& layout);
  // Builds the mask afresh; `passes` smoothing passes.
  void BuildHeightMask(const TerrainGridLayout& layout, int passes);
  int GetMaskWidth() const { return maskWidth_; }
  int GetMaskHeight() const { return maskHeight_; }
  bool HasHeightMask() const { return !heightMask_.empty(); }

  // The filled outline of the plan view (none before the first rebuild).
  const PlanFill* GetPlanFill() const { return planFill_.get(); }
  // The plan texture matrix (tile 36 x 36 inches at the origin).
  const Matrix4& GetPlanTextureMatrix() const { return planTextureMatrix_; }
  const ViewMaterial& GetMaterial() const { return material_; }
  ViewMaterial& GetMaterial() { return material_; }
  const ViewMaterial& GetBorderMaterial() const { return borderMaterial_; }
  ViewMaterial& GetBorderMaterial() { return borderMaterial_; }
  float GetTopologyHeight() const { return topologyHeight_; }
  float GetTopologyTaper() const { return topologyTaper_; }
  int GetEdgeEffect() const { return edgeEffect_; }
  bool GetAddBorder() const { return addBorder_; }
  float GetBorderWidth() const { return borderWidth_; }
  float GetBorderInset() const { return borderInset_; }
  int GetEditMode() const { return editMode_; }
  void SetEditMode(int mode) { editMode_ = mode; }
  // How the terrain's region pass paints the region's ground: the effect
  // pass (1 the ground material through the region's mask, 2 a picture
  // with its own alpha, 3 and 4 the same in grey for a disabled layer; -1
  // not painted), the mapping from ground positions to the texture, the
  // opacity and whether the picture's outermost texels are to be made
  // transparent first (a clamped picture must not smear past its edge).
  struct GroundPaint {
    int pass = 1;
    Matrix4 worldToUV;
    float opacity = 1.0f;
    bool clearRim = false;
  };
  // The ground material tiled in the plan grid: pass 1, or 3 on a disabled
  // layer, fully opaque.
  virtual GroundPaint GetGroundPaint(bool walkthrough) const;
  // The colour of the region in the terrain's edge pass of `kind` (1 sunken,
  // 2 raised): black when the region's effect is that kind, else white.
  uint32_t EdgePassColour(int kind) const;
  // The outline's area (the outer curve less the holes), square inches.
  float OutlineArea() const;

  // ---- The border band.

  // Builds the band along the flagged outline segments (the border must be
  // on) and cuts it into the terrain tiles of the region's tile rectangle.
  void BuildMesh();
  // Drops the band's tile pieces and its merged meshes.
  void ClearBorderMeshes();
  // Drapes the meshes on the terrain and cuts them into the tiles of the
  // region's tile rectangle: `lists` becomes one list per tile, row by row.
  // The meshes are deleted (and the list emptied) either way.
  void DistributeBorderToTiles(std::vector<Mesh*>& meshes, RegionTilePieces& lists);
  // The outline as a plan solid (heights -1800 to 1800), built on first use
  // and dropped by every rebuild.
  const PlanOutline& GetPlanOutline();
  Model* BuildSurfaceModel();  // The ground as a model of its own, or null.
  // The outline curves prepared for the band's sweep (flattened, facing,
  // flags, inset); the sweep only takes the segments flagged on.
  std::vector<RegionBorderPath> BorderPaths() const;
  // The terrain calls this after painting the region's ground in a tile
  // with the stencil test set to the painted pixels. Draws the tile's band
  // pieces; true when something was drawn.
  virtual bool DrawBorderInTile(RenderContext& context, int tileX, int tileZ);
  // Binds the border material and chooses the band's pass.
  void BindBorderMaterial(RenderContext& context);
  // Draws a tile's list of pieces in the pass in force; false for an empty
  // list (or without a registered maker).
  bool DrawTileMeshes(RenderContext& context, const std::vector<Mesh*>& list);
  // The terrain tiles the bounds cover (right and bottom exclusive).
  const ScreenRect& GetTileRect() const { return tileRect_; }
  const RegionTilePieces& GetTileBorderPieces() const { return tileBorderPieces_; }
  const std::vector<Mesh*>& GetBorderMeshes() const { return borderMeshes_; }
  // The outline curves as the band's builder took them (one point list per
  // curve, flat and inset); empty while no band is built.
  const std::vector<RegionBorderPath>& GetBorderOutlines() const { return borderOutlines_; }
  // The band must be built again at the next late step.
  bool IsBorderPending() const { return borderPending_; }

  // The class's default-property list, built on first use.
  static PropRecordList& ClassPropList();

 protected:
  // For types built on the region that keep their own bounds or height.
  void SetBounds(const BoundingBox& bounds) { bounds_ = bounds; }
  void SetTopologyHeight(float height) { topologyHeight_ = height; }
  void SetTopologyTaper(float taper) { topologyTaper_ = taper; }
  // The rebuild's plan fill of the outline: flattened to height 0 here;
  // types whose fill keeps the outline's heights build it unflattened.
  virtual void BuildFillMesh();
  void BuildPlanFill(bool flatten);

 private:
  // The photo edition's Draw.
  void DrawPhotoPlan(RenderContext* context);
  // The fill in the material at the opacity (nothing at 0 or without a
  // filled outline), then the border.
  void DrawPlanArea(RenderContext& context, const ObjectMaterial& material, float opacity);
  bool HasHeight() const;
  // The terrain tiles under the bounds (none without a terrain).
  void UpdateTileRect();
  void ApplyDefaults(const PropRecordList& defaults);
  // The region's own properties and keys (height, taper, edge effect,
  // border, priorities).
  static const PropTable<Region>& Props();
  void InvalidateTerrainUnder(const BoundingBox& box) const;

  std::unique_ptr<Shape> outline_;
  // The outline flattened in plan, without the ground: what the terrain cut
  // and the bounds in plan follow (see UpdateBounds).
  Polyline cutOutline_;
  Matrix4 planTextureMatrix_;
  BoundingBox bounds_;
  uint32_t updatePriority_ = kInitialUpdatePriority;
  uint32_t renderPriority_ = kInitialRenderPriority;
  ViewMaterial material_;
  std::vector<int16_t> heightMask_;
  int maskWidth_ = 0;
  int maskHeight_ = 0;
  float topologyHeight_ = 0.0f;
  float topologyTaper_ = 0.0f;
  int terrainUpdateCount_ = 0;
  int edgeEffect_ = kEdgeNone;
  bool addBorder_ = false;
  ViewMaterial borderMaterial_;
  float borderWidth_ = kDefaultBorderWidth;
  float borderInset_ = 0.0f;
  int editMode_ = kEditNothing;
  std::unique_ptr<PlanFill> planFill_;
  ScreenRect tileRect_;
  RegionTilePieces tileBorderPieces_;
  std::vector<Mesh*> borderMeshes_;
  std::vector<RegionBorderPath> borderOutlines_;
  bool borderPending_ = true;
  std::unique_ptr<PlanOutline> planOutline_;
};

using CreatorRegion = ListedClassCreator<Region>;

ControlCreator* GetCreatorRegion();
