#pragma once
// The Livewalk tool: the current tool during the walkthrough. It turns the
// keyboard and the mouse into walking in the first person: the eye glides
// over the ground and over walkable objects (decks, stairs, pools, patios,
// ponds) at the walk height, turns with the mouse, walks and strafes with
// the arrows or W, A, S, D, rises and sinks with plus and minus, and speeds
// up while a key is held. A left click throws fish food, F1 shows the help,
// F5 takes a screen shot, V or F6 opens the viewpoints, Escape ends the
// walkthrough. It never edits the design.

#include <QPoint>
#include <QString>
#include <vector>

#include "geometry/angles.h"
#include "tools/panoramatool.h"
#include "tools/tool.h"

class ControlCreator;

class LivewalkTool final : public ToolOfKind<Tool, kClassLivewalkTool, 1903> {
 public:

  // Walking: the speed ramps after this long (seconds) up to 8 x the base.
  static constexpr uint32_t kRampDelayMs = 500;
  static constexpr float kMaxSpeedFactor = 8.0f;
  // The walk height's limits (twice the near distance; the far camera
  // limit) and the eye's box (inches).
  static constexpr float kMinWalkHeight = 12.0f;
  static constexpr float kMaxWalkHeight = 9600.0f;
  static constexpr float kEyeMin = -18000.0f;
  static constexpr float kEyeMaxPlan = 36000.0f;
  static constexpr float kEyeMaxHeight = 18000.0f;
  // The walk-surface pick: from this far above the eye to as far below.
  static constexpr float kPickReach = 3600.0f;
  // Mouse moves are ignored this long after a screen shot / the viewpoints.
  static constexpr uint32_t kShotSettleMs = 1000;
  static constexpr uint32_t kViewpointSettleMs = 500;

  // Keeps the display awake for the tool's life.
  LivewalkTool(int id, uint32_t serial);
  // Re-selects the saved objects (not while shutting down); releases the
  // display and the pictures.
  ~LivewalkTool() override;


  // The walk options, the eye at the walk height over the view's eye, the
  // heading and pitch of the view, the selection put aside, the ambient
  // sound.
  void Activate() override;
  // The keys of the frame: walking, strafing, turning, rising.
  void Update() override;
  // The software device refines a still picture once the camera rests.
  bool CheckHover() override;
  void Draw(RenderContext* context) override;
  // The left press throws fish food; the other buttons and the wheel are
  // taken and do nothing.
  bool OnLButtonDown(const QPoint& point) override;
  bool OnLButtonUp(const QPoint& point) override;
  bool OnMButtonDown(const QPoint& point) override;
  bool OnMButtonUp(const QPoint& point) override;
  bool OnRButtonDown(const QPoint& point) override;
  bool OnRButtonUp(const QPoint& point) override;
  bool OnMouseWheel(int lines) override;
  // Looks around; always taken.
  bool OnMouseMove(const QPoint& point) override;
  // Every key is taken.
  bool OnKeyDown(int key) override;
  bool OnKeyUp(int key) override;

  // Moves the eye by the direction (x strafes, z walks) in the tool's
  // heading at the walk speed of this frame, sets it on the walk surface and
  // applies the camera.
  void Move(const Point3& direction);
  // The height of the walk surface under the point: the nearest deck, deck
  // stairs, pool, pool decking, patio, patio stairs or pond below 3,600
  // inches above it, else the ground; 0 when nothing is hit.
  static float GroundHeight(const Point3& point);

  // ---- State, for tests.
  const Point3& GetEye() const { return eyeSnapshot_; }
  float GetYaw() const { return yaw_; }
  float GetPitch() const { return pitch_; }
  float GetWalkSpeed() const { return walkSpeed_; }
  float GetHeightSpeed() const { return heightSpeed_; }
  float HintAlphaNow();
  bool IsHintShown() const { return pictures_.IsHintShown(); }
  // The help overlay picture the walk loaded (empty: none).
  const QString& GetHelpPictureName() const { return pictures_.GetHelpPictureName(); }
  // The viewpoints dialog (V, F6 and the main window's command): on OK the
  // walk goes on from the chosen view.
  void EditViewpoints();

 private:
  // Seconds since the first input (0 before it).
  float SinceStart() const;
  void ApplyCamera();
  void TakeScreenshot();
  void MarkStarted();

  std::vector<ControlRef> savedSelection_;
  WalkHelpPictures pictures_;
  WalkMouseLook look_;
  bool started_ = false;
  uint32_t startMs_ = 0;  // tool clock
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  float heightSpeed_ = 48.0f;
  uint32_t heightRampStartMs_ = 0;
  bool heightRamping_ = false;
  Point3 lastEye_;
  Point3 lastTarget_;
  uint32_t lastChangeMs_ = 0;
  bool strafe_ = false;
  float baseWalkSpeed_ = 144.0f;
  float walkAccel_ = 180.0f;
  float baseHeightSpeed_ = 48.0f;
  float heightAccel_ = 180.0f;
  float turnSpeed_ = 60.0f * kDegreesToRadians;
  float walkSpeed_ = 144.0f;
  uint32_t walkRampStartMs_ = 0;
  bool walkRamping_ = false;
  uint32_t settleUntil_ = 0;  // 0: none
  bool shooting_ = false;
};

// The creator of the Livewalk tool, appended for the registration.
void AppendLivewalkToolCreators(std::vector<ControlCreator*>& out);
