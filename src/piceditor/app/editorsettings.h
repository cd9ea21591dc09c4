#pragma once
// Dantrel's options record, shared by the tools, option panels, filter
// dialogs, the settings dialog, the canvas and the main window. Five values
// are kept in the profile (section "Settings") and written the moment they
// change; the others live only while the program runs and return to their
// defaults at every New and Open (Reset).
//
// Colours are interface colours (0x00BBGGRR).

#include <array>
#include <cstdint>

namespace platform {
class Profile;
}

namespace dantrel {

// The options and their defaults.
struct EditorOptions {
  // Stored (change them through EditorSettings' setters).
  int colorScheme = 5;
  int optionsDockPos = 3;  // bits: 1 left, 2 top, 4 right, 8 bottom; 0 floating
  std::array<uint32_t, 16> customColors{};
  uint32_t backColor = 0;  // 0 checkerboard, 0x010101 black, else that colour
  bool reverseZoom = false;

  // Not stored.
  int sharpenAmount = 100;
  int blurAmount = 100;
  int drawSize = 16;
  uint32_t drawColor = 0x000000FF;
  int drawSoftness = 50;
  bool drawPreserveTransparency = true;
  int cloneSize = 16;
  int cloneSoftness = 50;
  bool clonePreserveTransparency = true;
  int eraseSize = 8;
  int optionsPanelX = 0;
  int optionsPanelY = 0;
  bool optionsVisible = true;
  int selectMode = 2;  // 0 add, 1 subtract, 2 replace
  int fillTolerance = 10;
  uint32_t fillColor = 0x00FFFFFF;
  bool fillContiguous = true;
  uint32_t replaceOldColor = 0x00FFD5AA;
  uint32_t replaceNewColor = 0x0000FFFF;
  int replaceTolerance = 16;
  int replaceStrength = 50;
  int wandTolerance = 0;
  bool wandContiguous = true;
};

class EditorSettings : public EditorOptions {
 public:
  // Reads the stored values from the profile (not owned; it must outlive
  // the record).
  explicit EditorSettings(platform::Profile& profile);

  // Every field to its default, then the stored values over them.
  void Reset();
  // How many resets there have been: a window showing options notices from
  // it that its values went back to their defaults.
  int ResetCount() const { return resetCount_; }

  // Setters that store at once; false when the profile could not be written
  // (the value is in force all the same).
  bool SetColorScheme(int scheme);
  bool SetBackColor(uint32_t color);
  bool SetReverseZoom(bool on);
  bool SetOptionsDockPos(int flags);
  bool SetCustomColors(const std::array<uint32_t, 16>& colors);

  // The profile section of the stored values.
  static const char* const kSection;

 private:
  platform::Profile& profile_;
  int resetCount_ = 0;
};

}  // namespace dantrel
