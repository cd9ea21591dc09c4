#pragma once
// What the scene needs of the layers above the model: the application
// frame (main window, view, settings, messages, property panels), the
// render context while the scene draws, the walkthrough environment and
// the movie recorder.
//
// Each is a narrow interface that the layer owning the real thing registers
// at start-up, so that the scene builds and runs without a window. Without
// a registration the scene reaches a default that does nothing: no window
// to refresh, no panel, nothing drawn, no effects, no recorder.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"

class Control;
class Object;
class RenderContext;
struct MovieOptions;  // the recorder's options, opaque to the scene
struct PanelRequest;

// The main window's placement (position, size, maximised), saved before a
// full-screen walkthrough and put back after it.
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// Buttons and box types of App::MessageBoxId.
inline constexpr int kMessageIdYes = 6;
inline constexpr int kMessageIdNo = 7;
inline constexpr int kMessageIdCancel = 2;
inline constexpr int kMessageBoxError = 0x10;

// ---- The application frame.

class SceneFrame {
 public:
  virtual ~SceneFrame();

  // View::ResetCameras: the view's camera slots frame the lot around the
  // terrain (null: none).
  virtual void ResetCameras(Object* terrain) {}
  // The view window repaints at once, not only at the next frame.
  virtual void RepaintNow() {}
  // AppWin::UpdateTitleAndMenus.
  virtual void UpdateTitleAndMenus() {}
  // AppWin::ShowHelpTopic.
  virtual void ShowHelpTopic(int topic) {}
  // AppWin::ShowControlBars with re-layout.
  virtual void ShowControlBars(bool show) {}
  virtual WindowPlacement GetWindowPlacement() const { return {}; }
  virtual void SetWindowPlacement(const WindowPlacement& placement) {}
  // App::MessageBoxId: shows the string formatted with the argument and
  // answers the button pressed (cancel without a window).
  virtual int MessageBox(int stringId, const QString& argument, int type) {
    return kMessageIdCancel;
  }
  // ScreenSaverBlocker::Acquire / Release.
  virtual void KeepDisplayAwake(bool on) {}

  // The view: View::PopViewHistory (id) and making the view's active
  // camera current again after the walkthrough.
  virtual void PopViewHistory(int id) {}
  virtual void ActivateViewCamera() {}

  // The settings: the debug flag word (bit 0: pick lines), the
  // "testbump" command-line switch and the "BumpMapping" option it
  // toggles, immediate updates (Settings::GetRunFlag), the statistics
  // option, the walkthrough type ("LWType"), full-screen walkthrough, and
  // the one-frame request bit 0x80, cleared after a frame on the screen.
  virtual uint32_t GetDebugFlags() const { return 0; }
  virtual bool IsTestBump() const { return false; }
  virtual void ToggleBumpMapping() {}
  virtual bool IsImmediateUpdate() const { return false; }
  virtual bool ShowsStatistics() const { return false; }
  virtual int GetWalkthroughType() const { return 0; }
  virtual bool IsFullScreenWalkthrough() const { return false; }
  virtual void ClearOneFrameRequest() {}

  // The property panel in place (AppWin's current panel): whether one is
  // open, the class id it was made for, whether it is busy, its help id; a
  // new object list for it, and its values refreshed.
  virtual bool HasPanel() const { return false; }
  virtual int GetPanelClassId() const { return 0; }
  virtual bool IsPanelBusy() const { return false; }
  virtual int GetPanelHelpId() const { return 0; }
  virtual void SetPanelObjects(const std::vector<Object*>& objects) {}
  virtual void RefreshPanelValues() {}
  // Puts the panel that the interface makes for the request in place of
  // the current one.
  virtual void ShowPanel(const PanelRequest& request) {}

  // The movie-done dialog (MovieDoneDlg) with the path, the frame count,
  // the seconds the recording took, frames per second, the length in
  // seconds and the file size (-1: unknown).
  virtual void ShowMovieDone(const QString& path, int frames, int seconds, float framesPerSecond,
                             double length, int64_t fileSize) {}
};

// The registered frame, or a default that does nothing.
SceneFrame& GetSceneFrame();
// Returns the previous registration; null: none.
SceneFrame* SetSceneFrame(SceneFrame* frame);

// ---- The render context while the scene draws.

// One vertex of the scene's marker lines: a point and its colour (ARGB).
struct MarkerVertex {
  Point3 point;
  uint32_t colour = 0;
};
static_assert(sizeof(MarkerVertex) == 16);

class SceneRenderer {
 public:
  virtual ~SceneRenderer();

  // The device's id (pick) pass, its overlay check (screen texts are
  // skipped), its off-screen state; the context draws to the screen.
  virtual bool IsIdPass(RenderContext& context) const { return false; }
  virtual bool IsOverlayCheck(RenderContext& context) const { return false; }
  virtual bool IsOffscreen(RenderContext& context) const { return false; }
  virtual bool DrawsToScreen(RenderContext& context) const { return true; }

  // RenderContext::PassKind: 0 a view or picture, 1 and 2 the water
  // passes, 3 a shadow-map pass.
  virtual int GetPassKind(RenderContext& context) const { return 0; }
  // RenderContext::FlushDeferred.
  virtual void FlushDeferred(RenderContext& context) {}
  // The terrain draws its pending overlay in the plan.
  virtual void DrawTerrainOverlay(RenderContext& context, Object& terrain) {}
  // The design's plan grid over the terrain's bounds, as the settings show
  // it; drawn after the ground, over it.
  virtual void DrawPlanGrid(RenderContext& context, Object& terrain) {}
  // EffectList::Draw of the scene's running effects.
  virtual void DrawEffects(RenderContext& context) {}
  // The logo laid over the view (rendered pictures, the walkthrough),
  // after everything the scene draws.
  virtual void DrawLogo(RenderContext& context) {}
  // The device's disabled-layer colouring: switched as asked; returns
  // whether it was on.
  virtual bool SetDisabledLayerColouring(bool on) { return false; }
  // A refraction render that the terrain stays out of: nothing of the
  // ground (nor what lies on it) is drawn into it.
  virtual bool LeavesTerrainOut(RenderContext& context, Object& terrain) const { return false; }
  // RenderContext::DrawScreenPolyline with blend mode 64 (2 to 1,000
  // points).
  virtual void DrawScreenPolyline(RenderContext& context, const Point2* points, int count) {}
  // The marker lines: pairs of vertices, each pair a line.
  virtual void DrawMarkerLines(RenderContext& context, const MarkerVertex* vertices, int count) {}
  // RenderContext::DrawBoxEdges.
  virtual void DrawBoxEdges(RenderContext& context, const BoundingBox& box, uint32_t colour) {}
  // RenderContext::DrawScreenTextAt with the default colour.
  virtual void DrawScreenText(RenderContext& context, int x, int y, const QString& text) {}
};

SceneRenderer& GetSceneRenderer();
SceneRenderer* SetSceneRenderer(SceneRenderer* renderer);

// ---- The walkthrough environment, plants and accessories.

class Effect;
class ProgressDlg;  // the lightmap build's progress, opaque to the scene

// The settings the walkthrough start reads: the walkthrough type ("LWType":
// 1 follows a camera path, 2 panorama, others the free walk), the camera
// path's name ("LWCameraName"), "ShadowQuality" (0: no lightmaps), full
// screen, "WildlifeAmt", "TimeOfDay" (the preset index), improved water,
// and the sun and ambient light of the time of day.
struct LivewalkOptions {
  int walkthroughType = 0;
  QString cameraName;
  int shadowQuality = 0;
  bool fullScreen = false;
  int wildlifeAmount = 0;
  int timeOfDay = 0;
  bool improvedWater = false;
  Point3 sunDirection{0.0f, -1.0f, 0.0f};
  Point3 sunColour{1.0f, 1.0f, 1.0f};
  Point3 ambientColour{0.4f, 0.4f, 0.4f};
};

// What the lightmap build of the walkthrough start is given: the lighting
// mode (the shadow quality), the unit sun direction, the sun and ambient
// colours, and the progress title (string 6161).
struct LightmapRequest {
  int mode = 0;
  Point3 sunDirection;
  Point3 sunColour;
  Point3 ambientColour;
  int titleId = 6161;
};

class SceneEnvironment {
 public:
  virtual ~SceneEnvironment();

  // EffectLibrary::Load; false when it cannot be loaded.
  virtual bool LoadEffectLibrary() { return true; }
  // The plant defaults are created and loaded (PlantDefaults::Load).
  virtual void LoadPlantDefaults() {}
  // The set-up of a new system object: Skybox::LoadFaces, Terrain::Init,
  // the compass's initialisation. Nothing for other classes.
  virtual void InitSystemObject(Object& object) {}

  // EffectList::Update, EffectList::Clear of the scene's running effects.
  virtual void UpdateEffects() {}
  virtual void ClearEffects() {}
  // SoundSystem::MuteEffects / UnmuteEffects.
  virtual void MuteEffects() {}
  virtual void UnmuteEffects() {}
  // LivewalkState::Release and the walkthrough's extra effect list.
  virtual void ReleaseWalkthroughState() {}
  // The walkthrough state releases its device surface.
  virtual void OnDeviceLost() {}
  // Device::SetFullscreen.
  virtual void SetFullscreen(bool on) {}
  // The device renders into an off-screen target.
  virtual bool IsDeviceOffscreen() const { return false; }

  // RenderPlantSymbols::Enqueue / Unlink / Reorder of the plant on the
  // plan-symbol renderer, and the refresh of a plant legend.
  virtual void AddPlantSymbol(Object& renderer, Object& plant) {}
  virtual void RemovePlantSymbol(Object& renderer, Object& plant) {}
  virtual void UpdatePlantSymbol(Object& renderer, Object& plant) {}
  virtual void RefreshLegend(Object& legend) {}
  // The scene's deferred rebuild: a legend whose refresh is pending waits
  // for it (its refresh moves 2 seconds on), and builds its table when it
  // runs. True when the legend rebuilt.
  virtual void PostponeLegend(Object& legend) {}
  virtual bool RunLegendRefresh(Object& legend) { return false; }
  // A mouse button is held (a drag in progress).
  virtual bool IsMouseHeld() const { return false; }

  // An accessory's model as placement snapping reads it: the model's file
  // name, its bounds and its transform. False for an accessory without a
  // model.
  virtual bool GetAccessoryModel(Object& accessory, QString& fileName, BoundingBox& bounds,
                                 Matrix4& transform) {
    return false;
  }

  // ---- The walkthrough start (SceneWalkthrough::StartLivewalk).

  // The settings the start reads.
  virtual LivewalkOptions GetLivewalkOptions() const { return {}; }
  // A camera path that cannot be found turns the walk into the free walk.
  virtual void SetWalkthroughType(int type) {}
  // SoundSystem::Init for the main window when the sound has no device yet.
  virtual void InitSound() {}
  // Switches the view to its perspective camera through a new view-history
  // entry with the id; false when no entry was taken.
  virtual bool PushWalkthroughView(int id) { return false; }
  // The scene's camera paths (each name once), and the one of them named
  // `name` without regard to case, or null.
  virtual Object* FindCameraPath(const QString& name, std::vector<Object*>& listed) {
    return nullptr;
  }
  // The "active" (followed) flag of a camera path.
  virtual void SetCameraPathActive(Object& camera, bool on) {}
  // The lightmap build of the start: an LMapMgr made through the registry,
  // lit by the request and destroyed again. False when the build failed
  // or the user cancelled it.
  virtual bool BuildLightmaps(const LightmapRequest& request, ProgressDlg* progress) {
    return true;
  }
  // The walkthrough's animals: a new empty animal list; `count` butterflies
  // made and set up (the scene queues them); the birds and the fish into
  // the animal list; the animal list deleted (a cancelled start).
  virtual void ResetAnimals() {}
  virtual void SpawnButterflies(int count, std::vector<Object*>& out) {}
  virtual void SpawnBirds() {}
  virtual void DeleteAnimals() {}
  // A new LivewalkState (improved water is on); whether one exists.
  virtual void CreateWalkthroughState() {}
  virtual bool HasWalkthroughState() const { return false; }

  // ---- The scene's running effects (EffectList).

  // EffectLibrary::CreateEffectByType of the definition, owned by the owner
  // and appended to the list; null when none results.
  virtual Effect* AddEffect(const QString& name, const Point3& position, const Point3& direction,
                            const Control* owner) {
    return nullptr;
  }
  // Sets the effect's owner and appends it.
  virtual void AttachEffect(Effect& effect, const Control* owner) {}
  // Every effect of the owner (null: every effect) queued for deletion and
  // taken out of the list.
  virtual void RemoveEffectsOf(const Control* owner) {}
  // The effect queued for deletion and taken out, when it is in the list.
  virtual void RemoveEffect(Effect& effect) {}
};

SceneEnvironment& GetSceneEnvironment();
SceneEnvironment* SetSceneEnvironment(SceneEnvironment* environment);

// ---- The movie recorder (CreateAvi, CreateWmv).

class MovieRecorder {
 public:
  virtual ~MovieRecorder();
  // Begins the file; false when it cannot be begun.
  virtual bool Begin(const QString& path, const MovieOptions* options, Object* camera) = 0;
  // Takes the frame just rendered; false when writing fails or the
  // recording was cancelled.
  virtual bool TakeFrame() = 0;
  // Closes the file; true when it was written.
  virtual bool Finish() = 0;
  // Closes and drops the file.
  virtual void Abandon() = 0;
  virtual bool IsCancelled() const = 0;
  // The recorder has told the user itself why its file could not be
  // written (the scene adds no message of its own then).
  virtual bool HasReportedFailure() const { return false; }
  virtual int GetFrameCount() const = 0;
  virtual float GetFramesPerSecond() const = 0;
  // GetTimeMs when the recording started.
  virtual uint32_t GetStartTimeMs() const = 0;
  // Frames written / frames per second.
  virtual double GetLength() const = 0;
  // The size of the written file; -1 when it cannot be opened.
  virtual int64_t GetFileSize() const = 0;
  // "Movie creation aborted.", once per movie.
  virtual void ShowAbortMessage() = 0;
};

enum class MovieKind { kAvi, kWmv };
// Makes a recorder of the kind; null: none can be made.
using MovieRecorderMaker = std::unique_ptr<MovieRecorder> (*)(MovieKind kind);
MovieRecorderMaker GetMovieRecorderMaker();
MovieRecorderMaker SetMovieRecorderMaker(MovieRecorderMaker maker);

// ---- The scene's symbol holder.

// The logo symbol that the scene draws over its pictures (a plan symbol,
// made by class id through the creator registry) is made anew for every
// design: SceneDocument::Clear destroys the old one and asks the registered maker
// for the new one. The layer that owns the plan classes registers it; none:
// the scene holds no symbol.
using SymbolHolderMaker = Control* (*)();
SymbolHolderMaker GetSymbolHolderMaker();
// Returns the previous registration; null: none.
SymbolHolderMaker SetSymbolHolderMaker(SymbolHolderMaker maker);

// ---- Stand-ins of the system objects.

class ControlCreator;

// Until the sky box, terrain, plan-symbol renderer and render batch
// classes are part of the build, the program registers these
// creators for them (RegisterAllCreators), so that a design starts with its
// system objects. Each makes a bare system object of its class: not a user
// object, drawn as nothing; the terrain is a flat ground surface from the
// origin to its extent in X and Z, drawing nothing (the plan grid is drawn
// by the terrain's drawing object). The compass's stand-in is for tests that
// run the scene without the plan annotations: the program registers the
// compass's own class.
ControlCreator* GetSystemStandInCreator(int classId);
std::vector<ControlCreator*> SystemStandInCreators();
// The stand-in terrain's extent in X and Z (inches).
inline constexpr float kStandInTerrainExtent = 1200.0f;
// The terrain's render priority: drawn before every object on it.
inline constexpr uint32_t kTerrainRenderPriority = 0x2000000;
