/*
 * Checks that a road accessory behaves as an accessory with its own class, title, model folder and
 * line in the materials list. The fixture registers the creators, makes its control table current
 * and creates a scene through it; the tests then create accessories through the same table.
 * FileModels stands in for loaded models and remembers path and placement, so names and bounds can
 * be read back without model files. Expected texts come from the string table.
 */
#include "objects/general/roadaccessory.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/sceneobjectlist.h"
#include "platform/stringtable.h"
#include "support/fakeapp.h"
#include "support/savedlines.h"
#include "support/stubaccessorymodels.h"
#include "util/materialslist.h"

namespace {

const QString kFolder = QStringLiteral("data\\road\\accessory\\");
const QString kDefaultModel = QStringLiteral("data\\road\\accessory\\Street Sign4.qvm");
const QString kHydrant = QStringLiteral("data\\road\\accessory\\Fire Hydrant1.qvm");
const QString kBollard = QStringLiteral("data\\road\\accessory\\Bollard1.qvm");

// Models that remember their file; a box 10 x 30 x 10 standing on the
// origin.
struct FileModel {
  // The path the model was taken with, and the matrix it was last placed by.
  QString file;
  Matrix4 root;
};

class FileModels : public StubAccessoryModels {
 public:
  // Valid only for models this class handed out, because they are really FileModel objects behind
  // a Model pointer.
  static FileModel& Of(Model& model) { return *reinterpret_cast<FileModel*>(&model); }
  // Every call makes a new model, even for a path used before, so two hydrants do not share a
  // placement. The vector owns them until the fixture ends, and their addresses stay put as it
  // grows because it holds pointers.
  Model* TakeModel(const QString& path, bool) override {
    models_.push_back(std::make_unique<FileModel>());
    models_.back()->file = path;
    return reinterpret_cast<Model*>(models_.back().get());
  }
  QString GetFileName(Model& model) override { return Of(model).file; }
  // Puts the model back on the origin, so bounds read after it are those of the plain box.
  void PrepareModel(Model& model) override { Of(model).root = Matrix4(); }
  void PlaceModel(Model& model, const Matrix4& root, bool) override { Of(model).root = root; }
  Matrix4 GetRootMatrix(Model& model) override { return Of(model).root; }
  // The box follows the last root matrix: a model moved to x = 100 reports 95 to 105.
  BoundingBox GetBounds(Model& model, bool) override {
    BoundingBox box(Point3(-5, 0, -5), Point3(5, 30, 5));
    box.Transform(Of(model).root);
    return box;
  }

 private:
  std::vector<std::unique_ptr<FileModel>> models_;
};

class RoadAccessoryTest : public testing::Test {
 protected:
  // Creators have to be registered before the first CreateControl, and the table must be current
  // by then. The registry is declared ahead of the table, so it exists when the table takes it.
  RoadAccessoryTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(GetCreatorAccessory());
    registry.Register(GetCreatorRoadAccessory());
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
  }
  ~RoadAccessoryTest() override {
    // Controls are destroyed while their table is still current and the models they use are alive;
    // the former table comes back afterwards.
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // Creates and sets up an accessory, and puts it in the scene unless add is false. The table's
  // DestroyAll ends its life, so tests do not delete it.
  RoadAccessory* Place(const QString& model, const Point3& at, bool add = true) {
    auto* accessory = static_cast<RoadAccessory*>(table.CreateControl(kClassRoadAccessory));
    accessory->Setup(model, at, Point3(), Point3(), 0.0f, false, true);
    if (add) scene->AddObject(*accessory, true);
    return accessory;
  }

  FakeApp app;
  FileModels models;
  CreatorRegistry registry;
  ControlTable table;
  Scene* scene = nullptr;

 private:
  ControlTable* previousTable_ = nullptr;
};

// Looks at the first letter only: "Add" takes string 6438, anything else, such as "Edit", takes
// 6445. The class name from string 8307 replaces the %s.
QString Title(const char* format) {
  return platform::LoadString(format[0] == 'A' ? 6438 : 6445)
      .replace(QStringLiteral("%s"), platform::LoadString(8307));
}

// A road accessory answers to its own class and to those it derives from, but not to the pool
// accessory, which is another kind of accessory.
TEST_F(RoadAccessoryTest, IsAnAccessoryOfItsOwnClass) {
  RoadAccessory* sign = Place(kDefaultModel, Point3(0, 0, 0), false);
  EXPECT_EQ(sign->GetClassName(), "RoadAccessory");
  EXPECT_TRUE(sign->IsKindOf(kClassRoadAccessory));
  EXPECT_TRUE(sign->IsKindOf(kClassAccessory));
  EXPECT_TRUE(sign->IsKindOf(kClassObject));
  EXPECT_FALSE(sign->IsKindOf(kClassPoolAccessory));
  EXPECT_EQ(sign->GetPanelRequest({sign}).kind, kClassRoadAccessory);
}

// The add tool's options: its own title, then the accessory defaults with
// the model picker over the road accessory folder on the street sign.
TEST_F(RoadAccessoryTest, DefaultListPicksTheStreetSignFromTheRoadFolder) {
  const PropRecordList& defaults = RoadAccessory::ClassPropList();
  ASSERT_FALSE(defaults.IsEmpty());
  EXPECT_EQ(defaults.At(0).id, RoadAccessory::kPropRoadTitle);
  EXPECT_EQ(defaults.At(0).type, kUITitle);
  EXPECT_EQ(defaults.At(0).value, Title("Add"));
  // Find gives -1 for an id that is not in the list: the accessory's title is replaced, not kept
  // beside the road title.
  EXPECT_EQ(defaults.Find(Accessory::kPropTitle), -1);
  const PropRecord* picker = defaults.Get(Accessory::kPropModel);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->value, kDefaultModel);
  EXPECT_EQ(picker->type, kUIModel);
  EXPECT_EQ(picker->extra, kFolder);
  EXPECT_EQ(picker->flags, platform::LoadString(8106));
  EXPECT_EQ(picker->context, kClassRoadAccessory);
  // The add tool has no placed object whose materials could be edited, so the picker's param is 0
  // here, against 16 in the panel of a placed one.
  EXPECT_EQ(picker->param, 0);
  // The rest of the accessory defaults come along unchanged.
  EXPECT_NE(defaults.Get(Accessory::kPropElevation), nullptr);
  EXPECT_NE(defaults.Get(Accessory::kPropAlign), nullptr);
  // The accessory's own defaults keep their picker.
  EXPECT_EQ(Accessory::ClassPropList().GetString(Accessory::kPropModel, QString()),
            QString::fromLatin1(Accessory::kDefaultModel));
}

// The panel: "Edit Road Accessory", the accessory's rows in their order,
// and the picker on the model offering "Edit Materials..." (16).
TEST_F(RoadAccessoryTest, PanelListsTheAccessoryRowsWithTheRoadPicker) {
  RoadAccessory* hydrant = Place(kHydrant, Point3(10, 0, 20));
  PropRecordList list;
  hydrant->GetProps(list);
  PropRecordList accessoryRows;
  // The qualified call goes past the override and gives the plain accessory rows to compare with.
  hydrant->Accessory::GetProps(accessoryRows);
  ASSERT_EQ(list.Count(), accessoryRows.Count());
  EXPECT_EQ(list.At(0).id, RoadAccessory::kPropRoadTitle);
  EXPECT_EQ(list.At(0).value, Title("Edit"));
  // Row 0 is skipped because the titles differ; from row 1 on the ids must match in number and
  // order.
  for (int i = 1; i < list.Count(); ++i) EXPECT_EQ(list.At(i).id, accessoryRows.At(i).id);
  const PropRecord* picker = list.Get(Accessory::kPropModel);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->value, kHydrant);
  EXPECT_EQ(picker->extra, kFolder);
  EXPECT_EQ(picker->flags, platform::LoadString(8106));
  EXPECT_EQ(picker->context, kClassRoadAccessory);
  EXPECT_EQ(picker->param, 16);
  // A list that already has its title gets no second one.
  PropRecordList titled;
  // An entry of type kUITitle with a foreign id is enough to suppress the road title, yet the
  // model row still gets the road picker.
  titled.Add(PropRecord(99, QStringLiteral("mine"), kUITitle, QString(), QString()));
  hydrant->GetProps(titled);
  EXPECT_EQ(titled.At(0).id, 99);
  EXPECT_EQ(titled.Find(RoadAccessory::kPropRoadTitle), -1);
  EXPECT_EQ(titled.Get(Accessory::kPropModel)->param, 16);
}

TEST_F(RoadAccessoryTest, SavingAndReopeningKeepsTheAccessoryKeys) {
  // The coordinates 12.5 and -40.25 are exact in binary, so rounding in the text form cannot
  // disturb the comparison.
  RoadAccessory* sign = Place(kBollard, Point3(12.5f, 0, -40.25f), false);
  sign->SetProp(Accessory::kPropElevation, QStringLiteral("6.5"));
  sign->SetProp(Accessory::kPropAngleY, QStringLiteral("30"));
  sign->SetProp(Accessory::kPropWidth, QStringLiteral("14"));
  const QStringList saved = SavedLines(*sign);
  EXPECT_TRUE(saved.contains(QStringLiteral("Path=") + kBollard));
  auto* reopened = static_cast<RoadAccessory*>(table.CreateControl(kClassRoadAccessory));
  // Comparing the complete saved lines covers every key that is written, including the elevation,
  // angle and width set above.
  LoadLines(*reopened, saved);
  EXPECT_EQ(SavedLines(*reopened), saved);
  EXPECT_EQ(reopened->GetModelName(), kBollard);
}

// One line per model under "Road" / "Road Accessory", counted in plain
// numbers; not the accessory's catch-all line.
TEST_F(RoadAccessoryTest, MaterialsListHasOneRoadLinePerAccessory) {
  // Two hydrants and one bollard must give two lines with quantities 2 and 1. They have to be in
  // the scene, since the list is built from the scene's materials.
  Place(kHydrant, Point3(0, 0, 0));
  Place(kHydrant, Point3(100, 0, 0));
  Place(kBollard, Point3(200, 0, 0));
  MaterialsList list;
  scene->Materials().BuildMaterialsList(list, false, false);
  std::vector<const MaterialsItem*> lines;
  for (const MaterialsCategory& category : list.Categories()) {
    for (const MaterialsItem& entry : category.items) {
      EXPECT_EQ(entry.category, platform::LoadString(7238));
      EXPECT_EQ(entry.kindDescription, platform::LoadString(8207));
      lines.push_back(&entry);
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  for (const MaterialsItem* line : lines) {
    EXPECT_FLOAT_EQ(line->quantity, line->source == kHydrant ? 2.0f : 1.0f);
    EXPECT_TRUE(line->source == kHydrant || line->source == kBollard);
  }
}

}  // namespace
