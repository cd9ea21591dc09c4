#pragma once
// "Plant Growth": how much every plant of the design has grown beyond its
// own starting age, 0 to 240 months, set with a slider. The plants regrow
// while the slider moves; Cancel puts the opening growth back and regrows
// the plants to it when they were changed.

#include "ui/entrydlgs.h"

class QLabel;
class Slider;

class GrowthDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4049;
  static constexpr int kHelpTopic = 795;
  static constexpr int kSliderId = 3136;
  static constexpr int kAgeId = 3135;
  static constexpr int kMaximum = 240;  // months

  explicit GrowthDlg(QWidget* parent);
  ~GrowthDlg() override;

  int GetGrowth() const { return growth_; }
  void accept() override;
  void reject() override;

  Slider* GetSlider() const { return slider_; }
  QLabel* GetAgeLabel() const { return age_; }

 private:
  // The slider's value taken: the label and the design's setting follow,
  // and the plants regrow when the value is new.
  void OnSliderMoved();
  // The design's growth set to the value; the plants regrow when it differs
  // from the growth they last grew to.
  void ApplyGrowth(int growth);

  int growth_ = 0;
  int openingGrowth_ = 0;
  int appliedGrowth_ = 0;
  Slider* slider_ = nullptr;
  QLabel* age_ = nullptr;
};
