// The scene's selection menu commands and Delete: which objects and points
// each selects, the grouped-objects question, Delete in object and point
// mode, and the undo history they leave.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/selectdeletecmds.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "util/edition.h"

namespace {

// A scene object of any class with an asset name and an open outline of
// three points.
template <int Id>
class Item : public Object {
 public:
  // Add passes this id to CreateControl and casts the result to the same type, so id and type must
  // stay paired. Making the id a template argument also gives the aliases below distinct types,
  // which dynamic_cast can tell apart.
  static constexpr int kClassId = Id;
  Item(int id, uint32_t serial) : Object(id, serial) {
    shape.SetFromPoints(kIdentityMatrix, {Point3(0, 0, 0), Point3(10, 0, 0), Point3(20, 0, 0)},
                        {}, false);
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
  }
  int GetClassId() const override { return Id; }
  BoundingBox GetBounds() const override { return BoundingBox(Point3(), Point3(1, 1, 1)); }
  Matrix4 GetMatrix() const override { return kIdentityMatrix; }
  void SetMatrix(const Matrix4&) override {}
  Shape* GetShape() const override { return &shape; }
  void GetAssetName(QString& out) const override { out = asset; }
  // Deleting or restoring points changes the shape, so the outline is rebuilt with the
  // constructor's arguments before the base class finishes the update.
  int EndUpdate() override {
    shape.UpdateOutline(0, 0.0f, 1000.0f, false, 0.0f);
    return Object::EndUpdate();
  }

  // Mutable because GetShape is const yet hands out a pointer through which the shape can be
  // changed.
  mutable Shape shape;
  QString asset;
};

using Deck = Item<kClassDeck>;
using Plant = Item<kClassPlant>;
using PhotoPlantItem = Item<kClassPhotoPlant>;
using GroupItem = Item<kClassGroup>;

// Stands in for the plant dialog: ok decides whether it is accepted, and the counters show how
// often the scene opened it and how many objects it put to the test.
class FakePlants : public PlantSelection {
 public:
  bool RunDialog() override {
    ++dialogs;
    return ok;
  }
  // An object that is not a photo plant is cast to Plant unchecked, so the caller must pass one of
  // those two classes. The name test is case-sensitive: "Oak" matches and "oak" would not.
  bool Matches(Object& plant) override {
    ++tested;
    if (auto* photo = dynamic_cast<PhotoPlantItem*>(&plant))
      return photo->asset.contains(QStringLiteral("Oak"));
    return static_cast<Plant&>(plant).asset.contains(QStringLiteral("Oak"));
  }
  int tested = 0;
  bool ok = true;
  int dialogs = 0;
};

class SelectDeleteTest : public testing::Test {
 public:
  SelectDeleteTest() : table(registry) {
    registry.Register(GetCreatorScene());
    registry.Register(&deckCreator);
    registry.Register(&plantCreator);
    registry.Register(&photoPlantCreator);
    registry.Register(&groupCreator);
    registry.Register(&moveToolCreator);
    previousTable_ = ControlTable::SetCurrent(&table);
    scene = static_cast<Scene*>(table.CreateControl(kClassScene));
    history.SetHost(&host);
    previousHistory_ = SetCommandHistory(&history);
    // Instead of showing a box, the handler records the request and returns the reply the test has
    // set. It captures this, so the destructor has to put the previous handler back before the
    // fixture goes away.
    previousHandler_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      questions.push_back(r);
      return answer;
    });
    previousPlants_ = SetPlantSelection(&plants);
  }
  // The history goes first, while the objects its commands refer to still exist. The plant
  // selection and the message handler are then restored, because both point into this fixture, and
  // the table is emptied while it is still current.
  ~SelectDeleteTest() override {
    history.Clear();
    SetPlantSelection(previousPlants_);
    platform::SetMessageBoxHandler(previousHandler_);
    SetCommandHistory(previousHistory_);
    table.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
  }

  // The asset name is set before the object enters the scene, so the scene does not see it without
  // its name.
  template <class T>
  T* Add(const QString& asset = QString()) {
    auto* object = static_cast<T*>(table.CreateControl(T::kClassId));
    object->asset = asset;
    scene->AddObject(*object, true);
    return object;
  }
  // Sorted by address so that a comparison ignores scene order. An expected list of several
  // objects has to go through Sorted; a list of one can be written as it is.
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, true);
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<Object*> Sorted(std::vector<Object*> objects) {
    std::sort(objects.begin(), objects.end());
    return objects;
  }
  // Left in the order the scene collects them, so comparing two results also compares their order.
  std::vector<SubObjectRef> Points() {
    std::vector<SubObjectRef> out;
    scene->Selection().CollectSubSelection(out);
    return out;
  }
  // Looks for the pointer in the scene's list, so it also works for an object that was deleted but
  // is kept for undo.
  bool InScene(const Object* object) const { return scene->GetObjectList().Contains(object); }

  FakeApp app;
  CreatorRegistry registry;
  ClassCreator<Deck> deckCreator;
  ClassCreator<Plant> plantCreator;
  ClassCreator<PhotoPlantItem> photoPlantCreator;
  ClassCreator<GroupItem> groupCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};
  ControlTable table;
  Scene* scene = nullptr;
  SceneHost host;
  CommandHistory history;
  FakePlants plants;
  std::vector<platform::MessageBoxRequest> questions;
  // The default is No, so a test that wants grouped objects included has to set Yes itself.
  int answer = platform::kIdNo;

 private:
  ControlTable* previousTable_ = nullptr;
  CommandHistory* previousHistory_ = nullptr;
  platform::MessageBoxHandler previousHandler_;
  PlantSelection* previousPlants_ = nullptr;
};

TEST_F(SelectDeleteTest, SelectAllLeavesOutHiddenFrozenSystemObjectsAndGroups) {
  Deck* plain = Add<Deck>();
  Deck* hidden = Add<Deck>();
  hidden->SetFlags(kObjectHidden, true);
  Deck* frozen = Add<Deck>();
  frozen->SetFlags(kObjectFrozen, true);
  Deck* system = Add<Deck>();
  system->SetFlags(kObjectSystem, true);
  GroupItem* group = Add<GroupItem>();
  Deck* member = Add<Deck>();
  // Linking the deck to the group makes it a grouped object. SelectAll passes over groups as such,
  // so the group can be selected only by way of this member.
  member->SetLink(group);

  scene->Selection().SelectAll(true);
  // The member selects its group; no question is asked.
  EXPECT_EQ(Selected(), Sorted({plain, group, member}));
  EXPECT_TRUE(questions.empty());
  ASSERT_EQ(history.Count(), 1);
  EXPECT_FALSE(history.At(0)->ChangesDocument());

  // The same selection again adds nothing to the history.
  scene->Selection().SelectAll(true);
  EXPECT_EQ(history.Count(), 1);

  // Deselecting is a second command. The first Undo therefore brings the three objects back, and
  // the second returns to the empty selection the test began with.
  scene->Selection().SelectAll(false);
  EXPECT_TRUE(Selected().empty());
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Selected(), Sorted({plain, group, member}));
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Selected().empty());
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Selected(), Sorted({plain, group, member}));
}

TEST_F(SelectDeleteTest, SelectAllByTypeAsksAboutGroupedObjects) {
  // Runs the same scene once per reply; the history, selection and recorded questions are reset so
  // that the second pass counts from zero.
  for (int reply : {platform::kIdNo, platform::kIdYes}) {
    history.Clear();
    scene->DeselectAll();
    questions.clear();
    answer = reply;
    Deck* loose = Add<Deck>();
    Deck* grouped = Add<Deck>();
    GroupItem* group = Add<GroupItem>();
    grouped->SetLink(group);
    Plant* plant = Add<Plant>();
    Deck* hidden = Add<Deck>();
    hidden->SetFlags(kObjectHidden, true);
    // The plant is the selection beforehand. It must drop out when the decks are selected and be
    // the only object selected again after Undo.
    plant->Select(true);

    scene->Selection().SelectAllByType(kClassDeck);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].type, platform::kMbYesNo | platform::kMbIconQuestion);
    std::vector<Object*> selected = Selected();
    EXPECT_TRUE(std::count(selected.begin(), selected.end(), loose));
    EXPECT_FALSE(std::count(selected.begin(), selected.end(), plant));
    EXPECT_FALSE(std::count(selected.begin(), selected.end(), hidden));
    const bool yes = reply == platform::kIdYes;
    // With Yes the grouped deck and its group are both selected; with No neither is, and the loose
    // deck is selected either way.
    EXPECT_EQ(std::count(selected.begin(), selected.end(), grouped) == 1, yes);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), group) == 1, yes);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Selected(), std::vector<Object*>{plant});
    // The pass removes its own objects, otherwise the second reply would be tested with the first
    // pass's decks still in the scene.
    scene->DeleteObject(*loose, false);
    scene->DeleteObject(*grouped, false);
    scene->DeleteObject(*group, false);
    scene->DeleteObject(*plant, false);
    scene->DeleteObject(*hidden, true);
  }
}

TEST_F(SelectDeleteTest, SelectSimilarMatchesClassAndAssetFileTitle) {
  // The two oaks differ in folder and in letter case but share a file title, so they match. The
  // elm differs in title, the deck has the title but another class, and the last oak is hidden.
  Plant* oak = Add<Plant>(QStringLiteral("data\\plant\\Oak.qvm"));
  Plant* otherOak = Add<Plant>(QStringLiteral("Custom Data\\trees\\oak.QVM"));
  Plant* elm = Add<Plant>(QStringLiteral("data\\plant\\Elm.qvm"));
  Deck* deckOak = Add<Deck>(QStringLiteral("data\\deck\\Oak.jpg"));
  Plant* hiddenOak = Add<Plant>(QStringLiteral("data\\plant\\Oak.qvm"));
  hiddenOak->SetFlags(kObjectHidden, true);
  // The selected oak is the sample the others are compared with, and it stays part of the result.
  oak->Select(true);

  scene->Selection().SelectSimilar();
  EXPECT_EQ(Selected(), Sorted({oak, otherOak}));
  (void)elm;
  (void)deckOak;
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Selected(), std::vector<Object*>{oak});
}

TEST_F(SelectDeleteTest, SelectPlantsUsesTheDialogsCriteria) {
  Plant* oak = Add<Plant>(QStringLiteral("Oak"));
  Plant* elm = Add<Plant>(QStringLiteral("Elm"));
  Deck* deck = Add<Deck>(QStringLiteral("Oak"));
  // A cancelled dialog has been shown once but must leave no command in the history.
  plants.ok = false;
  scene->Selection().SelectPlants();
  EXPECT_EQ(plants.dialogs, 1);
  EXPECT_EQ(history.Count(), 0);

  plants.ok = true;
  scene->Selection().SelectPlants();
  // The deck's name contains "Oak" too, so its absence shows that the class counts as well as the
  // dialog's criteria.
  EXPECT_EQ(Selected(), std::vector<Object*>{oak});
  (void)elm;
  (void)deck;
}

// Each edition selects its own kind of plant: the full edition its plants,
// the photo edition the plants drawn over the photograph.
TEST_F(SelectDeleteTest, SelectPlantsTakesTheEditionsOwnPlants) {
  Plant* oak = Add<Plant>(QStringLiteral("Oak"));
  PhotoPlantItem* photoOak = Add<PhotoPlantItem>(QStringLiteral("Oak"));
  Add<PhotoPlantItem>(QStringLiteral("Elm"));
  struct Case {
    Edition edition;
    std::vector<Object*> selected;
    int tested;
  };
  // The last number is how many objects are put to Matches, not how many match. The full edition
  // tests its one plant; the photo edition tests both photo plants and selects one of them.
  const Case cases[] = {{Edition::Pro, {oak}, 1}, {Edition::Photo, {photoOak}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edition));
    SetCurrentEdition(c.edition);
    scene->DeselectAll();
    plants.tested = 0;
    scene->Selection().SelectPlants();
    // The edition is global to the process, so it is set back right after the call and before the
    // results are checked.
    SetCurrentEdition(Edition::Pro);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(plants.tested, c.tested);
  }
}

TEST_F(SelectDeleteTest, DeleteRemovesTheSelectedObjectsUndoably) {
  Deck* a = Add<Deck>();
  Deck* b = Add<Deck>();
  Deck* system = Add<Deck>();
  system->SetFlags(kObjectSystem, true);
  a->Select(true);
  // Selected together with a, but it carries the system flag, so Delete must pass over it and take
  // a alone.
  system->Select(true);

  scene->Selection().DeleteSelection();
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(kDeleteObjectsNameId));
  EXPECT_FALSE(InScene(a));
  EXPECT_TRUE(InScene(b));
  EXPECT_TRUE(InScene(system));
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(InScene(a));
  // Undo restores the selection along with the object.
  EXPECT_TRUE(a->IsSelected());

  // Nothing selected: nothing to delete.
  scene->DeselectAll();
  // The undone deletion may still be waiting for redo, so the history is emptied to make a count
  // of zero meaningful.
  history.Clear();
  scene->Selection().DeleteSelection();
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(SelectDeleteTest, DeleteInPointModeDeletesPointsOrLeavesTheMode) {
  Deck* deck = Add<Deck>();
  deck->Select(true);
  scene->Flags().SetSubObjectMode(true);
  std::vector<int32_t> ids;
  deck->ListSubObjects(ids);
  // The middle one of the three points is selected, so deleting it leaves two, and Undo brings the
  // count back to three.
  deck->SelectSubObject(ids[1], true);

  scene->Selection().DeleteSelection();
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(), MakeCmdName(kDeleteSubObjectsNameId));
  EXPECT_EQ(deck->GetSubObjectCount(), 2);
  // Deleting points keeps point mode on; the mode ends only in the second half, where there is no
  // point to delete.
  EXPECT_TRUE(scene->IsSubObjectMode());
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(deck->GetSubObjectCount(), 3);

  // No point selected: point mode ends and the object goes.
  deck->ClearSubSelection();
  scene->Selection().DeleteSelection();
  EXPECT_FALSE(scene->IsSubObjectMode());
  EXPECT_FALSE(InScene(deck));
  // A single Undo brings the deck back, although the same Delete also ended point mode.
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(InScene(deck));
}

TEST_F(SelectDeleteTest, PointSelectionsAreRecordedOnlyWhenTheyChange) {
  Deck* deck = Add<Deck>();
  Deck* other = Add<Deck>();
  deck->Select(true);
  scene->Flags().SetSubObjectMode(true);
  std::vector<int32_t> ids;
  deck->ListSubObjects(ids);

  // Select All in point mode: every point of the selected objects.
  scene->Selection().SelectAll(true);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_FALSE(history.At(0)->ChangesDocument());
  // The deck's three points are selected, while the other deck was not selected as an object and
  // so contributes none.
  EXPECT_EQ(Points().size(), ids.size());
  EXPECT_EQ(other->GetShape()->selection.size(), 0u);
  scene->Selection().SelectAll(true);
  EXPECT_EQ(history.Count(), 1);

  // A tool's change recorded against the selection before it.
  const std::vector<SubObjectRef> before = Points();
  deck->SelectSubObject(ids[0], false);
  // The point has already been deselected on the object, so the command is recorded from the old
  // list to the present state. Two points remain, and Undo goes back to three.
  scene->Selection().SubSelectObjects(before);
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(Points().size(), ids.size() - 1);
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Points(), before);
  // The second Undo takes back Select All itself, which started with no point selected.
  ASSERT_TRUE(history.Undo());
  EXPECT_TRUE(Points().empty());
}

}  // namespace
