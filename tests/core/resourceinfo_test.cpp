/*
 * Checks how resource information files are read, searched and written back. The tests write
 * tab-separated text under the fake application's folders, load it by relative name or through
 * LoadAll, and look items up by file name and kind. Items and folders hold indices of interned
 * strings, so T and Texts turn them into text before comparing. Defines collected by a
 * ResourceInfo change what that same object reads later, which makes the order of loading part of
 * the result. Custom Data items take another path: they are read on demand from an information
 * file beside the item.
 */
#include "core/resourceinfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "core/datapack.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"
#include "util/paths.h"

namespace {

// A failed ASSERT returns from this helper only, not from the test that called it: the failure is
// recorded and the test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes of a literal, NUL bytes included.
template <size_t N>
QByteArray Raw(const char (&bytes)[N]) {
  // N counts the closing NUL of the literal, which is left off. Passing the length keeps the NUL
  // bytes inside the data, where a plain C string would end at the first one.
  return QByteArray(bytes, static_cast<qsizetype>(N - 1));
}

QByteArray Utf16(const QString& text) {
  return platform::EncodeText(text, platform::TextEncoding::kUtf16LeBom);
}

class ResourceInfoTest : public testing::Test {
 protected:
  // The file manager is a local of the test that installs it and is gone by now, so the installed
  // pointer must not survive into the next test.
  void TearDown() override { SetSuperFileMgr(nullptr); }

  // Writes a file under the program folder: 8-bit text, or UTF-16 with a
  // mark when wide is set.
  void WriteInf(const QString& relative, const QString& text, bool wide = false) {
    WriteFile(app.programFolder + relative, wide ? Utf16(text) : text.toUtf8());
  }

  QString T(int index) const { return ResourceInfo::Text(index); }

  QStringList Texts(const std::vector<int>& indices) const {
    QStringList texts;
    for (int index : indices) texts.append(T(index));
    return texts;
  }

  // Looks for a model unless told otherwise. If entry is given, it receives the folder entry that
  // holds the item found.
  const ResourceItem* Find(const QString& path, int kind = kFileModel,
                           const ResourceFolder** entry = nullptr) {
    return info.FindFile(path, kind, entry);
  }

  bool Logged(const QString& text) const { return app.logLines.contains(text); }

  FakeApp app;
  ResourceInfo info;
};

TEST_F(ResourceInfoTest, ReadsHeaderItemsCategoriesAndValues) {
  // The lines cover a bare name, a name with its path, an empty line, a line whose first field is
  // empty, and quoted fields with blanks in front. The category field splits at commas and loses
  // the blanks around each part, so the oak gets three categories.
  WriteInf("data/plant/plants.inf",
           "File\tCategory\tManufacturer\tProduct\r\n"
           "oak.qvm\tTrees, Shade , Natives\tAcme\tOak 3m\r\n"
           "data\\plant\\Birch.qvm\tTrees\r\n"
           "\r\n"
           "\t\tno file name: skipped\r\n"
           "   \"elm.qvm\"\t\"Trees\"\t\"Elm Co\"\t\r\n");
  ASSERT_TRUE(info.LoadFile("data\\plant\\plants.inf"));
  ASSERT_EQ(info.Folders().size(), 1u);
  const ResourceFolder& folder = info.Folders()[0];
  EXPECT_EQ(T(folder.folder), "data\\plant\\");
  // The kind follows from the items' extension, here .qvm; a folder line for .jpg files would make
  // a picture entry.
  EXPECT_EQ(folder.kind, kFileModel);
  EXPECT_EQ(Texts(folder.columns), (QStringList{"File", "Category", "Manufacturer", "Product"}));

  // Sorted by name; names are lower-case base names.
  QStringList names;
  for (const ResourceItem& item : folder.items) names.append(T(item.name));
  EXPECT_EQ(names, (QStringList{"birch", "elm", "oak"}));

  const ResourceItem* oak = Find("data\\plant\\Oak.QVM");
  ASSERT_NE(oak, nullptr);
  EXPECT_EQ(Texts(oak->categories), (QStringList{"Trees", "Shade", "Natives"}));
  EXPECT_EQ(Texts(oak->values), (QStringList{"Acme", "Oak 3m"}));
  // Index 0 reads as empty text and stands for an item without a display name.
  EXPECT_EQ(oak->displayName, 0);

  // Quotes read like no quotes; missing trailing values read as empty.
  const ResourceItem* elm = Find(app.programFolder + "data/plant/elm.qvm");
  ASSERT_NE(elm, nullptr);
  // Value counts columns as the header does, with File at 0, so 2 is Manufacturer, the first entry
  // of values. A position past the end gives empty text rather than an error.
  EXPECT_EQ(T(elm->Value(2)), "Elm Co");
  EXPECT_EQ(T(elm->Value(3)), "");
  EXPECT_EQ(T(elm->Value(99)), "");

  EXPECT_EQ(Find("data\\plant\\maple.qvm"), nullptr);
  EXPECT_EQ(Find("data\\plant\\oak.qvm", kFilePicture), nullptr);  // other kind
  EXPECT_EQ(Find(""), nullptr);
}

TEST_F(ResourceInfoTest, DisplayNameColumn) {
  const struct {
    // Taking the display name out shifts what follows it. In the first case Size moves from
    // position 4 to 3 in columns, and its text "3" becomes the second entry of values.
    const char* header;
    const char* item;
    QStringList columns;
    QString displayName;
    QStringList categories;
    QStringList values;
  } cases[] = {
      // At position 3: the display name, not a value column.
      {"File\tCategory\tMaker\tdisplayname\tSize", "a.qvm\tTrees\tAcme\tBig Oak\t3",
       {"File", "Category", "Maker", "Size"}, "Big Oak", {"Trees"}, {"Acme", "3"}},
      // At position 1 it is the category column.
      {"File\tDisplayName\tMaker", "a.qvm\tTrees\tAcme", {"File", "DisplayName", "Maker"}, "",
       {"Trees"}, {"Acme"}},
      // A line too short to reach it has no display name.
      {"File\tCategory\tMaker\tDisplayName", "a.qvm\tTrees", {"File", "Category", "Maker"}, "",
       {"Trees"}, {}},
  };
  for (const auto& c : cases) {
    // A new object for each case, since the same path is rewritten every time: Folders()[0] then
    // holds the header of this case only.
    ResourceInfo fresh;
    WriteInf("data/m/m.inf", QString(c.header) + "\r\n" + c.item + "\r\n");
    ASSERT_TRUE(fresh.LoadFile("data\\m\\m.inf")) << c.header;
    const ResourceItem* item = fresh.FindFile("data\\m\\a.qvm", kFileModel);
    ASSERT_NE(item, nullptr) << c.header;
    EXPECT_EQ(Texts(fresh.Folders()[0].columns), c.columns) << c.header;
    EXPECT_EQ(T(item->displayName), c.displayName) << c.header;
    EXPECT_EQ(Texts(item->categories), c.categories) << c.header;
    EXPECT_EQ(Texts(item->values), c.values) << c.header;
  }
}

TEST_F(ResourceInfoTest, DefinesApplyToWhatIsReadAfterThem) {
  // early.qvm stands above the defines and keeps its strings. late.qvm stands below them, so both
  // its category and its value are replaced. The keyword is read in either case.
  WriteInf("data/plant/a.inf",
           "File\tCategory\tKind\r\n"
           "early.qvm\tTrees\tTrees\r\n"
           "DEFINE\tTrees\tShade Trees\r\n"
           "define\tKind\tSort\r\n"
           "DEFINE\tTrees\tIgnored: the first define wins\r\n"
           "late.qvm\tTrees, Palms\tTrees\r\n");
  WriteInf("data/plant/b.inf",
           "File\tKind\tTrees\r\n"
           "later.qvm\tTrees\tTrees\r\n");
  // b.inf has to come second: its strings change only because the defines of a.inf are already
  // known.
  ASSERT_TRUE(info.LoadFile("data\\plant\\a.inf"));
  ASSERT_TRUE(info.LoadFile("data\\plant\\b.inf"));
  EXPECT_EQ(Texts(Find("data\\plant\\early.qvm")->categories), QStringList{"Trees"});
  EXPECT_EQ(Texts(Find("data\\plant\\early.qvm")->values), QStringList{"Trees"});
  // Each part of the category list is looked up on its own: Trees has a define, Palms has none and
  // stays.
  EXPECT_EQ(Texts(Find("data\\plant\\late.qvm")->categories),
            (QStringList{"Shade Trees", "Palms"}));
  EXPECT_EQ(Texts(Find("data\\plant\\late.qvm")->values), QStringList{"Shade Trees"});
  // Later files too; column names from position 1 on.
  EXPECT_EQ(Texts(Find("data\\plant\\later.qvm")->categories), QStringList{"Shade Trees"});
  // The header of a.inf was read before its defines, so Kind is still Kind here.
  EXPECT_EQ(Texts(info.Folders()[0].columns), (QStringList{"File", "Category", "Kind"}));
  // The repeated define is stored as well, which makes three names, but a lookup takes the first
  // match, so Trees still becomes Shade Trees.
  ASSERT_EQ(info.DefineNames().size(), 3u);
  EXPECT_EQ(T(info.DefineValues()[1]), "Sort");
}

TEST_F(ResourceInfoTest, LoadAllReadsTheGlobalFilesFirstAndHonoursExclusions) {
  // Sorted by path these would come last.
  WriteInf("data/zz/global_defines.inf",
           "DEFINE\tTrees\tShade Trees\r\n"
           "DEFINE\tShrubs\tFrom defines\r\n");
  // Both global files define Shrubs. As the first define wins, the text that box.qvm ends up with
  // shows which file was read first.
  WriteInf("data/zz/global_excludes.inf",
           "EXCLUDE\tHidden\r\n"
           "DEFINE\tShrubs\tFrom excludes\r\n",
           true);
  WriteInf("data/plant/plants.inf",
           "File\tCategory\r\n"
           "oak.qvm\tTrees\r\n"
           "box.qvm\tShrubs\r\n"
           "secret.qvm\tHidden, Trees\r\n"
           "shown.qvm\tTrees, Hidden\r\n"
           "empty.qvm\t, Palms\r\n");
  info.LoadAll();
  EXPECT_TRUE(Logged("Loading resource information..."));
  EXPECT_TRUE(Logged("Resource information loading complete."));

  EXPECT_EQ(Texts(Find("data\\plant\\oak.qvm")->categories), QStringList{"Shade Trees"});
  // The excludes file was read before the defines file.
  EXPECT_EQ(Texts(Find("data\\plant\\box.qvm")->categories), QStringList{"From excludes"});
  // Excluded items stay, marked, with their strings as read.
  const ResourceItem* secret = Find("data\\plant\\secret.qvm");
  ASSERT_NE(secret, nullptr);
  // The first category decides: secret.qvm lists Hidden first and is excluded, shown.qvm lists it
  // second and is not.
  EXPECT_TRUE(secret->excluded);
  EXPECT_EQ(Texts(secret->categories), (QStringList{"Hidden", "Trees"}));
  EXPECT_FALSE(Find("data\\plant\\shown.qvm")->excluded);

  QStringList categories{"shade trees"};
  info.CollectCategories("data\\plant\\", kFileModel, categories);
  // The items are walked in name order. The box adds From excludes, the empty part of ", Palms"
  // adds nothing, and oak's Shade Trees is already there apart from case. The excluded item is
  // passed over, so Hidden comes last, from shown.qvm.
  EXPECT_EQ(categories, (QStringList{"shade trees", "From excludes", "Palms", "Hidden"}));
  QStringList viaRealPath;
  // A full path with forward slashes and no separator at the end leads to the same folder entry.
  info.CollectCategories(app.programFolder + "data/plant", kFileModel, viaRealPath);
  EXPECT_EQ(viaRealPath.size(), 4);
}

TEST_F(ResourceInfoTest, LoadAllReadsFilesInPathOrderAndPackedDuplicatesOnce) {
  WriteInf("data/b/second.inf", "File\tCategory\r\nx.jpg\tOld\r\n");
  // Written second but first in path order, so its define is known when the category Old is read
  // from the folders b and c.
  WriteInf("data/a/first.inf", "DEFINE\tOld\tNew\r\n");
  DataPackWriter writer;
  ASSERT_TRUE(writer.AddFile("data\\b\\second.inf", "File\tCategory\r\ny.jpg\tPacked\r\n", 1));
  ASSERT_TRUE(writer.AddFile("data\\c\\packed.inf", "File\tCategory\r\nz.jpg\tOld\r\n", 1));
  WriteFile(app.programFolder + "data/pack.dat", writer.ToBytes());
  SuperFileMgr files;
  // With a file manager installed, LoadAll also takes the .inf files inside the pack;
  // data\c\packed.inf exists nowhere on disk.
  SetSuperFileMgr(&files);
  info.LoadAll();

  const ResourceFolder* entry = nullptr;
  const ResourceItem* x = info.FindFile("data\\b\\x.jpg", kFilePicture, &entry);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Texts(x->categories), QStringList{"New"});
  // The disk file shadows the packed one of the same path: read once.
  EXPECT_EQ(entry->items.size(), 1u);
  const ResourceItem* z = info.FindFile("data\\c\\z.jpg", kFilePicture);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(Texts(z->categories), QStringList{"New"});
}

TEST_F(ResourceInfoTest, ItemsOfOtherKindsGetTheirOwnFolderEntry) {
  WriteInf("data/mix/models.inf", "File\tCategory\r\na.qvm\tM\r\n");
  WriteInf("data/mix/pictures.inf", "File\tCategory\r\na.jpg\tP\r\nb.png\tQ\r\n");
  WriteInf("data/mix/more.inf", "File\tCategory\r\nc.qvm\tN\r\n");
  for (const char* name : {"models", "pictures", "more"})
    ASSERT_TRUE(info.LoadFile(QString("data\\mix\\%1.inf").arg(name)));
  // models.inf and more.inf share folder and kind and so fill one entry, while pictures.inf gets a
  // second entry for the same folder.
  ASSERT_EQ(info.Folders().size(), 2u);
  // Folder lookup ignores case and does without the trailing backslash. A kind with no entry gives
  // -1.
  EXPECT_EQ(info.FindFolder("data\\MIX\\", kFileModel), 0);
  EXPECT_EQ(info.FindFolder("data\\mix", kFilePicture), 1);
  EXPECT_EQ(info.FindFolder("data\\mix\\", kFileSound), -1);
  EXPECT_EQ(info.Folders()[0].items.size(), 2u);

  const int kinds[] = {kFileSound, kFilePicture, kFileModel};
  const ResourceFolder* entry = nullptr;
  // The kinds are tried in the order given, and the match is on the base name alone. Sound has no
  // entry, so pictures are asked before models, although the name ends in .qvm.
  const ResourceItem* item = info.FindFileInSets("data\\mix\\a.qvm", kinds, &entry);
  // The picture entry answers first: a.jpg's base name is "a" too.
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(entry->kind, kFilePicture);
  EXPECT_EQ(Texts(item->categories), QStringList{"P"});

  QStringList all;
  // The result follows the order of kinds, then item names: P and Q from the pictures, M and N
  // from the models.
  info.CollectCategoriesOfKinds("data\\mix\\", kinds, all);
  EXPECT_EQ(all, (QStringList{"P", "Q", "M", "N"}));
}

TEST_F(ResourceInfoTest, ExtraFieldsAreDroppedWithTheLineNumber) {
  WriteInf("data/x/x.inf",
           "DEFINE\tA\tB\r\n"
           "File\tCategory\tMaker\r\n"
           "\r\n"
           "a.jpg\tC\tM\r\n"
           "EXCLUDE\tNothing\r\n"
           "b.jpg\tC\tM\tExtra\r\n");
  ASSERT_TRUE(info.LoadFile("data\\x\\x.inf"));
  // The number reported is not the position in the file: b.jpg stands on the sixth line, yet the
  // message says 3. The fields found are 4, against the 3 columns of the header.
  EXPECT_TRUE(Logged("Resource info file data\\x\\x.inf: ignoring extra field in line 3 "
                     "(fields=4, expected=3)"));
  EXPECT_EQ(Texts(Find("data\\x\\b.jpg", kFilePicture)->values), QStringList{"M"});
}

TEST_F(ResourceInfoTest, DamagedFilesAreRefusedOrReadSafely) {
  QByteArray longLine = "File\tCategory\r\n" + QByteArray(5000, 'a') + ".jpg\tC\r\n";
  // This makes 2002 columns and 2000 lines with a single field. Padding each item to the full
  // width would store about four million empty values, which the size check in the loop below
  // would catch.
  QByteArray manyColumns = "File\tCategory" + QByteArray(2000, '\t') + "\r\n";
  for (int i = 0; i < 2000; ++i) manyColumns += "a" + QByteArray::number(i) + ".jpg\r\n";
  const struct {
    const char* what;
    QByteArray bytes;
    bool loads;
  } cases[] = {
      {"one-column header", "File only\r\na.jpg\tC\r\n", false},
      {"empty file", "", true},
      {"only blanks", "   \r\n\r\n", true},
      {"odd byte count in UTF-16", Raw("\xFF\xFE" "F\0i\0\t\0C\0\r\0\n\0a\0\t"), true},
      {"NUL bytes and garbage", Raw("F\0\t\x01\xFE\r\n\xFF\xFF\t\t\t\"\"\"\r\n"), true},
      {"a define without a name is a header", "DEFINE\t\tx\r\na.jpg\tC\r\n", true},
      {"line longer than 2047 characters", longLine, true},
      {"wide header, short lines", manyColumns, true},
  };
  for (const auto& c : cases) {
    ResourceInfo fresh;
    // Emptied for each case, so that a message left by an earlier one cannot satisfy the check.
    app.logLines.clear();
    WriteFile(app.programFolder + "data/bad/bad.inf", c.bytes);
    EXPECT_EQ(fresh.LoadFile("data\\bad\\bad.inf"), c.loads) << c.what;
    if (!c.loads) {
      EXPECT_TRUE(Logged("Resource info file data\\bad\\bad.inf: invalid format (ignoring)"))
          << c.what;
    }
    // Empty values at the end of a line take no room.
    for (const ResourceFolder& folder : fresh.Folders()) {
      for (const ResourceItem& item : folder.items) EXPECT_LE(item.values.size(), 2u) << c.what;
    }
  }
  // A file that does not exist fails to load, unlike an empty one, which loads and yields nothing.
  EXPECT_FALSE(info.LoadFile("data\\bad\\missing.inf"));

  // The one-column header fails LoadAll with the warning; the others load.
  WriteFile(app.programFolder + "data/bad/bad.inf", "File only\r\n");
  // The folder bad sorts before good, so finding g.jpg also shows that LoadAll carries on after a
  // file that failed.
  WriteInf("data/good/good.inf", "File\tCategory\r\ng.jpg\tFine\r\n");
  app.logLines.clear();
  info.LoadAll();
  EXPECT_TRUE(Logged("Warning: Error reading " + app.programFolder + "data/bad/bad.inf"));
  EXPECT_NE(Find("data\\good\\g.jpg", kFilePicture), nullptr);
}

TEST_F(ResourceInfoTest, ACustomDataItemIsReadFromItsOwnInfoFile) {
  const QString folder = app.CustomDataFolder() + "Rocks/";
  WriteFile(folder + "granite.jpg", "picture");
  // The name and category fields are empty on purpose: the name is taken from the file, granite,
  // and the category from the folder, Rocks.
  WriteFile(folder + "granite.inf", Utf16("\"Name\"\t\"Category\"\t\"Maker\"\t\"DisplayName\"\r\n"
                                          "\t\t\"Stone Co\"\t\"Grey Granite\"\r\n"));
  const ResourceFolder* entry = nullptr;
  // Nothing was loaded beforehand. The lookup itself reads granite.inf and keeps the result in the
  // scratch folder, which is why entry points there and not into Folders().
  const ResourceItem* item = info.FindFile("Custom Data\\Rocks\\granite.jpg", kFilePicture, &entry);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(entry, &info.ScratchFolder());
  EXPECT_EQ(entry->kind, kFilePicture);
  EXPECT_EQ(T(item->name), "granite");
  EXPECT_EQ(Texts(item->categories), QStringList{"Rocks"});
  EXPECT_EQ(T(item->displayName), "Grey Granite");
  EXPECT_EQ(Texts(item->values), QStringList{"Stone Co"});

  // Outside the Custom Data folder, or without an ".inf" beside it: none.
  WriteFile(app.programFolder + "data/rocks/granite.inf", "Name\tCategory\r\n\t\r\n");
  EXPECT_EQ(info.FindFile("data\\rocks\\granite.jpg", kFilePicture), nullptr);
  EXPECT_EQ(info.FindFile("Custom Data\\Rocks\\slate.jpg", kFilePicture), nullptr);
  // A lookup that finds nothing also resets the scratch folder, so item and entry from the first
  // lookup must not be used from here on.
  EXPECT_EQ(info.ScratchFolder().kind, -1);
}

TEST_F(ResourceInfoTest, WriteItemInfoWritesAFileThatReadsBack) {
  ResourceFolder entry;
  // DisplayName is not among these columns. The writer adds it as the last one when the item has a
  // display name.
  for (const char* column : {"Name", "Category", "Maker", "Product"})
    entry.columns.push_back(app.InternString(column));
  ResourceItem item;
  item.name = app.InternString("slate");
  item.categories.push_back(app.InternString("Ignored"));
  item.values = {app.InternString("Stone Co"), app.InternString("Slate 2")};
  item.displayName = app.InternString("Blue Slate");
  entry.items.push_back(item);

  // No step above creates the folder New Rocks, so the writer has to make it.
  ASSERT_TRUE(ResourceInfo::WriteItemInfo("Custom Data\\New Rocks\\slate.inf", entry));
  QFile file(app.CustomDataFolder() + "New Rocks/slate.inf");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(),
            Utf16("\"Name\"\t\"Category\"\t\"Maker\"\t\"Product\"\t\"DisplayName\"\r\n"
                  "\t\t\"Stone Co\"\t\"Slate 2\"\t\"Blue Slate\"\r\n"));

  WriteFile(app.CustomDataFolder() + "New Rocks/slate.jpg", "picture");
  const ResourceItem* back = info.LoadItemInfo("Custom Data\\New Rocks\\slate.jpg", kFilePicture);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(T(back->displayName), "Blue Slate");
  EXPECT_EQ(Texts(back->values), (QStringList{"Stone Co", "Slate 2"}));
  EXPECT_EQ(Texts(back->categories), QStringList{"New Rocks"});

  // Shapes that cannot be written.
  ResourceFolder twoItems = entry;
  twoItems.items.push_back(item);
  ResourceFolder tooManyValues = entry;
  // Four columns less name and category leave room for two values; this is the third.
  tooManyValues.items[0].values.push_back(app.InternString("extra"));
  ResourceFolder twoColumns;
  twoColumns.columns = {app.InternString("Name"), app.InternString("Category")};
  twoColumns.items.push_back(ResourceItem());
  const struct {
    const char* what;
    // A reference, so the folders must stay alive and unchanged until the loop is done. twoColumns
    // is altered only after it.
    const ResourceFolder& folder;
    QString path;
  } refused[] = {
      {"two items", twoItems, "Custom Data\\x.inf"},
      {"more values than columns", tooManyValues, "Custom Data\\x.inf"},
      {"fewer than three columns", twoColumns, "Custom Data\\x.inf"},
      {"outside the data folders", entry, "Custom Data\\..\\..\\escape.inf"},
  };
  for (const auto& c : refused)
    EXPECT_FALSE(ResourceInfo::WriteItemInfo(c.path, c.folder)) << c.what;
  // A refusal must come before the file is opened for writing, or an empty x.inf would be left
  // behind.
  EXPECT_FALSE(QFile::exists(app.CustomDataFolder() + "x.inf"));

  // Two columns and a display name make three.
  twoColumns.items[0].displayName = app.InternString("Named");
  EXPECT_TRUE(ResourceInfo::WriteItemInfo("Custom Data\\y.inf", twoColumns));
}

}  // namespace
