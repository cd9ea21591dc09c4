#pragma once
// Deck stairs: a flight of steps hung off the edge of a deck.
//
// The stairs own no outline. Their place is a position on the deck's outer
// edge (DeckEdgePoint) and their width is measured along that edge, so a
// flight bends round the deck's corners, and one wider than the deck's
// perimeter runs round the whole deck. The object keeps the user's settings
// (width, maximum rise, tread run, height, railings, materials), stays
// attached to its deck when either of them changes, draws the front edge
// of every tread in the plan and has its model built by the rendering layer
// (DeckStairsBodyMaker, deckstairsbody.h). The deck keeps the list of its
// stairs, cuts its railing where they stand and counts their railing and
// skirting with its own.
//
// Stairs whose deck is gone are invalid and are dropped after loading.
// All lengths are inches, y is up.

#include <QString>
#include <cstdint>
#include <vector>

#include "core/creator.h"
#include "core/object.h"
#include "core/objectmaterial.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "objects/buildings/deck.h"

class DeckStairsBodyMaker;
template <class T>
class PropTable;
class SceneObjectIterator;

class DeckStairs : public Object {
 public:
  static constexpr int kClassId = kClassDeckStairs;
  static constexpr int32_t kVersion = 201;
  static constexpr uint32_t kPriority = 0x0F000000;
  // Shadows both ways and a walkable surface.
  static constexpr uint32_t kOwnFlags = 0x1006;

  // Part ids of the stairs' meshes.
  static constexpr int kPartDecking = 8;
  static constexpr int kPartTread = 24;
  static constexpr int kPartRiser = 25;
  static constexpr int kPartStringer = 26;

  // Property ids.
  static constexpr int kPropTitle = 2;
  static constexpr int kPropOptionsGroup = 3;
  static constexpr int kPropWidth = 4;
  static constexpr int kPropRise = 5;
  static constexpr int kPropRun = 6;
  static constexpr int kPropAutoHeight = 7;
  static constexpr int kPropHeight = 8;
  static constexpr int kPropLeftRailing = 9;
  static constexpr int kPropRightRailing = 10;
  static constexpr int kPropAddSkirting = 11;
  static constexpr int kPropRoundNosing = 12;
  static constexpr int kPropTreadGroup = 13;
  static constexpr int kPropTreadUseDeck = 14;
  static constexpr int kPropTreadMaterial = 15;  // 15 to 21
  static constexpr int kPropHideGapLines = 22;
  static constexpr int kPropRiserGroup = 23;
  static constexpr int kPropRiserUseDeck = 24;
  static constexpr int kPropRiserMaterial = 25;  // 25 to 31
  static constexpr int kPropStringerGroup = 32;
  static constexpr int kPropStringerUseDeck = 33;
  static constexpr int kPropStringerMaterial = 34;  // 34 to 40

  // The largest rise, run and height the panel takes. Values read from a
  // file are held to them too, so that a damaged design cannot ask for a
  // flight (and railing) of unbounded size.
  static constexpr float kMaxRise = 36.0f;
  static constexpr float kMaxRun = 36.0f;
  static constexpr float kMaxHeight = 600.0f;

  static constexpr const char* kWoodTexture = "data\\deck_fence\\wood8.jpg";
  static constexpr const char* kMaterialFolders =
      "#material,data\\deck_fence\\,data\\washes\\,data\\hatch\\";
  // The records of the three materials the panel hides (offsets,
  // shininess, bump).
  static constexpr uint32_t kMaterialHideFlags = 7;

  // Colours of the plan lines: the covered edge while placing, the step
  // lines.
  static constexpr uint32_t kPlacingColour = 0xFF641E1Eu;
  static constexpr uint32_t kStepLineColour = 0xFF404040u;
  static constexpr float kPlacingLineWidth = 6.0f;

  // Not attached, sizes 0 until the defaults are applied; the materials
  // take wood8.jpg; the use-deck flags and round nosing on.
  DeckStairs(int id, uint32_t serial);
  // Leaves the deck's list and lets the model go.
  ~DeckStairs() override;
  DeckStairs(const DeckStairs&) = delete;
  DeckStairs& operator=(const DeckStairs&) = delete;

  int GetClassId() const override { return kClassId; }
  // The Object keys, "Version" (201), "Width", "Rise", "Run", "AutoHeight",
  // "Height", "LeftRailing", "RightRailing", the edge position, the three
  // use-deck flags, "HideGapLines", the three materials, "AddSkirting",
  // "RoundNosing". Older versions are read as they were written.
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  // A deck stored after its stairs is found once the whole block was read.
  void RemapRefs(PersistStream& stream) override;
  // A deck that changed and was filed again (its mark on what stands in its
  // cells) rebuilds the stairs; the deck is not asked to rebuild again.
  void Update() override;

  // ---- Drawing and picking.

  // The step lines in the plan views (and the covered edge while placing),
  // then the model.
  void Draw(RenderContext* context) override;
  // The model; in the plan with the deck's own plan appearance and visible
  // boards, without the frame.
  void DrawModel(RenderContext& context) override;
  // The id pass, with the same rule for the frame.
  void DrawIds(IdBuffer& buffer) override;
  // The plan lines queued by Draw.
  void DrawFootprint(RenderContext& context) override;
  Model* GetModel() const override { return model_; }
  float GetDrapeOffset() const override;
  void AddToRenderBatch(RenderBatch& batch) override;
  void HitTest(PickContext& context) override;
  bool GetScreenRect(ScreenRect& out, int flag) override;
  void AddToLightmap(LMapMgr& builder) override;
  void ClearLightmaps() override;
  void CollectResources(std::vector<Resource*>& list) override;
  // "Deck Stairs" in "Building" with the tread texture: one line of the
  // tread count in steps.
  void AddToMaterialsList() override;

  // ---- Object.

  uint32_t GetUpdatePriority() const override { return kPriority; }
  uint32_t GetRenderPriority() const override { return kPriority; }
  BoundingBox GetBounds() const override { return bounds_; }
  // Registers with the deck again and rebuilds.
  void AddToIndex() override;
  // Leaves the deck's list; the edge position is kept for a return.
  void RemoveFromIndex() override;
  // Attaches to the nearest edge position of the candidates (every deck of
  // the scene for none) whose distance plus 0.01 x the deck's elevation is
  // lowest and below the maximum distance.
  void AttachTo(const Point3& point, int snapMode, float maxDistance,
                const std::vector<Object*>* candidates) override;
  void Detach() override;
  Point3 GetAttachPoint() const override { return edge_.pos; }
  bool IsValid() const override { return IsAttached(); }
  Object* GetHost() const override;
  void GetCenter(Point3& out) const override { out = edge_.pos; }
  PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const override;
  int EndUpdate() override;
  Matrix4 GetMatrix() const override { return placement_; }
  // The edge point follows the matrix's translation; while updating the
  // model only moves with it. Then the stairs take the nearest position on
  // their deck.
  void SetMatrix(const Matrix4& matrix) override;
  // The nearest edge position of the deck.
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  // Mirroring swaps the railings.
  void BakeTransform(const Matrix4& matrix) override;
  // Swaps the railings and turns the position along the segment round.
  void Flip() override;

  // ---- Part materials.

  // Part 8 always from the deck; 24, 25, 26 from the deck while the
  // matching use-deck flag is on (or, in the plan, while the deck shows a
  // plan texture of its own), else the stairs' own material.
  void BindPartMaterial(ShaderState* state, const RenderMaterial* material) override;
  void MapPartMaterial(Mesh* mesh) override;

  // ---- Properties.

  void GetProps(PropRecordList& list) override;
  // An accepted value rebuilds; unknown ids change nothing.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override;
  void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const override;
  // The creation defaults of the list into the values and materials; no
  // rebuild.
  void ApplyDefaults(const PropRecordList& defaults);
  // The add tool's options (built once).
  static PropRecordList& ClassPropList();
  // The stairs' own values.
  static const PropTable<DeckStairs>& Props();
  // A material of the stairs as a new object has it: wood8.jpg, the deck
  // folders, the label, category "Decking".
  static void InitMaterial(ObjectMaterial& material, int baseId, const QString& label);

  // ---- Attachment and rebuilding.

  // Takes the position when its deck is a live deck: registers with it and
  // rebuilds (or only re-files when it is the same place on the same
  // deck). A record without a live deck changes nothing.
  void SetAttachment(const DeckEdgePoint& record);
  // The point at y 0, the placement at it, and (unless the deck is being
  // edited) the nearest position on the deck.
  void Reattach();
  // The deck calls it after an edit of its outline points: the position is
  // found again from the stored point on the next rebuild.
  void ClearEdgePointId() { edge_.id = -1; }
  // Rebuilds from the deck: the covered edge and, unless updating, the
  // model; then the deck rebuilds its railing round the new opening.
  // Nothing without a deck.
  void Rebuild();
  // The same after the deck itself was rebuilt: the deck is not asked to
  // rebuild again.
  void FollowDeck();
  // The height the flight comes down: worked out from the ground in front
  // of the covered edge while "Auto-calculate height" is on, else Height.
  float ComputeHeight();
  // The boards-texture material takes the texture the treads show.
  void UpdateBoardsTexture();
  // The textures the treads, risers and stringers show.
  QString GetTreadTexture() const;
  QString GetRiserTexture() const;
  QString GetStringerTexture() const;
  // Splits the closed outline at the stairs' opening (see
  // SplitOutlineAtOpening in deckstairslayout.h); true when the stairs
  // cover the whole outline.
  bool SplitOutlineAtOpening(std::vector<Point3>& outline, std::vector<int32_t>& pointData,
                             std::vector<uint8_t>& insertedFlags, std::vector<int32_t>& starts,
                             std::vector<int32_t>& ends) const;
  // The covered edge and the step lines in the plan; the covered edge
  // wide and red while highlighted.
  void DrawPlanLines(RenderContext& context, bool highlight);

  // ---- Values.

  Deck* GetDeck() const;
  const DeckEdgePoint& GetEdgePoint() const { return edge_; }
  float GetWidth() const { return width_; }
  float GetRise() const { return rise_; }
  float GetRun() const { return run_; }
  bool GetAutoHeight() const { return autoHeight_; }
  float GetHeight() const { return height_; }
  bool GetLeftRailing() const { return leftRailing_; }
  bool GetRightRailing() const { return rightRailing_; }
  bool GetTreadUseDeck() const { return treadUseDeck_; }
  bool GetRiserUseDeck() const { return riserUseDeck_; }
  bool GetStringerUseDeck() const { return stringerUseDeck_; }
  bool GetAddSkirting() const { return addSkirting_; }
  bool GetHideGapLines() const { return hideGapLines_; }
  bool GetRoundNosing() const { return roundNosing_; }
  ObjectMaterial& GetTreadMaterial() { return tread_; }
  ObjectMaterial& GetRiserMaterial() { return riser_; }
  ObjectMaterial& GetStringerMaterial() { return stringer_; }
  const ObjectMaterial& GetTreadMaterial() const { return tread_; }
  const ObjectMaterial& GetRiserMaterial() const { return riser_; }
  const ObjectMaterial& GetStringerMaterial() const { return stringer_; }
  const ObjectMaterial& GetBoardsMaterial() const { return boards_; }
  const Matrix4& GetPlacement() const { return placement_; }

  // What the last build found: the part of the deck's edge under the top
  // step, whether that is the whole outline, the front edge of each tread,
  // the tread count and the height used.
  const std::vector<Point3>& GetCoveredEdge() const { return coveredEdge_; }
  bool CoversWholeOutline() const { return wholeOutline_; }
  const std::vector<std::vector<Point3>>& GetStepLines() const { return stepLines_; }
  int GetTreadCount() const { return treadCount_; }
  float GetEffectiveHeight() const { return effectiveHeight_; }
  // The railing length and skirting area of the last build.
  float GetRailingLength() const { return railingLength_; }
  float GetSkirtingArea() const { return skirtingArea_; }

  // Written by the model build.
  void SetBuildResults(int treadCount, float effectiveHeight,
                       std::vector<std::vector<Point3>> stepLines, float railingLength,
                       float skirtingArea);

 private:
  void RebuildFrom(bool askDeck);
  bool HidesFrameInView(int viewKind) const;
  bool SyncBodyMaker();
  // A model from the maker that is still registered.
  bool HasLiveModel() const;
  void ReleaseBody();
  void RefreshBounds();
  void InitMaterials();
  // A deck of the scene whose stored reference this was, or none: the
  // stairs attach to the nearest deck from their stored point.
  void AttachAfterLoad(const ControlRef& stored);

  uint32_t modelNumber_ = 0;
  Model* model_ = nullptr;
  DeckStairsBodyMaker* bodyMaker_ = nullptr;
  DeckEdgePoint edge_;
  Matrix4 placement_;
  Matrix4 inversePlacement_;
  float width_ = 0.0f;
  float rise_ = 0.0f;
  float run_ = 0.0f;
  bool autoHeight_ = false;
  float height_ = 0.0f;
  bool leftRailing_ = false;
  bool rightRailing_ = false;
  int treadCount_ = 0;
  float effectiveHeight_ = 0.0f;
  std::vector<Point3> coveredEdge_;
  std::vector<std::vector<Point3>> stepLines_;
  bool wholeOutline_ = false;
  bool treadUseDeck_ = true;
  bool riserUseDeck_ = true;
  bool stringerUseDeck_ = true;
  bool addSkirting_ = false;
  bool hideGapLines_ = false;
  ObjectMaterial tread_;
  ObjectMaterial riser_;
  ObjectMaterial stringer_;
  ObjectMaterial boards_;
  bool roundNosing_ = true;
  float railingLength_ = 0.0f;
  float skirtingArea_ = 0.0f;
  BoundingBox bounds_;
  bool highlight_ = false;
  // Loading: the stored deck when it was not read yet.
  bool pendingAttach_ = false;
  ControlRef pendingDeck_;
};

// The next deck of the scene's object list after the iterator's position,
// or null at the end.
Deck* NextDeckInScene(SceneObjectIterator& it);

using CreatorDeckStairs = ListedClassCreator<DeckStairs>;

ControlCreator* GetCreatorDeckStairs();
