#pragma once
// Scene: the design's live model and the root through which the frame loop
// reaches the design. Exactly one exists while the program runs; it is a
// control made by class id through the creator registry and named by a
// process-wide pointer (GetScene) from its construction to its destruction.
//
// It owns the scene object list and the three queues through which objects
// enter and leave it. Object lists are never changed while they are walked:
// additions, detaches (undoable removals, the object stays alive) and
// deletions are queued and applied by FlushPendingObjects at the start of
// the next scene operation, unless the list's iteration lock is held.
//
// It also keeps the changed mark (the user interface must be refreshed),
// the modified mark, the change-lock count (raised while a design is read),
// the current tool with the rules by which tools switch, the editing flags,
// the hover highlights, the layers, and the grid index through which
// objects are picked and surface changes reach the objects around them.
//
// While it exists it answers the narrow interfaces that the model declares
// for it: ObjectScene, CmdScene, SceneObjectListHost and ShapeSceneFlags,
// and it registers its update order as the array SceneObjectIterator walks.

#include <cstdint>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/layers.h"
#include "core/object.h"
#include "core/scenegrid.h"
#include "core/sceneobjectlist.h"
#include "geometry/shape.h"

struct PickContext;

// ---- What the scene needs of the tools layer.

// The editing tools are controls made by class id through the control
// table; what the scene asks of a tool goes through these hooks, which the
// tools layer registers at start-up. Without a registration a tool answers
// as a tool that does nothing: it activates silently, does not work on the
// selection, and holds no drag.
class SceneToolHooks {
 public:
  virtual ~SceneToolHooks();
  // Tool::Activate: the tool has become current.
  virtual void Activate(Control& tool) = 0;
  // Tool::UsesSelection: the tool works on the current selection.
  virtual bool UsesSelection(Control& tool) = 0;
  // Tool::SetCursor: sets the view's cursor for the tool.
  virtual void SetCursor(Control& tool) = 0;
  // Tool::OnSelectionChanged: the tool re-checks the selection.
  virtual void OnSelectionChanged(Control& tool) = 0;
  // Tool::AddSnapReferences: the tool offers its own snap candidates.
  virtual void AddSnapReferences(Control& tool, SnapQuery& query) = 0;
  // A sub-object move tool holds a drag in progress.
  virtual bool IsDragging(Control& tool) = 0;
  // AppWin::UpdateTitleAndMenus: the main window refreshes its title and
  // menus after a tool change.
  virtual void UpdateTitleAndMenus() = 0;
};

SceneToolHooks* GetSceneToolHooks();
// Returns the previous registration; null: none.
SceneToolHooks* SetSceneToolHooks(SceneToolHooks* hooks);

// ---- What the scene needs for snapping.

// The snap query, the settings that steer snapping and the view's
// projection live above the model; the snapping layer registers this at
// start-up. It keeps the scene's working and last snap queries. Without a
// registration no point snaps.
class SceneSnapper {
 public:
  virtual ~SceneSnapper();
  // "SnapEnabled", "SnapTypes" (the enabled kinds) and "SnapTolerance"
  // (pixels) of the settings.
  virtual bool IsSnapEnabled() const = 0;
  virtual uint32_t GetEnabledSnapKinds() const = 0;
  virtual int GetSnapTolerance() const = 0;
  // The working query, started by SnapQuery::Init with the point, its
  // screen position in the main view (View::ProjectToScreen), the squared
  // distance limit, the kinds and the flag.
  virtual SnapQuery& BeginQuery(const Point3& point, float limit, uint32_t kinds, int flag) = 0;
  // SnapQuery::TestGrid and SnapQuery::TestRadius.
  virtual void TestGrid(SnapQuery& query) = 0;
  virtual void TestRadius(SnapQuery& query, const Point3& centre, float radius,
                          float startAngle, float endAngle) = 0;
  // The query's cursor point, excluded shape and options.
  virtual void Read(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
                    uint32_t& options) const = 0;
  // The query's snapped point; true when it holds a result.
  virtual bool Result(const SnapQuery& query, Point3& out) const = 0;
  // Copies the query into the last snap query (the one the snap tip
  // shows); ClearLast forgets the last result.
  virtual void KeepAsLast(const SnapQuery& query) = 0;
  virtual void ClearLast() = 0;
};

SceneSnapper* GetSceneSnapper();
// Returns the previous registration; null: none.
SceneSnapper* SetSceneSnapper(SceneSnapper* snapper);

// The control when it is an add-shape tool, else null.
Control* AsAddShapeTool(Control* control);
// A control whose flag 0x200 (filed in the grid index) is set; false for
// null.
bool IsIndexed(const Control* control);
// Sort callbacks of the align and distribute command: the first object's
// centre has a smaller X (Z) than the second's.
bool CompareObjectCentreX(const Object* first, const Object* second);
bool CompareObjectCentreZ(const Object* first, const Object* second);

class Scene final : public Control,
                    public ObjectScene,
                    public CmdScene,
                    public SceneObjectListHost,
                    public ShapeSceneFlags {
 public:
  static constexpr int kClassId = kClassScene;
  // The file version of designs this program writes (edition x 100 +
  // revision).
  static constexpr uint32_t kCurrentFileVersion = 209;

  // Event numbers of the scene's notifications (code: the scene's class id
  // times 65,536 plus the number).
  enum Event : int {
    kEventGrowthChanged = 0,
    kEventSettingsChanged = 1,
    kEventModified = 2,
    kEventRenderPass = 3,
    kEventGroundObjectChanged = 4,
  };

  // Empty list and queues, file version 209, the default layer, tangent
  // handles shown, every other flag clear. Names itself the scene and
  // registers its interfaces.
  Scene(int id, uint32_t serial);
  // Clears the scene pointer and every registration that still names this
  // scene. The objects are not destroyed here: the control table ends them.
  ~Scene() override;

  int GetClassId() const override { return kClassId; }
  // Kind 0 switches to the tool of the event's class id (a tool that
  // refused to start asks for another one this way).
  void OnPostedEvent(const PostedEvent& event) override;

  // ---- Object queues.

  // Queues an addition (an object already queued for addition is not queued
  // again). Outside the walkthrough the scene is marked changed and, when
  // asked, flushed at once; during the walkthrough it never flushes here.
  // A pending detach of the object is dropped: the later request wins.
  void AddObject(Object& object, bool flush) override;
  // Queues an undoable removal (no duplicates); flushes when asked; marks
  // the scene changed outside the walkthrough.
  void DetachObject(Object& object, bool flush) override;
  // Queues a removal followed by deletion (queued again when asked again;
  // the flush frees the object once); flushes when asked; marks the scene
  // changed outside the walkthrough.
  void DeleteObject(Object& object, bool flush);
  // Puts the object (back) into the list at its place in update-priority
  // order: queued as an addition, without an immediate flush.
  void QueueReorder(Object& object) { AddObject(object, false); }
  // Null objects are ignored.
  void AddObject(Object* object, bool flush) { if (object) AddObject(*object, flush); }
  void DetachObject(Object* object, bool flush) { if (object) DetachObject(*object, flush); }
  void DeleteObject(Object* object, bool flush) { if (object) DeleteObject(*object, flush); }

  // Applies the queues unless the list is locked for iteration: detaches,
  // then deletions (the object goes to the control table's deletion queue),
  // then additions, each oldest first; asks for a redraw when any queue held
  // something.
  void FlushPendingObjects() override;

  // The pending queues, oldest first.
  const std::vector<Object*>& PendingAdditions() const { return additions_.objects; }
  const std::vector<Object*>& PendingDetaches() const { return detaches_.objects; }
  const std::vector<Object*>& PendingDeletions() const { return deletions_.objects; }
  bool HasPendingObjects() const;

  SceneObjectList& GetObjectList() { return list_; }
  const SceneObjectList& GetObjectList() const { return list_; }

  // ---- Selection (as the commands reach it).

  // Flushes first; the selected objects in update order.
  void CollectSelected(std::vector<Object*>& out, bool includeSystem) override;
  // Flushes, deselects everything, selects each object of the list that is
  // in the scene, marks the scene changed.
  void SelectObjects(const std::vector<Object*>& objects) override;
  void DeselectAll() override;
  // Records a selection change that a tool or command has already made:
  // nothing when the selection still equals `before` (system objects
  // included, same order); otherwise puts `before` back and executes a
  // SelectCmd from `before` to the current selection, whose Do selects the
  // current selection again.
  void CommitSelection(const std::vector<Object*>& before) override;
  // The selected sub-objects of the selected objects.
  void CollectSubSelection(std::vector<SubObjectRef>& out);
  // Selects (deselects) each sub-object of the list that has an object;
  // DeselectSubObjects with null deselects every sub-object of every
  // selected object. Each marks the scene changed.
  void SelectSubObjects(const std::vector<SubObjectRef>& items);
  void DeselectSubObjects(const std::vector<SubObjectRef>* items);
  // The union of the bounds of the selected objects (system objects too)
  // when it is a proper box; otherwise the terrain's bounds (the empty box
  // without a terrain).
  BoundingBox GetSelectionBounds();
  // Rectangle selection: the objects (sub-objects) inside the screen
  // rectangle.
  void CollectObjectsInRect(const ScreenRect& rect, std::vector<Object*>& out);
  void CollectSubObjectsInRect(const ScreenRect& rect, std::vector<SubObjectRef>& out,
                               const ProjectionContext* view);
  // Hover highlighting (only while the "Highlighting" option is on): the
  // top-level owners of the listed objects get flag 0x40, every other
  // object that had it loses it; the view redraws only when something
  // changed. An empty list removes every highlight.
  void HighlightObjects(const std::vector<Object*>& objects);
  const std::vector<ControlRef>& HighlightedObjects() const { return highlighted_; }
  bool IsHighlightingOn() const { return highlighting_; }
  void SetHighlightingOn(bool on) { highlighting_ = on; }

  // ---- Marks and counts.

  void MarkChanged() override { changed_ = true; }
  bool IsChanged() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  // The main view should redraw.
  void SetRedraw() override { redraw_ = true; }
  bool IsRedrawRequested() const { return redraw_; }
  void ClearRedraw() { redraw_ = false; }

  // Sets the modified mark and sends event 2.
  void SetModified();
  bool IsModified() const { return modified_; }
  void ClearModified() { modified_ = false; }
  // After every execute, undo and redo of the command history: marks the
  // scene changed; for a command that changes the design also marks it
  // modified and sends event 2.
  void OnCommandExecuted(bool changesDocument);
  // Sends event 4 with the object.
  void NotifyGroundObjectChanged(Object& object);

  // Raised while a design file is read.
  void RaiseChangeLock() { ++changeLock_; }
  void LowerChangeLock() { if (changeLock_ > 0) --changeLock_; }
  int GetChangeLockCount() const { return changeLock_; }

  uint32_t GetFileVersion() const override { return fileVersion_; }
  void SetFileVersion(uint32_t version) { fileVersion_ = version; }

  // ---- The current tool (owned: destroyed at once when replaced) and the
  // class id of the tool before it.

  // Makes the tool of the class current (0: the move tool) and returns the
  // current tool. Refused with a log line while a change is in progress;
  // during the walkthrough only the walkthrough and panorama tools are
  // taken. A single selected object may substitute another class. Asking
  // for the current class again only re-applies its cursor.
  Control* SetTool(int classId) override;
  Control* GetTool() const { return tool_; }
  // The current tool's class id, 0 without a tool.
  int GetCurrentToolClass() const { return tool_ ? toolClassId_ : 0; }
  int GetToolClassId() const { return GetCurrentToolClass(); }
  int GetPreviousToolClassId() const { return previousToolClassId_; }
  // Swaps the transform tools for their sub-object variants and back as the
  // sub-object mode requires; true when the tool's class stayed the same.
  bool SyncToolWithEditMode();
  // The current tool is a sub-object move tool holding a drag.
  bool IsDraggingSubObjects() const;
  // Destroys the current tool (its class becomes the previous class).
  void DestroyTool();

  // ---- Editing flags.

  bool IsSubObjectMode() const override { return subObjectMode_; }
  // Marks the scene changed when the mode changes; leaving the mode clears
  // the sub-object-selection flag.
  void SetSubObjectMode(bool on);
  // In sub-object mode only; marks the scene changed when it changes.
  void SetSubObjectSelected(bool on);
  bool IsSubObjectSelected() const { return subObjectSelected_; }
  bool IsWalkthroughRunning() const override { return walkthrough_; }
  void SetWalkthroughRunning(bool on) { walkthrough_ = on; }
  bool IsInsertPointsMode() const override { return insertPoints_; }
  void SetInsertPointsMode(bool on) { insertPoints_ = on; }
  bool ShowTangentHandles() const override { return tangentHandles_; }
  void SetShowTangentHandles(bool on) { tangentHandles_ = on; }
  bool IsPointEditMode() const override { return subObjectMode_; }

  // ---- Layers.

  LayerList& GetLayers() override { return layers_; }
  const LayerList& GetLayers() const { return layers_; }
  int GetCurrentLayer() const override { return layers_.GetCurrentLayer(); }
  int GetLayerCount() const override { return layers_.Count(); }
  bool IsLayerHidden(int layer) const override { return layers_.IsHidden(layer); }
  bool IsLayerDisabled(int layer) const override { return layers_.IsDisabled(layer); }

  // ---- The design's settings and the main view as objects read them; the
  // interface keeps them up to date.

  bool DisableInactiveLayers() const override { return disableInactiveLayers_; }
  void SetDisableInactiveLayers(bool on) { disableInactiveLayers_ = on; }
  float GetPlanShadowOffset() const override { return planShadowOffset_; }
  void SetPlanShadowOffset(float inches) { planShadowOffset_ = inches; }
  int GetActiveViewKind() const override { return activeViewKind_; }
  void SetActiveViewKind(int kind) { activeViewKind_ = kind; }

  // ---- ObjectScene: the type filter.

  bool IsClassHidden(int classId) const override;
  bool IsClassFrozen(int classId) const override;
  // CmdScene: a copy of the object list's type filter / the filter replaced
  // by a copy of the list given.
  std::vector<uint32_t> GetTypeFilters() const override { return list_.Filter(); }
  void SetTypeFilters(const std::vector<uint32_t>& filters) override { list_.Filter() = filters; }

  // ---- ObjectScene: the grid index.

  // Files the object and marks its surroundings.
  void AddToGrid(Object& object) override;
  // Marks the surroundings of its cells, then takes it out. Works from the
  // object's stored filing alone (it is called from destructors).
  void RemoveFromGrid(Object& object) override;
  // Re-files it from its bounds, propagating when asked, and redraws.
  void UpdateInGrid(Object& object, bool propagate) override;
  SceneGrid& GetGrid() { return grid_; }
  // Empties the grid index (the design is being cleared).
  void ClearGrid() { grid_.Clear(); }

  // ---- Picking. A pick never fails; an empty scene gives no hit.

  // Through the grid index; a vertical pick over empty ground hits the
  // terrain when it asks for the ground.
  void PickObjects(PickContext& context);
  // The points, outlines and segments of the selected objects.
  void PickPoints(PickContext& context);
  void PickShapes(PickContext& context);
  void PickSegments(PickContext& context);

  // ---- Snapping (through the registered SceneSnapper).

  // Snaps the point to the grid, the objects' candidates and the tool's
  // references; the query is kept as the last snap query. With snapping off
  // or no kind requested, out is the point and the answer false.
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  // Copies the query into the last snap query (objects that snap while
  // they are edited report their snap so that the snap tip shows).
  void SetSnapInfo(const SnapQuery& query);
  void ReadSnapQuery(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
                     uint32_t& options) const override;
  void TestSnapRadius(SnapQuery& query, const Point3& centre, float radius, float startAngle,
                      float endAngle) override;

  // ---- SceneObjectListHost.

  bool HasTerrain() const override { return HoldsObjectOfKind(kClassTerrain); }
  bool HasSkybox() const override { return HoldsObjectOfKind(kClassSkybox); }
  bool HoldsObjectOfKind(int classId) const override;
  void RequestRedraw() override { SetRedraw(); }

 private:
  // A queue of objects with their references: an entry is applied only
  // while its reference still names the object, so an object deleted or
  // queued for deletion by other means is never touched, inserted or freed
  // again.
  struct Queue {
    std::vector<Object*> objects;
    std::vector<ControlRef> refs;
    void Append(Object& object);
    bool Contains(const Object& object) const;
    void Remove(const Object& object);
    bool Empty() const { return objects.empty(); }
    void Clear();
  };

  // Ignored while the application shuts down.
  static bool Refuses();
  // Out of both orders and out of the grid.
  void TakeOut(Object& object);
  void SendEvent(int event, void* data, int size);

  SceneObjectList list_;
  Queue detaches_;
  Queue deletions_;
  Queue additions_;

  LayerList layers_;
  uint32_t fileVersion_ = kCurrentFileVersion;

  bool changed_ = false;
  bool modified_ = false;
  bool redraw_ = false;
  int changeLock_ = 0;

  Object* FindTerrain() const;

  SceneGrid grid_;

  Control* tool_ = nullptr;
  ControlRef toolRef_;
  int toolClassId_ = 0;
  int previousToolClassId_ = 0;

  std::vector<ControlRef> highlighted_;
  bool highlighting_ = true;

  bool subObjectMode_ = false;
  bool subObjectSelected_ = false;
  bool walkthrough_ = false;
  bool insertPoints_ = false;
  bool tangentHandles_ = true;

  bool disableInactiveLayers_ = false;
  float planShadowOffset_ = 6.0f;
  int activeViewKind_ = kObjectViewPlan;
};

// The scene of the program, or null before it is made and after it is gone.
Scene* GetScene();

// The creator of the scene, handed to RegisterAllCreators at start-up.
using CreatorScene = ClassCreator<Scene>;
ControlCreator* GetCreatorScene();
