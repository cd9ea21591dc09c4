// The board fence as a scene object: its design-file keys and style files,
// the edits of its panel and their limits, undoing a style choice, its
// gates (the openings they cut, where they are placed, who is told when the
// fence is mirrored or removed) and its materials-list quantity.

#include "objects/buildings/fence.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/filemgr.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "geometry/curve.h"
#include "objects/buildings/fencegatelink.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/savedalone.h"
#include "support/savedlines.h"
#include "support/scenecmdfixture.h"
#include "util/materialslist.h"
#include "util/units.h"

namespace {

// Records the message boxes shown and answers OK.
class MessageRecorder {
 public:
  // Installs a handler that captures this, and keeps the one it replaces. The swap happens in the
  // initializer of previous_, which is declared after texts, so the list already exists when a
  // message can arrive.
  MessageRecorder()
      : previous_(platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
          texts.append(r.text);
          return static_cast<int>(platform::kIdOk);
        })) {}
  // Must run before the recorder's memory goes, since the installed handler writes into texts
  // through this.
  ~MessageRecorder() { platform::SetMessageBoxHandler(previous_); }
  QStringList texts;

 private:
  platform::MessageBoxHandler previous_;
};

// The post-cap list of the generated content; models are tokens.
class FakeFenceMaker : public FenceBodyMaker {
 public:
  // Registers itself as the maker for as long as it lives. The fixture declares it before the
  // table, so it is constructed earlier and outlives the fences.
  FakeFenceMaker() : previous_(SetMaker<FenceBodyMaker>(this)) {}
  ~FakeFenceMaker() override { SetMaker<FenceBodyMaker>(previous_); }

  // Returns the address of a member as a non-null stand-alone handle. Nothing in this class reads
  // through it, so the cast is harmless here; a method added to this fake must not dereference a
  // Model either.
  Model* TakeModel(const QString&) override { return reinterpret_cast<Model*>(&token_); }
  void ReleaseModel(Model*) override {}
  FillMesh* CreateFill() override { return nullptr; }
  void DeleteFill(FillMesh*) override {}
  // Keeps just the number of builds and the post count of the latest layout. The layout is
  // complete when it arrives, so tests can check it without any mesh.
  void Build(Fence&, const FenceLayout& layout, Model&, Model&) override {
    ++builds;
    lastPosts = layout.PostCount();
  }
  bool GetModelBounds(Model&, BoundingBox&) override { return false; }
  bool GetScreenRect(Model&, ScreenRect&) override { return false; }
  void PickModel(Model&, PickContext&, Object&) override {}
  int PartIdOf(const RenderMaterial&) const override { return 0; }
  void AddToLightmap(Model&, LMapMgr&) override {}
  void ClearLightmaps(Model&) override {}
  void CollectResources(Model&, std::vector<Resource*>&) override {}
  // QStringList::value gives an empty string for an index outside the list, where operator[] would
  // assert or read out of bounds.
  QString CapName(int index) override { return caps.value(index); }
  // Matches without regard to case and falls back to entry 0 for an unknown name, so 0 means
  // either the first entry or no match.
  int FindCap(const QString& name) override {
    for (int i = 0; i < caps.size(); ++i)
      if (caps[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return 0;
  }
  QString CapNamesText() override { return caps.join(QLatin1Char(',')); }

  // The order matters, because a fence's cap style is the list index less one: "None" at 1 is
  // style 0 and "Pyramid1" at 4 is style 3. Entry 0 would give -1, yet an unknown name, which also
  // finds entry 0, is expected to read as style 0.
  QStringList caps = {QStringLiteral("Flush with railing"), QStringLiteral("None"),
                      QStringLiteral("Ball1"), QStringLiteral("Flat1"), QStringLiteral("Pyramid1")};
  int builds = 0;
  int lastPosts = 0;

 private:
  int token_ = 0;
  FenceBodyMaker* previous_;
};

// A gate of a given width that records how often its fence placed it.
class TestGate : public Object, public FenceGateLink {
 public:
  static constexpr int kClassId = kClassFenceGate;
  TestGate(int id, uint32_t serial) : Object(id, serial) {}

  int GetClassId() const override { return kClassId; }
  BoundingBox GetBounds() const override { return BoundingBox(); }
  Matrix4 GetMatrix() const override { return matrix; }
  // Counts moves made through this setter. RefreshOnFence writes matrix directly, so being placed
  // by a build adds to refreshes and leaves moves alone.
  void SetMatrix(const Matrix4& m) override {
    matrix = m;
    ++moves;
  }
  Object* GetHost() const override { return attached ? attachment.host.GetObject() : nullptr; }
  // Negates the angle, so one call turns 30 into -30 and a second call would bring it back. A test
  // that expects -30 therefore also catches a double flip.
  void Flip() override { openAngle = -openAngle; }

  Object& GateObject() override { return *this; }
  // Null while the gate is detached, even though the attachment member still holds values.
  const OutlineAttachment* GetFenceAttachment() const override {
    return attached ? &attachment : nullptr;
  }
  float GetGateWidth() const override { return width; }
  // Asks the host fence for the placement, which is written straight into matrix. If the host does
  // not resolve to a Fence, placed and matrix keep their old values, but the call is still
  // counted.
  void RefreshOnFence() override {
    if (Fence* fence = attachment.host.GetObject<Fence>())
      placed = fence->GetGateMatrix(matrix, attachment, width);
    ++refreshes;
  }

  OutlineAttachment attachment;
  bool attached = false;
  float width = 36.0f;
  float openAngle = 30.0f;
  Matrix4 matrix;
  bool placed = false;
  int refreshes = 0;
  int moves = 0;
};

// A complete style file with CRLF line ends. Tests make variants by replacing one "Key=value"
// text, so the exact digits here, such as "PostHeight=60.000000", must agree with the strings they
// search for; a replace that finds nothing would silently leave the value as it is.
QString StyleText() {
  return QStringLiteral(
      "[Class]=Fence\r\nPostHeight=60.000000\r\nBoardWidth=5.500000\r\nBoardHeight=58.000000\r\n"
      "BoardSpacing=0.500000\r\nBoardOffset=2.000000\r\nPostSpacing=96.000000\r\n"
      "RailOffset=8.000000\r\nRailStyle=0\r\nBoardStyle=2\r\nCapStyle=Pyramid1\r\nNumRails=3\r\n"
      "Texture=data\\deck_fence\\wood11.jpg\r\nShadowBox=0\r\n");
}

class FenceTest : public testing::Test {
 protected:
  // Sets up what a fence needs before the first one is created: creators in the registry, a
  // current table, a file manager and the default style file on disk. The registry is declared
  // before the table because the table is constructed from it.
  FenceTest() : table(registry) {
    registry.Register(&fenceCreator);
    registry.Register(&gateCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    files = std::make_unique<SuperFileMgr>();
    SetSuperFileMgr(files.get());
    WriteDataFile(QStringLiteral("deck_fence/fence_style/fence style1.sty"), StyleText());
  }
  // Destroys the objects while the file manager and the maker are still installed. The global file
  // manager pointer is cleared before the unique_ptr frees its target, so it is not left dangling.
  ~FenceTest() override {
    table.DestroyAll();
    SetSuperFileMgr(nullptr);
    ControlTable::SetCurrent(previousTable_);
  }

  // Writes a file below the program's data folder as UTF-16 with a leading FF FE mark. QString
  // holds two-byte units, hence size() * 2 bytes. A failed ASSERT leaves just this helper, not the
  // test that called it.
  void WriteDataFile(const QString& relative, const QString& text) {
    const QString path = app.ProgramFolder() + QStringLiteral("data/") + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    file.write(bytes);
  }

  // Creates a fence without a line, enough for reading style values or for loading saved lines
  // into. The table owns it and the fixture's destructor destroys it.
  Fence* MakeFence() { return static_cast<Fence*>(table.CreateControl(kClassFence)); }

  // Creates a fence along the given points with an empty property list, so its values come from
  // the default style. It comes back already built: tests see no pending rebuild without calling
  // Update.
  Fence* MakeLine(const std::vector<Point3>& points) {
    Fence* fence = MakeFence();
    fence->InitFromPoints(points, Fence::ClassPropList());
    return fence;
  }

  // Attaches a gate to the segment that starts at pointId, with position as a fraction of that
  // segment's length. The attachment is filled in before AddGate so that the fence can read it
  // from the moment the gate is listed.
  TestGate* MakeGate(Fence& fence, int32_t pointId, float position, float width = 36.0f) {
    auto* gate = static_cast<TestGate*>(table.CreateControl(kClassFenceGate));
    gate->attachment.host = ControlRef(&fence);
    gate->attachment.pointId = pointId;
    gate->attachment.position = position;
    gate->attached = true;
    gate->width = width;
    gate->SetFlags(kObjectIndexed, true);
    fence.AddGate(*gate);
    return gate;
  }

  FakeApp app;
  FakeFenceMaker maker;
  CreatorRegistry registry;
  CreatorFence fenceCreator;
  ClassCreator<TestGate> gateCreator;
  ControlTable table;
  std::unique_ptr<SuperFileMgr> files;

 private:
  ControlTable* previousTable_ = nullptr;
};

// Finds the first line holding the key, or -1. The "=" is part of the match, otherwise "Style"
// would also find "StylePropsPresent=1".
int IndexOfKey(const QStringList& lines, const QString& key) {
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].startsWith(key + QLatin1Char('='))) return i;
  return -1;
}

}  // namespace

TEST_F(FenceTest, SetUpTakesTheStyleAndItsTexture) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  EXPECT_EQ(fence->GetStyle(), QString::fromLatin1(Fence::kDefaultStyle));
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 60.0f);
  EXPECT_FLOAT_EQ(fence->GetBoardWidth(), 5.5f);
  EXPECT_EQ(fence->GetBoardStyle(), 2);
  EXPECT_EQ(fence->GetNumRails(), 3);
  // "Pyramid1" is list entry 4: cap style 3.
  EXPECT_EQ(fence->GetCapStyle(), 3);
  EXPECT_EQ(fence->GetTexture(), QStringLiteral("data\\deck_fence\\wood11.jpg"));
  // Creation has built the fence already: 192 inches at a post spacing of 96 make two bays, so
  // three posts.
  EXPECT_FALSE(fence->NeedsRebuild());
  EXPECT_EQ(maker.lastPosts, 3);
  EXPECT_FLOAT_EQ(fence->GetBuiltLength(), 192.0f);
}

TEST_F(FenceTest, SavesItsKeysInOrder) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  const QStringList lines = SavedLines(*fence);
  const QStringList keys = {"Style",       "Texture",     "Elevation",         "Stepped",
                            "SwitchSides", "Xform",       "StylePropsPresent", "PostHeight",
                            "BoardWidth",  "BoardHeight", "BoardSpacing",      "BoardOffset",
                            "PostSpacing", "RailOffset",  "RailStyle",         "BoardStyle",
                            "CapStyle",    "NumRails",    "Texture",           "ShadowBox"};
  // Searches from just behind the previous match, so the keys must appear in this order, though
  // other lines may lie between them. This also makes the second "Texture" a separate line, the
  // one saved among the style values.
  int from = 0;
  for (const QString& key : keys) {
    const int at = IndexOfKey(lines.mid(from), key);
    ASSERT_GE(at, 0) << key.toStdString();
    // The index found is relative to the shortened list, so it is added to the start instead of
    // replacing it.
    from += at + 1;
  }
  EXPECT_TRUE(lines.contains(QStringLiteral("StylePropsPresent=1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("CapStyle=Pyramid1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Elevation=0.000000")));
}

TEST_F(FenceTest, EditedValuesComeBackThroughTheDesignFile) {
  Fence* fence = MakeLine({{0, 0, 0}, {200, 0, 0}, {300, 0, 100}});
  // Values that differ from the style file and pass the limits unchanged, written just as GetProp
  // returns them, because the loop below compares the text literally. SetProp holds some values to
  // their partners, so a new entry must be valid for the edits listed before it.
  const std::vector<std::pair<int, QString>> edits{
      {Fence::kPropStepped, "1"},
      {Fence::kPropShadowBox, "1"},
      {Fence::kPropSwitchSides, "1"},
      {Fence::kPropTexture, "data\\deck_fence\\wood12.jpg"},
      {Fence::kPropRailStyle, "1"},
      {Fence::kPropNumRails, "2"},
      {Fence::kPropCapStyle, "2"},
      {Fence::kPropBoardStyle, "5"},
      {Fence::kPropPostHeight, "80.000000"},
      {Fence::kPropPostSpacing, "72.000000"},
      {Fence::kPropRailOffset, "10.000000"},
      {Fence::kPropElevation, "12.000000"},
      {Fence::kPropBoardWidth, "4.000000"},
      {Fence::kPropBoardHeight, "70.000000"},
      {Fence::kPropBoardSpacing, "2.000000"},
      {Fence::kPropBoardOffset, "3.000000"}};
  for (const auto& [id, text] : edits) fence->SetProp(id, text);
  fence->Update();
  // The copy starts without a line, so its points as well as its values have to come from the
  // saved text.
  Fence* copy = MakeFence();
  LoadLines(*copy, SavedLines(*fence));
  for (const auto& [id, text] : edits) {
    QString loaded;
    copy->GetProp(id, loaded);
    EXPECT_EQ(loaded, text) << "property " << id;
  }
  EXPECT_EQ(WithoutControlRefs(SavedLines(*copy)), WithoutControlRefs(SavedLines(*fence)));
  EXPECT_EQ(copy->GetLayout().PostCount(), fence->GetLayout().PostCount());
}

TEST_F(FenceTest, DesignsWithoutStyleValuesReadTheStyleFileButKeepTheirTexture) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  // Both edits differ from the style file. The texture is saved ahead of the style values too, but
  // the height is saved just among them.
  fence->SetProp(Fence::kPropTexture, QStringLiteral("data\\deck_fence\\cedar.jpg"));
  fence->SetProp(Fence::kPropPostHeight, QStringLiteral("90"));
  QStringList lines = SavedLines(*fence);
  const int present = IndexOfKey(lines, QStringLiteral("StylePropsPresent"));
  ASSERT_GE(present, 0);
  // Cuts away StylePropsPresent and all that follows, including the height of 90 and the second
  // Texture line. What remains names the style and the fence's own texture, so the height has to
  // come back from the file as 60.
  lines = lines.mid(0, present);
  Fence* copy = MakeFence();
  LoadLines(*copy, lines);
  EXPECT_FLOAT_EQ(copy->GetPostHeight(), 60.0f);
  EXPECT_EQ(copy->GetTexture(), QStringLiteral("data\\deck_fence\\cedar.jpg"));
}

TEST_F(FenceTest, OneDigitCapCodesAndUnknownNamesReadAsTheirCaps) {
  // Names give their list index less one: "Ball1" is entry 2, so 1, and "flat1" matches entry 3
  // without regard to case, so 2. Digits follow another order: 1 is Flat1 (2) and 2 is Ball1 (1).
  // A digit such as 7 and an unknown name both give 0, "None".
  const std::vector<std::pair<QString, int>> cases{
      {"0", 0}, {"1", 2}, {"2", 1}, {"3", 3}, {"7", 0}, {"Ball1", 1}, {"nothing", 0}, {"flat1", 2}};
  for (const auto& [code, capStyle] : cases) {
    QString text = StyleText();
    text.replace(QStringLiteral("CapStyle=Pyramid1"), QStringLiteral("CapStyle=") + code);
    const QString name = QStringLiteral("caps %1.sty").arg(code);
    WriteDataFile(QStringLiteral("deck_fence/fence_style/") + name, text);
    Fence* fence = MakeFence();
    // Choosing a style reads its file at once, so the value can be checked without a line or an
    // Update.
    fence->SetProp(Fence::kPropStyle, QStringLiteral("data\\deck_fence\\fence_style\\") + name);
    EXPECT_EQ(fence->GetCapStyle(), capStyle) << code.toStdString();
  }
}

TEST_F(FenceTest, DamagedStyleValuesStayWithinThePanelsRanges) {
  // One value too large, one too small, one negative and one that is not a number. A nan makes
  // every ordered comparison false, so a range check written as two comparisons would let it
  // through.
  QString text = StyleText();
  text.replace(QStringLiteral("NumRails=3"), QStringLiteral("NumRails=100000000"));
  text.replace(QStringLiteral("BoardWidth=5.500000"), QStringLiteral("BoardWidth=0.000001"));
  text.replace(QStringLiteral("BoardSpacing=0.500000"), QStringLiteral("BoardSpacing=-1"));
  text.replace(QStringLiteral("PostHeight=60.000000"), QStringLiteral("PostHeight=nan"));
  WriteDataFile(QStringLiteral("deck_fence/fence_style/bad.sty"), text);
  Fence* fence = MakeLine({{0, 0, 0}, {96, 0, 0}});
  fence->SetProp(Fence::kPropStyle, QStringLiteral("data\\deck_fence\\fence_style\\bad.sty"));
  fence->Update();
  EXPECT_EQ(fence->GetNumRails(), 6);
  EXPECT_FLOAT_EQ(fence->GetBoardWidth(), 1.0f);
  EXPECT_FLOAT_EQ(fence->GetBoardSpacing(), 0.2f);
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 60.0f);
  // Boards 1 inch wide with gaps of 0.2 repeat every 1.2 inches, about 80 to a row of 96 inches.
  // With the file's width of 0.000001 the count would run to millions.
  EXPECT_LE(fence->GetLayout().BoardCount(), 96);
}

TEST_F(FenceTest, EditsAreHeldToTheirPartners) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  // Post height 60 with 3 rails: (60 - 10.5) / 2.
  fence->SetProp(Fence::kPropRailOffset, QStringLiteral("40"));
  EXPECT_FLOAT_EQ(fence->GetRailOffset(), 24.75f);
  // Board height and board offset limit one another, and the value being edited is the one that
  // gives way: with an offset of 10 a height of 5 becomes 10, and with a height of 50 an offset of
  // 70 becomes 50.
  fence->SetProp(Fence::kPropBoardOffset, QStringLiteral("10"));
  fence->SetProp(Fence::kPropBoardHeight, QStringLiteral("5"));
  EXPECT_FLOAT_EQ(fence->GetBoardHeight(), 10.0f);
  fence->SetProp(Fence::kPropBoardHeight, QStringLiteral("50"));
  fence->SetProp(Fence::kPropBoardOffset, QStringLiteral("70"));
  EXPECT_FLOAT_EQ(fence->GetBoardOffset(), 50.0f);
  // A post spacing below 12 is built, and then kept, as 12.
  fence->SetProp(Fence::kPropPostSpacing, QStringLiteral("5"));
  // The spacing is not corrected when it is set but during the build, so the edit first leaves a
  // rebuild pending and the saved value reads 12 after the Update.
  EXPECT_TRUE(fence->NeedsRebuild());
  fence->Update();
  EXPECT_FALSE(fence->NeedsRebuild());
  EXPECT_TRUE(SavedLines(*fence).contains(QStringLiteral("PostSpacing=12.000000")));
}

TEST_F(FenceTest, ChoosingTheSameStyleChangesNothingAndUndoRestoresTheValues) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  // The style file says 60, so a height of 90 shows whether the file was read again.
  fence->SetProp(Fence::kPropPostHeight, QStringLiteral("90"));
  fence->Update();
  // The path differs from the current one in case alone and counts as the same style. The stored
  // path keeps its old spelling.
  QString upper = fence->GetStyle().toUpper();
  fence->SetProp(Fence::kPropStyle, upper);
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 90.0f);
  EXPECT_EQ(fence->GetStyle(), QString::fromLatin1(Fence::kDefaultStyle));

  // What the undo of a style choice gets back: the old path and values.
  QString oldStyle;
  BlobList blocks;
  // With a block list, GetProp hands out the style values along with the path. The path alone is
  // not enough for an undo, since choosing it would read the file and give 60 instead of 90.
  fence->GetProp(Fence::kPropStyle, oldStyle, &blocks);
  // The contents equal those of the default style, but the different path makes it a real choice,
  // which replaces the edited height by 60.
  WriteDataFile(QStringLiteral("deck_fence/fence_style/other.sty"), StyleText());
  fence->SetProp(Fence::kPropStyle, QStringLiteral("data\\deck_fence\\fence_style\\other.sty"));
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 60.0f);
  fence->SetProp(Fence::kPropStyle, oldStyle, &blocks);
  EXPECT_EQ(fence->GetStyle(), oldStyle);
  EXPECT_FLOAT_EQ(fence->GetPostHeight(), 90.0f);
}

TEST_F(FenceTest, StyleFilesRoundTripAndMissingOnesChangeNothing) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  fence->SetProp(Fence::kPropBoardWidth, QStringLiteral("3.5"));
  fence->SetProp(Fence::kPropCapStyle, QStringLiteral("1"));
  const QString path =
      app.CustomDataFolder() + QStringLiteral("deck_fence/fence_style/Custom/a.sty");
  // WriteStyleFile does not create missing folders; the last part of this test relies on that to
  // make a write fail.
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(fence->WriteStyleFile(path));
  Fence* other = MakeFence();
  // A full path is accepted as a style as well as one relative to the program. The fence has
  // default values before this, so 3.5 and cap style 1 can come from the file alone.
  other->SetProp(Fence::kPropStyle, path);
  EXPECT_FLOAT_EQ(other->GetBoardWidth(), 3.5f);
  EXPECT_EQ(other->GetCapStyle(), 1);

  MessageRecorder messages;
  Fence* missing = MakeFence();
  // A value unlike the default, to show that a style file that cannot be opened leaves the fence's
  // values alone instead of resetting them.
  missing->SetProp(Fence::kPropBoardWidth, QStringLiteral("7"));
  missing->SetProp(Fence::kPropStyle, app.ProgramFolder() + QStringLiteral("none.sty"));
  EXPECT_FLOAT_EQ(missing->GetBoardWidth(), 7.0f);
  // Stops the test here if no message came, because the next line indexes the list.
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("Error opening ")));
  EXPECT_FALSE(missing->WriteStyleFile(app.ProgramFolder() + QStringLiteral("no/such/dir/x.sty")));
  EXPECT_EQ(messages.texts.size(), 2);
}

TEST_F(FenceTest, SavedStylesMustLieInTheCustomStyleFolder) {
  MessageRecorder messages;
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  const QString folder = Fence::CustomStyleFolder();
  // The first answer lies outside the custom folder and should bring a message and a second
  // question; the next lies inside and is taken.
  QStringList answers = {app.ProgramFolder() + QStringLiteral("elsewhere.sty"),
                         folder + QStringLiteral("mine.sty")};
  // Gives out the answers in turn, then an empty string, so asking again after both are used up
  // does not take from an empty list. The callback refers to locals of this test and must be
  // replaced before they go.
  const FenceStyleSaveDialog previous = SetFenceStyleSaveDialog([&](const QString& start) {
    EXPECT_EQ(start, folder);
    return answers.isEmpty() ? QString() : answers.takeFirst();
  });
  fence->SaveStyle();
  SetFenceStyleSaveDialog(previous);
  ASSERT_EQ(messages.texts.size(), 1);
  EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("For proper operation")));
  // Saving also makes the new file the fence's style. Reaching "mine.sty" proves that the dialog
  // was shown a second time.
  EXPECT_EQ(fence->GetStyle(), folder + QStringLiteral("mine.sty"));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("mine.sty")));
}

TEST_F(FenceTest, GatesCutOpeningsAndArePlacedAcrossThem) {
  Fence* fence = MakeLine({{0, 0, 0}, {300, 0, 0}});
  // Gates refer to a segment by the id of its starting point, not by its index.
  const int32_t first = fence->GetShape()->curves[0]->points[0].id;
  TestGate* gate = MakeGate(*fence, first, 0.5f);
  // Listed once however often it is added.
  fence->AddGate(*gate);
  EXPECT_EQ(fence->GetGates().size(), 1u);
  EXPECT_TRUE(fence->NeedsRebuild());
  fence->Update();
  EXPECT_FALSE(fence->NeedsRebuild());
  // A gate 36 inches wide cuts an opening of 39.5, which leaves 260.5 of the 300 inches as
  // fencing.
  EXPECT_NEAR(fence->GetBuiltLength(), 300 - 39.5f, 0.01f);
  // The count covers AddGate too, so the one refresh comes from the build and adding the gate
  // twice brings no second one.
  EXPECT_EQ(gate->refreshes, 1);
  ASSERT_TRUE(gate->placed);
  EXPECT_NEAR(gate->matrix.GetTranslation().x, 150.0f, 0.01f);
  // Scaled to the post height (60 of the style's 72-inch model).
  EXPECT_NEAR(TransformCoord(Point3(0, 72, 0), gate->matrix).y, 60.0f, 0.01f);

  std::vector<Object*> attached;
  // The same vector is passed each time, so its size of one shows that a gate already in it is not
  // added again.
  fence->TransferAttached(attached, -1);
  fence->TransferAttached(attached, -1);
  EXPECT_EQ(attached, std::vector<Object*>{gate});
  fence->TransferAttached(attached, 0);
  EXPECT_EQ(attached.size(), 1u);

  // Removing the gate takes effect on the built length with the next Update, which closes the
  // opening.
  fence->RemoveGate(*gate);
  EXPECT_TRUE(fence->GetGates().empty());
  fence->Update();
  EXPECT_NEAR(fence->GetBuiltLength(), 300.0f, 0.01f);
}

TEST_F(FenceTest, GatesKeepClearOfTheFenceEnds) {
  struct Case {
    std::vector<Point3> line;
    int segment;
    float position;
    float centre;
  };
  // The centre is the distance from the segment's start. The clearance is 36 / 2 + 8 = 26, so 200
  // inches allow 26 to 174. On 40 inches the start asks for 26 but the end for 40 - 26 = 14, and
  // 14 wins; on 20 inches the end gives -6, which is raised to 0.
  const Case cases[] = {
      // 2 inches from the start: half the width plus 8 from it.
      {{{0, 0, 0}, {200, 0, 0}, {200, 0, 200}}, 0, 0.01f, 26.0f},
      // Near the end of the last segment, as far from the end.
      {{{0, 0, 0}, {200, 0, 0}, {200, 0, 200}}, 1, 0.99f, 174.0f},
      // Too short for the gate: the end rule wins, down to 0.
      {{{0, 0, 0}, {40, 0, 0}}, 0, 0.5f, 14.0f},
      {{{0, 0, 0}, {20, 0, 0}}, 0, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    Fence* fence = MakeLine(c.line);
    OutlineAttachment attachment;
    attachment.pointId = fence->GetShape()->curves[0]->points[c.segment].id;
    attachment.position = c.position;
    Matrix4 m;
    // The placement depends on the line, the attachment and the width, so no gate has to be listed
    // and the fence need not be rebuilt.
    ASSERT_TRUE(fence->GetGateMatrix(m, attachment, 36.0f));
    const Point3 start = c.line[c.segment];
    // Takes x and z from the matrix's translation row and sets y to 0, so the distance is measured
    // in plan.
    EXPECT_NEAR(start.Distance(Point3(m(3, 0), 0, m(3, 2))), c.centre, 0.01f);
  }
  Fence* fence = MakeLine({{0, 0, 0}, {200, 0, 0}});
  OutlineAttachment last;
  // On an open line the last point starts no segment, so there is nowhere to place a gate; an id
  // that is not on the line fails in the same way.
  last.pointId = fence->GetShape()->curves[0]->points[1].id;
  Matrix4 m;
  EXPECT_FALSE(fence->GetGateMatrix(m, last, 36.0f));
  last.pointId = 12345;
  EXPECT_FALSE(fence->GetGateMatrix(m, last, 36.0f));
}

TEST_F(FenceTest, FindsTheNearestPointOfItsLineForAGate) {
  Fence* fence = MakeLine({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
  OutlineAttachment attachment;
  Point3 nearest;
  // The nearest spot is (100, 0, 40) on the second segment, 30 inches away and 40 of 100 along it.
  // The first segment comes no closer than its end, 50 inches away.
  const float distance = fence->FindGatePoint(Point3(130, 0, 40), &attachment, 0, &nearest);
  EXPECT_NEAR(distance, 30.0f, 0.01f);
  EXPECT_EQ(attachment.host, ControlRef(fence));
  EXPECT_EQ(attachment.pointId, fence->GetShape()->curves[0]->points[1].id);
  EXPECT_NEAR(attachment.position, 0.4f, 0.001f);
  EXPECT_NEAR(nearest.x, 100.0f, 0.01f);
  EXPECT_NEAR(nearest.z, 40.0f, 0.01f);
  // Beyond the end the attachment stops at the segment's end.
  fence->FindGatePoint(Point3(-50, 0, 0), &attachment, 0, nullptr);
  EXPECT_FLOAT_EQ(attachment.position, 0.0f);
}

TEST_F(FenceTest, MirroringTurnsTheBoardsAndTheGatesAround) {
  Fence* fence = MakeLine({{0, 0, 0}, {300, 0, 0}});
  TestGate* gate = MakeGate(*fence, fence->GetShape()->curves[0]->points[0].id, 0.5f);
  // A negative scale along one axis is a mirror, which exchanges the two sides of the line. The
  // fence switches its board side and flips its gates to match, and the points themselves take the
  // transform: x goes from 300 to -300.
  fence->BakeTransform(Matrix4::Scaling(-1, 1, 1));
  EXPECT_TRUE(fence->GetSwitchSides());
  EXPECT_FLOAT_EQ(gate->openAngle, -30.0f);
  std::vector<Point3> points;
  fence->GetShape()->GetFirstCurvePoints(points);
  EXPECT_NEAR(points[1].x, -300.0f, 0.01f);
}

TEST_F(FenceTest, EditingTheLineRefitsTheGates) {
  Fence* fence = MakeLine({{0, 0, 0}, {300, 0, 0}});
  TestGate* gate = MakeGate(*fence, fence->GetShape()->curves[0]->points[0].id, 0.5f);
  // Taken after the gate is attached, so that moves made during setup do not count.
  const int before = gate->moves;
  std::vector<uint8_t> undo;
  // Splits the segment at 150, right where the gate stands. The gate is refitted through SetMatrix
  // during the edit itself, without waiting for an Update.
  fence->InsertSubObject(Point3(150, 0, 0), fence->GetShape()->curves[0]->points[0].id, &undo);
  EXPECT_EQ(gate->moves, before + 1);
}

TEST_F(FenceTest, StepsAndFollowsTheGround) {
  // Ground that rises 0.1 inch for each inch of x. It replaces the global height source and puts
  // the old one back when the test ends, as the object lives on this function's stack.
  class Slope : public SurfaceHeightSource {
   public:
    Slope() : previous_(GetSurfaceHeightSource()) { SetSurfaceHeightSource(this); }
    ~Slope() override { SetSurfaceHeightSource(previous_); }
    float SurfaceHeight(const Point3& p, int) const override { return p.x * 0.1f; }

   private:
    const SurfaceHeightSource* previous_;
  } slope;
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  fence->SetProp(Fence::kPropStepped, QStringLiteral("1"));
  fence->Update();
  ASSERT_EQ(fence->GetLayout().spans.size(), 2u);
  // The second span runs from x = 96 to 192, and its top is the ground at the higher end: 192 *
  // 0.1 = 19.2, not the 9.6 at its start.
  EXPECT_NEAR(fence->GetLayout().spans[1].top, 19.2f, 0.01f);
  // The ground under it moved: the next update rebuilds.
  const int builds = fence->GetBuildCount();
  // No property has changed, so this flag alone has to cause the rebuild.
  fence->SetFlags(kObjectRaisedChanged, true);
  fence->Update();
  EXPECT_EQ(fence->GetBuildCount(), builds + 1);
}

// A fence read for an opened design leaves its build to the open's update
// pass and is built there once; it ends as a fence read any other way (and
// built as it is read) does.
TEST_F(FenceTest, AFenceReadForAnOpenIsBuiltOnceByTheUpdate) {
  Fence* source = MakeLine({{0, 0, 0}, {192, 0, 0}, {192, 0, 300}});
  source->Update();
  DynMemStream memory;
  SaveAlone(source, memory);
  for (const ReadCase& c : kReadCases) {
    // A separate list for each case keeps the copies apart, so UpdateAll reaches just the fence
    // read in this round.
    SceneObjectList loaded;
    auto* fence = static_cast<Fence*>(ReadAlone(memory, loaded, c.opening));
    ASSERT_NE(fence, nullptr) << c.name;
    EXPECT_EQ(fence->GetBuildCount(), c.buildsWhenRead) << c.name;
    EXPECT_EQ(fence->NeedsRebuild(), c.opening) << c.name;
    loaded.UpdateAll();
    // One build in both cases: the update makes the build that was put off, and leaves a fence
    // built during reading as it is.
    EXPECT_EQ(fence->GetBuildCount(), 1) << c.name;
    EXPECT_FALSE(fence->NeedsRebuild()) << c.name;
    EXPECT_EQ(fence->GetLayout().spans.size(), source->GetLayout().spans.size()) << c.name;
    EXPECT_FLOAT_EQ(fence->GetBuiltLength(), source->GetBuiltLength()) << c.name;
    const BoundingBox built = fence->GetBounds();
    const BoundingBox expected = source->GetBounds();
    // Compared exactly, not within a tolerance: the same saved values must lead to the same
    // geometry.
    EXPECT_EQ(built.min, expected.min) << c.name;
    EXPECT_EQ(built.max, expected.max) << c.name;
    loaded.DeleteAll();
  }
}

TEST_F(FenceTest, NothingIsBuiltWhileTheWalkthroughRuns) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  fence->SetProp(Fence::kPropNumRails, QStringLiteral("1"));
  // While this is set, Update returns with the rebuild still pending. The request is not lost, and
  // the first Update after the walkthrough carries it out.
  app.walkthrough = true;
  fence->Update();
  EXPECT_TRUE(fence->NeedsRebuild());
  app.walkthrough = false;
  fence->Update();
  EXPECT_FALSE(fence->NeedsRebuild());
}

TEST_F(FenceTest, MovingUpAndDownChangesTheElevation) {
  Fence* fence = MakeLine({{0, 0, 0}, {192, 0, 0}});
  Point3 anchor;
  fence->GetAnchor(anchor);
  EXPECT_FLOAT_EQ(anchor.y, 0.0f);
  // The change in height between the two points goes to the elevation, 0 + 20. The built elevation
  // follows at once, without an Update by the caller.
  fence->Move(fence->GetMatrix(), anchor, Point3(0, 20, 0), true, true);
  EXPECT_FLOAT_EQ(fence->GetElevation(), 20.0f);
  EXPECT_FLOAT_EQ(fence->GetBuiltElevation(), 20.0f);
  // From 20 down to -16 is a drop of 36, which would leave -16; the elevation stops at 0.
  fence->Move(fence->GetMatrix(), Point3(0, 20, 0), Point3(0, -16, 0), true, true);
  EXPECT_FLOAT_EQ(fence->GetElevation(), 0.0f);
  // A level move goes into the matrix instead of the elevation.
  fence->Move(fence->GetMatrix(), Point3(), Point3(10, 0, 5), false, false);
  EXPECT_FLOAT_EQ(fence->GetMatrix().GetTranslation().x, 10.0f);
}

namespace {

class FenceSceneTest : public SceneCommandTest {
 protected:
  // Base and members are constructed before this body runs, so gateCreator is ready when its
  // address is handed over.
  FenceSceneTest() { StartScene({GetCreatorFence(), &gateCreator}); }
  ClassCreator<TestGate> gateCreator;
};

}  // namespace

TEST_F(FenceSceneTest, IsListedUnderBuildingByTheLengthOfItsBuiltBays) {
  auto* fence = static_cast<Fence*>(table.CreateControl(kClassFence));
  Shape line;
  line.SetFromPoints(Matrix4(), {{0, 0, 0}, {300, 0, 0}}, {0, 0}, false);
  fence->InitFromShape(line, kClassFence, nullptr);
  fence->SetProp(Fence::kPropTexture, QStringLiteral("data\\deck_fence\\wood12.jpg"));
  scene->AddObject(*fence, true);
  // A gate's opening is not fencing.
  auto* gate = static_cast<TestGate*>(table.CreateControl(kClassFenceGate));
  gate->attachment.host = ControlRef(fence);
  gate->attachment.pointId = fence->GetShape()->curves[0]->points[0].id;
  gate->attachment.position = 0.5f;
  gate->attached = true;
  // The gate is linked by hand as this fixture has no MakeGate. The Update after it is needed
  // because the list takes the built length, which still lacks the opening until then.
  fence->AddGate(*gate);
  fence->Update();
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, true);
  // Counts the items over all categories, so a gate listed on its own, or a fence listed twice,
  // would fail the test.
  int found = 0;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& item : category.items) {
      EXPECT_EQ(category.name, QStringLiteral("Building"));
      EXPECT_EQ(item.kindDescription, QStringLiteral("Fence"));
      EXPECT_NEAR(item.quantity, 300.0f - 39.5f, 0.01f);
      ++found;
    }
  EXPECT_EQ(found, 1);
}

TEST_F(FenceTest, ThePanelOffersTheCapsButTheUnusedFirstEntryAndShowsTheWholeLength) {
  Fence* fence = MakeLine({{0, 0, 0}, {300, 0, 0}});
  MakeGate(*fence, fence->GetShape()->curves[0]->points[0].id, 0.5f);
  fence->Update();
  PropRecordList list;
  fence->GetProps(list);
  const int cap = list.Find(Fence::kPropCapStyle);
  ASSERT_GE(cap, 0);
  // The label holds the title followed by the choices. Leaving out list entry 0 makes a choice's
  // position equal the cap style: None 0, Ball1 1, Flat1 2, Pyramid1 3, so the value "3" selects
  // Pyramid1.
  EXPECT_EQ(list.Records()[cap].label, QStringLiteral("Cap style,None,Ball1,Flat1,Pyramid1"));
  EXPECT_EQ(list.Records()[cap].value, QStringLiteral("3"));
  // The line's length, the gate's opening included.
  const int length = list.Find(Fence::kPropLength);
  ASSERT_GE(length, 0);
  EXPECT_EQ(list.Records()[length].value, FormatValue(ValueKind::Length, 300.0f, 0));
  // Confirms that the gate did cut its opening; without that, the check of the length above would
  // not tell the two lengths apart.
  EXPECT_LT(fence->GetBuiltLength(), 300.0f);
}
