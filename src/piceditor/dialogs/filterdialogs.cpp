/*
 * Runs the picture filters as modal dialogs with a live preview on the canvas. RunFilterDialog
 * picks the dialog, whose base constructor clones the document's picture into source_; results are
 * computed from that clone and not from an earlier preview, so repeated changes don't pile up.
 * Edits arrive through DoDataExchange, which notes a change time, and a later timer beat calls
 * Preview to replace the scene's picture. OK commits the values, puts the final result on the
 * scene and records source_ against it as an undo step, while Cancel moves source_ back into the
 * scene. Finish comes before either outcome touches the picture, so that a late beat can't
 * overwrite it.
 */
#include "piceditor/dialogs/filterdialogs.h"

#include <QLabel>
#include <QPalette>
#include <QTimerEvent>
#include <algorithm>

#include "piceditor/app/app.h"
#include "piceditor/app/cmd.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/scene.h"
#include "piceditor/dialogs/commanddialogs.h"
#include "piceditor/image/filters.h"
#include "piceditor/image/image.h"
#include "piceditor/window/appcommands.h"
#include "piceditor/window/appwin.h"
#include "piceditor/window/editorcontrols.h"
#include "piceditor/window/editorskin.h"
#include "util/colormatrix.h"

namespace dantrel {

namespace {

// Layout of the dialogs, in pixels.
constexpr int kFilterDlgMargin = 14;
constexpr int kFilterDlgLabelWidth = 84;
constexpr int kFilterDlgEditWidth = 42;
constexpr int kFilterDlgRowHeight = 24;
constexpr int kFilterDlgSliderWidth = 160;
constexpr int kFilterDlgRowGap = 8;
constexpr int kFilterDlgButtonGap = 8;
// Adds up to 14 + 84 + 42 + 8 + 160 + 14 = 322 pixels.
constexpr int kFilterDlgWidth = kFilterDlgMargin + kFilterDlgLabelWidth + kFilterDlgEditWidth +
                                kFilterDlgRowGap + kFilterDlgSliderWidth + kFilterDlgMargin;

// The rectangles of a value row at the height y: label, edit, slider.
QRect FilterDlgLabelRect(int y) {
  return QRect(kFilterDlgMargin, y, kFilterDlgLabelWidth, kFilterDlgRowHeight);
}
// One pixel is taken off at the top and bottom, so the 22 pixel edit sits centred in its 24 pixel
// row.
QRect FilterDlgEditRect(int y) {
  return QRect(kFilterDlgMargin + kFilterDlgLabelWidth, y + 1, kFilterDlgEditWidth,
               kFilterDlgRowHeight - 2);
}
QRect FilterDlgSliderRect(int y) {
  return QRect(kFilterDlgMargin + kFilterDlgLabelWidth + kFilterDlgEditWidth + kFilterDlgRowGap,
               y, kFilterDlgSliderWidth, kFilterDlgRowHeight);
}

// A placeholder for a slider at the rectangle.
QWidget* FilterDlgPlaceholder(QWidget* dialog, const QRect& rect) {
  auto* placeholder = new QWidget(dialog);
  placeholder->setGeometry(rect);
  return placeholder;
}

// The two kinds live at namespace scope because AmountFilterDlg keeps a reference to its kind,
// which must outlast the dialog.
const AmountFilterKind kFilterDlgBlur = {"Blur Picture", &BlurPicture,
                                         &EditorOptions::blurAmount, BlurDlg::kHelpTopic,
                                         BlurDlg::kUndoStringId};
const AmountFilterKind kFilterDlgSharpen = {"Sharpen Picture", &SharpenPicture,
                                            &EditorOptions::sharpenAmount,
                                            SharpenDlg::kHelpTopic, SharpenDlg::kUndoStringId};

}  // namespace

// ---- PreviewDialog -------------------------------------------------------------------

PreviewDialog::PreviewDialog(App& app, QWidget* parent, int helpTopic, int undoStringId)
    : GlassDialog(parent, -1), app_(app), helpTopic_(helpTopic), undoStringId_(undoStringId) {
  // Without a scene or a picture source_ stays null, and the code below tests for that.
  if (Scene* scene = DocumentScene()) {
    if (scene->Picture() != nullptr) source_ = scene->Picture()->Clone();
  }
}

// Defined here, where Image is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
PreviewDialog::~PreviewDialog() = default;

Scene* PreviewDialog::DocumentScene() const { return app_.CurrentScene(); }

const Image* PreviewDialog::SelectionMask() const {
  Scene* scene = DocumentScene();
  return scene != nullptr && scene->HasSelection() ? scene->Mask() : nullptr;
}

// The scene takes ownership. A null picture, such as a failed filter result, leaves the canvas
// showing what it had.
void PreviewDialog::ShowPicture(std::unique_ptr<Image> picture) {
  Scene* scene = DocumentScene();
  if (scene == nullptr || picture == nullptr) return;
  scene->SetPicture(std::move(picture));
}

// Later changes don't restart the delay, so a slider dragged without a pause still gets previews.
// Changes at 1000, 1100 and 1200 ms keep the time 1000, and the first beat after 1250 shows the
// newest values.
void PreviewDialog::SchedulePreview() {
  // 0 means nothing pending, so a clock that reads 0 counts as 1.
  if (changeTime_ == 0) changeTime_ = std::max<uint32_t>(Now(), 1);
}

void PreviewDialog::OnPreviewTimer() {
  if (finished_ || changeTime_ == 0) return;
  // The unsigned difference stays right when the clock wraps: a change at 4294967200 read at 100
  // is 196 ms old. Exactly 250 still waits, 251 shows.
  if (Now() - changeTime_ > kPreviewDelayMs) Preview();
}

void PreviewDialog::OnInitDialog() {
  previewTimer_.start(kPreviewTimerMs, this);
  // The base ends by loading the controls, and that exchange schedules the first preview, so the
  // members must be ready by now.
  GlassDialog::OnInitDialog();
}

void PreviewDialog::timerEvent(QTimerEvent* event) {
  GlassDialog::timerEvent(event);
  // The timer id isn't checked, so the fade's ticks arrive here too; the change time, not the
  // number of beats, decides when a preview is due.
  OnPreviewTimer();
}

// Once finished_ is set, OnOK, OnCancel and the preview beat all return early, so the ending runs
// a single time.
void PreviewDialog::Finish() {
  finished_ = true;
  previewTimer_.stop();
  changeTime_ = 0;
}

void PreviewDialog::OnOK() {
  if (finished_) return;
  // The base goes first because it commits the entry being typed and saves the controls into the
  // members. That exchange can schedule a preview, which Finish drops; OnAccepted then shows the
  // final values without the delay.
  GlassDialog::OnOK();
  // If the base did not close the dialog, finished_ is still false and the dialog stays usable.
  if (result() != QDialog::Accepted) return;
  Finish();
  OnAccepted();
  Scene* scene = DocumentScene();
  if (scene == nullptr || source_ == nullptr || scene->Picture() == nullptr) return;
  // The scene's picture is already the final one here, so the command is built from the picture
  // before and the picture after. An empty command means no difference and leaves no undo step.
  auto command = std::make_unique<BitmapCmd>(source_.get(), scene->Picture(), undoStringId_);
  if (command->IsEmpty()) return;
  app_.ExecuteCmd(std::move(command));
}

void PreviewDialog::OnCancel() {
  if (finished_) return;
  Finish();
  // Moving source_ out makes it null, so nothing after this may compute a preview from it.
  ShowPicture(std::move(source_));
  GlassDialog::OnCancel();
}

void PreviewDialog::OnHelp() { app_.Ui().ShowHelpTopic(helpTopic_); }

void PreviewDialog::AddButtons(int y, int width) {
  const int ids[] = {kIdOk, kIdCancel, kIdHelp};
  const char* captions[] = {"OK", "Cancel", "Help"};
  // Three buttons and two gaps take 3 * 75 + 2 * 8 = 241 pixels; in a dialog 322 wide the row
  // starts at x = 40.
  const int row = 3 * kButtonWidth + 2 * kFilterDlgButtonGap;
  int x = (width - row) / 2;
  for (int i = 0; i < 3; ++i) {
    auto* button = new Button(ids[i], QString::fromLatin1(captions[i]), this);
    button->setGeometry(x, y, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kFilterDlgButtonGap;
  }
}

void PreviewDialog::AddLabel(const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, this);
  label->setGeometry(rect);
  // The dialog paints the skin's background, so the text takes the skin's colour in place of the
  // desktop palette's.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, EditorSkin::EnabledTextColor());
  label->setPalette(palette);
}

// ---- AmountFilterDlg -----------------------------------------------------------------

AmountFilterDlg::AmountFilterDlg(const AmountFilterKind& kind, App& app, QWidget* parent)
    : PreviewDialog(app, parent, kind.helpTopic, kind.undoStringId), kind_(kind) {
  // The member pointer selects the blur or the sharpen setting. Clamping keeps the blend factor
  // within 0..1 even if the stored value is out of range: 135 starts as 100.
  amount_ = std::clamp(app.Settings().*kind.remembered, 0, 100);
  if (source_ != nullptr) {
    WaitCursor wait(&app.Ui());
    // The filter runs once, here; previews merely blend its result with the source, which keeps
    // the slider responsive.
    filtered_ = kind.filter(source_.get(), SelectionMask(), kCentreWeight);
  }

  setWindowTitle(QString::fromLatin1(kind.caption));
  const int top = kFilterDlgMargin + 4;
  AddLabel(QStringLiteral("Amount:"), FilterDlgLabelRect(top));
  amountField_.Create(this, &amount_, FilterDlgEditRect(top), kAmountEdit,
                      FilterDlgPlaceholder(this, FilterDlgSliderRect(top)), kAmountSlider, 0, 100);
  // The buttons start at 18 + 24 + 28 = 70, which makes the dialog 70 + 24 + 14 = 108 pixels high.
  const int buttonsTop = top + kFilterDlgRowHeight + 2 * kFilterDlgMargin;
  AddButtons(buttonsTop, kFilterDlgWidth);
  setFixedSize(kFilterDlgWidth, buttonsTop + kButtonHeight + kFilterDlgMargin);
}

AmountFilterDlg::~AmountFilterDlg() = default;

std::unique_ptr<Image> AmountFilterDlg::Mix(int amount) const {
  std::unique_ptr<Image> mix =
      BlendPictures(source_.get(), filtered_.get(), static_cast<float>(amount) / 100.0f);
  if (mix == nullptr) return mix;
  // The blend's arithmetic can miss a channel by one even where both
  // pictures agree; the pixels the filter did not change (outside the
  // selection, transparent ones, the outer frame) stay exactly as they were.
  const Image* source = source_.get();
  const Image* full = filtered_.get();
  // All three pictures are walked by the mix's size, so a filter has to return a picture as large
  // as its source.
  for (int y = 0; y < mix->Height(); ++y) {
    const uint32_t* before = source->Row(y);
    const uint32_t* filtered = full->Row(y);
    uint32_t* out = mix->Row(y);
    // Whole 32-bit pixels are compared: if a single channel differs, the blended value stands for
    // all of them.
    for (int x = 0; x < mix->Width(); ++x)
      if (before[x] == filtered[x]) out[x] = before[x];
  }
  return mix;
}

// Schedules whether or not the amount changed, which is how the first load gets its preview.
void AmountFilterDlg::DoDataExchange(bool save) {
  amountField_.Exchange(save);
  amountField_.ShowValue();
  SchedulePreview();
}

void AmountFilterDlg::Preview() {
  ShowPicture(Mix(amount_));
  ClearPendingPreview();
}

// Mixes again because the amount may be newer than the last preview, for instance when Enter
// follows a typed value within the delay.
void AmountFilterDlg::OnAccepted() {
  app_.Settings().*kind_.remembered = amount_;
  ShowPicture(Mix(amount_));
}

BlurDlg::BlurDlg(App& app, QWidget* parent) : AmountFilterDlg(kFilterDlgBlur, app, parent) {}

SharpenDlg::SharpenDlg(App& app, QWidget* parent)
    : AmountFilterDlg(kFilterDlgSharpen, app, parent) {}

// ---- BrightnessDlg -------------------------------------------------------------------

ColorMatrix BrightnessMatrix(int brightness, int contrast, int saturation, int tint) {
  ColorMatrix matrix;
  const float pi = 3.1415927f;
  // A tint of 50 is a quarter turn; -100 and 100 are both half a turn and meet at the same hue.
  matrix.RotateHue(static_cast<float>(tint) / 100.0f * pi);
  // Two slopes that join at 1: -100 gives 0 (grey), 0 gives 1, 50 gives 3 and 100 gives 5.
  const float s = saturation <= 0 ? 1.0f + static_cast<float>(saturation) / 100.0f
                                  : 1.0f + 4.0f * static_cast<float>(saturation) / 100.0f;
  matrix.SetSaturation(s);
  // Runs from 0 at -100, where all channels fall to mid-grey, to 2 at 100. There the offset below
  // is -127.5, so a channel of 100 becomes 200 - 127.5 = 72.5.
  const float c = 1.0f + static_cast<float>(contrast) / 100.0f;
  matrix.Scale(c, c, c);
  // Mid-grey (127.5) stays where it is under the contrast's scale.
  const float o = (1.0f - c) * 0.5f * 255.0f;
  matrix.AddOffset(o, o, o);
  // Full brightness adds 0.35 * 255 = 89.25 to a channel. It comes after the contrast so that the
  // contrast doesn't scale it.
  const float b = static_cast<float>(brightness) / 100.0f * 0.35f * 255.0f;
  matrix.AddOffset(b, b, b);
  return matrix;
}

BrightnessDlg::BrightnessDlg(App& app, QWidget* parent)
    : PreviewDialog(app, parent, kHelpTopic, kUndoStringId) {
  setWindowTitle(QStringLiteral("Color and Brightness"));
  struct Row {
    const char* label;
    int editId;
    int sliderId;
  };
  // The rows must follow the order of the Value enum, since the same index picks the row, the
  // field and the value.
  const Row rows[kValueCount] = {{"Brightness:", kBrightnessEdit, kBrightnessSlider},
                                 {"Contrast:", kContrastEdit, kContrastSlider},
                                 {"Saturation:", kSaturationEdit, kSaturationSlider},
                                 {"Tint:", kTintEdit, kTintSlider}};
  int y = kFilterDlgMargin + 4;
  for (int i = 0; i < kValueCount; ++i) {
    AddLabel(QString::fromLatin1(rows[i].label), FilterDlgLabelRect(y));
    fields_[i].Create(this, &values_[i], FilterDlgEditRect(y), rows[i].editId,
                      FilterDlgPlaceholder(this, FilterDlgSliderRect(y)), rows[i].sliderId, -100,
                      100);
    y += kFilterDlgRowHeight + kFilterDlgRowGap;
  }
  // The rows start at 18 and step by 32, so y is 146 here, the buttons sit at 160 and the dialog
  // is 198 pixels high.
  const int buttonsTop = y + kFilterDlgMargin;
  AddButtons(buttonsTop, kFilterDlgWidth);
  setFixedSize(kFilterDlgWidth, buttonsTop + kButtonHeight + kFilterDlgMargin);
}

BrightnessDlg::~BrightnessDlg() = default;

void BrightnessDlg::DoDataExchange(bool save) {
  bool changed = false;
  for (int i = 0; i < kValueCount; ++i) {
    fields_[i].Exchange(save);
    fields_[i].ShowValue();
    // The applied values start at -1 and the current ones at 0, so the first load counts as a
    // change and gets a preview. Afterwards an exchange that leaves the applied values in place
    // schedules nothing.
    changed = changed || values_[i] != applied_[i];
  }
  if (changed) SchedulePreview();
}

void BrightnessDlg::Recompute() {
  const ColorMatrix matrix = BrightnessMatrix(values_[kBrightness], values_[kContrast],
                                              values_[kSaturation], values_[kTint]);
  std::unique_ptr<Image> result = ApplyColorMatrix(source_.get(), SelectionMask(), matrix);
  if (result != nullptr) {
    result_ = std::move(result);
    // The scene takes ownership of what it is shown, so it gets a clone and result_ stays with the
    // dialog.
    ShowPicture(result_->Clone());
  }
  // Taken over even without a result, so the same values don't schedule another attempt at the
  // next exchange.
  std::copy(std::begin(values_), std::end(values_), std::begin(applied_));
  ClearPendingPreview();
}

void BrightnessDlg::OnAccepted() { Recompute(); }

// ---- The main window's entry -----------------------------------------------------------

bool RunFilterDialog(int command, AppWin* owner) {
  // The return value tells whether the command belongs here, not whether a dialog ran: without a
  // picture the command still counts as handled.
  if (command != commands::kBlur && command != commands::kSharpen &&
      command != commands::kColorBrightness)
    return false;
  // A null owner is allowed: the program's instance serves and the dialog has no parent.
  App* app = owner != nullptr ? owner->TheApp() : App::Instance();
  if (app == nullptr || app->CurrentScene() == nullptr ||
      app->CurrentScene()->Picture() == nullptr)
    return true;
  std::unique_ptr<PreviewDialog> dialog;
  if (command == commands::kBlur)
    dialog = std::make_unique<BlurDlg>(*app, owner);
  else if (command == commands::kSharpen)
    dialog = std::make_unique<SharpenDlg>(*app, owner);
  else
    dialog = std::make_unique<BrightnessDlg>(*app, owner);
  // Blocks until OK or Cancel; by then the undo step is recorded or the picture is back, so the
  // title and menus are refreshed afterwards.
  dialog->exec();
  dialog.reset();
  if (owner != nullptr) owner->UpdateTitleAndMenus();
  return true;
}

}  // namespace dantrel
