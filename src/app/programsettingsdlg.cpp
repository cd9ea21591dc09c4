/*
 * Edits a copy of the program options and writes them to the settings only on OK. The constructor
 * loads the members, builds the controls and files each under an id, and UpdateData then moves
 * values between members and controls through the one list in DoDataExchange. Handlers read the
 * controls into the members before acting on them, so the members are what UpdateControls and
 * accept work from. The graphics facts are taken once when the dialog opens and decide what the
 * hardware controls allow.
 */
#include "app/programsettingsdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "platform/messagebox.h"

namespace {

// Setting the layout makes the group the parent of the controls in it, although they were created
// with the dialog as parent. Lookups go by id and are not affected.
QGroupBox* MakeGroup(const QString& title, QWidget* parent, QLayout* content) {
  auto* group = new QGroupBox(title, parent);
  group->setLayout(content);
  return group;
}

}  // namespace

ProgramSettings::ProgramSettings(QWidget* parent, const GraphicsFacts& facts)
    : BaseDialog(parent, kHelpTopic), facts_(facts) {
  setObjectName(QStringLiteral("ProgramSettings"));
  setWindowTitle(QStringLiteral("Program Settings"));

  // Without settings the members keep the defaults from the class.
  if (const Settings* settings = GetSettings()) {
    unit_ = settings->metric ? kUnitMetric : kUnitEnglish;
    // The box starts ticked only when hardware is both allowed and in use, so an allowed setting
    // on a software device shows as unticked.
    hwAccel_ = settings->hwAccelAllowed && facts_.hardware;
    autoBackup_ = settings->autoBackupEnabled;
    interval_ = settings->autoBackupFreq;
    highlighting_ = settings->highlighting;
    reverseZoom_ = settings->reverseZoom;
  }

  // Every control is filed under its id; the helper names it too.
  auto add = [this](int id, const char* name, auto* control) {
    control->setObjectName(QString::fromLatin1(name));
    SetItem(id, control);
    return control;
  };

  auto* metric = add(kMetricId, "Metric", new QRadioButton(QStringLiteral("Metric"), this));
  auto* english = add(kEnglishId, "English", new QRadioButton(QStringLiteral("English"), this));
  // Keeps the two buttons exclusive, so that exactly one unit can be chosen.
  auto* units = new QButtonGroup(this);
  units->addButton(metric);
  units->addButton(english);
  auto* unitRow = new QHBoxLayout;
  unitRow->addWidget(metric);
  unitRow->addWidget(english);

  auto* hardware = add(kHardwareId, "HardwareAcceleration",
                       new QCheckBox(QStringLiteral("Hardware acceleration"), this));
  auto* graphics = add(kGraphicsButtonId, "GraphicsSettings",
                       new QPushButton(QStringLiteral("Graphics Settings..."), this));
  // Stops Enter in another field, such as the interval, from opening the graphics settings.
  graphics->setAutoDefault(false);
  // This text stays only when hardware is neither in use nor supported.
  auto* card = add(kCardLabelId, "VideoCard",
                   new QLabel(QStringLiteral("No compatible hardware accelerator found.\n"
                                             "Using software renderer."),
                              this));
  // The card is named when it draws, or could draw, in hardware.
  if (facts_.hardware || facts_.hardwareSupported) card->setText(facts_.cardName);
  auto* graphicsBox = new QVBoxLayout;
  auto* graphicsRow = new QHBoxLayout;
  graphicsRow->addWidget(hardware);
  graphicsRow->addWidget(graphics);
  graphicsBox->addLayout(graphicsRow);
  graphicsBox->addWidget(card);

  auto* backupRow = new QHBoxLayout;
  backupRow->addWidget(add(kBackupId, "AutoBackup", new QCheckBox(QStringLiteral("Enabled"), this)));
  backupRow->addWidget(add(kIntervalLabelId, "IntervalLabel",
                           new QLabel(QStringLiteral("Auto backup every:"), this)));
  auto* interval = add(kIntervalId, "BackupInterval", new QLineEdit(this));
  interval->setMaximumWidth(60);
  backupRow->addWidget(interval);
  backupRow->addWidget(add(kMinutesLabelId, "MinutesLabel", new QLabel(QStringLiteral("minutes"), this)));

  auto* interfaceBox = new QVBoxLayout;
  interfaceBox->addWidget(add(kHighlightId, "Highlighting",
                              new QCheckBox(QStringLiteral("Highlight object under cursor"), this)));
  interfaceBox->addWidget(
      add(kReverseZoomId, "ReverseZoom",
          new QCheckBox(QStringLiteral("Reverse mouse wheel zoom direction"), this)));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeGroup(QStringLiteral("Unit of measurement"), this, unitRow));
  layout->addWidget(MakeGroup(QStringLiteral("3D Graphics"), this, graphicsBox));
  layout->addWidget(MakeGroup(QStringLiteral("Auto backup"), this, backupRow));
  layout->addWidget(MakeGroup(QStringLiteral("User Interface"), this, interfaceBox));
  layout->addWidget(MakeButtons(true));

  // Fills the controls from the members before any handler is connected, so none can read back
  // controls that are not yet filled.
  UpdateData(false);

  // The hardware box is left out because its click needs a message as well. The unit buttons have
  // no handler here; unit_ is read with the other fields at the next UpdateData(true).
  for (int id : {kBackupId, kHighlightId, kReverseZoomId}) ExchangeOnChange(id);
  connect(hardware, &QCheckBox::clicked, this, [this] { OnHardwareAcceleration(); });
  connect(graphics, &QPushButton::clicked, this, [this] { OnGraphicsSettings(); });
  // The signal comes on Enter and when the field loses focus, not on each key, so a half-typed
  // number is left alone. The handler reads every field, not just this one.
  connect(interval, &QLineEdit::editingFinished, this, [this] { ValidateFields(); });
}

ProgramSettings::~ProgramSettings() = default;

// Takes the graphics facts afresh for each run. Cancel does not reach accept, so the settings stay
// as they were.
bool ProgramSettings::Run(QWidget* frame) {
  ProgramSettings dialog(frame, GraphicsFacts::FromDevice());
  return dialog.exec() == QDialog::Accepted;
}

// This and the getters below look the control up by id, so the id and type must match those given
// to add in the constructor.
QRadioButton* ProgramSettings::GetMetricButton() const { return Item<QRadioButton>(kMetricId); }
QRadioButton* ProgramSettings::GetEnglishButton() const { return Item<QRadioButton>(kEnglishId); }
QCheckBox* ProgramSettings::GetHardwareBox() const { return Item<QCheckBox>(kHardwareId); }
QCheckBox* ProgramSettings::GetBackupBox() const { return Item<QCheckBox>(kBackupId); }
QLineEdit* ProgramSettings::GetIntervalEdit() const { return Item<QLineEdit>(kIntervalId); }
QLabel* ProgramSettings::GetIntervalLabel() const { return Item<QLabel>(kIntervalLabelId); }
QLabel* ProgramSettings::GetMinutesLabel() const { return Item<QLabel>(kMinutesLabelId); }
QCheckBox* ProgramSettings::GetHighlightBox() const { return Item<QCheckBox>(kHighlightId); }
QCheckBox* ProgramSettings::GetReverseZoomBox() const { return Item<QCheckBox>(kReverseZoomId); }
QPushButton* ProgramSettings::GetGraphicsButton() const {
  return Item<QPushButton>(kGraphicsButtonId);
}
QLabel* ProgramSettings::GetCardLabel() const { return Item<QLabel>(kCardLabelId); }

// One list serves both directions: UpdateData(false) fills the controls and UpdateData(true) reads
// them. An option missing here would keep its loaded value and be stored unchanged on OK. The
// interval is the only field with limits, 1 to 60.
void ProgramSettings::DoDataExchange(DataExchange& dx) {
  ExchangeRadio(dx, kMetricId, unit_);
  ExchangeCheck(dx, kHardwareId, hwAccel_);
  ExchangeCheck(dx, kBackupId, autoBackup_);
  ExchangeInt(dx, kIntervalId, interval_, kMinInterval, kMaxInterval);
  ExchangeCheck(dx, kHighlightId, highlighting_);
  ExchangeCheck(dx, kReverseZoomId, reverseZoom_);
}

// Works from the members, not the controls, so an exchange has to come first. The interval's two
// labels are greyed along with its field.
void ProgramSettings::UpdateControls() {
  for (int id : {kIntervalId, kIntervalLabelId, kMinutesLabelId}) EnableItem(id, autoBackup_);
  EnableItem(kGraphicsButtonId, hwAccel_ && facts_.hardware);
}

void ProgramSettings::OnHardwareAcceleration() {
  // Reads every control, not just the clicked box; otherwise the UpdateData(false) below would
  // overwrite unsaved changes in the other fields with old values.
  UpdateData(true);
  // With hardware in use, or software picked by choice, the click stands, whether it ticked or
  // cleared the box, and the user is told that it counts from the next start.
  if (facts_.hardware || facts_.softwareChosen) {
    SettingsMessageBox(kIdNextStart, platform::kMbOk | platform::kMbIconInformation, this);
    return;
  }
  // No usable adapter was found: the software renderer is all there is.
  hwAccel_ = false;
  // Clears the box on screen before the message opens, so that the user sees the refusal already
  // applied.
  UpdateData(false);
  SettingsMessageBox(kIdNoAdapter, platform::kMbOk, this);
}

void ProgramSettings::OnGraphicsSettings() {
  // Opens over this dialog with the same facts. Its result is not used, so nothing here changes
  // whether it ends with OK or Cancel.
  HardwareSettings dialog(this, facts_);
  dialog.exec();
}

void ProgramSettings::accept() {
  // Comes first because it brings the members up to date with the controls, including an interval
  // still being typed; storing before it could save old values.
  BaseDialog::accept();
  Settings* settings = GetSettings();
  if (!settings) return;
  settings->SetHWAccelAllowed(hwAccel_);
  settings->SetAutoBackupEnabled(autoBackup_);
  settings->SetAutoBackupFreq(interval_);
  settings->SetHighlighting(highlighting_);
  settings->SetReverseZoom(reverseZoom_);
  const bool metric = unit_ == kUnitMetric;
  // The other options are stored by now. An unchanged unit stops here, which spares the design a
  // needless notification and redraw.
  if (metric == settings->metric) return;
  // Stored before the design is told, so that whatever reads the unit during the notification
  // finds the new one.
  settings->SetMetric(metric);
  // Every displayed value follows the design's notification.
  if (Scene* scene = GetScene()) {
    scene->SetRedraw();
    scene->Document().OnSettingsChanged();
  }
  // The scene and the view are checked separately, as either may be absent; the new unit is stored
  // all the same.
  if (View* view = GetView()) view->InvalidateRulers();
}
