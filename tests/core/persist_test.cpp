/*
 * Checks the line-based key=value text format that PersistStream writes and reads, and the float
 * formatting and parsing it comes with. Write tests send calls into a DynMemStream and compare the
 * resulting lines; read tests prepare lines in memory, wrap them in a PersistStream and look at
 * both the return value and the output variable. Reading is sequential: a successful read moves on
 * to the next line, while a failed one stores the default and stays put, so the order of calls in
 * a test is part of what it checks. Other tests cover byte blocks, version tags, stored paths with
 * their embedding map, over-long lines and damaged input. The number tests at the end compare
 * against printf and strtof.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/persistnum.h"
#include "geometry/matrix4.h"
#include "geometry/point.h"
#include "support/fakeapp.h"

namespace {

// The lines of a growable stream written through a PersistStream.
QStringList LinesOf(const DynMemStream& stream) {
  // The stream holds UTF-16, so its byte count is halved to get the number of QChars.
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  // Each written line ends in CR LF, so the split leaves one empty piece after the last line. Just
  // that one is dropped; an empty line that was really written still shows up in the comparison.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// A stream for reading holding the lines (UTF-16, as a design in memory).
class Lines {
 public:
  // Writing leaves the position behind the last line, so without the rewind the first read would
  // already be at the end of the stream.
  explicit Lines(const QStringList& lines) {
    for (const QString& line : lines) stream_.WriteLine(line);
    stream_.Rewind();
  }
  // The pointer stays owned by this object, which therefore has to outlive the PersistStream built
  // on it.
  DataStream* stream() { return &stream_; }

 private:
  DynMemStream stream_;
};

QString Repeat(char c, int n) { return QString(n, QLatin1Char(c)); }

// Each test gets its own FakeApp, so folders and recorded fatal errors do not carry over from one
// test to the next.
class PersistTest : public ::testing::Test {
 protected:
  FakeApp app_;
};

}  // namespace

// --- Writing: the exact key forms.

TEST_F(PersistTest, EveryValueKindIsWrittenInItsExactForm) {
  // A new matrix is the identity. Changing elements 12 and 14 shows in the expected text that the
  // sixteen values are written in index order.
  Matrix4 matrix;
  matrix.m[12] = 10.25f;
  matrix.m[14] = -3.0f;
  struct Case {
    std::function<void(PersistStream&)> write;
    QString line;
  };
  // Floats are written with six decimals: -0.0000001 rounds to zero but keeps its sign, and
  // 0.0078125, an exact tie, goes to the even digit, 0.007812. WriteBool looks at the low byte, so
  // 0x101 gives 1 and 0x100 gives 0. WriteString ends at the first CR or LF, whereas WriteText
  // keeps the line break by storing it as a backspace character, which is the \b in the expected
  // text. A version argument becomes a tag in front of the key, as in #302#.
  const std::vector<Case> cases = {
      {[](PersistStream& p) { p.WriteFloat("Height", 1.5f); }, "Height=1.500000"},
      {[](PersistStream& p) { p.WriteFloat("Tiny", -0.0000001f); }, "Tiny=-0.000000"},
      {[](PersistStream& p) { p.WriteFloat("Tie", 0.0078125f); }, "Tie=0.007812"},
      {[](PersistStream& p) { p.WriteInt("Count", -42); }, "Count=-42"},
      {[](PersistStream& p) { p.WriteUInt("Magic", 4000000000u); }, "Magic=4000000000"},
      {[](PersistStream& p) { p.WriteBool("Visible", true); }, "Visible=1"},
      {[](PersistStream& p) { p.WriteBool("Low", 0x101); }, "Low=1"},
      {[](PersistStream& p) { p.WriteBool("LowZero", 0x100); }, "LowZero=0"},
      {[](PersistStream& p) { p.WriteIntPair("Size", 3, -4); }, "Size=3,-4"},
      {[](PersistStream& p) { p.WritePoint2("Pos", Point2(1.5f, -2.25f)); },
       "Pos=1.500000,-2.250000"},
      {[](PersistStream& p) { p.WritePoint3("Pos3", Point3(1, 2, 3)); },
       "Pos3=1.000000,2.000000,3.000000"},
      {[&](PersistStream& p) { p.WriteMatrix("Matrix", matrix); },
       "Matrix=1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
       "0.000000,0.000000,1.000000,0.000000,10.250000,0.000000,-3.000000,1.000000"},
      {[](PersistStream& p) { p.WriteString("Name", u"a\r\nb"); }, "Name=a"},
      {[](PersistStream& p) { p.WriteString("Name", u"a\nb\rc"); }, "Name=a"},
      {[](PersistStream& p) { p.WriteText("Note", u"a\nb"); }, QStringLiteral("Note=a\bb")},
      {[](PersistStream& p) { p.WriteRaw("Raw", u" as is "); }, "Raw= as is "},
      {[](PersistStream& p) { p.WritePath("Texture", QString()); }, "Texture="},
      {[](PersistStream& p) { p.WriteFileVersion(209); }, "FileVersion=209"},
      {[](PersistStream& p) { p.WriteInt("Height", 5, 302); }, "#302#Height=5"},
      {[](PersistStream& p) { p.WriteString(QStringLiteral("Gr\u00FC\u00DFe"), u"\u00E9"); },
       QStringLiteral("Gr\u00FC\u00DFe=\u00E9")},
  };
  for (const Case& c : cases) {
    // A fresh stream for each case lets the comparison also prove that one call writes exactly one
    // line.
    DynMemStream stream;
    PersistStream p(&stream, false, false);
    c.write(p);
    EXPECT_EQ(LinesOf(stream), QStringList{c.line});
  }
}

// The program folder is stripped from a path, the user's folder becomes the prefix "Custom Data",
// and slashes turn into backslashes. A path that is already relative stays as it is, including its
// "|2" suffix.
TEST_F(PersistTest, PathsAreWrittenInTheirStoredForm) {
  DynMemStream stream;
  PersistStream p(&stream, false, false);
  p.WritePath("A", app_.programFolder + QStringLiteral("data/ui/CtrlPoint.tga"));
  p.WritePath("B", app_.CustomDataFolder() + QStringLiteral("textures/rock.jpg"));
  p.WritePath("C", QStringLiteral("data\\plant\\oak.qvm|2"));
  EXPECT_EQ(LinesOf(stream),
            (QStringList{"A=data\\ui\\CtrlPoint.tga", "B=Custom Data\\textures\\rock.jpg",
                         "C=data\\plant\\oak.qvm|2"}));
}

// --- Round trips.

TEST_F(PersistTest, EveryValueKindRoundTripsThroughAUtf16FileWithItsMark) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/design.hzp");
  std::vector<uint8_t> blob(700);
  // 7 is odd, so the products modulo 256 run through all byte values before repeating, for example
  // 37 * 7 = 259 gives 3. With 700 bytes the block spans several data lines.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7);
  Matrix4 matrix = Matrix4::RotationY(0.5f);
  matrix.m[13] = 1234.5f;
  const QString text = QStringLiteral("first line\nsecond \u65E5");
  {
    // The inner scope ends the writing stream before the same path is opened again for the raw
    // check and for reading.
    FileStream file;
    ASSERT_TRUE(file.Open(path, kOpenWrite, kTextUtf16));
    PersistStream p(&file, false, false);
    p.WriteFileVersion(209);
    p.WriteFloat("F", -123.456f);
    p.WriteInt("I", std::numeric_limits<int32_t>::min());
    p.WriteUInt("U", 0xFFFFFFFFu);
    p.WriteBool("B", true);
    p.WriteIntPair("Pair", 7, -8);
    p.WritePoint2("P2", Point2(0.25f, 1e6f));
    p.WritePoint3("P3", Point3(-1.0f, 0.000001f, 65536.5f));
    p.WriteMatrix("M", matrix);
    p.WriteString("S", QStringLiteral("caf\u00E9 = \u20AC"));
    p.WriteText("T", text);
    p.WritePath("Path", QStringLiteral("data\\ui\\x.tga"));
    p.WriteBlob(blob.data(), static_cast<uint32_t>(blob.size()));
    p.WriteInt("Tagged", 9, 200);
  }
  QFile raw(path);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // FF FE is the little-endian UTF-16 byte order mark. The stream puts it there on opening; no
  // persist call writes it.
  EXPECT_TRUE(raw.read(2) == QByteArray("\xFF\xFE", 2));

  FileStream file;
  ASSERT_TRUE(file.Open(path, kOpenRead, kTextUtf16));
  PersistStream p(&file, true, false);
  // The reads below follow the order of the writes, since a key is accepted just when it is on the
  // next line.
  EXPECT_EQ(p.ReadFileVersion(), 209u);
  float f = 0;
  int32_t i = 0;
  uint32_t u = 0;
  bool b = false;
  int32_t first = 0, second = 0;
  Point2 p2;
  Point3 p3;
  Matrix4 m;
  QString s, t, path2;
  std::vector<uint8_t> readBlob;
  int32_t tagged = 0;
  EXPECT_TRUE(p.ReadFloat("F", f, 0));
  EXPECT_FLOAT_EQ(f, -123.456f);
  EXPECT_TRUE(p.ReadInt("I", i, 0));
  EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
  EXPECT_TRUE(p.ReadUInt("U", u, 0));
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_TRUE(p.ReadBool("B", b, false));
  EXPECT_TRUE(b);
  EXPECT_TRUE(p.ReadIntPair("Pair", first, second, 0, 0));
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, -8);
  EXPECT_TRUE(p.ReadPoint2("P2", p2, Point2()));
  EXPECT_EQ(p2.x, 0.25f);
  EXPECT_EQ(p2.y, 1e6f);
  EXPECT_TRUE(p.ReadPoint3("P3", p3, Point3()));
  EXPECT_EQ(p3.x, -1.0f);
  // Six decimals are enough here: the value is written as 0.000001 and parses back to the same
  // float, so exact equality holds.
  EXPECT_EQ(p3.y, 0.000001f);
  EXPECT_EQ(p3.z, 65536.5f);
  EXPECT_TRUE(p.ReadMatrix("M", m, Matrix4()));
  // Six decimals can move a value by up to half a millionth, so the sines and cosines of the
  // rotation come back close but not identical.
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(m.m[k], matrix.m[k], 5e-7f) << k;
  EXPECT_TRUE(p.ReadString("S", s, QString()));
  EXPECT_EQ(s, QStringLiteral("caf\u00E9 = \u20AC"));
  EXPECT_TRUE(p.ReadText("T", t, QString()));
  EXPECT_EQ(t, text);
  EXPECT_TRUE(p.ReadPath("Path", path2, QString()));
  EXPECT_EQ(path2, QStringLiteral("data\\ui\\x.tga"));
  EXPECT_EQ(p.ReadBlob(readBlob, 700), 700u);
  EXPECT_EQ(readBlob, blob);
  EXPECT_FALSE(p.ReadInt("Tagged", tagged, -1));  // tag 200 is hidden from version 0
  EXPECT_EQ(tagged, -1);
  EXPECT_TRUE(p.ReadInt("Tagged", tagged, -1, 200));
  EXPECT_EQ(tagged, 9);
}

TEST_F(PersistTest, LinesRoundTripInEveryTextMode) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/lines.txt");
  // The reader is opened in the mode the file was written in. The euro sign lies outside Latin-1,
  // so the 8-bit form has to carry more than one byte's worth of Latin-1 characters.
  for (int textMode : {kTextUtf16, kText8Bit, kTextBinary}) {
    {
      FileStream file;
      ASSERT_TRUE(file.Open(path, kOpenWrite, textMode));
      PersistStream p(&file, false, false);
      p.WriteString("Name", QStringLiteral("Stra\u00DFe \u20AC"));
      p.WriteFloat("Angle", 90.0f);
    }
    FileStream file;
    ASSERT_TRUE(file.Open(path, kOpenRead, textMode));
    PersistStream p(&file, true, false);
    QString name;
    float angle = 0;
    EXPECT_TRUE(p.ReadString("Name", name, QString())) << textMode;
    EXPECT_EQ(name, QStringLiteral("Stra\u00DFe \u20AC")) << textMode;
    EXPECT_TRUE(p.ReadFloat("Angle", angle, 0)) << textMode;
    EXPECT_EQ(angle, 90.0f);
  }
}

// --- Order-sensitive reading.

TEST_F(PersistTest, AKeyIsAcceptedOnlyWhenItIsTheNextLine) {
  Lines lines({"fileversion=209", "SizeX=1", "Width=3", "Empty=", "Last=x"});
  PersistStream p(lines.stream(), true, false);
  uint32_t version = 0;
  EXPECT_TRUE(p.ReadUInt("FileVersion", version, 0));  // keys ignore case
  EXPECT_EQ(version, 209u);

  // The starting values differ from the defaults, so the checks show that a failed read really
  // stores its default.
  int32_t size = 77;
  EXPECT_FALSE(p.ReadInt("Size", size, 5));  // "SizeX" is another key
  EXPECT_EQ(size, 5);
  int32_t width = 0;
  EXPECT_FALSE(p.ReadInt("Width", width, -1));  // not next: the default
  EXPECT_EQ(width, -1);
  int32_t sizeX = 0;
  EXPECT_TRUE(p.ReadInt("SizeX", sizeX, 0));  // the failed reads moved nothing
  EXPECT_EQ(sizeX, 1);
  EXPECT_TRUE(p.ReadInt("Width", width, 0));
  EXPECT_EQ(width, 3);

  // A key with nothing after the '=' counts as present: the read succeeds and gives an empty
  // string, not the default.
  QString empty = QStringLiteral("old");
  EXPECT_TRUE(p.ReadString("Empty", empty, QStringLiteral("default")));
  EXPECT_EQ(empty, QString());
  // The same line read as a number: 0.
  Lines again({"Empty="});
  PersistStream q(again.stream(), true, false);
  float number = 5;
  EXPECT_TRUE(q.ReadFloat("Empty", number, 1));
  EXPECT_EQ(number, 0.0f);

  QString last;
  EXPECT_TRUE(p.ReadString("Last", last, QString()));
  // After the last line every read gives its default.
  float f = 0;
  bool b = true;
  Point3 point(1, 2, 3);
  EXPECT_FALSE(p.ReadFloat("Last", f, 2.5f));
  EXPECT_EQ(f, 2.5f);
  EXPECT_FALSE(p.ReadBool("Last", b, false));
  EXPECT_FALSE(b);
  EXPECT_FALSE(p.ReadPoint3("Last", point, Point3(4, 5, 6)));
  EXPECT_EQ(point.z, 6.0f);
  // ReadRaw takes no default, which is why a failed call can leave the caller's buffer alone,
  // unlike the typed reads above.
  char16_t buffer[8] = {u'k', 0};
  EXPECT_FALSE(p.ReadRaw("Last", buffer, 8));
  EXPECT_EQ(buffer[0], u'k');  // left as it was
}

TEST_F(PersistTest, TaggedLinesAreSeenOnlyFromTheirVersionOn) {
  struct Case {
    uint32_t version;
    bool seesHeight;
  };
  // A tagged line is visible when its tag is not greater than the version passed, so 301 and 302
  // stand on either side of the edge for tag 302.
  for (const Case& c : std::vector<Case>{{0, false}, {301, false}, {302, true}, {999, true}}) {
    Lines lines({"#302#Height=5", "Width=3"});
    PersistStream p(lines.stream(), true, false);
    int32_t height = -1;
    EXPECT_EQ(p.ReadInt("Height", height, -1, c.version), c.seesHeight) << c.version;
    EXPECT_EQ(height, c.seesHeight ? 5 : -1);
    int32_t width = 0;
    // Where Height was hidden, its line is still next, and this read has to pass over it to reach
    // Width. Where Height was read, Width is simply the next line.
    EXPECT_TRUE(p.ReadInt("Width", width, 0, c.version)) << c.version;
    EXPECT_EQ(width, 3);
  }
  // A failed read leaves the stream before the tagged line.
  Lines lines({"#302#Height=5", "Width=3"});
  PersistStream p(lines.stream(), true, false);
  int32_t value = 0;
  // Without a version argument the read counts as version 0, which hides the line tagged 302.
  EXPECT_FALSE(p.ReadInt("Height", value, 0));
  EXPECT_TRUE(p.ReadInt("Height", value, 0, 302));
  EXPECT_EQ(value, 5);
}

TEST_F(PersistTest, OddTagsAreReadAsTheirNumber) {
  Lines lines({"#-1#A=1", "#abc#B=2", "#5C=3"});
  PersistStream p(lines.stream(), true, false);
  int32_t v = 0;
  // -1 compares as the largest tag.
  EXPECT_FALSE(p.ReadInt("A", v, 0, 0xFFFFFFFEu));
  EXPECT_TRUE(p.ReadInt("A", v, 0, 0xFFFFFFFFu));
  EXPECT_EQ(v, 1);
  // No number: tag 0.
  EXPECT_TRUE(p.ReadInt("B", v, 0));
  EXPECT_EQ(v, 2);
  // A tag without its second '#' holds no key.
  EXPECT_FALSE(p.ReadInt("C", v, 0, 10));
  EXPECT_FALSE(p.ReadInt("5C", v, 0, 10));
}

TEST_F(PersistTest, PartialValuesFillOnlyTheLeadingElements) {
  Lines lines({"P=1.5,2.5", "M=2,3", "Pair=4", "Q=x,1", "Spaces= 7, 8", "Gap=1 ,2"});
  PersistStream p(lines.stream(), true, false);
  // The nines tell an untouched element from a defaulted one. Once the key is found the default
  // plays no part: "1.5,2.5" sets x and y, and z keeps 9 instead of becoming 0. Callers that need
  // known values in short lines have to set them beforehand.
  Point3 point(9, 9, 9);
  EXPECT_TRUE(p.ReadPoint3("P", point, Point3()));
  EXPECT_EQ(point.x, 1.5f);
  EXPECT_EQ(point.y, 2.5f);
  EXPECT_EQ(point.z, 9.0f);
  Matrix4 m;
  EXPECT_TRUE(p.ReadMatrix("M", m, Matrix4()));
  EXPECT_EQ(m.m[0], 2.0f);
  EXPECT_EQ(m.m[1], 3.0f);
  // Two values were read, so the rest of the matrix is still the identity it was created with.
  EXPECT_EQ(m.m[5], 1.0f);
  int32_t a = 5, b = 6;
  EXPECT_TRUE(p.ReadIntPair("Pair", a, b, 0, 0));
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 6);
  Point2 q(3, 4);
  EXPECT_TRUE(p.ReadPoint2("Q", q, Point2()));
  EXPECT_EQ(q.x, 3.0f);  // nothing parsed
  // Blanks in front of a number are skipped, as scanf does.
  EXPECT_TRUE(p.ReadIntPair("Spaces", a, b, 0, 0));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
  EXPECT_TRUE(p.ReadIntPair("Gap", a, b, 0, 0));  // the comma must follow directly
  EXPECT_EQ(a, 1);
  // "1 ,2" stops at the blank after the 1, so b still holds the 8 from the read before.
  EXPECT_EQ(b, 8);
}

TEST_F(PersistTest, NumbersReadAsTheCLibraryReadsThem) {
  struct Case {
    const char* text;
    int32_t asInt;
    uint32_t asUInt;
    bool asBool;
  };
  // Out-of-range numbers are clamped to the type: 3000000000 becomes the largest int32 but fits a
  // uint32. Negative text read as unsigned wraps, so -3000000000 gives 4294967296 - 3000000000 =
  // 1294967296. A bool is true for values above zero, which makes -7 false. Text without a number
  // reads as 0, and trailing characters are ignored, as in "+3x".
  const std::vector<Case> cases = {
      {"12", 12, 12, true},
      {" -7", -7, 0xFFFFFFF9u, false},
      {"+3x", 3, 3, true},
      {"abc", 0, 0, false},
      {"", 0, 0, false},
      {"3000000000", std::numeric_limits<int32_t>::max(), 3000000000u, true},
      {"-3000000000", std::numeric_limits<int32_t>::min(), 1294967296u, false},
      {"99999999999999999999", std::numeric_limits<int32_t>::max(), 0xFFFFFFFFu, true},
  };
  for (const Case& c : cases) {
    Lines lines({QStringLiteral("N=") + QString::fromLatin1(c.text)});
    PersistStream p(lines.stream(), true, false);
    int32_t i = 1;
    p.ReadInt("N", i, 1);
    // The read above consumed the line, so the stream goes back to the start to parse the same
    // text as another type.
    lines.stream()->Seek(0);
    uint32_t u = 1;
    p.ReadUInt("N", u, 1);
    lines.stream()->Seek(0);
    // Both the starting value and the default are the opposite of the expected result, so a read
    // that failed to find the key could not pass.
    bool b = !c.asBool;
    p.ReadBool("N", b, !c.asBool);
    EXPECT_EQ(i, c.asInt) << c.text;
    EXPECT_EQ(u, c.asUInt) << c.text;
    EXPECT_EQ(b, c.asBool) << c.text;
  }
}

// --- Skipping and the file version.

TEST_F(PersistTest, SkipToKeyStopsAtTheStartOfTheLine) {
  Lines lines({"[Scene]=1", "#5#Target=0", "Other=2", "target=7", "Tail=1"});
  PersistStream p(lines.stream(), true, false);
  // The search ignores case, so it passes "#5#Target=0" and halts in front of "target=7", leaving
  // that line for the read that follows.
  EXPECT_TRUE(p.SkipToKey("Target"));  // tagged lines are not recognised
  int32_t v = 0;
  EXPECT_TRUE(p.ReadInt("Target", v, 0));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(p.SkipToKey("Missing"));
  // A search that finds nothing consumes the rest of the stream, so the caller has to seek back
  // before reading on.
  EXPECT_EQ(lines.stream()->Tell(), lines.stream()->GetSize());

  Lines noVersion({"A=1"});
  PersistStream q(noVersion.stream(), true, false);
  // The first line is not a file version, and the result is 0 instead of an error.
  EXPECT_EQ(q.ReadFileVersion(), 0u);
  EXPECT_EQ(q.FileVersion(), 0u);
}

// --- Byte blocks.

TEST_F(PersistTest, BlocksAreWrittenInRunsOf256Bytes) {
  std::vector<uint8_t> bytes(600);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  DynMemStream stream;
  {
    PersistStream p(&stream, false, false);
    p.WriteBlob(bytes.data(), 600);
  }
  QStringList lines = LinesOf(stream);
  // One line for the size and three for the data, since 600 = 256 + 256 + 88.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("NumBytes=600"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Data0=000102")));
  // Six characters for "Data0=" and two hexadecimal digits for each of the 256 bytes.
  EXPECT_EQ(lines[1].size(), 6 + 512);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Data1=000102")));
  EXPECT_EQ(lines[2].size(), 6 + 512);
  EXPECT_EQ(lines[3].size(), 6 + 176);
  // The last byte is 599 modulo 256 = 87, which is 57 in hexadecimal.
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral("555657")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("FAFBFCFDFEFF")));  // upper case

  // The caller can demand a size: the true one and kAnyBlobSize both give the block, while 599
  // against the stored 600 gives size 0 and an empty vector.
  for (int64_t expected : {int64_t(600), PersistStream::kAnyBlobSize, int64_t(599)}) {
    stream.Rewind();
    PersistStream p(&stream, true, false);
    std::vector<uint8_t> read;
    uint32_t size = p.ReadBlob(read, expected);
    if (expected == 599) {
      EXPECT_EQ(size, 0u);
      EXPECT_TRUE(read.empty());
    } else {
      EXPECT_EQ(size, 600u);
      EXPECT_EQ(read, bytes);
    }
  }
}

TEST_F(PersistTest, DamagedBlocksGiveNothing) {
  struct Case {
    QStringList lines;
    uint32_t size;
  };
  // 512 digits make one full run of 256 bytes, so a block of 300 still lacks 44 bytes when its
  // second data line is absent.
  const QString full = Repeat('A', 512);
  // Data lines are taken in the order Data0, Data1 and so on until the block is full. A line that
  // yields no byte, such as the single digit "A", does not end the block: the two bytes of ABCD in
  // Data1 still complete it.
  const std::vector<Case> cases = {
      {{"NumBytes=4000000000", "Data0=00"}, 0},       // more than the stream holds
      {{"NumBytes=-1", "Data0=00"}, 0},               // the same, written with %d
      {{"NumBytes=0"}, 0},
      {{"Data0=00"}, 0},                              // no size
      {{"NumBytes=300", "Data0=" + full}, 0},         // a data line missing
      {{"NumBytes=3", "Data1=AABBCC"}, 0},            // out of order
      {{"NumBytes=2", "Data0=A", "Data1=ABCD"}, 2},   // a short line, then the rest
      {{"NumBytes=2", "Data0=zz", "Data1=0102"}, 2},  // not hexadecimal: nothing from it
      {{"NumBytes=2", "Data0=0102030405"}, 2},        // never more than the block lacks
  };
  for (const Case& c : cases) {
    Lines lines(c.lines);
    PersistStream p(lines.stream(), true, false);
    // The vector starts with three bytes, so a refused block has to empty it and not merely return
    // 0.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(p.ReadBlob(out), c.size) << c.lines.join(QLatin1Char('|')).left(60).toStdString();
    EXPECT_EQ(out.size(), c.size);
  }
}

// --- The fatal path for over-long lines.

TEST_F(PersistTest, ALineTooLongToWriteTakesTheFatalPath) {
  DynMemStream stream;
  PersistStream p(&stream, false, false);
  const QString key = QStringLiteral("Key");
  // The limit counts key and value together: 3 + 32760 = 32763 characters are accepted, with the
  // '=' not included.
  p.WriteRaw(key, Repeat('v', 32763 - 3));  // key and value of 32,763: written
  EXPECT_TRUE(app_.fatalErrors.isEmpty());
  EXPECT_EQ(LinesOf(stream).size(), 1);
  // FakeApp records the fatal error and returns, which lets the test go on and see that the line
  // was left out.
  p.WriteRaw(key, Repeat('v', 32764 - 3), 303);  // 32,764: the fatal path
  ASSERT_EQ(app_.fatalErrors.size(), 1);
  EXPECT_EQ(app_.fatalErrors[0], QStringLiteral("Persist string exceeds max length: name='Key'"));
  EXPECT_EQ(LinesOf(stream).size(), 1);  // nothing more written

  // The longest lines, tagged too, read back whole.
  p.WriteRaw(key, Repeat('w', 32763 - 3), 4000000000u);
  stream.Rewind();
  PersistStream r(&stream, true, false);
  QString value;
  EXPECT_TRUE(r.ReadString("Key", value, QString()));
  EXPECT_EQ(value.size(), 32760);
  EXPECT_TRUE(r.ReadString("Key", value, QString(), 4000000000u));
  EXPECT_EQ(value, Repeat('w', 32760));
}

TEST_F(PersistTest, StringsAreCutBeforeWriting) {
  DynMemStream stream;
  PersistStream p(&stream, false, false);
  // Unlike WriteRaw, these two shorten the value to kMaxStringLength, so 40000 characters do not
  // end in the fatal path. The 2 in the sizes below is the key and the '='.
  p.WriteString("S", Repeat('s', 40000));
  p.WriteText("T", Repeat('t', 40000));
  QStringList lines = LinesOf(stream);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), 2 + PersistStream::kMaxStringLength);
  EXPECT_EQ(lines[1].size(), 2 + PersistStream::kMaxStringLength);
}

// --- Paths.

TEST_F(PersistTest, OldEditionPathsBecomeRelativeInOldFilesOnly) {
  const QString old = QStringLiteral("C:\\Users\\me\\Documents\\HORTANE PRO\\Custom Data\\tex\\a.jpg");
  struct Case {
    const char* version;
    QString expected;
  };
  // Versions up to 206 have the part before "Custom Data" removed, and from 207 on the absolute
  // path is kept. A stream whose version was not read also keeps it, although its version number
  // is 0, so 0 does not count as old.
  const std::vector<Case> cases = {
      {"206", QStringLiteral("Custom Data\\tex\\a.jpg")},
      {"100", QStringLiteral("Custom Data\\tex\\a.jpg")},
      {"207", old},
      {"209", old},
      {nullptr, old},  // no file version read
  };
  for (const Case& c : cases) {
    QStringList text;
    if (c.version) text << QStringLiteral("FileVersion=") + QLatin1String(c.version);
    text << QStringLiteral("Path=") + old;
    Lines lines(text);
    PersistStream p(lines.stream(), true, false);
    // The version has to be read before the path, because ReadPath decides by it.
    if (c.version) p.ReadFileVersion();
    QString path;
    EXPECT_TRUE(p.ReadPath("Path", path, QString()));
    EXPECT_EQ(path, c.expected) << (c.version ? c.version : "none");
  }
}

TEST_F(PersistTest, ASceneCustomDataPathSetsTheEmbedFlag) {
  Lines lines({"A=Custom Data\\textures\\a.jpg", "B=custom data\\SCENE\\custom123_1\\a.jpg"});
  PersistStream p(lines.stream(), true, false);
  QString path;
  p.ReadPath("A", path, QString());
  EXPECT_FALSE(p.IsEmbedding());
  p.ReadPath("B", path, QString());
  // Reading a path below Custom Data\scene turns embedding on, in any letter case, even though the
  // stream was created with the flag off. A later save can ask for it through IsEmbedding.
  EXPECT_TRUE(p.IsEmbedding());
}

TEST_F(PersistTest, ArchivedUserFilesMoveIntoTheScenesFolder) {
  DynMemStream stream;
  PersistStream p(&stream, false, true);
  // The save number is part of the folder and file names, so the expected texts are built from it
  // and not fixed.
  const QString save = p.SaveNumber();
  EXPECT_EQ(p.SceneCustomDataFileName(),
            QStringLiteral("Custom Data\\scene\\custom") + save + QStringLiteral(".dat"));

  // The "*2*10" suffix stays in the stored path but is not part of the file name entered in the
  // embedding map.
  EXPECT_EQ(p.MakeStoredPath(QStringLiteral("Custom Data\\textures\\rock.jpg*2*10")),
            QStringLiteral("Custom Data\\scene\\custom%1_1\\textures\\rock.jpg*2*10").arg(save));
  // A file of an earlier archive goes one level deeper.
  EXPECT_EQ(p.MakeStoredPath(QStringLiteral("Custom Data\\scene\\custom99_2\\textures\\b.png")),
            QStringLiteral("Custom Data\\scene\\custom%1_3\\textures\\b.png").arg(save));
  // Files outside the user's Custom Data folder keep their place.
  EXPECT_EQ(p.MakeStoredPath(QStringLiteral("data\\ui\\x.tga")), QStringLiteral("data\\ui\\x.tga"));

  // MakeStoredPath fills this map as a side effect, from the present file name to a pair of that
  // name and its place in the archive. The calls above therefore have to come first.
  const auto& files = p.EmbeddedFiles();
  const QString newFolder = QStringLiteral("Custom Data\\scene\\custom%1_1\\textures\\").arg(save);
  // A failed ASSERT leaves just this lambda, which is enough to keep the end iterator from being
  // dereferenced.
  auto expect = [&](const QString& from, const QString& to) {
    auto it = files.find(from);
    ASSERT_NE(it, files.end()) << from.toStdString();
    EXPECT_EQ(it->second.first, from);
    EXPECT_EQ(it->second.second, to);
  };
  expect(QStringLiteral("Custom Data\\textures\\rock.jpg"), newFolder + QStringLiteral("rock.jpg"));
  // The preview is kept in its own tree: the Preview folder stays in front, and the scene folder
  // is inserted after it.
  expect(QStringLiteral("Custom Data\\Preview\\textures\\preview_rock.bmp"),
         QStringLiteral("Custom Data\\Preview\\scene\\custom%1_1\\textures\\preview_rock.bmp")
             .arg(save));
  expect(QStringLiteral("Custom Data\\textures\\rock.inf"), newFolder + QStringLiteral("rock.inf"));
  // The image brings along its preview and its .inf file, which makes three entries for rock.jpg
  // and leaves three for the other calls.
  EXPECT_EQ(files.size(), 6u);

  // Without the embed flag the stored form is the relative path.
  PersistStream plain(&stream, false, false);
  EXPECT_EQ(plain.MakeStoredPath(QStringLiteral("Custom Data\\textures\\rock.jpg")),
            QStringLiteral("Custom Data\\textures\\rock.jpg"));
  EXPECT_TRUE(plain.EmbeddedFiles().empty());
}

// --- The loaded-control map.

TEST_F(PersistTest, LoadedControlsAreFoundByIndexAndSerial) {
  DynMemStream stream;
  PersistStream p(&stream, true, false);
  // These addresses point to no object. That works because the map stores and compares the
  // pointers and this test never follows them.
  auto* a = reinterpret_cast<Control*>(uintptr_t(0x10));
  auto* b = reinterpret_cast<Control*>(uintptr_t(0x20));
  p.RegisterLoadedControl(ControlRef(5, 1), a);
  p.RegisterLoadedControl(ControlRef(5, 2), b);
  p.RegisterLoadedControl(ControlRef(-1, 0xFFFFFFFFu), b);
  EXPECT_EQ(p.LookupLoadedControl(ControlRef(5, 1)), a);
  EXPECT_EQ(p.LookupLoadedControl(ControlRef(5, 2)), b);
  EXPECT_EQ(p.LookupLoadedControl(ControlRef(-1, 0xFFFFFFFFu)), b);
  // Index and serial both have to match: index 5 is known with serials 1 and 2, so serial 3 gives
  // null.
  EXPECT_EQ(p.LookupLoadedControl(ControlRef(5, 3)), nullptr);
  p.RegisterLoadedControl(ControlRef(5, 1), b);  // replaced
  EXPECT_EQ(p.LookupLoadedControl(ControlRef(5, 1)), b);
}

// --- Damaged input.

TEST_F(PersistTest, DamagedStreamsEndReadsSafely) {
  struct Case {
    QByteArray bytes;
    int textMode;
  };
  // This line is far longer than the 32,763 characters a writer accepts, so the reader meets a
  // length that its own format does not produce.
  QByteArray longLine = QByteArray("K=") + QByteArray(100000, 'x') + "\r\nA=1\r\n";
  QByteArray hashes = QByteArray(70000, '#');
  const std::vector<Case> cases = {
      {QByteArray("\xFF\xFE" "A\0=\0" "1", 7), kTextUtf16},  // truncated mid-line, odd byte
      {QByteArray("A=1\r\n\0\0\xFF\xFF", 9), kText8Bit},
      {longLine, kText8Bit},
      {hashes, kText8Bit},
      {QByteArray("#1#\r\n#2#\r\n#99999999999#A=1"), kText8Bit},
      {QByteArray(), kTextUtf16},
  };
  for (const Case& c : cases) {
    MemStream mem;
    mem.LoadBytes(c.bytes.constData(), static_cast<uint32_t>(c.bytes.size()), kOpenRead,
                  c.textMode);
    PersistStream p(&mem, true, false);
    // A walk over every line, as a reader skipping to a missing section.
    EXPECT_FALSE(p.SkipToKey("Missing"));
    mem.Seek(0);
    int32_t v = 0;
    QString s;
    std::vector<uint8_t> blob;
    // The values are not checked; the test passes when the calls return. Repeating them covers
    // reads at the same refused line as well as reads after the end of the stream.
    for (int k = 0; k < 10; ++k) {
      p.ReadInt("A", v, 0);
      p.ReadString("K", s, QString());
      p.ReadBlob(blob);
      p.ReadFileVersion();
    }
  }
}

// --- The number texts against the C library.

TEST(PersistNumbers, FloatsAreFormattedExactlyAsPrintf) {
  // The list covers signed zeros, ties at the sixth decimal, denormals, the largest floats,
  // infinities and NaN of both signs. 16777217 is 2^24 + 1, which a float cannot hold, so it is
  // tested as 16777216.
  std::vector<float> values = {0.0f,       -0.0f,      1.0f,        -1.0f,      0.5f,
                               0.0078125f, 0.0000005f, -0.0000005f, 1.0000005f, 123456.789f,
                               1e-7f,      1e-30f,     FLT_MIN,     FLT_TRUE_MIN, 8.8e12f,
                               8.8e12f * 2, 1e20f,     FLT_MAX,     -FLT_MAX,   16777217.0f,
                               0.1f,       0.2f,       0.3f,        2.5e-6f,    3.5e-6f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               -std::numeric_limits<float>::quiet_NaN()};
  // The fixed seed gives the same values on each run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    uint32_t bits = random();
    float f;
    // Copying random bits reaches all kinds of floats, including denormals, infinities and NaN,
    // which a random number in a range would hardly do.
    std::memcpy(&f, &bits, sizeof f);
    values.push_back(f);
  }
  // Values near the rounding edges of the sixth decimal.
  for (int i = 0; i < 100000; ++i) {
    // The integers run from -10000000 to 9999999, so the results lie between -5 and 5 in steps of
    // 0.0000005. Odd integers thus land next to a tie at the sixth decimal.
    float f = static_cast<float>(static_cast<int>(random() % 20000000) - 10000000) / 2e6f;
    values.push_back(f);
  }
  // The longest text is that of -FLT_MAX: a sign, 39 digits, the point and six decimals, 47
  // characters and the terminator.
  char expected[64];
  char actual[persistnum::kFloatTextMax];
  int mismatches = 0;
  for (float f : values) {
    int n = std::snprintf(expected, sizeof expected, "%.6f", static_cast<double>(f));
    if (n >= static_cast<int>(sizeof expected)) continue;  // not a float's text
    int m = persistnum::FormatFloat(f, actual);
    // The returned length delimits the text, so the comparison does not depend on a terminator in
    // the buffer.
    if (std::string(actual, static_cast<size_t>(m)) != std::string(expected)) {
      // The first nine mismatches are printed and the rest merely counted, which keeps a broken
      // formatter from flooding the output.
      if (++mismatches < 10) ADD_FAILURE() << expected << " vs " << std::string(actual, m);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PersistNumbers, FloatsAreParsedExactlyAsStrtof) {
  // 16777217 lies exactly between 16777216 and 16777218 and goes to the even neighbour, 16777216,
  // while 16777217.000001 has to go up. A parser that rounds twice, first to double and then to
  // float, can get such cases wrong.
  std::vector<std::string> texts = {"1.5",      "-0.000000", "+2.25",  "  3", ".5",    "1.",
                                    "1e3",      "1E-3",      "inf",    "-inf", "nan",   "1e39",
                                    "-1e39",    "1e-50",     "1e-40",  "x",    "-",     "+-1",
                                    "0x10",     "7,8",       "340282346638528859811704183484516925440.000000",
                                    // Halfway between two floats, and just beside.
                                    "16777217", "16777217.000000", "16777219.0", "-16777217",
                                    "16777217.000001", "16777216.999999", "0.000000000001",
                                    "1.00000005960464477539", "12345678901234567890.5"};
  std::mt19937 random(11);
  char text[64];
  for (int i = 0; i < 50000; ++i) {
    uint32_t bits = random();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // Nine significant digits identify a float uniquely, so the parsed result has to be the very
    // float the text came from.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    texts.emplace_back(text);
    // NaN fails this comparison too, so it gets just the first text.
    if (std::fabs(f) < 1e12f) {
      std::snprintf(text, sizeof text, "%.6f", static_cast<double>(f));
      texts.emplace_back(text);
    }
  }
  for (const std::string& t : texts) {
    // The texts are plain ASCII, so widening them character by character keeps the positions, and
    // the consumed counts can be compared directly.
    std::u16string wide(t.begin(), t.end());
    char* end = nullptr;
    // strtof follows the C locale setting of the process, so the comparison presumes a point as
    // decimal separator; "7,8" then stops after the 7.
    float expected = std::strtof(t.c_str(), &end);
    int consumed = -1;
    float actual = persistnum::ParseFloat(wide.data(), static_cast<int>(wide.size()), &consumed);
    if (t.rfind("0x", 0) == 0) continue;  // hexadecimal floats are no file format of ours
    // NaN is unequal even to itself and needs a check of its own.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(actual)) << t;
    } else {
      EXPECT_EQ(actual, expected) << t;
    }
    // The count includes leading blanks, so "  3" consumes 3 characters, and text without a
    // number, such as "x" or "+-1", consumes 0.
    EXPECT_EQ(consumed, static_cast<int>(end - t.c_str())) << t;
  }
}
