/*
 * Edits the snap, angle snap and grid settings in one dialog. The constructor copies the current
 * settings into the controls, and the controls, with gridColor_ for the colour, hold the changes
 * until OK. Each validator rewrites its field with the corrected text and returns the number,
 * which lets accept use the same functions to read the fields. Only accept writes to Settings, and
 * it then marks the scene modified.
 */
#include "app/snapsettingsdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <climits>
#include <utility>

#include "app/settings.h"
#include "app/smoothnessdlg.h"
#include "core/scene.h"
#include "geometry/angles.h"
#include "platform/cformat.h"
#include "ui/checkbox.h"
#include "ui/pickerdialogs.h"
#include "util/appservices.h"

namespace {

// Limits of the typed tolerance, in screen pixels.
constexpr int kMinTolerance = 1;
constexpr int kMaxTolerance = 50;
// Limits of the typed snap angle in degrees, although the settings hold the angle in radians.
constexpr float kMinAngle = 1.0f;
constexpr float kMaxAngle = 360.0f;

QLineEdit* Field(QWidget* parent, const char* name, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaximumWidth(90);
  return edit;
}

}  // namespace

SnapSettings::SnapSettings(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("SnapSettings"));
  setWindowTitle(QStringLiteral("Snap and grid settings"));
  const AppServices* app = GetAppServices();
  // The smallest grid size depends on the unit system and is fixed here for the life of the
  // dialog; without application services the English minimum applies.
  minGrid_ = app && app->IsMetric() ? kMinGridMetric : kMinGridEnglish;
  // Stands in when there are no settings. The reference s may point to this local, so nothing that
  // outlives the constructor, such as the lambdas below, may capture s.
  const SettingsFields defaults;
  const SettingsFields& s = GetSettings() ? *GetSettings() : defaults;
  // A working copy: OnGridColor changes this one, and the settings get it only in accept.
  gridColor_ = s.gridColor;

  // Snaps.
  auto* snapsGroup = new QGroupBox(QStringLiteral("Snaps"), this);
  snaps_ = new QCheckBox(QStringLiteral("Enable Snaps"), snapsGroup);
  snaps_->setChecked(s.snapEnabled);
  // The index ties each name to its bit in kKindBits and to its id, kFirstKindId + i, so a change
  // of order here must be matched there.
  static const char* const kKindNames[5] = {"Grid", "Point", "Edge", "Midpoint", "Perpendicular"};
  auto* kindsLayout = new QGridLayout;
  for (int i = 0; i < 5; ++i) {
    kinds_[i] = new QCheckBox(QString::fromLatin1(kKindNames[i]), snapsGroup);
    kinds_[i]->setChecked((s.snapTypes & kKindBits[i]) != 0);
    // Three boxes to a row: index 2 (Edge) lands in row 0, column 2, and index 4 (Perpendicular)
    // in row 1, column 1.
    kindsLayout->addWidget(kinds_[i], i / 3, i % 3);
  }
  tips_ = new QCheckBox(QStringLiteral("Show tooltips"), snapsGroup);
  tips_->setChecked(s.showSnapTips);
  tolerance_ = Field(snapsGroup, "SnapTolerance", platform::CFormat("%d", s.snapTolerance));
  auto* toleranceRow = new QHBoxLayout;
  toleranceRow->addWidget(new QLabel(QStringLiteral("Snap tolerance:"), snapsGroup));
  toleranceRow->addWidget(tolerance_);
  toleranceRow->addWidget(new QLabel(QStringLiteral("pixels"), snapsGroup));
  toleranceRow->addStretch(1);
  auto* snapsLayout = new QVBoxLayout(snapsGroup);
  snapsLayout->addWidget(snaps_);
  snapsLayout->addLayout(kindsLayout);
  snapsLayout->addWidget(tips_);
  snapsLayout->addLayout(toleranceRow);

  // Angle snap.
  auto* angleGroup = new QGroupBox(QStringLiteral("Angle Snap"), this);
  angleSnap_ = new QCheckBox(QStringLiteral("Enable Angle Snap"), angleGroup);
  angleSnap_->setChecked(s.angleSnap);
  // The stored angle is in radians and the field shows degrees, so it is divided here and
  // multiplied back in accept; a stored 0.7854 shows as 45.
  angle_ = Field(angleGroup, "SnapAngle",
                 FormatValue(ValueKind::Angle, s.angleSnapSize / kDegreesToRadians, 0));
  auto* angleRow = new QHBoxLayout;
  angleRow->addWidget(new QLabel(QStringLiteral("Snap angle:"), angleGroup));
  angleRow->addWidget(angle_);
  angleRow->addStretch(1);
  auto* angleLayout = new QVBoxLayout(angleGroup);
  angleLayout->addWidget(angleSnap_);
  angleLayout->addLayout(angleRow);

  // Grid.
  auto* gridGroup = new QGroupBox(QStringLiteral("Grid"), this);
  showGrid_ = new QCheckBox(QStringLiteral("Show grid"), gridGroup);
  showGrid_->setChecked(s.showGrid);
  hiddenGrid_ = new QCheckBox(QStringLiteral("Disable grid snap when hidden"), gridGroup);
  hiddenGrid_->setChecked(s.disableGridSnapWhenHidden);
  // The length kind and the 3 are also passed in ValidateGridSize; keep the two calls in step so
  // that the opening text and the corrected text are written alike.
  gridSize_ = Field(gridGroup, "GridSize", FormatValue(ValueKind::Length, s.gridSize, 3));
  majorLines_ = Field(gridGroup, "GridMajorLines", platform::CFormat("%d", s.gridMajorLines));
  colour_ = new ColorWindow;
  colour_->Create(gridGroup, QRect(0, 0, ColorWindow::kFaceWidth, ColorWindow::kFaceHeight),
                  gridColor_, kColorId);
  colour_->setMinimumSize(ColorWindow::kFaceWidth, ColorWindow::kFaceHeight);
  colour_->SetCommandSink([this](int) { OnGridColor(); });
  auto* gridFields = new QGridLayout;
  gridFields->addWidget(new QLabel(QStringLiteral("Grid size:"), gridGroup), 0, 0);
  gridFields->addWidget(gridSize_, 0, 1);
  gridFields->addWidget(new QLabel(QStringLiteral("Major line every:"), gridGroup), 1, 0);
  gridFields->addWidget(majorLines_, 1, 1);
  gridFields->addWidget(new QLabel(QStringLiteral("Grid color:"), gridGroup), 2, 0);
  gridFields->addWidget(colour_, 2, 1);
  auto* gridLayout = new QVBoxLayout(gridGroup);
  gridLayout->addWidget(showGrid_);
  gridLayout->addWidget(hiddenGrid_);
  gridLayout->addLayout(gridFields);

  // Leaving a field (or Enter in it) corrects its text.
  connect(gridSize_, &QLineEdit::editingFinished, this, [this] { ValidateGridSize(); });
  connect(angle_, &QLineEdit::editingFinished, this, [this] { ValidateAngle(); });
  connect(tolerance_, &QLineEdit::editingFinished, this, [this] { ValidateTolerance(); });
  connect(majorLines_, &QLineEdit::editingFinished, this, [this] { ValidateMajorLines(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(snapsGroup);
  layout->addWidget(angleGroup);
  layout->addWidget(gridGroup);
  layout->addWidget(MakeButtons(true));

  // The tooltips box takes the id right after the five kinds, which lets UpdateControls reach it
  // in the same loop.
  const std::pair<int, QWidget*> items[] = {
      {kSnapsId, snaps_},          {kFirstKindId + 5, tips_},      {kToleranceId, tolerance_},
      {kAngleSnapId, angleSnap_},  {kAngleId, angle_},             {kShowGridId, showGrid_},
      {kHiddenGridId, hiddenGrid_}, {kGridSizeId, gridSize_},      {kMajorLinesId, majorLines_},
      {kColorId, colour_}};
  for (const auto& [id, control] : items) SetItem(id, control);
  for (int i = 0; i < 5; ++i) SetItem(kFirstKindId + i, kinds_[i]);
  ExchangeOnChange(kSnapsId);
  // Has to follow the SetItem calls, because UpdateControls addresses the boxes by id. It gives
  // the dialog the right enabled state from the start.
  UpdateControls();
}

SnapSettings::~SnapSettings() = default;

// The loop includes its upper end and so covers six ids, the five kinds and the tooltips box. A
// disabled box keeps its tick, so accept still stores the chosen kinds while snaps are switched
// off.
void SnapSettings::UpdateControls() {
  for (int id = kFirstKindId; id <= kFirstKindId + 5; ++id) EnableItem(id, snaps_->isChecked());
}

// NormaliseEntry gets the text with the limits minGrid_ and kMaxGrid, answers the text to show and
// puts the number into value.
float SnapSettings::ValidateGridSize() {
  float value = 0.0f;
  const QString text = NormaliseEntry({ValueKind::Length, 3, true, minGrid_, kMaxGrid},
                                      gridSize_->text(), &value);
  gridSize_->setText(text);
  return value;
}

// Returns degrees; the caller converts to radians.
float SnapSettings::ValidateAngle() {
  float value = 0.0f;
  const QString text =
      NormaliseEntry({ValueKind::Angle, 0, true, kMinAngle, kMaxAngle}, angle_->text(), &value);
  angle_->setText(text);
  return value;
}

// With the limits 1 and 50, "80" becomes 50, and an empty field becomes 1 because it reads as 0.
int SnapSettings::ValidateTolerance() {
  const int value = ClampTypedInteger(tolerance_->text(), kMinTolerance, kMaxTolerance);
  tolerance_->setText(platform::CFormat("%d", value));
  return value;
}

// The lower limit of 1 rules out zero and negative line counts; INT_MAX leaves the upper end open
// as far as an int reaches.
int SnapSettings::ValidateMajorLines() {
  const int value = ClampTypedInteger(majorLines_->text(), 1, INT_MAX);
  majorLines_->setText(platform::CFormat("%d", value));
  return value;
}

// Called for the corrected texts alone; the returned numbers are dropped here and fetched again in
// accept.
void SnapSettings::ValidateFields() {
  ValidateGridSize();
  ValidateAngle();
  ValidateTolerance();
  ValidateMajorLines();
}

void SnapSettings::OnGridColor() {
  uint32_t chosen = 0;
  // The colour dialog stores its custom colours itself.
  if (!GetPickerDialogs()->ChooseColor(this, gridColor_, chosen)) return;
  // The top eight bits are forced on whatever the picker returned, so 0x00336699 becomes
  // 0xFF336699. A cancelled choice has already returned and leaves both the colour and its button
  // unchanged.
  gridColor_ = chosen | 0xFF000000u;
  colour_->SetColor(gridColor_);
}

void SnapSettings::accept() {
  BaseDialog::accept();
  // The validators run here for their return values, since the dialog keeps no numeric members for
  // these four fields.
  const float gridSize = ValidateGridSize();
  const float angle = ValidateAngle();
  const int tolerance = ValidateTolerance();
  const int majorLines = ValidateMajorLines();
  Settings* settings = GetSettings();
  // Without settings the dialog still ends with OK, but nothing is stored and the scene is not
  // marked.
  if (!settings) return;
  settings->angleSnap = angleSnap_->isChecked();
  // Back to radians, the reverse of the division in the constructor: 45 degrees is stored as about
  // 0.7854.
  settings->angleSnapSize = angle * kDegreesToRadians;
  settings->snapEnabled = snaps_->isChecked();
  settings->gridSize = gridSize;
  settings->SetGridColor(gridColor_);
  settings->showGrid = showGrid_->isChecked();
  settings->disableGridSnapWhenHidden = hiddenGrid_->isChecked();
  settings->gridMajorLines = majorLines;
  settings->showSnapTips = tips_->isChecked();
  settings->snapTolerance = tolerance;
  // The dialog shows five kinds; the bits it does not show (such as the
  // candidates of objects being edited) stay as they were.
  uint32_t shown = 0;
  // Collects the ticked kinds, while shown collects the bits of all five boxes, ticked or not.
  uint32_t types = 0;
  for (int i = 0; i < 5; ++i) {
    shown |= kKindBits[i];
    if (kinds_[i]->isChecked()) types |= kKindBits[i];
  }
  // Clearing the shown bits first lets an unticked box switch its kind off; OR alone could only
  // add kinds. If shown were 0x1F, an old value of 0x23 with only 0x04 ticked would give 0x20 |
  // 0x04 = 0x24. The snapping services read the settings at each call, so the new kinds apply from
  // the next query.
  settings->snapTypes = (settings->snapTypes & ~shown) | types;
  // Runs on each OK that had settings to write, even if no value differs, as nothing is compared
  // with the old values.
  if (Scene* scene = GetScene()) scene->SetModified();
}
