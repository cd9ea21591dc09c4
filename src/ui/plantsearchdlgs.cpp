/*
 * Runs the dialogs that edit plant criteria, custom plant names and the zone map region, and tests
 * plants against the criteria. Each dialog registers its controls by id, fills them with
 * UpdateData(false), and reads them back into its members when accepted; DoDataExchange serves
 * both directions. Because the members are current only after BaseDialog::accept, the overrides
 * call it first and then tidy or store the values. DialogPlantSelection ties the parts together:
 * RunDialog puts the accepted criteria in the settings, and Matches later reads them from there
 * for one object at a time.
 */
#include "ui/plantsearchdlgs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "objects/photo/photoplant.h"
#include "objects/plants/plant.h"
#include "platform/cformat.h"
#include "platform/stringtable.h"
#include "ui/combobox.h"
#include "ui/textureimage.h"
#include "util/strings.h"
#include "util/textutil.h"

namespace plantsearchdlgs_detail {

// The region names (string ids) and their maps, in the combo box's order.
struct ZoneRegion {
  int nameId;
  // A bare file name; RegionPicture puts the folder in front of it.
  const char* picture;
};
// A row's index is also the region number kept in the settings, so moving a row would make a
// stored choice open a different map.
constexpr ZoneRegion kZoneRegions[PlantZoneDlg::kRegionCount] = {
    {6144, "plantzone_us_east.jpg"},     {6145, "plantzone_us_west.jpg"},
    {6142, "plantzone_canada_east.jpg"}, {6143, "plantzone_canada_west.jpg"},
    {6141, "plantzone_alaska.jpg"},      {6671, "plantzone_europe.jpg"},
    {6673, "plantzone_australia.jpg"},   {6672, "plantzone_mexico.jpg"},
    {6670, "plantzone_hawaii.jpg"},
};

// The check boxes' captions, as the dialogs show them.
const char* const kTypeCaptions[PlantSearchCriteria::kTypeCount] = {
    "Annuals", "Perennials", "Water Garden", "Trees", "Shrubs", "Tropical", "Cactus"};

// A name typed or pasted into a one-line field: line breaks would split the
// plant's four-line value, so they become spaces; white space at either end
// goes.
QString CleanName(QString name) {
  // Carriage returns go first so that a Windows line break leaves one space, not two:
  // "Red\r\nMaple" becomes "Red Maple".
  name.remove(QLatin1Char('\r'));
  name.replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Trimming comes last because a break at either end has only now become a space.
  return name.trimmed();
}

// A plant name holds the part (an empty part: any name).
bool HoldsPart(const QString& name, const QString& part) {
  return part.isEmpty() || FindSubstringNoCase(name, part) >= 0;
}

}  // namespace plantsearchdlgs_detail

namespace psdlg = plantsearchdlgs_detail;

QString PlantTypeName(int flag) {
  // The range check must come before the cast: -1 as a size_t would index far outside the table.
  if (flag < 0 || flag >= PlantSearchCriteria::kTypeCount) return QString();
  return platform::LoadString(kPlantTypeStringIds[static_cast<size_t>(flag)]);
}

// The tests are joined by "and": the first that fails decides, and the type is looked at only once
// names and zones have passed. Both name parts must be found when both are given.
bool MatchesPlantCriteria(const PlantSearchCriteria& criteria, const QString& common,
                          const QString& botanical, const QString& zones, const QString& type) {
  if (!psdlg::HoldsPart(common, criteria.commonName)) return false;
  if (!psdlg::HoldsPart(botanical, criteria.botanicalName)) return false;
  if (!criteria.allZones) {
    QStringList pieces;
    // With zones "4,5" and only zone 5 ticked, piece 4 reads zones[3] and fails, then piece 5
    // reads zones[4] and ends the loop with a match.
    SplitString(zones, pieces, QLatin1Char(','));
    bool inZone = false;
    for (const QString& piece : pieces) {
      const long long zone = platform::ParseCInteger(piece);
      // Zone numbers start at 1 and the array at 0. A number outside the range is skipped before
      // it can index the array, and the remaining pieces still count.
      if (zone >= 1 && zone <= PlantSearchCriteria::kZoneCount &&
          criteria.zones[static_cast<size_t>(zone - 1)]) {
        inZone = true;
        break;
      }
    }
    if (!inZone) return false;
  }
  if (criteria.allTypes) return true;
  for (int flag = 0; flag < PlantSearchCriteria::kTypeCount; ++flag) {
    if (!criteria.types[static_cast<size_t>(flag)]) continue;
    const QString name = PlantTypeName(flag);
    // A type whose name could not be loaded is passed over; otherwise its empty name would equal
    // the empty type text of a plant without a type.
    if (!name.isEmpty() && name.compare(type, Qt::CaseInsensitive) == 0) return true;
  }
  // Also reached when no type is ticked while allTypes is false: then no plant matches.
  return false;
}

// ---------------------------------------------------------------------------
// PlantCriteriaDlg

PlantCriteriaDlg::PlantCriteriaDlg(const PlantSearchCriteria& criteria, QWidget* parent,
                                   const Texts& texts, int helpTopic)
    : BaseDialog(parent, helpTopic), criteria_(criteria) {
  setObjectName(QString::fromLatin1(texts.objectName));
  setWindowTitle(QString::fromLatin1(texts.caption));

  auto* group = new QGroupBox(QString::fromLatin1(texts.group), this);
  auto* intro = new QLabel(QString::fromLatin1(texts.intro), group);
  intro->setWordWrap(true);
  commonEdit_ = new QLineEdit(group);
  commonEdit_->setObjectName(QStringLiteral("CommonName"));
  botanicalEdit_ = new QLineEdit(group);
  botanicalEdit_->setObjectName(QStringLiteral("BotanicalName"));
  auto* names = new QGridLayout;
  names->addWidget(new QLabel(QStringLiteral("Common name:"), group), 0, 0);
  names->addWidget(commonEdit_, 0, 1);
  names->addWidget(new QLabel(QStringLiteral("Botanical name:"), group), 1, 0);
  names->addWidget(botanicalEdit_, 1, 1);

  auto* types = new QGridLayout;
  for (int flag = 0; flag < PlantSearchCriteria::kTypeCount; ++flag) {
    auto* box = new QCheckBox(QString::fromLatin1(psdlg::kTypeCaptions[flag]), group);
    // Four boxes to a row: flag 5 (Tropical) lands in row 1, column 1.
    types->addWidget(box, flag / 4, flag % 4);
    SetItem(kTypeIds[static_cast<size_t>(flag)], box);
  }
  auto* zones = new QGridLayout;
  for (int zone = 1; zone <= PlantSearchCriteria::kZoneCount; ++zone) {
    auto* box = new QCheckBox(QString::number(zone), group);
    zones->addWidget(box, (zone - 1) / 6, (zone - 1) % 6);
    // The ids do not run in zone order (zone 1 is 3356, zone 2 is 3359), so they come from the
    // table and cannot be computed from the zone.
    SetItem(kZoneIds[static_cast<size_t>(zone - 1)], box);
  }
  zonesButton_ = new QPushButton(QStringLiteral("Plant Hardiness Zones..."), group);
  // Keeps Enter in a name field from opening the zone map in place of OK.
  zonesButton_->setAutoDefault(false);
  connect(zonesButton_, &QPushButton::clicked, this, [this] { OnZones(); });

  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(intro);
  groupLayout->addLayout(names);
  groupLayout->addWidget(new QLabel(QStringLiteral("Types:"), group));
  groupLayout->addLayout(types);
  groupLayout->addWidget(new QLabel(QStringLiteral("Planting zones:"), group));
  groupLayout->addLayout(zones);
  auto* zonesRow = new QHBoxLayout;
  zonesRow->addStretch(1);
  zonesRow->addWidget(zonesButton_);
  groupLayout->addLayout(zonesRow);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(MakeButtons(true, QString::fromLatin1(texts.ok)));

  SetItem(kGroupId, group);
  SetItem(kCommonNameId, commonEdit_);
  SetItem(kBotanicalNameId, botanicalEdit_);
  SetItem(kZonesButtonId, zonesButton_);
  // The controls must be registered under their ids by now, since the exchange finds them by id.
  // The derived dialogs add no exchange of their own, so running it from this constructor misses
  // nothing.
  UpdateData(false);
  commonEdit_->setFocus();
}

PlantCriteriaDlg::~PlantCriteriaDlg() = default;

// One routine for both directions: dx decides whether the controls are filled or read. Zones count
// from 0 here, so index 0 is the box labelled 1.
void PlantCriteriaDlg::DoDataExchange(DataExchange& dx) {
  for (int flag = 0; flag < PlantSearchCriteria::kTypeCount; ++flag) {
    ExchangeCheck(dx, kTypeIds[static_cast<size_t>(flag)],
                  criteria_.types[static_cast<size_t>(flag)]);
  }
  for (int zone = 0; zone < PlantSearchCriteria::kZoneCount; ++zone) {
    ExchangeCheck(dx, kZoneIds[static_cast<size_t>(zone)],
                  criteria_.zones[static_cast<size_t>(zone)]);
  }
  ExchangeText(dx, kCommonNameId, criteria_.commonName);
  ExchangeText(dx, kBotanicalNameId, criteria_.botanicalName);
}

void PlantCriteriaDlg::accept() {
  // This reads the controls into criteria_, so trimming before it would be overwritten. The trim
  // matters for matching: a part of only spaces becomes empty and accepts any name, instead of
  // demanding spaces in it.
  BaseDialog::accept();
  criteria_.commonName = criteria_.commonName.trimmed();
  criteria_.botanicalName = criteria_.botanicalName.trimmed();
}

void PlantCriteriaDlg::OnZones() {
  // The result of exec is not needed, because the zone dialog stores its region itself.
  PlantZoneDlg zones(this);
  zones.exec();
}

PlantSearchDlg::PlantSearchDlg(const PlantSearchCriteria& criteria, QWidget* parent)
    : PlantCriteriaDlg(criteria, parent,
                       {"PlantSearchDlg", "Search for Plants", "Search options", "Search",
                        "Use the following options to specify which plants you want to choose "
                        "from. You can enter just part of the name, or leave the name fields "
                        "blank for \"All\"."},
                       kHelpTopic) {}

PlantSearchDlg::~PlantSearchDlg() = default;

PlantSelectDlg::PlantSelectDlg(const PlantSearchCriteria& criteria, QWidget* parent)
    : PlantCriteriaDlg(criteria, parent,
                       {"PlantSelectDlg", "Select Plants", "Selection options", "Select Plants",
                        "Use the following options to specify which plants you want to select. "
                        "You can enter just part of the name, or leave the name fields blank for "
                        "\"All\"."},
                       kHelpTopic) {}

PlantSelectDlg::~PlantSelectDlg() = default;

// ---------------------------------------------------------------------------
// PlantZoneDlg

PlantZoneDlg::PlantZoneDlg(QWidget* parent) : BaseDialog(parent, kHelpTopic) {
  setObjectName(QStringLiteral("PlantZoneDlg"));
  setWindowTitle(QStringLiteral("Plant Hardiness Zones"));
  // Without settings the region keeps its initial 0, the first row of the table.
  if (const Settings* settings = GetSettings()) region_ = settings->plantZoneMap;
  // The stored number is used as a table index, so a value such as 9 or -1 falls back to 0.
  if (region_ < 0 || region_ >= kRegionCount) region_ = 0;

  combo_ = new ComboBox();
  // The combo box is created without a parent; from here on the dialog owns and deletes it.
  combo_->setParent(this);
  QStringList names;
  for (int region = 0; region < kRegionCount; ++region) names.append(RegionName(region));
  combo_->SetItems(names, region_);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Region:"), this));
  top->addWidget(combo_);
  top->addStretch(1);

  // The map fills the frame's inside exactly.
  const int side = kMapSide + 2 * TextureImage::kFrameInset;
  picture_ = new TextureImage(0, false, true, 0, false);
  picture_->Create(this, QRect(0, 0, side, side), kPictureId);
  // A fixed size keeps the layout from stretching the map.
  picture_->setFixedSize(side, side);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(picture_);
  layout->addWidget(MakeButtons(false, QStringLiteral("Close")));

  SetItem(kRegionComboId, combo_);
  SetItem(kPictureId, picture_);
  // A new region shows its map at once.
  ExchangeOnChange(kRegionComboId);
  // Also loads the first map, through DoDataExchange, so picture_ must already have been created.
  UpdateData(false);
}

PlantZoneDlg::~PlantZoneDlg() = default;

QString PlantZoneDlg::RegionName(int region) {
  if (region < 0 || region >= kRegionCount) return QString();
  return platform::LoadString(psdlg::kZoneRegions[region].nameId);
}

QString PlantZoneDlg::RegionPicture(int region) {
  if (region < 0 || region >= kRegionCount) return QString();
  return QStringLiteral("data\\ui\\") + QString::fromLatin1(psdlg::kZoneRegions[region].picture);
}

// Runs at opening, on a change of region and on Close, so the picture follows region_ in each
// case.
void PlantZoneDlg::DoDataExchange(DataExchange& dx) {
  ExchangeCombo(dx, kRegionComboId, region_);
  // The value just read from the combo box may not be a region, for instance if nothing is
  // selected; it is corrected before it picks a map or is stored.
  if (region_ < 0 || region_ >= kRegionCount) region_ = 0;
  const QString picture = RegionPicture(region_);
  // Avoids setting the same texture again when the region has not changed. shown_ starts empty, so
  // the first exchange does load a map.
  if (picture == shown_) return;
  shown_ = picture;
  picture_->SetTexture(picture, 0);
}

void PlantZoneDlg::accept() {
  // Reads the combo box into region_, which must happen before the region is stored below.
  BaseDialog::accept();
  if (Settings* settings = GetSettings()) settings->SetPlantZoneMap(region_);
}

// ---------------------------------------------------------------------------
// PlantNamesDlg

PlantNamesDlg::PlantNamesDlg(const QString& common, const QString& botanical,
                                         const QString& defaultCommon,
                                         const QString& defaultBotanical, QWidget* parent)
    : BaseDialog(parent, 0),
      common_(common),
      botanical_(botanical),
      defaultCommon_(defaultCommon),
      defaultBotanical_(defaultBotanical) {
  setObjectName(QStringLiteral("PlantNamesDlg"));
  setWindowTitle(QStringLiteral("Custom Plant Names"));
  auto* intro =
      new QLabel(QStringLiteral("Enter custom plant names. Click Reset to restore the default."),
                 this);
  intro->setWordWrap(true);
  commonEdit_ = new QLineEdit(this);
  commonEdit_->setObjectName(QStringLiteral("CommonName"));
  commonEdit_->setMinimumWidth(240);
  botanicalEdit_ = new QLineEdit(this);
  botanicalEdit_->setObjectName(QStringLiteral("BotanicalName"));
  resetCommon_ = new QPushButton(QStringLiteral("Reset"), this);
  // Enter in a name field must not trigger a Reset and discard what was typed.
  resetCommon_->setAutoDefault(false);
  resetBotanical_ = new QPushButton(QStringLiteral("Reset"), this);
  resetBotanical_->setAutoDefault(false);
  connect(resetCommon_, &QPushButton::clicked, this, [this] { ResetCommon(); });
  connect(resetBotanical_, &QPushButton::clicked, this, [this] { ResetBotanical(); });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Common name:"), this), 0, 0);
  grid->addWidget(commonEdit_, 0, 1);
  grid->addWidget(resetCommon_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Botanical name:"), this), 1, 0);
  grid->addWidget(botanicalEdit_, 1, 1);
  grid->addWidget(resetBotanical_, 1, 2);
  auto* tip = new QLabel(QStringLiteral("Tip: This change only applies to the selected "
                                        "object(s). To create a custom plant, use the Plant "
                                        "Creation Wizard."),
                         this);
  tip->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(grid);
  layout->addWidget(tip);
  layout->addWidget(MakeButtons(true));

  SetItem(kCommonNameId, commonEdit_);
  SetItem(kBotanicalNameId, botanicalEdit_);
  SetItem(kResetCommonId, resetCommon_);
  SetItem(kResetBotanicalId, resetBotanical_);
  UpdateData(false);
  commonEdit_->setFocus();
}

PlantNamesDlg::~PlantNamesDlg() = default;

void PlantNamesDlg::DoDataExchange(DataExchange& dx) {
  ExchangeText(dx, kCommonNameId, common_);
  ExchangeText(dx, kBotanicalNameId, botanical_);
}

void PlantNamesDlg::UpdateControls() {
  // With an empty default, Reset would only blank the name, so the button is disabled.
  EnableItem(kResetCommonId, !defaultCommon_.isEmpty());
  EnableItem(kResetBotanicalId, !defaultBotanical_.isEmpty());
}

void PlantNamesDlg::ResetCommon() {
  // Reads both fields first, because UpdateData(false) rewrites both. Without this, a botanical
  // name typed but not yet read would be replaced by the old botanical_.
  UpdateData(true);
  common_ = defaultCommon_;
  UpdateData(false);
}

void PlantNamesDlg::ResetBotanical() {
  // Same order as in ResetCommon, here to keep an edited common name.
  UpdateData(true);
  botanical_ = defaultBotanical_;
  UpdateData(false);
}

void PlantNamesDlg::accept() {
  BaseDialog::accept();
  // Cleans the text that the base call has just read; the getters return these cleaned names once
  // the dialog has closed.
  common_ = psdlg::CleanName(common_);
  botanical_ = psdlg::CleanName(botanical_);
}

// ---------------------------------------------------------------------------
// DialogPlantSelection

DialogPlantSelection::~DialogPlantSelection() = default;

// True only when the user accepted and the criteria were stored; on Cancel the earlier criteria
// stay as they were.
bool DialogPlantSelection::RunDialog() {
  Settings* settings = GetSettings();
  if (!settings) return false;
  PlantSelectDlg dialog(settings->GetDesignPlantSearch(), parent_);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dialog does not update the "all" flags when boxes change. Storing recomputes them, so
  // Matches has to work from the stored criteria and not from the dialog's copy.
  settings->SetDesignPlantSearch(dialog.GetCriteria());
  return true;
}

// Reads the criteria from the settings on each call, so it reflects the last accepted dialog.
// Without settings nothing matches.
bool DialogPlantSelection::Matches(Object& object) {
  const Settings* settings = GetSettings();
  if (!settings) return false;
  QString common, botanical, zones, type;
  if (auto* plant = dynamic_cast<Plant*>(&object)) {
    // Null stands for details the match does not use. The type is the sixth argument here but the
    // fourth in PhotoPlant's version, so the two calls cannot share an argument list.
    plant->GetPlantInfo(&common, &botanical, &zones, nullptr, nullptr, &type, nullptr, nullptr);
  } else if (auto* photoPlant = dynamic_cast<PhotoPlant*>(&object)) {
    // A plant drawn over the photograph answers from its own information.
    photoPlant->GetPlantInfo(&common, &botanical, &zones, &type, nullptr, nullptr);
  } else {
    // Objects of other classes are refused even when the criteria would accept any plant.
    return false;
  }
  return MatchesPlantCriteria(settings->GetDesignPlantSearch(), common, botanical, zones, type);
}
