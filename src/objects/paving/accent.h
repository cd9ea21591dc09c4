#pragma once
// Accents: areas filled with a material, laid on the ground or on a paved
// surface (a patio, a deck, a pool or its decking). AccentObject holds what
// both kinds share: the outline, the material, the optional coloured border
// band, the search for the surface the accent rests on, draping on the
// terrain, the hand-over of its pieces to a support, picking, plan drawing,
// keys and properties. AccentShape fills a closed outline (the first curve
// the outer boundary, the others holes); AccentStrip lays a band of a given
// width along a drawn path.
//
// An accent never carries a height field of its own. Either a support takes
// it (the support cuts the accent's polygons into its own top surface and
// draws them; the accent draws nothing itself), or, in the late step of a
// frame when no support took it, it drapes its polygons on the terrain and
// the terrain draws it among its draped accents in render-priority order.
//
// The surface is kept here as plain polygons with a part id (fill or
// border) and a colour; meshes, materials and drawing belong to the
// rendering layer, which this class reaches through AccentBodyMaker
// (accentbody.h). Without a registered maker an accent keeps its loops,
// polygons, keys and values and draws nothing.
//
// All lengths are inches, y is up.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/viewmaterial.h"
#include "geometry/accenttrims.h"
#include "geometry/box.h"
#include "geometry/drape.h"
#include "geometry/planoutline.h"
#include "geometry/point.h"
#include "geometry/shape.h"

class MeshBuilder;
template <class T>
class PropTable;
class PropRecordList;

// One piece of an accent's surface: triangles (or, once draped or clipped,
// convex pieces) of one part.
struct AccentSurface {
  // Part ids: the fill takes the accent's material, the border band its
  // plain border colour.
  static constexpr int kFillPart = 30;
  static constexpr int kBorderPart = 39;

  int part = kFillPart;
  // ARGB; white for the fill, the border colour for the border.
  uint32_t colour = 0xFFFFFFFFu;
  // World positions, normals and texture coordinates (the fill's through
  // the accent's texture matrix).
  VertexPolygonList polygons;
};
using AccentSurfaceList = std::vector<AccentSurface>;

// The triangles a mesh builder holds, each as a three-vertex polygon.
VertexPolygonList BuilderTriangles(const MeshBuilder& builder);

// The top surface of a support, as an accent's pieces are laid on it.
class AccentSupportSurface {
 public:
  virtual ~AccentSupportSurface();
  // The height and normal of the surface under the point's plan position
  // (a vertical pick from 1800 above to 1800 below the point); false when
  // nothing is there.
  virtual bool HeightAt(const Point3& point, float& height, Point3& normal) const = 0;
};

class AccentObject : public Object {
 public:
  static constexpr int kClassId = kClassAccentObject;

  // The update priority comes after every support's (pool decking, pool,
  // patio, deck), so that in a frame's late step the supports have taken
  // their accents before an accent looks for the terrain.
  static constexpr uint32_t kUpdatePriority = 0x16000000u;
  static constexpr uint32_t kRenderPriorityGroup = 0x04000000u;
  static constexpr uint32_t kInitialRenderPriority = 0x047FFFFFu;
  // Flags set and cleared at construction.
  static constexpr uint32_t kFlagsSet = 0x100002u;
  static constexpr uint32_t kFlagsCleared = 0x40004u;

  // Texture and picker of the material.
  static constexpr const char* kDefaultTexture = "data\\region\\paver140.jpg";
  static constexpr const char* kTextureFolders =
      "#material,data\\region\\,data\\retwall\\,data\\deck_fence\\board\\,data\\washes\\,"
      "data\\hatch\\";
  static constexpr const char* kMaterialCategory = "Accent Materials";
  static constexpr uint32_t kMaterialOptions = 200;

  // The repeat of the texture before the material's own size applies.
  static constexpr float kTextureTile = 36.0f;

  // Property ids (the panels' records and the add tools' options).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropMaterialGroup = 3;
  static constexpr int kPropMaterial = 4;  // 4 to 10: the material's records
  static constexpr int kPropOptionsGroup = 11;
  static constexpr int kPropMaxElev = 12;
  static constexpr int kPropAddBorder = 13;
  static constexpr int kPropBorderWidth = 14;
  static constexpr int kPropBorderColor = 15;
  static constexpr int kPropEditPoints = 16;
  static constexpr int kPropShapeOptions = 17;
  static constexpr int kPropCurveType = 18;
  static constexpr int kPropInfoGroup = 19;
  static constexpr int kPropArea = 20;
  static constexpr int kPropPerimeter = 21;
  // The title of the subclasses' lists.
  static constexpr int kPropKindTitle = 22;

  // Defaults.
  static constexpr float kDefaultMaxElev = 600.0f;
  static constexpr uint32_t kDefaultBorderColor = 0xFF000000u;
  static constexpr float kDefaultBorderWidth = 0.5f;

  // The colour of the plan outline of an outline that crosses itself.
  static constexpr uint32_t kCrossingColour = 0xFFFF0000u;
  // The help bar's message while such an outline is edited (owned by the
  // accent class id).
  static constexpr const char* kCrossingErrorText = "Error: Shape cannot cross itself";

  AccentObject(int id, uint32_t serial);
  ~AccentObject() override;

  // ---- Control and Object.

  int GetClassId() const override { return kClassId; }
  // Rebuilds when the surface changed under the accent.
  void Update() override;
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;

  // The fill takes the accent's material, the border its colour.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;

  // The late step of a frame: when no support took the accent, it drapes
  // itself on the terrain.
  void ClearTransientFlags() override;
  // The surface in the plan view, while draped.
  void DrawModel(RenderContext& context) override;
  // The terrain's drawing of a draped accent (the terrain sets the
  // stencil), and the plan fill.
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  // Every loop, red when the outline crosses itself.
  void DrawPlanOutline(RenderContext& context) override;
  bool CanDeferDraw() const override { return false; }
  const ViewMaterial* GetViewMaterial() const override { return &material_; }
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  uint32_t GetUpdatePriority() const override { return kUpdatePriority; }
  uint32_t GetRenderPriority() const override { return renderPriority_; }
  // Stores the priority and rebuilds.
  void SetRenderPriority(uint32_t value) override;
  BoundingBox GetBounds() const override { return bounds_; }
  void AddToIndex() override;
  void RemoveFromIndex() override;
  void OnVisibilityChanged(bool wasHidden) override;
  // While draped, the surface takes the terrain's light map (and lets go
  // of it); otherwise nothing.
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override;
  void UpdateIndex() override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  Shape* GetShape() const override { return outline_.get(); }
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // One "Accent" line while draped; a carried accent is listed by its
  // support.
  void AddToMaterialsList() override;

  // ---- The support side.

  // Whether the accent may rest on a support whose top box this is: not
  // when MaxElev lies below the box's top less 0.01; otherwise whether the
  // bounds, grown by 1 down and up, meet the box (touching counts).
  virtual bool CanRestOn(const BoundingBox& box) const;
  // Gives a support the accent's pieces lying on it. `supportSets` are the
  // support's top polygons; `solids` the support's plan outlines: only what
  // lies inside one of them is kept. The pieces take the support surface's
  // height (when `surface` is given) or `height`; with both cell sizes above
  // 0 they are first split along that grid from the origin. Unless the
  // outline crosses itself, the area the accent covers is cut out of the
  // support's sets. The accent's pieces are appended to `supportSets` with
  // this accent as their accent. True when any piece was appended.
  virtual bool ClipToSupport(SurfacePolygonSetList& supportSets,
                             const std::vector<const PlanOutline*>& solids, float height,
                             const AccentSupportSurface* surface, float cellX, float cellZ);
  // Adds the support's reference unless it is listed already.
  virtual void AddSupport(const Control* support);
  virtual bool IsStrip() const { return false; }
  // Builds the loops and the surface (and, outside an update, draping
  // state and supports are reset).
  virtual void BuildMesh() = 0;
  // The width of the border band.
  virtual float GetBorderInset() const = 0;
  // Bounds of the outline and every loop, the bottom lowered by 2.
  virtual void UpdateBounds();

  // ---- Own operations.

  // One more than the largest render priority of the scene's objects in the
  // accents' block, so that a new accent draws over the older ones.
  void AssignRenderPriority();
  // The height of the surface the accent rests on: the highest support hit
  // under any outline point, else the lower of MaxElev and the highest
  // ground hit. Surfaces whose top lies above MaxElev, and objects being
  // edited, are passed over. When nothing at all is hit the accent lies at
  // level 0 (or MaxElev when that is lower).
  float FindElevation();
  // The outer loop's area less the holes' (0 when not positive or without
  // loops); `perimeter` receives the length of all loops.
  float GetArea(float* perimeter = nullptr) const;
  // Splits the surface into the fill and the border band along every loop.
  void BuildBorder();
  // One solid per loop (the first the outer one), built on first use.
  const std::vector<PlanOutline>& GetPlanOutlines();
  // Lets the drape happen now (the late step's work when no support took
  // the accent). True when the accent is draped afterwards.
  bool DrapeOnTerrain();

  // ---- Values.

  ViewMaterial& GetMaterial() { return material_; }
  const ViewMaterial& GetMaterial() const { return material_; }
  float GetMaxElev() const { return maxElev_; }
  void SetMaxElev(float value) { maxElev_ = value; }
  bool GetAddBorder() const { return addBorder_; }
  void SetAddBorder(bool on) { addBorder_ = on; }
  uint32_t GetBorderColor() const { return borderColor_; }
  void SetBorderColor(uint32_t argb) { borderColor_ = argb; }
  float GetBorderWidth() const { return borderWidth_; }
  void SetBorderWidth(float value) { borderWidth_ = value; }
  bool IsDraped() const { return draped_; }
  bool CrossesItself() const { return crossesItself_; }
  // Whether the draped surface draws with the terrain's light map.
  bool IsTerrainLit() const { return terrainLit_; }
  // Whether this accent has the crossing message up on the help bar.
  bool ShowsCrossingError() const { return showsCrossingError_; }
  float GetElevation() const { return elevation_; }
  // The evaluated boundary loops: the outer one first, then the holes.
  const std::vector<Polyline>& GetLoops() const { return loops_; }
  const AccentSurfaceList& GetSurfaces() const { return surfaces_; }
  const std::vector<ControlRef>& GetSupports() const { return supports_; }
  // Counts every new surface, so that drawing knows when its meshes are
  // stale.
  uint32_t GetSurfaceStamp() const { return surfaceStamp_; }
  // The plan texture matrix of the fill (world position to texture
  // coordinates, 36-inch repeat from the texture origin).
  const Matrix4& GetTextureMatrix() const { return textureMatrix_; }

  // The notification code with which accents announce a change.
  static int ChangeCode();

  // The class's default-property list (the base records every accent
  // list starts from).
  static PropRecordList& BasePropList();

 protected:
  // The outline evaluated at height 0, the elevation found, and the outline
  // evaluated again at that elevation.
  void EvaluateOutline();
  // Outside an update: plan outlines and surface dropped, supports emptied,
  // not draped. False while the object is updating.
  bool ResetForBuild();
  // The surface replaced (a new stamp).
  void SetSurfaces(AccentSurfaceList surfaces);
  void SetLoops(std::vector<Polyline> loops) { loops_ = std::move(loops); }
  void SetCrossesItself(bool on) { crossesItself_ = on; }
  void SetTextureMatrix(const Matrix4& matrix) { textureMatrix_ = matrix; }
  // Drops the plan outlines and the surface, empties the supports; not
  // draped.
  void DropSurface();
  // Ends a build: bounds and index.
  void FinishBuild();
  // Lets the scene's listeners know (terrain and supports).
  void AnnounceChange();
  // Puts the crossing message up on the help bar, or takes back the one
  // this accent put up.
  void ShowCrossingError(bool show);
  // Takes the texture and the border values from a default list.
  void TakeDefaults(const PropRecordList& defaults, bool withMaxElev);
  // Appends AccentObject's records; a subclass adds its own records after
  // the record with the given id through InsertRecords.
  void AddBaseRecords(PropRecordList& list);
  virtual void InsertRecords(int afterId, PropRecordList& list) {}
  // The base keys (written after a subclass's own).
  void SaveBase(PersistStream& stream);
  void LoadBase(PersistStream& stream);

  std::unique_ptr<Shape> outline_;

 private:
  static const PropTable<AccentObject>& Props();

  ViewMaterial material_;
  uint32_t renderPriority_ = kInitialRenderPriority;
  float maxElev_ = kDefaultMaxElev;
  bool addBorder_ = false;
  uint32_t borderColor_ = kDefaultBorderColor;
  float borderWidth_ = kDefaultBorderWidth;
  AccentSurfaceList surfaces_;
  std::vector<Polyline> loops_;
  std::vector<PlanOutline> planOutlines_;
  bool planOutlinesBuilt_ = false;
  std::vector<ControlRef> supports_;
  BoundingBox bounds_;
  bool draped_ = false;
  bool crossesItself_ = false;
  bool showsCrossingError_ = false;
  bool terrainLit_ = false;
  float elevation_ = 0.0f;
  Matrix4 textureMatrix_;
  uint32_t surfaceStamp_ = 0;
};

class AccentShape : public AccentObject {
 public:
  static constexpr int kClassId = kClassAccentShape;
  static constexpr const char* kDefaultShapeTexture = "data\\region\\paver137.jpg";

  AccentShape(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  // One closed curve through the points (point kinds per point), the
  // class's defaults taken (texture, MaxElev, border), a new render
  // priority, then a build.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  void GetProps(PropRecordList& list) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void BuildMesh() override;
  float GetBorderInset() const override { return GetBorderWidth(); }

  static PropRecordList& ClassPropList();
};

class AccentStrip : public AccentObject {
 public:
  static constexpr int kClassId = kClassAccentStrip;

  // Point parameter 0 of the path: how the band turns at the point.
  static constexpr int kParamCorner = 0;
  enum CornerKind : int { kCornerMiter = 1, kCornerSquareLeft = 2, kCornerSquareRight = 3 };

  // Property ids of the strip.
  static constexpr int kPropWidth = 23;
  static constexpr int kPropClosed = 24;
  static constexpr int kPropSwitchSides = 25;
  static constexpr int kPropFollowContour = 26;
  static constexpr int kPropLength = 27;
  static constexpr int kPropCornerType = 28;

  static constexpr float kDefaultWidth = 10.0f;
  // The border never covers more than this share of the band.
  static constexpr float kMaxBorderShare = 0.49f;

  AccentStrip(int id, uint32_t serial);

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // One curve through the points (point kinds per point), closed as given,
  // every corner mitred, the class's defaults taken (texture, border,
  // width, side, orientation), a new render priority, then a build.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds,
                      bool closed);
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;
  // An open strip keeps its band on the same side of the mirrored path.
  void BakeTransform(const Matrix4& matrix) override;
  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  bool IsStrip() const override { return true; }
  void InsertRecords(int afterId, PropRecordList& list) override;
  void BuildMesh() override;
  // The smaller of BorderWidth and 0.49 x Width.
  float GetBorderInset() const override;

  float GetWidth() const { return width_; }
  void SetWidth(float value) { width_ = value; }
  bool GetSwitchSides() const { return switchSides_; }
  void SetSwitchSides(bool on) { switchSides_ = on; }
  bool GetFollowContour() const { return followContour_; }
  void SetFollowContour(bool on) { followContour_ = on; }
  bool IsClosed() const;

  static PropRecordList& ClassPropList();

 private:
  static const PropTable<AccentStrip>& Props();

  float width_ = kDefaultWidth;
  bool switchSides_ = false;
  bool followContour_ = true;
};

class CreatorAccentObject final : public AbstractClassCreator<kClassAccentObject> {
 public:
  void BuildPropList() override;
};
using CreatorAccentShape = ListedClassCreator<AccentShape>;
using CreatorAccentStrip = ListedClassCreator<AccentStrip>;

ControlCreator* GetCreatorAccentObject();
ControlCreator* GetCreatorAccentShape();
ControlCreator* GetCreatorAccentStrip();
