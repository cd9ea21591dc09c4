/*
 * Checks an accessory's sizing, placement, saving, panel edits, undo and distance detail against a
 * fake model library, so that expected boxes can be worked out by hand. The fixture sets up fake
 * services, a scene, the models and a control table, and its accessories are created through that
 * table. A call on an accessory takes a fake model and places it with a root matrix, and the tests
 * read the result back as bounds, getters or saved lines. Saved lines also serve as input: tests
 * drop or replace single keys, load the lines into another accessory and compare. The fakes must
 * outlive the accessories, which give their models back when destroyed.
 */
#include "objects/general/accessory.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <QTemporaryDir>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/sceneobjectlist.h"
#include "core/transformobj.h"
#include "general/accessoryfakes.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "support/stubobjectscene.h"
#include "util/appservices.h"

namespace {

using accessoryfakes::FakeEffects;

// A program folder of its own, so that model paths have their stored form.
class ProgramFolderServices : public AppServices {
 public:
  // The temporary folder is a member and so exists before this body runs; ProgramFolder can be
  // asked as soon as the services are installed.
  ProgramFolderServices() { previous_ = SetAppServices(this); }
  ~ProgramFolderServices() override { SetAppServices(previous_); }
  // A copy would put the previous services back when it was destroyed, while the first object was
  // still meant to be in force.
  ProgramFolderServices(const ProgramFolderServices&) = delete;
  ProgramFolderServices& operator=(const ProgramFolderServices&) = delete;
  QString ProgramFolder() const override { return folder_.path() + QLatin1Char('/'); }
  void Log(const QString&) override {}

 private:
  // QTemporaryDir makes the folder on construction and deletes it with this object, so no test
  // sees another's files.
  QTemporaryDir folder_;
  AppServices* previous_ = nullptr;
};

// A library model as the fake maker keeps it: its file and its box in its
// own frame. The model pointers handed out are the addresses of these
// records; the accessory never looks behind them.
struct FakeModel {
  QString file;
  // The box before placement. GetBounds transforms a copy, so this one stays as the library gave
  // it.
  BoundingBox local;
  // The matrix last handed to PlaceModel; the bounds and the root matrix reported back both come
  // from it.
  Matrix4 root;
  bool bump = true;
  // Set to 1 when the model is taken and lowered on release, so 0 means it was given back exactly
  // once.
  int uses = 0;
};

// Material overrides as plain data: the label and a list of colours, one
// per mesh, saved as "Count" and one "Colour" key each.
class FakeMaterials : public AccessoryMaterials {
 public:
  bool IsEmpty() const override { return colours.empty(); }
  void ClearEntries() override { colours.clear(); }
  void CaptureFrom(Model&) override {}
  // Defined below FakeModels, because it needs that class to get from a model to its file.
  bool Matches(Model& model) const override;
  bool ApplyTo(Model&) const override { return true; }
  void Load(PersistStream& stream) override {
    colours.clear();
    stream.ReadPath("Path", label, QString());
    int32_t count = 0;
    stream.ReadInt("Count", count, 0);
    // The count comes from the lines being read: a negative one reads nothing and a huge one stops
    // at 64 colours.
    for (int i = 0; i < count && i < 64; ++i) {
      int32_t colour = 0;
      stream.ReadInt("Colour", colour, 0);
      colours.push_back(colour);
    }
  }
  void Save(PersistStream& stream) const override {
    stream.WritePath("Path", label);
    stream.WriteInt("Count", static_cast<int32_t>(colours.size()));
    for (int32_t colour : colours) stream.WriteInt("Colour", colour);
  }
  // Block 0 holds the colours as floats followed by the three sides of the size, block 1 the
  // label. Two colours thus give five floats, 20 bytes. A float holds whole numbers exactly up to
  // 16777216, so a 24-bit colour such as 0xFF0000 (16711680) comes back unchanged.
  void ToBlob(BlobList& blocks, const Point3& size) const override {
    std::vector<float> values;
    for (int32_t colour : colours) values.push_back(static_cast<float>(colour));
    values.push_back(size.x);
    values.push_back(size.y);
    values.push_back(size.z);
    blocks.Set(values.data(), static_cast<uint32_t>(values.size() * sizeof(float)), 0);
    blocks.SetString(label, 1);
  }
  // Reads what ToBlob wrote, finding the size from the end because the number of colours is not
  // stored. Of five floats, 0 and 1 are colours and 2 to 4 are the size. With exactly three there
  // are no colours: the label and size are still taken, but the result is false.
  bool FromBlob(const BlobList& blocks, Point3& size) override {
    uint32_t bytes = 0;
    const auto* values = reinterpret_cast<const float*>(blocks.Get(0, &bytes));
    const size_t count = bytes / sizeof(float);
    // Must come before the indexing below: count is unsigned, so count - 3 would wrap round to a
    // huge index for a shorter block. Nothing has been changed yet when this refuses.
    if (!values || count < 3) return false;
    label = blocks.GetString(1);
    size = Point3(values[count - 3], values[count - 2], values[count - 1]);
    colours.clear();
    for (size_t i = 0; i + 3 < count; ++i) colours.push_back(static_cast<int32_t>(values[i]));
    return !colours.empty();
  }
  void CopyTo(MaterialOverrides&) const override {}
  bool TakeChangesFrom(const MaterialOverrides&) override { return false; }

  // The file of the model the overrides were made for. Matches compares it with a model's own
  // file, ignoring case.
  QString label;
  std::vector<int32_t> colours;
};

// Hands out FakeModel records in place of real models and keeps them all until the fixture goes,
// released ones too, so that a test can still read their use counts. Files have to be added with
// AddFile before an accessory can take them by path.
class FakeModels : public StubAccessoryModels {
 public:
  // The library: file -> box in the model's own frame.
  void AddFile(const QString& file, const BoundingBox& local) { library_[file.toLower()] = local; }

  // Undoes the cast made in Keep, so it may be used only on models that came from this class.
  static FakeModel& Of(Model& model) { return *reinterpret_cast<FakeModel*>(&model); }

  // An unknown path gives null. The lookup ignores case, but the record keeps the path as it was
  // asked for.
  Model* TakeModel(const QString& path, bool) override {
    auto found = library_.find(path.toLower());
    if (found == library_.end()) return nullptr;
    return Keep(path, found->second);
  }
  // Unlike TakeModel this needs no library entry: whatever the name, it gives a flat box 20 wide,
  // 10 high and 0 deep.
  Model* TakeNamedModel(const QString& name) override {
    return Keep(name, BoundingBox(Point3(-10.0f, 0.0f, 0.0f), Point3(10.0f, 10.0f, 0.0f)));
  }
  // Lowers the count without freeing the record; a second release would show as -1 rather than
  // touch freed memory.
  void ReleaseModel(Model* model) override { --Of(*model).uses; }
  QString GetFileName(Model& model) override { return Of(model).file; }
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool bump) override {
    Of(model).root = root;
    Of(model).bump = bump;
  }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  // Works on a copy of the local box. The answer follows the last PlaceModel or PrepareModel call,
  // so a wrong root matrix shows up as wrong bounds in the tests.
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box = Of(model).local;
    box.Transform(Of(model).root);
    return box;
  }
  bool UsesDistanceDetail(RenderContext&) override { return true; }
  std::unique_ptr<AccessoryMaterials> CreateMaterials() override {
    return std::make_unique<FakeMaterials>();
  }

  const std::vector<std::unique_ptr<FakeModel>>& Models() const { return models_; }

 private:
  // Each call makes a new record, even for a file taken before, so two accessories on the same
  // bench have separate root matrices and use counts.
  Model* Keep(const QString& file, const BoundingBox& local) {
    auto model = std::make_unique<FakeModel>();
    model->file = file;
    model->local = local;
    model->uses = 1;
    models_.push_back(std::move(model));
    return reinterpret_cast<Model*>(models_.back().get());
  }

  std::map<QString, BoundingBox> library_;
  // Held by pointer because the accessories keep the records' addresses: growing the vector moves
  // the pointers, not the records.
  std::vector<std::unique_ptr<FakeModel>> models_;
};

// With a bench label and a lamp model this is false, which is what the test of overrides written
// for another model depends on.
bool FakeMaterials::Matches(Model& model) const {
  return label.compare(FakeModels::Of(model).file, Qt::CaseInsensitive) == 0;
}

const QString kBench = QStringLiteral("data\\accessory\\bench.qvm");
const QString kLamp = QStringLiteral("data\\accessory\\lamp.qvm");
// A bench 40 wide, 20 high and 10 deep standing on its origin; a lamp 8 by
// 100 by 8 whose box hangs 5 below its origin.
const BoundingBox kBenchBox(Point3(-20.0f, 0.0f, -5.0f), Point3(20.0f, 20.0f, 5.0f));
const BoundingBox kLampBox(Point3(-4.0f, -5.0f, -4.0f), Point3(4.0f, 95.0f, 4.0f));

// Gives each test its own table, scene and model library. The table is made the current one for
// the length of the test, and accessories made by New or Make belong to it, so tests do not delete
// them.
class AccessoryTest : public ::testing::Test {
 protected:
  AccessoryTest() : table(Registry()) {
    models.AddFile(kBench, kBenchBox);
    models.AddFile(kLamp, kLampBox);
    previousTable = ControlTable::SetCurrent(&table);
  }
  // The accessories go first, while their table is still current and the fake models they release
  // still exist.
  ~AccessoryTest() override {
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable);
  }

  // One registry serves all the tests of the process. The slot count keeps the second and later
  // fixtures from registering the accessory creator again.
  static CreatorRegistry& Registry() {
    static CreatorRegistry registry;
    if (registry.SlotCount() <= 1) registry.Register(GetCreatorAccessory());
    return registry;
  }

  // A new accessory in the table (transform records find it there), on the
  // model at (100, 0, 50).
  Accessory* New() { return static_cast<Accessory*>(table.CreateControl(kClassAccessory)); }
  // The zero default size asks for the model's natural size. The last two arguments of Setup are
  // alignment to the terrain, off here, and even scaling, on here: a test that edits one side
  // alone has to switch even scaling off first.
  Accessory* Make(const QString& file = kBench, const Point3& size = Point3()) {
    Accessory* accessory = New();
    accessory->Setup(file, Point3(100.0f, 0.0f, 50.0f), size, Point3(), 0.0f, false, true);
    return accessory;
  }

  // The order of these members matters: the table is built after the services, scene and models,
  // and destroyed before them.
  ProgramFolderServices folders;
  StubObjectScene scene;
  FakeModels models;
  ControlTable table;
  ControlTable* previousTable = nullptr;
};

// Compares side by side within the tolerance. A failure is reported at these lines, not at the
// caller's, so the caller's SCOPED_TRACE is what tells which case failed.
void ExpectPoint(const Point3& actual, const Point3& expected, float tolerance = 0.001f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The value of a key among saved lines ("Key=value"), or a null string.
QString ValueOf(const QStringList& lines, const QString& key) {
  for (const QString& line : lines) {
    // The '=' belongs to the match, so a key does not find a longer key that begins with it. The
    // first matching line wins where a key occurs more than once.
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  }
  return QString();
}

// Removes every line of the key, not just the first. The list is taken by value, so the caller's
// saved lines can be used again for the next case.
QStringList Without(QStringList lines, const QString& key) {
  lines.removeIf([&](const QString& line) { return line.startsWith(key + QLatin1Char('=')); });
  return lines;
}

// The first line of the key gets the value.
QStringList Replaced(QStringList lines, const QString& key, const QString& value) {
  // Stopping at the first match matters for "Path": FakeMaterials saves a line of that name too,
  // and it has to keep its value when the model's path is replaced. A key that is not there leaves
  // the lines as they were.
  for (QString& line : lines) {
    if (line.startsWith(key + QLatin1Char('='))) {
      line = key + QLatin1Char('=') + value;
      break;
    }
  }
  return lines;
}

// ---- Taking a model and placing it.

TEST_F(AccessoryTest, NewModelComesAtItsNaturalSizeAndIsPlacedOnItsPosition) {
  auto bench = Make();
  // The natural size is the extent of the local box: x runs from -20 to 20, hence 40. The centre
  // offset is the middle of that box, 10 above the origin. Placed at (100, 0, 50), the box spans
  // 100 - 20 to 100 + 20 in x and 50 - 5 to 50 + 5 in z.
  ExpectPoint(bench->GetNaturalSize(), Point3(40.0f, 20.0f, 10.0f));
  ExpectPoint(bench->GetSize(), Point3(40.0f, 20.0f, 10.0f));
  ExpectPoint(bench->GetCentreOffset(), Point3(0.0f, 10.0f, 0.0f));
  const BoundingBox placed = bench->GetBounds();
  ExpectPoint(placed.min, Point3(80.0f, 0.0f, 45.0f));
  ExpectPoint(placed.max, Point3(120.0f, 20.0f, 55.0f));
  // The model's own scale, not the natural size, is 1.
  Point3 scale;
  bench->GetScale(scale);
  ExpectPoint(scale, Point3(1.0f, 1.0f, 1.0f));
}

TEST_F(AccessoryTest, PlacementScalesTurnsMirrorsAndRaisesTheModel) {
  struct Case {
    const char* name;
    Point3 size;
    Point3 angles;
    bool mirror;
    float elevation;
    BoundingBox expected;
  };
  // The expected boxes follow from the bench's half sides, 20 in x and 5 in z. At width 80 the
  // scale in x is 80 / 40 = 2, so x runs 100 - 40 to 100 + 40. Turned by 90 degrees, x runs 100 -
  // 5 to 100 + 5 and z 50 - 20 to 50 + 20.
  const Case cases[] = {
      {"twice as wide", Point3(80.0f, 20.0f, 10.0f), Point3(), false, 0.0f,
       BoundingBox(Point3(60.0f, 0.0f, 45.0f), Point3(140.0f, 20.0f, 55.0f))},
      {"raised", Point3(40.0f, 20.0f, 10.0f), Point3(), false, 12.0f,
       BoundingBox(Point3(80.0f, 12.0f, 45.0f), Point3(120.0f, 32.0f, 55.0f))},
      // A quarter turn swaps the plan extents about the position.
      {"heading 90", Point3(40.0f, 20.0f, 10.0f), Point3(0.0f, 90.0f, 0.0f), false, 0.0f,
       BoundingBox(Point3(95.0f, 0.0f, 30.0f), Point3(105.0f, 20.0f, 70.0f))},
      // A half tilt about x turns the bench over about its centre height:
      // it stays between 0 and 20.
      {"tilted over", Point3(40.0f, 20.0f, 10.0f), Point3(180.0f, 0.0f, 0.0f), false, 0.0f,
       BoundingBox(Point3(80.0f, 0.0f, 45.0f), Point3(120.0f, 20.0f, 55.0f))},
      {"mirrored", Point3(40.0f, 20.0f, 10.0f), Point3(), true, 0.0f,
       BoundingBox(Point3(80.0f, 0.0f, 45.0f), Point3(120.0f, 20.0f, 55.0f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Accessory* bench = New();
    // Even scaling is off here, as the first case has a size that is not in the model's own
    // proportions.
    bench->Setup(kBench, Point3(100.0f, 0.0f, 50.0f), c.size, c.angles, c.elevation, false,
                 false);
    // The flip is made about the bench's own position, z becoming 100 - z, so 45 to 55 maps onto
    // itself. The bounds therefore cannot show the mirroring; the two checks on the flag and the
    // matrix do.
    if (c.mirror) {
      // Mirroring reaches an accessory through a baked flip.
      bench->BakeTransform(Matrix4::Translation(-100.0f, 0.0f, -50.0f) *
                           Matrix4::Scaling(1.0f, 1.0f, -1.0f) *
                           Matrix4::Translation(100.0f, 0.0f, 50.0f));
      EXPECT_TRUE(bench->IsMirrored());
      EXPECT_TRUE(bench->GetMatrix().IsMirrored());
    }
    const BoundingBox placed = bench->GetBounds();
    ExpectPoint(placed.min, c.expected.min, 0.01f);
    ExpectPoint(placed.max, c.expected.max, 0.01f);
  }
}

TEST_F(AccessoryTest, RestingElevationLiftsTheLowestPointOntoTheGround) {
  // The lamp's box hangs 5 below its origin: standing it on the ground
  // takes an elevation of 5, whatever elevation it has now.
  auto lamp = Make(kLamp);
  EXPECT_NEAR(lamp->GetRestingElevation(), 5.0f, 0.001f);
  // At elevation 30 the lowest point is at 25, and 30 - 25 is again 5: the answer is an elevation
  // to set, not a distance to move by.
  lamp->SetProp(Accessory::kPropElevation, QStringLiteral("30"));
  EXPECT_NEAR(lamp->GetRestingElevation(), 5.0f, 0.001f);
}

TEST_F(AccessoryTest, ChangingTheModelReleasesTheOldInstance) {
  auto accessory = Make(kBench);
  accessory->SetProp(Accessory::kPropModel, kLamp);
  // The records are in the order they were taken, the bench at 0 and the lamp at 1. The assertion
  // stops the test before the indexing below could run past the end.
  ASSERT_EQ(models.Models().size(), 2u);
  EXPECT_EQ(models.Models()[0]->uses, 0);
  EXPECT_EQ(models.Models()[1]->uses, 1);
  table.DestroyControl(accessory);
  EXPECT_EQ(models.Models()[1]->uses, 0);
}

TEST_F(AccessoryTest, PictureCardTakesThePicturesProportions) {
  FakeEffects effects;
  Accessory* card = New();
  card->Setup(QString(), Point3(100.0f, 0.0f, 50.0f), Point3(), Point3(), 0.0f, false, true);
  const QString picture = QStringLiteral("data\\pictures\\sign.png");
  card->BuildMesh(picture, 0.0f, false, false, true);
  // The named model's box has no depth; the accessory is expected to report its width of 20 as the
  // depth too.
  ExpectPoint(card->GetNaturalSize(), Point3(20.0f, 10.0f, 20.0f));
  ExpectPoint(card->GetSize(), Point3(20.0f, 10.0f, 20.0f));
  // The card is named by the picture as the texture cache holds it, and
  // is no model file to convert.
  EXPECT_EQ(card->GetModelName(), picture + QStringLiteral("*8"));
  EXPECT_EQ(card->CountConvertible(), 0);
  EXPECT_EQ(Make()->CountConvertible(), 1);
  // A size already given stays.
  card->SetProp(Accessory::kPropWidth, QStringLiteral("40"));
  // Even scaling has turned width 40 into a factor of 2, giving 40 x 20 x 40. Building the card a
  // second time must not bring back 20 x 10 x 20.
  card->BuildMesh(picture, 0.0f, false, false, true);
  ExpectPoint(card->GetSize(), Point3(40.0f, 20.0f, 40.0f));
}

TEST_F(AccessoryTest, WaterOfTheWalkthroughComesAndGoes) {
  FakeEffects effects;
  Accessory* fountain = Make();
  EXPECT_EQ(fountain->GetEffect(0), nullptr);
  fountain->CreateEffects();
  ASSERT_NE(fountain->GetWater(), nullptr);
  EXPECT_NE(fountain->GetEffect(0), nullptr);
  // The fountain has one effect, at index 0; indexes past it and below zero must give null.
  for (int index : {1, -1, 1000}) EXPECT_EQ(fountain->GetEffect(index), nullptr);
  fountain->OnLivewalkEnd();
  EXPECT_EQ(fountain->GetWater(), nullptr);
  // Read before the second CreateEffects, so it counts the one reset made by the end of the
  // walkthrough.
  EXPECT_EQ(effects.resets, 1);
  // A new model empties the water too.
  fountain->CreateEffects();
  fountain->SetProp(Accessory::kPropModel, kLamp);
  EXPECT_EQ(fountain->GetWater(), nullptr);
}

// ---- Keys.

TEST_F(AccessoryTest, SavingAndReopeningKeepsEveryKey) {
  Accessory* bench = New();
  // The values are chosen away from the fallbacks: a key that was saved but not read back would
  // otherwise fall back to the same value, and the comparison of lines below would not notice.
  bench->Setup(kBench, Point3(12.5f, 0.0f, -40.25f), Point3(30.0f, 44.0f, 9.0f),
               Point3(0.0f, -35.5f, 0.0f), 6.75f, true, false);
  bench->SetProp(Accessory::kPropEnableBump, QStringLiteral("0"));
  bench->BakeTransform(Matrix4::Scaling(1.0f, 1.0f, -1.0f));
  // Overrides made in the part-materials editor come in with the model
  // picker's byte block.
  FakeMaterials edited;
  // The label has to name the model being set, since overrides whose label does not match the
  // model are dropped.
  edited.label = kBench;
  edited.colours = {0xFF0000, 0x00FF00};
  BlobList block;
  edited.ToBlob(block, bench->GetSize());
  bench->SetProp(Accessory::kPropModel, kBench, &block);
  const QStringList saved = SavedLines(*bench);

  EXPECT_EQ(ValueOf(saved, "Path"), kBench);
  EXPECT_EQ(ValueOf(saved, "Version"), "101");
  EXPECT_EQ(ValueOf(saved, "AlignToTerrain"), "1");
  EXPECT_EQ(ValueOf(saved, "Aspect"), "0");
  EXPECT_EQ(ValueOf(saved, "Mirror"), "1");
  EXPECT_EQ(ValueOf(saved, "EnableBump"), "0");
  EXPECT_EQ(ValueOf(saved, "CustMats"), "1");

  Accessory& reopened = *New();
  LoadLines(reopened, saved);
  // Comparing all the lines covers keys that are not named above, and their order as well.
  EXPECT_EQ(SavedLines(reopened), saved);
  const auto* materials = dynamic_cast<const FakeMaterials*>(reopened.GetMaterials());
  ASSERT_NE(materials, nullptr);
  EXPECT_EQ(materials->colours, edited.colours);
}

TEST_F(AccessoryTest, ReadingOlderAndShorterFiles) {
  auto bench = Make();
  bench->SetProp(Accessory::kPropAngleY, QStringLiteral("30"));
  // Even scaling is on, so this gives 80 x 40 x 20. That differs from the natural 40 x 20 x 10,
  // which lets the cases below tell a size that was read from one that fell back.
  bench->SetProp(Accessory::kPropWidth, QStringLiteral("80"));
  const QStringList saved = SavedLines(*bench);
  struct Case {
    const char* name;
    QStringList lines;
    float heading;
    bool aspect;
    Point3 size;
  };
  const Case cases[] = {
      {"as saved", saved, 30.0f, true, Point3(80.0f, 40.0f, 20.0f)},
      // Files before version 100 kept the heading with the other sign.
      {"no version", Without(saved, "Version"), -30.0f, true, Point3(80.0f, 40.0f, 20.0f)},
      {"version 99", Replaced(saved, "Version", "99"), -30.0f, true, Point3(80.0f, 40.0f, 20.0f)},
      // A new accessory scales evenly; a file without the key does not.
      {"no aspect", Without(saved, "Aspect"), 30.0f, false, Point3(80.0f, 40.0f, 20.0f)},
      // No size, or a zero one, gives the model's natural size.
      {"no size", Without(saved, "Size"), 30.0f, true, Point3(40.0f, 20.0f, 10.0f)},
      {"zero size", Replaced(saved, "Size", "0.000000,0.000000,0.000000"), 30.0f, true,
       Point3(40.0f, 20.0f, 10.0f)},
      // Values that are not numbers do not reach the placement.
      {"broken size", Replaced(saved, "Size", "nan,inf,-inf"), 30.0f, true,
       Point3(40.0f, 20.0f, 10.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Accessory& reopened = *New();
    LoadLines(reopened, c.lines);
    EXPECT_NEAR(reopened.GetAngles().y, c.heading, 0.001f);
    EXPECT_EQ(reopened.GetAspect(), c.aspect);
    ExpectPoint(reopened.GetSize(), c.size);
    EXPECT_EQ(reopened.GetModelName(), kBench);
  }
}

TEST_F(AccessoryTest, KeysMissingFromAFileGiveTheirFallbacksNotTheOldValues) {
  // Read over an accessory whose settings all differ from the fallbacks:
  // a missing key must not leave the value it had.
  const auto changed = [&] {
    // Makes a fresh accessory at each call, with alignment and mirroring on, even scaling and bump
    // off and elevation 6.75. One gives the saved lines; the others are read over, so a value left
    // standing would show up as the old setting.
    Accessory* accessory = New();
    accessory->Setup(kBench, Point3(12.5f, 0.0f, -40.25f), Point3(), Point3(), 6.75f, true, false);
    accessory->SetProp(Accessory::kPropEnableBump, QStringLiteral("0"));
    accessory->BakeTransform(Matrix4::Scaling(1.0f, 1.0f, -1.0f));
    return accessory;
  };
  const QStringList saved = SavedLines(*changed());
  struct Case {
    const char* name;
    QStringList lines;
    float elevation;
    bool align;
    bool aspect;
    bool mirror;
    bool bump;
  };
  const Case cases[] = {
      {"as saved", saved, 6.75f, true, false, true, false},
      {"no elevation", Without(saved, "Elevation"), 0.0f, true, false, true, false},
      {"elevation not a number", Replaced(saved, "Elevation", "nan"), 0.0f, true, false, true,
       false},
      {"no alignment", Without(saved, "AlignToTerrain"), 6.75f, false, false, true, false},
      {"no mirror", Without(saved, "Mirror"), 6.75f, true, false, false, false},
      // The enhanced detail is on unless the file says otherwise.
      {"no enhanced detail", Without(saved, "EnableBump"), 6.75f, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Accessory& reopened = *changed();
    LoadLines(reopened, c.lines);
    // An exact comparison will do: 6.75 is stored in a float without rounding, and the fallback is
    // 0.
    EXPECT_FLOAT_EQ(reopened.GetElevation(), c.elevation);
    EXPECT_EQ(reopened.GetAlignToTerrain(), c.align);
    EXPECT_EQ(reopened.GetAspect(), c.aspect);
    EXPECT_EQ(reopened.IsMirrored(), c.mirror);
    EXPECT_EQ(reopened.GetEnableBump(), c.bump);
  }
}

TEST_F(AccessoryTest, OverridesWrittenForAnotherModelAreDroppedOnReading) {
  auto bench = Make();
  FakeMaterials edited;
  edited.label = kBench;
  edited.colours = {7};
  BlobList block;
  edited.ToBlob(block, bench->GetSize());
  bench->SetProp(Accessory::kPropModel, kBench, &block);
  const QStringList saved = Replaced(SavedLines(*bench), "Path", kLamp);
  // Only the model line changed: the overrides still name the bench.
  Accessory& reopened = *New();
  LoadLines(reopened, saved);
  EXPECT_EQ(reopened.GetModelName(), kLamp);
  ASSERT_NE(reopened.GetMaterials(), nullptr);
  // The overrides object is still there but has no entries, and an empty one leaves no "CustMats"
  // key when saved.
  EXPECT_TRUE(reopened.GetMaterials()->IsEmpty());
  EXPECT_EQ(ValueOf(SavedLines(reopened), "CustMats"), QString());
}

// Not on the fixture, whose library would supply the bench. The accessories are built directly,
// without a control table.
TEST(AccessoryWithoutModels, KeepsItsModelFileWhenSaved) {
  // Without any model (none can be had) the design still names the file
  // it asked for, so that saving does not lose it.
  ProgramFolderServices folders;
  StubObjectScene scene;
  Accessory accessory(1, 1);
  accessory.Setup(kBench, Point3(1.0f, 0.0f, 2.0f), Point3(10.0f, 20.0f, 30.0f), Point3(), 0.0f,
                  false, true);
  EXPECT_EQ(accessory.GetModel(), nullptr);
  const QStringList saved = SavedLines(accessory);
  EXPECT_EQ(ValueOf(saved, "Path"), kBench);
  Accessory reopened(2, 2);
  LoadLines(reopened, saved);
  EXPECT_EQ(SavedLines(reopened), saved);
}

// ---- Properties.

TEST_F(AccessoryTest, ScaleEvenlyCapsTheSizeAtTheMaximum) {
  struct Case {
    const char* name;
    int property;
    const char* value;
    Point3 expected;
  };
  // The bench is 40 x 20 x 10, the lamp 8 x 100 x 8.
  const Case cases[] = {
      {"width within range", Accessory::kPropWidth, "80", Point3(80.0f, 40.0f, 20.0f)},
      {"width beyond the maximum", Accessory::kPropWidth, "7000",
       Point3(6000.0f, 3000.0f, 1500.0f)},
      {"height sets the width", Accessory::kPropHeight, "60", Point3(120.0f, 60.0f, 30.0f)},
      {"depth sets the width", Accessory::kPropDepth, "5", Point3(20.0f, 10.0f, 5.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bench = Make();
    // One factor applies to all sides. Height 60 is 60 / 20 = 3 times the natural size, giving 120
    // x 60 x 30. Width 7000 is cut to 6000, a factor of 150, so the height becomes 20 * 150 = 3000
    // and the depth 10 * 150 = 1500.
    bench->SetProp(c.property, QString::fromLatin1(c.value));
    ExpectPoint(bench->GetSize(), c.expected, 0.01f);
  }
  // A tall model: the height passes the maximum first and the others
  // follow it.
  auto lamp = Make(kLamp);
  // Width 500 would be a factor of 62.5 and a height of 6250. The height limits the factor to 6000
  // / 100 = 60, which leaves a width of 8 * 60 = 480.
  lamp->SetProp(Accessory::kPropWidth, QStringLiteral("500"));
  ExpectPoint(lamp->GetSize(), Point3(480.0f, 6000.0f, 480.0f), 0.01f);
}

TEST_F(AccessoryTest, SizeEditsWithoutScaleEvenlyChangeOneSide) {
  auto bench = Make();
  bench->SetProp(Accessory::kPropAspect, QStringLiteral("0"));
  bench->SetProp(Accessory::kPropHeight, QStringLiteral("33"));
  ExpectPoint(bench->GetSize(), Point3(40.0f, 33.0f, 10.0f));
  // Turning it back on brings the proportions back from the width.
  bench->SetProp(Accessory::kPropAspect, QStringLiteral("1"));
  // The width of 40 is kept and the edited height of 33 is given up for 40 * 20 / 40 = 20.
  ExpectPoint(bench->GetSize(), Point3(40.0f, 20.0f, 10.0f));
}

// An edit in the panel remembers the value and its byte blocks; undo sets
// them back.
struct Remembered {
  QString text;
  BlobList blocks;
};
// Has to be called before the edit, as it reads the accessory's present state. The blocks carry
// what the text alone cannot, such as tilts, size and material overrides.
Remembered Remember(const Accessory& accessory, int property) {
  Remembered value;
  accessory.GetProp(property, value.text, &value.blocks);
  return value;
}

TEST_F(AccessoryTest, UndoingPanelEditsRestoresWhatTheyChangedBesides) {
  {
    SCOPED_TRACE("align to terrain off zeroes the tilts; undo brings them back");
    auto bench = Make();
    bench->SetProp(Accessory::kPropAngleX, QStringLiteral("12"));
    bench->SetProp(Accessory::kPropAngleZ, QStringLiteral("-7"));
    const Remembered before = Remember(*bench, Accessory::kPropAlign);
    EXPECT_EQ(before.text, "0");
    bench->SetProp(Accessory::kPropAlign, QStringLiteral("0"));
    ExpectPoint(bench->GetAngles(), Point3());
    // The text is "0" both before and after the edit, so it is the blocks that bring the tilts
    // back: setting "0" without them is what zeroed the tilts just above.
    bench->SetProp(Accessory::kPropAlign, before.text, &before.blocks);
    ExpectPoint(bench->GetAngles(), Point3(12.0f, 0.0f, -7.0f));
  }
  {
    SCOPED_TRACE("a new model takes its natural size; undo restores size and overrides");
    auto bench = Make(kBench, Point3(60.0f, 30.0f, 15.0f));
    FakeMaterials edited;
    edited.label = kBench;
    edited.colours = {3, 4};
    BlobList block;
    edited.ToBlob(block, bench->GetSize());
    bench->SetProp(Accessory::kPropModel, kBench, &block);
    const Remembered before = Remember(*bench, Accessory::kPropModel);
    bench->SetProp(Accessory::kPropModel, kLamp);
    ExpectPoint(bench->GetSize(), Point3(8.0f, 100.0f, 8.0f));
    // The overrides were labelled for the bench, so they do not carry over to the lamp.
    EXPECT_TRUE(bench->GetMaterials()->IsEmpty());
    // The text names the bench and the blocks bring its size and colours. As with the lamp above,
    // a model set without blocks would come at its natural size, 40 x 20 x 10, instead of 60 x 30
    // x 15.
    bench->SetProp(Accessory::kPropModel, before.text, &before.blocks);
    EXPECT_EQ(bench->GetModelName(), kBench);
    ExpectPoint(bench->GetSize(), Point3(60.0f, 30.0f, 15.0f));
    const auto* materials = dynamic_cast<const FakeMaterials*>(bench->GetMaterials());
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->colours, edited.colours);
  }
  {
    SCOPED_TRACE("an even resize is undone to the size before it");
    auto bench = Make();
    const Remembered before = Remember(*bench, Accessory::kPropHeight);
    // Height 50 is a factor of 2.5 and makes the bench 100 x 50 x 25, so the undo has three sides
    // to put back, not one.
    bench->SetProp(Accessory::kPropHeight, QStringLiteral("50"));
    bench->SetProp(Accessory::kPropHeight, before.text, &before.blocks);
    ExpectPoint(bench->GetSize(), Point3(40.0f, 20.0f, 10.0f));
  }
}

TEST_F(AccessoryTest, UnknownPropertiesChangeAndGiveNothing) {
  auto bench = Make();
  const QStringList before = SavedLines(*bench);
  // 2, 3 and 7 do appear among the panel's records, as the next test shows, yet they hold no value
  // to read or set. The others lie outside the panel's ids, on either side of them.
  for (int id : {0, 1, 2, 3, 7, 16, 99, -1}) {
    SCOPED_TRACE(id);
    bench->SetProp(id, QStringLiteral("5"));
    QString text;
    bench->GetProp(id, text);
    EXPECT_TRUE(text.isEmpty());
  }
  EXPECT_EQ(SavedLines(*bench), before);
}

TEST_F(AccessoryTest, PanelListsTheRecordsInOrder) {
  auto bench = Make();
  PropRecordList list;
  bench->GetProps(list);
  std::vector<int> ids;
  for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i).id);
  // The order is that of the panel, not of the numbers: 10 comes before 9, and 5 after 13. Adding,
  // removing or moving a record means changing this list.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 6, 7, 8, 10, 9, 11, 12, 13, 5, 14, 15}));
}

// ---- Transforms.

TEST_F(AccessoryTest, ScaleToolKeepsProportionsAndLimits) {
  struct Case {
    const char* name;
    bool aspect;
    Point3 factor;
    Point3 expected;
  };
  // A factor is the change relative to the present size: 0.5 makes 40 into 60, -0.5 makes 20 into
  // 10. -1 would leave a width of 0 and -0.999 a depth of 0.01, and both are raised to 0.25. With
  // 1000 every side passes 6000 and is cut there by itself, so that case ends as a cube.
  const Case cases[] = {
      {"evenly by the largest factor", true, Point3(0.5f, 0.0f, 0.0f),
       Point3(60.0f, 30.0f, 15.0f)},
      {"one axis", false, Point3(0.5f, 0.0f, 0.0f), Point3(60.0f, 20.0f, 10.0f)},
      {"not below the minimum", false, Point3(-1.0f, -0.5f, -0.999f),
       Point3(0.25f, 10.0f, 0.25f)},
      {"not beyond the maximum", true, Point3(1000.0f, 0.0f, 0.0f),
       Point3(6000.0f, 6000.0f, 6000.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bench = Make();
    bench->SetProp(Accessory::kPropAspect, c.aspect ? QStringLiteral("1") : QStringLiteral("0"));
    ScaleObj record(*bench);
    // The reference point is the bench's own position, so the scaling is about the place where it
    // stands.
    record.SetReferencePoint(Point3(100.0f, 0.0f, 50.0f));
    record.SetScale(c.factor);
    record.Apply();
    ExpectPoint(bench->GetSize(), c.expected, 0.01f);
    record.Revert();
    ExpectPoint(bench->GetSize(), Point3(40.0f, 20.0f, 10.0f), 0.01f);
  }
}

TEST_F(AccessoryTest, VerticalMoveSnapsOntoTheGroundOnlyWithinTheTolerance) {
  // The bench's largest side is 40: the tolerance is 4.
  auto bench = Make();
  struct Case {
    float rise;
    float expected;
  };
  // The tolerance is a tenth of the largest side, and the limit itself is outside it: 3.9 either
  // way falls back to 0, while exactly 4.0 stays.
  const Case cases[] = {{3.9f, 0.0f}, {-3.9f, 0.0f}, {4.0f, 4.0f}, {10.0f, 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rise);
    Point3 anchor;
    bench->GetAnchor(anchor);
    bench->Move(bench->GetMatrix(), anchor, Point3(0.0f, c.rise, 0.0f), true, true);
    EXPECT_NEAR(bench->GetElevation(), c.expected, 0.001f);
    // The anchor was read before the rise, so moving by nothing from it puts the bench back on the
    // ground. Without this the 10.0 case would start from the elevation of 4 left by the one
    // before.
    bench->Move(bench->GetMatrix(), anchor, Point3(), true, false);
  }
}

TEST_F(AccessoryTest, UndoingAMoveRestoresThePlacementExactly) {
  auto bench = Make();
  bench->SetProp(Accessory::kPropElevation, QStringLiteral("7"));
  bench->SetProp(Accessory::kPropAngleY, QStringLiteral("25"));
  bench->SetProp(Accessory::kPropWidth, QStringLiteral("50"));
  std::unique_ptr<TranslateObj> record(bench->CreateTranslator());
  // The accessory must supply its own kind of record; the edits below change more than the offset
  // that a plain move would take back.
  ASSERT_NE(dynamic_cast<TranslateAccessory*>(record.get()), nullptr);
  record->SetOffset(Point3(30.0f, 0.0f, -20.0f));
  record->Apply();
  ExpectPoint(bench->GetPos(), Point3(130.0f, 0.0f, 30.0f));
  // Whatever else the move changed (a snap takes another accessory's turn
  // and scale) comes back with the undo.
  bench->SetProp(Accessory::kPropAngleY, QStringLiteral("-90"));
  bench->SetProp(Accessory::kPropAspect, QStringLiteral("0"));
  bench->SetProp(Accessory::kPropHeight, QStringLiteral("99"));
  bench->SetProp(Accessory::kPropElevation, QStringLiteral("0"));
  bench->BakeTransform(Matrix4::Scaling(-1.0f, 1.0f, 1.0f));
  // Taken back while the drag is still open (Escape): the ground height
  // under it stays a ground height, not the recorded elevation.
  bench->BeginUpdate(0);
  // Subtracting the offset would not be enough here: the turn, height, elevation, scaling mode and
  // mirroring have all changed since Apply, so the record has to put back the state it kept.
  record->Revert();
  // The recorded elevation is 7; finding it here would mean that it had been written in place of
  // the ground height.
  EXPECT_NEAR(bench->GetPos().y, 0.0f, 0.001f);
  bench->EndUpdate();
  ExpectPoint(bench->GetPos(), Point3(100.0f, 0.0f, 50.0f));
  EXPECT_NEAR(bench->GetElevation(), 7.0f, 0.001f);
  ExpectPoint(bench->GetAngles(), Point3(0.0f, 25.0f, 0.0f));
  ExpectPoint(bench->GetSize(), Point3(50.0f, 25.0f, 12.5f));
  EXPECT_FALSE(bench->IsMirrored());
}

TEST_F(AccessoryTest, RotateTurnsThePositionAboutThePivotAndTheHeading) {
  auto bench = Make();
  RotateObj record(*bench);
  record.SetReferencePoint(Point3(0.0f, 0.0f, 50.0f));
  // A quarter turn in radians, while the headings are in degrees. The bench is 100 from the pivot
  // along +x, which turns to 100 along -z: z becomes 50 - 100 = -50. The heading goes to -90, the
  // opposite sign of the record's angle.
  record.SetAngle(1.5707963f);
  record.Apply();
  // RotationY turns +x towards -z.
  ExpectPoint(bench->GetPos(), Point3(0.0f, 0.0f, -50.0f), 0.01f);
  EXPECT_NEAR(bench->GetAngles().y, -90.0f, 0.01f);
  record.Revert();
  ExpectPoint(bench->GetPos(), Point3(100.0f, 0.0f, 50.0f), 0.01f);
  EXPECT_NEAR(bench->GetAngles().y, 0.0f, 0.01f);
}

// ---- Distance level of detail.

TEST(AccessoryDistanceDetail, ShrinksOverTheLastFifthAndVanishesAtTheEnd) {
  // Largest side 100: drawn up to 5000; full size up to 4000.
  struct Case {
    float side;
    float distance;
    float factor;
  };
  // The range is 50 times the largest side, and the factor falls evenly over its last fifth. For
  // side 100 that is (5000 - distance) / 1000, so 4500 gives 0.5. A side below 36 counts as 36:
  // range 1800, fading from 1440, so 1799 gives 1 / 360, about 0.0028.
  const Case cases[] = {
      {100.0f, 0.0f, 1.0f},    {100.0f, 3999.0f, 1.0f}, {100.0f, 4000.0f, 1.0f},
      {100.0f, 4500.0f, 0.5f}, {100.0f, 5000.0f, 0.0f}, {100.0f, 9000.0f, 0.0f},
      // Small models count as 36 inches: gone at 1800.
      {10.0f, 1799.0f, 0.0028f}, {10.0f, 1800.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " at " << c.distance);
    // The function takes the distance squared. The tolerance is below 0.0028, so the case just
    // short of the end can still be told from 0.
    EXPECT_NEAR(Accessory::DistanceDetailFactor(c.side, c.distance * c.distance), c.factor,
                0.001f);
  }
}

}  // namespace
