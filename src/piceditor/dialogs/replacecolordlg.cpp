/*
 * Recolours the pixels near a chosen colour, writing each preview straight into the document's
 * picture. source_ keeps an untouched clone, and Recompute copies it back before applying the
 * current values, so previews never build on one another. A change of value passes through
 * UpdateFields, which stamps changeTime_; the timer calls Recompute once the stamp is old enough,
 * and that clears it. OK forces a last Recompute and turns the clone and the result into a
 * command, while Cancel gives the clone back to the scene.
 */
#include "piceditor/dialogs/replacecolordlg.h"

#include <QLabel>
#include <QTimerEvent>

#include "piceditor/app/app.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorsettings.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/scene.h"
#include "piceditor/app/view.h"
#include "piceditor/image/colorfill.h"
#include "piceditor/image/image.h"
#include "piceditor/image/maskalpha.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/valuecontrols.h"

namespace dantrel {

namespace {

QLabel* ReplaceColorLabel(QWidget* parent, const char* text, const QRect& rect) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(rect);
  return label;
}

QWidget* ReplaceColorPlaceholder(QWidget* parent, const QRect& rect) {
  auto* placeholder = new QWidget(parent);
  placeholder->setGeometry(rect);
  return placeholder;
}

// A blank grey picture of the source's size; empty without a source.
std::unique_ptr<Image> ReplaceColorBlankLike(const Image* source) {
  // The Image object exists even without a source, so weights_ and softWeights_ are never null.
  auto picture = std::make_unique<Image>();
  if (source && !source->IsNull()) picture->CreateBlank(source->Width(), source->Height());
  return picture;
}

}  // namespace

ReplaceColorDlg::ReplaceColorDlg(App* app, QWidget* parent)
    : GlassDialog(parent, -1),
      app_(app),
      oldColor_(app->Settings().replaceOldColor),
      newColor_(app->Settings().replaceNewColor),
      tolerance_(app->Settings().replaceTolerance),
      strength_(app->Settings().replaceStrength) {
  setWindowTitle(QStringLiteral("Replace Color"));
  setFixedSize(300, 196);

  // Without a usable picture source_ stays null; the dialog still opens, but Recompute and OnOK
  // then leave the document alone.
  scene_ = app_->CurrentScene();
  if (scene_ && scene_->Picture() && !scene_->Picture()->IsNull())
    source_ = scene_->Picture()->Clone();
  weights_ = ReplaceColorBlankLike(source_.get());
  softWeights_ = ReplaceColorBlankLike(source_.get());

  EditorSettings* settings = &app_->Settings();
  ReplaceColorLabel(this, "Old color:", QRect(14, 10, 120, 18));
  oldField_.Create(this, &oldColor_, settings, ReplaceColorPlaceholder(this, {14, 30, 90, 44}),
                   kOldSwatch);
  oldField_.CreateEyedropper(QRect(110, 30, 24, 24), kOldPicker);
  ReplaceColorLabel(this, "New color:", QRect(158, 10, 120, 18));
  newField_.Create(this, &newColor_, settings, ReplaceColorPlaceholder(this, {158, 30, 90, 44}),
                   kNewSwatch);
  newField_.CreateEyedropper(QRect(254, 30, 24, 24), kNewPicker);
  // The eyedroppers pick from the picture as it was opened, not the preview.
  for (ColorField* field : {&oldField_, &newField_}) {
    // The eyedroppers get a plain pointer to the clone, which is why OnCancel has to detach them
    // before it gives the clone away.
    field->Eyedropper()->SetSourcePicture(source_.get());
    field->Eyedropper()->EndPicking();
  }

  ReplaceColorLabel(this, "Tolerance:", QRect(14, 92, 70, 20));
  toleranceField_.Create(this, &tolerance_, QRect(86, 92, 40, 20), kToleranceEdit,
                         ReplaceColorPlaceholder(this, {132, 92, 152, 20}), kToleranceSlider, 0,
                         255);
  ReplaceColorLabel(this, "Strength:", QRect(14, 122, 70, 20));
  strengthField_.Create(this, &strength_, QRect(86, 122, 40, 20), kStrengthEdit,
                        ReplaceColorPlaceholder(this, {132, 122, 152, 20}), kStrengthSlider, 0,
                        100);

  auto* ok = new Button(kIdOk, QStringLiteral("OK"), this);
  ok->setGeometry(40, 160, 70, 24);
  auto* cancel = new Button(kIdCancel, QStringLiteral("Cancel"), this);
  cancel->setGeometry(116, 160, 70, 24);
  auto* help = new Button(kIdHelp, QStringLiteral("Help"), this);
  help->setGeometry(192, 160, 70, 24);
}

ReplaceColorDlg::~ReplaceColorDlg() { previewTimer_.stop(); }

void ReplaceColorDlg::OnInitDialog() {
  // The timer beats for as long as the dialog is open; a beat does nothing unless changeTime_ is
  // set.
  previewTimer_.start(kPreviewTimerMs, this);
  GlassDialog::OnInitDialog();
}

void ReplaceColorDlg::DoDataExchange(bool save) {
  toleranceField_.Exchange(save);
  strengthField_.Exchange(save);
  UpdateFields();
}

void ReplaceColorDlg::UpdateFields() {
  toleranceField_.ShowValue();
  strengthField_.ShowValue();
  oldField_.ShowValue();
  newField_.ShowValue();
  // The key colour branch of Recompute does not use the strength, so its controls are switched off
  // for that colour.
  const bool strengthOn = !NewColorIsKey();
  strengthField_.Edit().setEnabled(strengthOn);
  strengthField_.GetSlider().setEnabled(strengthOn);
  // The stamp is set only when none is pending, so the wait counts from the first change and
  // further ones do not prolong it. The applied tolerance starts at -1, outside the slider's 0 to
  // 255, so the first pass already counts as a change and the remembered values are previewed
  // unasked.
  if (changeTime_ == 0 &&
      (tolerance_ != appliedTolerance_ || strength_ != appliedStrength_ ||
       oldColor_ != appliedOld_ || newColor_ != appliedNew_)) {
    // 0 stands for "nothing pending": a clock reading 0 counts as 1.
    const uint32_t now = Now();
    changeTime_ = now != 0 ? now : 1;
  }
}

bool ReplaceColorDlg::NewColorIsKey() const { return IsKeyColor(ColorRefToPixel(newColor_)); }

void ReplaceColorDlg::OnCommand(int id) {
  // Swatches open the colour dialog, eyedroppers hand over their pick.
  if (!oldField_.OnCommand(id)) newField_.OnCommand(id);
}

void ReplaceColorDlg::timerEvent(QTimerEvent* event) {
  GlassDialog::timerEvent(event);
  if (event->timerId() == previewTimer_.timerId()) OnPreviewTimer();
}

void ReplaceColorDlg::OnPreviewTimer() {
  // With beats every 100 ms and a wait that must exceed 250 ms, a change is previewed up to about
  // 350 ms after it was made.
  if (changeTime_ != 0 && Now() - changeTime_ > kPreviewDelayMs) Recompute(false);
}

void ReplaceColorDlg::RepaintCanvas() {
  if (View* view = app_->CanvasView()) view->Host().Repaint(false);
}

// Two paths lead to the result: the key colour is filled in directly, while any other colour is
// blended in through a grey picture of weights. Both start from a fresh copy of source_.
void ReplaceColorDlg::Recompute(bool force) {
  Image* picture = scene_ ? scene_->Picture() : nullptr;
  // The pending change is dropped here as well; otherwise every beat of the timer would try again.
  if (!source_ || source_->IsNull() || !picture || !picture->SameSize(*source_)) {
    changeTime_ = 0;
    return;
  }
  const Image* mask = scene_->HasSelection() ? scene_->Mask() : nullptr;
  if (NewColorIsKey()) {
    // Hard transparency: every pixel within the tolerance takes the key.
    source_->CopyTo(picture);
    ColorFill fill;
    fill.FillMatching(source_.get(), picture, newColor_, static_cast<uint32_t>(tolerance_),
                      ColorRefToPixel(oldColor_), mask, false);
    RepaintCanvas();
    changeTime_ = 0;
    return;
  }
  // A change of new colour or strength alone reuses the weights of the last run, which saves the
  // costly distance and smoothing passes.
  if (force || oldColor_ != appliedOld_ || tolerance_ != appliedTolerance_) {
    // The weights depend only on the old colour and the tolerance.
    weights_->Fill(0);
    ColorDistanceMask(weights_.get(), source_.get(), oldColor_, tolerance_);
    // Only the copy is smoothed; weights_ keeps the sharp values.
    weights_->CopyTo(softWeights_.get());
    // The smoothing grows with the tolerance and the fraction is cut off: 0 gives 2, 128 gives 9
    // (from 9.03) and 255 gives 16.
    SmoothGreyMask(softWeights_.get(),
                   static_cast<int>(static_cast<float>(tolerance_) / 255.0f * 14.0f + 2.0f));
    // This has to follow the smoothing, which could otherwise spread weight across the selection's
    // edge and colour pixels outside it.
    if (mask) FillUnmasked(softWeights_.get(), mask, 0);
  }
  source_->CopyTo(picture);
  // The strength goes in as a fraction, so 50 becomes 0.5.
  ColorizeMasked(picture, softWeights_.get(), newColor_, static_cast<float>(strength_) / 100.0f);
  // UpdateFields compares against these four values to notice the next change, and the test above
  // uses two of them to decide whether the weights still hold.
  appliedOld_ = oldColor_;
  appliedNew_ = newColor_;
  appliedTolerance_ = tolerance_;
  appliedStrength_ = strength_;
  RepaintCanvas();
  changeTime_ = 0;
}

// The first loop only looks, so that with no pick active nothing is touched. Otherwise both
// eyedroppers are ended and unchecked, whichever was on.
bool ReplaceColorDlg::EndPicking() {
  bool picking = false;
  for (ColorField* field : {&oldField_, &newField_}) {
    if (PickColor* picker = field->Eyedropper()) {
      if (picker->IsPicking()) picking = true;
    }
  }
  if (!picking) return false;
  for (ColorField* field : {&oldField_, &newField_}) {
    if (PickColor* picker = field->Eyedropper()) {
      picker->EndPicking();
      picker->SetChecked(false);
    }
  }
  return true;
}

void ReplaceColorDlg::OnOK() {
  // While an eyedropper is active, OK only ends the pick and the dialog stays open; OnCancel does
  // the same.
  if (EndPicking()) return;
  GlassDialog::OnOK();
  previewTimer_.stop();
  WaitCursor wait(&app_->Ui());
  EditorSettings& settings = app_->Settings();
  settings.replaceTolerance = tolerance_;
  settings.replaceStrength = strength_;
  settings.replaceOldColor = oldColor_;
  settings.replaceNewColor = newColor_;
  // The timer has stopped, so a change still waiting for its preview is applied here, before the
  // result is compared with the source.
  Recompute(true);
  Image* picture = scene_ ? scene_->Picture() : nullptr;
  if (source_ && picture && picture->SameSize(*source_)) {
    // The clone is the state before and the scene's picture the state after. An empty command is
    // not executed.
    auto command = std::make_unique<BitmapCmd>(source_.get(), picture, kCommandId);
    if (!command->IsEmpty()) app_->ExecuteCmd(std::move(command));
  }
}

void ReplaceColorDlg::OnCancel() {
  if (EndPicking()) return;
  previewTimer_.stop();
  // The opened picture goes back to the document.
  if (scene_ && source_) {
    // The scene owns the clone from the next step on and may free it, so no eyedropper may keep
    // pointing at it.
    for (ColorField* field : {&oldField_, &newField_})
      if (PickColor* picker = field->Eyedropper()) picker->SetSourcePicture(nullptr);
    // source_ is null after the move, so a later Recompute would stop at its first test.
    scene_->SetPicture(std::move(source_));
  }
  GlassDialog::OnCancel();
}

void ReplaceColorDlg::OnHelp() { app_->Ui().ShowHelpTopic(kHelpTopic); }

}  // namespace dantrel
