/*
 * Checks text helpers against fixed inputs: sockets, interned strings, list splitting, string
 * resources, caption icons and font lists. Most cases are rows of a local table, walked by a loop
 * that calls one function and prints the input when a row fails. Two fixtures prepare shared
 * state: one adds strings to the platform table once for its suite, the other opens a fresh socket
 * pair for each test. Interned strings need a live FakeApp, so the order of construction matters
 * in that test. The tooltip source is set and cleared inside one test because it outlasts a single
 * call.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "util/strings.h"
#include "util/textutil.h"

namespace {

// String ids of this test, far above the program's own.
constexpr int kArchiveId = 99101;
constexpr int kTwoLinesId = 99102;
// The text under this id has four lines, so kind 2 returning "Three" shows that the line is picked
// by position and is not simply the last one.
constexpr int kThreeLinesId = 99103;
constexpr int kFormatId = 99104;
constexpr int kArgumentId = 99105;

class StringsTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. Each entry is an id, a tab and the text, ended
  // by a real line break; the doubled backslash puts a backslash and an n into the entry, which
  // the lookups later treat as a line break inside the text.
  static void SetUpTestSuite() {
    platform::AddStrings(
        "99101\tArchive\\nSave the active landscape and all custom data that it uses\n"
        "99102\tFirst\\nSecond\n"
        "99103\tOne\\nTwo\\nThree\\nFour\n"
        "99104\tCannot open %s.\n"
        "99105\tGarden\n");
  }
};

// ---- Sockets

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0); }
  // Runs even when SetUp fails, hence the -1 check. A test that closes a descriptor itself must
  // set its slot to -1, or the number is closed a second time here.
  void TearDown() override {
    for (int& fd : fds_)
      if (fd >= 0) close(fd);
  }
  int fds_[2] = {-1, -1};
};

TEST_F(SocketTest, SendsAndReceivesText) {
  const QString text = QString::fromUtf8("Hello \u00e9");
  // The result counts encoded bytes, not characters: in a UTF-8 locale these 7 characters give 8.
  EXPECT_EQ(SocketSendText(fds_[0], text), text.toLocal8Bit().size());
  QString received;
  EXPECT_EQ(SocketReceiveText(fds_[1], &received), text.toLocal8Bit().size());
  EXPECT_EQ(received, text);
}

TEST_F(SocketTest, ReceivesAtMost1023Bytes) {
  const QString text(1500, u'x');
  ASSERT_EQ(SocketSendText(fds_[0], text), 1500);
  QString received;
  EXPECT_EQ(SocketReceiveText(fds_[1], &received), 1023);
  EXPECT_EQ(received, QString(1023, u'x'));
  // The stream keeps what the first call left, 1500 - 1023 = 477 bytes, and the second call
  // replaces the output instead of appending to it.
  EXPECT_EQ(SocketReceiveText(fds_[1], &received), 477);
  EXPECT_EQ(received.size(), 477);
}

TEST_F(SocketTest, ZeroByteEndsTheText) {
  // The length is passed by hand because the literal holds a zero byte. The receiver still reports
  // 5 bytes although the text stops after "ab".
  ASSERT_EQ(::send(fds_[0], "ab\0cd", 5, 0), 5);
  QString received;
  EXPECT_EQ(SocketReceiveText(fds_[1], &received), 5);
  EXPECT_EQ(received, "ab");
}

TEST_F(SocketTest, ErrorsAreReturnedAndEmptyTheOutput) {
  QString received = "old";
  EXPECT_LT(SocketReceiveText(-1, &received), 0);
  EXPECT_TRUE(received.isEmpty());

  // A send to a closed peer fails instead of ending the program.
  close(fds_[1]);
  // Keeps TearDown away from this number, which the socketpair call below may be given again.
  fds_[1] = -1;
  EXPECT_LT(SocketSendText(fds_[0], "lost"), 0);

  // An orderly close by the peer: nothing received.
  received = "old";
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  close(pair[0]);
  EXPECT_EQ(SocketReceiveText(pair[1], &received), 0);
  EXPECT_TRUE(received.isEmpty());
  close(pair[1]);
}

// ---- Shared string table

TEST(InternedStrings, LookUpThroughTheApplication) {
  // Three old entries against two strings show that the vector is replaced, not appended to.
  std::vector<int> indices = {7, 7, 7};
  InternStringList({"Oak", "Pine"}, indices);
  EXPECT_EQ(indices, (std::vector<int>{0, 0}));  // no application
  EXPECT_EQ(GetInternedString(1), QString());

  FakeApp app;
  InternStringList({"Oak", "Pine", "", "oak"}, indices);
  ASSERT_EQ(indices.size(), 4u);
  EXPECT_EQ(GetInternedString(indices[0]), "Oak");
  EXPECT_EQ(GetInternedString(indices[1]), "Pine");
  EXPECT_EQ(indices[2], 0);

  // The result is a position in the index list, not a table index. "oak" fits positions 0 and 3,
  // and the first one wins.
  EXPECT_EQ(FindInternedStringIndex(indices, u"PINE"), 1);
  EXPECT_EQ(FindInternedStringIndex(indices, u"oak"), 0);
  EXPECT_EQ(FindInternedStringIndex(indices, u"Elm"), -1);
  EXPECT_EQ(FindInternedStringIndex({}, u"Oak"), -1);

  const int name = InternString("Manufacturer Name");
  EXPECT_EQ(FindTextInInternedString(name, u"NAME"), 13);
  EXPECT_EQ(FindTextInInternedString(name, u"price"), -1);
  EXPECT_EQ(FindTextInInternedString(0, u"a"), -1);
}

// ---- String lists

TEST(StringLists, FindStringIndexNoCase) {
  const QStringList list = {"Rose", "tulip", "Tulip"};
  EXPECT_EQ(FindStringIndexNoCase(list, u"TULIP"), 1);
  EXPECT_EQ(FindStringIndexNoCase(list, u"rose"), 0);
  EXPECT_EQ(FindStringIndexNoCase(list, u"Lily"), -1);
  EXPECT_EQ(FindStringIndexNoCase({}, u""), -1);
}

// A final line break does not open another line, blank lines count, and a carriage return stays in
// the text. The result counts just the added lines, so "kept" is not part of it.
TEST(StringLists, SplitLines) {
  struct Case {
    QString text;
    QStringList lines;
  };
  const std::vector<Case> cases = {
      {"", {}},     {"a\n\nb", {"a", "", "b"}}, {"a\n", {"a"}}, {"a\r\nb\r\n", {"a\r", "b\r"}},
      {"\n", {""}}, {"single", {"single"}},
  };
  for (const Case& c : cases) {
    QStringList list = {"kept"};
    EXPECT_EQ(SplitLines(c.text, list), c.lines.size()) << c.text.toStdString();
    EXPECT_EQ(list, QStringList{"kept"} + c.lines) << c.text.toStdString();
  }
}

TEST(StringLists, SplitStringTrimsEveryEntry) {
  // The entry already in the list is trimmed too, and the trailing comma yields an empty last
  // entry. A null text, tried below, leaves the list as it was, blanks included.
  QStringList list = {"  earlier  "};
  SplitString(" a , b ,", list, u',');
  EXPECT_EQ(list, (QStringList{"earlier", "a", "b", ""}));

  QStringList single;
  SplitString(" no separator ", single, u';');
  EXPECT_EQ(single, QStringList{"no separator"});

  QStringList untouched = {" x "};
  SplitString(QString(), untouched, u',');
  EXPECT_EQ(untouched, QStringList{" x "});
}

// Trailing digits go first, then trailing blanks, underscores and hyphens, and the first character
// stays: "123" becomes "1". "Tree-2 " loses just its blank, since digits are not looked for again.
TEST(StringLists, StripNumberSuffix) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Rock_12", "Rock"}, {"7", "7"}, {"Tree-2 ", "Tree-2"}, {"Bench 3", "Bench"}, {"123", "1"},
      {"Oak", "Oak"},      {"", ""},   {"Path_-_", "Path"},
  };
  for (const Case& c : cases) {
    QString text = c.in;
    StripNumberSuffix(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// ---- String resources and captions

TEST_F(StringsTest, FormatStringResource) {
  EXPECT_EQ(FormatStringResource(kFormatId, kArgumentId), "Cannot open Garden.");
  EXPECT_EQ(FormatStringResource(kFormatId, 0), "Cannot open .");
  EXPECT_EQ(FormatStringResource(6138, kArgumentId), "Error opening Garden");
}

TEST_F(StringsTest, GetResourceStringLine) {
  struct Case {
    // Kinds 0 to 2 pick a line by position, falling back to the last line when the text is
    // shorter. Kinds 7 and -1 give the first line.
    int kind;
    int id;
    const char* expected;
  };
  const Case cases[] = {
      {0, kArchiveId, "Archive"},
      {1, kArchiveId, "Save the active landscape and all custom data that it uses"},
      {2, kTwoLinesId, "Second"},
      {2, kThreeLinesId, "Three"},
      {1, kThreeLinesId, "Two"},
      {7, kThreeLinesId, "One"},
      {-1, kThreeLinesId, "One"},
      {0, 6056, "Error"},
      {1, 6056, "Error"},
      {0, 99999, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetResourceStringLine(c.kind, c.id), c.expected) << c.kind << " " << c.id;
}

TEST_F(StringsTest, ToolTipLinesComeFromTheRegisteredSource) {
  EXPECT_EQ(GetResourceStringLine(3, kArchiveId), "");
  SetToolTipTextSource([](int id) { return id == 42 ? QString("Tip") : QString(); });
  EXPECT_EQ(GetResourceStringLine(3, 42), "Tip");
  EXPECT_EQ(GetResourceStringLine(3, 43), "");
  // Clearing the source also keeps the lambda from answering lookups in later tests.
  SetToolTipTextSource(nullptr);
  EXPECT_EQ(GetResourceStringLine(3, 42), "");
}

TEST(Captions, ResolveCaptionText) {
  struct Case {
    const char* caption;
    const char* text;
    int number;
  };
  const Case cases[] = {
      {"#6286", "Edit Points", 6286},
      {"Line Style...", "Line Style...", 6683},
      {"line style...", "line style...", 6683},
      {"Improved water quality (slower)", "Improved water quality (slower)", 8416},
      {"Other", "Other", 0},
      {"#", "#", 0},
      {"#x1", "#x1", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a row expecting 0 proves the number was written.
    int number = -1;
    EXPECT_EQ(ResolveCaptionText(c.caption, &number), c.text) << c.caption;
    EXPECT_EQ(number, c.number) << c.caption;
  }
  EXPECT_EQ(ResolveCaptionText(FormatNumberTag(6683)), "Line Style...");
  EXPECT_EQ(FormatNumberTag(4294967295u), "#4294967295");
}

TEST(Captions, AddCaptionIcon) {
  const QString m{QChar(kCaptionIconMarker)};
  struct Case {
    const char* caption;
    // Switches "Edit Coping<#2>" from 40 to 41, while "Shape Options" gives the same text either
    // way.
    bool alternate;
    QString expected;
  };
  const std::vector<Case> cases = {
      {"Edit Coping<#2>", false, m + "40 Edit Coping"},
      {"Edit Coping<#2>", true, m + "41 Edit Coping"},
      {"Shape Options", false, "Shape Options " + m + "1"},
      {"Shape Options", true, "Shape Options " + m + "1"},
      {"Edit coping", false, "Edit coping"},
      {"edit points", true, m + "33 edit points"},
      {"Help", false, m + "30 Help"},
      {"Calculate", true, m + "64 Calculate"},
      {"Edit Border<#1>", false, m + "65 Edit Border"},
      {"Edit Border<#4>", true, m + "39 Edit Border"},
      {"Edit Direction", false, m + "32 Edit Direction"},
      {"", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddCaptionIcon(c.caption, c.alternate), c.expected) << c.caption;
}

// ---- Fonts

TEST(Fonts, MergeDropsVerticalAndKnownNamesAndSortsIgnoringCase) {
  // "Zeta Sans" is offered again and must not double. Of "Alpha Mono" and "alpha Mono" the first
  // spelling stays.
  QStringList list = {"Zeta Sans"};
  MergeFontFamilies(list,
                    {"beta Serif", "@Vertical Gothic", "Alpha Mono", "Zeta Sans", "alpha Mono"});
  EXPECT_EQ(list, (QStringList{"Alpha Mono", "beta Serif", "Zeta Sans"}));
}

TEST(Fonts, NoFamiliesWithoutAGuiApplication) {
  QStringList list = {"Kept"};
  EnumerateFontFamilies(list);
  EXPECT_EQ(list, QStringList{"Kept"});
}

}  // namespace
