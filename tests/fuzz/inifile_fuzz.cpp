// The INI reader on arbitrary text: look-ups, listings and a rewrite.
#include <cstddef>
#include <cstdint>

#include "platform/inifile.h"
#include "platform/textfile.h"

// Parses the decoded input into a fresh table, feeds the section and key names it lists back into
// the string and integer getters, then sets one value and asks for the whole text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  platform::IniFile ini;
  ini.LoadFromText(platform::DecodeText(bytes, nullptr, true));
  const QStringList sections = ini.GetSectionNames();
  for (const QString& section : sections) {
    const QStringList keys = ini.GetKeys(section, 4096);
    for (const QString& key : keys) {
      (void)ini.GetString(section, key, u"default", 260);
      (void)ini.GetInt(section, key, 7);
    }
  }
  (void)ini.GetString(u"Options", u"Metric", u"", 2);
  // Written only after the look-ups, so they see nothing but what the input held.
  ini.WriteString(QStringLiteral("Options"), QStringLiteral("Key"), QStringLiteral("value"));
  (void)ini.Text();
  return 0;
}
