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
// the layers, and the grid index through which objects are picked and
// surface changes reach the objects around them. The selection's own work
// (sub-objects, highlights, the selection commands) is its SceneSelection.
//
// While it exists it answers the narrow interfaces that the model declares
// for it: ObjectScene, CmdScene, SceneObjectListHost and ShapeSceneFlags,
// and it registers its update order as the array SceneObjectIterator walks.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/cmd.h"
#include "core/control.h"
#include "core/layers.h"
#include "core/object.h"
#include "core/sceneclipboard.h"
#include "core/sceneedits.h"
#include "core/scenegrid.h"
#include "core/scenematerials.h"
#include "core/scenehooks.h"
#include "core/sceneobjectlist.h"
#include "core/sceneoverlays.h"
#include "core/sceneselection.h"
#include "geometry/shape.h"
#include "util/materialslist.h"

class MemStream;
class PersistStream;
class SceneBackPicture;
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

class Scene final : public Control,
                    public ObjectScene,
                    public CmdScene,
                    public SceneObjectListHost,
                    public ShapeSceneFlags {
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

  // ---- The deferred rebuild: costly work that follows many small changes
  // (the plant legends' tables) runs once, 2 seconds (frame time) after the
  // last change. Modifications, plant changes, camera updates, outlines
  // that open or close and the placement tools' previews ask for it; every
  // request moves it 2 seconds on, and so does every frame while a mouse
  // button is held (a drag). The frame update runs it outside the
  // walkthrough once its time has come.
  static constexpr uint32_t kDeferredRebuildDelayMs = 2000;
  void ScheduleDeferredRebuild();
  bool IsDeferredRebuildPending() const { return deferredRebuildPending_; }
  uint32_t GetDeferredRebuildDeadline() const { return deferredRebuildDeadline_; }
  // How many times it has run.
  int GetDeferredRebuildCount() const { return deferredRebuildCount_; }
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

  // 209 (409 in the photo edition) from construction, after every new
  // design, open and save; while a design is read, the version read.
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
  // Objects of disabled layers draw dimmed: the scene renderer sets the
  // device's disabled-layer colouring.
  bool SetDrawDimmed(RenderContext& context, bool dimmed) override;
  int GetPassKind(RenderContext& context) const override;

  // ---- The photograph behind the design (photo edition).

  // The scene's back picture: made at construction when a back-picture
  // factory is installed (the photo edition), made anew by every new
  // design, applied again by every open; null in the full edition.
  SceneBackPicture* GetBackPicture() const { return backPicture_.get(); }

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
  // The system object of the class that the scene holds (the sky box, the
  // terrain, the plan-symbol renderer, the render batch, the compass), or
  // null.
  Object* GetSystemObject(int classId) const;
  Object* GetTerrain() const { return FindTerrain(); }

  // ---- Document events.

  // Sends event 0, marks the design modified (event 2) and repaints the
  // view at once.
  void OnGrowthChanged();
  // Sends event 1.
  void OnSettingsChanged();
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

  // Outside the walkthrough, shows the help topic of the current tool, else
  // that of the open property panel, else topic 1040.
  void ShowContextHelp();

  // ---- Copied selections, shape files and what the clipboard offers.

  SceneClipboard& Clipboard() { return clipboard_; }

  // ---- Plan legends and plant symbols.

  // A legend registered twice is an unrecoverable error ("CadPlantLegend
  // instance is already in list.").
  void RegisterPlantLegend(Object& legend);
  // A legend that is not registered is an unrecoverable error
  // ("CadPlantLegend instance not found").
  void RemovePlantLegend(Object& legend);
  const std::vector<Object*>& PlantLegends() const { return legends_; }
  // Hand the plant to the plan-symbol renderer, then refresh every legend;
  // the update also redraws.
  void AddPlantSymbol(Object& plant);
  void RemovePlantSymbol(Object& plant);
  void UpdatePlantSymbol(Object& plant);

  // ---- Overlays: what is drawn over the view after the objects.

  SceneOverlays& Overlays() { return overlays_; }

  // ---- Priority commands (ignored during the walkthrough): 1003, 1008,
  // 1060, 1061 reorder the render priority in the first of the groups
  // 0x3000000, 0x14000000, 0x13000000, 0x4000000 where the command affects
  // an object; 1010 and 1011 reorder the topology order. True when a
  // command ran.
  bool OnPriorityCommand(int commandId);

  // ---- Frame update, drawing and movies (scene_update.cpp).

  // The per-frame update; answers the current tool's last hover check.
  bool UpdateFrame();
  void Update() override { UpdateFrame(); }
  // Draws the scene into the context (nothing while the change lock is
  // raised).
  void Render(RenderContext& context);
  // Starts a walkthrough movie: ".avi" records with the AVI writer, others
  // with the WMV writer. False (the file deleted) when it cannot start.
  bool StartMovieRecording(const QString& path, const MovieOptions* options, Object* camera);
  // After the viewport rendered a frame: the recorder takes it; a failure
  // stops the walkthrough. The frame update calls it for every walkthrough
  // frame drawn to the screen while a movie records, before anything moves
  // on.
  void CheckMovieFrame();
  bool IsRecordingMovie() const { return movie_ != nullptr; }
  // Escape in the walkthrough, closing the main window: while the
  // walkthrough runs with a movie current, the movie is marked aborted and
  // the user told (once); the next update outside the walkthrough drops it.
  void AbortMovie();
  // Ends the walkthrough (only while it runs) and returns to editing with
  // the move tool.
  void StopLivewalk();
  // What the walkthrough start records for the stop: the view-history
  // entry to pop (0: none) and the window placement before a full-screen
  // walkthrough.
  void SetViewHistoryEntry(int id) { viewHistoryId_ = id; }
  void SetSavedWindowPlacement(const WindowPlacement& placement) { savedPlacement_ = placement; }
  // Starts the walkthrough for a recording (Scene::StartLivewalk, which the
  // walkthrough start registers); true when it runs.
  using LivewalkStarter = bool (*)(Scene& scene);
  static LivewalkStarter SetLivewalkStarter(LivewalkStarter starter);

  // ---- The walkthrough start and the running effects (scene_livewalk.cpp).

  // Starts the walkthrough: the objects make their effects and are told,
  // four warm-up rounds run, the lightmaps are built (a cancelled or
  // failed build cancels the start and logs "*** Livewalk Canceled ***"),
  // the walkthrough tool, the animals and the water state are made, the
  // bars hidden and full screen entered. A prepare-only start (exports,
  // pictures of labels) keeps the tool, makes no animals, keeps the sound
  // muted and runs 120 frames of 0.1 s so that water and effects settle.
  // False when the walkthrough runs already or the start was cancelled.
  bool StartLivewalk(bool prepareOnly, ProgressDlg* progress = nullptr);
  // The frame counter when the walkthrough started; 0 when not running.
  uint32_t GetLivewalkStartFrame() const { return livewalkStartFrame_; }
  // The camera path the walkthrough follows, or null.
  Object* GetLivewalkCamera() const { return livewalkCamera_.GetObject(); }
  // During the 120 warm-up frames of a prepare-only or panorama start.
  bool IsLivewalkWarmingUp() const { return livewalkWarmUp_; }
  // The stop's share of the start's state: the camera path's display flags
  // as they were before the start, the animals, the start frame.
  void EndLivewalkStart();
  // The starter of walkthroughs asked for by the movie recording and the
  // walkthrough command (StartLivewalk, not prepare-only).
  static bool StartLivewalkFor(Scene& scene);

  // The running effects: the effect of the definition at the placement,
  // owned by the owner and listed (null when none results); an effect made
  // elsewhere listed with its owner; the owner's effects (null: all)
  // removed; one effect removed when it is listed.
  Effect* AddEffect(const QString& name, const Point3& position, const Point3& direction,
                    const Control* owner);
  void AttachEffect(Effect* effect, const Control* owner);
  void RemoveEffectsOf(const Control* owner);
  void RemoveEffect(Effect* effect);

  // ---- Property panel and placement snapping (scene_update.cpp).

  // Rebuilds the property panel from the selection.
  void UpdatePropertyPanel();
  // With a selection (system objects excluded) of one class, the last
  // selected object's MapCommandString; otherwise the string id unchanged.
  int MapToolCommandString(int toolClassId, int stringId);
  // Snaps a moved accessory's model onto the nearest placement point of
  // another accessory within 36 inches; false when none.
  bool FindSnapPlacement(const QString& modelFile, const Matrix4& transform,
                         const BoundingBox& bounds, Matrix4& out);
  // The placement table: per model file name, its (target model, relative
  // transform) records in file order.
  struct Placement {
    QString target;
    Matrix4 transform;
  };
  const std::vector<Placement>* FindPlacements(const QString& modelFile) const;
  // Reads "data\default\objectsnapinfo.txt" when the table is empty.
  void LoadPlacementTable();

  // ---- Design file (scene_file.cpp).

  // The control's own key=value Load and Save stay (they do nothing).
  using Control::Load;
  using Control::Save;
  // Writes the design to the path; true when the whole file was written
  // and put in place. A copy-only save (archive, backups, exports) leaves
  // the design's path and marks alone.
  bool Save(const QString& path, bool autoBackup, bool withThumbnail, bool copyOnly,
            bool embedCustomData, bool addToRecent);
  // Opens a design; false (the open design left as it was) when the file
  // cannot be read or its version is refused.
  bool Open(const QString& path);
  // Reads a design already in memory (text mode and byte-order mark as in
  // the file); the path names it. Open's work after the file was read.
  bool OpenFromStream(MemStream& stream, const QString& path);
  // A new, empty, untouched design.
  void NewDocument();
  // Empties the scene.
  void Clear();
  // Asks whether to save a modified design; false when the user cancels.
  bool QuerySaveChanges(int messageId = 6205);
  // The automatic backup, tested on every frame outside the walkthrough.
  void CheckAutoBackup();
  // Reads "CustomDataOffset" and, when not 0, the custom data it points
  // to (the stream returns to where it was); true when there was some.
  bool ReadCustomData(PersistStream& stream);

  const QString& GetDesignPath() const { return designPath_; }
  void SetDesignPath(const QString& path) { designPath_ = path; }
  // The path is the text of "Untitled".
  bool IsUntitled() const;
  // The opened file carried custom data (or a paste brought scene custom
  // data): every save appends the custom data.
  bool IsArchive() const { return archive_; }
  void SetArchive(bool on) { archive_ = on; }
  // A new design not yet modified.
  bool IsUntouched() const { return untouched_ && !modified_; }
  void ClearUntouched() { untouched_ = false; }
  uint32_t GetLastBackupTime() const { return lastBackupMs_; }
  void SetLastBackupTime(uint32_t ms) { lastBackupMs_ = ms; }
  // The design's price list.
  MaterialsList& GetPriceList() { return priceList_; }
  const MaterialsList& GetPriceList() const { return priceList_; }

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
  void SendEvent(int event, void* data, int size);

  SceneObjectList list_;
  Queue detaches_;
  Queue deletions_;
  Queue additions_;

  LayerList layers_;
  uint32_t fileVersion_ = kCurrentFileVersion;

  bool changed_ = false;
  bool modified_ = false;
  bool deferredRebuildPending_ = false;
  uint32_t deferredRebuildDeadline_ = 0;
  int deferredRebuildCount_ = 0;
  bool redraw_ = false;
  int changeLock_ = 0;
  // Above 0 while the current tool handles an input event.
  int toolInputDepth_ = 0;

  Object* FindTerrain() const;

  SceneGrid grid_;

  Control* tool_ = nullptr;
  ControlRef toolRef_;
  int toolClassId_ = 0;
  int previousToolClassId_ = 0;

  SceneSelection selection_{*this};
  SceneClipboard clipboard_{*this};
  SceneEdits edits_{*this};
  SceneMaterials materials_{*this};

  bool subObjectMode_ = false;
  bool subObjectSelected_ = false;
  bool walkthrough_ = false;
  bool insertPoints_ = false;
  bool tangentHandles_ = true;

  bool disableInactiveLayers_ = false;
  float planShadowOffset_ = 6.0f;
  int activeViewKind_ = kObjectViewPlan;

  // Start, overlays, frames and placement snapping.
  template <class Call>
  bool ForwardInput(Call call);
  void FinishMovie();
  void DrawOverlays(RenderContext& context);
  void DeleteActors();
  void RefreshLegends();
  // The frame update's check of the deferred rebuild, and the rebuild.
  void CheckDeferredRebuild();
  void RunDeferredRebuild();
  // The debug pick line of a pick, while the settings ask for them.
  void AddPickLine(const PickContext& context);

  // Legends by pointer (a legend leaves the list from its destructor, when
  // its reference no longer resolves) and by reference (only live ones are
  // refreshed).
  std::vector<Object*> legends_;
  std::vector<ControlRef> legendRefs_;
  SceneOverlays overlays_{*this};
  std::unique_ptr<MovieRecorder> movie_;
  QString moviePath_;
  // A walkthrough frame was drawn to the screen while the movie records.
  bool movieFrameDrawn_ = false;
  bool movieAborted_ = false;
  ControlRef movieCamera_;
  uint32_t movieCameraFlags_ = 0;
  int viewHistoryId_ = 0;
  WindowPlacement savedPlacement_;
  // The walkthrough start's state.
  uint32_t livewalkStartFrame_ = 0;
  ControlRef livewalkCamera_;
  uint32_t livewalkCameraFlags_ = 0;  // kAdvTopDown | kAdvPerspective before; 0: none saved
  bool livewalkCameraFlagsSaved_ = false;
  bool livewalkWarmUp_ = false;
  std::vector<QString> placementModels_;  // folded to lower case
  std::vector<std::vector<Placement>> placements_;

  // ---- Design file.
  QString designPath_;
  bool archive_ = false;
  bool untouched_ = false;
  uint32_t lastBackupMs_ = 0;
  MaterialsList priceList_;
  // The design's settings and saved views as text, kept while no reader of
  // them is registered (designfile.h), so that they are written back.
  std::vector<QString> keptSettings_;
  std::unique_ptr<SceneBackPicture> backPicture_;
  std::vector<QString> keptViews_;
};

// The scene of the program, or null before it is made and after it is gone.
Scene* GetScene();

// The creator of the scene, handed to RegisterAllCreators at start-up.
using CreatorScene = ClassCreator<Scene>;
ControlCreator* GetCreatorScene();
