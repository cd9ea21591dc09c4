/*
 * Checks the text helpers, the pointer vector and the key=value table against small tables of
 * inputs and expected results. The helper tests prefill their buffers with '#', so a missing
 * terminator or a write past the limit becomes visible. The vector tests use objects that log
 * their own deletion, which shows who owned them and in what order they went. The table tests
 * write a file below the fake program folder, load it by its relative path and then query the
 * entries, so the folder has to exist before a load and each load replaces what the last one left.
 */
#include "core/textkv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/datapack.h"
#include "core/filemgr.h"
#include "core/ptrvector.h"
#include "geometry/point.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  // Creates the parent folders first, because opening a QFile for writing does not create them. A
  // failed ASSERT in here returns from this helper alone; the calling test goes on and fails at
  // its load.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QString Buffer16(const std::vector<char16_t>& buffer) {
  // Without a length, fromUtf16 reads up to the terminator, so the buffer must hold one. This
  // makes the comparison check the termination as well.
  return QString::fromUtf16(buffer.data());
}

// ---- Text helpers

TEST(TextHelpersTest, CopyTextNStoresAtMostSizeMinusOneCharacters) {
  // One character outside the 16-bit range takes two UTF-16 units. With "ab" in front the text
  // needs four units: size 4 leaves room for three and the pair is dropped, size 5 leaves room for
  // four and it stays.
  const QString pair = QString::fromUcs4(U"\U0001F33F");  // a surrogate pair
  const struct {
    QString text;
    int size;
    QString expected;
  } cases[] = {
      {"abcdefg", 5, "abcd"},
      {"abcdefg", 1, ""},
      {"abc", 10, "abc"},
      {"", 10, ""},
      {"ab" + pair, 4, "ab"},  // the pair would be cut: left out whole
      {"ab" + pair, 5, "ab" + pair},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(12, u'#');
    CopyTextN(buffer.data(), c.text, c.size);
    EXPECT_EQ(Buffer16(buffer), c.expected) << c.text.toStdString() << " size " << c.size;
  }
  // Nothing at all is written for a size of 0.
  char16_t untouched[2] = {u'#', u'#'};
  CopyTextN(untouched, u"abc", 0);
  EXPECT_EQ(untouched[0], u'#');
}

TEST(TextHelpersTest, WideToNarrowNeverOverrunsTheBuffer) {
  const struct {
    QString text;
    int size;
    std::string expected;
  } cases[] = {
      {"abcdefg", 5, "abcd"},
      {"abc", 10, "abc"},
      {"abc", 1, ""},
      // Two-byte characters: only whole ones that fit into size - 1 bytes.
      {QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9"), 6, "\xC3\xA9\xC3\xA9"},
      {QString::fromUtf8("a\xC3\xA9"), 3, "a"},
      {QString(QChar(0xD800)) + "x", 10, "?x"},  // an unpaired surrogate
  };
  // Worked for three two-byte characters and size 6: five bytes are free, two characters take
  // four, and the third would need a sixth, so 4 is returned. For "a" plus such a character and
  // size 3, two bytes are free and one is used.
  for (const auto& c : cases) {
    std::vector<char> buffer(16, '#');
    const int stored = WideToNarrow(buffer.data(), c.text, c.size);
    EXPECT_EQ(std::string(buffer.data()), c.expected) << c.text.toStdString();
    // The returned count is in bytes and leaves out the terminator.
    EXPECT_EQ(stored, static_cast<int>(c.expected.size()));
    // The buffer has 16 bytes and the largest size is 10, so the byte just past the limit exists
    // and must still hold its filler.
    EXPECT_EQ(buffer[static_cast<size_t>(c.size)], '#') << "wrote past the buffer";
  }
}

TEST(TextHelpersTest, NarrowToWideReadsUtf8OrOlderEightBitText) {
  const struct {
    const char* text;
    int size;
    QString expected;
  } cases[] = {
      {"abcdefg", 5, "abcd"},
      {"caf\xC3\xA9", 10, QString::fromUtf8("caf\xC3\xA9")},
      // Not UTF-8: Windows-1252 (0x80 is the euro sign).
      {"caf\xE9 \x80", 10, QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC")},
      // A sequence cut by the limit is left out rather than misread.
      {"ab\xC3\xA9", 4, "ab"},
      {"", 4, ""},
  };
  // The limit counts bytes of the source, not characters stored. In the last row but one, size 4
  // admits three bytes, which splits the two-byte character, although its text would fit as three
  // wide characters.
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(12, u'#');
    const int stored = NarrowToWide(buffer.data(), c.text, c.size);
    EXPECT_EQ(Buffer16(buffer), c.expected) << c.text;
    // Counted in UTF-16 units: the five bytes of the second row become 4.
    EXPECT_EQ(stored, c.expected.size());
  }
  EXPECT_EQ(WidenString("caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"));
  // The bytes 0x93 and 0x94 cannot start a UTF-8 sequence, so the whole text is read as
  // Windows-1252, where they are curly quotes.
  EXPECT_EQ(WidenString("\x93quoted\x94"), QString::fromUtf8("\xE2\x80\x9Cquoted\xE2\x80\x9D"));
}

TEST(TextHelpersTest, UrlEscapeText) {
  const struct {
    QString text;
    QString expected;
  } cases[] = {
      {"http://host/my garden/a.jpg", "http://host/my%20garden/a.jpg"},
      {"a<b>\"c\"{d}|e^f`g\\h", "a%3Cb%3E%22c%22%7Bd%7D%7Ce%5Ef%60g%5Ch"},
      // The query and the fragment stay as they are.
      {"http://host/a b?q=x y", "http://host/a%20b?q=x y"},
      {"http://host/p#a b", "http://host/p#a b"},
      {"plain/path-1_2.txt", "plain/path-1_2.txt"},
      {"100%", "100%"},
  };
  // A percent sign stays as it is, as the last row shows, so sequences that are already escaped
  // are not escaped twice.
  for (const auto& c : cases) EXPECT_EQ(UrlEscapeText(c.text), c.expected) << c.text.toStdString();

  // A result that would not fit into 2083 characters: the text unchanged.
  const QString fits = QString(2082, QLatin1Char('a'));
  EXPECT_EQ(UrlEscapeText(fits), fits);
  // Each blank becomes three characters, 700 * 3 = 2100. The text comes back with its blanks,
  // neither cut short nor partly escaped.
  const QString spaces = QString(700, QLatin1Char(' '));  // 2100 escaped
  EXPECT_EQ(UrlEscapeText(spaces), spaces);
}

// ---- PtrVector

struct Tracked {
  explicit Tracked(std::vector<int>* deleted, int id) : deleted_(deleted), id_(id) {}
  // Logs the id into a list owned by the test, which must outlive the object. Being virtual, it
  // lets a delete through a base pointer reach the derived destructor first.
  virtual ~Tracked() { deleted_->push_back(id_); }
  std::vector<int>* deleted_;
  int id_;
};

// Its flag is set just when the derived destructor runs; a delete that stopped at the base would
// log the id but leave the flag false.
struct DerivedTracked : Tracked {
  DerivedTracked(std::vector<int>* deleted, int id, bool* derivedGone)
      : Tracked(deleted, id), derivedGone_(derivedGone) {}
  ~DerivedTracked() override { *derivedGone_ = true; }
  bool* derivedGone_;
};

TEST(PtrVectorTest, AnOwningVectorDeletesItsElementsThroughTheVirtualDestructor) {
  std::vector<int> deleted;
  bool derivedGone = false;
  {
    // Lives in an inner scope so that its destructor has run before the log is read.
    PtrVector<Tracked> items;
    items.Add(new Tracked(&deleted, 1));
    items.Add(nullptr);  // empty elements are skipped
    items.Add(new DerivedTracked(&deleted, 2, &derivedGone));
  }
  EXPECT_EQ(deleted, (std::vector<int>{1, 2}));
  EXPECT_TRUE(derivedGone);
}

TEST(PtrVectorTest, DeleteAllEmptiesTheVectorAndKeepsItsCapacity) {
  std::vector<int> deleted;
  PtrVector<Tracked> items;
  for (int i = 0; i < 5; ++i) items.Add(new Tracked(&deleted, i));
  const size_t capacity = items.capacity();
  items.DeleteAll();
  EXPECT_EQ(deleted.size(), 5u);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(items.capacity(), capacity);
}

TEST(PtrVectorTest, AVectorThatDoesNotOwnLeavesItsElementsAlive) {
  // Declared before the objects that write to it, so it is destroyed after them.
  std::vector<int> deleted;
  Tracked a(&deleted, 1);
  Tracked b(&deleted, 2);
  {
    // The argument false means the vector does not own its elements. They are locals here, so a
    // delete on them would be undefined behaviour.
    PtrVector<Tracked> view(false);
    view.Add(&a);
    view.Add(&b);
    EXPECT_EQ(view.IndexOf(&b), 1);
    EXPECT_EQ(view.RemoveAt(0), &a);
  }
  EXPECT_TRUE(deleted.empty());
}

TEST(PtrVectorTest, MovingHandsTheElementsOverOnce) {
  std::vector<int> deleted;
  {
    PtrVector<Tracked> first;
    first.Add(new Tracked(&deleted, 7));
    // Both vectors end with this scope. If the source still held the pointer after the move, the
    // object would be deleted twice and 7 logged twice.
    PtrVector<Tracked> second(std::move(first));
    EXPECT_EQ(second.size(), 1u);
  }
  EXPECT_EQ(deleted, (std::vector<int>{7}));
}

// ---- KeyValueTable

class KeyValueTableTest : public testing::Test {
 protected:
  // A test may install a file manager that is a local of its body. Resetting the global pointer
  // here, even after a failed ASSERT, keeps the next test from reaching a destroyed object.
  void TearDown() override { SetSuperFileMgr(nullptr); }

  // Writes data\effect\<name> (8-bit text) and loads it.
  bool LoadText(const QByteArray& text, const QString& name = "test.txt") {
    // The program folder must end with a separator, as the relative path is appended directly.
    WriteFile(app.programFolder + "data/effect/" + name, text);
    return table.Load("data\\effect\\" + name);
  }

  QString Value(const char* key) const {
    const KeyValueTable::Entry* entry = table.Find(QLatin1String(key));
    // The marker tells a missing key from a key whose value is empty.
    return entry ? entry->value : QStringLiteral("<none>");
  }

  FakeApp app;
  KeyValueTable table;
};

TEST_F(KeyValueTableTest, ReadsKeyValueLinesWithCommentsAndLeadingBlanks) {
  ASSERT_TRUE(LoadText("Type=Fire\r\n"
                       "type=Light\r\n"
                       "// a comment=not a key\r\n"
                       "   // an indented comment\r\n"
                       "\r\n"
                       " Speed=2\r\n"
                       "\tTabbed=1\r\n"
                       "Name = big = bright \r\n"
                       "Empty=\r\n"));
  // Duplicates stay; the first wins; keys are found ignoring case.
  ASSERT_EQ(table.Entries().size(), 6u);
  EXPECT_EQ(Value("TYPE"), "Fire");
  EXPECT_EQ(Value("Speed"), "2");
  // Index 2 because both type lines were kept before it. The leading blank is gone from the key.
  EXPECT_EQ(table.Entries()[2].key, "Speed");
  // Tabs are not blanks; nothing is trimmed; the first '=' splits.
  EXPECT_EQ(Value("\tTabbed"), "1");
  EXPECT_EQ(Value("Name "), " big = bright ");
  EXPECT_EQ(Value("Empty"), "");
  EXPECT_EQ(Value("Tabbed"), "<none>");
}

TEST_F(KeyValueTableTest, ALineWithoutEqualsEndsTheLoadAndKeepsWhatWasRead) {
  const struct {
    QByteArray text;
    int entries;
  } cases[] = {
      {"A=1\r\n   \r\nB=2\r\n", 1},  // a line of blanks only
      {"A=1\r\nB=2\r\nbroken line\r\nC=3\r\n", 2},
      {"broken\r\n", 0},
  };
  // Load returns false, yet the entries read so far stay usable. A line of blanks counts as
  // broken, unlike the fully empty line accepted in the test above, and C=3 after the broken line
  // is not reached.
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadText(c.text)) << c.text.constData();
    EXPECT_EQ(static_cast<int>(table.Entries().size()), c.entries) << c.text.constData();
  }
}

TEST_F(KeyValueTableTest, ReadsUtf16WithMarkAndLongLinesInPieces) {
  const QString text = QStringLiteral("Title=Caf\u00e9\r\nLong=") +
                       QString(5000, QLatin1Char('x')) + QStringLiteral("\r\n");
  WriteFile(app.programFolder + "data/effect/wide.txt",
            platform::EncodeText(text, platform::TextEncoding::kUtf16LeBom));
  // The rest of the long line (after 4095 characters) has no '=': it ends
  // the load.
  EXPECT_FALSE(table.Load("data\\effect\\wide.txt"));
  EXPECT_EQ(Value("Title"), QStringLiteral("Caf\u00e9"));
  // The first piece holds 4095 characters, 5 of them "Long=", which leaves 4090 for the value. The
  // other 910 form a piece without '='.
  EXPECT_EQ(Value("Long").size(), 4095 - 5);
}

TEST_F(KeyValueTableTest, LoadEmptiesTheTableAndFailsForAMissingFile) {
  ASSERT_TRUE(LoadText("A=1\r\n"));
  ASSERT_TRUE(LoadText("B=2\r\n"));
  EXPECT_EQ(table.Entries().size(), 1u);
  EXPECT_FALSE(table.Load("data\\effect\\missing.txt"));
  // A failed open also drops the entry from the load before it.
  EXPECT_TRUE(table.Entries().empty());
}

TEST_F(KeyValueTableTest, ReadsThroughTheFileManagerIncludingDataPacks) {
  DataPackWriter writer;
  // No loose file of this name is written, so a successful load proves that the text came out of
  // the pack.
  ASSERT_TRUE(writer.AddFile("data\\effect\\packed.txt", "Type=Smoke\r\n", 1));
  WriteFile(app.programFolder + "data/effects.dat", writer.ToBytes());
  SuperFileMgr files;
  SetSuperFileMgr(&files);
  ASSERT_TRUE(table.Load("data\\effect\\packed.txt"));
  EXPECT_EQ(Value("type"), "Smoke");
}

TEST_F(KeyValueTableTest, TypedGetters) {
  ASSERT_TRUE(LoadText("Size=2.5\r\n"
                       "Turn=90\r\n"
                       "Count=12abc\r\n"
                       "Big=99999999999\r\n"
                       "On=1\r\n"
                       "Off=0\r\n"
                       "Neg=-3\r\n"
                       "Word=fire\r\n"
                       "P2=1.5,-2\r\n"
                       "P3=1,2\r\n"
                       "P3b=1 ,2,3\r\n"
                       "P3d=1, 2,3\r\n"
                       "P3c=x\r\n"));
  float f = 0;
  EXPECT_TRUE(table.GetFloat("size", f, 7));
  EXPECT_FLOAT_EQ(f, 2.5f);
  // The key exists, so the result is true and the default 7 is not used, even though the value
  // holds no number.
  EXPECT_TRUE(table.GetFloat("Word", f, 7));  // no number: 0
  EXPECT_FLOAT_EQ(f, 0.0f);
  EXPECT_FALSE(table.GetFloat("Missing", f, 7));
  EXPECT_FLOAT_EQ(f, 7.0f);
  // The file holds degrees and the caller gets radians: 90 becomes about 1.5708.
  EXPECT_TRUE(table.GetAngle("Turn", f, 0));
  EXPECT_FLOAT_EQ(f, 90 * 0.017453292f);

  int n = 0;
  // Reading stops at the first character that is not a digit, so "12abc" gives 12. A value too
  // large for an int, as in the next check, is held at the int maximum.
  EXPECT_TRUE(table.GetInt("Count", n, 5));
  EXPECT_EQ(n, 12);
  EXPECT_TRUE(table.GetInt("Big", n, 5));
  EXPECT_EQ(n, 2147483647);
  EXPECT_FALSE(table.GetInt("Missing", n, 5));
  EXPECT_EQ(n, 5);

  const struct {
    const char* key;
    bool found;
    bool value;
  } bools[] = {{"On", true, true}, {"Off", true, false}, {"Neg", true, false},
               {"Missing", false, true}};
  for (const auto& c : bools) {
    // Starts as the opposite of the expected value, so a getter that writes nothing fails. The -3
    // row gives false, so the rule is not simply "non-zero".
    bool b = !c.value;
    EXPECT_EQ(table.GetBool(QLatin1String(c.key), b, true), c.found) << c.key;
    EXPECT_EQ(b, c.value) << c.key;
  }

  Point2 p2(9, 9);
  EXPECT_TRUE(table.GetPoint2("P2", p2, Point2()));
  EXPECT_EQ(p2, Point2(1.5f, -2.0f));

  // Components that cannot be read keep their value; the default is only
  // for a missing key.
  const struct {
    const char* key;
    Point3 expected;
  } points[] = {{"P3", {1, 2, 9}}, {"P3b", {1, 9, 9}}, {"P3c", {9, 9, 9}},
                 {"P3d", {1, 2, 3}}};
  for (const auto& c : points) {
    // The nines show which components were written. "1,2" leaves z at 9; in "1 ,2,3" the blank
    // before the comma ends the reading after x; in "1, 2,3" the blank after the comma does no
    // harm.
    Point3 p(9, 9, 9);
    EXPECT_TRUE(table.GetPoint3(QLatin1String(c.key), p, Point3(4, 4, 4)));
    EXPECT_EQ(p, c.expected) << c.key;
  }
  Point3 p(9, 9, 9);
  EXPECT_FALSE(table.GetPoint3("Missing", p, Point3(4, 5, 6)));
  EXPECT_EQ(p, Point3(4, 5, 6));

  QString text;
  EXPECT_TRUE(table.Lookup("word", text, "dflt"));
  EXPECT_EQ(text, "fire");
  // The earlier "fire" in the text is overwritten by the default when the key is missing.
  EXPECT_FALSE(table.Lookup("Missing", text, "dflt"));
  EXPECT_EQ(text, "dflt");
}

}  // namespace
