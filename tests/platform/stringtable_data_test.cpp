// Checks on the string table the programs ship (data/strings.txt, compiled in):
// every line is well formed, the ids are unique and ascending, the printf
// placeholders are ones the formatting code understands, and the texts that
// other code relies on read exactly as that code expects.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/stringtable.h"

namespace {

struct Entry {
  int line = 0;  // 1-based line number in the source
  int id = 0;
  QString raw;   // the text as written, escapes not yet resolved
};

QString ShippedSource() {
  QFile file(QStringLiteral(":/hortane/strings.txt"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Reads the entries and reports every line that the table's reader would skip
// or misread.
std::vector<Entry> ReadEntries(const QString& source, QStringList* problems) {
  std::vector<Entry> entries;
  const QStringList lines = source.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(u'\r')) {
      problems->append(QStringLiteral("line %1: carriage return").arg(i + 1));
      line.chop(1);
    }
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    if (tab <= 0) {
      problems->append(QStringLiteral("line %1: no id and tab: %2").arg(i + 1).arg(line));
      continue;
    }
    bool ok = false;
    const int id = line.left(tab).toInt(&ok);
    if (!ok || id <= 0 || line.left(tab) != QString::number(id)) {
      problems->append(QStringLiteral("line %1: bad id '%2'").arg(i + 1).arg(line.left(tab)));
      continue;
    }
    entries.push_back({i + 1, id, line.mid(tab + 1)});
  }
  return entries;
}

// A printf conversion that the C-locale formatter accepts: flags, width,
// precision, a length modifier and a conversion letter, or "%%".
const QRegularExpression& Placeholder() {
  static const QRegularExpression re(QStringLiteral(
      R"(%(?:%|[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*)?)?(?:hh|h|ll|l|L|z|j|t)?[diouxXcsfFeEgGaAp]))"));
  return re;
}

// The position of the first '%' that does not start a valid placeholder, or -1.
qsizetype FirstBadPlaceholder(const QString& text) {
  qsizetype at = text.indexOf(u'%');
  while (at >= 0) {
    const auto match = Placeholder().match(text, at, QRegularExpression::NormalMatch,
                                           QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch()) return at;
    at = text.indexOf(u'%', at + match.capturedLength());
  }
  return -1;
}

class ShippedStringTable : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = ShippedSource();
    ASSERT_FALSE(source_.isEmpty()) << "the compiled-in string table is missing";
    entries_ = ReadEntries(source_, &problems_);
  }

  QString source_;
  QStringList problems_;
  std::vector<Entry> entries_;
};

TEST_F(ShippedStringTable, EveryLineIsWellFormed) {
  EXPECT_TRUE(problems_.isEmpty()) << problems_.join(u'\n').toStdString();
  EXPECT_GT(entries_.size(), 500u);

  for (const Entry& e : entries_) {
    SCOPED_TRACE(QStringLiteral("line %1, id %2").arg(e.line).arg(e.id).toStdString());
    EXPECT_FALSE(e.raw.isEmpty());
    EXPECT_FALSE(e.raw.contains(u'\t')) << "a second tab; tabs in texts are written \\t";
    // Every backslash starts one of the escapes the reader knows.
    for (qsizetype i = 0; i < e.raw.size(); ++i) {
      if (e.raw[i] != u'\\') continue;
      ASSERT_LT(i + 1, e.raw.size()) << "dangling backslash";
      const QChar next = e.raw[i + 1];
      EXPECT_TRUE(next == u'n' || next == u't' || next == u'\\')
          << "unknown escape \\" << QString(next).toStdString();
      ++i;
    }
  }
}

TEST_F(ShippedStringTable, IdsAreUniqueAndAscending) {
  for (size_t i = 1; i < entries_.size(); ++i) {
    EXPECT_LT(entries_[i - 1].id, entries_[i].id)
        << "line " << entries_[i].line << ": id " << entries_[i].id << " after "
        << entries_[i - 1].id;
  }
}

TEST_F(ShippedStringTable, PlaceholdersAreValid) {
  for (const Entry& e : entries_) {
    const QString text = platform::LoadString(e.id);
    const qsizetype bad = FirstBadPlaceholder(text);
    EXPECT_EQ(bad, -1) << "id " << e.id << ": bad placeholder at " << bad << " in \""
                       << text.toStdString() << "\"";
  }
}

// Command strings carry caption, tooltip and help-bar text on separate lines;
// the help bar's $-tokens belong to the third line, never to the caption.
TEST_F(ShippedStringTable, HelpBarTokensStayOffTheCaption) {
  for (const Entry& e : entries_) {
    const QString text = platform::LoadString(e.id);
    if (!text.contains(QStringLiteral("$BAR"))) continue;
    const QStringList lines = text.split(u'\n');
    ASSERT_GE(lines.size(), 3) << "id " << e.id;
    EXPECT_FALSE(lines[0].contains(u'$')) << "id " << e.id;
    EXPECT_FALSE(lines[1].contains(u'$')) << "id " << e.id;
  }
}

TEST(StringTableSelfCheck, PlaceholderScanner) {
  struct Case {
    const char* text;
    qsizetype bad;
  };
  const std::vector<Case> cases = {
      {"Error opening %s", -1},
      {"Printing page %d of %d, section %d of %d", -1},
      {"%.0f%% and %-8.2f and %5u and %ls and %c", -1},
      {"100%! done", 3},
      {"trailing %", 9},
      {"%y is not a conversion", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstBadPlaceholder(QString::fromUtf8(c.text)), c.bad) << c.text;
  }
  QStringList problems;
  const auto entries =
      ReadEntries(QStringLiteral("# c\n12\tok\n\nx\ty\n13 no tab\n14\tfine\r\n"), &problems);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].id, 14);
  EXPECT_EQ(problems.size(), 3);
}

// Texts that code elsewhere formats, compares or shows as they are.
TEST(ShippedStringTableTexts, TextsOtherCodeReliesOn) {
  struct Case {
    int id;
    const char* text;
  };
  const std::vector<Case> cases = {
      {6138, "Error opening %s"},
      {7031, "Untitled"},
      {1807, "Version"},
      {7000, "Error reading %s. Invalid format?"},
      {7159, "Rendering panorama section: %d of 6"},
      {7196, "Time Remaining: 1 Minute"},
      {7197, "Time Remaining: %d Seconds"},
      {7219, "Saving %s"},
      {7220, "Saving auto backup..."},
      {8440, "Color"},
      {8441, "Gradient"},
      {6445, "Edit %s"},
      {6438, "Add %s"},
      {5336, "Materials"},
      {6286, "Edit Points"},
      {6683, "Line Style..."},
      {8416, "Improved water quality (slower)"},
      {9313, "Edit Coping<#1>"},
      {9331, "Measurements are approximate. Always double check calculations for accuracy."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::LoadString(c.id), QString::fromUtf8(c.text)) << "id " << c.id;
  }
}

// Undo names are the first line of a command string: the edge tools, the mirror
// tool and the shape booleans are named by theirs.
TEST(ShippedStringTableTexts, CommandCaptionsAreTheFirstLine) {
  struct Case {
    int id;
    const char* caption;
  };
  const std::vector<Case> cases = {
      {1800, "Edit Coping"},     {1801, "Edit Roof Type"}, {1802, "Edit Railing"},
      {1803, "Edit Rock Border"}, {1810, "Edit Sidewalk"}, {1812, "Edit Infinity Edges"},
      {9222, "Edit Border"},     {1715, "Mirror"},         {1239, "Add shapes"},
      {1525, "Plant"},           {1056, "Convert to Custom Model"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::LoadString(c.id).section(u'\n', 0, 0), QString::fromUtf8(c.caption))
        << "id " << c.id;
  }
}

// The plant-category names are loaded by number at start-up; none may be missing.
TEST(ShippedStringTableTexts, PlantCategoryNames) {
  const std::vector<std::pair<int, const char*>> names = {
      {7037, "Annuals"}, {7038, "Perennials"}, {7039, "Trees"},     {7040, "Shrubs"},
      {7041, "Tropical"}, {7042, "Water Garden"}, {8610, "Cactus"}, {8611, "Annual"},
      {8612, "Perennial"}, {8613, "Tree"},      {8614, "Shrub"},
  };
  for (const auto& [id, name] : names) {
    EXPECT_EQ(platform::LoadString(id), QString::fromUtf8(name)) << "id " << id;
  }
}

}  // namespace
