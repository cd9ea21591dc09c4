/*
 * Tests the table of per-model plant defaults: its lookups and setters, its text file, the keys
 * made from botanical names, and the merge of stored defaults with the models' resource
 * information. The tests run against a fake application whose folders hold the real files they
 * write, so loading and saving go through the disk. Expected files are built as text, encoded and
 * compared byte for byte, while table contents are flattened to one string per entry and compared
 * in order. Tests that need resource information use a derived fixture, which registers its own
 * instance before each test and puts the former one back afterwards.
 */
#include "objects/plants/plantdefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/resourceinfo.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"
#include "util/paths.h"

namespace {

// Creates the parent folders first, because opening a QFile for writing does not create them. A
// failed ASSERT leaves only this helper: the calling test records the failure but runs on. The
// file is closed when the local QFile goes out of scope, so the caller can read it at once.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file. ASSERT macros cannot
// be used here, since they need a function that returns void.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Utf16(const QString& text) {
  return platform::EncodeText(text, platform::TextEncoding::kUtf16LeBom);
}

// The values of an entry in one comparable line.
QString Describe(const PlantDefaultsEntry& e) {
  // Each arg() call fills the lowest-numbered places still open, so the calls must stay in the
  // order of the numbers. Six significant digits hide float noise: a value read back as 7.13f
  // prints as 7.13. Symbol scale comes before the ignore flag here, the reverse of their order in
  // the saved file.
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
      .arg(e.name, e.key, e.size, e.symbol)
      .arg(static_cast<double>(e.startAge), 0, 'g', 6)
      .arg(e.useDefaultSymbol)
      .arg(static_cast<double>(e.symbolScale), 0, 'g', 6)
      .arg(e.ignoreLimits)
      .arg(e.common, e.botanical);
}

// Keeps the table's own order, so comparisons also catch entries that moved.
QStringList DescribeAll(const PlantDefaults& table) {
  QStringList out;
  for (const auto& entry : table.Entries()) out.append(Describe(*entry));
  return out;
}

// Members are built in declaration order, so the fake application exists before the table and
// outlives it.
class PlantDefaultsTest : public testing::Test {
 protected:
  QString FilePath() const { return PlantDefaults::FilePath(); }
  void WriteTable(const QString& text) { WriteBytes(FilePath(), Utf16(text)); }

  FakeApp app;
  PlantDefaults table;
};

TEST(MakePlantKeyTest, KeysOfBotanicalNames) {
  // The number of words left decides the split: one word gives four letters (BUXU), two give two
  // each (AC+RU), three give two, one and one (LA+I+F), and four give one each (A+A+N+C). The "
  // SP" in "Lagerstroemia speciosa" acts as a word break, leaving "eciosa" as the second word,
  // hence LA+EC. A name with no usable word gives an empty key, not a shorter one.
  const struct {
    const char* botanical;
    const char* key;
  } cases[] = {
      {"Acer rubrum", "ACRU"},
      {"Acer x freemanii", "ACFR"},
      {"Buxus", "BUXU"},
      {"Lagerstroemia indica x fauriei", "LAIF"},
      {"Hosta", "HOST"},
      {"Ilex", "ILEX"},
      // " SP" goes wherever it stands, also at the start of a word.
      {"Lagerstroemia speciosa", "LAEC"},
      // " SP" before " SPP" leaves a stray P, dropped as a one-letter word.
      {"Acer SPP", "ACER"},
      {"Rosa var. alba", "ROAL"},
      {"Quercus  robur", "QURO"},  // double space
      {"Abies alba nana compacta", "AANC"},
      {"Picea abies nidiformis", "PIAN"},
      {"Fir", ""},          // one short word
      {"Ab cd ef", ""},     // only short words
      {"", ""},
      {"Acer-rubrum", "ACER"},  // the hyphen is removed: one word
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakePlantKey(QString::fromUtf8(c.botanical)), QString::fromUtf8(c.key))
        << c.botanical;
  }
}

TEST_F(PlantDefaultsTest, EntriesAreNamedByBaseNameWithoutCase) {
  // Find and the getters must not create entries. For an unknown model they return null or the
  // default value, and the size check further down would also count an entry made by accident.
  EXPECT_EQ(table.Find("data\\plant\\Oak.qvm"), nullptr);
  EXPECT_EQ(table.GetSymbol("oak.qvm"), "");
  EXPECT_EQ(table.GetStartAge("oak.qvm"), -1.0f);
  EXPECT_EQ(table.GetIgnoreLimits("oak.qvm"), 0);

  PlantDefaultsEntry& oak = table.GetEntry("data\\plant\\Oak.qvm");
  // A new entry takes its name from the path that created it, with its case kept and folder and
  // extension removed. The other values are the defaults: start age -1, default symbol on, scale
  // 100, limits not ignored.
  EXPECT_EQ(Describe(oak), "Oak||||-1|1|100|0||");
  // Other folders, other case, no extension: the same entry.
  const QString same[] = {"Custom Data\\plant\\oak.qvm", "OAK", "data/trees/oAk.QVM"};
  for (const QString& path : same) {
    EXPECT_EQ(table.Find(path), &oak) << path.toStdString();
    EXPECT_EQ(&table.GetEntry(path), &oak) << path.toStdString();
  }
  table.SetStartAge("OAK.qvm", 24.0f);
  table.SetIgnoreLimits("x\\oak.qvm", 1);
  table.SetSymbol("oak", "symbol\\round.png");
  EXPECT_EQ(table.GetStartAge("data\\plant\\oak.qvm"), 24.0f);
  EXPECT_EQ(table.GetIgnoreLimits("oak"), 1);
  EXPECT_EQ(table.GetSymbol("oak"), "symbol\\round.png");
  // A null string clears the symbol but keeps the entry, so the count stays at one.
  table.SetSymbol("oak", QString());
  EXPECT_EQ(table.GetSymbol("oak"), "");
  ASSERT_EQ(table.Entries().size(), 1u);

  // A setter creates the entry of a new model.
  table.SetCommon("data\\plant\\birch.qvm", "Birch");
  ASSERT_EQ(table.Entries().size(), 2u);
  EXPECT_EQ(table.Entries()[1]->name, "birch");

  // A whole record: every value but the name, into the entry it names.
  PlantDefaultsEntry record;
  // The name is given as a path in another case to show that SetEntry finds the existing entry in
  // the same way as the setters do.
  record.name = "Custom Data\\plant\\BIRCH.qvm";
  record.key = "BEPE";
  record.startAge = 6.0f;
  record.useDefaultSymbol = 0;
  table.SetEntry(record);
  ASSERT_EQ(table.Entries().size(), 2u);
  // The stored name keeps its first spelling, "birch". The common name "Birch" set earlier is
  // gone, because the record's empty value overwrites it too.
  EXPECT_EQ(Describe(*table.Find("birch")), "birch|BEPE|||6|0|100|0||");

  table.Clear();
  EXPECT_TRUE(table.Entries().empty());
  EXPECT_EQ(table.Find("oak"), nullptr);
}

TEST_F(PlantDefaultsTest, SavesTheFileFormatAndReadsItBack) {
  PlantDefaultsEntry maple;
  maple.name = "maple";
  maple.key = "ACRU";
  maple.size = "2 in cal";
  maple.symbol = "symbol\\tree 1.png";
  // More than two decimals on purpose: the file holds two, so 7.126 is saved as 7.13 and 87.654 as
  // 87.65, and the rounded values are what a later load returns.
  maple.startAge = 7.126f;
  maple.useDefaultSymbol = 0;
  maple.symbolScale = 87.654f;
  maple.ignoreLimits = 1;
  maple.common = "Red maple";
  maple.botanical = "Acer rubrum";
  table.SetEntry(maple);
  table.SetCommon("data\\plant\\Hosta.qvm", "Plantain lily");

  ASSERT_TRUE(table.Save());
  const QString expected =
      "Plant=maple\r\nKey=ACRU\r\nSize=2 in cal\r\nSymbol=symbol\\tree 1.png\r\n"
      "StartAge=7.13\r\nUseDfltSym=0\r\nIgnoreLimits=1\r\nSymbolScale=87.65\r\n"
      "Common=Red maple\r\nBotanical=Acer rubrum\r\n"
      "Plant=Hosta\r\nKey=\r\nSize=\r\nSymbol=\r\n"
      "StartAge=-1.00\r\nUseDfltSym=1\r\nIgnoreLimits=0\r\nSymbolScale=100.00\r\n"
      "Common=Plantain lily\r\nBotanical=\r\n";
  // Comparing raw bytes also pins down the encoding, the byte order mark, the CRLF line ends and
  // the order of the lines, which a comparison of decoded text could miss.
  EXPECT_EQ(ReadBytes(FilePath()), Utf16(expected));

  // A separate table, so that nothing still in memory can stand in for a value the file failed to
  // carry.
  PlantDefaults read;
  ASSERT_TRUE(read.Load());
  EXPECT_EQ(DescribeAll(read),
            (QStringList{"maple|ACRU|2 in cal|symbol\\tree 1.png|7.13|0|87.65|1|Red maple|Acer "
                         "rubrum",
                         "Hosta||||-1|1|100|0|Plantain lily|"}));

  // Saving again replaces the file, it does not add to it.
  read.Clear();
  ASSERT_TRUE(read.Save());
  EXPECT_EQ(ReadBytes(FilePath()), Utf16(""));
}

TEST_F(PlantDefaultsTest, ReadsDamagedAndHandWrittenFiles) {
  // Each case gives the raw file text and the entries expected from it, in order. A "Plant=" line
  // opens an entry and the lines after it belong to that entry until the next one. So with a
  // nameless "Plant=", the "Key=X" below it is dropped as well and does not reach the following
  // entry "a". Flags are normalised on reading: 7 becomes 1, while -3 and the non-number "x"
  // become 0.
  const struct {
    const char* what;
    QString text;
    QStringList entries;
  } cases[] = {
      {"missing lines take the defaults",
       "Plant=a\r\nKey=AAAA\r\nPlant=b\r\nSymbolScale=50\r\nBotanical=Bb\r\n",
       {"a|AAAA|||-1|1|100|0||", "b||||-1|1|50|0||Bb"}},
      {"values before the first name are dropped",
       "Key=LOST\r\nStartAge=3\r\nPlant=a\r\nSize=big\r\n", {"a||big||-1|1|100|0||"}},
      {"prefixes ignore case; unknown and empty lines are skipped",
       "pLaNt=a\r\n\r\nCOMMON=Ash\r\nColour=red\r\nstartage=12.5\r\nuseDfltSym=0\r\n"
       "IGNORELIMITS=7\r\n",
       {"a||||12.5|0|100|1|Ash|"}},
      {"flags are 1 only above 0", "Plant=a\r\nUseDfltSym=-3\r\nIgnoreLimits=x\r\n",
       {"a||||-1|0|100|0||"}},
      {"a name met twice takes the later values, in its first place",
       "Plant=a\r\nKey=OLD\r\nPlant=b\r\nPlant=A\r\nKey=NEW\r\n",
       {"a|NEW|||-1|1|100|0||", "b||||-1|1|100|0||"}},
      {"a nameless entry is dropped", "Plant=\r\nKey=X\r\nPlant=a\r\n",
       {"a||||-1|1|100|0||"}},
      {"lone line feeds end lines too", "Plant=a\nKey=K\n", {"a|K|||-1|1|100|0||"}},
      {"an empty file empties the table", "", {}},
  };
  for (const auto& c : cases) {
    table.Clear();
    // This entry is in none of the files, so it shows up in the comparison if Load adds to the
    // table instead of replacing it.
    table.SetCommon("left over", "from before");
    WriteTable(c.text);
    ASSERT_TRUE(table.Load()) << c.what;
    EXPECT_EQ(DescribeAll(table), c.entries) << c.what;
  }

  // 8-bit text without a mark reads as well.
  WriteBytes(FilePath(), QByteArray("Plant=a\r\nKey=K8\r\n"));
  ASSERT_TRUE(table.Load());
  EXPECT_EQ(DescribeAll(table), QStringList{"a|K8|||-1|1|100|0||"});
}

TEST_F(PlantDefaultsTest, MissingOrUnwritableFileKeepsTheTable) {
  // Gives the table a value other than the default, so that a failed load or save which reset it
  // would be noticed.
  table.SetStartAge("oak", 12.0f);
  const QStringList before = DescribeAll(table);

  // Missing file: nothing changes.
  EXPECT_FALSE(QFile::exists(FilePath()));
  EXPECT_FALSE(table.Load());
  EXPECT_EQ(DescribeAll(table), before);

  // The "temp" folder is a file: the table cannot be written.
  WriteBytes(app.CustomDataFolder() + "temp", "not a folder");
  EXPECT_FALSE(table.Save());
  // The failure must also be logged, with the path of the table's file in the message. The log is
  // printed if the line is not found.
  EXPECT_TRUE(app.logLines.contains("Error writing " + FilePath()))
      << app.logLines.join('\n').toStdString();
  EXPECT_EQ(DescribeAll(table), before);

}

TEST_F(PlantDefaultsTest, ValuesCannotBreakTheLines) {
  // A line break in a value would start a line of its own, here an entry.
  table.SetCommon("oak", "Oak\r\nPlant=evil\nKey=X");
  // Longer than a line may be, so saving has to shorten it.
  table.SetBotanical("oak", QString(3000, u'q'));
  ASSERT_TRUE(table.Save());

  PlantDefaults read;
  ASSERT_TRUE(read.Load());
  ASSERT_EQ(read.Entries().size(), 1u);
  const PlantDefaultsEntry& oak = *read.Entries()[0];
  // Each line break character becomes one space: "\r\n" leaves two after "Oak", the lone "\n"
  // leaves one before "Key". The would-be "Plant=" line stays inside the value, which is why only
  // one entry is read.
  EXPECT_EQ(oak.common, "Oak  Plant=evil Key=X");
  // Cut to the longest line the file holds, prefix included.
  EXPECT_EQ(oak.botanical, QString(PlantDefaults::kMaxLine - 10, u'q'));

  // Over-long lines in a hand-written file are cut the same way.
  WriteTable("Plant=a\r\nSize=" + QString(2000, u's') + "\r\nKey=K\r\n");
  ASSERT_TRUE(read.Load());
  ASSERT_EQ(read.Entries().size(), 1u);
  // The limit counts the whole line, so the prefix "Size=" takes 5 characters of it, just as
  // "Botanical=" took 10 above.
  EXPECT_EQ(read.Entries()[0]->size, QString(PlantDefaults::kMaxLine - 5, u's'));
  // The surplus of the cut line is discarded and does not spill over into the next line.
  EXPECT_EQ(read.Entries()[0]->key, "K");
}

// Adds resource information for three models. The registered pointer refers to a member of the
// fixture, so it has to be replaced in TearDown, before that member is destroyed.
class PlantInfoTest : public PlantDefaultsTest {
 protected:
  void SetUp() override {
    // Columns are separated by tabs because values such as the zones contain commas. The row for
    // short.qvm stops after the mature age and has no height.
    WriteBytes(app.programFolder + "data/plant/plants.inf",
               Utf16("Filename\tCategory\tBotanical Name\tZones\tMature Age\tMature Height\r\n"
                     "maple.qvm\tTrees, Shade\tAcer rubrum\t3,4,5,6,7,8,9\t20\t600\r\n"
                     "hosta.qvm\tPerennials\tHosta\t3,4,5\t1.5\t18\r\n"
                     "short.qvm\tShrubs\tBuxus\t5,6\t10\r\n"));
    ASSERT_TRUE(info.LoadFile("data\\plant\\plants.inf"));
    previous_ = SetPlantResourceInfo(&info);
  }
  void TearDown() override { SetPlantResourceInfo(previous_); }

  ResourceInfo info;

 private:
  ResourceInfo* previous_ = nullptr;
};

TEST_F(PlantInfoTest, LooksUpTheModelsInformation) {
  // Unlike the defaults table, this lookup respects the folder, though it still ignores case. Ages
  // are converted from years to months (20 gives 240, 1.5 gives 18), heights pass through
  // unchanged, and a category is cut at its first comma, so "Trees, Shade" becomes "Trees".
  const struct {
    const char* path;
    bool found;
    const char* botanical;
    const char* zones;
    float ageMonths;
    float height;
    const char* category;
  } cases[] = {
      {"data\\plant\\Maple.qvm", true, "Acer rubrum", "3,4,5,6,7,8,9", 240.0f, 600.0f, "Trees"},
      {"data\\plant\\hosta.qvm", true, "Hosta", "3,4,5", 18.0f, 18.0f, "Perennials"},
      // Fewer than four values counts as no entry.
      {"data\\plant\\short.qvm", false, "", "", 0.0f, 0.0f, ""},
      {"data\\plant\\missing.qvm", false, "", "", 0.0f, 0.0f, ""},
      {"data\\trees\\maple.qvm", false, "", "", 0.0f, 0.0f, ""},  // other folder
  };
  for (const auto& c : cases) {
    // Start values that no case expects, so the checks prove that outputs are written even when
    // nothing is found: they are then emptied or zeroed, while the base name is still filled in.
    QString baseName = "x", botanical = "x", zones = "x", category = "x";
    float age = -5.0f, height = -5.0f;
    EXPECT_EQ(LookupModelInfo(c.path, &baseName, &botanical, &zones, &age, &height, &category),
              c.found)
        << c.path;
    EXPECT_EQ(baseName, GetFileBaseName(c.path)) << c.path;
    EXPECT_EQ(botanical, c.botanical) << c.path;
    EXPECT_EQ(zones, c.zones) << c.path;
    EXPECT_FLOAT_EQ(age, c.ageMonths) << c.path;
    EXPECT_FLOAT_EQ(height, c.height) << c.path;
    EXPECT_EQ(category, c.category) << c.path;
  }
  // Outputs not asked for are left alone.
  EXPECT_TRUE(
      LookupModelInfo("data\\plant\\maple.qvm", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

  // Without resource information nothing is found, but the base name is.
  SetPlantResourceInfo(nullptr);
  QString baseName;
  EXPECT_FALSE(
      LookupModelInfo("data\\plant\\maple.qvm", &baseName, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(baseName, "maple");
}

TEST_F(PlantInfoTest, AppliesTheDefaultsToAPlant) {
  // The three entries cover the sources of a key in order of priority: the entry's own key, then
  // one made from its botanical name, then one made from the botanical name in the resource
  // information.
  table.SetIgnoreLimits("maple", 1);          // entry without key or botanical name
  table.SetBotanical("hosta", "Hosta sieboldii");  // entry with a botanical name
  PlantDefaultsEntry keyed;
  keyed.name = "short";
  keyed.key = "MINE";
  keyed.size = "3 gal";
  keyed.useDefaultSymbol = 0;
  keyed.symbolScale = 80.0f;
  keyed.common = "Box";
  keyed.botanical = "Buxus sempervirens";
  table.SetEntry(keyed);

  // For hosta the information says "Hosta", which would give HOST, but the entry's "Hosta
  // sieboldii" wins and gives HOSI. For maple the information supplies only the key: the botanical
  // name returned stays empty, as in the entry.
  const struct {
    const char* path;
    bool hasEntry;
    const char* key;
    const char* size;
    int useDefaultSymbol;
    float symbolScale;
    int ignoreLimits;
    const char* common;
    const char* botanical;
  } cases[] = {
      // The key of the resource information's botanical name.
      {"data\\plant\\maple.qvm", true, "ACRU", "", 1, 100.0f, 1, "", ""},
      // The key of the entry's own botanical name.
      {"data\\plant\\hosta.qvm", true, "HOSI", "", 1, 100.0f, 0, "", "Hosta sieboldii"},
      {"data\\plant\\short.qvm", true, "MINE", "3 gal", 0, 80.0f, 0, "Box", "Buxus sempervirens"},
      // No entry: the defaults and the information's key (none without it).
      {"data\\plant\\Maple2.qvm", false, "", "", 1, 100.0f, 0, "", ""},
  };
  for (const auto& c : cases) {
    // None of these start values is an expected result, so an output left unwritten fails its
    // check, also for the model without an entry.
    QString key = "x", size = "x", common = "x", botanical = "x";
    int useDefault = -1, ignore = -1;
    float scale = -1.0f;
    EXPECT_EQ(table.ApplyToPlant(c.path, &key, &size, &useDefault, &scale, &ignore, &common,
                                 &botanical),
              c.hasEntry)
        << c.path;
    EXPECT_EQ(key, c.key) << c.path;
    EXPECT_EQ(size, c.size) << c.path;
    EXPECT_EQ(useDefault, c.useDefaultSymbol) << c.path;
    EXPECT_EQ(scale, c.symbolScale) << c.path;
    EXPECT_EQ(ignore, c.ignoreLimits) << c.path;
    EXPECT_EQ(common, c.common) << c.path;
    EXPECT_EQ(botanical, c.botanical) << c.path;
  }

  // A model without an entry still gets the key of its information.
  QString key;
  // With the entry gone, the key falls back from HOSI to HOST, made from the information's
  // "Hosta". The return value only reports whether an entry exists, so it is false although a key
  // was found. The null arguments show that unwanted outputs may be left out.
  table.Clear();
  EXPECT_FALSE(table.ApplyToPlant("data\\plant\\hosta.qvm", &key, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr));
  EXPECT_EQ(key, "HOST");
}

}  // namespace
