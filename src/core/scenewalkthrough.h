#pragma once
// The scene's walkthrough: its start and stop, the running effects, and the
// movie recorded while it runs. The editing flag that says it runs is the
// scene's (Scene::IsWalkthroughRunning); the scene owns one of these
// (Scene::Walkthrough).

#include <QString>
#include <cstdint>
#include <memory>

#include "core/control.h"
#include "core/object.h"
#include "core/scenehooks.h"

class Scene;
struct Point3;

class SceneWalkthrough {
 public:
  explicit SceneWalkthrough(Scene& scene);
  ~SceneWalkthrough();
  SceneWalkthrough(const SceneWalkthrough&) = delete;
  SceneWalkthrough& operator=(const SceneWalkthrough&) = delete;

  // ---- The start (scene_livewalk.cpp).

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
  // Starts the walkthrough for a recording (StartLivewalkFor, which the
  // walkthrough start registers); true when it runs.
  using LivewalkStarter = bool (*)(Scene& scene);
  static LivewalkStarter SetLivewalkStarter(LivewalkStarter starter);
  // The starter of walkthroughs asked for by the movie recording and the
  // walkthrough command (StartLivewalk, not prepare-only).
  static bool StartLivewalkFor(Scene& scene);

  // ---- The stop.

  // Ends the walkthrough (only while it runs) and returns to editing with
  // the move tool.
  void StopLivewalk();
  // What the walkthrough start records for the stop: the view-history
  // entry to pop (0: none) and the window placement before a full-screen
  // walkthrough.
  void SetViewHistoryEntry(int id) { viewHistoryId_ = id; }
  void SetSavedWindowPlacement(const WindowPlacement& placement) { savedPlacement_ = placement; }
  // Pops the view-history entry still recorded (the camera to put back
  // belongs to a design being cleared).
  void PopViewHistory();
  // Queues the deletion of every animal (actor) of the scene.
  void DeleteActors();

  // ---- The running effects: the effect of the definition at the
  // placement, owned by the owner and listed (null when none results); an
  // effect made elsewhere listed with its owner; the owner's effects (null:
  // all) removed; one effect removed when it is listed.

  Effect* AddEffect(const QString& name, const Point3& position, const Point3& direction,
                    const Control* owner);
  void AttachEffect(Effect* effect, const Control* owner);
  void RemoveEffectsOf(const Control* owner);
  void RemoveEffect(Effect* effect);

  // ---- Movies.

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
  // The frame update's share: a walkthrough frame drawn to the screen since
  // the last update goes to the movie (CheckMovieFrame).
  void TakeDrawnMovieFrame();
  // The drawing's share: a walkthrough frame reached the screen.
  void MarkMovieFrameDrawn() { movieFrameDrawn_ = true; }
  // Writes the movie out and tells the user (the frame update, once the
  // walkthrough has ended).
  void FinishMovie();
  // Drops the movie unwritten (the design is being cleared).
  void AbandonMovie();
  // The scene ends: the movie, the walkthrough's device state and the view
  // it would have put back are let go.
  void Release();

 private:
  Scene& scene_;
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
};
