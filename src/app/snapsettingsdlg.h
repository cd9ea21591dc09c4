#pragma once
// "Snap and grid settings": which snap kinds are active, the pick tolerance
// in pixels, angle snapping and its step, and the plan grid's visibility,
// size, major-line spacing and colour. The typed values are corrected when
// their field is left and again at OK; the design's settings change only
// with OK, which also marks the design modified.

#include <cstdint>

#include "ui/entrydlgs.h"

class ColorWindow;
class QCheckBox;
class QLineEdit;

class SnapSettings : public BaseDialog {
 public:
  static constexpr int kDialogId = 4064;
  static constexpr int kHelpTopic = 791;
  static constexpr int kColorId = 3095;
  static constexpr int kSnapsId = 7110;
  static constexpr int kFirstKindId = 7100;  // 7100..7104 the kinds, 7105 the tooltips
  static constexpr int kToleranceId = 3298;
  static constexpr int kAngleSnapId = 3064;
  static constexpr int kAngleId = 3297;
  static constexpr int kShowGridId = 7098;
  static constexpr int kHiddenGridId = 7254;
  static constexpr int kGridSizeId = 7108;
  static constexpr int kMajorLinesId = 7109;
  // The grid size's limits, in inches: the smallest is one inch in English
  // units and one centimetre in metric units.
  static constexpr float kMinGridEnglish = 1.0f;
  static constexpr float kMinGridMetric = 0.3937008f;
  static constexpr float kMaxGrid = 600.0f;

  explicit SnapSettings(QWidget* parent);
  ~SnapSettings() override;

  // OK: the fields corrected, then every value stored in the design's
  // settings.
  void accept() override;
  // The colour dialog on the grid colour; the swatch shows the choice.
  void OnGridColor();

  uint32_t GetGridColor() const { return gridColor_; }
  float GetMinGridSize() const { return minGrid_; }

  QCheckBox* GetSnapsBox() const { return snaps_; }
  // The five snap kinds: grid, point, edge, midpoint, perpendicular.
  QCheckBox* GetKindBox(int index) const { return kinds_[index]; }
  QCheckBox* GetTipsBox() const { return tips_; }
  QCheckBox* GetAngleSnapBox() const { return angleSnap_; }
  QCheckBox* GetShowGridBox() const { return showGrid_; }
  QCheckBox* GetHiddenGridBox() const { return hiddenGrid_; }
  QLineEdit* GetToleranceEdit() const { return tolerance_; }
  QLineEdit* GetAngleEdit() const { return angle_; }
  QLineEdit* GetGridSizeEdit() const { return gridSize_; }
  QLineEdit* GetMajorLinesEdit() const { return majorLines_; }
  ColorWindow* GetColorWindow() const { return colour_; }

  // The "SnapTypes" bit of each of the five kinds, in the boxes' order.
  static constexpr uint32_t kKindBits[5] = {2, 4, 1, 8, 16};

 protected:
  void ValidateFields() override;
  // The five snap kinds and the tooltips are enabled exactly when snapping
  // is on.
  void UpdateControls() override;

 private:
  // Each field's correction; the value it stands for is answered.
  float ValidateGridSize();
  float ValidateAngle();
  int ValidateTolerance();
  int ValidateMajorLines();

  float minGrid_ = kMinGridEnglish;
  uint32_t gridColor_ = 0;
  QCheckBox* snaps_ = nullptr;
  QCheckBox* kinds_[5] = {};
  QCheckBox* tips_ = nullptr;
  QCheckBox* angleSnap_ = nullptr;
  QCheckBox* showGrid_ = nullptr;
  QCheckBox* hiddenGrid_ = nullptr;
  QLineEdit* tolerance_ = nullptr;
  QLineEdit* angle_ = nullptr;
  QLineEdit* gridSize_ = nullptr;
  QLineEdit* majorLines_ = nullptr;
  ColorWindow* colour_ = nullptr;
};
