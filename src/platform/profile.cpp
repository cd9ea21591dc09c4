#include "platform/profile.h"

#include <QMutexLocker>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>

#include "platform/cformat.h"

namespace platform {
namespace {

const char* const kOrganisation = "Quorvane";
const char* const kDefaultDisplayName = "Hortane Pro";

// Section and key names may hold any character; '/' and '\' would make
// sub-groups in the settings file, so they are escaped (and '%' with them).
QString EscapeName(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (QChar ch : name) {
    if (ch == u'%') out += QLatin1String("%25");
    else if (ch == u'/') out += QLatin1String("%2F");
    else if (ch == u'\\') out += QLatin1String("%5C");
    else out += ch;
  }
  return out;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The stored groups whose names equal the section's regardless of case, the
// exact spelling first.
QStringList MatchingGroups(QSettings& settings, const QString& group) {
  QStringList found;
  const QStringList groups = settings.childGroups();
  if (groups.contains(group)) found.append(group);
  for (const QString& candidate : groups) {
    if (candidate != group && SameName(candidate, group)) found.append(candidate);
  }
  return found;
}

// The stored full key of the entry, exact spelling first, then any spelling
// that differs only in case; empty when there is none.
QString FindEntry(QSettings& settings, const QString& section, const QString& key) {
  const QString group = EscapeName(section);
  const QString name = EscapeName(key);
  const QString exact = group + QLatin1Char('/') + name;
  if (settings.contains(exact)) return exact;
  for (const QString& candidate : MatchingGroups(settings, group)) {
    settings.beginGroup(candidate);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    if (keys.contains(name)) return candidate + QLatin1Char('/') + name;
    for (const QString& stored : keys) {
      if (SameName(stored, name)) return candidate + QLatin1Char('/') + stored;
    }
  }
  return {};
}

bool IsIntegerType(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
  }
}

// A stored number as the 32-bit value the program wrote; false when the
// text is not a whole number in that range.
bool ToProfileInt(const QVariant& value, int* out) {
  long long number = 0;
  if (IsIntegerType(value)) {
    number = value.toLongLong();
  } else if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    int consumed = 0;
    number = ParseCInteger(text, 10, &consumed);
    if (consumed == 0 || consumed != text.size()) return false;
  } else {
    return false;
  }
  if (number < INT32_MIN || number > static_cast<long long>(UINT32_MAX)) return false;
  *out = static_cast<int>(static_cast<uint32_t>(number));
  return true;
}

std::unique_ptr<QSettings> OpenSettings(const QString& displayName) {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QLatin1String(kOrganisation), displayName);
}

}  // namespace

// Each call opens its own QSettings: they share one parsed copy of the file
// (re-read when it changes on disk), and the status of one write does not
// carry over to the next.
Profile::Profile(const QString& displayName) : displayName_(displayName) {}

Profile::~Profile() = default;

QString Profile::FileName() const { return OpenSettings(displayName_)->fileName(); }

bool Profile::Read(const QString& section, const QString& key, QVariant* value) const {
  if (section.isEmpty() || key.isEmpty()) return false;
  QMutexLocker lock(&mutex_);
  auto settings = OpenSettings(displayName_);
  const QString entry = FindEntry(*settings, section, key);
  if (entry.isEmpty()) return false;
  *value = settings->value(entry);
  return value->isValid();
}

bool Profile::Write(const QString& section, const QString& key, const QVariant& value) {
  if (section.isEmpty() || key.isEmpty()) return false;
  QMutexLocker lock(&mutex_);
  auto settings = OpenSettings(displayName_);
  QString entry = FindEntry(*settings, section, key);
  if (entry.isEmpty()) {
    // A new key goes into the existing section of that name, whatever its spelling.
    const QStringList groups = MatchingGroups(*settings, EscapeName(section));
    const QString group = groups.isEmpty() ? EscapeName(section) : groups.first();
    entry = group + QLatin1Char('/') + EscapeName(key);
  }
  settings->setValue(entry, value);
  settings->sync();
  return settings->status() == QSettings::NoError;
}

int Profile::GetProfileInt(const QString& section, const QString& key, int defaultValue) const {
  QVariant value;
  int number = 0;
  if (!Read(section, key, &value) || !ToProfileInt(value, &number)) return defaultValue;
  return number;
}

bool Profile::WriteProfileInt(const QString& section, const QString& key, int value) {
  return Write(section, key, QVariant(value));
}

QString Profile::GetProfileString(const QString& section, const QString& key,
                                  const QString& defaultValue) const {
  QVariant value;
  if (!Read(section, key, &value)) return defaultValue;
  switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    // An unquoted value with commas, as a hand-edited file may hold.
    case QMetaType::QStringList: return value.toStringList().join(QLatin1String(", "));
    case QMetaType::QByteArray: return defaultValue;
    default: return value.canConvert<QString>() ? value.toString() : defaultValue;
  }
}

bool Profile::WriteProfileString(const QString& section, const QString& key,
                                 const QString& value) {
  return Write(section, key, QVariant(value));
}

bool Profile::GetProfileBinary(const QString& section, const QString& key,
                               QByteArray* data) const {
  QVariant value;
  if (!Read(section, key, &value) || value.typeId() != QMetaType::QByteArray) return false;
  *data = value.toByteArray();
  return true;
}

bool Profile::WriteProfileBinary(const QString& section, const QString& key,
                                 const QByteArray& data) {
  return Write(section, key, QVariant(data));
}

namespace {

QMutex& GlobalMutex() {
  static QMutex mutex;
  return mutex;
}

std::unique_ptr<Profile>& GlobalProfile() {
  static std::unique_ptr<Profile> profile;
  return profile;
}

}  // namespace

void SetProfileName(const QString& displayName) {
  QMutexLocker lock(&GlobalMutex());
  auto& profile = GlobalProfile();
  if (!profile || profile->DisplayName() != displayName)
    profile = std::make_unique<Profile>(displayName);
}

Profile& GetProfile() {
  QMutexLocker lock(&GlobalMutex());
  auto& profile = GlobalProfile();
  if (!profile) profile = std::make_unique<Profile>(QLatin1String(kDefaultDisplayName));
  return *profile;
}

}  // namespace platform
