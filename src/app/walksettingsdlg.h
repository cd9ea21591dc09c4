#pragma once
// "Livewalk Walkthrough Settings", shown before a walkthrough starts: how
// the camera is driven (by the user, along a named walkthrough camera, or
// as a panorama from a fixed point), the mouse behaviour of the
// user-driven camera, full-screen display and its resolution, and the
// shadow quality. It can open the environment settings.
//
// OK stores the full-screen resolution, the shadow quality, the camera mode
// and camera name in the design's settings and the mouse and full-screen
// options in the profile; the main window then starts the walkthrough.

#include <QString>
#include <vector>

#include "app/graphicssettingsdlg.h"
#include "core/control.h"
#include "ui/entrydlgs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QWidget;

// One entry of the camera list: a name and the first walkthrough camera of
// the design that carries it.
struct WalkCameraEntry {
  QString name;
  ControlRef camera;
};

class LivewalkSettings : public BaseDialog {
 public:
  static constexpr int kDialogId = 4059;
  static constexpr int kCommand = 5103;
  static constexpr int kHelpTopic = 573;
  static constexpr int kModeStandard = 0;
  static constexpr int kModeCamera = 1;
  static constexpr int kModePanorama = 2;

  // The design's walkthrough cameras, each name once, in list order. The
  // camera objects register it; without one the design has no cameras.
  using CameraLister = std::vector<WalkCameraEntry> (*)();
  static CameraLister SetCameraLister(CameraLister lister);

  // Loads the members from the settings and fills the lists.
  LivewalkSettings(QWidget* parent, const GraphicsFacts& facts);
  ~LivewalkSettings() override;

  // The main window's command: runs the dialog over the frame unless a
  // walkthrough runs or the dialog is open already; after OK the
  // walkthrough starts. True when the dialog ended with OK.
  static bool Run(QWidget* frame);

  int GetCameraMode() const { return mode_; }
  int GetCameraIndex() const { return camera_; }
  int GetShadowQuality() const { return shadow_; }

  // OK: every option stored.
  void accept() override;

  QRadioButton* GetModeButton(int mode) const;
  QComboBox* GetCameraCombo() const;
  QLabel* GetCameraLabel() const;
  QCheckBox* GetInvertBox() const;
  QCheckBox* GetAutoLevelBox() const;
  QCheckBox* GetFullScreenBox() const;
  QComboBox* GetResolutionCombo() const;
  QLabel* GetResolutionLabel() const;
  QComboBox* GetShadowCombo() const;
  QLabel* GetShadowLabel() const;

  // The control ids.
  static constexpr int kModeIds[3] = {3167, 3070, 7078};
  static constexpr int kCameraComboId = 3091;
  static constexpr int kCameraLabelId = 3090;
  static constexpr int kInvertId = 3152;
  static constexpr int kAutoLevelId = 3069;
  static constexpr int kFullScreenId = 3071;
  static constexpr int kResolutionComboId = 4383;
  static constexpr int kResolutionLabelId = 3411;
  static constexpr int kShadowComboId = 4371;
  static constexpr int kShadowLabelId = 4452;
  static constexpr int kEnvironmentButtonId = 3;

 protected:
  void DoDataExchange(DataExchange& dx) override;
  // Without cameras only the standard mode; the camera row for the modes
  // that follow a camera, the mouse options for the standard one; the
  // resolution only for full screen.
  void UpdateControls() override;
  void ValidateFields() override { UpdateData(true); }
  // Runs the environment settings over this dialog.
  virtual void OnEnvironmentSettings();

 private:
  void FillShadowCombo();
  void FillResolutionCombo();
  void FillCameraCombo();

  GraphicsFacts facts_;
  std::vector<WalkCameraEntry> cameras_;
  int mode_ = kModeStandard;
  int camera_ = -1;
  bool invert_ = false;
  bool autoLevel_ = false;
  bool fullScreen_ = false;
  int resolution_ = 0;
  int shadow_ = 0;
};
