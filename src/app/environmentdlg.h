#pragma once
// "Environment settings": the design's environment for walkthroughs and
// views: the time of day (one of six presets, with a preview picture), the
// amounts of wind and wildlife, the sound volume, the ambient sound and
// whether fire effects run. Everything takes effect with OK; while the
// dialog is open the program's sound volume is full, and Cancel gives the
// volume back.
//
// Play previews the chosen ambient sound, looping at the dialog's volume,
// through a sound effect of the dialog's own (never one of the scene's);
// Stop, choosing "None", or closing the dialog ends it, and choosing
// another sound plays that one instead. Without a sound device Play and
// Stop stay disabled (Play shown).

#include <QString>

#include "core/control.h"
#include "ui/entrydlgs.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class Slider;
class SoundEffect;
class TextureImage;

class EnvironmentSettings : public BaseDialog {
 public:
  static constexpr int kDialogId = 4012;
  static constexpr int kHelpTopic = 793;
  static constexpr int kWindId = 3344;
  static constexpr int kWildlifeId = 3341;
  static constexpr int kVolumeId = 3327;
  static constexpr int kPreviewId = 3296;
  static constexpr int kFirstTimeId = 3302;  // "Sunrise", the first of the radio group
  static constexpr int kWindTextId = 3342;
  static constexpr int kWildlifeTextId = 3339;
  static constexpr int kVolumeTextId = 3326;
  static constexpr int kSoundId = 3299;
  static constexpr int kFireId = 4381;
  static constexpr int kPlayId = 3217;
  static constexpr int kStopId = 3300;
  // The list's first two entries.
  static constexpr int kSoundNone = 0;
  static constexpr int kSoundDefault = 1;

  // Reads the design's values and turns the sound volume up to 100 for as
  // long as the dialog is open.
  explicit EnvironmentSettings(QWidget* parent);
  // A preview that still plays is deleted.
  ~EnvironmentSettings() override;

  int GetTimeOfDay() const { return timeOfDay_; }
  int GetWind() const { return wind_; }
  int GetWildlife() const { return wildlife_; }
  int GetVolume() const { return volume_; }
  int GetSoundIndex() const { return sound_; }
  bool GetFireEnabled() const { return fire_; }
  // The picture shown for the selected time of day.
  const QString& GetPreviewPath() const { return previewPath_; }
  // The ambient sound the preview would play: for "Default" the sound of
  // the time of day selected here, else the chosen entry.
  QString GetSelectedSound() const;

  // Play: nothing while a preview plays; else Stop takes Play's place and
  // the selected sound plays, looping, at the dialog's volume.
  void OnPlay();
  // Stop: the preview is deleted and Play shown again.
  void OnStop();
  // The playing preview, or null.
  SoundEffect* GetPreviewSound() const;

  // OK: the values stored in the design; a new time of day is applied.
  void accept() override;
  // Cancel: the sound volume as it was; nothing is stored.
  void reject() override;

  // The name of an amount (0..3) as the value texts show it.
  static QString AmountText(int amount);

  QButtonGroup* GetTimeButtons() const { return times_; }
  Slider* GetWindSlider() const { return windSlider_; }
  Slider* GetWildlifeSlider() const { return wildlifeSlider_; }
  Slider* GetVolumeSlider() const { return volumeSlider_; }
  QLabel* GetWindText() const { return windText_; }
  QLabel* GetWildlifeText() const { return wildlifeText_; }
  QLabel* GetVolumeText() const { return volumeText_; }
  QComboBox* GetSoundCombo() const { return combo_; }
  QCheckBox* GetFireBox() const { return fireBox_; }
  QPushButton* GetPlayButton() const { return play_; }
  QPushButton* GetStopButton() const { return stop_; }
  TextureImage* GetPreview() const { return preview_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;
  // The preview, the value texts and the sound buttons follow the members.
  void UpdateControls() override;

 private:
  void UpdatePreview();
  void UpdateSound();

  int timeOfDay_ = 1;
  int wind_ = 2;
  int wildlife_ = 2;
  int volume_ = 10;
  int sound_ = kSoundNone;
  bool fire_ = true;
  int openingVolume_ = 10;
  bool volumeRestored_ = false;
  QString previewPath_;
  // The preview sound effect and the sound it was started with.
  ControlRef previewSound_;
  QString previewName_;

  QButtonGroup* times_ = nullptr;
  Slider* windSlider_ = nullptr;
  Slider* wildlifeSlider_ = nullptr;
  Slider* volumeSlider_ = nullptr;
  QLabel* windText_ = nullptr;
  QLabel* wildlifeText_ = nullptr;
  QLabel* volumeText_ = nullptr;
  QComboBox* combo_ = nullptr;
  QCheckBox* fireBox_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  TextureImage* preview_ = nullptr;
};
