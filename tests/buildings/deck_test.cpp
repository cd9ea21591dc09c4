// The deck: its file keys and style block, older designs, style files, the
// values the Default* options stand for, the boards texture, its property
// edits, vertical moves and the positions on its edge that stairs use.

#include "objects/buildings/deck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/propidnumbering.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "geometry/matrix4.h"
#include "objects/buildings/deckbody.h"
#include "objects/general/accessory.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/scopededition.h"
#include "util/edition.h"

namespace {

// Overrides of a baluster model: made for the model whose path is their
// label, one entry per "mesh".
class FakeMaterials : public AccessoryMaterials {
 public:
  // The entry count alone decides this; a label left over after ClearEntries does not make the
  // overrides count as present.
  bool IsEmpty() const override { return entries == 0; }
  void ClearEntries() override { entries = 0; }
  // Defined after FakeDeckMaker, like Matches, because both look the model up through
  // g_maker->PathOf.
  void CaptureFrom(Model& model) override;
  bool Matches(Model& model) const override;
  bool ApplyTo(Model&) const override { return true; }
  // Both keys fall back when they are missing: an empty label and zero entries, so a block without
  // them loads as empty.
  void Load(PersistStream& stream) override {
    stream.ReadString(QLatin1String("Label"), label, QString());
    stream.ReadInt(QLatin1String("Count"), entries, 0);
  }
  void Save(PersistStream& stream) const override {
    stream.WriteString("Label", label);
    stream.WriteInt("Count", entries);
  }
  void ToBlob(BlobList&, const Point3&) const override {}
  bool FromBlob(const BlobList&, Point3&) override { return false; }
  void CopyTo(MaterialOverrides&) const override {}
  bool TakeChangesFrom(const MaterialOverrides&) override { return false; }

  // Path of the baluster model the entries were made for. It is saved with them, so after loading
  // Matches can tell whether they still belong to the deck's model.
  QString label;
  int32_t entries = 0;
};

// No deck models; baluster models by path with the sizes of the table; the
// railing lists of a small library.
class FakeDeckMaker : public DeckBodyMaker {
 public:
  // Installs itself as the current maker and keeps the one it replaced, which the destructor puts
  // back. Makers must therefore be destroyed in the reverse of the order they were made in.
  FakeDeckMaker() : previous_(SetMaker<DeckBodyMaker>(this)) {}
  ~FakeDeckMaker() override { SetMaker<DeckBodyMaker>(previous_); }

  // Without a model there is no deck body, so the tests look at values, outlines and records, and
  // the body methods below do nothing or return empty results.
  Model* TakeModel(const QString&) override { return nullptr; }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return nullptr; }
  void DeleteFill(FillMesh*) override {}
  DeckBuildResult Build(Deck&, Model&, bool) override { return {}; }
  DeckModelParts FindParts(Model&) override { return {}; }
  void SetPartVisible(void*, bool) override {}
  void BuildFill(FillMesh&, const std::vector<Point3>&, bool) override {}
  // Models are told apart by address alone. The box runs from the origin to the table's size, so
  // its extents are that size: Flat gives 3.5 wide, 30 high and 0.75 deep. A model from elsewhere
  // gets false and leaves `out` as it was.
  bool GetModelBounds(Model& model, BoundingBox& out) override {
    for (auto& [path, entry] : balusters)
      if (reinterpret_cast<Model*>(&entry) == &model) {
        out = BoundingBox(Point3(0, 0, 0), entry.size);
        return true;
      }
    return false;
  }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  void AddToRenderBatch(Model&, RenderBatch&) override {}
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(Deck&, Model&, std::vector<Resource*>&) override {}
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  // The pointer is really the address of a table entry and must never be used as a Model; it only
  // serves as a key for GetModelBounds and PathOf. Entries of a std::map keep their address, so it
  // stays valid while the entry exists. An unknown path gives null.
  Model* TakeBalusterModel(const QString& path) override {
    auto it = balusters.find(path);
    return it == balusters.end() ? nullptr : reinterpret_cast<Model*>(&it->second);
  }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override {
    return std::make_unique<FakeMaterials>();
  }
  // QStringList::value gives an empty string for an index outside the list, so a bad index needs
  // no check here.
  QString CapName(int index) override { return caps.value(index); }
  // indexOf gives -1 for an unknown name, which the maximum turns into 0: "Ball1" gives 2, "Gone"
  // gives 0. CapAndTrimNamesReadBackToTheirIndexes relies on this fallback.
  int FindCap(const QString& name) override {
    return std::max<int>(0, static_cast<int>(caps.indexOf(name)));
  }
  // The first cap name is empty, so the text starts with a comma: ",None,Ball1,Flat1,Pyramid1".
  QString CapNamesText() override { return caps.join(QLatin1Char(',')); }
  QString TrimName(int index) override { return trims.value(index); }
  // Same fallback as FindCap, but with the positions of its own list: "Pyramid1" is 1 here and 4
  // among the caps.
  int FindTrim(const QString& name) override {
    return std::max<int>(0, static_cast<int>(trims.indexOf(name)));
  }
  QString TrimNamesText() override { return trims.join(QLatin1Char(',')); }
  QString TopRailNamesText() override { return QStringLiteral("2x4,2x6"); }
  QString BottomRailNamesText() override { return QStringLiteral("2x4"); }

  // The path a baluster model was taken under.
  QString PathOf(Model& model) const {
    // The reverse of TakeBalusterModel: finds the entry with this address and returns its key, or
    // an empty string when the model did not come from this table.
    for (auto& [path, entry] : balusters)
      if (reinterpret_cast<const Model*>(&entry) == &model) return path;
    return QString();
  }

  struct Baluster {
    Point3 size;
  };
  // One model is square in plan (0.75 by 0.75) and one is flat (3.5 by 0.75), because the baluster
  // depth is worked out differently for the two. Metal5 is also the model a new deck saves.
  std::map<QString, Baluster> balusters{
      {QStringLiteral("data\\deck_fence\\baluster\\Metal5.qvm"), {Point3(0.75f, 30, 0.75f)}},
      {QStringLiteral("data\\deck_fence\\baluster\\Flat.qvm"), {Point3(3.5f, 30, 0.75f)}},
  };
  // The positions matter: tests set caps by index and expect the name at that index in the file.
  // Index 0 is the empty name, which is what a new deck saves as its cap.
  QStringList caps{QString(), QStringLiteral("None"), QStringLiteral("Ball1"),
                   QStringLiteral("Flat1"), QStringLiteral("Pyramid1")};
  QStringList trims{QStringLiteral("None"), QStringLiteral("Pyramid1"), QStringLiteral("Round1")};

 private:
  DeckBodyMaker* previous_;
};

// The maker of the running test, set in SetUp and cleared in TearDown. FakeMaterials reaches the
// model table through it, so CaptureFrom and Matches must not run outside a test.
FakeDeckMaker* g_maker = nullptr;

// Stands in for making overrides from a model: remembers its path and sets a fixed count above
// zero, so that IsEmpty turns false.
void FakeMaterials::CaptureFrom(Model& model) {
  label = g_maker->PathOf(model);
  entries = 2;
}
// Compares paths and not addresses, since a label read from a file has nothing else to be compared
// by.
bool FakeMaterials::Matches(Model& model) const { return label == g_maker->PathOf(model); }

// Records the message boxes shown and answers OK.
class MessageRecorder {
 public:
  // The handler captures `this`, so the recorder has to stay in place until its destructor
  // restores the previous handler. `texts` is declared before `previous_` and so already exists
  // when the handler is installed.
  MessageRecorder()
      : previous_(platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
          texts.append(r.text);
          return static_cast<int>(platform::kIdOk);
        })) {}
  ~MessageRecorder() { platform::SetMessageBoxHandler(previous_); }
  QStringList texts;

 private:
  platform::MessageBoxHandler previous_;
};

// Fixture that gives each test a fake application, the fake maker and a file manager. The members
// are built in the order they are declared and destroyed in reverse, so the maker is restored
// while the application still exists.
class DeckTest : public testing::Test {
 protected:
  // The file manager is created here and not as a plain member, so that the application and the
  // maker are in place before it is installed globally.
  void SetUp() override {
    g_maker = &maker;
    files = std::make_unique<SuperFileMgr>();
    SetSuperFileMgr(files.get());
  }
  void TearDown() override {
    // The global pointers are cleared before the members they point to are destroyed. Decks local
    // to a test body are gone by now, so they can still use both.
    SetSuperFileMgr(nullptr);
    g_maker = nullptr;
  }

  // The counter is raised first, so the ids start at 101 and no two decks of one test share one;
  // edge point records refer to a deck by this id.
  std::unique_ptr<Deck> MakeDeck() { return std::make_unique<Deck>(++nextId_, 1); }

  // A square deck with corners at 0 and `side`, every edge railed.
  std::unique_ptr<Deck> MakeSquare(float side) {
    auto deck = MakeDeck();
    const std::vector<Point3> corners{Point3(0, 0, 0), Point3(side, 0, 0), Point3(side, 0, side),
                                      Point3(0, 0, side)};
    // The style name is emptied before the outline is set, so the deck starts with no named style.
    deck->SetStyleName(QString());
    // Passing the class of a CAD shape, not of a deck, is what rails the edges: railing flags are
    // kept only from another deck's outline, as OutlineFromAnotherDeckKeepsItsRailingFlags checks.
    deck->InitFromShape(ShapeThrough(corners), kClassCadShape, nullptr);
    return deck;
  }

  // Returns one static shape that the next call overwrites. Use the reference at once and do not
  // keep it across calls.
  static Shape& ShapeThrough(const std::vector<Point3>& points) {
    static Shape shape;
    shape.SetFromPoints(Matrix4(), points, std::vector<int32_t>(points.size(), kPointLine), true);
    return shape;
  }

  // `relative` is appended as it is, so it must not start with a slash. The helper returns void
  // because ASSERT_TRUE can only be used in such functions. The file is flushed and closed when
  // `file` goes out of scope.
  void WriteProgramFile(const QString& relative, const QByteArray& bytes) {
    const QString path = app.ProgramFolder() + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  FakeApp app;
  FakeDeckMaker maker;
  std::unique_ptr<SuperFileMgr> files;
  int nextId_ = 100;
};

// The style block of a deck with every value of its own, as saved.
QStringList StyleLines(Deck& deck) {
  QStringList lines = SavedLines(deck);
  // HideDecking is the last of the deck's own keys, so the style block starts on the line after
  // its first match.
  const int start = lines.indexOf(QRegularExpression(QStringLiteral("^HideDecking=")));
  // The result runs to the end of the saved lines, so it also holds what follows the style block,
  // such as the outline.
  return lines.mid(start + 1);
}

// Compares the lines by position, since the order of the keys is part of the format and some keys
// occur twice in the style block: BalusterWidth, BalusterSpacing and FasciaHeight. A search by key
// would not notice a lost second occurrence.
TEST_F(DeckTest, SavesItsKeysAndStyleBlockInOrderWithTheirDefaults) {
  auto deck = MakeDeck();
  QStringList lines = SavedLines(*deck);
  // Two "Version=201" lines are expected. The first opens the deck's own keys, and indexOf finds
  // that one, past the general object keys.
  const int start = lines.indexOf(QStringLiteral("Version=201"));
  ASSERT_GE(start, 0);
  const QStringList expected{
      "Version=201", "Style=", "Elevation=0.000000", "AddJoists=1", "AddFootings=1",
      "AddPostsBeams=1", "HideDecking=0",
      // The style block.
      "Version=201", "FasciaHeight=9.500000", "BoardDir=0.000000", "BalusterWidth=1.500000",
      "TopRailHeight=36.000000", "BalusterSpacing=4.000000", "CapStyle=", "DefaultRailPosts=1",
      "RailPostTexture=data\\deck_fence\\wood8.jpg", "RailPostSize=3.500000",
      "RailPostSpacing=96.000000", "RailPostInside=0", "DefaultTopRail=1",
      "TopRailTexture=data\\deck_fence\\wood8.jpg", "TopRailIndex=0", "DefaultBottomRail=1",
      "BottomRailTexture=data\\deck_fence\\wood8.jpg", "BottomRailIndex=0", "AddSupportBlocks=1",
      "DefaultBalusters=1", "BalusterModel=data\\deck_fence\\baluster\\Metal5.qvm",
      "BalusterWidth=1.500000", "BalusterSpacing=4.000000", "DefaultFascia=1",
      "FasciaHeight=9.500000", "DefaultFrame=1", "FrameTexture=data\\deck_fence\\wood8.jpg",
      "AddSkirting=0", "AutoSkirtingHeight=1", "SkirtingHeight=36.000000", "AddSkirtingTrim=1",
      "SkirtingTrimColor=4294967295", "PostTrimStyle=None"};
  // Guards the indexing in the loop below, which would run off the end of a shorter list.
  ASSERT_GE(lines.size(), start + expected.size());
  for (int k = 0; k < expected.size(); ++k)
    EXPECT_EQ(lines[start + k], expected[k]) << "line " << k;
  // Then the three material blocks (decking first, with its texture), no
  // overrides, and the outline.
  const QStringList rest = lines.mid(start + static_cast<int>(expected.size()));
  EXPECT_TRUE(rest.contains(QStringLiteral("Material=data\\deck_fence\\wood8.jpg")));
  EXPECT_TRUE(rest.contains(QStringLiteral("Material=data\\accessory\\texture\\Lattice4.jpg")));
  EXPECT_FALSE(rest.contains(QStringLiteral("BalCustMats=1")));
  // A deck made without an outline still writes its curve count, as zero.
  EXPECT_TRUE(rest.contains(QStringLiteral("NumCurves=0")));
}

// Sends a changed value for nearly every property through saving and loading, and compares what
// GetProp then returns.
TEST_F(DeckTest, EditedValuesComeBackThroughTheDesignFile) {
  auto deck = MakeSquare(120);
  // The values differ from the defaults in the test above, so a key that is not saved or not read
  // shows up as a difference. They are spelled the way GetProp returns them, with six decimals for
  // lengths, so one string serves as both input and expected result.
  const std::vector<std::pair<int, QString>> edits{
      {Deck::kPropElevation, "30.000000"},     {Deck::kPropBoardDir, "45.000000"},
      {Deck::kPropRailPostSize, "5.500000"},   {Deck::kPropRailPostSpacing, "60.000000"},
      {Deck::kPropTopRailHeight, "42.000000"}, {Deck::kPropBalusterSpacing, "5.000000"},
      {Deck::kPropFasciaHeight, "11.000000"},  {Deck::kPropSkirtingHeight, "20.000000"},
      {Deck::kPropDefaultFrame, "0"},          {Deck::kPropAddJoists, "0"},
      {Deck::kPropAddPostsBeams, "0"},         {Deck::kPropAddFootings, "0"},
      {Deck::kPropHideDecking, "1"},           {Deck::kPropDefaultRailPosts, "0"},
      {Deck::kPropCapStyle, "2"},              {Deck::kPropPostTrimStyle, "2"},
      {Deck::kPropRailPostPlacement, "0"},     {Deck::kPropDefaultTopRail, "0"},
      {Deck::kPropTopRailIndex, "1"},          {Deck::kPropDefaultBottomRail, "0"},
      {Deck::kPropBottomRailIndex, "1"},       {Deck::kPropAddSupportBlocks, "0"},
      {Deck::kPropDefaultBalusters, "0"},      {Deck::kPropDefaultFascia, "0"},
      {Deck::kPropAddSkirting, "1"},           {Deck::kPropAutoSkirtingHeight, "0"},
      {Deck::kPropAddSkirtingTrim, "0"},       {Deck::kPropSkirtingTrimColor, "4278190335"},
      {Deck::kPropFrameTexture, "data\\deck_fence\\wood3.jpg"},
      {Deck::kPropTopRailTexture, "data\\deck_fence\\wood4.jpg"},
      {Deck::kPropBottomRailTexture, "data\\deck_fence\\wood5.jpg"},
      {Deck::kPropRailPostTexture, "data\\deck_fence\\wood6.jpg"},
  };
  for (const auto& [id, text] : edits) deck->SetProp(id, text);
  // The baluster width is set after the model, which takes its own.
  deck->SetProp(Deck::kPropBalusterModel, QStringLiteral("data\\deck_fence\\baluster\\Flat.qvm"));
  // Setting Flat has just made the width 3.5. Since 2.25 is neither that nor the default 1.5, the
  // check after loading also shows that reading the model does not replace the saved width.
  deck->SetProp(Deck::kPropBalusterWidth, QStringLiteral("2.250000"));

  auto copy = MakeDeck();
  LoadLines(*copy, SavedLines(*deck));
  for (const auto& [id, text] : edits) {
    QString value;
    copy->GetProp(id, value);
    EXPECT_EQ(value, text) << "property " << id;
  }
  QString value;
  copy->GetProp(Deck::kPropBalusterWidth, value);
  EXPECT_EQ(value, QStringLiteral("2.250000"));
  copy->GetProp(Deck::kPropBalusterModel, value);
  EXPECT_EQ(value, QStringLiteral("data\\deck_fence\\baluster\\Flat.qvm"));
  // The outline is stored after the style block, so four points here mean that the block was read
  // to its end and no further.
  EXPECT_EQ(copy->GetShape()->CountPoints(), 4);
}

// Covers the keys that stand twice in the style block: the later read wins, also when its key is
// missing and it yields the default.
TEST_F(DeckTest, StyleBlockReadsEachMissingKeyAsItsDefault) {
  auto deck = MakeDeck();
  // Both values differ from their defaults of 1.5 and 9.5, so the result tells which of the two
  // reads had the last word.
  deck->SetProp(Deck::kPropBalusterWidth, QStringLiteral("3.000000"));
  deck->SetProp(Deck::kPropFasciaHeight, QStringLiteral("12.000000"));
  QStringList lines = StyleLines(*deck);
  // The second occurrences go: the reader stores the defaults there, even
  // though the first occurrences gave other values.
  const int second = lines.lastIndexOf(QStringLiteral("BalusterWidth=3.000000"));
  // Makes sure there are two separate lines; with one, the test would remove the first occurrence
  // and prove nothing.
  ASSERT_GT(second, lines.indexOf(QStringLiteral("BalusterWidth=3.000000")));
  lines.removeAt(second);
  lines.removeAt(lines.lastIndexOf(QStringLiteral("FasciaHeight=12.000000")));

  auto copy = MakeDeck();
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  // Reads the style block directly, without the deck's own keys before it, which is why StyleLines
  // cuts those off.
  copy->ReadStyle(reader);
  // 1.5 is the default and not the 3 of the first occurrence, which is still in the lines.
  EXPECT_FLOAT_EQ(copy->GetOwnBalusterWidth(), 1.5f);
  EXPECT_FLOAT_EQ(copy->GetOwnFasciaHeight(), 9.5f);
}

// Caps and trims are edited as indexes but saved as names, so loading has to find the index again
// through the maker's FindCap and FindTrim.
TEST_F(DeckTest, CapAndTrimNamesReadBackToTheirIndexes) {
  struct Case {
    int cap;
    int trim;
  };
  // First, middle and last positions: cap 4 is saved as "Pyramid1" and trim 2 as "Round1", while
  // cap 0 is saved as an empty name.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{4, 2}}) {
    auto deck = MakeDeck();
    deck->SetProp(Deck::kPropCapStyle, QString::number(c.cap));
    deck->SetProp(Deck::kPropPostTrimStyle, QString::number(c.trim));
    auto copy = MakeDeck();
    LoadLines(*copy, SavedLines(*deck));
    EXPECT_EQ(copy->GetCapIndex(), c.cap);
    EXPECT_EQ(copy->GetPostTrimIndex(), c.trim);
  }
  // A name the list does not hold reads as index 0.
  auto deck = MakeDeck();
  QStringList lines = SavedLines(*deck);
  // Anchored at the start of the line, so no other key or value that contains the text is changed.
  lines.replaceInStrings(QRegularExpression(QStringLiteral("^CapStyle=.*")),
                         QStringLiteral("CapStyle=Gone"));
  auto copy = MakeDeck();
  // The deck starts at index 3, so the 0 expected below must come from the reading and not from a
  // fresh deck.
  copy->SetProp(Deck::kPropCapStyle, QStringLiteral("3"));
  LoadLines(*copy, lines);
  EXPECT_EQ(copy->GetCapIndex(), 0);
}

// Saves overrides made for one model and loads them once with that model and once with another,
// where Matches fails and they must be emptied.
TEST_F(DeckTest, BalusterOverridesForAnotherModelAreDropped) {
  auto deck = MakeSquare(96);
  deck->SetProp(Deck::kPropBalusterModel, QStringLiteral("data\\deck_fence\\baluster\\Flat.qvm"));
  // The cast holds because the installed maker's CreateMaterials makes nothing but FakeMaterials.
  auto* materials = static_cast<FakeMaterials*>(deck->GetBalusterMaterials());
  ASSERT_NE(materials, nullptr);
  // Asks for the deck's own model because GetBalusterModel gives null while the default balusters
  // are on. The capture sets the label to Flat's path and the count to 2.
  materials->CaptureFrom(*deck->GetBalusterModelOwn());
  QStringList lines = SavedLines(*deck);
  // Without saved overrides the last part would pass for the wrong reason, as there would be
  // nothing to drop.
  ASSERT_TRUE(lines.contains(QStringLiteral("BalCustMats=1")));

  auto same = MakeDeck();
  LoadLines(*same, lines);
  EXPECT_FALSE(same->GetBalusterMaterials()->IsEmpty());

  // Only the model line changes. The label inside the overrides still names Flat, so the two no
  // longer agree.
  lines.replaceInStrings(QStringLiteral("BalusterModel=data\\deck_fence\\baluster\\Flat.qvm"),
                         QStringLiteral("BalusterModel=data\\deck_fence\\baluster\\Metal5.qvm"));
  auto other = MakeDeck();
  LoadLines(*other, lines);
  EXPECT_TRUE(other->GetBalusterMaterials()->IsEmpty());
  // The outline after the block still reads.
  EXPECT_EQ(other->GetShape()->CountPoints(), 4);
}

// Reads the key names of older designs into today's values: FrameHeight becomes the fascia height,
// RailSize the baluster width, RailHeight the top rail height, RailSpacing the baluster spacing
// and AddSupportPosts the posts and beams option.
TEST_F(DeckTest, OlderDesignsReadTheirOwnKeys) {
  // Without a "Version" line the decking texture comes first; from
  // version 1 on it does not.
  for (const char* version : {static_cast<const char*>(nullptr), "150"}) {
    QStringList lines;
    if (version)
      lines << QStringLiteral("Version=%1").arg(QLatin1String(version));
    else
      lines << QStringLiteral("Texture=data\\deck_fence\\wood2.jpg");
    // This version line belongs to the decking's material block, which also holds the Material
    // line after it; the deck's own version is the line added above, or none.
    lines << QStringLiteral("Version=201")
          << QStringLiteral("Material=data\\deck_fence\\wood9.jpg")
          << QStringLiteral("Elevation=18.000000") << QStringLiteral("FrameHeight=7.250000")
          << QStringLiteral("BoardDir=90.000000") << QStringLiteral("RailSize=2.000000")
          << QStringLiteral("RailHeight=40.000000") << QStringLiteral("RailSpacing=5.000000")
          << QStringLiteral("CapStyle=2") << QStringLiteral("AddSupportPosts=0")
          << QStringLiteral("HideDecking=1");
    auto deck = MakeDeck();
    // A style name is set beforehand so that the empty name expected at the end shows that loading
    // an older design clears it.
    deck->SetStyleName(QStringLiteral("data\\deck_fence\\deck_style\\Deck Style4.sty"));
    // A design's object block: the Object keys come first.
    QStringList block{QStringLiteral("Index=-1"), QStringLiteral("Magic=0")};
    LoadLines(*deck, block + lines);
    SCOPED_TRACE(version ? version : "none");
    // The material block's own texture wins.
    EXPECT_EQ(deck->GetDeckingTexture(), QStringLiteral("data\\deck_fence\\wood9.jpg"));
    EXPECT_FLOAT_EQ(deck->GetElevation(), 18.0f);
    EXPECT_FLOAT_EQ(deck->GetOwnFasciaHeight(), 7.25f);
    EXPECT_FLOAT_EQ(deck->GetBoardDir(), 90.0f);
    EXPECT_FLOAT_EQ(deck->GetOwnBalusterWidth(), 2.0f);
    EXPECT_FLOAT_EQ(deck->GetOwnTopRailHeight(), 40.0f);
    EXPECT_FLOAT_EQ(deck->GetOwnBalusterSpacing(), 5.0f);
    // Older files hold the cap as a number, and 2 stands for the cap named "Ball1" with no post
    // trim. The expected indexes are looked up by name and so do not depend on the order of the
    // fake lists.
    EXPECT_EQ(deck->GetCapIndex(), maker.FindCap(QStringLiteral("Ball1")));
    EXPECT_EQ(deck->GetPostTrimIndex(), maker.FindTrim(QStringLiteral("None")));
    EXPECT_FALSE(deck->GetAddPostsBeams());
    EXPECT_TRUE(deck->GetHideDecking());
    EXPECT_TRUE(deck->GetStyleName().isEmpty());
  }
}

// Here no material block follows the Texture line, so that texture has to reach both the decking
// material and its plan material.
TEST_F(DeckTest, DesignWithoutVersionTakesItsTextureForBothDeckingMaterials) {
  QStringList lines{QStringLiteral("Index=-1"), QStringLiteral("Magic=0"),
                    QStringLiteral("Texture=data\\deck_fence\\wood2.jpg"),
                    QStringLiteral("Elevation=6.000000")};
  auto deck = MakeDeck();
  LoadLines(*deck, lines);
  EXPECT_EQ(deck->GetDeckingTexture(), QStringLiteral("data\\deck_fence\\wood2.jpg"));
  EXPECT_EQ(deck->GetDeckingMaterial().GetPlanMaterial().GetTextureName(),
            QStringLiteral("data\\deck_fence\\wood2.jpg"));
  EXPECT_FLOAT_EQ(deck->GetElevation(), 6.0f);
}

// Checks both states of the six Default* options against the plain getters. With an option on, the
// getter gives a fixed value or the decking texture; with it off, the deck's own value.
TEST_F(DeckTest, DefaultOptionsStandForFixedValues) {
  auto deck = MakeDeck();
  // Own values chosen to differ from the fixed ones in the table below, for example 11 against 9.5
  // for the fascia height, so the two states cannot be mixed up.
  const std::vector<std::pair<int, QString>> own{
      {Deck::kPropFasciaHeight, "11"},          {Deck::kPropRailPostSize, "5"},
      {Deck::kPropRailPostSpacing, "48"},       {Deck::kPropRailPostPlacement, "0"},
      {Deck::kPropCapStyle, "0"},               {Deck::kPropTopRailHeight, "42"},
      {Deck::kPropTopRailIndex, "1"},           {Deck::kPropBottomRailIndex, "1"},
      {Deck::kPropAddSupportBlocks, "1"},       {Deck::kPropBalusterWidth, "2"},
      {Deck::kPropBalusterSpacing, "6"},        {Deck::kPropFrameTexture, "frame.jpg"},
      {Deck::kPropRailPostTexture, "post.jpg"}, {Deck::kPropTopRailTexture, "top.jpg"},
      {Deck::kPropBottomRailTexture, "bottom.jpg"},
  };
  for (const auto& [id, text] : own) deck->SetProp(id, text);
  deck->SetProp(Deck::kPropFasciaMaterial, QStringLiteral("fascia.jpg"));
  // Kept as the expected text for the textures that fall back to the decking.
  const QString decking = deck->GetDeckingTexture();

  // One getter with its expected text for both states; an empty text stands for the decking
  // texture.
  struct Row {
    const char* name;
    std::function<QString(const Deck&)> get;
    const char* on;
    const char* off;
  };
  // Flags and indexes go through the same conversion, so true reads as "1" and 9.5 as "9.5".
  const auto num = [](float value) { return QString::number(value); };
  const std::vector<Row> rows{
      {"fascia height", [&](const Deck& d) { return num(d.GetFasciaHeight()); }, "9.5", "11"},
      {"fascia texture", [](const Deck& d) { return d.GetFasciaTexture(); }, "", "fascia.jpg"},
      {"frame texture", [](const Deck& d) { return d.GetFrameTexture(); }, "", "frame.jpg"},
      {"post size", [&](const Deck& d) { return num(d.GetRailPostSize()); }, "3.5", "5"},
      {"post spacing", [&](const Deck& d) { return num(d.GetRailPostSpacing()); }, "96", "48"},
      {"posts inside", [&](const Deck& d) { return num(d.GetRailPostInside()); }, "0", "1"},
      {"post texture", [](const Deck& d) { return d.GetRailPostTexture(); }, "", "post.jpg"},
      {"railing flush", [&](const Deck& d) { return num(d.IsRailingFlush()); }, "0", "1"},
      {"top rail height", [&](const Deck& d) { return num(d.GetTopRailHeight()); }, "36", "42"},
      {"top rail index", [&](const Deck& d) { return num(d.GetTopRailIndex()); }, "0", "1"},
      {"top rail texture", [](const Deck& d) { return d.GetTopRailTexture(); }, "", "top.jpg"},
      {"bottom rail index", [&](const Deck& d) { return num(d.GetBottomRailIndex()); }, "0", "1"},
      {"bottom rail texture", [](const Deck& d) { return d.GetBottomRailTexture(); }, "",
       "bottom.jpg"},
      {"support blocks", [&](const Deck& d) { return num(d.GetSupportBlocks()); }, "0", "1"},
      {"baluster width", [&](const Deck& d) { return num(d.GetBalusterWidth()); }, "1.5", "2"},
      {"baluster spacing", [&](const Deck& d) { return num(d.GetBalusterSpacing()); }, "4",
       "6"},
      {"baluster model", [&](const Deck& d) { return num(d.GetBalusterModel() != nullptr); }, "0",
       "1"},
  };
  const std::vector<int> defaults{Deck::kPropDefaultFascia,     Deck::kPropDefaultFrame,
                                  Deck::kPropDefaultRailPosts,  Deck::kPropDefaultTopRail,
                                  Deck::kPropDefaultBottomRail, Deck::kPropDefaultBalusters};
  // The options are on in the first pass and off in the second, so the second pass also shows that
  // switching them on did not overwrite the deck's own values.
  for (const bool on : {true, false}) {
    for (int id : defaults) deck->SetProp(id, on ? QStringLiteral("1") : QStringLiteral("0"));
    for (const Row& row : rows) {
      const QString expected = QString::fromLatin1(on ? row.on : row.off);
      // An empty expectation stands for the decking texture.
      EXPECT_EQ(row.get(*deck), expected.isEmpty() ? decking : expected)
          << row.name << (on ? " with the default" : " without the default");
    }
  }
}

TEST_F(DeckTest, BalusterDepthFollowsTheModelsShape) {
  auto deck = MakeDeck();
  // With the default on, the width and depth would be fixed at 1.5 and the model would not count.
  deck->SetProp(Deck::kPropDefaultBalusters, QStringLiteral("0"));
  deck->SetProp(Deck::kPropBalusterWidth, QStringLiteral("1.25"));
  // Square in plan: as deep as wide.
  EXPECT_FLOAT_EQ(deck->GetBalusterDepth(), 1.25f);
  // Flat: the model's own depth; a new model without a width takes its own.
  deck->SetProp(Deck::kPropBalusterModel, QStringLiteral("data\\deck_fence\\baluster\\Flat.qvm"));
  // Flat measures 3.5 by 0.75 in plan. As the sides differ, the depth is taken from the model,
  // while its width of 3.5 replaces the 1.25 set above.
  EXPECT_FLOAT_EQ(deck->GetBalusterDepth(), 0.75f);
  EXPECT_FLOAT_EQ(deck->GetOwnBalusterWidth(), 3.5f);
  deck->SetProp(Deck::kPropDefaultBalusters, QStringLiteral("1"));
  // With the default on, the depth equals the fixed baluster width of 1.5 although the own model
  // is still Flat.
  EXPECT_FLOAT_EQ(deck->GetBalusterDepth(), 1.5f);
}

TEST_F(DeckTest, BoardsTextureIsTheBoardVariantWhenItExists) {
  // The content is no image; the file only has to exist. There is none for wood2, which covers the
  // fallback. It is written before the deck is made, because the deck's first boards material is
  // checked as well.
  WriteProgramFile(QStringLiteral("data/deck_fence/board/wood8_boards.jpg"), "boards");
  struct Case {
    const char* texture;
    const char* boards;
  };
  // The part from "*" or "|" on is not part of the file name: it is set aside for the lookup and
  // put back on the result. An empty texture gives the blank texture's name.
  const Case cases[] = {
      {"data\\deck_fence\\wood8.jpg", "data\\deck_fence\\board\\wood8_boards.jpg"},
      {"data\\deck_fence\\wood8.jpg*2*10", "data\\deck_fence\\board\\wood8_boards.jpg*2*10"},
      {"data\\deck_fence\\wood8.jpg|3", "data\\deck_fence\\board\\wood8_boards.jpg|3"},
      {"data\\deck_fence\\wood2.jpg", "data\\deck_fence\\wood2.jpg"},
      {"", kBlankTextureName},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetBoardsTexture(QString::fromLatin1(c.texture)), QString::fromLatin1(c.boards))
        << c.texture;
  // A deck's boards follow its decking texture.
  auto deck = MakeDeck();
  // A new deck's decking is wood8, so its boards use the variant right away, without any edit.
  EXPECT_EQ(deck->GetBoardsMaterial().GetTextureName(),
            QStringLiteral("data\\deck_fence\\board\\wood8_boards.jpg"));
  deck->SetProp(Deck::kPropDeckingMaterial, QStringLiteral("data\\deck_fence\\wood2.jpg"));
  EXPECT_EQ(deck->GetBoardsMaterial().GetTextureName(),
            QStringLiteral("data\\deck_fence\\wood2.jpg"));
}

TEST_F(DeckTest, PhotoBoardsFollowThePlanTextureOfTheDecking) {
  WriteProgramFile(QStringLiteral("data/deck_fence/board/wood8_boards.jpg"), "boards");
  // Id of one record inside the decking's material block, so that SetProp changes the plan texture
  // without touching the decking texture itself.
  const int planTexture = PropIdNumbering::BlockRecordId(Deck::kPropDeckingMaterial, 9);
  for (Edition edition : {Edition::Pro, Edition::Photo}) {
    ScopedEdition scoped(edition);
    SCOPED_TRACE(edition == Edition::Photo ? "photo" : "pro");
    // Made after the edition is set, since the boards' plan half already depends on it in a new
    // deck.
    auto deck = MakeDeck();
    // Held as a reference through all the edits below, so the checks see the deck's current
    // material and not a copy from the start.
    const ViewMaterial& boards = deck->GetBoardsViewMaterial();
    if (edition == Edition::Pro) {
      // The full edition leaves the boards' plan half alone.
      EXPECT_FALSE(boards.IsCustomView());
      continue;
    }
    EXPECT_TRUE(boards.IsCustomView());
    deck->SetProp(planTexture, QStringLiteral("data\\deck_fence\\wood8.jpg"));
    EXPECT_EQ(boards.GetPlanMaterial().GetTextureName(),
              QStringLiteral("data\\deck_fence\\board\\wood8_boards.jpg"));
    // Without a boards file the plan texture itself.
    deck->SetProp(planTexture, QStringLiteral("data\\deck_fence\\wood2.jpg"));
    EXPECT_EQ(boards.GetPlanMaterial().GetTextureName(),
              QStringLiteral("data\\deck_fence\\wood2.jpg"));
    // Inside an update bracket the boards wait for the next change.
    deck->BeginUpdate(0);
    deck->SetProp(planTexture, QStringLiteral("data\\deck_fence\\wood8.jpg"));
    EXPECT_EQ(boards.GetPlanMaterial().GetTextureName(),
              QStringLiteral("data\\deck_fence\\wood2.jpg"));
    // Closes the bracket, so that BeginUpdate and EndUpdate stay paired before the deck is
    // destroyed.
    deck->EndUpdate();
  }
}

// Writes a style, loads it into a second deck, then tries a file that is missing and one that
// cannot be written. Both failures must show one message and leave the deck as it was.
TEST_F(DeckTest, StyleFilesRoundTripAndMissingOnesChangeNothing) {
  auto deck = MakeDeck();
  deck->SetProp(Deck::kPropTopRailHeight, QStringLiteral("40"));
  deck->SetProp(Deck::kPropAddSkirting, QStringLiteral("1"));
  deck->SetProp(Deck::kPropCapStyle, QStringLiteral("2"));
  const QString path =
      app.CustomDataFolder() + QStringLiteral("deck_fence/deck_style/Custom/a.sty");
  // The folder has to exist first; the last part of this test shows that writing into a missing
  // folder fails.
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(deck->WriteStyleFile(path));
  // Writing a style also makes its path the deck's style name.
  EXPECT_EQ(deck->GetStyleName(), path);

  auto other = MakeDeck();
  // Without a style block passed along, setting the style property reads the values from the named
  // file.
  other->SetProp(Deck::kPropStyle, path);
  EXPECT_FLOAT_EQ(other->GetOwnTopRailHeight(), 40.0f);
  EXPECT_TRUE(other->GetAddSkirting());
  EXPECT_EQ(other->GetCapIndex(), 2);

  // Installed only now, so the counts below cover just the two failures.
  MessageRecorder messages;
  auto missing = MakeDeck();
  // 50 is neither the default 36 nor the 40 of the written file, so it survives only if the failed
  // load changed nothing.
  missing->SetProp(Deck::kPropTopRailHeight, QStringLiteral("50"));
  missing->SetStyleName(app.ProgramFolder() + QStringLiteral("none.sty"));
  EXPECT_FALSE(missing->LoadStyleFile());
  EXPECT_FLOAT_EQ(missing->GetOwnTopRailHeight(), 50.0f);
  // Has to be an ASSERT, as the next line reads the first text.
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("Error opening ")));

  // A file that cannot be written is reported and keeps the style name.
  const QString before = missing->GetStyleName();
  EXPECT_FALSE(missing->WriteStyleFile(app.ProgramFolder() + QStringLiteral("no/such/dir/x.sty")));
  EXPECT_EQ(missing->GetStyleName(), before);
  EXPECT_EQ(messages.texts.size(), 2);
}

// Plays the user in the save dialog: a first answer outside the custom folder is refused with a
// message and asked for again, and the second one is written.
TEST_F(DeckTest, SavedStylesMustLieInTheCustomStyleFolder) {
  MessageRecorder messages;
  const QString folder = Deck::CustomStyleFolder();
  QStringList answers{app.ProgramFolder() + QStringLiteral("outside.sty"),
                      folder + QStringLiteral("mine.sty")};
  QStringList startFolders;
  // The dialog holds references to this test's local lists, so it has to be removed, as is done
  // right after SaveStyle, before they go out of scope.
  SetDeckStyleSaveDialog([&](const QString& start) {
    startFolders.append(start);
    // If the deck asked more often than expected, it would get an empty path here instead of
    // taking from an empty list.
    return answers.isEmpty() ? QString() : answers.takeFirst();
  });
  auto deck = MakeDeck();
  deck->SaveStyle();
  SetDeckStyleSaveDialog(nullptr);
  // Asked twice from the custom folder, warned once, written inside.
  EXPECT_EQ(startFolders, QStringList({folder, folder}));
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].contains(folder));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("mine.sty")));
  EXPECT_FALSE(QFileInfo::exists(app.ProgramFolder() + QStringLiteral("outside.sty")));
  EXPECT_EQ(deck->GetStyleName(), folder + QStringLiteral("mine.sty"));
}

// Goes through the ways of setting the style property: the same name, an empty name, and a name
// that comes with a style block.
TEST_F(DeckTest, StylePropertyEdits) {
  auto deck = MakeSquare(96);
  deck->SetProp(Deck::kPropTopRailHeight, QStringLiteral("44"));
  deck->SetStyleName(QStringLiteral("data\\deck_fence\\deck_style\\Mine.sty"));
  deck->Rebuild();
  // The deck must be up to date at this point, or the next check could not tell whether the edit
  // asked for a rebuild.
  ASSERT_FALSE(deck->NeedsRebuild());
  // The current name (in any case) changes nothing.
  deck->SetProp(Deck::kPropStyle, QStringLiteral("DATA\\deck_fence\\deck_style\\mine.sty"));
  EXPECT_FALSE(deck->NeedsRebuild());
  // An empty name without a style block keeps the values.
  deck->SetProp(Deck::kPropStyle, QString());
  EXPECT_FLOAT_EQ(deck->GetOwnTopRailHeight(), 44.0f);

  // The value's block carries the whole style (undo, copying).
  BlobList blocks;
  QString name;
  deck->GetProp(Deck::kPropStyle, name, &blocks);
  auto other = MakeDeck();
  // A new deck would have a top rail height of 36, so the 44 found afterwards came through the
  // block.
  other->SetProp(Deck::kPropStyle, QStringLiteral("Copied"), &blocks);
  EXPECT_FLOAT_EQ(other->GetOwnTopRailHeight(), 44.0f);
  EXPECT_EQ(other->GetStyleName(), QStringLiteral("Copied"));
}

TEST_F(DeckTest, PanelRecordsComeInTheirOrderWithoutTheDeckingAngle) {
  auto deck = MakeSquare(96);
  PropRecordList list;
  deck->GetProps(list);
  std::vector<int> ids;
  for (const PropRecord& record : list.Records()) ids.push_back(record.id);
  // The deck's own records, in panel order (the material blocks' records
  // lie between them).
  const std::vector<int> order{
      2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
      34, 32, 33, 30, 31, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 52,
      53, 60, 61, 62, 63, 71, 70, 72, 73, 74, 75, 76};
  // Walks the panel's ids and moves on only when the next expected one turns up, so other records
  // may lie between. If 34 were missing, `at` would stop at 22 and the message would name record
  // 34.
  size_t at = 0;
  for (int id : ids)
    if (at < order.size() && id == order[at]) ++at;
  EXPECT_EQ(at, order.size()) << "record " << (at < order.size() ? order[at] : -1)
                              << " missing or out of order";
  // Find gives -1 when the list has no such record.
  EXPECT_EQ(list.Find(Deck::kPropDeckingAngle), -1);
  // The list boxes carry the railing lists' names.
  EXPECT_EQ(list.Get(Deck::kPropCapStyle)->label,
            QStringLiteral("Cap style,") + maker.CapNamesText());
  // A new deck has its posts not inside, which this property shows as 1.
  EXPECT_EQ(list.Get(Deck::kPropRailPostPlacement)->value, QStringLiteral("1"));
}

// The property runs opposite to the stored flag: "0" sets inside to true and "1" to false, and
// reading it back must turn the value round again.
TEST_F(DeckTest, PostPlacementPropertyMeansInsideAtZero) {
  auto deck = MakeDeck();
  QString value;
  for (const char* text : {"0", "1"}) {
    deck->SetProp(Deck::kPropRailPostPlacement, QString::fromLatin1(text));
    EXPECT_EQ(deck->GetOwnRailPostInside(), text[0] == '0');
    deck->GetProp(Deck::kPropRailPostPlacement, value);
    EXPECT_EQ(value, QString::fromLatin1(text));
  }
}

TEST_F(DeckTest, VerticalMoveSnapsNearZeroToZero) {
  struct Case {
    float start;
    float offset;
    bool snap;
    float elevation;
  };
  // Only a magnitude below 6 snaps.
  const Case cases[] = {{24, -20, true, 0}, {24, -28, true, 0},  {24, -30, true, -6},
                        {24, -20, false, 4}, {24, -10, true, 14}, {0, 5.5f, true, 0}};
  for (const Case& c : cases) {
    auto deck = MakeSquare(96);
    deck->SetProp(Deck::kPropElevation, QString::number(c.start));
    deck->Rebuild();
    Point3 anchor;
    deck->GetAnchor(anchor);
    const Matrix4 start = deck->GetMatrix();
    // The offset is measured from the start matrix and the anchor, both taken after the rebuild,
    // so they fit the elevation just set.
    deck->Move(start, anchor, Point3(0, c.offset, 0), true, c.snap);
    EXPECT_FLOAT_EQ(deck->GetElevation(), c.elevation) << c.start << " + " << c.offset;
    // A vertical move goes into the elevation alone; the deck's matrix must not carry the height
    // as well.
    EXPECT_EQ(deck->GetMatrix().GetTranslation(), start.GetTranslation());
  }
}

TEST_F(DeckTest, NewDecksRailEveryEdgeAndTakeTheAddToolsElevation) {
  // A reference to the list shared by the whole class, so the changes below would reach later
  // tests unless they are undone.
  PropRecordList& defaults = Deck::ClassPropList();
  const QString oldElevation = defaults.Get(Deck::kPropElevation)->value;
  const QString oldStyle = defaults.Get(Deck::kPropStyle)->value;
  defaults.SetValue(Deck::kPropElevation, QStringLiteral("30"));
  defaults.SetValue(Deck::kPropStyle, QString());
  auto deck = MakeDeck();
  deck->InitFromPoints({Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 80)},
                       {kPointLine, kPointLine, kPointLine});
  // Restored before the first check, so a failing ASSERT cannot leave the changed defaults behind.
  defaults.SetValue(Deck::kPropElevation, oldElevation);
  defaults.SetValue(Deck::kPropStyle, oldStyle);
  EXPECT_FLOAT_EQ(deck->GetElevation(), 30.0f);
  const Shape& shape = *deck->GetShape();
  ASSERT_EQ(shape.curves.size(), 1u);
  EXPECT_TRUE(shape.curves[0]->closed);
  for (const CurvePoint& point : shape.curves[0]->points)
    EXPECT_EQ(point.params[Deck::kParamRailing], 1.0f);
  EXPECT_EQ(deck->GetSurfaceOutline().Count(), 3);
  // The surface outline carries its height in y, so its points already lie on the top of the deck.
  EXPECT_FLOAT_EQ(deck->GetSurfaceOutline().points[0].y, deck->GetSurfaceHeight());
}

TEST_F(DeckTest, OutlineFromAnotherDeckKeepsItsRailingFlags) {
  auto source = MakeSquare(96);
  // Takes the railing off one edge of the source, so a kept flag (0) and a newly set one (1) can
  // be told apart.
  source->GetShape()->curves[0]->points[1].params[Deck::kParamRailing] = 0.0f;
  auto fromDeck = MakeDeck();
  fromDeck->InitFromShape(*source->GetShape(), kClassDeck, nullptr);
  EXPECT_EQ(fromDeck->GetShape()->curves[0]->points[1].params[Deck::kParamRailing], 0.0f);
  auto fromShape = MakeDeck();
  // The same outline passed as a CAD shape: its flags are not trusted as railing flags and the
  // edge is railed again.
  fromShape->InitFromShape(*source->GetShape(), kClassCadShape, nullptr);
  EXPECT_EQ(fromShape->GetShape()->curves[0]->points[1].params[Deck::kParamRailing], 1.0f);
}

// Follows one edge point record through a moved deck, an inserted point and a lost id. The record
// names an outline point by id, with the position along that point's segment as a fraction.
TEST_F(DeckTest, EdgePointsNameTheirSegmentAndFollowTheOutline) {
  auto deck = MakeSquare(100);
  const Shape& shape = *deck->GetShape();
  // Where the record's outline point stands.
  auto startOf = [&](const DeckEdgePoint& record) {
    // Looks the id up in the deck's current shape. An unknown id gives (-1, -1, -1), which is no
    // corner of the square. The positions are the shape's own, without the deck's matrix.
    const int32_t index = shape.FindPointById(record.id);
    const CurvePoint* point = index == -1 ? nullptr : shape.PointOfId(index);
    return point ? point->position : Point3(-1, -1, -1);
  };
  DeckEdgePoint record;
  Point3 found;
  // 10 outside the edge along z = 0, a quarter of the way along it.
  const float distance = deck->FindEdgePoint(Point3(25, 0, -10), 0, &record, &found);
  EXPECT_NEAR(distance, 10.0f, 1e-3f);
  EXPECT_NEAR(found.x, 25.0f, 1e-3f);
  EXPECT_NEAR(found.z, 0.0f, 1e-3f);
  EXPECT_EQ(record.deck.GetIndex(), deck->GetId());
  const Point3 start = startOf(record);
  ASSERT_NEAR(start.z, 0.0f, 1e-3f) << "the record names no point of that edge";
  // `dist` is a fraction of the edge, not a length: 0.25 if the named point is at x = 0 and 0.75
  // if it is at x = 100. The formula fits both, so the direction of the outline does not matter.
  EXPECT_NEAR(record.dist, std::fabs(start.x - 25.0f) / 100.0f, 1e-4f);

  // The outline is moved: the record follows by its point and position.
  Matrix4 moved;
  moved.SetTranslationXYZ(50, 0, 0);
  deck->SetMatrix(moved);
  // The id and the fraction stay the same and only the position is worked out anew: 25 along the
  // edge plus the shift of 50 gives 75.
  deck->UpdateEdgePoint(record);
  EXPECT_NEAR(record.pos.x, 75.0f, 1e-3f);
  EXPECT_NEAR(record.pos.z, 0.0f, 1e-3f);

  // A point inserted on another edge changes the indexes of the points
  // after it, not the record.
  const int32_t before = record.id;
  // With the shift of 50, the edge at x = 0 of the shape now stands at x = 50. The given point is
  // 2 away from it, so the new point goes into that edge and not into the recorded one.
  deck->InsertSubObject(Point3(52, 0, 50), 0, nullptr);
  ASSERT_EQ(deck->GetShape()->CountPoints(), 5);
  deck->Rebuild();
  deck->UpdateEdgePoint(record);
  EXPECT_EQ(record.id, before);
  EXPECT_NEAR(record.pos.x, 75.0f, 1e-3f);

  // A record whose point is gone finds its place again from its position.
  DeckEdgePoint lost = record;
  // No point of this outline has this number, so the lookup by id fails and the position set next
  // is all that is left to go by.
  lost.id = MakeSubObjectId(0, 0, 12345);
  lost.pos = Point3(150, 0, 40);
  deck->UpdateEdgePoint(lost);
  EXPECT_NEAR(lost.pos.x, 150.0f, 1e-3f);
  EXPECT_NEAR(lost.pos.z, 40.0f, 1e-3f);
  // The shape's positions lack the shift, so 50 is added: the edge found is the one at x = 100 of
  // the shape, which stands at 150.
  EXPECT_NEAR(startOf(lost).x + 50.0f, 150.0f, 1e-3f);
  // 0.4 if the named point is at z = 0, 0.6 if it is at z = 100.
  EXPECT_NEAR(lost.dist, std::fabs(startOf(lost).z - 40.0f) / 100.0f, 1e-4f);
}

TEST_F(DeckTest, EdgePointsOfADeckWithoutOutline) {
  auto deck = MakeDeck();
  DeckEdgePoint record;
  // Leftover values, so the zeros below show that a search without a result resets the record
  // instead of leaving it alone.
  record.id = 7;
  record.dist = 0.5f;
  EXPECT_EQ(deck->FindEdgePoint(Point3(1, 0, 1), 0, &record, nullptr), Deck::kNoEdgePoint);
  EXPECT_TRUE(record.deck.IsNone());
  EXPECT_EQ(record.id, 0);
  EXPECT_EQ(record.dist, 0.0f);
}

TEST_F(DeckTest, EdgePointRecordsKeepTheirKeys) {
  auto deck = MakeSquare(100);
  DeckEdgePoint record;
  deck->FindEdgePoint(Point3(100, 0, 30), 0, &record, nullptr);
  DynMemStream memory;
  {
    // The writer lives in a scope of its own, so it is finished before the stream is rewound and
    // read.
    PersistStream writer(&memory, false, false);
    record.Save(writer);
  }
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  // The deck itself is not in the stream, so the reader is told which object the saved reference
  // stands for before the record is loaded.
  reader.RegisterLoadedControl(record.deck, deck.get());
  DeckEdgePoint copy;
  copy.Load(reader);
  EXPECT_EQ(copy.deck, record.deck);
  EXPECT_EQ(copy.id, record.id);
  EXPECT_FLOAT_EQ(copy.dist, record.dist);
  EXPECT_EQ(copy.pos, record.pos);
}

}  // namespace
