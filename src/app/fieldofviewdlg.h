#pragma once
// "Field of View": the design's perspective field of view in whole degrees,
// 30 to 90, set with a slider or typed into a number field, and shown at
// once. While the perspective view is active the camera moves along its line
// of sight so that the scene keeps about its size on the screen: its
// distance to the target is always derived from the one the dialog opened
// with, so returning to the opening value restores the opening camera.
// Cancel puts the opening value and camera back.

#include "geometry/point.h"
#include "ui/entrydlgs.h"

class QLineEdit;
class QPushButton;
class Slider;
class View;

class FovDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4080;
  static constexpr int kHelpTopic = 571;
  static constexpr int kSliderId = 3118;
  static constexpr int kEditId = 3117;
  static constexpr int kResetId = 902;
  static constexpr int kMinimum = 30;
  static constexpr int kMaximum = 90;
  static constexpr int kDefault = 60;

  // view: the view whose perspective camera follows (null: none).
  FovDlg(View* view, QWidget* parent);
  ~FovDlg() override;

  int GetFov() const { return fov_; }
  // Writes the field of view into the design's setting and, in the
  // perspective view, moves the camera.
  void Apply();
  // Reset: 60 degrees, applied at once.
  void Reset();
  void reject() override;

  // The factor the opening camera distance is multiplied by when the field
  // of view changes by `delta` degrees: wider brings the camera closer.
  static float DistanceFactor(float delta);

  Slider* GetSlider() const { return slider_; }
  QLineEdit* GetEdit() const { return edit_; }
  QPushButton* GetResetButton() const { return reset_; }

 protected:
  void ValidateFields() override;

 private:
  // The slider saved into the value (save) or set from it; the field shows
  // the value and a new one is applied.
  void Exchange(bool save);

  View* view_ = nullptr;
  int fov_ = kDefault;
  int openingFov_ = kDefault;
  int appliedFov_ = kDefault;
  Point3 openingEye_;
  Slider* slider_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPushButton* reset_ = nullptr;
};
