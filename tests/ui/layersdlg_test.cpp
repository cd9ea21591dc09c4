// The layers dialog: which buttons a layer count allows, the names of new
// layers, the renaming rules, deleting layers with and without objects, the
// hide and lock clicks, the Disable option, OK as one undo step and Cancel
// that asks only after an edit and leaves the design alone.

#include "app/layersdlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "core/layers.h"
#include "platform/messagebox.h"
#include "support/qtprint.h"
#include "support/scenecmdfixture.h"
#include "syntheticinput.h"
#include "ui/editctrl.h"
#include "ui/checkbox.h"
#include "ui/showhidelist.h"

namespace {

// Runs EditLayersDlg against the scene of SceneCommandTest and compares three views of the layers:
// the dialog's own copy, its list rows and the scene. Edits stay in the dialog's copy until a test
// calls accept() and then Commit(), which writes them to the scene as a history step. Message
// boxes go to the handler installed here, which records the text in boxes and returns answer, so
// answer has to be set before the call that may ask. Texts pile up in boxes until a test clears
// them.
class EditLayersDlgTest : public SceneCommandTest {
 protected:
  EditLayersDlgTest() {
    StartScene({&creator});
    // The handler captures this fixture, so it may stay installed only as long as the fixture
    // lives. The returned previous handler is kept for TearDown.
    previousBoxes_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return answer;
    });
  }
  void TearDown() override {
    // The earlier handler goes back first, so that nothing run by the base class's TearDown calls
    // into this fixture.
    platform::SetMessageBoxHandler(previousBoxes_);
    SceneCommandTest::TearDown();
  }

  // The design's layers are exactly these names, the first one current.
  void SetLayers(const QStringList& names) {
    // This is a reference to the scene's own list, so the layers change directly and leave no step
    // in the history. Tests can therefore count history steps from zero after this call.
    LayerList& layers = scene->GetLayers();
    // Emptying the list first makes each layer's index equal to its position in names.
    layers.Resize(0);
    for (const QString& name : names) layers.AddLayer(name);
    layers.SetCurrentLayer(0);
  }
  // Returns a box object already on the given layer and in the scene. The cast relies on creator
  // being registered for kClassBoxObj. Like SetLayers, this adds no history step: the deletion
  // test adds three objects and still counts one step after Commit.
  Object* AddBed(int layer) {
    auto* bed = static_cast<Object*>(table.CreateControl(kClassBoxObj));
    bed->SetLayer(layer);
    scene->AddObject(*bed, true);
    return bed;
  }
  // Takes any LayerList, so the dialog's copy and the scene's list are compared in the same form.
  QStringList Names(const LayerList& layers) const {
    QStringList out;
    for (int i = 0; i < layers.Count(); ++i) out << layers.At(i).name;
    return out;
  }
  // Reads the texts from the list widget instead of the layers, so a row that was not refreshed
  // after an edit shows up as a difference from Names.
  QStringList ListTexts(const EditLayersDlg& dialog) const {
    QStringList out;
    for (int i = 0; i < dialog.GetList()->RowCount(); ++i) out << dialog.GetList()->GetRowText(i);
    return out;
  }

  // Members are initialised before the constructor's body runs, so StartScene receives a finished
  // creator.
  ClassIdCreator<AnyObj> creator{kClassBoxObj};
  std::vector<QString> boxes;
  // Unless a test says otherwise, questions are answered with No.
  int answer = platform::kIdNo;

 private:
  platform::MessageBoxHandler previousBoxes_;
};

TEST_F(EditLayersDlgTest, TheLayerCountDecidesWhichButtonsWork) {
  struct Case {
    int layers;
    bool add;
    bool del;
  };
  // The cases sit on both sides of each limit: with 1 layer Delete is off, with 2 it works; with
  // 98 one more can be added, with 99 Add is off.
  const Case cases[] = {{1, true, false}, {2, true, true}, {98, true, true}, {99, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers);
    QStringList names;
    for (int i = 1; i <= c.layers; ++i) names << QStringLiteral("L%1").arg(i);
    SetLayers(names);
    EditLayersDlg dialog(nullptr, *scene);
    dialog.show();
    EXPECT_EQ(dialog.GetAddButton()->isEnabled(), c.add);
    EXPECT_EQ(dialog.GetDeleteButton()->isEnabled(), c.del);
  }
}

TEST_F(EditLayersDlgTest, AddedLayersTakeTheFirstFreeNumberFromTheCountOn) {
  struct Case {
    QStringList names;
    QString added;
  };
  // The search starts at the count plus one, not at the lowest unused number. Three layers start
  // at 4, which is taken, so 5 is used; "Beds" and "Paths" start at 3 although 1 and 2 are free.
  const Case cases[] = {
      {{"Layer 1"}, "Layer 2"},
      {{"Layer 1", "Layer 2", "Layer 4"}, "Layer 5"},  // 4 is taken
      {{"Beds", "layer 3"}, "Layer 4"},                // taken in any case
      {{"Beds", "Paths"}, "Layer 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.join(',').toStdString());
    SetLayers(c.names);
    EditLayersDlg dialog(nullptr, *scene);
    dialog.show();
    dialog.GetAddButton()->click();
    QStringList expected = c.names;
    expected << c.added;
    EXPECT_EQ(Names(dialog.GetLayers()), expected);
    EXPECT_EQ(ListTexts(dialog), expected);
    // The new layer is current and selected, and nothing of the design
    // changed yet.
    EXPECT_EQ(dialog.GetCurrentLayer(), c.names.size());
    // The old rows run from 0 to size - 1, so the old size is the index of the added row.
    EXPECT_EQ(dialog.GetList()->GetSelectedRow(), c.names.size());
    // A layer added in the dialog has id 0 at this point, before any Commit.
    EXPECT_EQ(dialog.GetLayers().At(c.names.size()).id, 0);
    EXPECT_EQ(Names(scene->GetLayers()), c.names);
  }
}

TEST_F(EditLayersDlgTest, RenamingKeepsNamesDistinctWithoutRegardToCase) {
  struct Case {
    const char* typed;
    QStringList names;  // after the rename of the second layer
    bool warned;
  };
  // A refused name leaves the old one in place. "beds" clashes with row 2 and "LAYER 1" with row
  // 0, so both warn. "layer 2" matches the row's own name, so not even its case changes, and an
  // empty name is dropped without a box.
  const Case cases[] = {
      {"Paths", {"Layer 1", "Paths", "Beds"}, false},
      {"  Lawn  ", {"Layer 1", "Lawn", "Beds"}, false},  // trimmed
      {"beds", {"Layer 1", "Layer 2", "Beds"}, true},    // another layer's name
      {"LAYER 1", {"Layer 1", "Layer 2", "Beds"}, true},
      {"layer 2", {"Layer 1", "Layer 2", "Beds"}, false},  // its own name: nothing
      {"", {"Layer 1", "Layer 2", "Beds"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetLayers({"Layer 1", "Layer 2", "Beds"});
    boxes.clear();
    EditLayersDlg dialog(nullptr, *scene);
    dialog.show();
    // OnRename applies to the current layer, so row 1 has to be selected first. Column 0 is the
    // name, 1 the hide mark and 2 the lock mark.
    dialog.OnCell(1, 0);
    dialog.OnRename(QString::fromLatin1(c.typed));
    EXPECT_EQ(Names(dialog.GetLayers()), c.names);
    EXPECT_EQ(ListTexts(dialog), c.names);
    // An ASSERT, because boxes[0] is read next and must exist.
    ASSERT_EQ(boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) EXPECT_TRUE(boxes[0].contains("already exists")) << boxes[0].toStdString();
  }
}

TEST_F(EditLayersDlgTest, DeletingALayerWithObjectsAsksAndOkDeletesThem) {
  SetLayers({"Layer 1", "Beds", "Paths"});
  Object* keep = AddBed(0);
  const std::vector<Object*> beds = {AddBed(1), AddBed(1)};
  // Counts the beds by their pointers, so the check after Undo asks for these same two objects and
  // would not accept copies.
  auto bedsInScene = [&] {
    return std::count_if(beds.begin(), beds.end(), [&](Object* bed) { return InScene(bed); });
  };
  {
    // First round: No must leave the working copy as it was. The block ends this dialog before the
    // second one opens on the same scene.
    answer = platform::kIdNo;
    EditLayersDlg dialog(nullptr, *scene);
    dialog.show();
    dialog.OnCell(1, 0);
    EXPECT_EQ(dialog.GetInfo()->text(), QStringLiteral("The selected layer contains 2 objects"));
    dialog.DeleteLayer();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], QStringLiteral("Beds contains 2 object(s). Deleting the layer will "
                                       "delete those objects. Do you want to continue?"));
    EXPECT_EQ(Names(dialog.GetLayers()), QStringList({"Layer 1", "Beds", "Paths"}));
  }
  // Without this the box of the first round would be counted again below.
  boxes.clear();
  answer = platform::kIdYes;
  EditLayersDlg dialog(nullptr, *scene);
  dialog.show();
  dialog.OnCell(1, 0);
  dialog.DeleteLayer();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Names(dialog.GetLayers()), QStringList({"Layer 1", "Paths"}));
  // The row below takes the place of the deleted one.
  EXPECT_EQ(dialog.GetCurrentLayer(), 1);
  EXPECT_EQ(dialog.GetList()->GetSelectedRow(), 1);
  // The design keeps its objects until OK.
  EXPECT_EQ(bedsInScene(), 2);
  dialog.accept();
  dialog.Commit();
  // The removed layer and its two objects share one step, so the single Undo below brings back
  // both.
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(Names(scene->GetLayers()), QStringList({"Layer 1", "Paths"}));
  EXPECT_TRUE(InScene(keep));
  EXPECT_EQ(bedsInScene(), 0);
  history.Undo();
  EXPECT_EQ(Names(scene->GetLayers()), QStringList({"Layer 1", "Beds", "Paths"}));
  EXPECT_EQ(bedsInScene(), 2);
}

TEST_F(EditLayersDlgTest, EmptyOrAddedLayersAreDeletedWithoutAQuestion) {
  SetLayers({"Layer 1", "Beds"});
  AddBed(1);
  EditLayersDlg dialog(nullptr, *scene);
  dialog.show();
  // A new dialog starts on the scene's current layer, which SetLayers made index 0.
  dialog.DeleteLayer();  // Layer 1 holds nothing
  EXPECT_EQ(Names(dialog.GetLayers()), QStringList({"Beds"}));
  dialog.AddLayer();
  // The added layer takes index 1, where the design's objects lie: they
  // belong to Beds all the same.
  ASSERT_EQ(dialog.GetCurrentLayer(), 1);
  // Beds now has index 0 in the dialog, but its object still carries index 1 in the scene.
  // Counting objects by the dialog's index would find that object under the added layer and ask
  // for no reason.
  dialog.DeleteLayer();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Names(dialog.GetLayers()), QStringList({"Beds"}));
  // The last layer cannot go.
  dialog.DeleteLayer();
  EXPECT_EQ(dialog.GetLayers().Count(), 1);
  EXPECT_FALSE(dialog.GetDeleteButton()->isEnabled());
}

TEST_F(EditLayersDlgTest, TheListsClicksAndRenamesReachTheLayers) {
  using namespace synthetic;
  SetLayers({"Layer 1", "Beds"});
  EditLayersDlg dialog(nullptr, *scene);
  dialog.show();
  ShowHideListCtrl* list = dialog.GetList();
  // CellRect is used as a position in the viewport, which is the widget that receives the clicks.
  auto cell = [&](int row, int column) { return list->CellRect(row, column).center(); };
  // A Hide click on another row selects that layer and hides it.
  Click(list->viewport(), cell(1, 1));
  EXPECT_EQ(dialog.GetCurrentLayer(), 1);
  EXPECT_TRUE(dialog.GetLayers().At(1).hidden);
  EXPECT_FALSE(dialog.GetLayers().At(0).hidden);
  // The selected row's name renames it in place.
  Click(list->viewport(), cell(1, 0));
  // The edit opens because the hide click had already made row 1 the selected one.
  InPlaceEdit* edit = list->GetRenameEdit();
  ASSERT_NE(edit, nullptr);
  // With everything selected, the typed text replaces "Beds" instead of being added to it.
  edit->selectAll();
  Type(edit, QStringLiteral("Lawn"));
  Key(edit, Qt::Key_Return);
  EXPECT_EQ(Names(dialog.GetLayers()), QStringList({"Layer 1", "Lawn"}));
  EXPECT_EQ(list->GetRowText(1), QStringLiteral("Lawn"));
  // Pending deletions run here, while the dialog and its list still exist.
  RunDeferredDeletes();
}

TEST_F(EditLayersDlgTest, ClicksAndAllButtonsSetTheFlagsOfTheWorkingCopyOnly) {
  SetLayers({"Layer 1", "Beds", "Paths"});
  EditLayersDlg dialog(nullptr, *scene);
  dialog.show();
  // Returns a (hidden, locked) pair for each layer and, on the way, checks that the list row shows
  // the same flags. The upper 16 bits of a row's flags hold its index, so row 2 gives 2 after the
  // shift whatever its marks are.
  auto flags = [&] {
    std::vector<std::pair<bool, bool>> out;
    for (int i = 0; i < dialog.GetLayers().Count(); ++i) {
      out.emplace_back(dialog.GetLayers().At(i).hidden, dialog.GetLayers().At(i).locked);
      const uint32_t row = dialog.GetList()->GetRowFlags(i);
      EXPECT_EQ((row & ShowHideListCtrl::kHideOn) != 0, dialog.GetLayers().At(i).hidden);
      EXPECT_EQ((row & ShowHideListCtrl::kLockOn) != 0, dialog.GetLayers().At(i).locked);
      EXPECT_EQ(row >> 16, static_cast<uint32_t>(i));
    }
    return out;
  };
  using F = std::vector<std::pair<bool, bool>>;
  // Hides row 2; the next call locks row 1. Each click must change one flag of one row.
  dialog.OnCell(2, 1);
  EXPECT_EQ(flags(), F({{false, false}, {false, false}, {true, false}}));
  dialog.OnCell(1, 2);
  EXPECT_EQ(flags(), F({{false, false}, {false, true}, {true, false}}));
  // HideAll touches only the hidden flag: row 1 keeps its lock and becomes {true, true}.
  dialog.HideAll();
  EXPECT_EQ(flags(), F({{true, false}, {true, true}, {true, false}}));
  dialog.LockAll();
  // Showing after locking proves the reverse as well: the hidden flags are cleared and the locks
  // stay.
  dialog.ShowAll();
  EXPECT_EQ(flags(), F({{false, true}, {false, true}, {false, true}}));
  dialog.UnlockAll();
  EXPECT_EQ(flags(), F({{false, false}, {false, false}, {false, false}}));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(scene->GetLayers().At(i).hidden || scene->GetLayers().At(i).locked);
}

TEST_F(EditLayersDlgTest, OkIsOneUndoStepAndNoStepWithoutChanges) {
  SetLayers({"Layer 1", "Beds"});
  {
    EditLayersDlg dialog(nullptr, *scene);
    dialog.show();
    dialog.accept();
    dialog.Commit();
    // Commit after an OK without edits must not leave an empty undo step.
    EXPECT_EQ(history.Count(), 0);
  }
  EditLayersDlg dialog(nullptr, *scene);
  dialog.show();
  dialog.OnCell(1, 0);
  dialog.OnRename(QStringLiteral("Lawn"));
  dialog.OnCell(1, 1);
  dialog.AddLayer();
  // Four calls come before OK: a selection, a rename, a hide and an added layer. They must reach
  // the history together as one step.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  dialog.Commit();
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(Names(scene->GetLayers()), QStringList({"Layer 1", "Lawn", "Layer 3"}));
  EXPECT_TRUE(scene->GetLayers().At(1).hidden);
  // The added layer was current in the dialog, so index 2 becomes the scene's current layer. Undo
  // has to restore this index too, since layer 2 is gone afterwards.
  EXPECT_EQ(scene->GetCurrentLayer(), 2);
  history.Undo();
  EXPECT_EQ(Names(scene->GetLayers()), QStringList({"Layer 1", "Beds"}));
  EXPECT_FALSE(scene->GetLayers().At(1).hidden);
  EXPECT_EQ(scene->GetCurrentLayer(), 0);
}

TEST_F(EditLayersDlgTest, CancelAsksOnlyAfterAnEditAndNoKeepsTheDialogOpen) {
  SetLayers({"Layer 1", "Beds"});
  {
    EditLayersDlg dialog(nullptr, *scene);
    dialog.show();
    // Nothing was edited, so the dialog closes at once and no question is recorded.
    dialog.reject();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(dialog.isVisible());
  }
  EditLayersDlg dialog(nullptr, *scene);
  dialog.show();
  // Two kinds of edit are made, the option and a layer flag, so that the checks at the end can
  // show both were dropped.
  dialog.GetDisableBox()->click();
  dialog.OnCell(1, 1);
  answer = platform::kIdNo;
  dialog.reject();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], QStringLiteral("Are you sure you want to cancel your changes?"));
  EXPECT_TRUE(dialog.isVisible());
  // The answer is read when the box is asked, so changing it here lets the second reject() close
  // the same dialog.
  answer = platform::kIdYes;
  dialog.reject();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(scene->GetLayers().At(1).hidden);
  EXPECT_FALSE(scene->DisableInactiveLayers());
  // The dialog is never committed on this path, so the history has to stay empty.
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(EditLayersDlgTest, TheDisableOptionIsSetAtOkOutsideTheHistory) {
  SetLayers({"Layer 1", "Beds"});
  // Both starting values are tried, so the click is tested switching the option on and off.
  for (bool start : {false, true}) {
    SCOPED_TRACE(start);
    scene->Flags().SetDisableInactiveLayers(start);
    EditLayersDlg dialog(nullptr, *scene);
    dialog.show();
    EXPECT_EQ(dialog.GetDisableBox()->GetState() == Checkbox::kChecked, start);
    dialog.GetDisableBox()->click();
    dialog.accept();
    dialog.Commit();
    EXPECT_EQ(scene->DisableInactiveLayers(), !start);
    // The history is shared by both rounds and must still be empty after the second.
    EXPECT_EQ(history.Count(), 0);
  }
}

TEST_F(EditLayersDlgTest, TheInformationTextCountsTheCurrentRowsObjects) {
  SetLayers({"Layer 1", "Beds", "Paths"});
  AddBed(1);
  AddBed(2);
  AddBed(2);
  Object* system = AddBed(2);
  // Layer 2 now holds three objects, but the text expects 2: one flagged kObjectSystem is not
  // counted.
  system->SetFlags(kObjectSystem, true);
  EditLayersDlg dialog(nullptr, *scene);
  dialog.show();
  const std::pair<int, const char*> cases[] = {
      {0, "The selected layer contains 0 objects"},
      {1, "The selected layer contains 1 object"},
      {2, "The selected layer contains 2 objects"},
  };
  // Selecting a row is enough to refresh the text. The three rows cover zero, the singular
  // "object" for one, and the plural.
  for (const auto& [row, text] : cases) {
    dialog.OnCell(row, 0);
    EXPECT_EQ(dialog.GetInfo()->text(), QString::fromLatin1(text));
  }
}

}  // namespace
