/*
 * Edits a working copy of the design's environment values. The constructor clamps the stored
 * values into members and builds the controls, DoDataExchange moves values between the two, and
 * UpdateControls refreshes the picture, the texts and the sound buttons from the members. accept
 * writes the members to the settings and refreshes the scene, while reject stores nothing. The
 * settings' sound volume is the one value changed while the dialog is open, so accept, reject and
 * the destructor use volumeRestored_ to settle it once. At most one preview effect is held,
 * started by OnPlay and ended by OnStop.
 */
#include "app/environmentdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/settings.h"
#include "app/smoothnessdlg.h"
#include "app/view.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "objects/terrain/terrain.h"
#include "platform/cformat.h"
#include "render/environment/sound.h"
#include "render/environment/soundeffect.h"
#include "render/environment/soundsystem.h"
#include "ui/slider.h"
#include "ui/textureimage.h"
#include "util/paths.h"

namespace {

// The top of both amount sliders; AmountText has a name for each step from 0 to this.
constexpr int kMaxAmount = 3;
constexpr int kMaxVolume = 100;
constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;

// The radio buttons in the order of the presets.
struct TimeButton {
  int id;
  const char* text;
};
// The position in this table is the time of day itself, so the order must match the file names in
// UpdatePreview and the presets in the settings. The ids are not consecutive: "Noon" is time 2 but
// dialog item 3178. The first id must stay equal to kFirstTimeId, through which the whole group is
// exchanged.
constexpr TimeButton kTimeButtons[SettingsFields::kTimeOfDayCount] = {
    {3302, "Sunrise"}, {3173, "Morning"}, {3178, "Noon"},
    {3054, "Afternoon"}, {3303, "Sunset"}, {3112, "Evening"}};

bool HasSoundDevice() { return SoundSystem::HasDevice(); }

}  // namespace

// Anything outside 0 to 2, a negative number included, reads as "High", so callers pass a clamped
// amount.
QString EnvironmentSettings::AmountText(int amount) {
  switch (amount) {
    case 0: return QStringLiteral("None");
    case 1: return QStringLiteral("Low");
    case 2: return QStringLiteral("Medium");
    default: return QStringLiteral("High");
  }
}

EnvironmentSettings::EnvironmentSettings(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("EnvironmentSettings"));
  setWindowTitle(QStringLiteral("Environment settings"));
  Settings* settings = GetSettings();
  const SettingsFields defaults;
  // This is a reference to the live settings, not a copy. Whatever is needed of the stored volume
  // must be read before soundVolume is overwritten below. Without settings the default values fill
  // the dialog.
  const SettingsFields& s = settings ? static_cast<const SettingsFields&>(*settings) : defaults;
  // Values read from a design are checked before they choose a control.
  timeOfDay_ = s.timeOfDay >= 0 && s.timeOfDay < SettingsFields::kTimeOfDayCount ? s.timeOfDay : 1;
  wind_ = std::clamp(s.windAmt, 0, kMaxAmount);
  wildlife_ = std::clamp(s.wildlifeAmt, 0, kMaxAmount);
  volume_ = std::clamp(s.soundVolume, 0, kMaxVolume);
  fire_ = s.fireEnabled;
  // Kept as stored, without the clamp that volume_ gets: a stored 130 shows as 100 on the slider,
  // yet Cancel gives back 130.
  openingVolume_ = s.soundVolume;
  if (settings) settings->soundVolume = kMaxVolume;

  // Time of day, with its preview.
  auto* timeGroup = new QGroupBox(QStringLiteral("Time of day"), this);
  times_ = new QButtonGroup(this);
  auto* timeButtons = new QVBoxLayout;
  for (int i = 0; i < SettingsFields::kTimeOfDayCount; ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(kTimeButtons[i].text), timeGroup);
    // The button's id within the group is the time of day (0 to 5), separate from the dialog item
    // id set two lines down.
    times_->addButton(button, i);
    timeButtons->addWidget(button);
    SetItem(kTimeButtons[i].id, button);
  }
  preview_ = new TextureImage(0, false, true, 0, false);
  preview_->Create(timeGroup, QRect(0, 0, kPreviewWidth, kPreviewHeight), kPreviewId);
  preview_->setFixedSize(kPreviewWidth, kPreviewHeight);
  auto* timeLayout = new QHBoxLayout(timeGroup);
  timeLayout->addLayout(timeButtons);
  timeLayout->addWidget(preview_);

  // The walkthrough's environment.
  auto* walkGroup = new QGroupBox(QStringLiteral("Livewalk Walkthrough settings"), this);
  windSlider_ = CreateDialogSlider(walkGroup, kWindId, 0, kMaxAmount, wind_);
  wildlifeSlider_ = CreateDialogSlider(walkGroup, kWildlifeId, 0, kMaxAmount, wildlife_);
  volumeSlider_ = CreateDialogSlider(walkGroup, kVolumeId, 0, kMaxVolume, volume_);
  windText_ = new QLabel(walkGroup);
  wildlifeText_ = new QLabel(walkGroup);
  volumeText_ = new QLabel(walkGroup);
  for (QLabel* text : {windText_, wildlifeText_, volumeText_}) text->setMinimumWidth(50);

  combo_ = new QComboBox(walkGroup);
  combo_->setObjectName(QStringLiteral("AmbientSound"));
  // Each choice shows as its file name without folder and extension; the
  // design's choice is found the same way, and a name no longer listed
  // selects "None".
  const QString stored = GetFileBaseName(s.ambientSound);
  // Every entry is added, even one with a repeated name, because the row in the list is later used
  // as the index into ambientSounds.
  for (std::size_t i = 0; i < s.ambientSounds.size(); ++i) {
    const QString name = GetFileBaseName(s.ambientSounds[i]);
    combo_->addItem(name);
    // The first match wins, since sound_ is no longer kSoundNone after it. Entry 0 needs no match
    // because it is already the starting value.
    if (sound_ == kSoundNone && i != kSoundNone &&
        name.compare(stored, Qt::CaseInsensitive) == 0) {
      sound_ = static_cast<int>(i);
    }
  }
  play_ = new QPushButton(QStringLiteral("Play"), walkGroup);
  stop_ = new QPushButton(QStringLiteral("Stop"), walkGroup);
  // Push buttons in a dialog are auto-default in Qt, so without this the Enter key could start or
  // stop the sound instead of confirming the dialog.
  play_->setAutoDefault(false);
  stop_->setAutoDefault(false);
  stop_->hide();
  connect(play_, &QPushButton::clicked, this, [this] { OnPlay(); });
  connect(stop_, &QPushButton::clicked, this, [this] { OnStop(); });

  fireBox_ = new QCheckBox(QStringLiteral("Enable fire effects"), walkGroup);

  auto* grid = new QGridLayout(walkGroup);
  grid->addWidget(new QLabel(QStringLiteral("Amount of Wind:"), walkGroup), 0, 0);
  grid->addWidget(windSlider_, 0, 1);
  grid->addWidget(windText_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Amount of Wildlife:"), walkGroup), 1, 0);
  grid->addWidget(wildlifeSlider_, 1, 1);
  grid->addWidget(wildlifeText_, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Sound volume:"), walkGroup), 2, 0);
  grid->addWidget(volumeSlider_, 2, 1);
  grid->addWidget(volumeText_, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Ambient sound:"), walkGroup), 3, 0);
  grid->addWidget(combo_, 3, 1);
  auto* soundButtons = new QHBoxLayout;
  soundButtons->addWidget(play_);
  soundButtons->addWidget(stop_);
  grid->addLayout(soundButtons, 3, 2);
  grid->addWidget(fireBox_, 4, 0, 1, 3);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(timeGroup);
  layout->addWidget(walkGroup);
  layout->addWidget(MakeButtons(true));

  const std::pair<int, QWidget*> items[] = {
      {kPreviewId, preview_},  {kWindId, windSlider_},       {kWildlifeId, wildlifeSlider_},
      {kVolumeId, volumeSlider_}, {kWindTextId, windText_}, {kWildlifeTextId, wildlifeText_},
      {kVolumeTextId, volumeText_}, {kSoundId, combo_},     {kFireId, fireBox_},
      {kPlayId, play_},        {kStopId, stop_}};
  // The exchange functions address controls by id, so each id used below and in DoDataExchange has
  // to be registered first.
  for (const auto& [id, control] : items) SetItem(id, control);
  // Every user change reads the controls; the first exchange writes them.
  for (int id : {kFirstTimeId, kWindId, kWildlifeId, kVolumeId, kSoundId, kFireId}) {
    ExchangeOnChange(id);
  }
  UpdateData(false);
}

// After accept or reject there is no preview left here, because both call OnStop, which empties
// previewSound_.
EnvironmentSettings::~EnvironmentSettings() {
  if (Control* preview = previewSound_.Get()) {
    if (ControlTable* table = ControlTable::Current()) table->DestroyControl(preview);
  }
  // Closed without OK or Cancel (its parent went first): the volume is
  // given back as Cancel would.
  if (!volumeRestored_) {
    if (Settings* settings = GetSettings()) settings->soundVolume = openingVolume_;
  }
}

// The same list serves both directions: members to controls when the dialog opens, controls to
// members on a user change. timeOfDay_ must not leave here negative, because UpdatePreview and
// GetSelectedSound use it as an array index without a check.
void EnvironmentSettings::DoDataExchange(DataExchange& dx) {
  ExchangeRadio(dx, kFirstTimeId, timeOfDay_);
  ExchangeSlider(dx, kWindId, wind_);
  ExchangeSlider(dx, kWildlifeId, wildlife_);
  ExchangeSlider(dx, kVolumeId, volume_);
  ExchangeCheck(dx, kFireId, fire_);
  ExchangeCombo(dx, kSoundId, sound_);
  // The first exchange ticks a button; should none be ticked, the first.
  if (timeOfDay_ < 0) timeOfDay_ = 0;
}

// One call is enough, as UpdatePreview ends by calling UpdateSound.
void EnvironmentSettings::UpdateControls() { UpdatePreview(); }

// Builds the picture's path from the time of day: 2 gives data\skybox\preview\preview_noon.bmp.
// The names must stay in the order of kTimeButtons.
void EnvironmentSettings::UpdatePreview() {
  static const char* const kNames[SettingsFields::kTimeOfDayCount] = {
      "sunrise", "morning", "noon", "afternoon", "sunset", "evening"};
  previewPath_ = QStringLiteral("data\\skybox\\preview\\preview_") +
                 QLatin1String(kNames[timeOfDay_]) + QStringLiteral(".bmp");
  preview_->SetTexture(previewPath_, 0);
  windText_->setText(AmountText(wind_));
  wildlifeText_->setText(AmountText(wildlife_));
  UpdateSound();
}

// With "Default" the result depends on timeOfDay_, so changing the time of day can change the
// sound as well. An index outside the list, or no settings, gives an empty string, which the
// callers treat as silence.
QString EnvironmentSettings::GetSelectedSound() const {
  const Settings* settings = GetSettings();
  if (!settings) return QString();
  if (sound_ == kSoundDefault) return settings->timeOfDayPresets[timeOfDay_].sound;
  if (sound_ >= 0 && static_cast<std::size_t>(sound_) < settings->ambientSounds.size()) {
    return settings->ambientSounds[sound_];
  }
  return QString();
}

// Runs on every refresh, so it must leave a preview alone when neither the sound nor the volume
// has changed.
void EnvironmentSettings::UpdateSound() {
  volumeText_->setText(platform::CFormat("%d", volume_));
  const QString selected = GetSelectedSound();
  const bool silent =
      selected.isEmpty() || selected.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0;
  if (silent) OnStop();
  // With no device both buttons are disabled and the pair is put back to showing Play, whatever
  // state it was in.
  if (!HasSoundDevice()) {
    play_->setEnabled(false);
    stop_->setEnabled(false);
    play_->show();
    stop_->hide();
    return;
  }
  play_->setEnabled(!silent);
  stop_->setEnabled(true);
  // The name saved by OnPlay tells whether the selection has moved on. OnStop has to come first,
  // because OnPlay returns at once while a preview exists. For a silent choice the preview is
  // already gone by now.
  if (GetPreviewSound() && previewName_.compare(selected, Qt::CaseInsensitive) != 0) {
    OnStop();
    OnPlay();
  }
  // Fetched again because the restart above may have replaced the effect or failed to make one.
  // This is how moving the volume slider is heard during playback.
  if (SoundEffect* preview = GetPreviewSound()) preview->SetVolume(volume_);
}

// The class id is compared before the cast, so a control of another class gives null instead of a
// wrongly typed pointer.
SoundEffect* EnvironmentSettings::GetPreviewSound() const {
  Control* control = previewSound_.Get();
  return control && control->GetClassId() == SoundEffect::kClassId
             ? static_cast<SoundEffect*>(control)
             : nullptr;
}

void EnvironmentSettings::OnPlay() {
  if (GetPreviewSound()) return;
  const QString selected = GetSelectedSound();
  if (selected.isEmpty() || selected.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0)
    return;
  // The effect is made through the control table, as every control is;
  // without a table or a sound-effect class there is nothing to play with.
  ControlTable* table = ControlTable::Current();
  if (!table || !CreatorRegistry::Instance().FindById(SoundEffect::kClassId)) return;
  Control* control = table->CreateControl(SoundEffect::kClassId);
  if (!control) return;
  // A control of another class cannot be played, so it is handed back to the table at once rather
  // than left there without an owner.
  if (control->GetClassId() != SoundEffect::kClassId) {
    table->DestroyControl(control);
    return;
  }
  auto* preview = static_cast<SoundEffect*>(control);
  // The reference and the name are set together: UpdateSound compares this name with the selection
  // to decide on a restart.
  previewSound_.Set(preview);
  previewName_ = selected;
  play_->hide();
  stop_->show();
  preview->Play(AmbientSoundPath(selected), volume_, 0.0f, true);
}

// May be called with nothing playing; it then only puts the buttons back to Play.
void EnvironmentSettings::OnStop() {
  if (Control* preview = previewSound_.Get()) {
    if (ControlTable* table = ControlTable::Current()) table->DestroyControl(preview);
  }
  previewSound_ = ControlRef();
  previewName_.clear();
  stop_->hide();
  play_->show();
}

void EnvironmentSettings::accept() {
  BaseDialog::accept();
  // The preview ends with the dialog.
  OnStop();
  // Tells the destructor to keep its hands off the volume; otherwise it would write the opening
  // volume over the one stored below.
  volumeRestored_ = true;
  Settings* settings = GetSettings();
  if (!settings) return;
  // The sky and the preset's environment maps change at once.
  const int storedTime = settings->timeOfDay;
  // The old time was saved just before this call, because the terrain test further down needs both
  // values.
  settings->SetTimeOfDay(timeOfDay_);
  settings->soundVolume = volume_;
  settings->windAmt = wind_;
  settings->wildlifeAmt = wildlife_;
  settings->fireEnabled = fire_;
  // The list entry itself is stored, so "Default" stays "Default" and keeps following the time of
  // day instead of freezing to one preset's sound. An index outside the list leaves the stored
  // sound as it was.
  if (sound_ >= 0 && static_cast<std::size_t>(sound_) < settings->ambientSounds.size()) {
    settings->ambientSound = settings->ambientSounds[sound_];
  }
  Scene* scene = GetScene();
  auto* terrain = scene ? dynamic_cast<Terrain*>(scene->GetTerrain()) : nullptr;
  // The ground is built for the sun of its time of day: a new time builds
  // all of it again.
  if (terrain && settings->timeOfDay != storedTime) {
    // Marks the whole grid as outdated; it has to come before the terrain's Update below.
    terrain->InvalidateHeights(terrain->GridBounds());
  }
  if (scene) scene->SetModified();
  if (terrain) terrain->Update();
  if (View* view = GetView()) view->SetRedraw();
  if (QWidget* owner = parentWidget()) owner->update();
}

void EnvironmentSettings::reject() {
  // Only the volume has to be undone, as the other choices live in members until OK. The flag set
  // next keeps the destructor from writing it a second time.
  if (Settings* settings = GetSettings()) settings->soundVolume = openingVolume_;
  volumeRestored_ = true;
  OnStop();
  BaseDialog::reject();
}
