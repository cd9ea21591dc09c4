#pragma once
// "Environment settings" of a photo design: its two lighting presets (day
// and night), each with an ambient colour, landscape lights, shadows, the
// light's horizontal and vertical angle and the shadow intensity, and
// which of the two is current.
//
// Changes are previewed live: they are written into the design settings
// and the view is redrawn while the dialog is open. Check boxes, the
// colour and Day/Night apply at once; slider moves and typed values are
// applied by a 50 ms timer once they have waited more than 100 ms, so a
// slider drag redraws the view about every 100 to 150 ms and its last
// position shortly after it ends. OK keeps the values and marks the design
// modified; Cancel puts both presets and the current time of day back as
// they were when the dialog opened.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/settings.h"
#include "ui/entrydlgs.h"

class ColorWindow;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTimer;
class Slider;

class PhotoEnvironmentSettings : public BaseDialog {
 public:
  static constexpr int kDialogId = 4383;
  static constexpr int kCommand = 4386;
  static constexpr int kHelpTopic = 287;
  static constexpr int kDayId = 4377;
  static constexpr int kNightId = 4378;
  static constexpr int kLightsId = 4376;
  static constexpr int kShadowsId = 4375;
  static constexpr int kColorId = 4379;
  static constexpr int kHorizontalSliderId = 4380;
  static constexpr int kVerticalSliderId = 4381;
  static constexpr int kIntensitySliderId = 4382;
  static constexpr int kHorizontalEditId = 4372;
  static constexpr int kVerticalEditId = 4373;
  static constexpr int kIntensityEditId = 4374;
  static constexpr int kLightingGroupId = 4385;
  static constexpr int kShadowsGroupId = 4384;

  // The ranges of the three values: degrees, degrees, percent.
  static constexpr int kMinHorizontal = -60;
  static constexpr int kMaxHorizontal = 60;
  static constexpr int kMinVertical = 0;
  static constexpr int kMaxVertical = 40;
  static constexpr int kMinIntensity = 0;
  static constexpr int kMaxIntensity = 100;

  // The preview's timer period and how long a change waits before it is
  // applied, in milliseconds.
  static constexpr int kTimerPeriodMs = 50;
  static constexpr int64_t kPreviewDelayMs = 100;

  // The conversions between the presets' radians and the dialog's degrees
  // (single precision).
  static constexpr float kRadiansToDegrees = 57.2957763671875f;
  static constexpr float kDegreesToRadians = 0.01745329238474369f;

  // A clock of milliseconds that never runs backwards.
  using Clock = std::function<int64_t()>;

  // The seven values the dialog edits.
  struct Values {
    int timeOfDay = 0;  // 0 day, 1 night
    uint32_t ambientColor = 0;
    bool lights = false;
    bool shadows = false;
    int horizontal = 0;  // degrees
    int vertical = 0;    // degrees
    int intensity = 0;   // percent
    bool operator==(const Values&) const = default;
  };

  // Keeps both presets and the current time of day for Cancel, loads the
  // values of the current preset and starts the preview timer.
  explicit PhotoEnvironmentSettings(QWidget* parent);
  ~PhotoEnvironmentSettings() override;

  const Values& GetValues() const { return values_; }
  // The values as last written to the settings.
  const Values& GetLastApplied() const { return lastApplied_; }
  bool IsChangePending() const { return pendingSince_.has_value(); }

  // The preset's angles and intensity as the dialog shows them: degrees
  // and percent rounded half away from zero.
  static int RadiansToDegrees(float radians);
  static int FractionToPercent(float fraction);

  // Writes the values into the preset of the dialog's time of day, makes
  // that time of day current and redraws the view at once.
  void Apply();
  // Day (0) or Night (1) clicked: the values shown are stored in the
  // preset that was current, the clicked one becomes current, and the
  // dialog shows and applies its values.
  void OnTimeOfDay(int timeOfDay);
  // The colour swatch clicked: the colour dialog on the ambient colour.
  void OnColor();
  // A typed value committed (the field left or Enter): read, clamped to
  // its slider's range and put on the slider.
  void OnHorizontalEdited();
  void OnVerticalEdited();
  void OnIntensityEdited();
  // The preview timer: a change that has waited more than the delay is
  // applied.
  void OnTimer();

  // Replaces the clock (tests); an empty one restores the steady clock.
  void SetClock(Clock clock);

  // OK: the values applied, the design marked modified.
  void accept() override;
  // Cancel: both presets and the time of day as they were.
  void reject() override;
  // The preview timer stops with the dialog.
  void done(int result) override;

  QRadioButton* GetDayButton() const { return day_; }
  QRadioButton* GetNightButton() const { return night_; }
  QCheckBox* GetLightsBox() const { return lights_; }
  QCheckBox* GetShadowsBox() const { return shadows_; }
  ColorWindow* GetColorWindow() const { return colour_; }
  Slider* GetHorizontalSlider() const { return horizontal_; }
  Slider* GetVerticalSlider() const { return vertical_; }
  Slider* GetIntensitySlider() const { return intensity_; }
  QLineEdit* GetHorizontalEdit() const { return horizontalEdit_; }
  QLineEdit* GetVerticalEdit() const { return verticalEdit_; }
  QLineEdit* GetIntensityEdit() const { return intensityEdit_; }
  QTimer* GetTimer() const { return timer_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;
  // OK commits every field first.
  void ValidateFields() override;

 private:
  // The values of the current preset, shown in the controls.
  void LoadFromCurrentPreset();
  // A field's text read as its kind, clamped and rounded; the value is
  // put on the slider.
  int ReadField(QLineEdit* edit, Slider* slider, bool angle, int minimum, int maximum);
  int64_t Now() const;

  Values values_;
  Values lastApplied_;
  PhotoLightPreset initialPresets_[Settings::kPhotoPresetCount];
  int initialTimeOfDay_ = 0;
  std::optional<int64_t> pendingSince_;
  Clock clock_;

  QButtonGroup* times_ = nullptr;
  QRadioButton* day_ = nullptr;
  QRadioButton* night_ = nullptr;
  QCheckBox* lights_ = nullptr;
  QCheckBox* shadows_ = nullptr;
  ColorWindow* colour_ = nullptr;
  Slider* horizontal_ = nullptr;
  Slider* vertical_ = nullptr;
  Slider* intensity_ = nullptr;
  QLineEdit* horizontalEdit_ = nullptr;
  QLineEdit* verticalEdit_ = nullptr;
  QLineEdit* intensityEdit_ = nullptr;
  QTimer* timer_ = nullptr;
};
