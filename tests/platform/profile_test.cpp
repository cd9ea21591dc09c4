/*
 * Checks that settings written through a Profile land in an INI file under the user's config
 * folder and come back unchanged. The fixture redirects the user-scope INI path of QSettings to a
 * temporary folder, and each test then works through profile_ or the process-wide profile. Several
 * tests go round the class: they write the file by hand first, or open it afterwards as plain text
 * or with QSettings, to pin down the stored form as well as the values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <climits>
#include <vector>

#include "platform/profile.h"

using platform::Profile;

namespace {

// Every test gets its own config folder; the user's real settings are never
// touched.
class ProfileTest : public testing::Test {
 protected:
  // The member profile_ is constructed before SetUp runs, so these tests rely on Profile working
  // out its path when it is used and not in its constructor. The path set here applies to the
  // whole process, and each test replaces it with its own folder.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
  }

  // QSettings puts an organisation's settings in a folder of that name, in a file named after the
  // application with ".ini" added.
  QString IniPath() const { return dir_.filePath(QStringLiteral("Quorvane/Hortane Test.ini")); }

  // Stores raw text as a user's editor would. The folder has to be made first because QFile does
  // not create missing folders, and the text is on disk by the return, when the QFile is destroyed
  // and closes.
  void PutIni(const QByteArray& text) {
    QDir().mkpath(dir_.filePath(QStringLiteral("Quorvane")));
    QFile file(IniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Declared before profile_, so it is destroyed after it and the folder outlives the profile that
  // writes into it.
  QTemporaryDir dir_;
  Profile profile_{QStringLiteral("Hortane Test")};
};

TEST_F(ProfileTest, LivesInTheConfigFolderUnderTheOrganisation) {
  EXPECT_EQ(profile_.FileName(), IniPath());
  ASSERT_TRUE(profile_.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Metric"), 1));
  QFile file(IniPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Reading the bytes without QSettings checks the layout on disk itself: a section header in
  // brackets and a key=value line.
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("[Settings]")) << text.toStdString();
  EXPECT_TRUE(text.contains("Metric=1")) << text.toStdString();
}

TEST_F(ProfileTest, ValuesRoundTripThroughTheFile) {
  const QString section = QStringLiteral("Settings");
  // The two extremes would show a value that is narrowed or overflows on its way through text.
  const std::vector<int> numbers = {0, 1, -1, INT_MAX, INT_MIN};
  // Most of these texts collide with INI syntax as QSettings reads it: an unquoted comma separates
  // list items, a leading @ marks a typed value, a semicolon starts a comment, a backslash starts
  // an escape and outer blanks are trimmed. Each must still come back as the same string.
  const std::vector<QString> texts = {
      QString(),
      QStringLiteral("plain"),
      QStringLiteral("a, b, c"),
      QStringLiteral("@ByteArray(not really)"),
      QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C"),
      QString::fromUtf8("\xF0\x9F\x8C\xB7 outside the BMP"),
      QStringLiteral("Landscapes\\AutoBackup\\x.hzp"),
      QStringLiteral("  blanks kept  "),
      QStringLiteral("semi;colon \"quotes\" = sign"),
      QStringLiteral("line\nbreak"),
  };
  QByteArray all;
  // Every byte value occurs once, so a blob that is cut at the zero byte or converted as text
  // would no longer match.
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  const std::vector<QByteArray> blobs = {QByteArray(), all};

  for (size_t i = 0; i < numbers.size(); ++i)
    ASSERT_TRUE(profile_.WriteProfileInt(section, QStringLiteral("Int%1").arg(i), numbers[i]));
  for (size_t i = 0; i < texts.size(); ++i)
    ASSERT_TRUE(profile_.WriteProfileString(section, QStringLiteral("Text%1").arg(i), texts[i]));
  for (size_t i = 0; i < blobs.size(); ++i)
    ASSERT_TRUE(profile_.WriteProfileBinary(section, QStringLiteral("Blob%1").arg(i), blobs[i]));

  // A second profile object reads what the first one stored.
  Profile other(QStringLiteral("Hortane Test"));
  // The default 42 is not among the numbers, so an entry that was not found cannot pass for a
  // stored one.
  for (size_t i = 0; i < numbers.size(); ++i)
    EXPECT_EQ(other.GetProfileInt(section, QStringLiteral("Int%1").arg(i), 42), numbers[i]);
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(other.GetProfileString(section, QStringLiteral("Text%1").arg(i)), texts[i]);
  for (size_t i = 0; i < blobs.size(); ++i) {
    // Starting with junk shows that the read replaces the old content, even when the stored blob
    // is empty.
    QByteArray data("junk");
    EXPECT_TRUE(other.GetProfileBinary(section, QStringLiteral("Blob%1").arg(i), &data));
    EXPECT_EQ(data, blobs[i]);
  }
}

TEST_F(ProfileTest, MissingOrMismatchedEntriesGiveTheDefault) {
  const QString s = QStringLiteral("Settings");
  ASSERT_TRUE(profile_.WriteProfileString(s, QStringLiteral("Word"), QStringLiteral("abc")));
  ASSERT_TRUE(profile_.WriteProfileString(s, QStringLiteral("Mixed"), QStringLiteral("12abc")));
  ASSERT_TRUE(profile_.WriteProfileBinary(s, QStringLiteral("Blob"), QByteArray("\x01\x02", 2)));
  QByteArray data;
  EXPECT_EQ(profile_.GetProfileInt(s, QStringLiteral("Missing"), 7), 7);
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("Nowhere"), QStringLiteral("Word"), 7), 7);
  EXPECT_EQ(profile_.GetProfileInt(s, QStringLiteral("Word"), 7), 7);
  // A number followed by letters counts as no number at all: "12abc" gives the default 7, not 12.
  EXPECT_EQ(profile_.GetProfileInt(s, QStringLiteral("Mixed"), 7), 7);
  EXPECT_EQ(profile_.GetProfileInt(s, QStringLiteral("Blob"), 7), 7);
  EXPECT_EQ(profile_.GetProfileString(s, QStringLiteral("Missing"), QStringLiteral("d")),
            QStringLiteral("d"));
  // The type has to match both ways: a blob is not handed out as text, and below, a text is not
  // handed out as a blob.
  EXPECT_EQ(profile_.GetProfileString(s, QStringLiteral("Blob"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_FALSE(profile_.GetProfileBinary(s, QStringLiteral("Missing"), &data));
  EXPECT_FALSE(profile_.GetProfileBinary(s, QStringLiteral("Word"), &data));
  // With empty names a read falls back to the default, while a write is refused and returns false.
  EXPECT_EQ(profile_.GetProfileInt(QString(), QString(), 3), 3);
  EXPECT_FALSE(profile_.WriteProfileInt(s, QString(), 1));
}

TEST_F(ProfileTest, NamesMatchWithoutRegardToCase) {
  ASSERT_TRUE(profile_.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Metric"), 1));
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("SETTINGS"), QStringLiteral("metric"), 0), 1);

  // A write in another spelling replaces the entry and keeps its spelling.
  ASSERT_TRUE(profile_.WriteProfileInt(QStringLiteral("settings"), QStringLiteral("METRIC"), 2));
  ASSERT_TRUE(profile_.WriteProfileInt(QStringLiteral("SETTINGS"), QStringLiteral("NewKey"), 3));
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Metric"), 0), 2);
  // A separate QSettings on the same path shows the spellings as stored, which the case-blind
  // reads above cannot tell apart. One group must remain although three spellings of the section
  // were written.
  QSettings file(IniPath(), QSettings::IniFormat);
  EXPECT_EQ(file.childGroups(), QStringList{QStringLiteral("Settings")});
  file.beginGroup(QStringLiteral("Settings"));
  EXPECT_EQ(file.childKeys(), (QStringList{QStringLiteral("Metric"), QStringLiteral("NewKey")}));
}

TEST_F(ProfileTest, ExactSpellingIsReadFirst) {
  PutIni("[settings]\nmetric=1\n[Settings]\nMetric=2\nOnlyHere=3\n");
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Metric"), 0), 2);
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("settings"), QStringLiteral("metric"), 0), 1);
  // The section [settings] exists but has no such key, so the search must go on into [Settings],
  // where OnlyHere matches apart from case and gives 3.
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("settings"), QStringLiteral("onlyhere"), 0), 3);
}

TEST_F(ProfileTest, ReadsHandEditedFiles) {
  // Blanks around the equals sign and after the 7 are dropped. QSettings itself would read the
  // unquoted "a, b" as a list of two, yet the caller must get one text back. Only decimal numbers
  // count, so 0x10 gives the default.
  PutIni("[Settings]\nMetric = 7 \nRecent=a, b\nHex=0x10\n");
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Metric"), 0), 7);
  EXPECT_EQ(profile_.GetProfileString(QStringLiteral("Settings"), QStringLiteral("Recent")),
            QStringLiteral("a, b"));
  EXPECT_EQ(profile_.GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Hex"), -1), -1);
}

TEST_F(ProfileTest, SlashesInNamesStayInOneSection) {
  const QString s = QStringLiteral("Settings");
  // QSettings takes a slash in a key as a group separator and uses the percent sign for escapes in
  // stored keys, so names holding either need care. The backslash and slash spellings must also
  // stay two separate entries.
  ASSERT_TRUE(profile_.WriteProfileString(s, QStringLiteral("LastDir_Landscapes\\AutoBackup"),
                                          QStringLiteral("back")));
  ASSERT_TRUE(profile_.WriteProfileString(s, QStringLiteral("LastDir_Landscapes/AutoBackup"),
                                          QStringLiteral("fore")));
  ASSERT_TRUE(profile_.WriteProfileString(s, QStringLiteral("100%"), QStringLiteral("full")));
  EXPECT_EQ(profile_.GetProfileString(s, QStringLiteral("lastdir_landscapes\\autobackup")),
            QStringLiteral("back"));
  EXPECT_EQ(profile_.GetProfileString(s, QStringLiteral("LastDir_Landscapes/AutoBackup")),
            QStringLiteral("fore"));
  EXPECT_EQ(profile_.GetProfileString(s, QStringLiteral("100%")), QStringLiteral("full"));
  QSettings file(IniPath(), QSettings::IniFormat);
  file.beginGroup(s);
  // No nested group may appear, and three keys mean that neither path name overwrote the other.
  EXPECT_TRUE(file.childGroups().isEmpty());
  EXPECT_EQ(file.childKeys().size(), 3);
}

TEST_F(ProfileTest, FailedWriteIsReported) {
  // A folder where the settings file should be: nothing can be saved.
  QDir().mkpath(IniPath());
  EXPECT_FALSE(profile_.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Metric"), 1));
}

TEST_F(ProfileTest, ProcessWideProfileCarriesTheDisplayName) {
  // This renames the profile shared by the whole process, and the file name must follow the new
  // name.
  platform::SetProfileName(QStringLiteral("Hortane Photo"));
  EXPECT_EQ(platform::GetProfile().DisplayName(), QStringLiteral("Hortane Photo"));
  EXPECT_EQ(platform::GetProfile().FileName(),
            dir_.filePath(QStringLiteral("Quorvane/Hortane Photo.ini")));
  ASSERT_TRUE(platform::GetProfile().WriteProfileString(QStringLiteral("Settings"),
                                                        QStringLiteral("Edition"),
                                                        QStringLiteral("photo")));
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("Quorvane/Hortane Photo.ini"))));
}

}  // namespace
