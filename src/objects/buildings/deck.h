#pragma once
// The deck: a raised wooden deck laid out as a closed outline (the first
// curve is the outer edge, any others are holes). From the outline and a
// set of options called its style the deck builds a model: the decking
// surface, the framing (joists, beams, posts, footings), the fascia, the
// optional skirting with its corner trims, and railings along every
// outline edge whose railing flag (point parameter 0 of the edge's start
// point) is on.
//
// The model itself is made by the rendering layer, which the deck reaches
// through DeckBodyMaker (deckbody.h). Without a registered maker a deck
// keeps its outline, values and keys and draws nothing.
//
// Drawing, picking, accent merging and the materials-list lines live in
// deck_draw.cpp (the block marked "Drawing, picking, accents" below).
//
// All lengths are inches, y is up. Textures are held by name: the builders
// take the textures of those names from the texture cache.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/control.h"
#include "core/creator.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "core/viewmaterial.h"
#include "geometry/box.h"
#include "geometry/point.h"
#include "geometry/shape.h"

class AccessoryMaterials;
class DeckBodyMaker;
class PlanOutline;
class PersistStream;
template <class T>
class PropTable;

// A position on a deck's outer edge, stored by whatever hangs from the
// deck (deck stairs, curb ramps): the deck, the position, the id of the
// outline point that starts the curve segment it lies on and the relative
// position 0..1 along that segment.
struct DeckEdgePoint {
  ControlRef deck;
  Point3 pos;
  int32_t id = 0;
  float dist = 0.0f;

  // No deck, position, id and distance 0.
  void Clear();
  // "Index", "Magic", "ID", "Dist", "Pos".
  void Save(PersistStream& stream) const;
  // The same keys (defaults 0); the reference is mapped through the
  // stream's controls loaded so far.
  void Load(PersistStream& stream);
};

// Decks that are not given one take the style of this file.
inline constexpr const char* kDefaultDeckStyle = "data\\deck_fence\\deck_style\\Deck Style4.sty";

class Deck : public Object {
 public:
  static constexpr int kClassId = kClassDeck;
  static constexpr int32_t kVersion = 201;
  static constexpr int32_t kStyleVersion = 201;
  static constexpr uint32_t kDefaultUpdatePriority = 0x0E000000;
  // What FindEdgePoint returns when there is no surface outline.
  static constexpr float kNoEdgePoint = 9999999.0f;
  // The point parameter that holds the railing flag of the edge starting
  // at a point.
  static constexpr int kParamRailing = 0;

  // Part ids the deck's meshes carry.
  static constexpr int kPartDecking = 7;        // the boards material
  static constexpr int kPartDeckingMaterial = 8;  // drawn in the decking material
  static constexpr int kPartFrame = 6;          // frame with its own texture, footings
  static constexpr int kPartRailing = 20;
  static constexpr int kPartSkirting = 21;
  static constexpr int kPartFascia = 22;
  static constexpr int kPartSkirtingTrim = 9;   // plain colour
  static constexpr int kPartDeckingAlias = 24;  // like 7
  static constexpr int kPartDeckingMaterialAlias1 = 25;  // like 8
  static constexpr int kPartDeckingMaterialAlias2 = 26;  // like 8

  // Property ids (the panel's records and the add tool's options).
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropStyle = 4;
  static constexpr int kPropElevation = 5;
  static constexpr int kPropBoardDir = 6;
  static constexpr int kPropToggleRailing = 7;
  static constexpr int kPropSaveStyle = 8;
  static constexpr int kPropEditPoints = 9;
  static constexpr int kPropShapeOptions = 10;
  static constexpr int kPropCurveType = 11;
  static constexpr int kPropMaterialGroup = 12;
  static constexpr int kPropDeckingMaterial = 13;  // 13 and up
  static constexpr int kPropDeckingAngle = 15;     // removed from the panel
  static constexpr int kPropFramingGroup = 20;
  static constexpr int kPropDefaultFrame = 21;
  static constexpr int kPropFrameTexture = 22;
  static constexpr int kPropAddJoists = 23;
  static constexpr int kPropAddPostsBeams = 24;
  static constexpr int kPropAddFootings = 25;
  static constexpr int kPropHideDecking = 26;
  static constexpr int kPropRailPostsGroup = 27;
  static constexpr int kPropDefaultRailPosts = 28;
  static constexpr int kPropRailPostTexture = 29;
  static constexpr int kPropRailPostSize = 30;
  static constexpr int kPropRailPostSpacing = 31;
  static constexpr int kPropCapStyle = 32;
  static constexpr int kPropPostTrimStyle = 33;
  static constexpr int kPropRailPostPlacement = 34;  // 0 inside, 1 outside
  static constexpr int kPropTopRailGroup = 35;
  static constexpr int kPropDefaultTopRail = 36;
  static constexpr int kPropTopRailTexture = 37;
  static constexpr int kPropTopRailIndex = 38;
  static constexpr int kPropTopRailHeight = 39;
  static constexpr int kPropBottomRailGroup = 40;
  static constexpr int kPropDefaultBottomRail = 41;
  static constexpr int kPropBottomRailTexture = 42;
  static constexpr int kPropBottomRailIndex = 43;
  static constexpr int kPropAddSupportBlocks = 44;
  static constexpr int kPropBalustersGroup = 45;
  static constexpr int kPropDefaultBalusters = 46;
  static constexpr int kPropBalusterModel = 47;
  static constexpr int kPropBalusterWidth = 48;
  static constexpr int kPropBalusterSpacing = 49;
  static constexpr int kPropFasciaGroup = 51;
  static constexpr int kPropDefaultFascia = 52;
  static constexpr int kPropFasciaMaterial = 53;  // 53 to 59
  static constexpr int kPropFasciaHeight = 60;
  static constexpr int kPropSkirtingGroup = 61;
  static constexpr int kPropAddSkirting = 62;
  static constexpr int kPropSkirtingMaterial = 63;  // 63 to 69
  static constexpr int kPropAutoSkirtingHeight = 70;
  static constexpr int kPropSkirtingHeight = 71;
  static constexpr int kPropAddSkirtingTrim = 72;
  static constexpr int kPropSkirtingTrimColor = 73;
  static constexpr int kPropInfoGroup = 74;
  static constexpr int kPropArea = 75;
  static constexpr int kPropPerimeter = 76;

  // Fixed values of the Default* options.
  static constexpr float kDefaultFasciaHeight = 9.5f;
  static constexpr float kDefaultRailPostSize = 3.5f;
  static constexpr float kDefaultRailPostSpacing = 96.0f;
  static constexpr float kDefaultTopRailHeight = 36.0f;
  static constexpr float kDefaultBalusterWidth = 1.5f;
  static constexpr float kDefaultBalusterSpacing = 4.0f;
  static constexpr float kDefaultBalusterDepth = 1.5f;

  static constexpr const char* kWoodTexture = "data\\deck_fence\\wood8.jpg";
  static constexpr const char* kSkirtingTexture = "data\\accessory\\texture\\Lattice4.jpg";
  static constexpr const char* kDefaultBaluster = "data\\deck_fence\\baluster\\Metal5.qvm";
  static constexpr const char* kDeckingFolders =
      "#material,data\\deck_fence\\,data\\washes\\,data\\hatch\\";
  static constexpr const char* kSkirtingFolders =
      "#material,data\\deck_fence\\,data\\deck_fence\\board\\,data\\building\\wall\\";
  static constexpr const char* kTextureFolders = "#material,data\\deck_fence\\";
  static constexpr const char* kStyleFolder = "data\\deck_fence\\deck_style\\";
  static constexpr const char* kBalusterFolder = "data\\deck_fence\\baluster\\";
  // Under the custom-data folder.
  static constexpr const char* kCustomStyleSubfolder = "deck_fence\\deck_style\\Custom\\";
  static constexpr const char* kDefaultCapName = "Pyramid1";
  static constexpr const char* kDefaultTrimName = "Pyramid1";

  Deck(int id, uint32_t serial);
  ~Deck() override;
  Deck(const Deck&) = delete;
  Deck& operator=(const Deck&) = delete;

  int GetClassId() const override { return kClassId; }
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // Nothing while the walkthrough runs; otherwise the raised-surface mark
  // sets the rebuild flag and a set flag rebuilds.
  void Update() override;

  // ---- Drawing, picking, accents (deck_draw.cpp).

  // The model; in the plan view with the decking's own plan appearance only
  // the decking surface.
  void DrawOnTerrain(RenderContext& context, bool deferred) override;
  // The deck's materials by the part id of the mesh being drawn.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void MapPartMaterial(Mesh* mesh) override;
  // The outline (perspective view), the surface plane inside the outline
  // (plan views), else the model.
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void AddToRenderBatch(RenderBatch& batch) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  // The model's copy for the walkthrough, then the attached stairs'.
  void CollectResources(std::vector<Resource*>& list) override;
  // A change of an accent object over the deck (or one merged into it)
  // marks the decking to be gathered again.
  void OnNotify(Control* sender, int code, void* data, int size) override;
  void ClearTransientFlags() override;
  void RegatherAccents();
  // "Deck", "Deck Accent", "Deck Railing" and "Deck Skirting" lines.
  void AddToMaterialsList() override;

  // ---- Object.

  const ViewMaterial* GetViewMaterial() const override { return &decking_; }
  float GetDrapeOffset() const override { return drapeOffset_; }
  Model* GetModel() const override { return model_; }
  FillMesh* GetDraper() const override { return fill_; }
  BoundingBox GetBounds() const override { return bounds_; }
  uint32_t GetUpdatePriority() const override { return updatePriority_; }
  void SetUpdatePriority(uint32_t value) override { updatePriority_ = value; }
  // With index -1: every live stairs object attached to the deck is
  // appended to the list unless it is there already.
  void TransferAttached(std::vector<Object*>& targets, int index) override;
  int EndUpdate() override;
  void GetAssetName(QString& out) const override { out = GetDeckingTexture(); }
  // The centre of the bounds at the elevation.
  void GetAnchor(Point3& out) const override;
  // Vertical: the elevation follows the offset (snapping to 0 within 6);
  // otherwise the outline moves.
  void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool vertical,
            bool snap) override;
  Matrix4 GetMatrix() const override;
  void SetMatrix(const Matrix4& matrix) override;
  void SetElevation(float value) override { elevation_ = value; }
  Shape* GetShape() const override { return outline_.get(); }
  // The outline edits tell the attached stairs to find their place again.
  int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                          std::vector<uint8_t>* saved) override;
  void RestoreSubObject(const std::vector<uint8_t>& saved) override;
  void DeleteSubObjects(const std::vector<int32_t>& ids,
                        std::vector<std::vector<uint8_t>>* saved) override;
  void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved) override;
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) override;

  // ---- Properties.

  void GetProps(PropRecordList& list) override;
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  void SetPartMaterials(const MaterialOverrides& list) override;
  void GetPartMaterials(MaterialOverrides& out) const override;

  // ---- Creation and rebuilding.

  // One closed curve through the points, every edge railed, the style and
  // elevation of the add tool's options; then a full rebuild.
  void InitFromPoints(const std::vector<Point3>& points, const std::vector<int32_t>& kinds);
  // Rebuilds now: the surface outline, and unless the deck is updating the
  // model, bounds and fill.
  void Rebuild();
  bool NeedsRebuild() const { return rebuild_; }
  void SetNeedsRebuild() { rebuild_ = true; }
  // The deck panel's edit mode (0 none, 1 points, 2 railing); only the
  // panel writes it.
  int GetEditMode() const { return editMode_; }
  void SetEditMode(int mode) { editMode_ = mode; }

  // ---- Styles.

  // The style block: written and read in a fixed key order.
  void WriteStyle(PersistStream& stream) const;
  void ReadStyle(PersistStream& stream);
  // Reads the style file named by the style name; an error message and the
  // values unchanged when it does not open. False then.
  bool LoadStyleFile();
  // Asks for a path inside the custom style folder (the dialog registered
  // with SetDeckStyleSaveDialog) and writes the style there.
  void SaveStyle();
  // Writes the style block to the file; the path becomes the style name.
  // An error message and false when the file does not open.
  bool WriteStyleFile(const QString& path);
  // The custom-data folder's "deck_fence\deck_style\Custom\".
  static QString CustomStyleFolder();
  // The path lies in the folder (compared without regard to case over the
  // folder's length).
  static bool IsInStyleFolder(const QString& path, const QString& folder);

  // ---- Edge positions (deck stairs and the add tools).

  // The distance from the point to the nearest position on the outer edge
  // (snapped by the kinds when snapping is on and kinds is not 0); the
  // record, when given, is cleared and then filled; kNoEdgePoint without a
  // surface outline.
  float FindEdgePoint(const Point3& point, int snapKinds, DeckEdgePoint* record,
                      Point3* out) const;
  // Moves the record's position to its place on the current outline: by id
  // and relative position, or by its stored position when the id is gone.
  void UpdateEdgePoint(DeckEdgePoint& record) const;

  // ---- Attached stairs.

  // Appends the stairs unless attached; a rebuild follows unless either is
  // updating.
  void AddStairs(Object* stairs);
  // Removes the first reference to the stairs; a rebuild follows unless
  // either is updating. Nothing when it is not attached.
  void RemoveStairs(Object* stairs);
  const std::vector<ControlRef>& GetAttachedStairs() const { return stairs_; }
  bool HasStairs(const Object* stairs) const;
  // Every live attached stairs object forgets its outline point id, so that
  // it finds its place again by position.
  void NotifyStairsOfOutlineEdit();

  // ---- Baluster model.

  // Takes the model of the path (relative) for the balusters; a new path
  // drops the material overrides; a width of 0 becomes the model's.
  void SetBalusterModel(const QString& path);
  // The named file was reloaded: a deck using it takes it again.
  void ReloadBalusterModel(const QString& path);
  void ReloadModel(const QString& path) override { ReloadBalusterModel(path); }
  const QString& GetBalusterModelPath() const { return balusterPath_; }
  Model* GetBalusterModelOwn() const { return baluster_; }
  AccessoryMaterials* GetBalusterMaterials() const { return balusterMaterials_.get(); }

  // ---- Effective values (the Default* options applied).

  float GetFasciaHeight() const;
  QString GetFasciaTexture() const;
  QString GetFrameTexture() const;
  float GetRailPostSize() const;
  float GetRailPostSpacing() const;
  bool GetRailPostInside() const;
  QString GetRailPostTexture() const;
  bool IsRailingFlush() const;
  float GetTopRailHeight() const;
  int GetTopRailIndex() const;
  QString GetTopRailTexture() const;
  int GetBottomRailIndex() const;
  QString GetBottomRailTexture() const;
  bool GetSupportBlocks() const;
  float GetBalusterWidth() const;
  float GetBalusterSpacing() const;
  // Null with default balusters.
  Model* GetBalusterModel() const;
  float GetBalusterDepth() const;
  QString GetDeckingTexture() const { return decking_.GetMainMaterial().GetTextureName(); }
  QString GetSkirtingTexture() const { return skirting_.GetTextureName(); }
  // The cap index the railing uses: the default cap with default posts.
  int GetEffectiveCapIndex() const;
  // The trim index the railing uses, 0 for none.
  int GetEffectiveTrimIndex() const;

  // ---- Stored values.

  const QString& GetStyleName() const { return styleName_; }
  void SetStyleName(const QString& name) { styleName_ = name; }
  float GetElevation() const { return elevation_; }
  float GetBoardDir() const { return boardDir_; }
  float GetSurfaceHeight() const { return surfaceHeight_; }
  float GetSurfaceHeightAbove() const { return surfaceAbove_; }
  // The materials-list totals: the deck's own railing and skirting from its
  // last build and those of its attached stairs from theirs, so that either
  // rebuilding alone counts each piece once.
  float GetRailingLength() const;
  float GetSkirtingArea() const;
  float GetOwnRailingLength() const { return railingLength_; }
  float GetOwnSkirtingArea() const { return skirtingArea_; }
  bool GetAddPostsBeams() const { return addPostsBeams_; }
  bool GetHideDecking() const { return hideDecking_; }
  bool GetAddJoists() const { return addJoists_; }
  bool GetAddFootings() const { return addFootings_; }
  bool GetDefaultRailPosts() const { return defaultRailPosts_; }
  float GetOwnRailPostSize() const { return railPostSize_; }
  float GetOwnRailPostSpacing() const { return railPostSpacing_; }
  bool GetOwnRailPostInside() const { return railPostInside_; }
  const QString& GetOwnRailPostTexture() const { return railPostTexture_; }
  int GetCapIndex() const { return capIndex_; }
  int GetPostTrimIndex() const { return postTrimIndex_; }
  bool GetDefaultTopRail() const { return defaultTopRail_; }
  const QString& GetOwnTopRailTexture() const { return topRailTexture_; }
  int GetOwnTopRailIndex() const { return topRailIndex_; }
  float GetOwnTopRailHeight() const { return topRailHeight_; }
  bool GetDefaultBottomRail() const { return defaultBottomRail_; }
  const QString& GetOwnBottomRailTexture() const { return bottomRailTexture_; }
  int GetOwnBottomRailIndex() const { return bottomRailIndex_; }
  bool GetAddSupportBlocks() const { return addSupportBlocks_; }
  bool GetDefaultBalusters() const { return defaultBalusters_; }
  float GetOwnBalusterWidth() const { return balusterWidth_; }
  float GetOwnBalusterSpacing() const { return balusterSpacing_; }
  bool GetDefaultFascia() const { return defaultFascia_; }
  float GetOwnFasciaHeight() const { return fasciaHeight_; }
  bool GetAddSkirting() const { return addSkirting_; }
  bool GetAutoSkirtingHeight() const { return autoSkirtingHeight_; }
  float GetSkirtingHeight() const { return skirtingHeight_; }
  uint32_t GetSkirtingTrimColor() const { return skirtingTrimColor_; }
  bool GetAddSkirtingTrim() const { return addSkirtingTrim_; }
  bool GetDefaultFrame() const { return defaultFrame_; }
  const QString& GetOwnFrameTexture() const { return frameTexture_; }
  int GetStyleVersion() const { return styleVersion_; }

  ViewMaterial& GetDeckingMaterial() { return decking_; }
  const ViewMaterial& GetDeckingMaterial() const { return decking_; }
  ObjectMaterial& GetBoardsMaterial() { return boards_; }
  const ObjectMaterial& GetBoardsMaterial() const { return boards_; }
  const ViewMaterial& GetBoardsViewMaterial() const { return boardsView_; }
  ObjectMaterial& GetFasciaMaterial() { return fascia_; }
  const ObjectMaterial& GetFasciaMaterial() const { return fascia_; }
  ObjectMaterial& GetSkirtingMaterial() { return skirting_; }
  const ObjectMaterial& GetSkirtingMaterial() const { return skirting_; }

  // The first curve at the surface height; each point's record names the
  // outline point it comes from (tag) and its parameter along that
  // point's segment (t, 0 at the outline points).
  const Polyline& GetSurfaceOutline() const { return surfaceOutline_; }
  // The name the model is registered under, "Deck<n>".
  QString GetModelName() const;

  // What the model build hands back: the heights and the deck's own totals
  // of the materials list. The surface outline moves to the new surface height.
  void SetBuildResults(float surfaceAbove, float railingLength, float skirtingArea);
  // The model's parts, looked up after each build (opaque to the deck).
  void* GetTopPart() const { return topPart_; }
  void* GetBodyPart() const { return bodyPart_; }
  void* GetFramePart() const { return framePart_; }

  // Accents whose meshes are merged into the decking surface.
  std::vector<ControlRef>& AccentContributors() { return accentContributors_; }
  bool GetAccentFlag() const { return accentFlag_; }
  void SetAccentFlag(bool on) { accentFlag_ = on; }
  PlanOutline* GetAccentOutline() const { return accentOutline_.get(); }
  void SetAccentOutline(std::unique_ptr<PlanOutline> outline);

  // The add tool's options (built once).
  static PropRecordList& ClassPropList();
  // The deck's own values.
  static const PropTable<Deck>& Props();

 private:
  void InitOutlineOptions();
  // Every outline point's railing flag on.
  void SetAllRailingFlags();
  // The style and elevation of the add tool's options.
  void ApplyCreationDefaults();
  void LoadLegacy(PersistStream& stream, int32_t version);
  // A float key; a value that is not finite (a damaged file) gives the
  // default.
  static void ReadFloatKey(PersistStream& stream, const char* key, float& value, float def);
  void RefreshBoardsTexture();
  void BuildSurfaceOutline();
  // Takes the model from the registered maker when it came from none or
  // from one no longer registered; false without a maker.
  bool SyncBodyMaker();
  void ReleaseBody();
  void ReleaseBaluster();
  // Live attached stairs objects.
  std::vector<Object*> LiveStairs() const;

  QString styleName_;
  uint32_t modelNumber_ = 0;
  Model* model_ = nullptr;
  FillMesh* fill_ = nullptr;
  DeckBodyMaker* bodyMaker_ = nullptr;
  QString balusterPath_;
  Model* baluster_ = nullptr;
  DeckBodyMaker* balusterMaker_ = nullptr;
  std::unique_ptr<AccessoryMaterials> balusterMaterials_;
  std::unique_ptr<Shape> outline_;
  ViewMaterial decking_;
  ObjectMaterial boards_;
  // The boards' plan appearance (photo edition): the boards variant of the
  // decking's plan texture, always a custom view. Not published, not saved.
  ViewMaterial boardsView_;
  float elevation_ = 0.0f;
  float boardDir_ = 0.0f;
  // The top of the decking above the elevation, from the last full build;
  // the outline lines follow it while the deck is being edited.
  float surfaceAbove_ = 0.0f;
  float surfaceHeight_ = 0.0f;
  std::vector<ControlRef> stairs_;
  bool rebuild_ = true;
  int editMode_ = 0;
  float railingLength_ = 0.0f;
  float skirtingArea_ = 0.0f;
  bool addPostsBeams_ = true;
  bool hideDecking_ = false;
  float drapeOffset_ = 1.0f;
  Polyline surfaceOutline_;
  BoundingBox bounds_;
  bool addJoists_ = true;
  bool addFootings_ = true;
  bool defaultRailPosts_ = true;
  QString railPostTexture_;
  float railPostSize_ = 3.5f;
  int32_t capIndex_ = 0;
  int32_t postTrimIndex_ = 0;
  bool railPostInside_ = false;
  float railPostSpacing_ = 96.0f;
  bool defaultTopRail_ = true;
  QString topRailTexture_;
  int32_t topRailIndex_ = 0;
  float topRailHeight_ = 36.0f;
  bool defaultBottomRail_ = true;
  QString bottomRailTexture_;
  int32_t bottomRailIndex_ = 0;
  bool addSupportBlocks_ = true;
  bool defaultBalusters_ = true;
  float balusterWidth_ = 1.5f;
  float balusterSpacing_ = 4.0f;
  bool defaultFascia_ = true;
  ObjectMaterial fascia_;
  float fasciaHeight_ = 9.5f;
  bool addSkirting_ = false;
  bool autoSkirtingHeight_ = true;
  ObjectMaterial skirting_;
  float skirtingHeight_ = 36.0f;
  uint32_t skirtingTrimColor_ = 0xFFFFFFFFu;
  bool addSkirtingTrim_ = true;
  bool defaultFrame_ = true;
  QString frameTexture_;
  int32_t styleVersion_ = kStyleVersion;
  std::vector<ControlRef> accentContributors_;
  bool accentFlag_ = false;
  std::unique_ptr<PlanOutline> accentOutline_;
  void* topPart_ = nullptr;
  void* bodyPart_ = nullptr;
  void* framePart_ = nullptr;
  uint32_t updatePriority_ = kDefaultUpdatePriority;
};

// The boards variant of a texture name: "<folder>board\<title>_boards<ext>"
// with the name's option suffix, when the file manager finds that file;
// otherwise the name itself. No name gives the blank texture's name.
QString GetBoardsTexture(const QString& texture);
// The blank texture's name (what a surface without a texture shows).
inline constexpr const char* kBlankTextureName = "blank";

// The dialog that asks where to save a deck style: given the start folder,
// it returns the chosen path, or an empty one when cancelled. The interface
// registers it; without one nothing is saved.
using DeckStyleSaveDialog = std::function<QString(const QString& startFolder)>;
DeckStyleSaveDialog SetDeckStyleSaveDialog(DeckStyleSaveDialog dialog);

// What a deck does to each attached stairs object after an edit of its
// outline: the stairs forget their outline point id and find their place
// again by position. The deck stairs register it; returns the previous one.
using DeckStairsOutlineHook = void (*)(Object& stairs);
DeckStairsOutlineHook SetDeckStairsOutlineHook(DeckStairsOutlineHook hook);

using CreatorDeck = ListedClassCreator<Deck>;

ControlCreator* GetCreatorDeck();
