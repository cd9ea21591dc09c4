// The generated styles of the deck, house and pond wizards as the wizards
// read them: every style is a copied selection of this program's version
// holding what its wizard promises (deck types their decks, the second two
// levels joined by stairs, the third railed only on its outer edges round a
// house; houses a roofed building with doors and windows in its walls and a
// deck; ponds a pond, a stream, a waterfall, a fountain and plants), with a
// plan picture and a display name; the wizards' first styles are there.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <map>

#include "content/contentgen.h"
#include "content/wizardstyles.h"
#include "core/classes.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "objects/general/door.h"
#include "objects/general/window.h"
#include "objects/plan/cadsymbol.h"
#include "objects/plants/plant.h"
#include "objects/water/fountain.h"
#include "objects/water/pond.h"
#include "objects/water/stream.h"
#include "objects/water/waterfall.h"
#include "support/fakeapp.h"
#include "util/appservices.h"

namespace {

// Each test gets its own creator registry and control table, while the generated style files are
// shared: they are written once to a temporary folder before the first test and only read after
// that. A test reads a style into a list, sorts its objects by class and checks what they hold.
class WizardStylesTest : public testing::Test {
 protected:
  // The table takes a reference to the registry, so the creators can be registered after it is
  // built. The classes named here are the ones that the tests look for in the styles. SetCurrent
  // hands back the table that was current, which the destructor needs.
  WizardStylesTest() : table_(registry_) {
    for (ControlCreator* creator :
         {GetCreatorDeck(), GetCreatorDeckStairs(), GetCreatorBuilding(), GetCreatorWindow(),
          GetCreatorDoor(), GetCreatorPond(), GetCreatorStream(), GetCreatorWaterfall(),
          GetCreatorFountain(), GetCreatorPlant(), GetCreatorCadSymbol()})
      registry_.Register(creator);
    previous_ = ControlTable::SetCurrent(&table_);
  }
  // The objects are destroyed while this table is still the current one; only then does the
  // earlier table come back.
  ~WizardStylesTest() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previous_);
  }

  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir();
    ASSERT_TRUE(folder_->isValid());
    out_ = new ContentWriter(folder_->path());
    // As the stand-alone generator runs: without the program's services.
    AppServices* program = SetAppServices(nullptr);
    // Generation writes through the shared writer, which also collects the failures that the first
    // test asserts to be empty.
    GenerateWizardStyles(*out_);
    // The services that were set before come back, so the global is left as it was found.
    SetAppServices(program);
  }
  // The writer goes before the folder it writes to; deleting the QTemporaryDir removes the files
  // from the disk.
  static void TearDownTestSuite() {
    delete out_;
    delete folder_;
  }

  // Turns a stored path into one on the disk. For example "data\pond\Pond Style1.sty" becomes
  // "data/pond/Pond Style1.sty", loses its first five characters and goes to the writer as
  // "pond/Pond Style1.sty". A path outside "data/" gives an empty string, which Read then fails to
  // open.
  static QString PathOf(QString stored) {
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return stored.startsWith(QLatin1String("data/")) ? out_->PathOf(stored.mid(5)) : QString();
  }

  // The style file read into a list, as a paste reads it.
  bool Read(const QString& stored, SceneObjectList& list, uint32_t& version) {
    QFile file(PathOf(stored));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    MemStream stream;
    if (!stream.LoadBytes(bytes.constData(), static_cast<uint32_t>(bytes.size()), kOpenRead,
                          kTextUtf16)) {
      return false;
    }
    PersistStream reader(&stream, true, false);
    // The version is taken before the objects are loaded, so the two calls must stay in this
    // order.
    version = reader.ReadFileVersion();
    return list.Load(reader);
  }

  // The objects of the list by class id.
  static std::map<int, std::vector<Object*>> ByClass(const SceneObjectList& list) {
    // The vectors keep the list's update order. The tests index the result with [], so a class
    // that the style does not hold gives an empty vector and can be counted without a lookup
    // first.
    std::map<int, std::vector<Object*>> out;
    for (Object* object : list.UpdateOrder()) out[object->GetClassId()].push_back(object);
    return out;
  }

  // Static because SetUpTestSuite runs before any fixture object exists.
  static QTemporaryDir* folder_;
  static ContentWriter* out_;
  FakeApp app_;
  // Declared before the table, because members are built in this order and the table's constructor
  // needs the registry.
  CreatorRegistry registry_;
  ControlTable table_;
  ControlTable* previous_ = nullptr;
};

QTemporaryDir* WizardStylesTest::folder_ = nullptr;
ContentWriter* WizardStylesTest::out_ = nullptr;

// Checks what holds for each style of whatever kind. Failures of the writer are asserted first,
// since a file that was not written would only show up later as an unreadable style.
TEST_F(WizardStylesTest, EveryStyleReadsBackWithItsPictureAndDisplayName) {
  ASSERT_TRUE(out_->Failures().isEmpty()) << out_->Failures().join(u' ').toStdString();
  const QStringList files = WizardStyleFiles();
  for (const char* first : {"data\\deck_fence\\deck_type\\Deck1.sty",
                            "data\\building\\style\\house style1.sty", "data\\pond\\Pond Style1.sty"})
    EXPECT_TRUE(files.contains(QString::fromLatin1(first))) << first;
  for (const QString& stored : files) {
    SCOPED_TRACE(stored.toStdString());
    SceneObjectList list;
    uint32_t version = 0;
    ASSERT_TRUE(Read(stored, list, version));
    EXPECT_EQ(version, Scene::kCurrentFileVersion);
    EXPECT_FALSE(list.UpdateOrder().empty());
    EXPECT_TRUE(list.UnreadBlocks().empty());
    for (Object* object : list.UpdateOrder()) EXPECT_TRUE(object->IsValid());

    const QFileInfo file(PathOf(stored));
    // The picture's name comes from the style's: "pond/Pond Style1.sty" has
    // "pond/preview/preview_Pond Style1.bmp". QImage is null when the file is missing or cannot be
    // decoded, so this one check covers both.
    const QImage picture(file.path() + QStringLiteral("/preview/preview_") +
                         file.completeBaseName() + QStringLiteral(".bmp"));
    EXPECT_FALSE(picture.isNull());
    // The names of a folder's styles stand in one file called after the folder, so
    // "deck_type/Deck1.sty" is looked up in "deck_type/deck_type.inf".
    QFile info(file.path() + u'/' + file.dir().dirName() + QStringLiteral(".inf"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(info.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("File\tCategory\tDisplayName")));
    // The tab after the name makes sure that the field ends there and the name is not just the
    // start of a longer one.
    EXPECT_TRUE(text.contains(file.fileName() + u'\t')) << text.toStdString();
    // The list is local to the loop, so it is emptied before it goes out of scope.
    for (Object* object : list.UpdateOrder()) list.Remove(object);
  }
}

TEST_F(WizardStylesTest, DeckTypesHoldTheirDecksStairsAndRailings) {
  struct Case {
    const char* style;
    size_t decks;
    bool stairs;
    bool house;  // shown beside the deck, left out by the wizard
  };
  const Case cases[] = {
      {"data\\deck_fence\\deck_type\\Deck1.sty", 1, true, false},
      {"data\\deck_fence\\deck_type\\Deck2.sty", 2, true, false},
      {"data\\deck_fence\\deck_type\\Deck3.sty", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SceneObjectList list;
    uint32_t version = 0;
    ASSERT_TRUE(Read(QString::fromLatin1(c.style), list, version));
    auto objects = ByClass(list);
    // An assertion, not an expectation, because the two elevations are indexed below when two
    // decks are expected.
    ASSERT_EQ(objects[kClassDeck].size(), c.decks);
    EXPECT_EQ(!objects[kClassDeckStairs].empty(), c.stairs);
    EXPECT_EQ(!objects[kClassBuilding].empty(), c.house);
    for (Object* stairs : objects[kClassDeckStairs]) EXPECT_NE(stairs->GetHost(), nullptr);
    std::vector<float> elevations;
    for (Object* object : objects[kClassDeck]) {
      auto* deck = static_cast<Deck*>(object);
      ASSERT_FALSE(deck->GetShape()->curves.empty());
      int railed = 0, open = 0;
      // A railing value above 0 on a point counts it as railed, any other as open. Four points
      // with the values 1, 1, 1, 0 would give three railed and one open.
      for (const CurvePoint& p : deck->GetShape()->curves[0]->points)
        (p.params[Deck::kParamRailing] > 0 ? railed : open) += 1;
      // Railed outside, open where the deck meets a house or another deck.
      EXPECT_GT(railed, 0);
      EXPECT_GT(open, 0);
      elevations.push_back(deck->GetElevation());
      EXPECT_GT(elevations.back(), 0.0f);
    }
    // Only the difference counts, so it does not matter which of the two decks comes first in the
    // list.
    if (c.decks == 2) EXPECT_NE(elevations[0], elevations[1]);
    for (Object* object : list.UpdateOrder()) list.Remove(object);
  }
}

TEST_F(WizardStylesTest, HousesHaveARoofDoorsWindowsAndADeck) {
  for (const QString& stored : WizardStyleFiles()) {
    // The stored paths keep their backslashes, so the filter does too.
    if (!stored.contains(QLatin1String("\\building\\"))) continue;
    SCOPED_TRACE(stored.toStdString());
    SceneObjectList list;
    uint32_t version = 0;
    ASSERT_TRUE(Read(stored, list, version));
    auto objects = ByClass(list);
    // Must stop the test on failure, as the first element is taken on the next line.
    ASSERT_EQ(objects[kClassBuilding].size(), 1u);
    auto* house = static_cast<Building*>(objects[kClassBuilding][0]);
    EXPECT_GT(house->GetRoofPitch(), 0.0f);
    EXPECT_GT(house->GetWallHeight(), 0.0f);
    EXPECT_GT(house->GetFootprintArea(), 200.0f * 200.0f);
    EXPECT_FALSE(objects[kClassDoor].empty());
    EXPECT_FALSE(objects[kClassWindow].empty());
    for (int kind : {kClassDoor, kClassWindow}) {
      for (Object* opening : objects[kind]) {
        EXPECT_EQ(opening->GetHost(), house);
        // At the size the model was made, never the stand-in unit size.
        QString width;
        // The width comes back as text. Text that is no number converts to 0 and so fails the
        // check too.
        opening->GetProp(WallObject::kPropWidth, width);
        EXPECT_GT(width.toFloat(), 24.0f);
      }
    }
    // Together with the host check above this ties both sides: the openings name the house as
    // their host, and the house lists as many wall objects as there are doors and windows.
    EXPECT_EQ(house->GetWallObjects().size(),
              objects[kClassDoor].size() + objects[kClassWindow].size());
    EXPECT_EQ(objects[kClassDeck].size(), 1u);
    for (Object* object : list.UpdateOrder()) list.Remove(object);
  }
}

TEST_F(WizardStylesTest, PondsHaveWaterfallStreamFountainAndPlants) {
  for (const QString& stored : WizardStyleFiles()) {
    if (!stored.contains(QLatin1String("\\pond\\"))) continue;
    SCOPED_TRACE(stored.toStdString());
    SceneObjectList list;
    uint32_t version = 0;
    ASSERT_TRUE(Read(stored, list, version));
    auto objects = ByClass(list);
    EXPECT_EQ(objects[kClassPond].size(), 1u);
    EXPECT_EQ(objects[kClassStream].size(), 1u);
    EXPECT_EQ(objects[kClassWaterfall].size(), 1u);
    EXPECT_EQ(objects[kClassFountain].size(), 1u);
    EXPECT_GE(objects[kClassPlant].size(), 3u);
    // These three kinds are checked for naming a model file, with the ending compared regardless
    // of case.
    for (int kind : {kClassWaterfall, kClassFountain, kClassPlant}) {
      for (Object* object : objects[kind]) {
        QString model;
        object->GetAssetName(model);
        EXPECT_TRUE(model.endsWith(QLatin1String(".qvm"), Qt::CaseInsensitive))
            << model.toStdString();
      }
    }
    for (Object* object : list.UpdateOrder()) list.Remove(object);
  }
}

}  // namespace
