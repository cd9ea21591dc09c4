/*
 * Checks that a list of priced items keeps its contents when saved and loaded again, as a whole
 * file or as a block inside a longer stream, and what happens with damaged or unreachable input.
 * The helpers handle raw bytes, so a saved file is compared byte for byte and not merely read
 * back. The fixture swaps process-wide state, namely the message box handler, the default locale
 * and the file manager, and puts it right afterwards, so the tests must not overlap in one
 * process. Later tests cover the exported estimate and the naming of items from a resource table.
 */
#include "core/pricelistfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/resourceinfo.h"
#include "platform/messagebox.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"
#include "util/units.h"

namespace {

// A failed assertion leaves only this helper, not the calling test, which goes on with whatever
// file is there. The local QFile closes on return, so the bytes are written out before the caller
// loads the path.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Gives empty bytes both for an empty file and for one that does not open, so a comparison with
// expected text also catches a missing file.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Utf16(const QString& text) {
  return platform::EncodeText(text, platform::TextEncoding::kUtf16LeBom);
}

// The (category, default, custom, price) of every item, for comparisons.
QStringList Describe(const MaterialsList& list) {
  QStringList out;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& item : category.items) {
      // Prices get two decimals, 2.5 reading as 2.50, so smaller differences can go unseen in a
      // comparison.
      out.append(QString("%1|%2|%3|%4")
                     .arg(category.name, item.defaultDescription, item.customDescription)
                     .arg(item.unitPrice, 0, 'f', 2));
    }
  }
  return out;
}

// A memory stream holding the bytes, for reading.
std::unique_ptr<MemStream> StreamOf(const QByteArray& bytes, int textMode) {
  auto stream = std::make_unique<MemStream>();
  // EXPECT rather than ASSERT, because the fatal form returns without a value and does not compile
  // in a function that returns one.
  EXPECT_TRUE(stream->LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                                textMode));
  return stream;
}

// A saved file begins with this row. Loading does not depend on its wording: the damaged-file
// cases put a single T in its place and still get their items.
const QString kTitleLine =
    "Category\tDefault Description (do not modify)\tCustom Description (or blank for "
    "default)\tUnit Price";

class PriceListFileTest : public testing::Test {
 protected:
  PriceListFileTest() {
    // The handler captures this and records each message instead of showing it, answering with OK.
    // It has to be taken out again before the fixture dies.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.append(r.caption + ": " + r.text);
      return platform::kIdOk;
    });
    // Decimal points and currency signs in the expected texts must not depend on the machine's
    // locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    priceFolder = app.GetFolderPath(kFolderPriceList);
    QDir().mkpath(priceFolder);
    // The rows differ on purpose: one has a custom text of its own, one a custom text equal to the
    // default, and one a price of zero.
    sample.SetPrice("Decking", "Boards - 2x6", "Cedar boards", 2.5);
    sample.SetPrice("Decking", "Posts", "Posts", 7.0);
    sample.SetPrice("Paving", "Slabs", "Grey slabs", 0.0);
  }
  ~PriceListFileTest() override {
    platform::SetMessageBoxHandler(previousHandler_);
    QLocale::setDefault(savedLocale_);
    // A manager installed by a test lives on that test's stack and is gone by now, so the global
    // pointer must not be left for the next test.
    SetSuperFileMgr(nullptr);
  }

  FakeApp app;
  QString priceFolder;
  MaterialsList sample;
  QStringList boxes;

 private:
  platform::MessageBoxHandler previousHandler_;
  // Initialised before the constructor body runs, so it takes the default locale as it was before
  // the body changes it.
  QLocale savedLocale_;
};

// ---- Files -----------------------------------------------------------------

TEST_F(PriceListFileTest, PriceListFilesRoundTrip) {
  const QString path = priceFolder + "Default Price List.lst";
  ASSERT_TRUE(SavePriceListFile(sample, path));
  const QByteArray bytes = ReadFile(path);
  // Posts has the same custom and default text, so its third column is left blank. The load fills
  // it from the default again, which is why the lists compare equal below. A zero price is still
  // written.
  EXPECT_EQ(bytes, Utf16(kTitleLine + "\r\n"
                                      "Decking\tBoards - 2x6\tCedar boards\t2.50\r\n"
                                      "Decking\tPosts\t\t7.00\r\n"
                                      "Paving\tSlabs\tGrey slabs\t0.00\r\n"
                                      "[End]\r\n"));

  // Read back through the file managers and without them, by the real path
  // and by the stored form of the documents folder.
  SuperFileMgr files;
  for (bool managers : {false, true}) {
    SetSuperFileMgr(managers ? &files : nullptr);
    for (const QString& p : {path, QString(path).replace('/', '\\')}) {
      MaterialsList back;
      back.SetPrice("Old", "Item", "", 1.0);  // emptied by the load
      ASSERT_TRUE(LoadPriceListFile(back, p)) << p.toStdString();
      EXPECT_EQ(Describe(back), Describe(sample));
    }
  }
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PriceListFileTest, AFileOutsideTheDataFoldersIsReadWhenNamedByItsRealPath) {
  QTemporaryDir elsewhere;
  const QString path = elsewhere.path() + "/picked.lst";
  WriteFile(path, Utf16(kTitleLine + "\r\nA\tB\tC\t1.50\r\n[End]\r\n"));
  SuperFileMgr files;
  // The picked folder is none of the program's own, and with a manager installed the load still
  // has to find the file by its full path.
  SetSuperFileMgr(&files);
  MaterialsList list;
  ASSERT_TRUE(LoadPriceListFile(list, path));
  EXPECT_EQ(Describe(list), QStringList{"A|B|C|1.50"});
}

TEST_F(PriceListFileTest, DamagedFilesReadWhatIsSoundAndNeverCrash) {
  const QByteArray longLine = QByteArray(100000, 'x');
  QByteArray garbage;
  // The sequence is fixed, so a failure can be repeated. It starts 13, 252, 235, and since 7919 is
  // odd each run of 256 bytes holds every value once, NUL and line ends among them.
  for (int i = 0; i < 5000; ++i) garbage.append(char((i * 7919 + 13) % 256));
  struct Case {
    const char* what;
    QByteArray bytes;
    bool loads;
    QStringList items;
  };
  // A load succeeds on each of these, even when it yields no items. The first line is taken as
  // titles, so T never turns into an item, and a blank custom text becomes the default, giving
  // A|B|B|1.00. A last line without a line end counts, a stray half character does not, and an
  // overlong line is dropped whole while the rows around it stay.
  const std::vector<Case> cases = {
      {"empty file", QByteArray(), true, {}},
      {"only the mark", QByteArray("\xFF\xFE", 2), true, {}},
      {"titles only", Utf16(kTitleLine), true, {}},
      {"no end line", Utf16("T\r\nA\tB\t\t1\r\nA\tC\t\t2"), true, {"A|B|B|1.00", "A|C|C|2.00"}},
      {"odd last byte", Utf16("T\r\nA\tB\t\t1\r\n") + QByteArray("A", 1), true, {"A|B|B|1.00"}},
      {"8-bit text without a mark", QByteArray("T\r\nGr\xC3\xBCn\tB\t\t1\r\n[End]\r\n"), true,
       {QString::fromUtf8("Gr\xC3\xBCn|B|B|1.00")}},
      {"NUL characters", Utf16(QString("T\r\nA\tB") + QChar(0) + "x\t\t1\r\n"), true,
       {QString("A|B") + QChar(0) + "x|B" + QChar(0) + "x|1.00"}},
      {"an overlong line between good ones",
       Utf16("T\r\nA\tB\t\t1\r\nA\t" + QString::fromLatin1(longLine) + "\t\t9\r\nA\tC\t\t2\r\n"),
       true, {"A|B|B|1.00", "A|C|C|2.00"}},
      {"an overlong 8-bit line", "T\r\nA\t" + longLine + "\t\t9\r\nA\tC\t\t2\r\n", true,
       {"A|C|C|2.00"}},
      {"binary garbage", garbage, true, {}},
  };
  const QString path = priceFolder + "damaged.lst";
  for (const Case& c : cases) {
    WriteFile(path, c.bytes);
    MaterialsList list;
    EXPECT_EQ(LoadPriceListFile(list, path), c.loads) << c.what;
    // Building a std::string makes this compare the text and not two pointers. The garbage must
    // still load with true, as checked above; only its items are left open.
    if (c.what == std::string("binary garbage")) continue;  // anything, as long as it returns
    EXPECT_EQ(Describe(list), c.items) << c.what;
  }
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PriceListFileTest, FilesThatCannotBeReadLeaveTheListAlone) {
  const QString big = priceFolder + "big.lst";
  {
    // The block closes the file before the loads below. Resizing takes it just past the limit
    // without building such a byte array in memory.
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(qint64(kMaxPriceListFileBytes) + 2));
  }
  for (const QString& path : {priceFolder + "missing.lst", QString(), priceFolder, big}) {
    MaterialsList list;
    // Shows that a refused file leaves the list as it was, whereas an empty file counts as a
    // successful load. The blank custom text stays blank, since SetPrice does not fill it in as a
    // load does.
    list.SetPrice("Keep", "Me", "", 1.0);
    EXPECT_FALSE(LoadPriceListFile(list, path)) << path.toStdString();
    EXPECT_EQ(Describe(list), QStringList{"Keep|Me||1.00"});
  }
  EXPECT_TRUE(app.logLines.join('\n').contains("too large"));
  EXPECT_TRUE(boxes.isEmpty());  // no message for a file that cannot be read
}

TEST_F(PriceListFileTest, FailedSavesAreShownAndKeepTheOldFile) {
  const QString readOnly = priceFolder + "locked.lst";
  WriteFile(readOnly, "old");
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  struct Case {
    QString path;
    const char* message;
  };
  const std::vector<Case> cases = {
      {priceFolder + "no such folder/a.lst",
       "Error: Error writing %1. Make sure the path and filename are correct."},
      {readOnly, "Error: Error writing %1. The file is read-only."},
  };
  for (const Case& c : cases) {
    boxes.clear();
    EXPECT_FALSE(SavePriceListFile(sample, c.path));
    // Each failing call adds one message: the save leaves one box and the export a second, hence
    // the count of two below.
    EXPECT_EQ(boxes, QStringList{QString(c.message).arg(c.path)});
    EXPECT_FALSE(ExportMaterialsListFile(sample, c.path));
    EXPECT_EQ(boxes.size(), 2);
  }
  EXPECT_EQ(ReadFile(readOnly), "old");

  // Nothing is shown while the program shuts down.
  boxes.clear();
  app.shuttingDown = true;
  // The save still reports failure here; only the message is held back.
  EXPECT_FALSE(SavePriceListFile(sample, readOnly));
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PriceListFileTest, ExportWritesTheEstimateWithTotalsComputed) {
  ScopedMetric units(app, false);
  MaterialsList list;
  MaterialsItem& boards = list.SetPrice("Decking", "Boards", "", 2.0);
  boards.kind = static_cast<int>(ValueKind::Length);
  // Eighteen prints as 1'-6" in the estimate, one and a half feet, yet at 2.00 the cost is 4.00:
  // the length is charged as two whole feet. The test computes no totals itself, so the 4.0 from
  // Total() is the export's work.
  boards.quantity = 18.0f;
  const QString path = app.GetFolderPath(kFolderMatList) + "estimate.txt";
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(ExportMaterialsListFile(list, path));
  EXPECT_DOUBLE_EQ(list.Total(), 4.0);
  EXPECT_EQ(ReadFile(path),
            Utf16("Decking\tQuantity\tUnit Price\tCost\r\n"
                  "Boards\t1'-6\"\t$2.00\t$4.00\r\n"
                  "Measurements are approximate. Always double check calculations for "
                  "accuracy.\r\n"));
}

// ---- Streams ---------------------------------------------------------------

TEST_F(PriceListFileTest, TheDesignStreamReadsUpToTheEndLineAndGoesOn) {
  DynMemStream out;
  out.WriteLine(u"[PriceList]=");
  ASSERT_TRUE(SavePriceList(sample, out));
  out.WriteLine(u"[Thumbnail]=");
  // The same block in 8-bit text.
  QByteArray eight;
  // Unlike a file, the block has no title row, so the line after the heading is already an item.
  // The end mark is in capitals to show that its case does not matter.
  for (const QString& line : {QString("[PriceList]="), QString("A\tB\t\t1.00"),
                              QString("[END]"), QString("[Thumbnail]=")})
    eight += line.toUtf8() + "\r\n";
  const QByteArray wide(reinterpret_cast<const char*>(out.Data()),
                        static_cast<qsizetype>(out.Content().size()));

  struct Case {
    QByteArray bytes;
    int textMode;
    QStringList items;
  };
  const std::vector<Case> cases = {
      {wide, kTextBinary, Describe(sample)},
      {eight, kText8Bit, {"A|B|B|1.00"}},
  };
  for (const Case& c : cases) {
    auto stream = StreamOf(c.bytes, c.textMode);
    // The reader is made before the load and used again after it on the same stream, so it must
    // take no more than its own line. Reading ahead would rob LoadPriceList of rows, and a load
    // going past the end line would swallow [Thumbnail]=.
    DataStreamLineReader reader(*stream);
    QString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "[PriceList]=");
    MaterialsList list;
    ASSERT_TRUE(LoadPriceList(list, *stream));
    EXPECT_EQ(Describe(list), c.items);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "[Thumbnail]=");
    EXPECT_FALSE(reader.ReadLine(line));
  }
}

TEST_F(PriceListFileTest, StreamLinesAreCutAtTheLimitAndTheRestPassedOver) {
  constexpr int kLimit = 8;
  const QString ae = QString::fromUtf8("\xC3\xA4");  // two bytes in UTF-8
  struct Line {
    QString text;
    QString read;
    bool cut;
  };
  // The limit counts characters, not bytes: eight accented letters take sixteen bytes in UTF-8 and
  // are not cut, nine are. After a cut the rest must be skipped, or the 492 characters left of the
  // long y line would come back as further lines.
  const std::vector<Line> lines = {
      {"12345678", "12345678", false},  // at the limit
      {"123456789", "12345678", true},  // one over
      {QString(kLimit, ae[0]), QString(kLimit, ae[0]), false},
      {QString(kLimit + 1, ae[0]), QString(kLimit, ae[0]), true},
      {QString(500, 'y'), "yyyyyyyy", true},  // many pieces
      {"", "", false},                        // passed over
      {"last", "last", false},
  };
  QString text;
  for (const Line& l : lines) text += l.text + "\r\n";

  QTemporaryDir dir;
  const QString path = dir.path() + "/lines.txt";
  for (int mode : {kTextUtf16, kText8Bit}) {
    // The UTF-16 bytes begin with a byte-order mark, which must neither show up in the first line
    // nor use up one of its eight characters.
    const QByteArray bytes = mode == kText8Bit ? text.toUtf8() : Utf16(text);
    WriteFile(path, bytes);
    FileStream file;
    ASSERT_TRUE(file.Open(path, kOpenRead, mode));
    auto memory = StreamOf(bytes, mode);
    for (DataStream* stream : {static_cast<DataStream*>(memory.get()),
                               static_cast<DataStream*>(&file)}) {
      DataStreamLineReader reader(*stream, kLimit);
      for (const Line& l : lines) {
        if (l.text.isEmpty()) continue;
        QString line;
        // Starts out as the wrong answer, so a reader that leaves it unset fails.
        bool cut = !l.cut;
        ASSERT_TRUE(reader.ReadLine(line, &cut)) << l.text.toStdString();
        EXPECT_EQ(line, l.read) << "mode " << mode;
        EXPECT_EQ(cut, l.cut) << l.text.toStdString() << " mode " << mode;
      }
      QString line;
      EXPECT_FALSE(reader.ReadLine(line));
    }
  }
}

TEST_F(PriceListFileTest, AStreamThatTakesNoMoreStopsTheSave) {
  for (int mode : {kTextUtf16, kText8Bit}) {
    MemStream small;
    // Too little for the sample in either mode: the texts of the first two rows alone take 31 and
    // 12 characters.
    ASSERT_TRUE(small.Open(40, mode));
    EXPECT_FALSE(SavePriceList(sample, small)) << mode;
    MemStream roomy;
    ASSERT_TRUE(roomy.Open(4000, mode));
    EXPECT_TRUE(SavePriceList(sample, roomy)) << mode;
  }
}

// ---- Library records -------------------------------------------------------

TEST_F(PriceListFileTest, ItemsAreNamedFromTheResourceInformation) {
  WriteFile(app.programFolder + "data/plant/plants.inf",
            "File\tCategory\tManufacturer\tProduct\tDisplayName\tNotes\r\n"
            "oak.qvm\tTrees\t[#COMPANY]Acme\tOakline\t\t\r\n"
            "elm.qvm\tTrees\t\t\tElm Tree\r\n");
  ResourceInfo info;
  ASSERT_TRUE(info.LoadFile("data\\plant\\plants.inf"));
  ResourceInfoMaterialsHooks hooks(info);
  // The hooks are global, so the earlier ones are kept and put back before the local object goes.
  MaterialsListHooks* previous = SetMaterialsListHooks(&hooks);

  LibraryRecord record;
  ASSERT_TRUE(hooks.FindRecord("data\\plant\\oak.qvm", record));
  // DisplayName is left out of the titles, and File and Category have no values, so five titles
  // stand against three values and the first value belongs to Manufacturer.
  EXPECT_EQ(record.titles, (QStringList{"File", "Category", "Manufacturer", "Product", "Notes"}));
  // Empty values at the end are there too, so the record's counts agree.
  EXPECT_EQ(record.values, (QStringList{"[#COMPANY]Acme", "Oakline", ""}));
  EXPECT_FALSE(hooks.FindRecord("data\\plant\\ash.qvm", record));

  QString manufacturer;
  // The record keeps the [#COMPANY] tag, while the manufacturer returned here comes without it.
  // Oak is named by its product; elm has none and falls back to its display name.
  EXPECT_EQ(MaterialsList::ItemTextFromRecord("data\\plant\\oak.qvm", &manufacturer, nullptr),
            "Oakline");
  EXPECT_EQ(manufacturer, "Acme");
  EXPECT_EQ(MaterialsList::ItemTextFromRecord("data\\plant\\elm.qvm", &manufacturer, nullptr),
            "Elm Tree");
  // An empty manufacturer overwrites the Acme left from the call before.
  EXPECT_EQ(manufacturer, "");
  SetMaterialsListHooks(previous);
}

}  // namespace
