/*
 * Keeps eight renderer options and a three-level quality choice in step. The options live in
 * options_, which DoDataExchange moves to and from the boxes; a changed box leads UpdateControls
 * to derive the level again, while a level picked by the user overwrites the options with a
 * preset. Nothing reaches the settings until accept has read the boxes and, if needed, had its
 * warning confirmed. GraphicsFacts describes what the device can do and decides which boxes are
 * usable.
 */
#include "app/graphicssettingsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/app.h"
#include "app/settings.h"
#include "platform/cformat.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/device.h"
#include "util/edition.h"

// Without a device the hardware facts, card name and display modes keep their empty defaults. The
// last three facts come from Settings and are asked for either way.
GraphicsFacts GraphicsFacts::FromDevice() {
  GraphicsFacts facts;
  Device* device = GetDevice();
  facts.hardware = device && !device->IsLowEnd();
  if (App* app = App::Get()) facts.softwareChosen = app->WantsSoftwareDevice();
  if (device) {
    // Only a device that does not draw in hardware needs to ask the card.
    facts.hardwareSupported = facts.hardware || device->ReportCaps();
    if (facts.hardwareSupported) facts.cardName = device->VideoCardName();
    facts.displayModes = device->Resolutions();
  }
  facts.antiAliasing = Settings::DeviceSupportsAntiAliasing();
  facts.anisotropy = Settings::DeviceSupportsAnisotropy();
  facts.highQuality = Settings::DeviceIsHighQuality();
  return facts;
}

int SettingsMessageBox(int stringId, unsigned type, QWidget* owner) {
  if (App* app = App::Get()) return app->MessageBoxId(stringId, QString(), type, owner);
  platform::MessageBoxRequest request;
  request.text = platform::LoadString(stringId);
  request.type = type;
  request.owner = owner;
  return platform::ShowMessageBox(request);
}

namespace {

// One row per option. A row may have 0 as its note only if the constructor never marks that option
// unsupported, since the note's id is loaded without a further check.
struct OptionRow {
  const char* name;       // the box's object name
  const char* text;       // the box's own text
  int unsupportedText;    // the text shown when the card cannot do it, or 0
};

// In the order of HardwareSettings::Option.
constexpr OptionRow kRows[HardwareSettings::kOptionCount] = {
    {"Coronas", "Light coronas", 0},
    {"Gamma", "Gamma correction", 0},
    {"AntiAliasing", "Anti-aliasing", 4452},
    {"AnisotropicFiltering", "Improved texture filtering", 4453},
    {"AdvancedLighting", "Advanced lighting effects", 0},
    {"BumpMapping", "Enhanced surface detail", 0},
    {"ImprovedWater", "Improved water quality", 4454},
    {"RegionEdgeEffects", "Region edge effects", 8417},
};

// Their order must match kGood, kBetter and kBest, because the combo's index is used directly as
// the level.
constexpr int kLevelTexts[] = {4449, 4450, 4451};

}  // namespace

HardwareSettings::HardwareSettings(QWidget* parent, const GraphicsFacts& facts)
    : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("HardwareSettings"));
  setWindowTitle(QStringLiteral("Graphics Settings"));

  // An option the card cannot do starts as off even if it is stored as on, so it does not raise
  // the level shown at opening. Without settings all eight stay off.
  if (const Settings* settings = GetSettings()) {
    options_[kCoronas] = settings->coronas;
    options_[kGamma] = settings->gamma;
    options_[kAntiAliasing] = settings->antiAliasing && facts.antiAliasing;
    options_[kAnisotropic] = settings->anisotropicFiltering && facts.hardware && facts.anisotropy;
    options_[kAdvancedLighting] = settings->advancedLighting;
    options_[kBumpMapping] = settings->bumpMapping;
    options_[kImprovedWater] = settings->improvedWater && facts.highQuality;
    options_[kRegionEdges] = settings->regionEdgeEffects && facts.highQuality;
  }

  auto* explanation = new QLabel(
      QStringLiteral("Use these options to set the overall graphics quality. Performance is "
                     "highly dependent on your 3D card. If the program runs slowly, try using a "
                     "lower quality setting. Click Help for details."),
      this);
  explanation->setWordWrap(true);

  auto* quality = new QComboBox(this);
  quality->setObjectName(QStringLiteral("Quality"));
  SetItem(kQualityComboId, quality);
  auto* qualityRow = new QHBoxLayout;
  qualityRow->addWidget(new QLabel(QStringLiteral("Graphics quality:"), this));
  qualityRow->addWidget(quality, 1);

  auto* grid = new QGridLayout;
  for (int option = 0; option < kOptionCount; ++option) {
    auto* box = new QCheckBox(QString::fromLatin1(kRows[option].text), this);
    box->setObjectName(QString::fromLatin1(kRows[option].name));
    SetItem(kBoxIds[option], box);
    // Two boxes to a row: option 5 lands in row 2, column 1.
    grid->addWidget(box, option / 2, option % 2);
    // Gamma changes only its own value; every other box re-derives the level.
    if (option != kGamma) ExchangeOnChange(kBoxIds[option]);
  }

  // What the card cannot do is greyed out with a note.
  const bool unsupported[kOptionCount] = {
      false, false, !facts.hardware || !facts.antiAliasing, !facts.hardware || !facts.anisotropy,
      false, false, !facts.highQuality,                     !facts.highQuality};
  // The flags above follow the order of Option, like kRows and kBoxIds, so a new option needs an
  // entry at the same position in each.
  for (int option = 0; option < kOptionCount; ++option) {
    if (!unsupported[option]) continue;
    // The note replaces the box's own caption, so the reason is visible where the option would be.
    SetItemText(kBoxIds[option], platform::LoadString(kRows[option].unsupportedText));
    EnableItem(kBoxIds[option], false);
  }

  quality->setUpdatesEnabled(false);
  for (int id : kLevelTexts) quality->addItem(platform::LoadString(id));
  quality->setUpdatesEnabled(true);
  // Only the user's choice applies a level's preset.
  connect(quality, &QComboBox::activated, this, [this](int index) { OnQualityChanged(index); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explanation);
  layout->addLayout(qualityRow);
  layout->addLayout(grid);
  layout->addWidget(MakeButtons(true));

  // Comes after every control has been registered under its id and the combo has its texts,
  // because the exchange looks controls up by id.
  UpdateData(false);

  // The photo edition offers neither region edge effects nor enhanced
  // surface detail to the user; their values are still exchanged and
  // stored (the quality choice's preset sets them as everywhere).
  if (IsPhotoEdition()) {
    ShowItem(kBoxIds[kRegionEdges], false);
    ShowItem(kBoxIds[kBumpMapping], false);
  }
}

HardwareSettings::~HardwareSettings() = default;

// The most demanding group is tested first, so anti-aliasing together with improved water is Best
// and not Better. Coronas, gamma and advanced lighting have no influence on the result.
int HardwareSettings::LevelOfOptions(const std::array<bool, kOptionCount>& options) {
  if (options[kImprovedWater] || options[kBumpMapping]) return kBest;
  if (options[kAntiAliasing] || options[kAnisotropic] || options[kRegionEdges]) return kBetter;
  return kGood;
}

QCheckBox* HardwareSettings::GetBox(int option) const {
  return Item<QCheckBox>(kBoxIds[option]);
}

QComboBox* HardwareSettings::GetQualityCombo() const {
  return Item<QComboBox>(kQualityComboId);
}

// Serves both directions: UpdateData(true) reads the controls into the members and
// UpdateData(false) writes them back. The level is exchanged too, but UpdateControls derives it
// from the options.
void HardwareSettings::DoDataExchange(DataExchange& dx) {
  for (int option = 0; option < kOptionCount; ++option) {
    ExchangeCheck(dx, kBoxIds[option], options_[option]);
  }
  ExchangeCombo(dx, kQualityComboId, level_);
}

void HardwareSettings::UpdateControls() {
  const int level = LevelOfOptions(options_);
  // The combo is compared as well as the member, since either can lag behind the options. Setting
  // the index from code does not emit activated, so this cannot trigger a preset.
  if (level_ != level || GetQualityCombo()->currentIndex() != level) {
    level_ = level;
    GetQualityCombo()->setCurrentIndex(level);
  }
}

// Each preset leads back to its own level through LevelOfOptions: index 1 turns on anti-aliasing
// but not the four costlier options, which gives Better. An index outside the range, such as -1,
// leaves the options alone and only refreshes the controls.
void HardwareSettings::OnQualityChanged(int index) {
  if (index >= kGood && index <= kBest) {
    options_[kCoronas] = true;
    options_[kGamma] = true;
    options_[kAdvancedLighting] = true;
    options_[kAntiAliasing] = index > kGood;
    const bool best = index == kBest;
    options_[kAnisotropic] = best;
    options_[kBumpMapping] = best;
    options_[kImprovedWater] = best;
    options_[kRegionEdges] = best;
  }
  UpdateData(false);
}

void HardwareSettings::accept() {
  // Reads the boxes first, so that the test below and the stored values reflect what the user
  // sees.
  UpdateData(true);
  // Looks at the current values and not at changes, so the warning also appears when these options
  // were already on at opening. It must precede the base accept, which would close the dialog.
  if (options_[kImprovedWater] || options_[kBumpMapping]) {
    const int answer = SettingsMessageBox(
        kIdSlowWarning, platform::kMbOkCancel | platform::kMbIconInformation, this);
    if (answer != platform::kIdOk) return;
  }
  BaseDialog::accept();
  // All eight values are stored before the device is marked lost, so the reset finds the complete
  // set.
  if (Settings* settings = GetSettings()) {
    settings->SetCoronas(options_[kCoronas]);
    settings->SetGamma(options_[kGamma]);
    settings->SetAntiAliasing(options_[kAntiAliasing]);
    settings->SetAnisotropicFiltering(options_[kAnisotropic]);
    settings->SetAdvancedLighting(options_[kAdvancedLighting]);
    settings->SetBumpMapping(options_[kBumpMapping]);
    settings->SetImprovedWater(options_[kImprovedWater]);
    settings->SetRegionEdgeEffects(options_[kRegionEdges]);
  }
  // The device comes back from its reset with the new options.
  if (Device* device = GetDevice()) device->MarkLost();
}
