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
// the layers, and the grid index through which objects are picked and
// surface changes reach the objects around them. The rest of its work is
// done by parts it owns and hands out: the selection's own work
// (Selection), the tool slot (Tools), the editing flags (Flags), the design
// file (Document), the walkthrough and its movie (Walkthrough), picks
// (Picking), the placement table (Placements), the plan legends
// (Legends), the deferred rebuild (DeferredRebuild), the overlays, the
// clipboard, the whole-design edits and the materials list.
//
// While it exists it answers the narrow interfaces that the model declares
// for it: ObjectScene and CmdScene itself, SceneObjectListHost and
// ShapeSceneFlags through its parts, and it registers its update order as
// the array SceneObjectIterator walks.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/layers.h"
#include "core/object.h"
#include "core/sceneclipboard.h"
#include "core/scenedocument.h"
#include "core/sceneedits.h"
#include "core/sceneeditflags.h"
#include "core/scenegrid.h"
#include "core/scenehooks.h"
#include "core/scenelegends.h"
#include "core/scenelisthost.h"
#include "core/scenematerials.h"
#include "core/sceneobjectlist.h"
#include "core/sceneoverlays.h"
#include "core/scenepicking.h"
#include "core/sceneplacements.h"
#include "core/sceneselection.h"
#include "core/scenetools.h"
#include "core/scenewalkthrough.h"
#include "geometry/shape.h"
#include "util/materialslist.h"

class QPoint;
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
  // Tool::CheckHover: the cursor rested (the answer Scene::UpdateFrame
  // returns). No hover without a tools layer.
  virtual bool CheckHover(Control& tool) { return false; }
  // The tool's help topic; 0 when it names none.
  virtual int GetHelpId(Control& tool) { return 0; }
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

class Scene final : public Control, public ObjectScene, public CmdScene {
 public:
  static constexpr int kClassId = kClassScene;
  // The file version of designs the full edition writes (edition x 100 +
  // revision); the photo edition writes 409 (CurrentDesignFileVersion).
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
  // registers its interfaces and those of its parts.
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

  // ---- Selection (as the commands reach it through CmdScene).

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
  // Sub-objects, bounds, rectangle selection, hover highlights and the
  // selection menu commands.
  SceneSelection& Selection() { return selection_; }

  // ---- Marks and counts.

  // Sends the scene's notification of the event (one of the kEvent numbers).
  void SendEvent(int event, void* data, int size);
  void MarkChanged() override { changed_ = true; }
  bool IsChanged() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  // The main view should redraw.
  void SetRedraw() override { redraw_ = true; }
  bool IsRedrawRequested() const { return redraw_; }
  void ClearRedraw() { redraw_ = false; }

  // Sets the modified mark, schedules the deferred rebuild and sends
  // event 2.
  void SetModified();
  bool IsModified() const { return modified_; }
  void ClearModified() { modified_ = false; }
  // The deferred rebuild that follows modifications.
  SceneDeferredRebuild& DeferredRebuild() { return deferredRebuild_; }

  // Raised while a design file is read.
  void RaiseChangeLock() { ++changeLock_; }
  void LowerChangeLock() { if (changeLock_ > 0) --changeLock_; }
  int GetChangeLockCount() const { return changeLock_; }

  // ---- The current tool: SetTool is the tool slot's (Tools), as the
  // commands reach it.

  Control* SetTool(int classId) override { return tools_.SetTool(classId); }
  SceneTools& Tools() { return tools_; }
  const SceneTools& Tools() const { return tools_; }

  // ---- Editing flags (Flags), as objects read them.

  bool IsSubObjectMode() const override { return flags_.IsSubObjectMode(); }
  bool IsWalkthroughRunning() const override { return flags_.IsWalkthroughRunning(); }
  SceneEditFlags& Flags() { return flags_; }
  const SceneEditFlags& Flags() const { return flags_; }

  // ---- Layers.

  LayerList& GetLayers() override { return layers_; }
  const LayerList& GetLayers() const { return layers_; }
  int GetCurrentLayer() const override { return layers_.GetCurrentLayer(); }
  int GetLayerCount() const override { return layers_.Count(); }
  bool IsLayerHidden(int layer) const override { return layers_.IsHidden(layer); }
  bool IsLayerDisabled(int layer) const override { return layers_.IsDisabled(layer); }

  // ---- The design's settings and the main view as objects read them; the
  // interface keeps them up to date through Flags.

  bool DisableInactiveLayers() const override { return flags_.DisableInactiveLayers(); }
  float GetPlanShadowOffset() const override { return flags_.GetPlanShadowOffset(); }
  int GetActiveViewKind() const override { return flags_.GetActiveViewKind(); }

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

  // ---- Picks of objects and of the selection's points.

  ScenePicking& Picking() { return picking_; }

  // ---- Snapping (through the registered SceneSnapper).

  // Snaps the point to the grid, the objects' candidates and the tool's
  // references; the query is kept as the last snap query. With snapping off
  // or no kind requested, out is the point and the answer false.
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  void ReadSnapQuery(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
                     uint32_t& options) const override;
  void TestSnapRadius(SnapQuery& query, const Point3& centre, float radius, float startAngle,
                      float endAngle) override;

  // ---- Start of a design.

  // Prepares the scene for a design: clears the walkthrough flag, names the
  // design "Untitled", creates each system object that the scene does not
  // hold yet, pending additions included (sky box, terrain, plan-symbol
  // renderer, render batch, compass, in this order, inserted and filed at
  // once), resets the view's cameras unless asked to keep the view, leaves
  // sub-object mode, applies the type filter, makes the move tool current,
  // shows an empty property panel, flushes, and empties the marker lines
  // and the box list. Called for a new design and after a design was read.
  void Init(bool keepView);
  // The terrain the scene holds, or null.
  Object* GetTerrain() const;

  // ---- Drawing and bounds.

  // Sends event 3 with the context, then lets every shown object of the
  // render order that can cast shadows and has its cast-shadows option on
  // draw into the shadow map.
  void DrawShadowCasters(RenderContext& context);
  // The bounds of the objects (object list rules), clamped to the terrain:
  // X and Z not below 0 nor above the terrain's extent.
  BoundingBox GetObjectBounds(bool includeSystem, bool includeTerrain);

  // ---- Input. Each flushes, then passes the event to the current tool and
  // returns its answer (false without a tool).

  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMButtonDown(const QPoint& point) override;
  bool OnMButtonUp(const QPoint& point) override;
  bool OnRButtonDown(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseWheel(int delta) override;
  // Also forgets the last snap result (the snap tip disappears).
  bool OnMouseMove(const QPoint& point) override;
  // With the "testbump" switch, the letter c toggles bump mapping first.
  bool OnKeyDown(int key) override;
  bool OnKeyUp(int key) override;
  // The walkthrough state releases its device surface.
  void OnDeviceLost() override;

  // ---- Copied selections, shape files and what the clipboard offers.

  SceneClipboard& Clipboard() { return clipboard_; }

  // ---- Plan legends and plant symbols.

  ScenePlantLegends& Legends() { return legends_; }

  // ---- Overlays: what is drawn over the view after the objects.

  SceneOverlays& Overlays() { return overlays_; }

  // ---- Frame update and drawing (scene_update.cpp).

  // The per-frame update; answers the current tool's last hover check.
  bool UpdateFrame();
  void Update() override { UpdateFrame(); }
  // Draws the scene into the context (nothing while the change lock is
  // raised).
  void Render(RenderContext& context);

  // ---- The walkthrough, its effects and its movie.

  SceneWalkthrough& Walkthrough() { return walkthrough_; }
  const SceneWalkthrough& Walkthrough() const { return walkthrough_; }

  // ---- Property panel (scene_update.cpp).

  // Rebuilds the property panel from the selection.
  void UpdatePropertyPanel();

  // ---- The placement table and placement snapping.

  ScenePlacements& Placements() { return placements_; }

  // ---- The design file and the design's events.

  SceneDocument& Document() { return document_; }
  const SceneDocument& Document() const { return document_; }

  // ---- The materials list.

  SceneMaterials& Materials() { return materials_; }

  // ---- Grouping, alignment and whole-design edits.

  SceneEdits& Edits() { return edits_; }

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
  void DrawOverlays(RenderContext& context);

  SceneObjectList list_;
  Queue detaches_;
  Queue deletions_;
  Queue additions_;

  LayerList layers_;

  bool changed_ = false;
  bool modified_ = false;
  bool redraw_ = false;
  int changeLock_ = 0;

  SceneGrid grid_;

  SceneEditFlags flags_{*this};
  SceneTools tools_{*this};
  SceneSelection selection_{*this};
  SceneClipboard clipboard_{*this};
  SceneEdits edits_{*this};
  SceneMaterials materials_{*this};
  SceneOverlays overlays_{*this};
  ScenePicking picking_{*this};
  ScenePlacements placements_{*this};
  ScenePlantLegends legends_{*this};
  SceneDeferredRebuild deferredRebuild_{*this};
  SceneWalkthrough walkthrough_{*this};
  SceneDocument document_{*this};
  SceneListHost listHost_{*this};
};

// The scene of the program, or null before it is made and after it is gone.
Scene* GetScene();

// The creator of the scene, handed to RegisterAllCreators at start-up.
using CreatorScene = ClassCreator<Scene>;
ControlCreator* GetCreatorScene();
