/*
 * Keeps the editor's options in memory and mirrors them in one section of the profile. Reset goes
 * back to the defaults and lays the stored values over them. Each setter changes the live option
 * first and returns the result of the write, so after a failed write the new value still holds
 * until the next Reset.
 */
#include "piceditor/app/editorsettings.h"

#include <QByteArray>
#include <QString>

#include "platform/profile.h"

namespace dantrel {
namespace {

constexpr int kSettingsCustomColorBytes = 16 * 4;

QString SettingsKey(const char* name) { return QString::fromLatin1(name); }

}  // namespace

const char* const EditorSettings::kSection = "Settings";

EditorSettings::EditorSettings(platform::Profile& profile) : profile_(profile) { Reset(); }

void EditorSettings::Reset() {
  ++resetCount_;
  // Assigns only the EditorOptions part. It must precede the reads below, which pass the current
  // values as their fallbacks.
  static_cast<EditorOptions&>(*this) = EditorOptions();
  const QString section = SettingsKey(kSection);
  QByteArray colors;
  // Stored colours of any other length are ignored as a whole, leaving the defaults.
  if (profile_.GetProfileBinary(section, SettingsKey("CustomColors"), &colors) &&
      colors.size() == kSettingsCustomColorBytes) {
    for (int i = 0; i < 16; ++i) {
      const auto* b = reinterpret_cast<const unsigned char*>(colors.constData() + i * 4);
      // The lowest byte comes first: 11 22 33 00 in hex gives 0x00332211. Reading through unsigned
      // char keeps bytes from 0x80 up from being sign-extended.
      customColors[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                        uint32_t(b[3]) << 24;
    }
  }
  optionsDockPos = profile_.GetProfileInt(section, SettingsKey("OptionsDockPos"), optionsDockPos);
  colorScheme = profile_.GetProfileInt(section, SettingsKey("UIColorScheme"), colorScheme);
  // The profile holds signed ints, so the colour is cast both ways; 0xFFFFFFFF travels as -1.
  backColor = static_cast<uint32_t>(
      profile_.GetProfileInt(section, SettingsKey("BackColor"), static_cast<int>(backColor)));
  reverseZoom = profile_.GetProfileInt(section, SettingsKey("ReverseZoom"), 0) != 0;
}

bool EditorSettings::SetColorScheme(int scheme) {
  colorScheme = scheme;
  return profile_.WriteProfileInt(SettingsKey(kSection), SettingsKey("UIColorScheme"), scheme);
}

bool EditorSettings::SetBackColor(uint32_t color) {
  backColor = color;
  return profile_.WriteProfileInt(SettingsKey(kSection), SettingsKey("BackColor"),
                                  static_cast<int>(color));
}

bool EditorSettings::SetReverseZoom(bool on) {
  reverseZoom = on;
  return profile_.WriteProfileInt(SettingsKey(kSection), SettingsKey("ReverseZoom"), on ? 1 : 0);
}

bool EditorSettings::SetOptionsDockPos(int flags) {
  optionsDockPos = flags;
  return profile_.WriteProfileInt(SettingsKey(kSection), SettingsKey("OptionsDockPos"), flags);
}

bool EditorSettings::SetCustomColors(const std::array<uint32_t, 16>& colors) {
  customColors = colors;
  QByteArray bytes(kSettingsCustomColorBytes, '\0');
  for (int i = 0; i < 16; ++i) {
    // Writes the byte order that Reset reads, whatever the machine's own order.
    for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<char>((colors[i] >> (8 * k)) & 0xFF);
  }
  return profile_.WriteProfileBinary(SettingsKey(kSection), SettingsKey("CustomColors"), bytes);
}

}  // namespace dantrel
