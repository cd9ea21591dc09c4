/*
 * Exercises IniFile by parsing INI text, looking values up, changing them and saving the result.
 * Most tests share a fixture that loads one sample text into ini_, so lookups, listings and edits
 * meet the same awkward lines. Tests about encodings and saving put raw bytes into a temporary
 * directory and use an IniFile of their own, then compare the saved bytes or load them again. Load
 * has to come before WriteString and Save there, because the encoding, the target path and the
 * leave to overwrite all follow from it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "platform/inifile.h"

using platform::IniFile;
using platform::TextEncoding;

namespace {

// Tests depend on the order of these lines as well as on their content. Metric has to stay at
// index 3 of the split text, and Dup has to be the last new key of the first [Options]. The final
// line lacks its closing bracket and must not show up as a section.
const char* const kSample =
    "; machine-wide options\r\n"
    "orphan=before any section\r\n"
    "[Options]\r\n"
    "Metric = 1\r\n"
    "  Name =  \"  quoted value  \"  \r\n"
    "Single='x'\r\n"
    "Mismatch=\"abc'\r\n"
    "Doubled=''y''\r\n"
    "Empty=\r\n"
    "Quoted=\"12\"\r\n"
    "Hex=0x1F\r\n"
    "HexUpper=0X1f\r\n"
    "NegHex=-0x10\r\n"
    "Neg=-42\r\n"
    "Plus=+7\r\n"
    "Junk=abc\r\n"
    "Partial=55zz\r\n"
    "Wrap=4294967297\r\n"
    "Inline=5 ; not a comment\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    ";Commented=3\r\n"
    "NoEquals\r\n"
    "\r\n"
    "[options]\r\n"
    "Late=1\r\n"
    "[Other Section]\r\n"
    "Path=data\\ui\\CtrlPoint.tga\r\n"
    "[ Spaced ]\r\n"
    "k = v = w\r\n"
    "[Broken\r\n";

// GoogleTest builds a new fixture for each test, so edits to ini_ don't carry over, and dir_
// removes its files when the test ends.
class IniFileTest : public testing::Test {
 protected:
  void SetUp() override { ini_.LoadFromText(QString::fromUtf8(kSample)); }

  // Writes the bytes without text translation, so line ends and byte order marks reach Load as
  // given. A failed open is recorded but the path is still returned. The QFile closes on return,
  // so the data is flushed before a caller loads it.
  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // A file that can't be opened reads as empty. The callers compare with non-empty bytes, so that
  // still fails their check.
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  IniFile ini_;
  QTemporaryDir dir_;
};

TEST_F(IniFileTest, GetStringFollowsTheProfileRules) {
  struct Case {
    const char* section;
    const char* key;
    const char* defaultValue;
    // Size in characters, counting the null. The cut comes after the quotes are taken off: with 5,
    // Name gives two blanks and "qu". It applies to defaults too, so "abcdef" with 4 gives "abc".
    int buffer;
    QString expected;
  };
  // Blanks around a value go first, then one pair of matching quotes, and blanks inside the quotes
  // stay. Doubled therefore keeps its inner pair, and Mismatch keeps both marks because they
  // differ. A default loses its trailing blanks only, so " d " comes back as " d". A key that is
  // present but empty gives an empty string, not the default.
  const std::vector<Case> cases = {
      {"Options", "Metric", "", 256, QStringLiteral("1")},
      {"OPTIONS", "metric", "", 256, QStringLiteral("1")},
      {" Options ", " Metric ", "", 256, QStringLiteral("1")},
      {"Options", "Name", "", 256, QStringLiteral("  quoted value  ")},
      {"Options", "Single", "", 256, QStringLiteral("x")},
      {"Options", "Mismatch", "", 256, QStringLiteral("\"abc'")},
      {"Options", "Doubled", "", 256, QStringLiteral("'y'")},
      {"Options", "Empty", "default", 256, QString()},  // present but empty
      {"Options", "Inline", "", 256, QStringLiteral("5 ; not a comment")},
      {"Options", "Dup", "", 256, QStringLiteral("first")},
      {"Options", "DUP", "", 256, QStringLiteral("first")},
      {"Options", "Late", "none", 256, QStringLiteral("none")},  // second [options] not read
      {"Options", "Missing", "def  ", 256, QStringLiteral("def")},
      {"Options", "Missing", " d ", 256, QStringLiteral(" d")},
      {"Nowhere", "Metric", "def", 256, QStringLiteral("def")},
      {"", "orphan", "def", 256, QStringLiteral("def")},
      {"Options", ";Commented", "def", 256, QStringLiteral("def")},
      {"Options", "NoEquals", "def", 256, QStringLiteral("def")},
      {"other section", "PATH", "", 256, QStringLiteral("data\\ui\\CtrlPoint.tga")},
      {"Spaced", "k", "", 256, QStringLiteral("v = w")},
      // The buffer holds bufferChars - 1 characters and a null.
      {"Options", "Name", "", 5, QStringLiteral("  qu")},
      {"Options", "Single", "", 1, QString()},
      {"Options", "Single", "", 0, QString()},
      {"Options", "Missing", "abcdef", 4, QStringLiteral("abc")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini_.GetString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                             QString::fromUtf8(c.defaultValue), c.buffer),
              c.expected)
        << c.section << "/" << c.key << " buffer " << c.buffer;
  }
}

TEST_F(IniFileTest, GetIntReadsLeadingNumbers) {
  struct Case {
    const char* key;
    int expected;
  };
  // The default of 99 is used for a missing key and for an empty value, while text without a
  // leading number, as in Junk, gives 0. Wrap holds 2^32 + 1 and keeps only its low 32 bits, which
  // is 1. Quoted shows that quotes are removed before the number is read.
  const std::vector<Case> cases = {
      {"Metric", 1},   {"Quoted", 12},  {"Hex", 31},     {"HexUpper", 31}, {"NegHex", -16},
      {"Neg", -42},    {"Plus", 7},     {"Junk", 0},     {"Partial", 55},  {"Wrap", 1},
      {"Inline", 5},   {"Name", 0},     {"Empty", 99},   {"Missing", 99},  {"Late", 99},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini_.GetInt(u"options", QString::fromUtf8(c.key), 99), c.expected) << c.key;
  EXPECT_EQ(ini_.GetInt(u"Nowhere", u"Metric", -5), -5);
}

TEST_F(IniFileTest, ListsSectionsAndKeysOnce) {
  // The second [options] adds no entry, since names are compared without regard to case, and the
  // blanks inside "[ Spaced ]" are dropped.
  EXPECT_EQ(ini_.GetSectionNames(),
            (QStringList{QStringLiteral("Options"), QStringLiteral("Other Section"),
                         QStringLiteral("Spaced")}));
  // "Options\0" takes 8 of the 14 characters left before the final null; the
  // next name is cut to what remains.
  EXPECT_EQ(ini_.GetSectionNames(15),
            (QStringList{QStringLiteral("Options"), QStringLiteral("Other")}));
  // Two characters leave no room for even a shortened name, so the list is empty.
  EXPECT_EQ(ini_.GetSectionNames(2), QStringList());

  const QStringList keys = ini_.GetKeys(u"OPTIONS");
  EXPECT_EQ(keys.first(), QStringLiteral("Metric"));
  // NoEquals comes after Dup in the section, so Dup being last also shows that a line without '='
  // is not listed.
  EXPECT_EQ(keys.last(), QStringLiteral("Dup"));
  EXPECT_EQ(keys.count(QStringLiteral("Dup")), 1);
  // QStringList::contains is case-sensitive by default, so this looks for the second spelling
  // alone.
  EXPECT_FALSE(keys.contains(QStringLiteral("dup")));
  EXPECT_FALSE(keys.contains(QStringLiteral(";Commented")));
  EXPECT_FALSE(keys.contains(QStringLiteral("Late")));
  EXPECT_EQ(ini_.GetKeys(u"Nowhere"), QStringList());
}

TEST_F(IniFileTest, LoadsEveryEncoding) {
  const QString text = QStringLiteral("[Gr\u00F6\u00DFe]\r\nWert=Stra\u00DFe\r\n");
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
  // and the "e" would become part of it. The emoji lies beyond the 16-bit range, so the UTF-16
  // case has to handle a surrogate pair.
  const QString emoji = QString::fromUtf8("[Gr\xC3\xB6\xC3\x9F" "e]\r\nWert=\xF0\x9F\x8C\xB7\r\n");
  struct Case {
    const char* what;
    QByteArray bytes;
    QString value;
    TextEncoding encoding;
  };
  const std::vector<Case> cases = {
      {"UTF-16 with mark", platform::EncodeText(emoji, TextEncoding::kUtf16LeBom),
       QString::fromUtf8("\xF0\x9F\x8C\xB7"), TextEncoding::kUtf16LeBom},
      {"UTF-8 with mark", platform::EncodeText(text, TextEncoding::kUtf8Bom),
       QStringLiteral("Stra\u00DFe"), TextEncoding::kUtf8Bom},
      {"UTF-8", platform::EncodeText(text, TextEncoding::kUtf8), QStringLiteral("Stra\u00DFe"),
       TextEncoding::kUtf8},
      {"8-bit", platform::EncodeText(text, TextEncoding::kLatin1), QStringLiteral("Stra\u00DFe"),
       TextEncoding::kLatin1},
      {"UTF-16 without mark", platform::EncodeText(text, TextEncoding::kUtf16Le),
       QStringLiteral("Stra\u00DFe"), TextEncoding::kUtf16Le},
  };
  for (const Case& c : cases) {
    IniFile ini;
    ASSERT_TRUE(ini.Load(WriteFile(QStringLiteral("custom.ini"), c.bytes))) << c.what;
    EXPECT_EQ(ini.GetString(QStringLiteral("GR\u00D6\u00DFE"), u"wert", u""), c.value) << c.what;
    EXPECT_EQ(ini.Encoding(), c.encoding) << c.what;
  }
}

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
  EXPECT_TRUE(ini_.WriteString(QStringLiteral("options"), QStringLiteral("METRIC"),
                               QStringLiteral("0")));
  EXPECT_TRUE(ini_.WriteString(QStringLiteral("OPTIONS"), QStringLiteral("NewKey"),
                               QStringLiteral("new value")));
  EXPECT_TRUE(ini_.WriteString(QStringLiteral("Added"), QStringLiteral("Folder"),
                               QStringLiteral("Custom Data\\Extra")));

  // The expectation starts from the sample itself, so comments, duplicates, the second [options]
  // and the broken last line are all checked for staying as they were.
  QStringList expected = platform::SplitLines(QString::fromUtf8(kSample));
  expected[3] = QStringLiteral("Metric=0");  // the key keeps its spelling
  expected.insert(expected.indexOf(QStringLiteral("dup=second")) + 1,
                  QStringLiteral("NewKey=new value"));  // after the section's last key
  expected << QStringLiteral("[Added]") << QStringLiteral("Folder=Custom Data\\Extra");
  EXPECT_EQ(platform::SplitLines(ini_.Text()), expected);
  // The default of 5 tells the written 0 apart from a key that was not found.
  EXPECT_EQ(ini_.GetInt(u"Options", u"Metric", 5), 0);
  EXPECT_EQ(ini_.GetString(u"Options", u"newkey", u""), QStringLiteral("new value"));
  EXPECT_EQ(ini_.GetString(u"added", u"folder", u""), QStringLiteral("Custom Data\\Extra"));
}

TEST_F(IniFileTest, RefusesWritesThatWouldBreakTheFile) {
  struct Case {
    const char* what;
    QString section, key, value;
  };
  const QString s = QStringLiteral("Options");
  const QString k = QStringLiteral("Key");
  // Each row would read back as something else if it were written. For example, key "a=b" with
  // value "v" would give the line "a=b=v", which reads as key "a" with value "b=v".
  const std::vector<Case> cases = {
      {"line break in the value", s, k, QStringLiteral("a\r\n[Injected]\r\nx=1")},
      {"line break in the key", s, QStringLiteral("a\nb"), QStringLiteral("v")},
      {"line break in the section", QStringLiteral("a\rb"), k, QStringLiteral("v")},
      {"empty key", s, QStringLiteral("  "), QStringLiteral("v")},
      {"'=' in the key", s, QStringLiteral("a=b"), QStringLiteral("v")},
      {"comment key", s, QStringLiteral(";k"), QStringLiteral("v")},
      {"section-like key", s, QStringLiteral("[k]"), QStringLiteral("v")},
      {"']' in the section", QStringLiteral("a]b"), k, QStringLiteral("v")},
      {"empty section", QStringLiteral(" "), k, QStringLiteral("v")},
  };
  const QString before = ini_.Text();
  for (const Case& c : cases) EXPECT_FALSE(ini_.WriteString(c.section, c.key, c.value)) << c.what;
  // A refused write must leave no trace, not even a new section header.
  EXPECT_EQ(ini_.Text(), before);
}

TEST_F(IniFileTest, SavesInTheEncodingItWasReadIn) {
  // The input ends its lines with \n alone. The saved file is expected to have \r\n on every line,
  // including those that were not edited.
  const QString path = WriteFile(
      QStringLiteral("options.ini"),
      platform::EncodeText(QStringLiteral("; c\n[Options]\nA=1\n"), TextEncoding::kUtf16LeBom));
  IniFile ini;
  ASSERT_TRUE(ini.Load(path));
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Options"), QStringLiteral("B"),
                              QStringLiteral("\u00E9t\u00E9")));
  QString error;
  ASSERT_TRUE(ini.Save(&error)) << error.toStdString();
  EXPECT_EQ(ReadFile(path),
            platform::EncodeText(QStringLiteral("; c\r\n[Options]\r\nA=1\r\nB=\u00E9t\u00E9\r\n"),
                                 TextEncoding::kUtf16LeBom));

  // An 8-bit file that gains a character beyond Latin-1 becomes UTF-8.
  const QString legacy = WriteFile(QStringLiteral("custom.ini"), QByteArray("[A]\nk=\xE9\n"));
  IniFile old;
  ASSERT_TRUE(old.Load(legacy));
  ASSERT_TRUE(old.WriteString(QStringLiteral("A"), QStringLiteral("n"), QStringLiteral("\u20AC")));
  ASSERT_TRUE(old.Save());
  IniFile again;
  ASSERT_TRUE(again.Load(legacy));
  EXPECT_EQ(again.GetString(u"A", u"k", u""), QStringLiteral("\u00E9"));
  EXPECT_EQ(again.GetString(u"A", u"n", u""), QStringLiteral("\u20AC"));
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndCanBeCreated) {
  const QString path = dir_.filePath(QStringLiteral("custom.ini"));
  IniFile ini;
  QString error;
  // Load reports failure but still remembers the path, which is why the later Save works without
  // being given one.
  EXPECT_FALSE(ini.Load(path, &error));
  EXPECT_TRUE(error.contains(path));
  EXPECT_EQ(ini.GetString(u"Folders", u"Extra", u"none"), QStringLiteral("none"));
  EXPECT_EQ(ini.GetInt(u"Folders", u"Count", 3), 3);
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Folders"), QStringLiteral("Extra"),
                              QStringLiteral("/srv/plants")));
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(ReadFile(path), QByteArray("[Folders]\r\nExtra=/srv/plants\r\n"));
}

TEST_F(IniFileTest, UnreadableFileIsNeverOverwritten) {
  // Larger than any INI file we read: refused, and so is saving over it.
  const QString path = dir_.filePath(QStringLiteral("options.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 17 << 20 is 17825792 bytes, or 17 MiB. Resizing sets the length without writing that much
  // data.
  ASSERT_TRUE(file.resize(qint64(17) << 20));
  file.close();
  IniFile ini;
  EXPECT_FALSE(ini.Load(path));
  // Editing in memory still works after the failed load and only Save refuses. A missing file
  // differs, since there Save goes ahead and creates it.
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Options"), QStringLiteral("A"), QStringLiteral("1")));
  QString error;
  EXPECT_FALSE(ini.Save(&error));
  EXPECT_FALSE(error.isEmpty());
  // An unchanged size shows that Save did not truncate the file before giving up.
  EXPECT_EQ(QFileInfo(path).size(), qint64(17) << 20);
}

}  // namespace
