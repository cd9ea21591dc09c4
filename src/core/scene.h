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
// the slot of the current tool, the editing flags, and the layers.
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
#include "core/sceneobjectlist.h"
#include "geometry/shape.h"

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
  // Marks the scene changed. Recording the change as an undoable selection
  // step belongs to the selection commands, which are not part of the scene
  // yet.
  void CommitSelection(const std::vector<Object*>& before) override;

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

  // ---- The current tool: its control and class id, and the class id of
  // the tool before it. The scene holds them; switching tools is the
  // tools' business.
  Control* GetTool() const { return tool_; }
  int GetToolClassId() const { return toolClassId_; }
  int GetPreviousToolClassId() const { return previousToolClassId_; }
  void SetToolSlot(Control* tool, int classId);

  // ---- Editing flags.

  bool IsSubObjectMode() const override { return subObjectMode_; }
  void SetSubObjectMode(bool on) { subObjectMode_ = on; }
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

  // ---- ObjectScene: the grid index and snapping. The grid index and the
  // snap query are not part of the scene yet: nothing is filed, and no
  // point snaps (out is the point itself).
  void AddToGrid(Object& object) override {}
  void RemoveFromGrid(Object& object) override {}
  void UpdateInGrid(Object& object, bool propagate) override {}
  bool SnapPoint(Point3& out, const Point3& point, int mode) override;
  void ReadSnapQuery(const SnapQuery& query, Point3& cursor, const Shape*& excluded,
                     uint32_t& options) const override;
  void TestSnapRadius(SnapQuery& query, const Point3& centre, float radius, float startAngle,
                      float endAngle) override {}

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

  Control* tool_ = nullptr;
  int toolClassId_ = 0;
  int previousToolClassId_ = 0;

  bool subObjectMode_ = false;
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
