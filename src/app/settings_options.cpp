// options.ini: the machine-wide tuning values of the program folder,
// section "Options", read only.

#include "app/settings.h"
#include "core/persistnum.h"
#include "platform/cformat.h"
#include "platform/inifile.h"
#include "util/appservices.h"

namespace {

const QString kOptionsSection = QStringLiteral("Options");
// The buffer of the text reads, in characters.
constexpr int kOptionTextChars = 1024;

// The file as it is now (the values are read rarely, and a changed file
// counts at once). A missing file reads as an empty one.
platform::IniFile LoadOptions() {
  platform::IniFile file;
  const QString folder = GetAppServices()->ProgramFolder();
  if (!folder.isEmpty()) file.Load(folder + QStringLiteral("options.ini"));
  return file;
}

}  // namespace

int ReadOptionInt(const QString& key, int defaultValue) {
  return LoadOptions().GetInt(kOptionsSection, key, defaultValue);
}

QString ReadOptionString(const QString& key, const QString& defaultValue) {
  return LoadOptions().GetString(kOptionsSection, key, defaultValue, kOptionTextChars);
}

float ReadOptionFloat(const QString& key, float defaultValue) {
  const QString text =
      ReadOptionString(key, platform::CFormat("%f", static_cast<double>(defaultValue)));
  return static_cast<float>(platform::ParseCDouble(text));
}

Point3 ReadOptionVector(const QString& key, const Point3& defaultValue) {
  const QString text = ReadOptionString(
      key, platform::CFormat("%f,%f,%f", static_cast<double>(defaultValue.x),
                             static_cast<double>(defaultValue.y),
                             static_cast<double>(defaultValue.z)));
  float values[3] = {defaultValue.x, defaultValue.y, defaultValue.z};
  persistnum::ScanFloats(reinterpret_cast<const char16_t*>(text.utf16()),
                         static_cast<int>(text.size()), values, 3);
  return Point3(values[0], values[1], values[2]);
}
