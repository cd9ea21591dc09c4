#pragma once
// The panorama tool of the walkthrough: half a second after it starts it
// renders the six faces of a cube around the eye into picture files, maps
// them onto the panorama sky box and lets the user look around inside that
// cube with the mouse or the keys. Nothing but the textured cube is drawn,
// so looking around is fast. Escape ends the walkthrough.
//
// Also here, shared with the Livewalk tool (livewalktool.h): the mouse look
// of the walkthrough (turning by the mouse, the cursor kept near the middle
// of the view), the fading F1 hint, the look direction of a heading and a
// pitch, and the services of the walkthrough environment that the tools
// reach through WalkthroughServices.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/resource.h"
#include "geometry/angles.h"
#include "tools/tool.h"

class ControlCreator;
class Model;
class ProgressDlg;
class Texture;

// ---- The walkthrough environment as the walkthrough tools reach it.

// What the walkthrough tools need beyond the scene, the view and the
// settings. The defaults do what a program without a walkthrough
// environment can: the faces are rendered by the main view, the screen
// shot is the view's (asking for the file); the ambient sound, fish food,
// walkthrough cameras and movie abort do nothing. The application
// registers its own implementation; tests register fakes.
class WalkthroughServices {
 public:
  virtual ~WalkthroughServices();

  // View::RenderPanoramaFaces of the main view (false and no files
  // without a view).
  virtual bool RenderPanoramaFaces(const Point3& eye, QStringList& files, const QString& prefix,
                                   int renderMode, int faceSize, ProgressDlg* dialog);
  // View::TakeScreenshot of the main view, asking for the file.
  virtual void TakeScreenshot();
  // Plays the ambient sound file looping at volume 100 as a sound effect of
  // the scene owned by the tool (it ends with the walkthrough's effects).
  virtual void PlayAmbientSound(Control& owner, const QString& sound) {}
  // Launches one fish-food pellet from the point with the velocity (inches
  // per second) and queues it into the scene.
  virtual void LaunchFishFood(const Point3& position, const Point3& velocity) {}
  // Marks every walkthrough camera as not followed; when one is named
  // `name`, the eye of its preview pose (where its model stands on the
  // path) becomes `eye` and the answer is true.
  virtual bool FindWalkthroughCamera(const QString& name, Point3& eye) { return false; }
  // While a walkthrough movie is being recorded: marks it aborted (the user
  // is told once).
  virtual void AbortMovie() {}
};

// The registered services, or the defaults; never null.
WalkthroughServices& GetWalkthroughServices();
// Returns the previous registration; null restores the defaults.
WalkthroughServices* SetWalkthroughServices(WalkthroughServices* services);

// The view's render block: while the count is above 0 the frame loop does
// not render the main view normally (the panorama holds one count from its
// start until its faces are rendered, so the design does not flash up
// before the cube replaces it). The frame loop reads the count.
int ViewRenderBlockCount();

// ---- Shared pieces of the walkthrough tools.

// The pitch limit of the mouse look: 85 degrees up or down.
inline constexpr float kWalkPitchLimit = 1.4835298f;

// The look direction (length 10) of a heading and pitch: (0, 0, 10) turned
// about x by the pitch (positive looks down), then about y by the yaw (0
// looks along +z, a quarter turn along +x).
Point3 WalkLookDirection(float yaw, float pitch);
// The heading and pitch that look along the direction.
void WalkAnglesOf(const Point3& direction, float& yaw, float& pitch);

// The F1 hint's opacity `seconds` after the walk started: 1 for 3 seconds,
// then fading to 0 at 5.75 seconds; below 0 once it is over.
float WalkHintAlpha(float seconds);

// The mouse look of the walkthrough tools. The first move only stores the
// point; after it each move turns by the settings' mouse factors (the
// vertical one negated with "LWViewInverted"), both angles wrapped into one
// turn and the pitch kept within 85 degrees up or down. When the point
// leaves the square of 20 pixels around the middle of the view, the cursor
// is moved back to the middle, so the mouse can keep turning the same way.
class WalkMouseLook {
 public:
  // The centre square's half side (pixels), and the move a refined still
  // picture of the software device ignores.
  static constexpr int kRecentreSlack = 20;
  static constexpr int kRefinedStillSlack = 10;

  // True when the move turned the view (yaw and pitch changed); `still`
  // makes it count as no move (the point is stored all the same).
  bool Move(const QPoint& point, float& yaw, float& pitch, bool still = false);
  // The stored point (INT_MAX before the first move).
  QPoint GetPoint() const { return point_; }
  // Forgets the stored point: the next move only stores again.
  void Reset();
  // Moves the system cursor back to the stored point.
  void RestoreCursor() const;

 private:
  QPoint point_{kNoPoint, kNoPoint};
  static constexpr int kNoPoint = 0x7FFFFFFF;
};

// The help overlay and the fading F1 hint of the walkthrough tools.
class WalkHelpPictures {
 public:
  WalkHelpPictures();
  ~WalkHelpPictures();
  WalkHelpPictures(const WalkHelpPictures&) = delete;
  WalkHelpPictures& operator=(const WalkHelpPictures&) = delete;

  // Loads the help picture and the F1 hint picture (interface pictures);
  // an empty help picture name loads the hint alone, and the help overlay
  // then shows nothing.
  void Load(const QString& helpPicture);
  // The help picture asked for by the last Load (empty: none).
  const QString& GetHelpPictureName() const { return helpName_; }
  void Release();
  // The F1 hint's opacity at the time (seconds since the walk started);
  // once the hint has faded it is switched off for good and 0 comes back.
  float HintAlpha(float seconds);
  bool IsHintShown() const { return hintShown_; }
  // The help picture at (10, 10) while the settings' help overlay is on,
  // else the hint centred 20 pixels from the top while it is shown.
  void Draw(RenderContext& context, float seconds);

 private:
  ResRef<Texture> help_;
  ResRef<Texture> hint_;
  QString helpName_;
  bool hintShown_ = true;
};

// ---- The panorama tool.

class PanoramaTool final : public ToolOfKind<Tool, kClassPanoramaTool, 1903> {
 public:
  // The wait before the faces are rendered (seconds).
  static constexpr uint32_t kRenderDelayMs = 500;

  // Keeps the display awake for the tool's life; switches gamma off for the
  // tool's life (the user's option is kept).
  PanoramaTool(int id, uint32_t serial);
  // Deletes the face pictures with their folder and puts the user's gamma
  // option back, even while the program shuts down; re-selects the saved
  // objects (not while shutting down); releases the render block and the
  // display.
  ~PanoramaTool() override;


  // The eye (from the named walkthrough camera or the view, kept inside
  // the middle 80 % of the terrain), the render block, the selection put
  // aside, the pictures.
  void Activate() override;
  // The delayed rendering, the end after a cancelled rendering, the
  // keyboard turning.
  void Update() override;
  void Draw(RenderContext* context) override;
  // The mouse turns the view; always taken.
  bool OnMouseMove(const QPoint& point) override;
  // Escape ends the walkthrough, F1 toggles the help, F5 takes a screen
  // shot; every key is taken.
  bool OnKeyDown(int key) override;
  bool OnKeyUp(int key) override;

  // ---- State, for the frame and tests.
  const Point3& GetEye() const { return eyeSnapshot_; }
  float GetYaw() const { return yaw_; }
  float GetPitch() const { return pitch_; }
  bool IsCancelled() const { return cancelled_; }
  bool IsRenderPending() const { return renderPending_; }
  bool HoldsRenderBlock() const { return renderBlock_; }
  // The folder of the face pictures (empty until they are rendered) and
  // the pictures written.
  const QString& GetFolder() const { return folder_; }
  const QStringList& GetFaceFiles() const { return faceFiles_; }
  // The F1 hint's opacity now (switches the hint off once it has faded).
  float HintAlphaNow();
  bool IsHintShown() const { return pictures_.IsHintShown(); }

 private:
  void RenderPanorama();
  void ApplyCamera();
  void HoldRenderBlock();
  void ReleaseRenderBlock();
  // Seconds since the start (0 before it).
  float SinceStart() const;
  void DrawSkyBox(RenderContext& context);

  std::vector<ControlRef> savedSelection_;
  ResRef<Model> skyBox_;
  WalkHelpPictures pictures_;
  WalkMouseLook look_;
  bool started_ = false;
  uint32_t startMs_ = 0;   // tool clock
  uint32_t renderMs_ = 0;  // when the faces are due
  bool renderPending_ = false;
  bool rendering_ = false;
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  float turnSpeed_ = 60.0f * kDegreesToRadians;
  bool cancelled_ = false;
  bool savedGamma_ = true;
  bool renderBlock_ = false;
  QString folder_;
  QStringList faceFiles_;
};

// The creator of the panorama tool, appended for the registration.
void AppendPanoramaToolCreators(std::vector<ControlCreator*>& out);
