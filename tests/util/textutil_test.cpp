/*
 * Checks small text, file, priority, clamping and sorting helpers, largely through tables of
 * inputs and expected results. Several cases pin down what is left untouched: output views on a
 * missing prefix, array elements past the count, the height of a clamped point. The file tests
 * work in a temporary directory owned by their fixture, and the folder test changes the current
 * directory of the whole process and puts it back. Interning is tried first without and then with
 * a FakeApp, as the table belongs to the application.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/point.h"
#include "support/fakeapp.h"
#include "util/textutil.h"

namespace {

TEST(TextHelpers, SkipLeadingBlanks) {
  EXPECT_EQ(SkipSpaces(u"  \tab"), u"\tab");
  EXPECT_EQ(SkipBlanksAndTabs(u" \t \tab "), u"ab ");
  EXPECT_EQ(SkipSpaces(u"   "), u"");
  // A null view comes back null, not merely empty, so callers can still tell the two apart.
  EXPECT_TRUE(SkipSpaces(QStringView()).isNull());
  EXPECT_TRUE(SkipBlanksAndTabs(QStringView()).isNull());
}

TEST(TextHelpers, FindSubstringNoCase) {
  struct Case {
    const char16_t* text;
    const char16_t* part;
    qsizetype expected;
  };
  // An empty part is found at 0 in a text that has characters, but gives -1 when the text is empty
  // as well.
  const Case cases[] = {
      {u"Manufacturer Name", u"manufacturer", 0},
      {u"Item, Manufacturer", u"MANUFACTURER", 6},
      {u"abcabc", u"CA", 2},
      {u"abc", u"abcd", -1},
      {u"abc", u"x", -1},
      {u"", u"a", -1},
      {u"", u"", -1},
      {u"abc", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " / " +
                 QString::fromUtf16(c.part).toStdString());
    EXPECT_EQ(FindSubstringNoCase(c.text, c.part), c.expected);
  }
}

TEST(TextHelpers, BackslashesAndQuotes) {
  QString folder = "data\\ui";
  AppendBackslashToBuffer(folder);
  EXPECT_EQ(folder, "data\\ui\\");
  AppendBackslashToBuffer(folder);
  EXPECT_EQ(folder, "data\\ui\\");
  QString empty;
  // An empty folder stays empty; a lone backslash would name the root of the drive.
  AppendBackslashToBuffer(empty);
  EXPECT_EQ(empty, "");

  // Two backslashes at the end: one call removes just one of them.
  QString two = "a\\\\";
  StripBackslashFromBuffer(two);
  EXPECT_EQ(two, "a\\");
  QString none = "a";
  StripBackslashFromBuffer(none);
  EXPECT_EQ(none, "a");

  QString quoted = "\"Name\" = \"x\"\"";
  RemoveQuoteChars(quoted);
  EXPECT_EQ(quoted, "Name = x");
}

TEST(TextHelpers, ParseGdiHandleName) {
  // Receives a view into the parsed text, so that text must outlive it. With no second # it is
  // null; with a # at the very end it is empty but not null.
  QStringView rest;
  EXPECT_EQ(ParseGdiHandleName(u"#GDIHANDLE#1234#more", &rest), 1234u);
  EXPECT_EQ(rest, u"more");

  EXPECT_EQ(ParseGdiHandleName(u"#gdihandle#12", &rest), 12u);
  EXPECT_TRUE(rest.isNull());

  EXPECT_EQ(ParseGdiHandleName(u"#GDIHANDLE#7#", &rest), 7u);
  EXPECT_FALSE(rest.isNull());
  EXPECT_TRUE(rest.isEmpty());

  const QString plain = "data\\textures\\grass.tga";
  EXPECT_EQ(ParseGdiHandleName(plain, &rest), 0u);
  EXPECT_EQ(rest, plain);
  // Comparing the pointers proves that the view refers to the caller's characters and not to a
  // copy.
  EXPECT_EQ(rest.data(), plain.data());

  // The number does not fit 32 bits and is held at the largest value instead of wrapping. The rest
  // may be null when it is not wanted.
  EXPECT_EQ(ParseGdiHandleName(u"#GDIHANDLE#99999999999#", nullptr), 0xFFFFFFFFu);
}

// The extension is what follows the last dot of the last path component, and it needs just to
// begin with "tex": "a.texture" passes, "a.tex.png" and "dir.tex\file" do not.
TEST(TextHelpers, IsTexFile) {
  struct Case {
    const char16_t* path;
    bool expected;
  };
  const Case cases[] = {
      {u"grass.tex", true},      {u"data\\GRASS.TEX", true},
      {u"a.texture", true},      {u"a.tga", false},
      {u"tex", false},           {u"", false},
      {u"dir.tex\\file", false}, {u"dir.tex/file.png", false},
      {u"a.tex.png", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsTexFile(c.path), c.expected) << QString::fromUtf16(c.path).toStdString();
}

TEST(TextHelpers, ChangeFolder) {
  const QString old = QDir::currentPath();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_TRUE(ChangeFolder(dir.path()));
  // Canonical paths are compared because the temporary directory may be reached through a symbolic
  // link.
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
  EXPECT_FALSE(ChangeFolder(dir.path() + "/missing"));
  EXPECT_TRUE(ChangeFolder(old));
}

TEST(NextPriorityInGroup, TakesOneMoreThanTheLargestOfTheGroup) {
  // The top byte is the group and the low 24 bits count within it. A full group at g + 0xFFFFFF
  // keeps its value, since one more would be 0x04000000, the next group.
  const uint32_t g = 0x03000000u;
  const uint32_t other = 0x05000000u;
  struct Case {
    const char* name;
    uint32_t group;
    std::vector<uint32_t> priorities;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"objects of the group and of another", g, {g + 5, other + 1}, g + 6},
      {"no objects", g, {}, g + 1},
      {"only other groups", g, {other + 9, g - 1}, g + 1},
      {"unordered", g, {g + 2, g + 40, g + 7}, g + 41},
      {"highest group", 0xFF000000u, {0xFF000003u}, 0xFF000004u},
      {"empty highest group", 0xFF000000u, {}, 0xFF000001u},
      {"full group stays inside", g, {g + 0xFFFFFF}, g + 0xFFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextPriorityInGroup(c.group, c.priorities), c.expected) << c.name;
}

TEST(ClampToWorldLimits, ClampsPlanCoordinatesOnly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Point3 in;
    Point3 out;
  };
  // x and z are held to -4500..22500, and NaN there becomes the lower limit. The height passes
  // through, even as NaN.
  const Case cases[] = {
      {{30000, 5, -9000}, {22500, 5, -4500}},
      {{100, 99999, 200}, {100, 99999, 200}},
      {{-4500, nan, 22500}, {-4500, nan, 22500}},
      {{nan, 1, nan}, {-4500, 1, -4500}},
  };
  for (const Case& c : cases) {
    Point3 p = c.in;
    ClampToWorldLimits(p);
    EXPECT_EQ(p.x, c.out.x);
    EXPECT_EQ(p.z, c.out.z);
    // NaN is not equal to itself, so it needs its own check.
    if (std::isnan(c.out.y)) {
      EXPECT_TRUE(std::isnan(p.y));
    } else {
      EXPECT_EQ(p.y, c.out.y);
    }
  }
}

TEST(InternString, UsesTheApplicationsTable) {
  EXPECT_EQ(InternString("Oak"), 0);  // no application
  FakeApp app;
  const int oak = InternString("Oak");
  EXPECT_GT(oak, 0);
  EXPECT_EQ(InternString("Oak"), oak);
  EXPECT_NE(InternString("Pine"), oak);
  EXPECT_EQ(InternString(QString()), 0);
}

class SuperFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString MakeFile(const QString& name) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The file is
    // flushed and closed when f goes out of scope.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("content");
    return path;
  }
  QTemporaryDir dir_;
};

TEST_F(SuperFileTest, ExistingMissingAndFolders) {
  const QString writable = MakeFile("w.txt");
  const QString missing = dir_.filePath("missing.txt");
  EXPECT_TRUE(SuperFileExists(writable));
  EXPECT_FALSE(SuperFileExists(missing));
  EXPECT_FALSE(SuperFileIsReadOnly(writable));
  EXPECT_FALSE(SuperFileIsReadOnly(missing));
  EXPECT_TRUE(SuperFileIsWritable(writable));
  // A missing file counts as writable, while a folder does not.
  EXPECT_TRUE(SuperFileIsWritable(missing));
  EXPECT_FALSE(SuperFileIsWritable(dir_.path()));

  // Asking changes nothing: the file keeps its content, the missing one stays missing.
  QFile f(writable);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "content");
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(SuperFileTest, ReadOnlyFile) {
  const QString readOnly = MakeFile("r.txt");
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser);
  // A superuser can write whatever the permission bits say, which would make the checks below
  // meaningless.
  if (QFileInfo(readOnly).isWritable()) GTEST_SKIP() << "running with rights to write anything";
  EXPECT_TRUE(SuperFileExists(readOnly));
  EXPECT_TRUE(SuperFileIsReadOnly(readOnly));
  EXPECT_FALSE(SuperFileIsWritable(readOnly));
}

TEST(Leftovers, FillWords) {
  // One element more than is filled, to catch a write past the count.
  uint32_t dwords[5] = {1, 1, 1, 1, 1};
  EXPECT_EQ(FillDwords(dwords, 0xDEADBEEFu, 4), 0xDEADBEEFu);
  EXPECT_EQ(dwords[3], 0xDEADBEEFu);
  EXPECT_EQ(dwords[4], 1u);
  uint16_t words[3] = {1, 1, 1};
  EXPECT_EQ(FillWords(words, 0xBEEF, 2), 0xBEEF);
  EXPECT_EQ(words[1], 0xBEEF);
  EXPECT_EQ(words[2], 1);
}

TEST(Leftovers, ReverseVertexList) {
  struct V {
    float pos[3], normal[3], uv[2];
  };
  static_assert(sizeof(V) == 32);
  for (size_t count : {0, 1, 4, 5}) {
    std::vector<V> list(count);
    // Marks each vertex with its old position, so a list of 4 must read 3, 2, 1, 0 afterwards.
    // With 5 the middle one keeps its place.
    for (size_t i = 0; i < count; ++i) list[i].uv[0] = static_cast<float>(i);
    ReverseVertexList(list);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(list[i].uv[0], static_cast<float>(count - 1 - i));
  }
}

TEST(Leftovers, SortPredicates) {
  std::vector<FaceRecord> faces = {{0, 1, 2, 3}, {3, 4, 5, 1}, {6, 7, 8, 3}, {9, 10, 11, 0}};
  std::stable_sort(faces.begin(), faces.end(), CompareFaceMaterial);
  // Expected material and first index. The two faces of material 3 keep their order, 0 before 6,
  // because the sort is stable.
  const uint32_t order[][2] = {{0, 9}, {1, 3}, {3, 0}, {3, 6}};
  for (size_t i = 0; i < faces.size(); ++i) {
    EXPECT_EQ(faces[i].material, order[i][0]);
    EXPECT_EQ(faces[i].a, order[i][1]);
  }

  EXPECT_TRUE(CompareNamesNoCase(u"apple", u"Banana"));
  EXPECT_FALSE(CompareNamesNoCase(u"Banana", u"apple"));
  // Names that differ just in case must compare false both ways, or the predicate would not be a
  // valid sort order.
  EXPECT_FALSE(CompareNamesNoCase(u"Oak", u"oak"));
  EXPECT_FALSE(CompareNamesNoCase(u"oak", u"OAK"));
}

}  // namespace
