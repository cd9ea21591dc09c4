#pragma once
// The small dialogs of the plant library and of a design's plants:
//  - PlantSearchDlg ("Search for Plants"): the criteria of the library
//    browser's plant search;
//  - PlantSelectDlg ("Select Plants"): the criteria of Select Plants, which
//    selects the design's plants that match;
//  - PlantZoneDlg ("Plant Hardiness Zones"): a map of the planting zones
//    of one of nine regions, opened from both criteria dialogs;
//  - PlantNamesDlg ("Custom Plant Names"): the custom common and
//    botanical names of the selected plants, each with a Reset to its
//    default.
// The criteria dialogs and the zone dialog work on copies: nothing is
// stored until OK.
//
// The criteria's matching rule (MatchesPlantCriteria) and the Select Plants
// service over the dialog and the settings (DialogPlantSelection) live here
// too.

#include <QPointer>
#include <QString>
#include <array>

#include "app/settings.h"
#include "core/selectdeletecmds.h"
#include "ui/entrydlgs.h"

class ComboBox;
class QLineEdit;
class QPushButton;
class TextureImage;

// The type names of the seven type flags, in flag order (Annuals,
// Perennials, Water Garden, Trees, Shrubs, Tropical, Cactus), as the string
// table gives them.
inline constexpr std::array<int, PlantSearchCriteria::kTypeCount> kPlantTypeStringIds = {
    7037, 7038, 7042, 7039, 7040, 7041, 8610};
QString PlantTypeName(int flag);

// One plant against the criteria:
//  - a non-empty name part must occur in the plant's name, ignoring case
//    (an empty plant name holds nothing);
//  - unless every zone is wanted, some comma-separated zone number 1-11 of
//    the plant's zones text must be ticked;
//  - unless every type is wanted, the plant's type text must equal the name
//    of a ticked type, ignoring case.
// So a plant without zones, or of a type outside the seven, matches only
// when the corresponding "all" flag is set.
bool MatchesPlantCriteria(const PlantSearchCriteria& criteria, const QString& common,
                          const QString& botanical, const QString& zones, const QString& type);

// ---- The criteria dialogs.

// What PlantSearchDlg and PlantSelectDlg share: the same controls, data
// exchange and OK; they differ in their texts and help topic.
class PlantCriteriaDlg : public BaseDialog {
 public:
  // Control ids.
  static constexpr int kGroupId = 3134;
  static constexpr int kCommonNameId = 3098;
  static constexpr int kBotanicalNameId = 3076;
  static constexpr int kZonesButtonId = 3367;
  // The type boxes in flag order and the zone boxes for zones 1 to 11.
  static constexpr std::array<int, PlantSearchCriteria::kTypeCount> kTypeIds = {
      3312, 3315, 3321, 3319, 3318, 3320, 3322};
  static constexpr std::array<int, PlantSearchCriteria::kZoneCount> kZoneIds = {
      3356, 3359, 3360, 3361, 3362, 3363, 3364, 3365, 3366, 3357, 3358};

  ~PlantCriteriaDlg() override;

  // The edited criteria (after OK: the name parts without white space at
  // either end). The "all" flags are not shown; the settings recompute
  // them when the criteria are stored.
  const PlantSearchCriteria& GetCriteria() const { return criteria_; }

  // OK: the controls read, then both name parts trimmed.
  void accept() override;
  // "Plant Hardiness Zones...": the zone map, modally; the criteria stay.
  void OnZones();

  QLineEdit* GetCommonEdit() const { return commonEdit_; }
  QLineEdit* GetBotanicalEdit() const { return botanicalEdit_; }
  QPushButton* GetZonesButton() const { return zonesButton_; }

 protected:
  struct Texts {
    const char* objectName;
    const char* caption;
    const char* group;
    const char* ok;
    const char* intro;
  };
  PlantCriteriaDlg(const PlantSearchCriteria& criteria, QWidget* parent, const Texts& texts,
                   int helpTopic);

  void DoDataExchange(DataExchange& dx) override;

 private:
  PlantSearchCriteria criteria_;
  QLineEdit* commonEdit_ = nullptr;
  QLineEdit* botanicalEdit_ = nullptr;
  QPushButton* zonesButton_ = nullptr;
};

class PlantSearchDlg : public PlantCriteriaDlg {
 public:
  static constexpr int kDialogId = 4050;
  static constexpr int kHelpTopic = 689;
  PlantSearchDlg(const PlantSearchCriteria& criteria, QWidget* parent);
  ~PlantSearchDlg() override;
};

class PlantSelectDlg : public PlantCriteriaDlg {
 public:
  static constexpr int kDialogId = 4424;
  static constexpr int kHelpTopic = 616;
  PlantSelectDlg(const PlantSearchCriteria& criteria, QWidget* parent);
  ~PlantSelectDlg() override;
};

// ---- The zone map.

class PlantZoneDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 4051;
  static constexpr int kHelpTopic = 689;
  static constexpr int kRegionComboId = 3368;
  static constexpr int kPictureId = 3367;
  static constexpr int kRegionCount = 9;
  // The map's side in pixels; the picture window adds the frame.
  static constexpr int kMapSide = 512;

  // Opens on the region of the "PlantZoneMap" setting (0 when it is not a
  // region).
  explicit PlantZoneDlg(QWidget* parent);
  ~PlantZoneDlg() override;

  // The region's name (string table) and its map, "data\ui\plantzone_*.jpg";
  // empty outside 0-8.
  static QString RegionName(int region);
  static QString RegionPicture(int region);

  int GetRegion() const { return region_; }
  // What the picture window was last asked to show.
  const QString& GetShownPicture() const { return shown_; }
  ComboBox* GetRegionCombo() const { return combo_; }
  TextureImage* GetPicture() const { return picture_; }

  // Close: the selection read, then stored as "PlantZoneMap".
  void accept() override;

 protected:
  void DoDataExchange(DataExchange& dx) override;

 private:
  int region_ = 0;
  QString shown_;
  ComboBox* combo_ = nullptr;
  TextureImage* picture_ = nullptr;
};

// ---- Custom names.

class PlantNamesDlg : public BaseDialog {
 public:
  static constexpr int kDialogId = 7210;
  static constexpr int kHelpTopic = 689;
  static constexpr int kCommonNameId = 3098;
  static constexpr int kBotanicalNameId = 3076;
  static constexpr int kResetCommonId = 7211;
  static constexpr int kResetBotanicalId = 7212;

  PlantNamesDlg(const QString& common, const QString& botanical,
                      const QString& defaultCommon, const QString& defaultBotanical,
                      QWidget* parent);
  ~PlantNamesDlg() override;

  // After OK: the names without white space at either end, each on one
  // line (a pasted line break would split the plant's four-line value).
  const QString& GetCommonName() const { return common_; }
  const QString& GetBotanicalName() const { return botanical_; }

  // Reset: the field gets its default name.
  void ResetCommon();
  void ResetBotanical();
  void accept() override;

  QLineEdit* GetCommonEdit() const { return commonEdit_; }
  QLineEdit* GetBotanicalEdit() const { return botanicalEdit_; }
  QPushButton* GetResetCommon() const { return resetCommon_; }
  QPushButton* GetResetBotanical() const { return resetBotanical_; }

 protected:
  void DoDataExchange(DataExchange& dx) override;
  // Each Reset is live only when its default name is not empty.
  void UpdateControls() override;

 private:
  QString common_;
  QString botanical_;
  QString defaultCommon_;
  QString defaultBotanical_;
  QLineEdit* commonEdit_ = nullptr;
  QLineEdit* botanicalEdit_ = nullptr;
  QPushButton* resetCommon_ = nullptr;
  QPushButton* resetBotanical_ = nullptr;
};

// ---- Select Plants.

// The Select Plants service: the dialog over the design's criteria of the
// settings, and a plant's names, zones and type against them.
class DialogPlantSelection : public PlantSelection {
 public:
  // parent: the dialog's owner (may be null).
  explicit DialogPlantSelection(QWidget* parent = nullptr) : parent_(parent) {}
  ~DialogPlantSelection() override;
  bool RunDialog() override;
  bool Matches(Object& plant) override;

 private:
  QPointer<QWidget> parent_;
};
