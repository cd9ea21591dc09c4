#pragma once
// Object: the base class of every scene object.
//
// An object is a control that lives in the scene's object list, is filed in
// the scene's grid index, carries a layer, a word of capability and state
// flags, the user's advanced display options and a link to its owner (a
// group or a plan symbol). The scene, the tools, the renderer, the property
// panels and the design file reach objects only through the virtual
// operations below, declared in their fixed slot order after those of
// Control, and through the fields the accessors expose.
//
// What an object needs of its surroundings goes through two narrow
// interfaces that the layers above register at start-up, so that the model
// builds and runs without a window:
//   ObjectScene     the scene (changed mark, layers, type filter, grid index,
//                   snapping), the design's settings and the main view's kind;
//   ObjectRenderer  the render context, models, plan fills and the id buffer
//                   with which the base drawing works.
// Without a registration an object is outside any scene: it has no layer
// information, is not filed anywhere and draws nothing.

#include <QString>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/control.h"
#include "core/panelrequest.h"
#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "util/textutil.h"

class BlobList;       // byte blocks beside a property value
class Effect;         // a run-time walkthrough effect
class FillMesh;       // the mesh of an object's plan fill
class IdBuffer;       // the pick-id render target
class LMapMgr;        // the lightmap builder
class LWScene;        // the walkthrough-scene export record
class MaterialOverrides;
class Model;
class Object;
class PropRecordList; // a list of property records
class RenderBatch;
class Resource;
class Shape;
class SnapQuery;
class Terrain;
class TransformObj;   // a transform record of the move, rotate and scale tools
class TranslateObj;
class ViewMaterial;   // an object's plan appearance
struct PickContext;
struct ProjectionContext;
struct SubObjectInfo;

// ---- Flags.

// Bits of the flags word. The capability bits are set by each type's
// constructor and not changed afterwards.
enum ObjectFlag : uint32_t {
  kObjectSelected = 0x1,
  kObjectCanReceiveShadows = 0x2,   // capability: enables kAdvReceiveShadows
  kObjectCanCastShadows = 0x4,      // capability: enables kAdvCastShadows
  kObjectSystem = 0x8,              // not a user object for counts, bounds, dimming, layers
  kObjectUser = 0x10,               // written to the design, takes part in layers and bounds
  kObjectUnique = 0x20,             // at most one per scene, on no layer
  kObjectHighlighted = 0x40,        // hover highlight in the plan
  kObjectHidden = 0x80,             // computed by UpdateVisibility
  kObjectFrozen = 0x100,            // computed by UpdateVisibility: no picking or editing
  kObjectIndexed = 0x200,           // filed in the scene's grid index
  kObjectGroundSurface = 0x400,     // the terrain
  kObjectRaisedSurface = 0x800,     // a surface other objects stand on
  kObjectSecondarySurface = 0x1000, // a secondary surface
  kObjectTerrainChanged = 0x2000,   // transient marks set by the grid index
  kObjectRaisedChanged = 0x4000,
  kObjectSurfaceChanged = 0x8000,
  kObjectCanDrawPerspective = 0x10000,  // capability: enables kAdvPerspective
  kObjectCanListMaterials = 0x20000,    // capability: enables kAdvMaterialList
  kObjectTypeCapability = 0x40000,      // set by default; its use belongs to the types
  kObjectNoWalkthroughDraw = 0x80000,   // not drawn while the walkthrough runs
};
inline constexpr uint32_t kObjectTransientMarks = 0xE000;
// Shadows both ways, user object, perspective, material list and 0x40000.
inline constexpr uint32_t kObjectInitialFlags = 0x70016;

// Bits of the advanced flags ("AdvFlags"), the check boxes of the
// "Advanced Object Properties" dialog.
enum ObjectAdvFlag : uint32_t {
  kAdvMaterialList = 0x1,      // "Include in Project Material List"
  kAdvReceiveShadows = 0x2,    // "Receive shadows in Livewalk Walkthrough"
  kAdvCastShadows = 0x4,       // "Cast shadows in Livewalk Walkthrough"
  kAdvTopDown = 0x8,           // "Render in Top-Down view"
  kAdvPerspective = 0x10,      // "Render in Perspective view"
  kAdvOwnPlanShadowOffset = 0x40,  // the object's own plan shadow offset is used
};
// Every bit but 0x40 (-65 as a signed number).
inline constexpr uint32_t kAdvInitialFlags = ~static_cast<uint32_t>(kAdvOwnPlanShadowOffset);

// The advanced flags as the dialog's command applies them: an object without
// the perspective capability always gets 0x8; one with it that ends with
// neither 0x8 nor 0x10 gets 0x10.
uint32_t MakeAdvFlagsConsistent(uint32_t flags, uint32_t advFlags);

// The views whose kind decides what an object shows (the main view's active
// camera slot).
inline constexpr int kObjectViewPlan = 0;
inline constexpr int kObjectViewTopDown = 1;
inline constexpr int kObjectViewPerspective = 2;

// Base priorities of the two sort keys (their type group is the top byte,
// kPriorityGroupMask of util/textutil.h).
inline constexpr uint32_t kObjectUpdatePriority = 0x15000000;
inline constexpr uint32_t kObjectRenderPriority = 0x0F000000;

// ---- Filing in the grid index.

// A half-open range of grid columns (left, right) and rows (top, bottom).
struct GridCellRange {
  int32_t left = INT_MAX;
  int32_t top = INT_MAX;
  int32_t right = INT_MIN + 1;
  int32_t bottom = INT_MIN + 1;
  constexpr bool operator==(const GridCellRange&) const = default;
};
// The range of an object that is filed nowhere.
inline constexpr GridCellRange kEmptyCellRange{};
// The previous range when none is remembered.
inline constexpr GridCellRange kNoPreviousCellRange{INT_MAX, INT_MAX, 0, 0};

// What the grid index keeps in each object: its cell range and outside flag,
// the range before a pending change with its outside flag, and the stamp of
// the last pick that visited it. Written by the grid index only.
struct GridFiling {
  GridCellRange cells = kEmptyCellRange;
  bool outside = false;
  GridCellRange previous = kNoPreviousCellRange;
  bool previousOutside = false;
  int32_t pickStamp = 0;
};

// ---- What objects need of the scene.

// The scene registers one at start-up (SetObjectScene); tests register a
// fake. "The scene exists" means that one is registered.
class ObjectScene {
 public:
  virtual ~ObjectScene();

  // Marks the scene changed (it redraws and the design counts as edited).
  virtual void MarkChanged() = 0;

  // The layer list: the current layer, the number of layers, and whether a
  // layer is hidden, or cannot be edited (locked, or "DisableInactiveLayers"
  // is on and it is not the current layer).
  virtual int GetCurrentLayer() const = 0;
  virtual int GetLayerCount() const = 0;
  virtual bool IsLayerHidden(int layer) const = 0;
  virtual bool IsLayerDisabled(int layer) const = 0;

  // The object list's type filter: the class is hidden, or frozen.
  virtual bool IsClassHidden(int classId) const = 0;
  virtual bool IsClassFrozen(int classId) const = 0;

  // The grid index: files the object (computes its cell range from its
  // bounds and marks its surroundings), takes it out, re-files it (with
  // propagation of the change to the objects around, and a redraw).
  // RemoveFromGrid is also called from the object's destructor: it works
  // from the stored cell range only and calls no operation of the object.
  virtual void AddToGrid(Object& object) = 0;
  virtual void RemoveFromGrid(Object& object) = 0;
  virtual void UpdateInGrid(Object& object, bool propagate) = 0;

  // The design's settings: "DisableInactiveLayers" and the plan shadow
  // offset.
  virtual bool DisableInactiveLayers() const = 0;
  virtual float GetPlanShadowOffset() const = 0;
  // The kind of the main view's active camera (kObjectViewPlan,
  // kObjectViewPerspective, others).
  virtual int GetActiveViewKind() const = 0;
  // The walkthrough runs; the scene is in sub-object (point) editing mode.
  virtual bool IsWalkthroughRunning() const = 0;
  virtual bool IsSubObjectMode() const = 0;

  // The scene's point snapping: the snapped point of `point` for the mode;
  // true when it snapped.
  virtual bool SnapPoint(Point3& out, const Point3& point, int mode) = 0;
  // The snap query's cursor point, its excluded shape and its options
  // (0x20 include updating objects, 0x40 arc snapping).
  virtual void ReadSnapQuery(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
                             uint32_t& options) const = 0;
  // SnapQuery::TestRadius: tests an arc by its centre, radius and angle
  // range (radians).
  virtual void TestSnapRadius(SnapQuery& query, const Point3& centre, float radius,
                              float startAngle, float endAngle) = 0;
};

// The registered scene, or null (no scene). SetObjectScene returns the
// previous registration.
ObjectScene* GetObjectScene();
ObjectScene* SetObjectScene(ObjectScene* scene);

// ---- What the base drawing needs of the renderer.

// The plan appearance as drawing reads it: the fill is on, its
// transparency in percent (0 opaque, 100 not seen at all), an outline style
// is set.
struct PlanAppearance {
  bool fillOn = false;
  float transparency = 100.0f;
  bool hasOutline = false;
};

// The rendering layer registers one at start-up (SetObjectRenderer); tests
// register a recording fake. Without one the base drawing draws nothing.
class ObjectRenderer {
 public:
  virtual ~ObjectRenderer();

  // RenderContext::IsBoxVisible: false when the box lies outside the view.
  virtual bool IsBoxVisible(RenderContext& context, const BoundingBox& box) = 0;
  // The kind of the view being drawn or picked (kObjectViewPlan, ...).
  virtual int GetViewKind(RenderContext& context) const = 0;
  virtual int GetViewKind(IdBuffer& buffer) const = 0;
  // The height of the context's camera.
  virtual float GetCameraHeight(RenderContext& context) const = 0;
  // Queues a DeferredRenderObject on the context's deferred list with the
  // depth key, the device's current dimming flag, the object and the fill
  // and outline flags.
  virtual void QueueDeferred(RenderContext& context, float depthKey, Object& object, bool fill,
                             bool outline) = 0;
  virtual PlanAppearance DescribeAppearance(const ViewMaterial& appearance) const = 0;
  // RenderContext::DrawRectOutline.
  virtual void DrawRectOutline(RenderContext& context, const ScreenRect& rect,
                               bool highlight) = 0;
  // A filled triangle of three world corners (each vertex with normal
  // (0, 1, 0) and UV (0, 0)) textured with the interface picture of
  // selected faces, drawn under the render kind. Nothing in the base.
  virtual void DrawSelectedFace(RenderContext& context, const Point3 (&corners)[3], int kind) {}

  // Model::Draw, Model::DrawIds, Model::DrawShadow.
  virtual void DrawModel(RenderContext& context, Model& model) = 0;
  virtual void DrawModelIds(IdBuffer& buffer, Model& model) = 0;
  virtual void DrawModelShadow(RenderContext& context, Model& model) = 0;

  // FillMesh::DrawObjectMaterial, FillMesh::DrawOutlines (with the
  // appearance's outline style), FillMesh::DrawIds (with its id material).
  virtual void DrawFill(RenderContext& context, FillMesh& fill, const ViewMaterial& appearance,
                        const BoundingBox& bounds, float height, bool atOnce) = 0;
  virtual void DrawFillOutlines(RenderContext& context, FillMesh& fill,
                                const ViewMaterial& appearance, float height) = 0;
  virtual void DrawFillIds(IdBuffer& buffer, FillMesh& fill, const ViewMaterial& appearance,
                           float height) = 0;
  // Whether the id buffer takes the bounds.
  virtual bool IdBufferAccepts(IdBuffer& buffer, const BoundingBox& bounds) = 0;
  // Polyline::DrawOutline of a shape's outline with the appearance's line
  // style.
  virtual void DrawShapeOutline(RenderContext& context, const Shape& shape,
                                const ViewMaterial& appearance) = 0;
};

ObjectRenderer* GetObjectRenderer();
ObjectRenderer* SetObjectRenderer(ObjectRenderer* renderer);

// ---- The object.

class Object : public Control {
 public:
  static constexpr int kClassId = kClassObject;

  // Flags 0x70016, advanced flags every bit but 0x40, plan shadow offset 6,
  // no link, the scene's current layer (0 without a scene), not filed.
  Object(int id, uint32_t serial);
  // Leaves the grid index when filed (unless the program shuts down).
  ~Object() override;

  // ---- Inherited from Control, with the object's own bodies.

  // Plan fill and outline deferral, or the model.
  void Draw(RenderContext* context) override;
  bool IsObject() const override { return true; }
  // The base keys: the link ("Index", "Magic"), "Layer", "AdvFlags", and on
  // reading an optional "PlanShadowOffset".
  void Load(PersistStream& stream) override;
  void Save(PersistStream& stream) override;
  int GetClassId() const override { return kClassId; }
  // GetClassName and IsKindOf follow the class table (Control's).

  // ---- The object's own operations, in slot order.

  // Clears the transient marks 0x2000, 0x4000, 0x8000.
  virtual void ClearTransientFlags();
  // Nothing yet: the walkthrough-scene export record will hand its resource
  // list to CollectResources here.
  virtual void CollectAllResources(LWScene& record);
  // Maps the link through the controls that the stream created.
  virtual void RemapRefs(PersistStream& stream);
  // After a whole "[SceneObjects]" block was read; nothing.
  virtual void PostLoad();

  virtual void DrawModel(RenderContext& context);
  virtual void DrawOnTerrain(RenderContext& context, bool deferred);
  virtual void DrawPlanOutline(RenderContext& context);
  virtual void DrawFootprint(RenderContext& context);
  virtual void DrawIds(IdBuffer& buffer);
  virtual void DrawShadow(RenderContext& context);
  virtual bool CanDeferDraw() const { return true; }
  virtual const ViewMaterial* GetViewMaterial() const { return nullptr; }
  virtual float GetDrapeOffset() const { return 0.0f; }
  virtual Model* GetModel() const { return nullptr; }
  virtual FillMesh* GetDraper() const { return nullptr; }
  virtual void AddToRenderBatch(RenderBatch& batch) {}
  // Ray pick; hits go to the pick context. Nothing in the base.
  virtual void HitTest(PickContext& context) {}
  // The shape's point, area and segment picks.
  virtual void PickPoints(PickContext& context);
  virtual void PickShape(PickContext& context);
  virtual void PickSegments(PickContext& context);
  // The bounding rectangle in the current view; false in the base.
  virtual bool GetScreenRect(ScreenRect& out, int flag);
  virtual bool GetSubObjectScreenRect(int32_t id, ScreenRect& out,
                                      const ProjectionContext* view);
  // Sets the object up from an outline; nothing in the base.
  virtual void InitFromShape(const Shape& shape, int classId, PropRecordList* defaults) {}
  virtual uint32_t GetUpdatePriority() const { return kObjectUpdatePriority; }
  virtual uint32_t GetRenderPriority() const { return kObjectRenderPriority; }
  virtual void SetUpdatePriority(uint32_t value) {}
  virtual void SetRenderPriority(uint32_t value) {}
  virtual uint32_t GetUpdatePriorityGroup() const { return GetUpdatePriority() & kPriorityGroupMask; }
  virtual uint32_t GetRenderPriorityGroup() const { return GetRenderPriority() & kPriorityGroupMask; }
  // Every concrete type implements it.
  virtual BoundingBox GetBounds() const = 0;
  virtual void AddToIndex();
  virtual void RemoveFromIndex();
  // Hands attached objects to the objects that replace a host; with index
  // -1 the attached objects are appended to the list.
  virtual void TransferAttached(std::vector<Object*>& targets, int index) {}
  virtual bool IsAttached() const { return GetHost() != nullptr; }
  virtual void AttachTo(const Point3& point, int flag, float maxDistance,
                        const std::vector<Object*>* hosts) {}
  virtual void Detach() {}
  virtual Point3 GetAttachPoint() const { return Point3(); }
  virtual bool IsValid() const { return true; }
  virtual Object* GetHost() const { return nullptr; }
  virtual void CreateEffects() {}
  virtual void OnLivewalkStart() {}
  virtual void OnLivewalkReady() {}
  virtual void OnLivewalkEnd() {}
  // Which panel shows a selection of objects of this type (the first
  // selected object is asked): the generic panel over the selection here; a
  // type with a panel of its own names it.
  virtual PanelRequest GetPanelRequest(const std::vector<Object*>& selection) const;
  virtual void PrepareTerrainModifiers(int group) {}
  virtual void ApplyToTerrain(Terrain& terrain, const ScreenRect& dirtyCells) {}
  virtual int IsTerrainModifier() const { return 0; }
  virtual int CountConvertible() const { return 0; }
  virtual void CollectResources(std::vector<Resource*>& list) {}
  virtual void BeginPrint() {}
  virtual void EndPrint() {}
  virtual Effect* GetEffect(int index) const { return nullptr; }
  virtual void ReplaceModel(Model* model, const QString& newPath) {}
  virtual void ReloadModel(const QString& path) {}
  virtual void SetLayer(int layer) { layer_ = layer; }
  // Called when the hidden bit flips, with the previous hidden state.
  virtual void OnVisibilityChanged(bool wasHidden) {}
  // The owner (a group or a plan symbol), or none for null.
  virtual void SetLink(const Control* owner) { link_.Set(owner); }
  virtual void AddToLightmap(LMapMgr& builder) {}
  virtual void ClearLightmaps() {}
  // Sets or clears 0x1; a group owner follows; the scene is marked changed.
  // Nothing at all when the state does not change.
  virtual void Select(bool on);
  virtual bool IsSelected() const { return (flags_ & kObjectSelected) != 0; }
  virtual bool IsUpdating() const { return updateCount_ > 0; }
  virtual void BeginUpdate(int flags) { ++updateCount_; }
  // The count less one when positive; returns the new count. Types rebuild
  // when it reaches 0.
  virtual int EndUpdate();
  // No owner, or updating with a shape.
  virtual bool ShowsSelectionOutline() const;
  virtual void GetAssetName(QString& out) const { out.clear(); }
  virtual int MapCommandString(int toolClassId, int stringId) const { return stringId; }
  virtual void UpdateIndex();
  // A new move record (core/transformobj.h) of the object; the caller owns
  // it.
  virtual TranslateObj* CreateTranslator();
  // Move with the record's start matrix and start point, its offset and
  // vertical flag, snapping on. Only move records carry an offset: any
  // other record changes nothing.
  virtual void ApplyTranslator(TransformObj& record);
  // Move with the record's start matrix and start point, a zero offset,
  // its vertical flag and snapping off, which sets the start matrix again.
  virtual void ApplyTranslatorMatrix(TransformObj& record);
  virtual void GetCenter(Point3& out) const { out = GetBounds().Center(); }
  virtual void GetAnchor(Point3& out) const { GetCenter(out); }
  virtual void GetAnchorPoint(Point3& out) const { GetCenter(out); }
  virtual void GetPivotPoint(Point3& out) const { GetCenter(out); }
  virtual void GetScale(Point3& out) const { out = Point3(1.0f, 1.0f, 1.0f); }
  // Radians.
  virtual float GetAngle() const { return 0.0f; }
  // The start matrix with the offset added as a translation.
  virtual void Move(const Matrix4& start, const Point3& anchor, const Point3& offset, bool flag1,
                    bool flag2);
  // The start matrix turned about the vertical axis through the centre by
  // angle + addedAngle (radians).
  virtual void Rotate(const Matrix4& start, const Point3& centre, const Point3& anchor,
                      float angle, float addedAngle);
  // The start matrix scaled per axis by scale + addedScale about the centre.
  virtual void Scale(const Matrix4& start, const Point3& centre, const Point3& anchor,
                     const Point3& scale, const Point3& addedScale);
  // Every concrete type implements them; SetMatrix applies and rebuilds.
  virtual Matrix4 GetMatrix() const = 0;
  virtual void SetMatrix(const Matrix4& matrix) = 0;
  virtual void SetElevation(float inches) {}
  virtual bool CanLift() const { return false; }
  virtual bool ShowsScaleHandle() const { return true; }
  virtual bool ShowsRotateHandle() const { return true; }
  virtual void CollectSnapPoints(SnapQuery& query);
  // The scene's point snapping; out = point without a scene.
  virtual bool SnapPoint(Point3& out, const Point3& point, int mode);
  virtual bool HasNoShape() const { return GetShape() == nullptr; }
  // Mirroring: the shape's curves take the matrix and every attached object
  // is flipped.
  virtual void BakeTransform(const Matrix4& matrix);
  virtual void Flip() {}
  virtual int SubstituteTool(int toolClassId) const { return 0; }
  // The outline. It stays editable through a const object: the shape is
  // the object's editable state, edited by the sub-object operations.
  virtual Shape* GetShape() const { return nullptr; }
  // A shape exists (the outline carries no locked state of its own).
  virtual bool CanEditShape() const;
  // CanEditShape and the shape has points to select.
  virtual bool CanEditSubObjects() const;
  virtual void SelectSubObject(int32_t id, bool on);
  virtual bool IsSubObjectSelected(int32_t id) const;
  virtual int GetSubObjectCount() const;
  virtual void ListSubObjects(std::vector<int32_t>& out) const;
  virtual int GetSubObjectKind() const;
  virtual bool TestSubObjectPair(int32_t first, int32_t second) const;
  virtual bool CanSplitAt(int32_t id) const;
  virtual void SplitAt(int32_t id, std::vector<int32_t>& first, std::vector<int32_t>& second);
  virtual bool CanJoin(int32_t id, const Object& other, int32_t otherId) const;
  virtual bool CanDeleteSubObjects(const std::vector<std::pair<Object*, int32_t>>& items) const;
  virtual void ClearSubSelection();
  // The id of the point before the new one, or -1.
  virtual int32_t InsertSubObject(const Point3& position, int32_t segmentId,
                                  std::vector<uint8_t>* saved);
  virtual void RestoreSubObject(const std::vector<uint8_t>& saved);
  virtual void DeleteSubObjects(const std::vector<int32_t>& ids,
                                std::vector<std::vector<uint8_t>>* saved);
  virtual void RestoreCurves(const std::vector<std::vector<uint8_t>>& saved);
  virtual bool SetSubObjectInfo(const SubObjectInfo& info);
  virtual std::unique_ptr<SubObjectInfo> GetSubObjectInfo(int32_t id) const;
  virtual void GetSubObjectPosition(Point3& out, int32_t id) const;
  virtual bool GetSegmentPoint(int32_t first, int32_t second, Point3& out) const;
  virtual bool CanTransformSubObjects() const { return true; }
  virtual bool HasSubObjectHeights() const { return false; }
  virtual void TransformSubObject(const SubObjectInfo& start, const Matrix4& matrix,
                                  SubObjectInfo& out, bool handlesOnly);
  // The point's parameter `valueIndex` rounded plus 1, stored, or 0 when
  // outside 0..1; returns the value before that wrap.
  virtual int CycleEdgeValue(int valueIndex, int32_t id);
  virtual bool CanFillet() const { return GetShape() != nullptr; }
  virtual bool CanChamfer() const { return GetShape() != nullptr; }
  virtual bool CanOffset() const { return GetShape() != nullptr; }
  // Copies the curves in, then offsets the outline unless keepIfTiny is
  // set and the offset is below 0.00001 in size.
  virtual void SetShape(const Shape& shape, float offset, bool keepIfTiny, bool flag2);
  // Copies the curves in, offsetting the outline when the offset is not 0.
  virtual void SetShapeOffset(const Shape& shape, float offset);
  // Rounds (or bevels) the selected corners of the shape when CanFillet.
  virtual void FilletCorners(float value, bool relative, bool bevel, int radiusIndex);
  virtual float GetPlanShadowOffset() const;
  // One property value by id in its record's text form. GetProp may add
  // byte blocks to the list (when given) for state the text cannot carry;
  // SetProp gets them back with the value when an edit is undone, and no
  // list otherwise.
  virtual void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) {}
  virtual void GetProp(int propertyId, QString& out, BlobList* blocks = nullptr) const {}
  virtual void GetProps(PropRecordList& list) {}
  virtual void SetPartMaterials(const MaterialOverrides& list) {}
  virtual void GetPartMaterials(MaterialOverrides& out) const {}
  virtual void AddToMaterialsList() {}
  virtual void AddToMaterialsListLate(bool flag) {}

  // ---- Fields and the rules built on them.

  uint32_t GetFlags() const { return flags_; }
  bool HasFlags(uint32_t bits) const { return (flags_ & bits) != 0; }
  // Sets or clears the bits (types' constructors, the grid index, the
  // scene's highlighting).
  void SetFlags(uint32_t bits, bool on) { flags_ = on ? flags_ | bits : flags_ & ~bits; }
  uint32_t GetAdvFlags() const { return advFlags_; }
  // Sets the advanced flags and re-files the object.
  void SetAdvFlags(uint32_t value);
  float GetOwnPlanShadowOffset() const { return planShadowOffset_; }
  void SetOwnPlanShadowOffset(float value) { planShadowOffset_ = value; }
  int GetUpdateCount() const { return updateCount_; }
  // A build left to the open: while the object's own block of an opened
  // design is read (IsReadingOpenedObject), a type whose build is costly
  // or stands on other objects marks the build as waiting and returns true,
  // and its update builds it once in the open's update pass, with the
  // ground and everything under it in place. Anywhere else the mark is
  // cleared (the build runs now, as after an edit) and the answer is false.
  bool LeaveBuildToOpen();
  bool BuildLeftToOpen() const { return buildLeftToOpen_; }
  const ControlRef& GetLink() const { return link_; }
  // The object's place among objects of equal keys in the scene object
  // list (0: none yet). It stays while the object is out of the list, so
  // that an undone removal puts it back exactly where it was.
  int64_t GetListOrdinal() const { return listOrdinal_; }
  void SetListOrdinal(int64_t ordinal) { listOrdinal_ = ordinal; }
  // The order number the select tool gives an object it selects (the next
  // value of a counter shared by the whole program; 0 when deselected or
  // never picked). Combining two shapes takes the later picked one as the
  // second operand.
  uint32_t GetSelectionOrder() const { return selectionOrder_; }
  // Selects or deselects the object as the select tool does: selecting
  // gives it the next order number, deselecting puts 0.
  void SelectInOrder(bool on);
  // The owning object when the link resolves, else null.
  Object* GetLinkedObject() const;
  int GetLayer() const { return layer_; }
  GridFiling& Filing() { return filing_; }
  const GridFiling& Filing() const { return filing_; }

  bool IsHidden() const { return HasFlags(kObjectHidden); }
  bool IsFrozen() const { return HasFlags(kObjectFrozen); }
  // A user object that is neither system nor unique (0x10 set, 0x8 and 0x20
  // clear): only these are put on layers, moved between them, hidden and
  // locked by them.
  bool TakesPartInLayers() const {
    return (flags_ & (kObjectUser | kObjectSystem | kObjectUnique)) == kObjectUser;
  }
  // Perspective: capability 0x10000 and advanced 0x10; other views:
  // advanced 0x8.
  bool IsShownInView(int viewKind) const;
  bool IsShownInView() const;
  // Recomputes the hidden (0x80) and frozen (0x100) bits; calls
  // OnVisibilityChanged when hidden flips. True when hidden changed.
  bool UpdateVisibility();
  // "DisableInactiveLayers" on, no walkthrough, a layered object off the
  // current layer: drawn dimmed.
  bool IsOnDisabledLayer() const;
  // No owner and a user object.
  bool IsTopLevel() const;

 private:
  uint32_t flags_ = kObjectInitialFlags;
  uint32_t advFlags_ = kAdvInitialFlags;
  float planShadowOffset_ = 6.0f;
  int32_t updateCount_ = 0;
  ControlRef link_;
  int32_t layer_ = 0;
  int64_t listOrdinal_ = 0;
  uint32_t selectionOrder_ = 0;
  bool buildLeftToOpen_ = false;
  GridFiling filing_;
};
