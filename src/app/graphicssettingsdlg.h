#pragma once
// "Graphics Settings": the eight quality options of the 3D renderer, set
// one by one or all at once through a three-level quality choice. Options
// the card cannot do are greyed out with a note; OK warns before the
// expensive ones are stored, stores all eight and has the device reset
// itself so that they take effect at once. The photo edition hides the
// region edge effects and enhanced surface detail boxes but still stores
// their values.
//
// Also here: what the settings dialogs need to know of the 3D device,
// gathered once when a dialog opens (tests pass their own).

#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "ui/entrydlgs.h"

class QCheckBox;
class QComboBox;
class QWidget;

struct GraphicsFacts {
  // A device exists and it is not the low-end (software) one.
  bool hardware = false;
  // The software renderer was asked for at start-up (command-line switch or
  // hardware acceleration turned off).
  bool softwareChosen = false;
  // The card's capability report says it can draw for us.
  bool hardwareSupported = false;
  QString cardName;
  bool antiAliasing = false;   // multisampling
  bool anisotropy = false;     // anisotropic texture filtering
  bool highQuality = false;    // quality level above Medium
  // The full-screen display modes (width, height).
  std::vector<std::pair<int, int>> displayModes;

  // The facts of the current device and application.
  static GraphicsFacts FromDevice();
};

// The message boxes of the settings dialogs: through the application when
// it runs, else through the platform's box with the string-table text.
int SettingsMessageBox(int stringId, unsigned type, QWidget* owner);

class HardwareSettings : public BaseDialog {
 public:
  static constexpr int kDialogId = 4013;
  static constexpr int kHelpTopic = 796;
  static constexpr int kIdSlowWarning = 7181;

  // The options in the order of the members.
  enum Option {
    kCoronas,
    kGamma,
    kAntiAliasing,
    kAnisotropic,
    kAdvancedLighting,
    kBumpMapping,
    kImprovedWater,
    kRegionEdges,
    kOptionCount
  };
  // The quality levels of the combo box.
  static constexpr int kGood = 0;
  static constexpr int kBetter = 1;
  static constexpr int kBest = 2;

  // Loads the options from the settings as the device can use them.
  HardwareSettings(QWidget* parent, const GraphicsFacts& facts);
  ~HardwareSettings() override;

  bool GetOption(int option) const { return options_[option]; }
  int GetQualityLevel() const { return level_; }
  // The level the options amount to: Best with improved water or enhanced
  // surface detail; Better with anti-aliasing, improved texture filtering or
  // region edge effects; Good otherwise.
  static int LevelOfOptions(const std::array<bool, kOptionCount>& options);

  // OK: the warning for the expensive options (any answer but OK keeps the
  // dialog open and stores nothing), then the eight options are stored and
  // the device is marked lost so that its next check resets it.
  void accept() override;

  // The control ids: the boxes in the order of the options, the combo.
  static constexpr int kBoxIds[kOptionCount] = {3099, 3119, 3067, 3066, 3068, 8329, 3069, 8328};
  static constexpr int kQualityComboId = 4448;

  QCheckBox* GetBox(int option) const;
  QComboBox* GetQualityCombo() const;

 protected:
  // The eight boxes and the combo.
  void DoDataExchange(DataExchange& dx) override;
  // The combo follows the options (UpdateQualityCombo).
  void UpdateControls() override;
  void ValidateFields() override { UpdateData(true); }

 private:
  void OnQualityChanged(int index);

  std::array<bool, kOptionCount> options_{};
  int level_ = kGood;
};
