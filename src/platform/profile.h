#pragma once
// The user's program settings ("the profile"): an INI file under the XDG
// config folder, <config>/Quorvane/<display name>.ini, read and written with
// the calls the program makes of it. Like the registry it stands in for,
// sections and keys are found without regard to case: a read takes the exact
// name first, then any name that differs only in case; a write replaces the
// existing entry of that name, keeping its spelling. Every write reaches the
// disk at once and reports failure as failure.

#include <QByteArray>
#include <QMutex>
#include <QString>

class QSettings;
class QVariant;

namespace platform {

class Profile {
 public:
  // The profile of the product with this display name ("Hortane Pro").
  explicit Profile(const QString& displayName);
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  // The stored number, or the default when the entry is missing or does not
  // hold a whole number.
  int GetProfileInt(const QString& section, const QString& key, int defaultValue) const;
  bool WriteProfileInt(const QString& section, const QString& key, int value);

  // The stored text, or the default when the entry is missing or holds binary data.
  QString GetProfileString(const QString& section, const QString& key,
                           const QString& defaultValue = QString()) const;
  bool WriteProfileString(const QString& section, const QString& key, const QString& value);

  // False when the entry is missing or does not hold binary data.
  bool GetProfileBinary(const QString& section, const QString& key, QByteArray* data) const;
  bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& data);

  const QString& DisplayName() const { return displayName_; }
  // The settings file.
  QString FileName() const;

 private:
  bool Read(const QString& section, const QString& key, QVariant* value) const;
  bool Write(const QString& section, const QString& key, const QVariant& value);

  QString displayName_;
  mutable QMutex mutex_;  // keeps each look-up and write whole
};

// The process-wide profile: named once at start-up with the product's
// display name (a second call with another name replaces it; references
// taken before then must not be used). Without a name it is "Hortane Pro".
void SetProfileName(const QString& displayName);
Profile& GetProfile();

}  // namespace platform
