/*
 * Builds and runs a modal dialog that edits the walkthrough options and, after OK, calls the
 * registered starter. The constructor loads the members from the settings, fills the lists and
 * passes the members to the controls; DoDataExchange ties the edited members to their controls.
 * List rows double as indices: accept looks a selected row up again in facts_.displayModes or
 * cameras_, so the lists must keep the order of those vectors. Run is the entry point and holds
 * off a second dialog.
 */
#include "app/walksettingsdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "app/environmentdlg.h"
#include "app/settings.h"
#include "core/classes.h"
#include "core/scene.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "util/strings.h"

namespace {

LivewalkSettings::CameraLister gCameraLister = nullptr;
// Set while the command's dialog is open, so that a second command (the
// shortcut, the view tab) does not open another.
bool gDialogOpen = false;

constexpr int kIdUnsupported = 7012;
// "No shadows", "Low", "Medium", "High" for the values 0 to 3.
constexpr int kShadowTexts[] = {7011, 7009, 7010, 7008};

}  // namespace

// Hands back the old lister, so a caller can put in its own for a while and restore the former one
// afterwards.
LivewalkSettings::CameraLister LivewalkSettings::SetCameraLister(CameraLister lister) {
  CameraLister previous = gCameraLister;
  gCameraLister = lister;
  return previous;
}

LivewalkSettings::LivewalkSettings(QWidget* parent, const GraphicsFacts& facts)
    : BaseDialog(parent, kHelpTopic), facts_(facts) {
  setObjectName(QStringLiteral("LivewalkSettings"));
  setWindowTitle(QStringLiteral("Livewalk Walkthrough Settings"));

  // Every control is filed under its id; the helper names it too.
  auto add = [this](int id, const char* name, auto* control) {
    control->setObjectName(QString::fromLatin1(name));
    SetItem(id, control);
    return control;
  };

  static const char* const kModeTexts[] = {
      "Standard (move using mouse and keyboard)", "Livewalk Camera (view moves automatically)",
      "Panorama (360 degree view from a fixed viewpoint)"};
  static const char* const kModeNames[] = {"Standard", "LivewalkCamera", "Panorama"};
  auto* modes = new QButtonGroup(this);
  auto* cameraBox = new QGridLayout;
  // The mode value serves as index into the ids, texts and names and as grid row, so modes 0 to 2
  // fill rows 0 to 2 and the camera row follows at 3.
  for (int mode = kModeStandard; mode <= kModePanorama; ++mode) {
    auto* button = add(kModeIds[mode], kModeNames[mode],
                       new QRadioButton(QString::fromLatin1(kModeTexts[mode]), this));
    modes->addButton(button);
    cameraBox->addWidget(button, mode, 0, 1, 2);
  }
  cameraBox->addWidget(
      add(kCameraLabelId, "CameraLabel", new QLabel(QStringLiteral("Camera name:"), this)), 3, 0);
  cameraBox->addWidget(add(kCameraComboId, "CameraName", new QComboBox(this)), 3, 1);
  cameraBox->addWidget(
      add(kInvertId, "Invert",
          new QCheckBox(QStringLiteral("Invert (moving mouse forward looks down)"), this)),
      4, 0, 1, 2);
  cameraBox->addWidget(
      add(kAutoLevelId, "AutoLevel", new QCheckBox(QStringLiteral("Auto level when moving"), this)),
      5, 0, 1, 2);
  auto* cameraGroup = new QGroupBox(QStringLiteral("Camera control"), this);
  cameraGroup->setLayout(cameraBox);

  auto* displayBox = new QGridLayout;
  displayBox->addWidget(
      add(kFullScreenId, "FullScreen", new QCheckBox(QStringLiteral("Full screen"), this)), 0, 0, 1,
      2);
  displayBox->addWidget(add(kResolutionLabelId, "ResolutionLabel",
                            new QLabel(QStringLiteral("Screen resolution:"), this)),
                        1, 0);
  displayBox->addWidget(add(kResolutionComboId, "Resolution", new QComboBox(this)), 1, 1);
  displayBox->addWidget(
      add(kShadowLabelId, "ShadowLabel", new QLabel(QStringLiteral("Shadow quality:"), this)), 2,
      0);
  displayBox->addWidget(add(kShadowComboId, "ShadowQuality", new QComboBox(this)), 2, 1);
  auto* displayGroup = new QGroupBox(QStringLiteral("Display options"), this);
  displayGroup->setLayout(displayBox);

  auto* environment = add(kEnvironmentButtonId, "EnvironmentSettings",
                          new QPushButton(QStringLiteral("Environment Settings..."), this));
  // Push buttons in a QDialog are auto-default, so with the focus on this one Enter would open the
  // environment settings instead of pressing OK.
  environment->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cameraGroup);
  layout->addWidget(displayGroup);
  layout->addWidget(environment, 0, Qt::AlignLeft);
  layout->addWidget(MakeButtons(true));

  // The members, as the settings hold them.
  if (const Settings* settings = GetSettings()) {
    // A stored value outside the known modes is pulled to the nearest one, 7 to 2 and -1 to 0.
    mode_ = std::clamp(settings->lwType, 0, 2);
    invert_ = settings->lwViewInverted;
    autoLevel_ = settings->lwViewAutoLevel;
    fullScreen_ = settings->fullScreenLivewalk;
    shadow_ = std::clamp(settings->shadowQuality, 0, 3);
  }
  // The fills come after the members are loaded, since FillShadowCombo can overwrite shadow_, and
  // before UpdateData, since a row can be selected only once its list exists.
  FillShadowCombo();
  FillResolutionCombo();
  FillCameraCombo();
  // Overrides a stored camera or panorama mode, as both need a camera from the list.
  if (cameras_.empty()) {
    EnableItem(kModeIds[kModeCamera], false);
    EnableItem(kModeIds[kModePanorama], false);
    mode_ = kModeStandard;
  }
  UpdateData(false);

  ExchangeOnChange(kModeIds[kModeStandard]);
  ExchangeOnChange(kFullScreenId);
  connect(environment, &QPushButton::clicked, this, [this] { OnEnvironmentSettings(); });
}

LivewalkSettings::~LivewalkSettings() = default;

QRadioButton* LivewalkSettings::GetModeButton(int mode) const {
  return Item<QRadioButton>(kModeIds[mode]);
}
QComboBox* LivewalkSettings::GetCameraCombo() const { return Item<QComboBox>(kCameraComboId); }
QLabel* LivewalkSettings::GetCameraLabel() const { return Item<QLabel>(kCameraLabelId); }
QCheckBox* LivewalkSettings::GetInvertBox() const { return Item<QCheckBox>(kInvertId); }
QCheckBox* LivewalkSettings::GetAutoLevelBox() const { return Item<QCheckBox>(kAutoLevelId); }
QCheckBox* LivewalkSettings::GetFullScreenBox() const { return Item<QCheckBox>(kFullScreenId); }
QComboBox* LivewalkSettings::GetResolutionCombo() const {
  return Item<QComboBox>(kResolutionComboId);
}
QLabel* LivewalkSettings::GetResolutionLabel() const { return Item<QLabel>(kResolutionLabelId); }
QComboBox* LivewalkSettings::GetShadowCombo() const { return Item<QComboBox>(kShadowComboId); }
QLabel* LivewalkSettings::GetShadowLabel() const { return Item<QLabel>(kShadowLabelId); }

void LivewalkSettings::FillShadowCombo() {
  auto* combo = Item<QComboBox>(kShadowComboId);
  combo->clear();
  if (!facts_.hardware) {
    combo->addItem(platform::LoadString(kIdUnsupported));
    EnableItem(kShadowComboId, false);
    EnableItem(kShadowLabelId, false);
    // The list has a single row here, so the index must be 0; a stored quality of 3 would point
    // past its end.
    shadow_ = 0;
    return;
  }
  for (int id : kShadowTexts) combo->addItem(platform::LoadString(id));
}

void LivewalkSettings::FillResolutionCombo() {
  auto* combo = Item<QComboBox>(kResolutionComboId);
  combo->clear();
  const Settings* settings = GetSettings();
  const QSize current = settings ? settings->GetFullScreenRes() : QSize();
  resolution_ = 0;
  for (const auto& [width, height] : facts_.displayModes) {
    // count() is read before the row is added, so it is the index that row will get: with 800 x
    // 600 and 1024 x 768 listed and the second one current, it is 1 at the match. Of equal modes
    // the last wins; without a match row 0 stays chosen.
    if (QSize(width, height) == current) resolution_ = combo->count();
    combo->addItem(platform::CFormat("%d x %d", width, height));
  }
  // -1 marks an empty list, and accept then leaves the stored resolution alone.
  if (combo->count() == 0) resolution_ = -1;
}

void LivewalkSettings::FillCameraCombo() {
  auto* combo = Item<QComboBox>(kCameraComboId);
  combo->clear();
  // Rows and cameras_ share their order, so camera_ is valid for both; the vector is kept because
  // accept needs the camera object behind the name.
  cameras_ = gCameraLister ? gCameraLister() : std::vector<WalkCameraEntry>();
  QStringList names;
  for (const WalkCameraEntry& entry : cameras_) names.append(entry.name);
  combo->addItems(names);
  const Settings* settings = GetSettings();
  const int found = settings ? FindStringIndexNoCase(names, settings->lwCameraName) : -1;
  if (found >= 0) {
    camera_ = found;
  } else {
    // A name that no longer exists takes the first camera.
    camera_ = cameras_.empty() ? -1 : 0;
  }
}

void LivewalkSettings::DoDataExchange(DataExchange& dx) {
  ExchangeRadio(dx, kModeIds[kModeStandard], mode_);
  ExchangeCombo(dx, kCameraComboId, camera_);
  ExchangeCheck(dx, kInvertId, invert_);
  ExchangeCheck(dx, kAutoLevelId, autoLevel_);
  ExchangeCombo(dx, kResolutionComboId, resolution_);
  ExchangeCombo(dx, kShadowComboId, shadow_);
  ExchangeCheck(dx, kFullScreenId, fullScreen_);
}

void LivewalkSettings::UpdateControls() {
  // mode_ is corrected before anything is derived from it, so a value such as -1 shows the
  // controls of the standard mode.
  if (cameras_.empty() || mode_ < kModeStandard || mode_ > kModePanorama) mode_ = kModeStandard;
  const bool followsCamera = mode_ != kModeStandard;
  ShowItem(kCameraComboId, followsCamera);
  ShowItem(kCameraLabelId, followsCamera);
  ShowItem(kInvertId, !followsCamera);
  ShowItem(kAutoLevelId, !followsCamera);
  EnableItem(kResolutionComboId, fullScreen_);
  EnableItem(kResolutionLabelId, fullScreen_);
}

void LivewalkSettings::OnEnvironmentSettings() {
  EnvironmentSettings dialog(this);
  dialog.exec();
}

void LivewalkSettings::accept() {
  // The code below stores the members and does not look at the controls, so the members must be
  // current by the time this call returns.
  BaseDialog::accept();
  Settings* settings = GetSettings();
  if (!settings) return;
  if (resolution_ >= 0 && resolution_ < static_cast<int>(facts_.displayModes.size())) {
    const auto& [width, height] = facts_.displayModes[resolution_];
    settings->SetFullScreenRes(width, height);
  }
  // The single "not supported" entry stands for no shadows.
  settings->shadowQuality = facts_.hardware ? std::clamp(shadow_, 0, 3) : 0;
  settings->SetLWViewInverted(invert_);
  settings->SetLWViewAutoLevel(autoLevel_);
  settings->SetFullScreenLivewalk(fullScreen_);
  settings->lwType = mode_;
  // In standard mode the stored name is left as it is, so the last camera can be preselected when
  // the dialog opens again.
  if (mode_ != kModeStandard && camera_ >= 0 && camera_ < static_cast<int>(cameras_.size())) {
    // The camera may have gone while the dialog was open.
    const WalkCameraEntry& entry = cameras_[camera_];
    // The list dates from the dialog's construction, so the reference is resolved again. Null or
    // an object of another class stores an empty name, while lwType keeps the chosen mode.
    const Control* camera = entry.camera.Get();
    settings->SetLWCameraName(camera && camera->IsKindOf(kClassLivewalkCamera) ? entry.name
                                                                              : QString());
  }
}

bool LivewalkSettings::Run(QWidget* frame) {
  Scene* scene = GetScene();
  if (gDialogOpen || (scene && scene->IsWalkthroughRunning())) return false;
  // Set before exec, whose nested event loop can deliver the same command again. A return added
  // before the reset below would make Run refuse from then on.
  gDialogOpen = true;
  LivewalkSettings dialog(frame, GraphicsFacts::FromDevice());
  const bool accepted = dialog.exec() == QDialog::Accepted;
  gDialogOpen = false;
  if (!accepted || !scene) return accepted;
  // The walkthrough start registers itself with the scene.
  const SceneWalkthrough::LivewalkStarter starter = SceneWalkthrough::SetLivewalkStarter(nullptr);
  SceneWalkthrough::SetLivewalkStarter(starter);
  if (starter) starter(*scene);
  return true;
}
