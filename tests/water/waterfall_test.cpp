// Waterfalls: corner part names, which corners make which sheet, the
// rebuild modes around the walkthrough, the panel and default lists and
// the keys (only the accessory's).

#include "objects/water/waterfall.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/water/waterfallbody.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"

namespace {

// Models that remember their file; each is a 40 x 60 x 20 box on the origin
// moved by its root matrix.
struct FileModel {
  QString file;
  Matrix4 root;
};

// Hands out FileModel objects under the Model type, so every Model& passed to these overrides must
// come from TakeModel; the casts in Of would misread any other object.
class FileModels : public StubAccessoryModels {
 public:
  static FileModel& Of(Model& model) { return *reinterpret_cast<FileModel*>(&model); }
  Model* TakeModel(const QString& path, bool) override {
    ++taken;
    // Each model has its own heap allocation, so the pointers already handed out stay valid when
    // the vector grows. The models live as long as this fake, even after a rebuild has taken a
    // newer one.
    models_.push_back(std::make_unique<FileModel>());
    models_.back()->file = path;
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box(Point3(-20, 0, -10), Point3(20, 60, 10));
    box.Transform(Of(model).root);
    return box;
  }
  // Counts models taken and never goes down. A rebuild takes a model, so tests compare this with
  // an earlier reading to tell whether one happened.
  int taken = 0;

 private:
  std::vector<std::unique_ptr<FileModel>> models_;
};

// Sheets counted; a build makes `perBuild` sheets spanning `sheetBox`.
struct FakeSheets {
  int count = 0;
};

// Stands in for the code that makes the water sheets, and counts the calls. It installs itself as
// the current WaterfallBodyMaker when constructed and puts the previous maker back when destroyed,
// so its lifetime must enclose that of the waterfalls using it.
class FakeSheetMaker : public WaterfallBodyMaker {
 public:
  FakeSheetMaker() : previous_(SetMaker<WaterfallBodyMaker>(this)) {}
  ~FakeSheetMaker() override { SetMaker<WaterfallBodyMaker>(previous_); }
  static FakeSheets& Of(WaterfallSheets& sheets) { return *reinterpret_cast<FakeSheets*>(&sheets); }

  WaterfallSheets* CreateSheets() override {
    ++live;
    return reinterpret_cast<WaterfallSheets*>(new FakeSheets());
  }
  void DeleteSheets(WaterfallSheets* sheets) override {
    --live;
    delete reinterpret_cast<FakeSheets*>(sheets);
  }
  void ClearSheets(WaterfallSheets& sheets) override { Of(sheets).count = 0; }
  int SheetCount(const WaterfallSheets& sheets) const override {
    return reinterpret_cast<const FakeSheets*>(&sheets)->count;
  }
  BoundingBox BuildSheets(Waterfall&, Model&, WaterfallSheets& sheets, bool on) override {
    ++builds;
    effectsOn = on;
    // Adds rather than assigns, so building twice without ClearSheets in between shows up as a
    // count of 2 instead of 1.
    Of(sheets).count += perBuild;
    // With perBuild at 0 no sheet is made, and the box returned is a default one rather than
    // sheetBox.
    return perBuild > 0 ? sheetBox : BoundingBox();
  }
  void RemovePreviewParts(Model&) override { ++previewRemovals; }
  void Animate(const Waterfall&, WaterfallSheets&, float) override { ++animations; }
  void QueueSheets(Waterfall&, WaterfallSheets&, RenderContext&) override {}

  int live = 0;
  int builds = 0;
  int perBuild = 1;
  bool effectsOn = false;
  int previewRemovals = 0;
  int animations = 0;
  // Chosen to stick out of the model's box on some sides only: its bottom at y -40 is below the
  // model's own bottom at 0, while its top at y 5 stays under the model's 60. Merged bounds
  // therefore show which box each limit came from.
  BoundingBox sheetBox{Point3(0, -40, 0), Point3(10, 5, 90)};

 private:
  WaterfallBodyMaker* previous_;
};

// Gives each test a control table of its own with a scene in it. The fakes are declared before the
// table, so they are constructed earlier and destroyed later than the controls that call them.
class WaterfallTest : public testing::Test {
 protected:
  WaterfallTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorWaterfall());
    // The earlier current table is kept so that the destructor can put it back, which stops one
    // test's table from leaking into the next.
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~WaterfallTest() override {
    // Destroys the controls in the destructor body, while this table is still current and the fake
    // makers are still installed.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // Returns a waterfall that is in the scene, has been built once and is no longer dirty. The
  // build has already moved the counters, so tests read models.taken after this call and check the
  // difference. The control goes away with the table's DestroyAll.
  Waterfall* Place(const QString& model = QString::fromLatin1(Waterfall::kDefaultModel)) {
    auto* waterfall = static_cast<Waterfall*>(table.CreateControl(kClassWaterfall));
    waterfall->SetupAt(model, Point3(100, 0, 50), 0.0f);
    scene->AddObject(*waterfall, true);
    // Filing it marks it dirty; the first frame rebuilds it.
    EXPECT_TRUE(waterfall->IsDirty());
    waterfall->Update();
    waterfall->ClearTransientFlags();
    return waterfall;
  }

  FakeApp app;
  FileModels models;
  FakeSheetMaker sheets;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

WaterfallCornerPart Corner(const char* name, Point3 at, bool meshes = true) {
  return WaterfallCornerPart{QString::fromLatin1(name), meshes, at};
}

}  // namespace

// Both the long prefix "fx_wfall" and the short "fx_wf" count, in either case. A number or corner
// that is absent or not a digit reads as 0, and text after the corner digit is ignored:
// "fx_wfall12_1b" gives waterfall 12, corner 1.
TEST(WaterfallPartNameTest, ReadsNumberAndCorner) {
  struct Case {
    const char* name;
    bool accepted;
    int number, corner;
  } cases[] = {
      {"fx_wfall1_0", true, 1, 0},   {"fx_wf2_3", true, 2, 3},    {"FX_WFALL3_2", true, 3, 2},
      {"fx_wfall", true, 0, 0},      {"fx_wfall12_1b", true, 12, 1}, {"fx_wf_1", true, 0, 1},
      {"fx_wfallx_2", true, 0, 2},   {"fx_wfall4_", true, 4, 0},  {"fx_wfall5", true, 5, 0},
      {"fx_jet", false, 0, 0},       {"wfall1_0", false, 0, 0},   {"fx_w1_0", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 proves that the parser writes both outputs even when it rejects a name: the
    // rejected cases expect 0 and 0, not the old values.
    int n = -1, k = -1;
    EXPECT_EQ(ParseWaterfallPartName(QString::fromLatin1(c.name), n, k), c.accepted) << c.name;
    EXPECT_EQ(n, c.number) << c.name;
    EXPECT_EQ(k, c.corner) << c.name;
  }
}

TEST(WaterfallSheetCornersTest, CompleteSetsMakeSheetsInTheOrderTheyComplete) {
  const Point3 a(0, 50, 0), b(40, 50, 0), c(40, 0, 30), d(0, 0, 30);
  // Waterfall 1 spelt the long way, waterfall 2 the short way, interleaved.
  const std::vector<WaterfallCornerPart> parts{
      Corner("fx_wfall1_0", a), Corner("fx_wf2_0", a + Point3(100, 0, 0)),
      Corner("fx_wfall1_1", b), Corner("fx_wfall1_2", c),
      Corner("fx_wf2_1", b + Point3(100, 0, 0)), Corner("fx_wf2_2", c + Point3(100, 0, 0)),
      Corner("fx_wf2_3", d + Point3(100, 0, 0)), Corner("fx_wfall1_3", d)};
  const std::vector<WaterfallSheetCorners> sheets = CollectWaterfallSheets(parts, false);
  ASSERT_EQ(sheets.size(), 2u);
  // Waterfall 1 starts first in the list, but its last corner is the eighth part, while waterfall
  // 2 is complete at the seventh. So 2 comes out ahead of 1.
  EXPECT_EQ(sheets[0].number, 2);
  EXPECT_EQ(sheets[1].number, 1);
  // Top edge c0 -> c1, bottom edge c3 -> c2.
  EXPECT_EQ(sheets[1].TopEdge(), (std::vector<Point3>{a, b}));
  EXPECT_EQ(sheets[1].BottomEdge(), (std::vector<Point3>{d, c}));
}

TEST(WaterfallSheetCornersTest, SetsRepeatIncompleteOrBadCornersMakeNothing) {
  // All corners share one point on purpose: only names and meshes decide whether a set is
  // complete, so even a sheet without any area is counted.
  const Point3 p(1, 2, 3);
  struct Case {
    std::vector<WaterfallCornerPart> parts;
    size_t sheets;
  } cases[] = {
      // Eight corners of one number: two sheets.
      {{Corner("fx_wfall_0", p), Corner("fx_wfall_1", p), Corner("fx_wfall_2", p),
        Corner("fx_wfall_3", p), Corner("fx_wfall_0", p), Corner("fx_wfall_1", p),
        Corner("fx_wfall_2", p), Corner("fx_wfall_3", p)},
       2},
      // A corner missing.
      {{Corner("fx_wfall1_0", p), Corner("fx_wfall1_1", p), Corner("fx_wfall1_2", p)}, 0},
      // Corner 4 counts for nothing.
      {{Corner("fx_wfall1_0", p), Corner("fx_wfall1_1", p), Corner("fx_wfall1_2", p),
        Corner("fx_wfall1_4", p)},
       0},
      // A corner part without meshes counts for nothing.
      {{Corner("fx_wfall1_0", p), Corner("fx_wfall1_1", p), Corner("fx_wfall1_2", p),
        Corner("fx_wfall1_3", p, false)},
       0},
      // "fx_wfall" alone is corner 0 of waterfall 0.
      {{Corner("fx_wfall", p), Corner("fx_wfall0_1", p), Corner("fx_wf0_2", p),
        Corner("fx_wf_3", p)},
       1},
      // A huge waterfall number is just a number.
      {{Corner("fx_wfall2000000000_0", p), Corner("fx_wfall2000000000_1", p),
        Corner("fx_wfall2000000000_2", p), Corner("fx_wfall2000000000_3", p)},
       1},
      // Other effect parts are no corners.
      {{Corner("fx_jet", p), Corner("fx_pool", p)}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(CollectWaterfallSheets(cases[i].parts, false).size(), cases[i].sheets) << i;
}

TEST(WaterfallSheetCornersTest, MirroringSwapsTheSheetsEnds) {
  const Point3 c0(0, 50, 0), c1(40, 50, 0), c2(40, 0, 30), c3(0, 0, 30);
  const std::vector<WaterfallCornerPart> parts{
      Corner("fx_wfall1_0", c0), Corner("fx_wfall1_1", c1), Corner("fx_wfall1_2", c2),
      Corner("fx_wfall1_3", c3)};
  const std::vector<WaterfallSheetCorners> mirrored = CollectWaterfallSheets(parts, true);
  ASSERT_EQ(mirrored.size(), 1u);
  // Corner 0 trades places with 1, and 3 with 2. The top edge stays on top, but both edges now run
  // from the other end.
  EXPECT_EQ(mirrored[0].TopEdge(), (std::vector<Point3>{c1, c0}));
  EXPECT_EQ(mirrored[0].BottomEdge(), (std::vector<Point3>{c2, c3}));
}

TEST_F(WaterfallTest, WalkthroughBuildsSheetsAndEditingDropsThem) {
  Waterfall* waterfall = Place();
  // The qualified call skips the waterfall's own GetBounds and gives the box of the model alone,
  // as a base to compare with once sheets exist.
  const BoundingBox modelBox = waterfall->Accessory::GetBounds();
  EXPECT_EQ(waterfall->GetSheetCount(), 0);
  EXPECT_FALSE(waterfall->IsDirty());

  // Walkthrough start: a fresh model with its own effects, then the sheets.
  scene->Flags().SetWalkthroughRunning(true);
  // Read after Place, whose first build has already taken a model.
  const int takenBefore = models.taken;
  waterfall->CreateEffects();
  EXPECT_EQ(models.taken, takenBefore + 1);
  EXPECT_EQ(sheets.previewRemovals, 1);
  waterfall->OnLivewalkStart();
  // The total is 1 after both CreateEffects and OnLivewalkStart, so the two steps together build
  // the sheets just once.
  EXPECT_EQ(sheets.builds, 1);
  EXPECT_TRUE(sheets.effectsOn);
  EXPECT_EQ(waterfall->GetSheetCount(), 1);
  // The bounds take in the sheets.
  const BoundingBox grown = waterfall->GetBounds();
  EXPECT_FLOAT_EQ(grown.min.y, -40.0f);
  EXPECT_FLOAT_EQ(grown.max.z, 90.0f);
  EXPECT_FLOAT_EQ(grown.max.y, modelBox.max.y);

  // While the walkthrough runs, a dirty waterfall does not rebuild; the
  // sheets ripple.
  waterfall->Rebuild();
  waterfall->Update();
  EXPECT_EQ(waterfall->GetSheetCount(), 1);
  // Also shows that the Update inside Place did not animate, since that one ran outside the
  // walkthrough and would have made the total 2.
  EXPECT_EQ(sheets.animations, 1);

  // The end: back to the model alone.
  scene->Flags().SetWalkthroughRunning(false);
  waterfall->OnLivewalkEnd();
  EXPECT_EQ(waterfall->GetSheetCount(), 0);
  EXPECT_FALSE(waterfall->IsDirty());
  EXPECT_FLOAT_EQ(waterfall->GetBounds().min.y, modelBox.min.y);
}

TEST_F(WaterfallTest, ADirtyWaterfallRebuildsAtItsNextUpdate) {
  Waterfall* waterfall = Place();
  // An update bracket marks the waterfall dirty even though nothing is changed inside it.
  waterfall->BeginUpdate(0);
  waterfall->EndUpdate();
  EXPECT_TRUE(waterfall->IsDirty());
  const int taken = models.taken;
  waterfall->Update();
  EXPECT_EQ(models.taken, taken + 1);
  EXPECT_FALSE(waterfall->IsDirty());
  waterfall->ClearTransientFlags();
  // A second Update on a clean waterfall must take no further model; otherwise it would be rebuilt
  // on every frame.
  waterfall->Update();
  EXPECT_EQ(models.taken, taken + 1);
}

TEST_F(WaterfallTest, PanelAndDefaultListsPickFromTheWaterfallFolder) {
  Waterfall* waterfall = Place(QStringLiteral("data\\waterfall\\waterfall12.qvm"));
  PropRecordList list;
  waterfall->GetProps(list);
  ASSERT_GT(list.Count(), 0);
  EXPECT_EQ(list.At(0).id, 17);
  EXPECT_EQ(list.At(0).value,
            platform::LoadString(6445).replace(QStringLiteral("%s"), QStringLiteral("Waterfall")));
  const PropRecord* picker = list.Get(Accessory::kPropModel);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->type, kUIModel);
  EXPECT_EQ(picker->value, QStringLiteral("data\\waterfall\\waterfall12.qvm"));
  // The picker's extra value is the folder part of the model path, with its trailing backslash.
  EXPECT_EQ(picker->extra, QStringLiteral("data\\waterfall\\"));
  EXPECT_NE(list.Get(Accessory::kPropElevation), nullptr);

  const PropRecordList& defaults = Waterfall::ClassPropList();
  EXPECT_EQ(defaults.At(0).value,
            platform::LoadString(6438).replace(QStringLiteral("%s"), QStringLiteral("Waterfall")));
  // The fallback is an empty string, so a missing model record fails here instead of passing by
  // way of the default.
  EXPECT_EQ(defaults.GetString(Accessory::kPropModel, QString()),
            QString::fromLatin1(Waterfall::kDefaultModel));
  EXPECT_EQ(defaults.Get(Accessory::kPropTitle), nullptr);
}

TEST_F(WaterfallTest, SavesOnlyTheAccessorysKeys) {
  Waterfall* waterfall = Place();
  auto* plain = static_cast<Accessory*>(table.CreateControl(kClassAccessory));
  // The model, position and rotation must match what Place uses, or the saved lines would differ
  // for reasons unrelated to the class.
  plain->Setup(QString::fromLatin1(Waterfall::kDefaultModel), Point3(100, 0, 50), Point3(),
               Point3(), 0.0f, false, true);
  const QStringList saved = SavedLines(*waterfall);
  EXPECT_EQ(saved, SavedLines(*plain));

  auto* reopened = static_cast<Waterfall*>(table.CreateControl(kClassWaterfall));
  LoadLines(*reopened, saved);
  EXPECT_EQ(SavedLines(*reopened), saved);
  // Loading leaves the waterfall clean, unlike adding it to a scene, which marks it dirty.
  EXPECT_FALSE(reopened->IsDirty());
  EXPECT_EQ(reopened->GetModelName(), QString::fromLatin1(Waterfall::kDefaultModel));
}

TEST_F(WaterfallTest, NoSheetsWithoutAMaker) {
  Waterfall* waterfall = Place();
  // The maker is removed only after Place, so the waterfall was set up normally and has to cope
  // with the maker being gone when the walkthrough starts.
  SetMaker<WaterfallBodyMaker>(nullptr);
  waterfall->OnLivewalkStart();
  EXPECT_EQ(waterfall->GetSheetCount(), 0);
  // Puts the fake back before teardown, so that DestroyAll runs with the same maker that was
  // installed when the waterfall was created.
  SetMaker<WaterfallBodyMaker>(&sheets);
}

TEST_F(WaterfallTest, ListedUnderWaterFeaturesByItsModel) {
  Place(QStringLiteral("data\\waterfall\\waterfall12.qvm"));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  // Holds pointers into list, which must stay alive and unchanged while they are used.
  std::vector<const MaterialsItem*> found;
  for (const MaterialsCategory& category : list.Categories())
    for (const MaterialsItem& entry : category.items) found.push_back(&entry);
  // Exactly one entry in all categories together: the waterfall is not listed a second time as an
  // ordinary accessory.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->category, QStringLiteral("Water Features"));
  EXPECT_EQ(found[0]->kindDescription, QStringLiteral("Waterfall"));
  EXPECT_EQ(found[0]->source, QStringLiteral("data\\waterfall\\waterfall12.qvm"));
  EXPECT_FLOAT_EQ(found[0]->quantity, 1.0f);
}
