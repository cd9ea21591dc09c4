#pragma once
// The wizard page "Enter Plant Information": the common name of a new
// library plant (the base name of its file), its botanical name, mature
// age, mature height and planting zones 1 to 11. At Finish the library
// writer asks the page to write the plant information file beside the new
// item.
//
// Built for a wizard that makes a plant item from scratch, the page starts
// from the values the user last entered (profile values "PI_MatAge",
// "PI_MatHeight", "PI_Zones") and stores them again when Next leaves it;
// built from a plant, it starts from that plant's information and stores
// nothing (a photo edition's plant gives its names and zones only; the
// age and height start from fixed values). Ages are kept between 3 and
// 360 months and heights between 1 and 1200 inches: values outside are
// clamped, never refused.

#include <QString>
#include <array>

#include "ui/wizarddlg.h"

class Button;
class Checkbox;
class Edit;
class PhotoPlant;
class Plant;
class Static;
struct ResourceItem;

namespace plantinfo {

inline constexpr int kZoneCount = 11;
using ZoneFlags = std::array<bool, kZoneCount>;  // [0] is zone 1

// The limits of the page's values.
inline constexpr float kMinAgeMonths = 3.0f;
inline constexpr float kMaxAgeMonths = 360.0f;
inline constexpr float kMinHeight = 1.0f;  // inches
inline constexpr float kMaxHeight = 1200.0f;

// "1,3,5": the ticked zones in ascending order; empty when none.
QString ZonesText(const ZoneFlags& zones);
// Ticks the zones named in a "," separated list; pieces that are not a
// zone from 1 to 11 are ignored.
ZoneFlags ParseZones(const QString& text);
// Months clamped to the page's limits.
float ClampAge(float months);
// Inches clamped to the page's limits.
float ClampHeight(float inches);
// The botanical name as the page keeps it: double quotes become
// apostrophes, the characters / \ : * " < > | ? go, blanks are trimmed.
QString CleanBotanicalName(const QString& text);

}  // namespace plantinfo

class PlantInfoWizPage : public WizardPage {
 public:
  static constexpr int kTemplateId = 4035;
  // Controls.
  static constexpr int kCommonNameId = 3098;
  static constexpr int kBotanicalId = 3076;
  static constexpr int kMatureAgeId = 3078;
  static constexpr int kMatureHeightId = 3385;
  static constexpr int kZonesButtonId = 3367;
  // The check box of a zone (1..11).
  static int ZoneCheckId(int zone);

  // A page for a wizard that makes a plant from scratch: starts from the
  // profile values, stores them when Next leaves it. titleStringId: the
  // wizard's name (the frame's window text while the page shows; 0 keeps
  // the frame's text).
  explicit PlantInfoWizPage(int titleStringId);
  // A page for a new item made from the plant: starts from the plant's
  // information (its own botanical name, else its model's library values);
  // stores nothing. A null plant starts at the limits' minimums.
  PlantInfoWizPage(const Plant* plant, int titleStringId);
  // A page for a new plant picture made from the photo edition's plant:
  // its common and botanical names and its zones; the mature height starts
  // at 12 inches and the age at 24 months whatever the plant's own values.
  // Stores nothing.
  PlantInfoWizPage(const PhotoPlant& plant, int titleStringId);
  ~PlantInfoWizPage() override;

  // The common name, cleaned of the characters / \ : * " < > | ?; shown
  // on the page when it exists.
  void SetCommonName(const QString& name);
  const QString& GetCommonName() const { return commonName_; }

  const QString& GetBotanicalName() const { return botanical_; }
  // The age as the page shows it ("2 years").
  const QString& GetMatureAgeText() const { return ageText_; }
  // The height as the page shows it (a length in the current units).
  const QString& GetMatureHeightText() const { return heightText_; }
  const plantinfo::ZoneFlags& GetZones() const { return zones_; }
  QString GetZonesText() const { return plantinfo::ZonesText(zones_); }
  // The age in months and the height in inches, parsed from the texts.
  float GetMatureAgeMonths() const;
  float GetMatureHeightInches() const;
  bool StoresDefaults() const { return storeDefaults_; }
  int GetTitleStringId() const { return titleId_; }

  // Sets the values as if typed (and the fields left): the same cleaning
  // and clamping as the page's fields.
  void SetBotanicalName(const QString& text);
  void SetMatureAgeText(const QString& text);
  void SetMatureHeightText(const QString& text);
  void SetZones(const plantinfo::ZoneFlags& zones);

  // The record's values become four texts: the botanical name, the zones,
  // the mature age in years ("2", "2.5") and the mature height in inches
  // ("36").
  void FillInfoRecord(ResourceItem& record) const;
  // Writes the plant information file at the path (an ".inf" file beside
  // the item). A failure is reported with the path; false.
  bool WriteInfFile(const QString& path, QWidget* owner = nullptr) const;

  // ---- Page hooks.
  void OnEnter() override;
  void OnLeave() override;
  int Validate() override;
  // Shows the common name.
  void SaveData() override;

  // The fields' leave handlers: clean the text, keep it and show it again.
  void OnMatureAgeKillFocus();
  void OnMatureHeightKillFocus();
  void OnBotanicalNameKillFocus();

  // The controls (null before the page is built).
  Static* GetCommonNameLabel() const { return commonLabel_; }
  Edit* GetBotanicalEdit() const { return botanicalEdit_; }
  Edit* GetMatureAgeEdit() const { return ageEdit_; }
  Edit* GetMatureHeightEdit() const { return heightEdit_; }
  Checkbox* GetZoneCheck(int zone) const;
  Button* GetZonesButton() const { return zonesButton_; }

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetAgeMonths(float months);
  void SetHeightInches(float inches, int decimals);
  // Controls to members (zones and texts).
  void ReadControls();
  // Members to controls.
  void WriteControls();
  void ShowZoneDialog();

  int titleId_ = 0;
  bool storeDefaults_ = false;
  QString commonName_;
  QString botanical_;
  QString ageText_;
  QString heightText_;
  plantinfo::ZoneFlags zones_{};

  Static* commonLabel_ = nullptr;
  Edit* botanicalEdit_ = nullptr;
  Edit* ageEdit_ = nullptr;
  Edit* heightEdit_ = nullptr;
  std::array<Checkbox*, plantinfo::kZoneCount> zoneChecks_{};
  Button* zonesButton_ = nullptr;
};
