// The part materials dialog: merging the selected objects' override lists,
// the distinct materials the dialog shows (any case, empty textures, none
// at all), replacing a texture in every entry that had it, and the
// command's Do and Undo over objects of the same and of other models.

#include "app/partmaterialsdlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <vector>

#include "core/resource.h"
#include "fakepickerdialogs.h"
#include "syntheticinput.h"
#include "ui/textureimage.h"
#include "support/scenecmdfixture.h"
#include "render/texture.h"
#include "ui/smallpanels.h"

namespace {

// Stands in for a loaded model: it carries a name and reads no file. The fixture owns one, the
// benches point to it and the dialogs get its address.
class FakeModel : public Resource {
 public:
  FakeModel() : Resource(QStringLiteral("bench.mdl")) {}
  void Load() override {}
  bool Unload() override { return false; }
};

// A model object that keeps its part materials as the program's objects
// do: an applied list sets the non-empty textures and the use colours
// other than -1 of a list made for the same model.
class Bench : public AnyObj {
 public:
  using AnyObj::AnyObj;
  // Reports the model only while the pointer is set, so a test can clear it to get a selected
  // object that has no model.
  void CollectResources(std::vector<Resource*>& list) override {
    if (model) list.push_back(model);
  }
  void GetPartMaterials(MaterialOverrides& out) const override { out = materials; }
  // The direction matters: the incoming list is the source and the bench's own list the target. An
  // empty texture in the source therefore leaves the bench's texture in place, which the command
  // test relies on.
  void SetPartMaterials(const MaterialOverrides& list) override { list.ApplyChangesTo(materials); }

  MaterialOverrides materials;
  Resource* model = nullptr;
};

// With both colour arguments left out, entries agree in their colour fields, so tests that pass
// textures alone differ in nothing but texture.
MaterialOverrideEntry Entry(int part, int mesh, const char* texture, int32_t useColour = 0,
                            uint32_t colour = 0) {
  MaterialOverrideEntry entry;
  entry.partNumber = part;
  entry.meshIndex = mesh;
  entry.texture = QString::fromLatin1(texture);
  entry.useColour = useColour;
  entry.colour = colour;
  return entry;
}

// The path says which model the list was made for. A merge keeps the path of its first list, and
// the command leaves a list with another path alone.
MaterialOverrides List(const char* path, std::vector<MaterialOverrideEntry> entries) {
  MaterialOverrides list;
  list.SetPath(QString::fromLatin1(path));
  list.EditEntries() = std::move(entries);
  return list;
}

// Keeps the entry order and the empty textures, so a comparison checks the position and the number
// of entries too.
QStringList Textures(const MaterialOverrides& list) {
  QStringList out;
  for (const MaterialOverrideEntry& entry : list.Entries()) out << entry.texture;
  return out;
}

class PartMaterialsTest : public SceneCommandTest {
 protected:
  // The creator is a member of this class, so it already exists when the constructor body passes
  // its address. It is what makes the table build a Bench for kClassAccessory.
  PartMaterialsTest() { StartScene({&creator}); }

  // Every bench gets the fixture's one model, whatever path its list names. A bench "of another
  // model" thus differs by the path in its list, not by its resource.
  Bench* Add(const MaterialOverrides& materials) {
    // The cast holds because the creator registered for this class id makes Bench objects.
    auto* bench = static_cast<Bench*>(table.CreateControl(kClassAccessory));
    bench->materials = materials;
    bench->model = &model;
    scene->AddObject(*bench, true);
    return bench;
  }

  ClassIdCreator<Bench> creator{kClassAccessory};
  FakeModel model;
};

// Each case merges the base with one other list, base first. A texture that differs becomes empty,
// a use colour that differs becomes kLeaveColour, and a colour that differs becomes 0.
TEST_F(PartMaterialsTest, MergingMarksWhatTheObjectsDoNotShare) {
  // The first entry has a colour other than 0, so a colour cleared by the merge can be told from
  // one that was kept.
  const MaterialOverrides base =
      List("bench.mdl", {Entry(1, 0, "wood.jpg", 0, 0xFF0000FF), Entry(2, 0, "metal.jpg")});
  struct Case {
    const char* name;
    MaterialOverrides other;
    QStringList textures;
    int32_t useColour0;
    uint32_t colour0;
  };
  // In "another use colour" both colours are 0xFF0000FF, yet the merged colour is 0: a differing
  // use colour clears the colour as well. In "another part" the first entries match by part 1, so
  // wood against stone gives an empty texture and 0 against 1 gives kLeaveColour. Part 2 against
  // part 3 then ends the merge, and metal.jpg stays.
  const std::vector<Case> cases = {
      {"alike in another case", List("x", {Entry(1, 0, "WOOD.JPG", 0, 0xFF0000FF), Entry(2, 0, "metal.jpg")}),
       {"wood.jpg", "metal.jpg"}, 0, 0xFF0000FF},
      {"another texture", List("x", {Entry(1, 0, "wood.jpg", 0, 0xFF0000FF), Entry(2, 0, "stone.jpg")}),
       {"wood.jpg", ""}, 0, 0xFF0000FF},
      {"another use colour", List("x", {Entry(1, 0, "wood.jpg", 1, 0xFF0000FF), Entry(2, 0, "metal.jpg")}),
       {"wood.jpg", "metal.jpg"}, MaterialOverrideEntry::kLeaveColour, 0},
      {"another colour", List("x", {Entry(1, 0, "wood.jpg", 0, 0xFF00FF00), Entry(2, 0, "metal.jpg")}),
       {"wood.jpg", "metal.jpg"}, 0, 0},
      // Another model: the merge ends and the first list stands.
      {"another count", List("x", {Entry(1, 0, "stone.jpg")}), {"wood.jpg", "metal.jpg"}, 0,
       0xFF0000FF},
      // The entries before the first other part are merged.
      {"another part", List("x", {Entry(1, 0, "stone.jpg", 1), Entry(3, 0, "glass.jpg")}),
       {"", "metal.jpg"}, MaterialOverrideEntry::kLeaveColour, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene gathers two more benches with each case, but the merge sees just the pair given
    // here. The base must come first, since its path and spelling are the ones expected.
    const MaterialOverrides merged = MergePartMaterials({Add(base), Add(c.other)});
    EXPECT_EQ(merged.Path(), QStringLiteral("bench.mdl"));
    EXPECT_EQ(Textures(merged), c.textures);
    EXPECT_EQ(merged.Entries()[0].useColour, c.useColour0);
    EXPECT_EQ(merged.Entries()[0].colour, c.colour0);
  }
}

TEST_F(PartMaterialsTest, TheDialogShowsEachDistinctTextureOnce) {
  struct Case {
    const char* name;
    std::vector<MaterialOverrideEntry> entries;
    QStringList materials;
    QStringList listed;
  };
  // The first spelling met is the one kept, and the labels number the distinct textures, not the
  // entries: three entries with two textures give Material 1 and Material 2.
  const std::vector<Case> cases = {
      {"case differs", {Entry(1, 0, "data\\wood.jpg"), Entry(2, 0, "DATA\\WOOD.JPG"), Entry(3, 0, "metal.jpg")},
       {"data\\wood.jpg", "metal.jpg"}, {"Material 1", "Material 2"}},
      {"empty textures", {Entry(1, 0, ""), Entry(2, 0, "")}, {""}, {"Material 1"}},
      {"none", {}, {}, {"(No materials found)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CustomMaterialDlg dialog(nullptr, List("bench.mdl", c.entries), &model);
    EXPECT_EQ(dialog.GetTextures(), c.materials);
    QStringList listed;
    for (int i = 0; i < dialog.GetListBox()->count(); ++i) listed << dialog.GetListBox()->item(i)->text();
    EXPECT_EQ(listed, c.listed);
    // Taken from the textures and not from the list box, which has one row even when there are no
    // materials.
    const bool any = !c.materials.isEmpty();
    EXPECT_EQ(dialog.GetCurrent(), any ? 0 : -1);
    EXPECT_EQ(dialog.GetOkButton()->isEnabled(), any);
    EXPECT_EQ(dialog.GetOptionsButton()->IsEnabled(), any);
    EXPECT_EQ(dialog.GetMaterialText(), any ? c.materials[0] : QString());
  }
}

// The OK button is disabled here, so accept() is called directly to show that the dialog itself
// refuses to close. Cancel must still work.
TEST_F(PartMaterialsTest, WithoutMaterialsOkIsNotPossible) {
  CustomMaterialDlg dialog(nullptr, List("bench.mdl", {}), &model);
  dialog.show();
  dialog.SetMaterialText(QStringLiteral("stone.jpg"));
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(PartMaterialsTest, TheNameShowsThePicturesFileOnly) {
  // The second texture is a key for a plain colour, which has no file, so its name is expected to
  // be empty.
  CustomMaterialDlg dialog(nullptr, List("bench.mdl", {Entry(1, 0, "data\\wood\\oak.jpg"), Entry(2, 0, "*0*4278190335")}), &model);
  EXPECT_EQ(dialog.GetNameText()->text(), QStringLiteral("oak.jpg"));
  dialog.SetCurrent(1);
  EXPECT_EQ(dialog.GetNameText()->text(), QString());
  // Picking a row must move the current material just as SetCurrent does; the text set next then
  // goes to the first material.
  dialog.GetListBox()->setCurrentRow(0);
  EXPECT_EQ(dialog.GetCurrent(), 0);
  dialog.SetMaterialText(QStringLiteral("data\\stone\\slate.jpg"));
  EXPECT_EQ(dialog.GetNameText()->text(), QStringLiteral("slate.jpg"));
}

TEST_F(PartMaterialsTest, AClickOnThePreviewEditsTheCurrentMaterialByItsKind) {
  // Holds the answers the pickers give and records what they were asked. Declared before the
  // dialog, it also outlives it.
  FakePickerDialogs dialogs;
  dialogs.colour = 0xFF00FF00u;
  dialogs.item = QStringLiteral("data\\stone\\slate.jpg");
  CustomMaterialDlg dialog(nullptr, List("bench.mdl", {Entry(1, 0, "oak.jpg"), Entry(2, 0, "*0*4278190335")}), &model);
  dialog.show();
  const QPoint centre = dialog.GetPreview()->rect().center();
  // A picture opens the library browser on the materials' folders.
  synthetic::Click(dialog.GetPreview(), centre);
  ASSERT_EQ(dialogs.browseRequests.size(), 1u);
  EXPECT_EQ(dialogs.browseRequests[0].current, QStringLiteral("oak.jpg"));
  EXPECT_TRUE(dialogs.browseRequests[0].folders.contains(QStringLiteral("data\\rock\\")));
  // The new textures run parallel to the distinct ones, so slot 0 is the oak.jpg that was clicked.
  EXPECT_EQ(dialog.GetNewTextures()[0], QStringLiteral("data\\stone\\slate.jpg"));
  // A colour opens the colour dialog.
  dialog.SetCurrent(1);
  synthetic::Click(dialog.GetPreview(), centre);
  // 4278190335 is the last number of the second entry's key: the colour dialog starts from the
  // material's present colour.
  EXPECT_EQ(dialogs.colourRequests, std::vector<uint32_t>({4278190335u}));
  EXPECT_EQ(ParseTextureKey(dialog.GetNewTextures()[1]).colour, 0xFF00FF00u);
  // Still the one request from the first click, so the colour did not open the browser as well.
  EXPECT_EQ(dialogs.browseRequests.size(), 1u);
}

TEST_F(PartMaterialsTest, OkReplacesATextureInEveryEntryThatHadIt) {
  // Three entries make two materials: wood.jpg stands for the first two entries, metal.jpg for the
  // third.
  CustomMaterialDlg dialog(nullptr,
                           List("bench.mdl", {Entry(1, 0, "wood.jpg"), Entry(2, 0, "Wood.JPG"),
                                              Entry(3, 0, "metal.jpg")}),
                           &model);
  dialog.show();
  dialog.SetMaterialText(QStringLiteral("stone.jpg"));
  // Choosing and choosing back (in another case) changes nothing.
  dialog.SetCurrent(1);
  dialog.SetMaterialText(QStringLiteral("oak.jpg"));
  // Equal to metal.jpg but for case, so the entry keeps its original spelling in the result.
  dialog.SetMaterialText(QStringLiteral("METAL.jpg"));
  dialog.accept();
  EXPECT_EQ(Textures(dialog.GetList()), QStringList({"stone.jpg", "stone.jpg", "metal.jpg"}));
}

TEST_F(PartMaterialsTest, CancelLeavesTheListAsItWas) {
  const MaterialOverrides list = List("bench.mdl", {Entry(1, 0, "wood.jpg")});
  CustomMaterialDlg dialog(nullptr, list, &model);
  dialog.show();
  dialog.SetMaterialText(QStringLiteral("stone.jpg"));
  dialog.reject();
  EXPECT_EQ(Textures(dialog.GetList()), QStringList({"wood.jpg"}));
}

// Follows a choice from the merge through the dialog and the command to each object, then back and
// forth through the history.
TEST_F(PartMaterialsTest, TheCommandSetsSharedChoicesAndUndoRestoresEveryList) {
  Bench* first = Add(List("bench.mdl", {Entry(1, 0, "wood.jpg"), Entry(2, 0, "red.jpg")}));
  Bench* second = Add(List("bench.mdl", {Entry(1, 0, "wood.jpg"), Entry(2, 0, "blue.jpg")}));
  Bench* other = Add(List("chair.mdl", {Entry(1, 0, "wood.jpg")}));
  const std::vector<Object*> selection = {first, second, other};
  // The third list has one entry against two, so it adds nothing to the merge; the first two share
  // wood.jpg and differ in part 2.
  CustomMaterialDlg dialog(nullptr, MergePartMaterials(selection), &model);
  dialog.show();
  // Material 2 stands for the part whose textures differ: left alone,
  // each keeps its own; Material 1 is replaced on both.
  ASSERT_EQ(dialog.GetTextures(), QStringList({"wood.jpg", ""}));
  dialog.SetMaterialText(QStringLiteral("oak.jpg"));
  dialog.accept();
  // The list passed on is oak.jpg and an empty texture. Applied to the first bench it replaces
  // wood.jpg and leaves red.jpg.
  ExecuteCmd(std::make_unique<EditMaterialsCmd>(selection, dialog.GetList()));
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(Textures(first->materials), QStringList({"oak.jpg", "red.jpg"}));
  EXPECT_EQ(Textures(second->materials), QStringList({"oak.jpg", "blue.jpg"}));
  // Another model keeps its materials.
  EXPECT_EQ(Textures(other->materials), QStringList({"wood.jpg"}));
  // The merged list no longer holds red.jpg or blue.jpg, so undo needs each object's own earlier
  // list.
  history.Undo();
  EXPECT_EQ(Textures(first->materials), QStringList({"wood.jpg", "red.jpg"}));
  EXPECT_EQ(Textures(second->materials), QStringList({"wood.jpg", "blue.jpg"}));
  history.Redo();
  EXPECT_EQ(Textures(second->materials), QStringList({"oak.jpg", "blue.jpg"}));
}

TEST_F(PartMaterialsTest, ThePanelsPressOpensNothingWithoutAModel) {
  Bench* bench = Add(List("bench.mdl", {Entry(1, 0, "wood.jpg")}));
  // Cleared after Add, which sets the fixture's model on every bench.
  bench->model = nullptr;
  EXPECT_FALSE(CustomMaterialDlg::EditSelection(nullptr, {bench}));
  EXPECT_FALSE(CustomMaterialDlg::EditSelection(nullptr, {}));
  EXPECT_EQ(history.Count(), 0);
}

}  // namespace
