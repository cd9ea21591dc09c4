#pragma once
// The Replace Color dialog: an old and a new colour (swatches that open the
// colour dialog, eyedroppers that pick from the picture as it was when the
// dialog opened), a tolerance and a strength. Pixels near the old colour
// move towards the new one, the nearer the more, with softened edges; a new
// colour that is the transparent key colour instead makes every pixel within
// the tolerance transparent, with hard edges, and the strength is disabled.
// Changes stay inside the selection when there is one. The canvas previews
// the result a little after each change; OK makes it one undo step and
// remembers the four values until the next New or Open, Cancel puts the
// opened picture back.

#include <QBasicTimer>
#include <cstdint>
#include <memory>

#include "piceditor/dialogs/glassdialog.h"
#include "piceditor/dialogs/valuefields.h"

class QLabel;

namespace dantrel {

class App;
class Button;
class Image;
class Scene;

class ReplaceColorDlg : public GlassDialog {
 public:
  // Control ids.
  static constexpr int kToleranceSlider = 3041;
  static constexpr int kToleranceEdit = 3042;
  static constexpr int kStrengthSlider = 3053;
  static constexpr int kStrengthEdit = 3054;
  static constexpr int kOldSwatch = 3051;
  static constexpr int kOldPicker = 3052;
  static constexpr int kNewSwatch = 3004;
  static constexpr int kNewPicker = 3016;
  static constexpr int kHelpTopic = 1233;
  // The command (and undo name) of the change.
  static constexpr int kCommandId = 1038;
  // The preview timer's period, and how long a change rests before it is
  // previewed.
  static constexpr int kPreviewTimerMs = 100;
  static constexpr uint32_t kPreviewDelayMs = 250;

  // Takes its values from the application's settings and a copy of the
  // current document's picture. The application must outlive the dialog.
  ReplaceColorDlg(App* app, QWidget* parent = nullptr);
  ~ReplaceColorDlg() override;

  // Restores the opened picture into the document and previews the current
  // values on it; force recomputes the match weights even when the old
  // colour and the tolerance did not change.
  void Recompute(bool force);
  // One beat of the preview timer: previews a change that has rested long
  // enough.
  void OnPreviewTimer();

  void OnOK() override;
  void OnCancel() override;
  void OnHelp() override;

  uint32_t OldColor() const { return oldColor_; }
  uint32_t NewColor() const { return newColor_; }
  int Tolerance() const { return tolerance_; }
  int Strength() const { return strength_; }
  // The time of the last change not yet previewed; 0 when none.
  uint32_t ChangeTime() const { return changeTime_; }
  bool IsPreviewTimerRunning() const { return previewTimer_.isActive(); }
  // The picture as the dialog found it (null once handed back by Cancel).
  const Image* Source() const { return source_.get(); }
  const Image* SoftWeights() const { return softWeights_.get(); }

  ValueField& ToleranceField() { return toleranceField_; }
  ValueField& StrengthField() { return strengthField_; }
  ColorField& OldField() { return oldField_; }
  ColorField& NewField() { return newField_; }

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  void OnCommand(int id) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The edits show the values, Strength follows the new colour, and a
  // change not yet previewed starts the preview's wait.
  void UpdateFields();
  bool NewColorIsKey() const;
  // Ends any eyedropper pick; true when one was on.
  bool EndPicking();
  void RepaintCanvas();

  App* app_;
  Scene* scene_ = nullptr;
  uint32_t oldColor_;
  uint32_t newColor_;
  int tolerance_;
  int strength_;
  uint32_t appliedOld_ = 0;
  uint32_t appliedNew_ = 0;
  int appliedTolerance_ = -1;
  int appliedStrength_ = -1;
  uint32_t changeTime_ = 0;
  std::unique_ptr<Image> source_;
  std::unique_ptr<Image> weights_;
  std::unique_ptr<Image> softWeights_;
  QBasicTimer previewTimer_;

  ValueField toleranceField_;
  ValueField strengthField_;
  ColorField oldField_;
  ColorField newField_;
};

}  // namespace dantrel
