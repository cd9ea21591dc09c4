#pragma once
// The filter dialogs of the Tools menu: Blur, Sharpen, and Color and
// Brightness. Each takes a copy of the document's picture when it opens,
// shows its result on the canvas as a live preview while the values change,
// and on OK makes the change one undo step (none when nothing changed); on
// Cancel the document gets its picture back exactly as it was.
//
// Previews are debounced: a change schedules one, and the preview timer
// (every 100 ms) shows it once more than 250 ms have passed since the
// change. The first exchange when the dialog opens schedules one too, so the
// canvas shows the dialog's result without any input. The clock is the
// dialog's (GlassDialog::SetClock), so tests can step it.
//
// Blur and Sharpen mix the picture filtered once at full strength into the
// picture as it was by the amount (0..100 %), which is remembered in the
// editor's settings on OK only. Color and Brightness adjusts brightness,
// contrast, saturation and tint (-100..100 each, always starting at 0).
// With a selection only the selected pixels change; transparent-key pixels
// never do.

#include <QBasicTimer>
#include <cstdint>
#include <memory>

#include "piceditor/app/editorsettings.h"
#include "piceditor/dialogs/glassdialog.h"
#include "piceditor/dialogs/valuefields.h"

struct ColorMatrix;

namespace dantrel {

class App;
class Image;
class Scene;

// What the filter dialogs share: the document's picture as it was, the
// debounced preview, OK as one undo step, Cancel restoring the picture, the
// buttons and the help topic.
class PreviewDialog : public GlassDialog {
 public:
  static constexpr int kPreviewTimerMs = 100;
  // A preview shows once more than this has passed since the last change.
  static constexpr uint32_t kPreviewDelayMs = 250;
  static constexpr int kButtonWidth = 75;
  static constexpr int kButtonHeight = 24;

  ~PreviewDialog() override;

  // The document's picture as it was when the dialog opened; null once it
  // went back to the document (Cancel) or when there was no picture.
  const Image* Source() const { return source_.get(); }
  // Whether a change waits for its preview.
  bool IsPreviewPending() const { return changeTime_ != 0; }
  bool IsPreviewTimerRunning() const { return previewTimer_.isActive(); }
  // One beat of the preview timer: shows the pending preview once its delay
  // has passed.
  void OnPreviewTimer();

  // Commits the entries, shows the final result and records it as one undo
  // step; nothing more once the dialog has ended.
  void OnOK() override;
  // Gives the document its picture back and ends; nothing more once the
  // dialog has ended.
  void OnCancel() override;
  void OnHelp() override;

 protected:
  PreviewDialog(App& app, QWidget* parent, int helpTopic, int undoStringId);

  Scene* DocumentScene() const;
  // The document's selection mask when it has a selection, else null.
  const Image* SelectionMask() const;
  // Gives the document the picture (nothing for null).
  void ShowPicture(std::unique_ptr<Image> picture);
  // A change waits for its preview (the first change's time stands).
  void SchedulePreview();
  void ClearPendingPreview() { changeTime_ = 0; }
  // The result for the current values goes to the document.
  virtual void Preview() = 0;
  // Work of OK before the undo step is recorded (the final result is
  // already on the document).
  virtual void OnAccepted() {}

  // OK, Cancel and Help in a row at the height y, centred in the width.
  void AddButtons(int y, int width);
  // A label of the dialog at the rectangle.
  void AddLabel(const QString& text, const QRect& rect);

  void OnInitDialog() override;
  void timerEvent(QTimerEvent* event) override;

  App& app_;
  std::unique_ptr<Image> source_;

 private:
  // The dialog is over: no more previews.
  void Finish();

  int helpTopic_;
  int undoStringId_;
  QBasicTimer previewTimer_;
  uint32_t changeTime_ = 0;
  bool finished_ = false;
};

// What sets Blur and Sharpen apart.
struct AmountFilterKind {
  const char* caption;
  // The filter at full strength: source, mask (may be null), centre weight.
  std::unique_ptr<Image> (*filter)(const Image* source, const Image* mask, int centreWeight);
  // The remembered amount in the settings.
  int EditorOptions::*remembered;
  int helpTopic;
  int undoStringId;
};

// The one-slider dialog of Blur and Sharpen.
class AmountFilterDlg : public PreviewDialog {
 public:
  static constexpr int kAmountEdit = 3000;
  static constexpr int kAmountSlider = 3029;
  static constexpr int kCentreWeight = 16;

  // Filters the document's picture (or its selection) under the wait
  // cursor; the amount starts as the remembered one.
  AmountFilterDlg(const AmountFilterKind& kind, App& app, QWidget* parent = nullptr);
  ~AmountFilterDlg() override;

  int Amount() const { return amount_; }
  ValueField& AmountField() { return amountField_; }
  // The source filtered at full strength within the selection.
  const Image* Filtered() const { return filtered_.get(); }
  // The source and the filtered picture mixed by the amount (0..100 %): a
  // new picture, null without a picture. Pixels the filter left as they
  // were keep their value whatever the amount.
  std::unique_ptr<Image> Mix(int amount) const;

 protected:
  void DoDataExchange(bool save) override;
  void Preview() override;
  void OnAccepted() override;

 private:
  const AmountFilterKind& kind_;
  int amount_ = 100;
  std::unique_ptr<Image> filtered_;
  ValueField amountField_;
};

class BlurDlg : public AmountFilterDlg {
 public:
  static constexpr int kHelpTopic = 1230;
  static constexpr int kUndoStringId = 1030;
  explicit BlurDlg(App& app, QWidget* parent = nullptr);
};

class SharpenDlg : public AmountFilterDlg {
 public:
  static constexpr int kHelpTopic = 1231;
  static constexpr int kUndoStringId = 1029;
  explicit SharpenDlg(App& app, QWidget* parent = nullptr);
};

// The colour transform of the four values (-100..100 each), in single
// precision: the hue turned by the tint, then the saturation, then the
// contrast about mid-grey, then the brightness.
ColorMatrix BrightnessMatrix(int brightness, int contrast, int saturation, int tint);

class BrightnessDlg : public PreviewDialog {
 public:
  static constexpr int kHelpTopic = 1232;
  static constexpr int kUndoStringId = 1017;
  static constexpr int kBrightnessEdit = 3001;
  static constexpr int kBrightnessSlider = 3002;
  static constexpr int kContrastEdit = 3004;
  static constexpr int kContrastSlider = 3005;
  static constexpr int kSaturationEdit = 3017;
  static constexpr int kSaturationSlider = 3018;
  static constexpr int kTintEdit = 3032;
  static constexpr int kTintSlider = 3033;

  explicit BrightnessDlg(App& app, QWidget* parent = nullptr);
  ~BrightnessDlg() override;

  enum Value { kBrightness, kContrast, kSaturation, kTint, kValueCount };
  int ValueOf(Value which) const { return values_[which]; }
  ValueField& Field(Value which) { return fields_[which]; }
  // The last computed result; null before the first.
  const Image* Result() const { return result_.get(); }
  // The transform of the current values applied to the source (within the
  // selection); the document gets a copy.
  void Recompute();

 protected:
  void DoDataExchange(bool save) override;
  void Preview() override { Recompute(); }
  void OnAccepted() override;

 private:
  int values_[kValueCount] = {0, 0, 0, 0};
  int applied_[kValueCount] = {-1, -1, -1, -1};
  std::unique_ptr<Image> result_;
  ValueField fields_[kValueCount];
};

}  // namespace dantrel
