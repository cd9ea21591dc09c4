/*
 * Edits the day and night light presets while the scene shows the result. The controls are
 * exchanged with values_, and DoDataExchange notes the time when these first differ from
 * lastApplied_. A timer calls Apply once that change is old enough, while check boxes, the colour
 * and the day or night choice call it directly. Apply writes to the live settings, so cancelling
 * has to restore the presets and time of day saved by the constructor.
 */
#include "app/photoenvironmentdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/smoothnessdlg.h"
#include "app/view.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "geometry/point.h"
#include "platform/cformat.h"
#include "ui/checkbox.h"
#include "ui/pickerdialogs.h"
#include "ui/slider.h"
#include "util/units.h"

namespace photoenvironmentdlg_detail {

constexpr int kDay = 0;
constexpr int kNight = 1;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int kEditWidth = 52;

// The steady clock does not jump when the system time is changed, so a preview delay can neither
// hang nor end early.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A value of a preset (a design file may hold anything) as a whole number
// within the limits, rounded half away from zero; not a number counts as 0.
int RoundWithin(float value, int minimum, int maximum) {
  // This has to come before the clamp, which lets a NaN through, and converting NaN to int is
  // undefined. Within the limits, 12.5 gives 13 and -12.5 gives -13.
  if (std::isnan(value)) value = 0.0f;
  value = std::clamp(value, static_cast<float>(minimum), static_cast<float>(maximum));
  return static_cast<int>(std::round(value));
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedWidth(kEditWidth);
  return edit;
}

}  // namespace photoenvironmentdlg_detail

int PhotoEnvironmentSettings::RadiansToDegrees(float radians) {
  const float degrees = radians * kRadiansToDegrees;
  // An infinite or NaN angle shows as 0. The clamp in the next step keeps huge finite values
  // within what an int can hold. For example, 0.7854 radians is about 45.0 degrees and gives 45.
  if (!std::isfinite(degrees)) return 0;
  return static_cast<int>(std::round(std::clamp(degrees, -1.0e6f, 1.0e6f)));
}

int PhotoEnvironmentSettings::FractionToPercent(float fraction) {
  const float percent = fraction * 100.0f;
  if (!std::isfinite(percent)) return 0;
  return static_cast<int>(std::round(std::clamp(percent, -1.0e6f, 1.0e6f)));
}

PhotoEnvironmentSettings::PhotoEnvironmentSettings(QWidget* parent)
    : BaseDialog(parent, kHelpTopic) {
  namespace d = photoenvironmentdlg_detail;
  setObjectName(QStringLiteral("PhotoEnvironmentSettings"));
  setWindowTitle(QStringLiteral("Environment settings"));
  if (const Settings* settings = GetSettings()) {
    for (int i = 0; i < Settings::kPhotoPresetCount; ++i) {
      // The complete presets are saved rather than the dialog's whole numbers, so cancelling also
      // brings back fractions of a degree or percent.
      initialPresets_[i] = settings->GetPhotoLightPreset(i);
    }
    initialTimeOfDay_ = settings->photoTimeOfDay;
  }
  // Nothing has been applied yet: the first exchange counts as a change.
  lastApplied_.timeOfDay = -1;
  lastApplied_.horizontal = -1;
  lastApplied_.vertical = -1;
  lastApplied_.intensity = -1;

  // Show settings for: Day or Night.
  auto* timeRow = new QHBoxLayout;
  times_ = new QButtonGroup(this);
  day_ = new QRadioButton(QStringLiteral("Day"), this);
  night_ = new QRadioButton(QStringLiteral("Night"), this);
  times_->addButton(day_, d::kDay);
  times_->addButton(night_, d::kNight);
  timeRow->addWidget(new QLabel(QStringLiteral("Show settings for:"), this));
  timeRow->addWidget(day_);
  timeRow->addWidget(night_);
  timeRow->addStretch(1);

  // Lighting.
  auto* lighting = new QGroupBox(QStringLiteral("Lighting"), this);
  colour_ = new ColorWindow(true);
  colour_->Create(lighting, QRect(0, 0, ColorWindow::kFaceWidth, ColorWindow::kFaceHeight), 0,
                  kColorId);
  colour_->setMinimumSize(ColorWindow::kFaceWidth, ColorWindow::kFaceHeight);
  // The colour window is not part of DoDataExchange; its clicks arrive through this sink, and its
  // face is set by hand wherever the colour changes.
  colour_->SetCommandSink([this](int) { OnColor(); });
  horizontal_ =
      CreateDialogSlider(lighting, kHorizontalSliderId, kMinHorizontal, kMaxHorizontal, 0);
  vertical_ = CreateDialogSlider(lighting, kVerticalSliderId, kMinVertical, kMaxVertical, 0);
  horizontalEdit_ = d::MakeEdit(lighting, "HorizontalAngle");
  verticalEdit_ = d::MakeEdit(lighting, "VerticalAngle");
  lights_ = new QCheckBox(QStringLiteral("Enable landscape lights"), lighting);
  auto* lightingGrid = new QGridLayout(lighting);
  lightingGrid->addWidget(new QLabel(QStringLiteral("Ambient color:"), lighting), 0, 0);
  lightingGrid->addWidget(colour_, 0, 1, Qt::AlignLeft);
  lightingGrid->addWidget(new QLabel(QStringLiteral("Horizontal angle:"), lighting), 1, 0);
  lightingGrid->addWidget(horizontal_, 1, 1);
  lightingGrid->addWidget(horizontalEdit_, 1, 2);
  lightingGrid->addWidget(new QLabel(QStringLiteral("Vertical angle:"), lighting), 2, 0);
  lightingGrid->addWidget(vertical_, 2, 1);
  lightingGrid->addWidget(verticalEdit_, 2, 2);
  lightingGrid->addWidget(lights_, 3, 0, 1, 3);

  // Shadows.
  auto* shadowGroup = new QGroupBox(QStringLiteral("Shadows"), this);
  shadows_ = new QCheckBox(QStringLiteral("Enable shadows"), shadowGroup);
  intensity_ =
      CreateDialogSlider(shadowGroup, kIntensitySliderId, kMinIntensity, kMaxIntensity, 0);
  intensityEdit_ = d::MakeEdit(shadowGroup, "ShadowIntensity");
  auto* shadowGrid = new QGridLayout(shadowGroup);
  shadowGrid->addWidget(shadows_, 0, 0, 1, 3);
  shadowGrid->addWidget(new QLabel(QStringLiteral("Shadow intensity:"), shadowGroup), 1, 0);
  shadowGrid->addWidget(intensity_, 1, 1);
  shadowGrid->addWidget(intensityEdit_, 1, 2);

  auto* left = new QVBoxLayout;
  left->addLayout(timeRow);
  left->addWidget(lighting);
  left->addWidget(shadowGroup);
  QDialogButtonBox* buttons = MakeButtons(true);
  buttons->setOrientation(Qt::Vertical);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addWidget(buttons, 0, Qt::AlignTop);

  const std::pair<int, QWidget*> items[] = {
      {kDayId, day_},
      {kNightId, night_},
      {kLightsId, lights_},
      {kShadowsId, shadows_},
      {kColorId, colour_},
      {kHorizontalSliderId, horizontal_},
      {kVerticalSliderId, vertical_},
      {kIntensitySliderId, intensity_},
      {kHorizontalEditId, horizontalEdit_},
      {kVerticalEditId, verticalEdit_},
      {kIntensityEditId, intensityEdit_},
      {kLightingGroupId, lighting},
      {kShadowsGroupId, shadowGroup}};
  // The exchange finds the controls by these ids, so they must be registered before
  // LoadFromCurrentPreset runs below.
  for (const auto& [id, control] : items) SetItem(id, control);

  // Slider moves only read the controls: the timer applies them.
  for (int id : {kHorizontalSliderId, kVerticalSliderId, kIntensitySliderId}) ExchangeOnChange(id);
  for (QCheckBox* box : {lights_, shadows_}) {
    // Qt emits clicked for user actions but not for setChecked, so filling the boxes from a preset
    // does not come back here and apply it. The radio buttons below rely on the same.
    connect(box, &QCheckBox::clicked, this, [this] {
      UpdateData(true);
      Apply();
    });
  }
  connect(day_, &QRadioButton::clicked, this, [this] { OnTimeOfDay(d::kDay); });
  connect(night_, &QRadioButton::clicked, this, [this] { OnTimeOfDay(d::kNight); });
  // Emitted on Return or when the field loses focus, so a half-typed number is not read at each
  // key.
  connect(horizontalEdit_, &QLineEdit::editingFinished, this, [this] { OnHorizontalEdited(); });
  connect(verticalEdit_, &QLineEdit::editingFinished, this, [this] { OnVerticalEdited(); });
  connect(intensityEdit_, &QLineEdit::editingFinished, this, [this] { OnIntensityEdited(); });

  // Fills the controls for the first time. The exchange also starts the delay, so the timer
  // applies these values once even if the user touches nothing.
  LoadFromCurrentPreset();

  timer_ = new QTimer(this);
  timer_->setInterval(kTimerPeriodMs);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_->start();
}

PhotoEnvironmentSettings::~PhotoEnvironmentSettings() = default;

void PhotoEnvironmentSettings::SetClock(Clock clock) { clock_ = std::move(clock); }

int64_t PhotoEnvironmentSettings::Now() const {
  // A clock given through SetClock takes the place of the steady clock, which lets a caller
  // control the preview delay.
  return clock_ ? clock_() : photoenvironmentdlg_detail::SteadyMs();
}

void PhotoEnvironmentSettings::LoadFromCurrentPreset() {
  namespace d = photoenvironmentdlg_detail;
  const Settings* settings = GetSettings();
  // Declared before the reference below because that may refer to it when there are no settings.
  const PhotoLightPreset defaults;
  const PhotoLightPreset& preset = settings ? settings->GetPhotoLightPreset(-1) : defaults;
  values_.ambientColor = preset.ambientColor;
  values_.lights = preset.lights;
  values_.shadows = preset.shadows;
  // Values outside the sliders' ranges show as the nearest end, as the
  // sliders hold them.
  values_.horizontal =
      std::clamp(RadiansToDegrees(preset.shadowAngles.x), kMinHorizontal, kMaxHorizontal);
  values_.vertical =
      std::clamp(RadiansToDegrees(preset.shadowAngles.y), kMinVertical, kMaxVertical);
  values_.intensity =
      std::clamp(FractionToPercent(preset.shadowIntensity), kMinIntensity, kMaxIntensity);
  // A stored time other than night is shown as day, so one of the two buttons is sure to match.
  values_.timeOfDay = settings && settings->photoTimeOfDay == d::kNight ? d::kNight : d::kDay;
  colour_->SetColor(values_.ambientColor);
  UpdateData(false);
}

void PhotoEnvironmentSettings::DoDataExchange(DataExchange& dx) {
  ExchangeRadio(dx, kDayId, values_.timeOfDay);
  // A negative value means that neither button is checked; it must not reach Apply, which treats
  // what is not day as night.
  if (values_.timeOfDay < 0) values_.timeOfDay = photoenvironmentdlg_detail::kDay;
  ExchangeCheck(dx, kLightsId, values_.lights);
  ExchangeCheck(dx, kShadowsId, values_.shadows);
  ExchangeSlider(dx, kHorizontalSliderId, values_.horizontal);
  ExchangeSlider(dx, kVerticalSliderId, values_.vertical);
  ExchangeSlider(dx, kIntensitySliderId, values_.intensity);
  // The texts are written in both directions of the exchange, from the slider values. Typed text
  // must therefore go through ReadField before UpdateData(true), or it is overwritten unread.
  horizontalEdit_->setText(platform::CFormat("%d", values_.horizontal));
  verticalEdit_->setText(platform::CFormat("%d", values_.vertical));
  intensityEdit_->setText(platform::CFormat("%d", values_.intensity));
  // A change is timed from when it is first seen.
  if (!pendingSince_ && values_ != lastApplied_) pendingSince_ = Now();
}

void PhotoEnvironmentSettings::Apply() {
  namespace d = photoenvironmentdlg_detail;
  Settings* settings = GetSettings();
  if (!settings) return;
  // Built from the shown whole numbers, so a preset loaded with 45.4 degrees is stored back as 45,
  // and an intensity of 35 as 0.35.
  PhotoLightPreset preset;
  preset.ambientColor = values_.ambientColor;
  preset.lights = values_.lights;
  preset.shadows = values_.shadows;
  preset.shadowAngles = Point2(static_cast<float>(values_.horizontal) * kDegreesToRadians,
                               static_cast<float>(values_.vertical) * kDegreesToRadians);
  preset.shadowIntensity = static_cast<float>(values_.intensity) / 100.0f;
  const int timeOfDay = values_.timeOfDay == d::kDay ? d::kDay : d::kNight;
  settings->SetPhotoLightPreset(preset, timeOfDay);
  // Making it current derives the light direction from the stored angles.
  settings->SetPhotoTimeOfDay(timeOfDay);
  // Recording the applied values and clearing the start time together lets the next exchange
  // detect a new change.
  lastApplied_ = values_;
  pendingSince_.reset();
  SceneFrame& frame = GetSceneFrame();
  frame.UpdateTitleAndMenus();
  frame.RepaintNow();
}

// Switches the preset being edited. Clicking Night while Day is shown stores the shown values in
// the day preset, makes night current, loads the night values into the controls and applies them
// at once.
void PhotoEnvironmentSettings::OnTimeOfDay(int timeOfDay) {
  namespace d = photoenvironmentdlg_detail;
  // The values still shown belong to the preset that was current.
  Apply();
  const bool checked = (timeOfDay == d::kDay ? day_ : night_)->isChecked();
  const int other = timeOfDay == d::kDay ? d::kNight : d::kDay;
  // The button's real state decides: if the clicked one is not checked, the other time becomes
  // current.
  if (Settings* settings = GetSettings()) settings->SetPhotoTimeOfDay(checked ? timeOfDay : other);
  LoadFromCurrentPreset();
  UpdateData(true);
  Apply();
}

void PhotoEnvironmentSettings::OnColor() {
  uint32_t chosen = 0;
  // Cancelling the picker leaves the colour, the settings and the scene as they are.
  if (!GetPickerDialogs()->ChooseColor(this, values_.ambientColor, chosen)) return;
  // The picker's top byte is replaced to make the colour opaque: 0x00336699 becomes 0xFF336699.
  values_.ambientColor = photoenvironmentdlg_detail::kOpaque | (chosen & 0x00FFFFFFu);
  colour_->SetColor(values_.ambientColor);
  Apply();
}

int PhotoEnvironmentSettings::ReadField(QLineEdit* edit, Slider* slider, bool angle, int minimum,
                                        int maximum) {
  const float read = ParseValue(angle ? ValueKind::Angle : ValueKind::Number, edit->text());
  const int value = photoenvironmentdlg_detail::RoundWithin(read, minimum, maximum);
  // The slider has to follow the text, because the exchange after this reads the slider and would
  // otherwise bring the old value back.
  slider->SetValue(static_cast<float>(value));
  return value;
}

void PhotoEnvironmentSettings::OnHorizontalEdited() {
  values_.horizontal =
      ReadField(horizontalEdit_, horizontal_, true, kMinHorizontal, kMaxHorizontal);
  // Reads the slider just moved and writes the limited, rounded number back into the field. The
  // change reaches the scene through the timer, not from here. The two methods below work the same
  // way.
  UpdateData(true);
}

void PhotoEnvironmentSettings::OnVerticalEdited() {
  values_.vertical = ReadField(verticalEdit_, vertical_, true, kMinVertical, kMaxVertical);
  UpdateData(true);
}

void PhotoEnvironmentSettings::OnIntensityEdited() {
  values_.intensity =
      ReadField(intensityEdit_, intensity_, false, kMinIntensity, kMaxIntensity);
  UpdateData(true);
}

void PhotoEnvironmentSettings::ValidateFields() {
  // All three fields are read before the exchange writes them again from
  // the sliders, so a value typed in one is not lost to another's commit.
  values_.horizontal =
      ReadField(horizontalEdit_, horizontal_, true, kMinHorizontal, kMaxHorizontal);
  values_.vertical = ReadField(verticalEdit_, vertical_, true, kMinVertical, kMaxVertical);
  values_.intensity =
      ReadField(intensityEdit_, intensity_, false, kMinIntensity, kMaxIntensity);
}

void PhotoEnvironmentSettings::OnTimer() {
  // The test is strict, so a change exactly kPreviewDelayMs old waits for the next tick. With
  // nothing pending, a tick costs no repaint.
  if (pendingSince_ && Now() - *pendingSince_ > kPreviewDelayMs) Apply();
}

void PhotoEnvironmentSettings::done(int result) {
  // Stopped first, so that no late tick writes dialog values into the settings after the dialog
  // has ended, above all after reject has restored them. The pointer is null until the constructor
  // creates the timer.
  if (timer_) timer_->stop();
  BaseDialog::done(result);
}

void PhotoEnvironmentSettings::accept() {
  // The fields committed, the controls read, the dialog ended.
  BaseDialog::accept();
  // Must follow the base call, which brings the last typed values into values_. Applying directly
  // also covers a change still waiting for its delay.
  Apply();
  // Apply has no such call, so the scene is marked here, once the user has confirmed.
  if (Scene* scene = GetScene()) scene->SetModified();
  if (View* view = GetView()) view->SetRedraw();
}

void PhotoEnvironmentSettings::reject() {
  // Previews have already changed the live settings, so both presets are written back, including
  // one that was edited before switching to the other.
  if (Settings* settings = GetSettings()) {
    for (int i = 0; i < Settings::kPhotoPresetCount; ++i) {
      settings->SetPhotoLightPreset(initialPresets_[i], i);
    }
    // Comes after the presets because it derives the light direction from the stored angles, which
    // must be the restored ones by now.
    settings->SetPhotoTimeOfDay(initialTimeOfDay_);
  }
  if (View* view = GetView()) view->SetRedraw();
  BaseDialog::reject();
}
