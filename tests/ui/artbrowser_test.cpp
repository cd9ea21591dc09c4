// The library browser's model over a small library on disk (a picture
// library with its .inf file, a plant library of models and picture cards,
// a user's custom-data copy), and the dialog's OK, layout and placement.
#include "ui/artbrowser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <memory>

#include "app/settings.h"
#include "core/filemgr.h"
#include "core/object.h"
#include "core/resourceinfo.h"
#include "core/shapefile.h"
#include "fakepickerdialogs.h"
#include "framefixture.h"
#include "geometry/shape.h"
#include "platform/profile.h"
#include "platform/textfile.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"
#include "ui/statics.h"
#include "ui/uimetrics.h"
#include "util/paths.h"

namespace {

// Library names are relative, use backslashes and end folders with one. The tests hand such names
// to the browser but create the files themselves with forward slashes under the fake application's
// folders.
const QString kPics = QStringLiteral("data\\pics\\");

// Makes the parent folders first, so callers can name files in folders that don't exist yet. A
// failed ASSERT returns from this helper alone: the failure is recorded, but the caller carries
// on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Favorite links are compared byte for byte, so both the expected bytes and the hand-made links go
// through the same encoder: the mark FF FE, then little-endian UTF-16.
QByteArray Utf16WithMark(const QString& text) {
  return platform::EncodeText(text, platform::TextEncoding::kUtf16LeBom);
}

// Builds the library on disk, then puts this fixture's own information table and file manager in
// the global places where the browser looks them up. SetUp and TearDown must mirror each other,
// because the globals only borrow pointers to members that die with the fixture.
class ArtBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    // The remembered states are static and keyed by the opener's context number. Without the
    // reset, a test would open in the category an earlier test left under the same number.
    ArtBrowser::ResetStates();
    previousInfo_ = ArtBrowser::SetResourceInfo(&info);
    const QString program = app.programFolder;
    const QString custom = app.CustomDataFolder();
    // A picture library: three listed pictures, one hidden by an
    // exclusion, and a file of another kind.
    WriteBytes(program + "data/pics/pics.inf",
               "EXCLUDE\tHidden\r\n"
               "File\tCategory\tDisplayName\r\n"
               "oak bark.jpg\tTrees, Bark\tOak Bark\r\n"
               "birch.jpg\tTrees\t\r\n"
               "slate.png\tStone\tBlue Slate\r\n"
               "secret.jpg\tHidden\tSecret\r\n");
    // The files hold a single "x", so no expectation may depend on picture content. notes.txt is
    // neither listed in the .inf file nor of the picture kind; birch.jpg is listed with an empty
    // display name and so shows its base name.
    for (const char* name : {"oak bark.jpg", "birch.jpg", "slate.png", "secret.jpg", "notes.txt"})
      WriteBytes(program + "data/pics/" + name, "x");
    // The user's own pictures: one in the library's Custom folder, one
    // stored straight in its Favorites folder.
    WriteBytes(custom + "pics/Custom/mine.jpg", "x");
    // This is a real picture and not a .fav link, so "fav" shows up in the expected lists of
    // picture browsers even when no favorite has been added.
    WriteBytes(custom + "pics/Favorites/fav.jpg", "x");
    // A plant library: models described by values (botanical name, zones,
    // age, height), one with fewer values; a picture card without any.
    WriteBytes(program + "data/plant/plant.inf",
               "File\tCategory\tBotanical\tZones\tAge\tHeight\tDisplayName\r\n"
               "Red Maple.qvm\tTrees\tAcer rubrum\t3,4,5\t20\t600\tThe Red Maple\r\n"
               "Sunflower.qvm\tAnnuals\tHelianthus annuus\t 2, 11\t1\t72\r\n"
               "Saguaro.qvm\tcactus\tCarnegiea gigantea\t9,10\t50\t400\r\n"
               "Mystery.qvm\tOddities\t\t12\r\n");
    // Mystery's row ends after its zones: an empty botanical name, then 12. Two of the four plant
    // values are therefore missing, which the padding test relies on. Red Maple is the one plant
    // with a display name, to show that plant mode ignores it.
    for (const char* name : {"Red Maple.qvm", "Sunflower.qvm", "Saguaro.qvm", "Mystery.qvm"})
      WriteBytes(program + "data/plant/" + name, "x");
    // The card lies in a second folder and has no .inf row. It is what a plant browser lists when
    // it shows pictures instead of models.
    WriteBytes(program + "data/plant_picture/Rose.tga", "x");
    // Material folders.
    WriteBytes(program + "data/rock/granite.jpg", "x");
    WriteBytes(program + "data/building/roof/shingle.jpg", "x");

    // Created once the files above are on disk and installed before the tables are loaded. files_
    // owns the manager; the global holds a plain pointer to it.
    files_ = std::make_unique<SuperFileMgr>();
    previousFiles_ = SetSuperFileMgr(files_.get());
    // A fatal failure in SetUp skips the test body but still runs TearDown, so the globals are put
    // back even when a table can't be read.
    ASSERT_TRUE(info.LoadFile(QStringLiteral("data\\pics\\pics.inf")));
    ASSERT_TRUE(info.LoadFile(QStringLiteral("data\\plant\\plant.inf")));
  }

  // Runs before the members are destroyed, so neither global is left pointing at the dying manager
  // or table. The states are cleared again for the tests that follow in other fixtures.
  void TearDown() override {
    SetSuperFileMgr(previousFiles_);
    ArtBrowser::SetResourceInfo(previousInfo_);
    ArtBrowser::ResetStates();
  }

  // An empty selection with a fresh context opens on "All". Tests about remembered state pass
  // their own context number, since two browsers with the same number share one state.
  std::unique_ptr<ArtBrowser> Pictures(const QString& selection = QString(), int context = 1) {
    return std::make_unique<ArtBrowser>(nullptr, std::vector<int>{ArtBrowser::kPicture}, selection,
                                        QStringList{kPics}, QStringLiteral("Pictures"), context);
  }
  // The kind passed here does not decide what is listed: with an empty selection a plant browser
  // starts on the picture cards. Tests that need the models therefore pass a .qvm file as the
  // selection.
  std::unique_ptr<ArtBrowser> Plants(const QString& selection = QString(), int context = 2) {
    return std::make_unique<ArtBrowser>(nullptr, std::vector<int>{ArtBrowser::kModel}, selection,
                                        QStringList{QStringLiteral("data\\plant\\")},
                                        QStringLiteral("Plants"), context);
  }

  // Keeps the order in which the browser lists the items, for tests where that order matters.
  // ListItems fills two parallel lists, path and shown name, hence the size check.
  static QStringList Names(ArtBrowser& browser) {
    QStringList paths, names;
    browser.ListItems(paths, names);
    EXPECT_EQ(paths.size(), names.size());
    return names;
  }
  // For tests where the listing order is not the point: sorts ignoring case, so expected lists
  // must be written in that order too, as "birch", "Blue Slate", "fav".
  static QStringList SortedNames(ArtBrowser& browser) {
    QStringList names = Names(browser);
    names.sort(Qt::CaseInsensitive);
    return names;
  }

  // Declared before the table and the manager, so it is destroyed after them and its folders
  // outlast both.
  FakeApp app;
  ResourceInfo info;

 private:
  std::unique_ptr<SuperFileMgr> files_;
  SuperFileMgr* previousFiles_ = nullptr;
  ResourceInfo* previousInfo_ = nullptr;
};

TEST_F(ArtBrowserTest, CategoriesListTheirItemsWithTheirNames) {
  auto browser = Pictures();
  // Gives Favorites both sources at once: the picture stored in the folder and the target of a
  // link. The last case checks their order.
  ASSERT_TRUE(browser->AddFavorite(QStringLiteral("data\\pics\\birch.jpg")));
  browser->Refresh(false);
  struct Case {
    const char* category;
    const char* search;
    QStringList names;
  };
  const Case cases[] = {
      // Delivered items first (by name), then the custom-data folders; the
      // excluded item and the text file never show.
      {"All", "", {"birch", "Oak Bark", "Blue Slate", "mine", "fav"}},
      {"Trees", "", {"birch", "Oak Bark"}},
      {"tREES", "", {"birch", "Oak Bark"}},
      {"Stone", "", {"Blue Slate"}},
      {"Hidden", "", {}},
      // An item without information is filed under its folder's name.
      {"Custom", "", {"mine"}},
      {"Search", "", {"birch", "Oak Bark", "Blue Slate", "mine", "fav"}},
      // The search looks in the shown names, ignoring case.
      {"Search", "BARK", {"Oak Bark"}},
      {"Search", "slate", {"Blue Slate"}},
      {"Search", "nothing like it", {}},
      // The Favorites folder's own items, then the links' targets.
      {"Favorites", "", {"fav", "birch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category) + " / " + c.search);
    // The text is set before the category, so that the list made for "Search" sees this row's
    // text. An empty text matches all five items.
    browser->SetSearchText(QString::fromUtf8(c.search));
    browser->SetCategory(QString::fromUtf8(c.category));
    // The category comes back as it was given: "tREES" stays "tREES" although it lists the items
    // filed under "Trees".
    EXPECT_EQ(browser->GetCurrentCategory(), QString::fromUtf8(c.category));
    EXPECT_EQ(Names(*browser), c.names);
  }
}

TEST_F(ArtBrowserTest, PlantSearchMatchesNamesZonesAndTypes) {
  // The browser is never handed this object, yet the search criteria and the sort choice reach it
  // through the settings. Declared first, it exists before the browser and outlives it.
  Settings settings;
  auto browser = Plants(QStringLiteral("data\\plant\\Red Maple.qvm"));
  ASSERT_TRUE(browser->IsPlantMode());
  struct Case {
    const char* label;
    QString common;
    QString botanical;
    std::vector<int> zones;  // empty: all zones
    std::vector<int> types;  // indices of the type flags; empty: all types
    QStringList names;
  };
  const QStringList all = {"Mystery", "Red Maple", "Saguaro", "Sunflower"};
  // Type flags: 0 Annuals, 1 Perennials, 2 Water Garden, 3 Trees, 4 Shrubs,
  // 5 Tropical, 6 Cactus.
  const Case cases[] = {
      {"everything", {}, {}, {}, {}, all},
      {"common name part", "MAPLE", {}, {}, {}, {"Red Maple"}},
      {"botanical name part", {}, "helianthus", {}, {}, {"Sunflower"}},
      {"botanical name missing", {}, "a", {}, {}, {"Red Maple", "Saguaro", "Sunflower"}},
      {"one zone of a list", {}, {}, {5}, {}, {"Red Maple"}},
      {"zone read past blanks", {}, {}, {11}, {}, {"Sunflower"}},
      {"no plant in the zone", {}, {}, {1}, {}, {}},
      {"type in another case", {}, {}, {}, {6}, {"Saguaro"}},
      {"two types", {}, {}, {}, {0, 3}, {"Red Maple", "Sunflower"}},
      {"zone and type together", {}, {}, {10}, {3}, {}},
  };
  // All criteria must hold together. The last row asks for zone 10 and Trees: Saguaro grows in
  // zone 10 but is a cactus, and Red Maple is a tree but has zones 3 to 5, so nothing is left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Fresh criteria for each row match everything, as the first row shows, so a row only has to
    // narrow what it names. Mystery has no botanical name and a category outside the type flags,
    // so it appears in the unfiltered row alone.
    PlantSearchCriteria criteria;
    criteria.commonName = c.common;
    criteria.botanicalName = c.botanical;
    if (!c.zones.empty()) {
      criteria.zones.fill(false);
      // Zones count from 1 but the flags from 0: zone 11 sets zones[10], which finds Sunflower
      // through its list " 2, 11". The allZones flag is not touched here.
      for (int zone : c.zones) criteria.zones[size_t(zone - 1)] = true;
    }
    if (!c.types.empty()) {
      criteria.types.fill(false);
      // Types are indexed directly: {0, 3} sets Annuals and Trees and finds Sunflower and Red
      // Maple.
      for (int type : c.types) criteria.types[size_t(type)] = true;
    }
    settings.SetLibraryPlantSearch(criteria);
    // Choosing the category again makes the browser search anew. Storing the criteria comes first,
    // because the search reads them from the settings and not from the browser's search text.
    browser->SetCategory(ArtBrowser::kSearch);
    EXPECT_EQ(SortedNames(*browser), c.names);
  }
}

TEST_F(ArtBrowserTest, ShownNamesFollowTheModeAndTheBotanicalSort) {
  Settings settings;
  // The choice is kept in the profile, so it is set here instead of counting on a default.
  settings.SetSortPlantsByBot(false);
  auto pictures = Pictures();
  // Outside plant mode: the display name, else the file's base name.
  EXPECT_EQ(SortedNames(*pictures),
            (QStringList{"birch", "Blue Slate", "fav", "mine", "Oak Bark"}));

  auto plants = Plants(QStringLiteral("data\\plant\\Red Maple.qvm"));
  // The selection opened the browser in "Trees", which holds just the one plant; "All" is needed
  // to see the four.
  plants->SetCategory(ArtBrowser::kAll);
  // Plant mode ignores display names.
  EXPECT_EQ(SortedNames(*plants), (QStringList{"Mystery", "Red Maple", "Saguaro", "Sunflower"}));
  plants->SetSortByBotanical(true);
  EXPECT_TRUE(settings.sortPlantsByBot);
  plants->SetCategory(ArtBrowser::kAll);
  // A plant without a botanical name keeps its file name.
  EXPECT_EQ(SortedNames(*plants),
            (QStringList{"Acer rubrum", "Carnegiea gigantea", "Helianthus annuus", "Mystery"}));
  // Switching back is part of the check and also leaves the stored choice turned off.
  plants->SetSortByBotanical(false);
  EXPECT_FALSE(settings.sortPlantsByBot);
}

// Each block closes its browser before the next one opens, so what carries over comes from the
// static state of context 5. The blocks build on each other and can't be reordered.
TEST_F(ArtBrowserTest, EachOpenerRemembersItsCategoryAndSearch) {
  const QString slate = QStringLiteral("data\\pics\\slate.png");
  const QString birch = QStringLiteral("data\\pics\\birch.jpg");
  {
    // A selection opens in its own first category.
    auto browser = Pictures(slate, 5);
    EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Stone"));
    // Both the text and the "Search" category are left behind on purpose; the next block expects
    // the two back together.
    browser->SetSearchText(QStringLiteral("bark"));
    browser->SetCategory(ArtBrowser::kSearch);
  }
  {
    // The same opener and selection: the search is back.
    auto browser = Pictures(slate, 5);
    EXPECT_EQ(browser->GetCurrentCategory(), ArtBrowser::kSearch);
    EXPECT_EQ(browser->GetSearchText(), QStringLiteral("bark"));
    browser->SetCategory(ArtBrowser::kFavorites);
  }
  {
    // Another selection: the remembered Favorites are dropped for the
    // selection's category.
    auto browser = Pictures(birch, 5);
    EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Trees"));
    browser->SetCategory(QStringLiteral("Stone"));
  }
  {
    // Without a selection the remembered category stays.
    auto browser = Pictures(QString(), 5);
    // "Stone" was left by the birch block, although birch itself is filed under "Trees". With no
    // selection to weigh against it, the category is kept.
    EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Stone"));
    // A selection outside it brings its own category.
  }
  {
    auto browser = Pictures(birch, 5);
    // The state still says "Stone", which doesn't hold birch, so the selection's first category
    // wins.
    EXPECT_EQ(browser->GetCurrentCategory(), QStringLiteral("Trees"));
  }
  // Another opener starts afresh.
  auto other = Pictures(QString(), 6);
  EXPECT_EQ(other->GetCurrentCategory(), ArtBrowser::kAll);
  EXPECT_TRUE(other->GetSearchText().isEmpty());
  // Checked with ASSERT because the next line dereferences it; FindState returns a pointer that
  // can be null. The state keeps the selection of the last block, in its library-relative form.
  ASSERT_NE(ArtBrowser::FindState(5), nullptr);
  EXPECT_EQ(ArtBrowser::FindState(5)->selection, birch);
}

TEST_F(ArtBrowserTest, FavoriteLinksRoundTrip) {
  auto browser = Pictures();
  const QString item = QStringLiteral("data\\pics\\oak bark.jpg");
  // The link's name is the item's file name with the dot turned into an underscore, plus ".fav":
  // "oak bark.jpg" gives "oak bark_jpg.fav". The extension stays part of it, so a picture of the
  // same name but another kind gets a link of its own.
  const QString link = browser->GetFavoriteLinkPath(item);
  EXPECT_EQ(link, app.CustomDataFolder() + "pics/Favorites/oak bark_jpg.fav");
  // Given the full path here, AddFavorite still writes the relative name, as the bytes below show.
  // The link therefore doesn't depend on where the program is installed.
  ASSERT_TRUE(browser->AddFavorite(NormalizeDataPath(item)));
  QFile file(link);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // UTF-16 with a mark: the relative path and a line end.
  EXPECT_EQ(file.readAll(), Utf16WithMark(item + "\r\n"));
  // Closed before the link is overwritten and removed below; on Windows an open handle can block
  // the removal.
  file.close();
  EXPECT_EQ(ArtBrowser::ReadFavoriteLink(link), NormalizeDataPath(item));
  // Adding again overwrites the one link.
  ASSERT_TRUE(browser->AddFavorite(item));
  // The second add used the relative name and the first the full path. Both must lead to the same
  // link file, or "Oak Bark" would be listed twice.
  browser->SetCategory(ArtBrowser::kFavorites);
  EXPECT_EQ(Names(*browser), (QStringList{"fav", "Oak Bark"}));
  // Removing takes the link file away and nothing else: the stored picture "fav" stays listed.
  EXPECT_TRUE(browser->RemoveFavorite(item));
  EXPECT_FALSE(QFileInfo::exists(link));
  browser->SetCategory(ArtBrowser::kFavorites);
  EXPECT_EQ(Names(*browser), QStringList{"fav"});
}

TEST_F(ArtBrowserTest, LinksOutsideTheLibraryOrBrokenAreSkipped) {
  auto browser = Pictures();
  // These two files exist, so documents.fav and program.fav must be refused for where they lead.
  // gone.fav covers a target inside the library that is missing.
  WriteBytes(app.documentsFolder + "private.jpg", "x");
  WriteBytes(app.programFolder + "hortane.ini", "x");
  const QString favorites = browser->GetFavoritesFolder();
  struct Case {
    const char* file;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"absolute.fav", Utf16WithMark("/etc/passwd\r\n")},
      {"up.fav", Utf16WithMark("data\\..\\..\\private.jpg\r\n")},
      {"documents.fav", Utf16WithMark(app.documentsFolder + "private.jpg\r\n")},
      {"program.fav", Utf16WithMark("hortane.ini\r\n")},
      {"gone.fav", Utf16WithMark("data\\pics\\gone.jpg\r\n")},
      {"long.fav", Utf16WithMark("data\\pics\\" + QString(300, QLatin1Char('a')) + ".jpg\r\n")},
      {"empty.fav", QByteArray()},
      {"markonly.fav", QByteArray("\xFF\xFE", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The refused links stay in the folder, so the listing at the end has to pass over all eight
    // and still find good.fav.
    WriteBytes(favorites + c.file, c.bytes);
    EXPECT_TRUE(ArtBrowser::ReadFavoriteLink(favorites + c.file).isEmpty());
  }
  WriteBytes(favorites + "good.fav", Utf16WithMark("data\\pics\\slate.png\r\n"));
  browser->SetCategory(ArtBrowser::kFavorites);
  // The stored picture comes first, then the link's target under its own display name, not under
  // the name of the link file.
  EXPECT_EQ(Names(*browser), (QStringList{"fav", "Blue Slate"}));
}

TEST_F(ArtBrowserTest, SelectionAndItemsWithoutInformation) {
  // A selection with a resource-key suffix is cut before the '*'.
  auto pictures = Pictures(QStringLiteral("data\\pics\\birch.jpg*2*10"));
  EXPECT_EQ(pictures->GetSelection(), QStringLiteral("data\\pics\\birch.jpg"));

  // values is the length expected of the entry's value list: four for both plant rows, whatever
  // their .inf row supplies, and two for the picture.
  struct Case {
    const char* label;
    bool plants;
    QString path;
    QString category;
    size_t values;
  };
  const QString custom = app.CustomDataFolder();
  const Case cases[] = {
      {"user picture", false, custom + "pics/Custom/mine.jpg", "Custom", 2},
      {"plant card", true, app.programFolder + "data/plant_picture/Rose.tga", "plant_picture", 4},
      // An entry with fewer values is padded in plant mode.
      {"short plant entry", true, app.programFolder + "data/plant/Mystery.qvm", "Oddities", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto browser = c.plants ? Plants(QStringLiteral("data\\plant\\Red Maple.qvm")) : Pictures();
    // An item without an .inf row still gets an entry, filed under the name of its folder:
    // mine.jpg under "Custom", Rose.tga under "plant_picture". The path passed in is the full one.
    const ResourceItem* entry = browser->GetItemInfo(c.path);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->categories.size(), 1u);
    EXPECT_EQ(ResourceInfo::Text(entry->categories.front()), c.category);
    EXPECT_EQ(entry->values.size(), c.values);
    // The entry holds its name in lower case and without extension, so Mystery.qvm is stored as
    // "mystery". The category keeps its spelling.
    EXPECT_EQ(ResourceInfo::Text(entry->name), FileBaseName(c.path).toLower());
  }
}

TEST_F(ArtBrowserTest, PlantModeStartsWithTheSelectionsKind) {
  auto cards = Plants();
  EXPECT_FALSE(cards->GetShowModels());
  EXPECT_EQ(cards->GetKinds(), std::vector<int>{ArtBrowser::kPicture});
  EXPECT_EQ(Names(*cards), QStringList{"Rose"});

  auto models = Plants(QStringLiteral("data\\plant\\Saguaro.qvm"));
  EXPECT_TRUE(models->GetShowModels());
  EXPECT_EQ(models->GetKinds(), std::vector<int>{ArtBrowser::kModel});
  EXPECT_EQ(models->GetCurrentCategory(), QStringLiteral("cactus"));
  // Each of the two libraries has its own folders under the custom data.
  EXPECT_EQ(models->GetCustomFolder(), app.CustomDataFolder() + "plant/Custom/");
  // SetUp makes no custom folder for plants, so the browser itself must have created this one.
  EXPECT_TRUE(QFileInfo(models->GetFavoritesFolder()).isDir());
  models->SetShowModels(false);
  // "All" is chosen because the current category, "cactus", belongs to the models and has no
  // cards.
  models->SetCategory(ArtBrowser::kAll);
  EXPECT_EQ(Names(*models), QStringList{"Rose"});
  EXPECT_EQ(models->GetFavoritesFolder(), app.CustomDataFolder() + "plant_picture/Favorites/");
}

// The photo edition designs with plant pictures: its plant browser lists
// the picture folders even when the current plant is a model, and cannot
// be switched to the models. A browser over the background photographs is
// no plant browser.
TEST_F(ArtBrowserTest, PhotoEditionPlantBrowserListsPicturesOnly) {
  // Must be in place before the browser is built, since construction decides between models and
  // pictures. In the test above the same selection starts with the models.
  ScopedEdition photo(Edition::Photo);
  auto plants = Plants(QStringLiteral("data\\plant\\Saguaro.qvm"));
  ASSERT_TRUE(plants->IsPlantMode());
  EXPECT_FALSE(plants->GetShowModels());
  EXPECT_EQ(plants->GetKinds(), std::vector<int>{ArtBrowser::kPicture});
  plants->SetCategory(ArtBrowser::kAll);
  EXPECT_EQ(Names(*plants), QStringList{"Rose"});
  // The request is ignored without an error, and the listing afterwards is still the card.
  plants->SetShowModels(true);
  EXPECT_FALSE(plants->GetShowModels());
  plants->SetCategory(ArtBrowser::kAll);
  EXPECT_EQ(Names(*plants), QStringList{"Rose"});

  auto backgrounds = std::make_unique<ArtBrowser>(
      nullptr, std::vector<int>{ArtBrowser::kPicture}, QString(),
      QStringList{QStringLiteral("data\\picture2\\background\\")}, QStringLiteral("Photos"), 3);
  EXPECT_FALSE(backgrounds->IsPlantMode());
}

TEST_F(ArtBrowserTest, MaterialModeAddsTheOptionalFolders) {
  // The first entry is a marker and no folder: it turns material mode on and does not appear in
  // GetFolders().
  const QStringList opened = {QStringLiteral("#MATERIAL"), QStringLiteral("data\\rock\\")};
  auto browser = std::make_unique<ArtBrowser>(nullptr, std::vector<int>{ArtBrowser::kPicture},
                                              QString(), opened, QString(), 9);
  ASSERT_TRUE(browser->IsMaterialMode());
  QStringList expected = {QStringLiteral("data\\rock\\")};
  for (const QString& folder : ArtBrowser::MaterialFolders()) {
    if (folder != QStringLiteral("data\\rock\\")) expected.append("#" + folder);
  }
  EXPECT_EQ(browser->GetFolders(), expected);
  // The optional folders are left out until they are asked for.
  browser->SetCategory(ArtBrowser::kAll);
  EXPECT_EQ(Names(*browser), QStringList{"granite"});
  browser->SetShowAllMaterials(true);
  browser->SetCategory(ArtBrowser::kAll);
  EXPECT_EQ(SortedNames(*browser), (QStringList{"granite", "shingle"}));
  EXPECT_TRUE(ArtBrowser::FindState(9)->showAllMaterials);

  // A selection from an optional folder shows them all from the start.
  auto roof = std::make_unique<ArtBrowser>(nullptr, std::vector<int>{ArtBrowser::kPicture},
                                           QStringLiteral("data\\building\\roof\\shingle.jpg"),
                                           opened, QString(), 10);
  // No call has asked for the optional folders. The browser turned them on while opening, because
  // shingle.jpg lies in one, and stored that in the state of context 10 as well.
  EXPECT_TRUE(roof->GetShowAllMaterials());
  EXPECT_TRUE(ArtBrowser::FindState(10)->showAllMaterials);
}

TEST_F(ArtBrowserTest, OkNeedsASelection) {
  auto browser = Pictures();
  // Items are found by their dialog number: 1 is OK and 2 is Cancel.
  QWidget* ok = browser->GetItem(1);
  ASSERT_NE(ok, nullptr);
  EXPECT_FALSE(ok->isEnabled());
  // A disabled button stops clicks but not direct calls, so both ways of closing are tried and
  // must be refused. Rejected is also the result of a dialog that hasn't been closed.
  browser->OnOK();
  browser->accept();
  EXPECT_EQ(browser->result(), QDialog::Rejected);

  const QString slate = QStringLiteral("data\\pics\\slate.png");
  // Takes the full path and hands back the relative name, so callers can store the selection as it
  // is.
  browser->Select(NormalizeDataPath(slate));
  EXPECT_EQ(browser->GetSelection(), slate);
  EXPECT_TRUE(ok->isEnabled());
  auto* status = browser->Item<Static>(ArtBrowser::kStatusId);
  ASSERT_NE(status, nullptr);
  // The status line names the item as the library does, not by where the
  // file lies on this machine.
  EXPECT_EQ(status->GetText(), slate);
  browser->Select(QString());
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(status->GetText().isEmpty());

  // A selection that is no listed item is still the result.
  const QString gone = QStringLiteral("data\\pics\\gone.jpg");
  browser->Select(gone);
  browser->accept();
  EXPECT_EQ(browser->result(), QDialog::Accepted);
  EXPECT_EQ(browser->GetSelection(), gone);
}

TEST_F(ArtBrowserTest, WindowIsLaidOutInDialogUnitsAndKeepsItsPlace) {
  // Empties the stored placement, so the first window opens at its default size and not where an
  // earlier run left it.
  platform::GetProfile().WriteProfileBinary(QStringLiteral("Settings"),
                                            QStringLiteral("ArtBrowser"), QByteArray());
  // The height is held between 8 and 200 dialog units: 2 becomes 8 and 500 becomes 200. It is
  // shared by all browsers, so the 120 set last goes into the geometry expected below.
  ArtBrowser::SetInfoPanelHeight(2);
  EXPECT_EQ(ArtBrowser::InfoPanelHeight(), 8);
  ArtBrowser::SetInfoPanelHeight(500);
  EXPECT_EQ(ArtBrowser::InfoPanelHeight(), 200);
  ArtBrowser::SetInfoPanelHeight(120);

  const UiMetrics& metrics = GetUiMetrics();
  QRect placed;
  {
    auto browser = Pictures();
    EXPECT_EQ(browser->windowTitle(), QStringLiteral("Choose artwork"));
    EXPECT_EQ(browser->minimumSize(), QSize(240, 200));
    browser->show();
    // Without a main window: the screen's size less 50, at least 700 x 500.
    EXPECT_GE(browser->width(), 700);
    EXPECT_GE(browser->height(), 500);
    // A fixed size makes the expected geometry independent of the screen; the events must run
    // before positions are read.
    browser->resize(720, 540);
    QApplication::processEvents();
    // The splitter sits over the information panel, which ends 20 units
    // above the bottom; OK and Cancel in the bottom right corner.
    QWidget* splitter = browser->GetItem(ArtBrowser::kSplitterId);
    ASSERT_NE(splitter, nullptr);
    // Counting up from the bottom: 20 units for the buttons, 120 for the panel, then 3 for the
    // splitter itself. Each term is converted to pixels separately, because rounding can make
    // DialogY(120) + DialogY(3) differ from DialogY(123).
    const int panelBottom = browser->height() - metrics.DialogY(20);
    EXPECT_EQ(
        splitter->geometry(),
        QRect(metrics.DialogX(130) + 1, panelBottom - metrics.DialogY(120) - metrics.DialogY(3),
              browser->width() - metrics.DialogX(130) - 1, metrics.DialogY(3)));
    // Cancel is 50 by 12 units. The offsets of 56 and 17 therefore leave 6 units free at its right
    // and 5 below it.
    EXPECT_EQ(browser->GetItem(2)->geometry(),
              QRect(browser->width() - metrics.DialogX(56), browser->height() - metrics.DialogY(17),
                    metrics.DialogX(50), metrics.DialogY(12)));
    placed = browser->geometry();
    browser->reject();
  }
  QByteArray record;
  // Closing the browser must have replaced the empty record written at the start.
  ASSERT_TRUE(platform::GetProfile().GetProfileBinary(QStringLiteral("Settings"),
                                                      QStringLiteral("ArtBrowser"), &record));
  EXPECT_EQ(record.size(), 44);
  auto again = Pictures();
  again->show();
  // Compares the size alone, so a window system that shifts the frame does not fail the test.
  EXPECT_EQ(again->size(), placed.size());
  again->reject();
}

TEST_F(ArtBrowserTest, DraggedItemsMustBeLibraryFiles) {
  WriteBytes(app.documentsFolder + "private.jpg", "x");
  // An empty item means the payload is refused. An accepted one comes back in the spelling on
  // disk, so "DATA\PICS\Birch.JPG" yields "data\pics\birch.jpg".
  struct Case {
    const char* label;
    QByteArray payload;
    QString item;
  };
  const Case cases[] = {
      {"delivered item", "data\\pics\\birch.jpg", "data\\pics\\birch.jpg"},
      {"other letter case", "DATA\\PICS\\Birch.JPG", "data\\pics\\birch.jpg"},
      {"user item", "Custom Data\\pics\\Custom\\mine.jpg", "Custom Data\\pics\\Custom\\mine.jpg"},
      {"missing file", "data\\pics\\gone.jpg", ""},
      {"outside the folders", "/etc/passwd", ""},
      {"climbing out", "data\\..\\..\\documents\\private.jpg", ""},
      {"documents, not custom data", (app.documentsFolder + "private.jpg").toUtf8(), ""},
      {"overlong", QByteArray(5000, 'a'), ""},
      {"empty", QByteArray(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QMimeData data;
    data.setData(QLatin1String(ArtBrowser::kItemMimeType), c.payload);
    EXPECT_EQ(ArtBrowser::DraggedItem(&data), c.item);
  }
  // A valid item name offered as plain text is refused too: just the browser's own data type
  // counts.
  QMimeData text;
  text.setText(QStringLiteral("data\\pics\\birch.jpg"));
  EXPECT_TRUE(ArtBrowser::DraggedItem(&text).isEmpty());
}

TEST_F(ArtBrowserTest, ADragLeavingTheBrowserChoosesItsItem) {
  platform::GetProfile().WriteProfileBinary(QStringLiteral("Settings"),
                                            QStringLiteral("ArtBrowser"), QByteArray());
  // The pointer goes back where it was: other widgets' tests hover under it.
  struct PointerBack {
    QPoint at = QCursor::pos();
    // Done in a destructor so that the pointer also goes back when an ASSERT leaves the test
    // early.
    ~PointerBack() { QCursor::setPos(at); }
  } pointerBack;
  for (bool leaves : {false, true}) {
    SCOPED_TRACE(leaves);
    auto browser = Pictures(QStringLiteral("data\\pics\\slate.png"));
    browser->show();
    QMimeData data;
    data.setData(QLatin1String(ArtBrowser::kItemMimeType), "data\\pics\\birch.jpg");
    // The item has to be taken from this event, since a drag-leave event carries no data.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(browser.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // A drag cancelled over the browser leaves it too; only a pointer
    // outside takes the item out.
    const QPoint pointer =
        leaves ? browser->frameGeometry().topLeft() - QPoint(5, 5) : browser->geometry().center();
    QCursor::setPos(pointer);
    // Some platforms don't let a program move the pointer. Where it stands decides between the two
    // outcomes, so there is no point in going on without this.
    ASSERT_EQ(QCursor::pos(), pointer);
    QDragLeaveEvent leave;
    QApplication::sendEvent(browser.get(), &leave);
    // Lets any work queued by the leave event finish before the result is read.
    QApplication::processEvents();
    EXPECT_EQ(browser->result(), leaves ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(browser->isVisible(), !leaves);
    EXPECT_EQ(browser->GetSelection(), leaves ? QStringLiteral("data\\pics\\birch.jpg")
                                              : QStringLiteral("data\\pics\\slate.png"));
    // Closes the window that stayed open in the cancelled case; the next round builds a new
    // browser.
    browser->reject();
  }
}

// An outline object for Load Shape to work on.
class ShapeItem : public Object {
 public:
  // Registered under the path class, so creating a kClassPath control yields this type and the
  // cast in the test below holds.
  static constexpr int kClassId = kClassPath;
  ShapeItem(int id, uint32_t serial) : Object(id, serial) {
    // Three points, so that a count of 3 means the outline is untouched and 4 means the square was
    // loaded.
    shape.SetFromPoints(kIdentityMatrix, {Point3(0, 0, 0), Point3(10, 0, 0), Point3(20, 0, 0)}, {},
                        false);
  }
  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(20, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  // The method is const but hands out a pointer through which the shape can be changed, which is
  // why the member is mutable.
  Shape* GetShape() const override { return &shape; }
  // Copies the points and ignores the class and the property list.
  void InitFromShape(const Shape& from, int, PropRecordList*) override { shape.CopyFrom(from, 0); }
  mutable Shape shape;
};

ControlCreator* ShapeItemCreator() {
  // A function-local static is built on first use and lives until the program ends, so the pointer
  // given to the fixture stays valid throughout.
  static ClassCreator<ShapeItem> creator;
  return &creator;
}

class LoadShapeCommandTest : public FrameFixture {
 protected:
  LoadShapeCommandTest() : FrameFixture({ShapeItemCreator()}) {
    // The file manager is installed before the design is opened. The destructor puts the previous
    // one back while files_ is still alive.
    previousFiles_ = SetSuperFileMgr(&files_);
    Open();
  }
  ~LoadShapeCommandTest() override { SetSuperFileMgr(previousFiles_); }

 private:
  SuperFileMgr files_;
  SuperFileMgr* previousFiles_ = nullptr;
};

TEST_F(LoadShapeCommandTest, BrowsesTheShapeLibrary) {
  // Records each browse request and answers with its item. The item is empty at first, which the
  // command must take as Cancel.
  FakePickerDialogs dialogs;
  auto* item = static_cast<ShapeItem*>(table.CreateControl(kClassPath));
  ASSERT_NE(item, nullptr);
  scene->AddObject(item, true);
  scene->SelectObjects({item});
  EXPECT_TRUE(frame->IsCommandAvailable(1040));
  frame->OnCommand(1040);
  // An ASSERT, because front() on an empty list is undefined.
  ASSERT_EQ(dialogs.browseRequests.size(), 1u);
  const LibraryBrowseRequest& request = dialogs.browseRequests.front();
  EXPECT_EQ(request.kinds, std::vector<int>{ArtBrowser::kShape});
  EXPECT_EQ(request.folders, QStringList{QStringLiteral("data\\shape\\")});
  EXPECT_EQ(request.context, 0);
  // Cancelled: the outline is as it was, nothing to undo.
  EXPECT_EQ(item->shape.CountPoints(), 3);
  EXPECT_FALSE(history.CanUndo());

  // A chosen shape file is loaded into the selected outline.
  Shape square;
  square.SetFromPoints(kIdentityMatrix,
                       {Point3(0, 0, 0), Point3(5, 0, 0), Point3(5, 0, 5), Point3(0, 0, 5)}, {},
                       true);
  const QString stored = QStringLiteral("data\\shape\\square.shp");
  QDir().mkpath(app.programFolder + "data/shape");
  // The file is saved under its full path while the dialog answers with the library-relative name,
  // so the command has to resolve the name itself.
  ASSERT_TRUE(SaveShapeToFile(square, NormalizeDataPath(stored), kClassPath, false));
  dialogs.item = stored;
  frame->OnCommand(1040);
  EXPECT_EQ(dialogs.browseRequests.size(), 2u);
  EXPECT_TRUE(history.CanUndo());
  // The selection is read from the scene again instead of using item, so the check holds whether
  // the command changes the object or puts another in its place.
  const std::vector<Object*> selected = [this] {
    std::vector<Object*> out;
    scene->CollectSelected(out, false);
    return out;
  }();
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected.front()->GetShape()->CountPoints(), 4);
}

}  // namespace
