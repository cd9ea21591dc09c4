/*
 * Collects the details of a new plant in a wizard page and turns them into the plant information
 * file. Age and height are held as display text: setters parse input, clamp the number and format
 * it again, and readers parse that text back. Before the page is built the members hold the
 * values, and OnInitDialog creates the controls from them; afterwards WriteControls and
 * ReadControls move values between the two. A field's text reaches its member when the field loses
 * focus, or through ReadControls when the page is left. FillInfoRecord and WriteInfFile work from
 * the members, so edits must have reached these first.
 */
#include "ui/plantinfopage.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/wizardlaunch.h"
#include "core/resourceinfo.h"
#include "objects/photo/photoplant.h"
#include "objects/plants/plant.h"
#include "platform/profile.h"
#include "platform/stringtable.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/editctrl.h"
#include "ui/newlibitem.h"
#include "ui/plantsearchdlgs.h"
#include "ui/statics.h"
#include "ui/tooltip.h"
#include "util/paths.h"
#include "util/textutil.h"
#include "util/units.h"

namespace plantinfopage_detail {

const QString kSection = QStringLiteral("Settings");
const QString kAgeKey = QStringLiteral("PI_MatAge");
const QString kHeightKey = QStringLiteral("PI_MatHeight");
const QString kZonesKey = QStringLiteral("PI_Zones");
const QString kDefaultAge = QStringLiteral("2 years");
const QString kDefaultHeight = QStringLiteral("36\"");
const QString kDefaultZones = QStringLiteral("1,2,3,4,5,6,7,8,9,10,11");
// Where a photo edition's plant starts: 24 months, 12 inches.
constexpr float kPhotoStartAgeMonths = 24.0f;
constexpr float kPhotoStartHeight = 12.0f;

// The check boxes of zones 1 to 11.
constexpr int kZoneIds[plantinfo::kZoneCount] = {3356, 3359, 3360, 3361, 3362, 3363,
                                                 3364, 3365, 3366, 3357, 3358};

// The columns of the plant information file.
const char* const kInfoColumns[] = {"Filename", "Category",   "Botanical Name",
                                    "Zones",    "Mature Age", "Mature Height"};

// The file's fields are tab-separated lines: a value keeps to one field.
QString OneField(const QString& text) {
  // Each separator becomes one blank, so the text keeps its length: a carriage return and line
  // feed pair gives two blanks. A tab left in place would push the values after it into the wrong
  // columns.
  QString field = text;
  for (QChar& c : field) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char(' ');
  }
  return field;
}

// The page's title: the wizard's name, from the wizard table when the page
// was not given one (the page of the wizard whose help topic the frame has).
int TitleOfWizard(const WizardDialog* wizard) {
  // A wizard entry with the same help topic but no titled plant information page does not end the
  // search; later entries are still tried. 0 means no title was found, also for a null wizard.
  if (wizard == nullptr) return 0;
  for (const WizardCommands::WizardInfo& info : WizardCommands::WizardTable()) {
    if (info.helpTopic != wizard->GetHelpTopic()) continue;
    for (const WizardCommands::WizardPageInfo& page : info.pages) {
      if (page.step == PlantInfoWizPage::kTemplateId && page.titleStringId != 0)
        return page.titleStringId;
    }
  }
  return 0;
}

}  // namespace plantinfopage_detail

// ---- Values.

namespace plantinfo {

QString ZonesText(const ZoneFlags& zones) {
  QStringList ticked;
  for (int i = 0; i < kZoneCount; ++i) {
    if (zones[static_cast<size_t>(i)]) ticked.append(QString::number(i + 1));
  }
  // With no zone ticked this is the empty string, which ParseZones reads back as no zones, so the
  // two functions round-trip.
  return ticked.join(QLatin1Char(','));
}

ZoneFlags ParseZones(const QString& text) {
  ZoneFlags zones{};
  for (const QString& piece : text.split(QLatin1Char(','))) {
    bool ok = false;
    // Blanks around a number are accepted and a repeated zone does no harm: "3, 12,x,3" ticks zone
    // 3 alone. A range such as "4-6" is not a number and is skipped.
    const int zone = piece.trimmed().toInt(&ok);
    if (ok && zone >= 1 && zone <= kZoneCount) zones[static_cast<size_t>(zone - 1)] = true;
  }
  return zones;
}

float ClampAge(float months) {
  // NaN compares false with everything and would pass both limit tests, hence the finite check.
  // Infinity also ends at the minimum here, whereas ClampHeight sends positive infinity to the
  // maximum.
  if (!std::isfinite(months) || months <= kMinAgeMonths) return kMinAgeMonths;
  if (months >= kMaxAgeMonths) return kMaxAgeMonths;
  return months;
}

float ClampHeight(float inches) {
  // NaN must be caught before the comparisons, which it would pass through unchanged.
  if (std::isnan(inches)) return kMinHeight;
  if (inches >= kMaxHeight) return kMaxHeight;
  if (inches <= kMinHeight) return kMinHeight;
  return inches;
}

QString CleanBotanicalName(const QString& text) {
  QString name = text;
  // Quotes are replaced before the invalid characters go, because a double quote is one of those
  // and would simply vanish: Rosa "Peace" is kept as Rosa 'Peace'. Trimming comes last since a
  // removal can leave a blank at the end, as in "Rosa ?".
  name.replace(QLatin1Char('"'), QLatin1Char('\''));
  RemoveInvalidFileNameChars(name);
  return name.trimmed();
}

}  // namespace plantinfo

// ---- The page.

int PlantInfoWizPage::ZoneCheckId(int zone) {
  // The ids do not run in step with the zones: zone 1 is 3356, zone 2 is 3359 and zone 10 is 3357.
  // Look them up here instead of adding the zone to a base id. 0 stands for a zone outside 1 to
  // 11.
  return (zone >= 1 && zone <= plantinfo::kZoneCount) ? plantinfopage_detail::kZoneIds[zone - 1]
                                                      : 0;
}

PlantInfoWizPage::PlantInfoWizPage(int titleStringId)
    : WizardPage(kTemplateId, false), titleId_(titleStringId), storeDefaults_(true) {
  const platform::Profile& profile = platform::GetProfile();
  zones_ = plantinfo::ParseZones(profile.GetProfileString(plantinfopage_detail::kSection,
                                                          plantinfopage_detail::kZonesKey,
                                                          plantinfopage_detail::kDefaultZones));
  // Profile texts pass through the same parsing and clamping as typed ones, so a stored height of
  // 2000 inches starts the page at 1200.
  SetAgeMonths(ParseAge(profile.GetProfileString(plantinfopage_detail::kSection,
                                                 plantinfopage_detail::kAgeKey,
                                                 plantinfopage_detail::kDefaultAge)));
  SetHeightInches(
      ParseValue(ValueKind::Length, profile.GetProfileString(plantinfopage_detail::kSection,
                                                             plantinfopage_detail::kHeightKey,
                                                             plantinfopage_detail::kDefaultHeight)),
      0);
}

PlantInfoWizPage::PlantInfoWizPage(const Plant* plant, int titleStringId)
    : WizardPage(kTemplateId, false), titleId_(titleStringId), storeDefaults_(false) {
  QString botanical;
  QString zones;
  float age = 0.0f;
  float height = 0.0f;
  // With a null plant the zeros above stay and are clamped to 3 months and 1 inch, and no zone is
  // ticked. The common name is not taken from the plant; it stays empty until SetCommonName is
  // called.
  if (plant != nullptr)
    plant->GetPlantInfo(nullptr, &botanical, &zones, &age, &height, nullptr, nullptr, nullptr);
  botanical_ = botanical;
  zones_ = plantinfo::ParseZones(zones);
  SetAgeMonths(age);
  SetHeightInches(height, 0);
}

PlantInfoWizPage::PlantInfoWizPage(const PhotoPlant& plant, int titleStringId)
    : WizardPage(kTemplateId, false), titleId_(titleStringId), storeDefaults_(false) {
  QString common;
  QString botanical;
  QString zones;
  plant.GetPlantInfo(&common, &botanical, &zones, nullptr, nullptr, nullptr);
  // The common name goes through its setter to lose the characters a file name cannot hold. The
  // botanical name is taken as it comes and is cleaned once its field is left.
  SetCommonName(common);
  botanical_ = botanical;
  zones_ = plantinfo::ParseZones(zones);
  // Fixed starting values, whatever the plant's own age and size.
  SetAgeMonths(plantinfopage_detail::kPhotoStartAgeMonths);
  SetHeightInches(plantinfopage_detail::kPhotoStartHeight, 0);
}

PlantInfoWizPage::~PlantInfoWizPage() = default;

void PlantInfoWizPage::SetAgeMonths(float months) {
  // This text is the only copy of the age. Whatever precision FormatAge drops is also gone from
  // GetMatureAgeMonths and from the information file.
  ageText_ = FormatAge(plantinfo::ClampAge(months), plantinfo::kMaxAgeMonths, true);
}

void PlantInfoWizPage::SetHeightInches(float inches, int decimals) {
  // Starting values ask for 0 decimals and typed ones for 1. The number is clamped before
  // formatting, so the text kept is that of a height within the limits.
  heightText_ = FormatValue(ValueKind::Length, plantinfo::ClampHeight(inches), decimals);
}

float PlantInfoWizPage::GetMatureAgeMonths() const { return ParseAge(ageText_); }

float PlantInfoWizPage::GetMatureHeightInches() const {
  return ParseValue(ValueKind::Length, heightText_);
}

void PlantInfoWizPage::SetCommonName(const QString& name) {
  QString cleaned = name;
  RemoveInvalidFileNameChars(cleaned);
  commonName_ = cleaned;
  // Before the page exists the member is enough, as OnInitDialog creates the label with it.
  if (IsCreated()) SaveData();
}

void PlantInfoWizPage::SetBotanicalName(const QString& text) {
  botanical_ = plantinfo::CleanBotanicalName(text);
  // The cleaned name is written back so that the field shows what is really kept. The pointer is
  // null until OnInitDialog has run.
  if (botanicalEdit_) botanicalEdit_->setText(botanical_);
}

void PlantInfoWizPage::SetMatureAgeText(const QString& text) {
  // Parsing, clamping and formatting again normalizes the entry: an age of one month comes back as
  // three.
  SetAgeMonths(ParseAge(text));
  if (ageEdit_) ageEdit_->setText(ageText_);
}

void PlantInfoWizPage::SetMatureHeightText(const QString& text) {
  SetHeightInches(ParseValue(ValueKind::Length, text), 1);
  if (heightEdit_) heightEdit_->setText(heightText_);
}

void PlantInfoWizPage::SetZones(const plantinfo::ZoneFlags& zones) {
  zones_ = zones;
  // This refreshes the text fields along with the boxes, so text still being typed gives way to
  // the value last kept.
  WriteControls();
}

Checkbox* PlantInfoWizPage::GetZoneCheck(int zone) const {
  return (zone >= 1 && zone <= plantinfo::kZoneCount) ? zoneChecks_[static_cast<size_t>(zone - 1)]
                                                      : nullptr;
}

void PlantInfoWizPage::FillInfoRecord(ResourceItem& record) const {
  // The four values must stay in the order of the last four names in kInfoColumns. Resizing first
  // makes the indexes below valid and drops surplus values of a reused record.
  record.values.resize(4);
  // The page works in months but the file holds years: 30 months become 2.5.
  const float years = ParseAge(ageText_) / 12.0f;
  const float inches = ParseValue(ValueKind::Length, heightText_);
  // The name may have come straight from a plant without passing CleanBotanicalName, so separators
  // are replaced here at the latest.
  record.values[0] = InternString(plantinfopage_detail::OneField(botanical_));
  record.values[1] = InternString(plantinfo::ZonesText(zones_));
  record.values[2] = InternString(FormatValue(ValueKind::Number, years, 2));
  // The file gets the height in inches without decimals, whatever unit the page shows and although
  // a typed height keeps one decimal.
  record.values[3] = InternString(FormatValue(ValueKind::Number, inches, 0));
}

bool PlantInfoWizPage::WriteInfFile(const QString& path, QWidget* owner) const {
  ResourceFolder entry;
  entry.folder = InternString(GetRelativeFolder(path));
  for (const char* column : plantinfopage_detail::kInfoColumns)
    entry.columns.push_back(InternString(QLatin1String(column)));
  // Only the four values are filled in; the item's other members keep their defaults.
  ResourceItem item;
  FillInfoRecord(item);
  entry.items.push_back(item);
  if (ResourceInfo::WriteItemInfo(path, entry)) return true;
  ReportLibraryWriteError(path, owner);
  return false;
}

// ---- Hooks.

bool PlantInfoWizPage::OnInitDialog() {
  SetTitleText(QStringLiteral("Enter Plant Information"));
  AddText(QStringLiteral(
      "Enter information describing the plant. Enter the age in years, such as 2.5 for two "
      "years six months. Enter the height in feet or meters. Make your best guess for any "
      "values that you don't know."));
  QWidget* frame = GetContentFrame();
  auto* grid = new QGridLayout();
  ContentLayout()->addLayout(grid);
  const QRect cell(0, 0, 160, 22);
  auto label = [&](const char* text, int row) {
    auto* caption = new QLabel(QString::fromLatin1(text), frame);
    grid->addWidget(caption, row, 0);
  };

  label("Common name:", 0);
  commonLabel_ = new Static();
  commonLabel_->Create(frame, cell, kCommonNameId, commonName_);
  grid->addWidget(commonLabel_, 0, 1);

  label("Botanical name:", 1);
  botanicalEdit_ = new Edit();
  botanicalEdit_->Create(frame, cell, kBotanicalId, botanical_);
  grid->addWidget(botanicalEdit_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("(optional)"), frame), 1, 2);

  label("Mature age:", 2);
  ageEdit_ = new Edit();
  ageEdit_->Create(frame, cell, kMatureAgeId, ageText_);
  grid->addWidget(ageEdit_, 2, 1);

  label("Mature height:", 3);
  heightEdit_ = new Edit();
  heightEdit_->Create(frame, cell, kMatureHeightId, heightText_);
  grid->addWidget(heightEdit_, 3, 1);

  label("Planting zones:", 4);
  auto* zoneRow = new QHBoxLayout();
  for (int zone = 1; zone <= plantinfo::kZoneCount; ++zone) {
    auto* box = new Checkbox();
    box->Create(frame, QRect(0, 0, 40, 20), ZoneCheckId(zone), QString::number(zone));
    // Zones count from 1 and the array from 0, so zone 1 is kept at index 0.
    zoneChecks_[static_cast<size_t>(zone - 1)] = box;
    zoneRow->addWidget(box);
  }
  zoneRow->addStretch(1);
  grid->addLayout(zoneRow, 4, 1, 1, 2);

  zonesButton_ = new Button();
  zonesButton_->Create(frame, QRect(0, 0, 160, 24), kZonesButtonId,
                       QStringLiteral("Plant Hardiness Zones..."));
  zonesButton_->SetCommandSink([this](int) { ShowZoneDialog(); });
  grid->addWidget(zonesButton_, 5, 1);
  ContentLayout()->addStretch(1);

  auto onEdit = [this](int id, int code) {
    // The three fields share this handler, and other notifications are ignored: cleaning the text
    // on every keystroke would rewrite it under the user's cursor.
    if (code != Edit::kKillFocus) return;
    if (id == kMatureAgeId) OnMatureAgeKillFocus();
    if (id == kMatureHeightId) OnMatureHeightKillFocus();
    if (id == kBotanicalId) OnBotanicalNameKillFocus();
  };
  for (Edit* edit : {botanicalEdit_, ageEdit_, heightEdit_}) {
    edit->SetNotifySink(onEdit);
    // Sends the field's key presses through eventFilter.
    edit->installEventFilter(this);
  }
  // The boxes were created without a state, so they get their ticks here, once all of them exist.
  WriteControls();
  return true;
}

void PlantInfoWizPage::WriteControls() {
  for (int zone = 1; zone <= plantinfo::kZoneCount; ++zone) {
    // The null tests here and below let SetZones be called before the page is built; the values
    // then wait in the members.
    if (Checkbox* box = GetZoneCheck(zone)) {
      box->SetState(zones_[static_cast<size_t>(zone - 1)] ? Checkbox::kChecked
                                                          : Checkbox::kUnchecked);
    }
  }
  if (botanicalEdit_) botanicalEdit_->setText(botanical_);
  if (ageEdit_) ageEdit_->setText(ageText_);
  if (heightEdit_) heightEdit_->setText(heightText_);
  SaveData();
}

void PlantInfoWizPage::ReadControls() {
  for (int zone = 1; zone <= plantinfo::kZoneCount; ++zone) {
    // Starting from the member keeps the zone's value when its box does not exist.
    bool ticked = zones_[static_cast<size_t>(zone - 1)];
    if (Checkbox* box = GetZoneCheck(zone)) Checkbox::DDX(true, box, ticked);
    zones_[static_cast<size_t>(zone - 1)] = ticked;
  }
  // The texts as their fields' leave handlers keep them.
  if (botanicalEdit_ && botanicalEdit_->text() != botanical_) OnBotanicalNameKillFocus();
  if (ageEdit_ && ageEdit_->text() != ageText_) OnMatureAgeKillFocus();
  // A text equal to the kept one is skipped. Otherwise merely leaving the page would parse a
  // starting height, formatted with 0 decimals, and format it again with 1.
  if (heightEdit_ && heightEdit_->text() != heightText_) OnMatureHeightKillFocus();
}

void PlantInfoWizPage::SaveData() {
  // Refreshes the label from the member; nothing is stored in the profile here.
  if (commonLabel_) commonLabel_->SetText(commonName_);
}

void PlantInfoWizPage::OnEnter() {
  WizardDialog* wizard = GetWizard();
  if (wizard == nullptr) return;
  // The id given to the constructor wins over the wizard table, and if both give 0 the window
  // keeps its title.
  const int title = titleId_ != 0 ? titleId_ : plantinfopage_detail::TitleOfWizard(wizard);
  if (title != 0) wizard->setWindowTitle(platform::LoadString(title));
}

void PlantInfoWizPage::OnLeave() { ReadControls(); }

int PlantInfoWizPage::Validate() {
  // A page built from a plant skips this, so that one plant's data does not replace the user's
  // remembered entries. The texts are stored as displayed, in the form the first constructor
  // parses.
  if (storeDefaults_) {
    // The values as the page shows them now: the boxes ticked on this
    // visit count.
    ReadControls();
    platform::Profile& profile = platform::GetProfile();
    profile.WriteProfileString(plantinfopage_detail::kSection, plantinfopage_detail::kAgeKey,
                               ageText_);
    profile.WriteProfileString(plantinfopage_detail::kSection, plantinfopage_detail::kHeightKey,
                               heightText_);
    profile.WriteProfileString(plantinfopage_detail::kSection, plantinfopage_detail::kZonesKey,
                               plantinfo::ZonesText(zones_));
  }
  // No entry is refused, since out-of-range values have been clamped by now.
  return 0;
}

void PlantInfoWizPage::OnMatureAgeKillFocus() {
  if (ageEdit_) SetMatureAgeText(ageEdit_->text());
  SaveData();
}

void PlantInfoWizPage::OnMatureHeightKillFocus() {
  if (heightEdit_) SetMatureHeightText(heightEdit_->text());
  SaveData();
}

void PlantInfoWizPage::OnBotanicalNameKillFocus() {
  if (botanicalEdit_) SetBotanicalName(botanicalEdit_->text());
  SaveData();
}

bool PlantInfoWizPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter and Tab leave the field first, so that its text is cleaned.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
      auto* widget = qobject_cast<QWidget*>(watched);
      // Giving the focus to the page takes it from the field, whose leave handler then runs before
      // the key goes any further. The key is not consumed here: the base class still gets the
      // event.
      if (widget && widget->hasFocus()) setFocus(Qt::OtherFocusReason);
    }
  }
  return WizardPage::eventFilter(watched, event);
}

void PlantInfoWizPage::ShowZoneDialog() {
  // The dialog is handed this page, and the result of exec is not used.
  PlantZoneDlg dialog(this);
  dialog.exec();
}
