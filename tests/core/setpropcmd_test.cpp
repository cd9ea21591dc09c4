// The property-edit command over real boxes in a real scene: each object
// back to its own value on undo (with the byte blocks it added beside the
// value), the new value to all on redo, a dragged edit applied many times
// that becomes one history step, objects gone before an undo, and the
// sub-object mode that Do and Undo run in.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/boxobj.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "core/setpropcmd.h"
#include "support/scenecmdfixture.h"

namespace {

// A box that notes the scene's sub-object mode at every property write.
class ProbeBox : public BoxObj {
 public:
  // Shares the plain box's class id, so table.CreateControl(kClassBoxObj) yields a ProbeBox once
  // boxCreator is registered. The static_cast in Boxes depends on this.
  static constexpr int kClassId = kClassBoxObj;
  ProbeBox(int id, uint32_t serial) : BoxObj(id, serial) {}
  // Notes the state first and then forwards to the real setter, so the box behaves like any other.
  // The null check matters because Boxes writes the starting value before the box has joined the
  // scene; such a write is noted as false.
  void SetProp(int propertyId, const QString& text, const BlobList* blocks = nullptr) override {
    modes.push_back(GetScene() && GetScene()->IsSubObjectMode());
    withBlocks.push_back(blocks != nullptr);
    BoxObj::SetProp(propertyId, text, blocks);
  }
  // One entry per SetProp call, in call order and in step with withBlocks, so a test can compare
  // the whole list against do, undo, redo.
  std::vector<bool> modes;
  std::vector<bool> withBlocks;  // whether each write came with a block list
};

class SetPropCmdTest : public SceneCommandTest {
 protected:
  // Runs in the constructor body, when the member boxCreator is already built, so its address can
  // be handed over.
  SetPropCmdTest() { StartScene({&boxCreator}); }

  // Selected boxes in the scene, one per value of the property.
  std::vector<ProbeBox*> Boxes(int propertyId, const std::vector<const char*>& values) {
    std::vector<ProbeBox*> boxes;
    for (const char* value : values) {
      auto* box = static_cast<ProbeBox*>(table.CreateControl(kClassBoxObj));
      box->SetProp(propertyId, QString::fromUtf8(value));
      scene->AddObject(*box, true);
      box->Select(true);
      // Setting the starting value went through SetProp as well. Emptying both logs leaves only
      // the writes that the command under test makes.
      box->modes.clear();
      box->withBlocks.clear();
      boxes.push_back(box);
    }
    return boxes;
  }
  // Returns a vector of its own, so a caller can deselect the objects while walking the result.
  std::vector<Object*> Selection() {
    std::vector<Object*> selection;
    scene->CollectSelected(selection, false);
    return selection;
  }
  // Reads back through GetProp, so numbers come out in the property's own text form: a width set
  // as "5" reads "5.000000".
  static std::vector<QString> Values(const std::vector<ProbeBox*>& boxes, int propertyId) {
    std::vector<QString> out;
    for (const ProbeBox* box : boxes) {
      QString value;
      box->GetProp(propertyId, value);
      out.push_back(value);
    }
    return out;
  }
  static std::vector<QString> Texts(const std::vector<const char*>& texts) {
    std::vector<QString> out;
    for (const char* text : texts) out.push_back(QString::fromUtf8(text));
    return out;
  }

  ClassCreator<ProbeBox> boxCreator;
};

TEST_F(SetPropCmdTest, UndoGivesEachObjectItsOwnValueAndRedoTheNewOne) {
  struct Case {
    const char* name;
    int propertyId;
    std::vector<const char*> before;  // set on the three boxes
    const char* value;
    std::vector<const char*> beforeRead;  // as the boxes report them
    const char* afterRead;
  };
  // Three different starting values per case show that undo keeps one value per object and not one
  // for the whole selection. The empty texture in the middle must come back as empty and must not
  // be taken for a value that was never stored.
  const std::vector<Case> cases = {
      {"width", BoxObj::kPropWidth, {"1", "2", "3"}, "5",
       {"1.000000", "2.000000", "3.000000"}, "5.000000"},
      {"texture", GeomObj::kPropMaterial, {"a.jpg", "", "data\\b.jpg"}, "data\\c.jpg",
       {"a.jpg", "", "data\\b.jpg"}, "data\\c.jpg"},
      {"elevation", GeomObj::kPropElevation, {"-4.5", "0", "12"}, "7",
       {"-4.500000", "0.000000", "12.000000"}, "7.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's command, so that Undo and Redo below can only reach the command of
    // this case.
    history.Clear();
    const std::vector<ProbeBox*> boxes = Boxes(c.propertyId, c.before);
    const std::vector<QString> after(boxes.size(), QString::fromUtf8(c.afterRead));
    auto cmd = std::make_unique<SetPropCmd>(Selection(), c.propertyId, kPropertyChangeNameId);
    EXPECT_EQ(cmd->GetName(), QStringLiteral("Property Change"));
    cmd->SetValue(QString::fromUtf8(c.value));
    // The modified flag is cleared before each step, here and twice below, so that each check
    // proves that this very step set it again.
    scene->ClearModified();
    history.Execute(std::move(cmd));
    EXPECT_EQ(Values(boxes, c.propertyId), after);
    EXPECT_TRUE(scene->IsModified());

    scene->ClearModified();
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Values(boxes, c.propertyId), Texts(c.beforeRead));
    EXPECT_TRUE(scene->IsModified());

    scene->ClearModified();
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Values(boxes, c.propertyId), after);
    EXPECT_TRUE(scene->IsModified());
    // The boxes stay in the scene after their case. Deselecting them keeps them out of the next
    // case's Selection(), which must hold just its own three boxes.
    for (ProbeBox* box : boxes) box->Select(false);
  }
}

TEST_F(SetPropCmdTest, UndoHandsBackTheBlocksAnObjectAddedAndNoListOtherwise) {
  // A texture choice brings the new picture's own size (36 inches without
  // pictures); its undo takes the size the user had set back from the
  // blocks. A size value adds no blocks.
  constexpr int kSize = GeomObj::kPropMaterial + ObjectMaterial::kSize;
  struct Case {
    const char* name;
    int propertyId;
    const char* before;
    const char* value;
    bool undoWithBlocks;
    float sizeAfterDo;
    float sizeAfterUndo;
  };
  // Traced for the texture row: the box has size 100, choosing c.jpg makes it 36, and undo must
  // give 100 again, which the old texture name alone could not do. In the width row the size stays
  // 100 throughout and no blocks are expected.
  const std::vector<Case> cases = {
      {"texture", GeomObj::kPropMaterial, "data\\a.jpg", "data\\c.jpg", true, 36, 100},
      {"texture size", kSize, "100", "50", false, 50, 100},
      {"width", BoxObj::kPropWidth, "4", "9", false, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    for (Object* object : Selection()) object->Select(false);
    ProbeBox* box = Boxes(c.propertyId, {c.before}).front();
    // Has to come after Boxes, which has just written the texture in the texture case: that write
    // brings its own size and would replace a 100 set earlier. When the size is itself the edited
    // property, Boxes has already set it.
    if (c.propertyId != kSize) box->SetProp(kSize, QStringLiteral("100"));
    // Cleared a second time because the size write above went through SetProp after Boxes had
    // emptied the log.
    box->withBlocks.clear();
    auto cmd = std::make_unique<SetPropCmd>(Selection(), c.propertyId);
    cmd->SetValue(QString::fromUtf8(c.value));
    history.Execute(std::move(cmd));
    EXPECT_FLOAT_EQ(box->GetMaterial().GetSize(), c.sizeAfterDo);

    ASSERT_TRUE(history.Undo());
    QString restored;
    box->GetProp(c.propertyId, restored);
    // Compares only the beginning, since a size given as "100" reads back with decimals, while a
    // texture name reads back as it was.
    EXPECT_TRUE(restored.startsWith(QString::fromUtf8(c.before))) << restored.toStdString();
    EXPECT_FLOAT_EQ(box->GetMaterial().GetSize(), c.sizeAfterUndo);

    ASSERT_TRUE(history.Redo());
    EXPECT_FLOAT_EQ(box->GetMaterial().GetSize(), c.sizeAfterDo);
    // Do, undo, redo: only the undo carries blocks, and only when the
    // object added some.
    EXPECT_EQ(box->withBlocks, (std::vector<bool>{false, c.undoWithBlocks, false}));
  }
}

TEST_F(SetPropCmdTest, DraggedValuesBecomeOneStepThatUndoesToBeforeTheDrag) {
  const std::vector<ProbeBox*> boxes = Boxes(BoxObj::kPropHeight, {"10", "20"});
  auto cmd = std::make_unique<SetPropCmd>(Selection(), BoxObj::kPropHeight);
  // Each pass stands for one mouse move: the same command gets a new value and runs again without
  // the history knowing. The later runs find 11 and then 14 in the boxes, and those must not
  // replace 10 and 20 as the values to undo to.
  for (const char* step : {"11", "14", "30"}) {
    cmd->SetValue(QString::fromUtf8(step));
    cmd->Do();
    EXPECT_EQ(boxes[0]->GetSize().y, boxes[1]->GetSize().y);
  }
  EXPECT_EQ(history.Count(), 0);
  cmd->SetValue(QStringLiteral("33"));
  // Execute runs Do a fourth time, now with 33, and only this call records the command. One undo
  // therefore covers the whole drag.
  history.Execute(std::move(cmd));
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(Values(boxes, BoxObj::kPropHeight), Texts({"33.000000", "33.000000"}));

  ASSERT_TRUE(history.Undo());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(Values(boxes, BoxObj::kPropHeight), Texts({"10.000000", "20.000000"}));
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Values(boxes, BoxObj::kPropHeight), Texts({"33.000000", "33.000000"}));
}

TEST_F(SetPropCmdTest, ObjectsGoneBeforeAStepAreSkipped) {
  const std::vector<ProbeBox*> boxes = Boxes(BoxObj::kPropWidth, {"4", "8", "12"});
  auto cmd = std::make_unique<SetPropCmd>(Selection(), BoxObj::kPropWidth);
  cmd->SetValue(QStringLiteral("2"));
  history.Execute(std::move(cmd));
  scene->DeleteObject(*boxes[1], true);
  // Carries the deletion through before the undo, so the command meets an object that is gone.
  // boxes[1] must not be used from here on.
  table.ProcessControlDeletions();

  ASSERT_TRUE(history.Undo());
  // 4 and 12 also show that the stored values stay paired with their objects: had the list closed
  // up over the gap, the third box would have received 8.
  EXPECT_EQ(Values({boxes[0], boxes[2]}, BoxObj::kPropWidth),
            Texts({"4.000000", "12.000000"}));
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Values({boxes[0], boxes[2]}, BoxObj::kPropWidth), Texts({"2.000000", "2.000000"}));
}

TEST_F(SetPropCmdTest, StepsRunInTheSubObjectModeOfTheEdit) {
  struct Case {
    const char* name;
    bool modeAtEdit;
    bool modeLater;         // the scene's mode when undone and redone
    bool subSelectedLater;  // sub-objects selected then
  };
  const std::vector<Case> cases = {
      {"made in sub-object mode, undone outside it", true, false, false},
      {"made outside, undone in sub-object mode", false, true, false},
      {"made outside, undone with sub-objects selected", false, true, true},
      {"same mode", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    for (Object* object : Selection()) object->Select(false);
    const std::vector<ProbeBox*> boxes = Boxes(BoxObj::kPropLength, {"3", "6"});
    // Must be set before the command is built, because the constructor takes the mode from the
    // scene, as the GetSubObjectMode check shows.
    scene->Flags().SetSubObjectMode(c.modeAtEdit);
    auto cmd = std::make_unique<SetPropCmd>(Selection(), BoxObj::kPropLength);
    EXPECT_EQ(cmd->GetSubObjectMode(), c.modeAtEdit);
    cmd->SetValue(QStringLiteral("9"));
    history.Execute(std::move(cmd));

    scene->Flags().SetSubObjectMode(c.modeLater);
    scene->Flags().SetSubObjectSelected(c.subSelectedLater);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Values(boxes, BoxObj::kPropLength), Texts({"3.000000", "6.000000"}));
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Values(boxes, BoxObj::kPropLength), Texts({"9.000000", "9.000000"}));

    for (const ProbeBox* box : boxes) {
      // Three writes are expected: do, undo and redo. In the first case all three read true,
      // although the scene is outside sub-object mode when the last two run.
      EXPECT_EQ(box->modes, std::vector<bool>(3, c.modeAtEdit));
    }
    // The switch to the edit's mode lasts only for the step. Afterwards both flags must be as the
    // user had them, including the sub-object selected flag, which a mode change could easily
    // disturb.
    EXPECT_EQ(scene->IsSubObjectMode(), c.modeLater);
    EXPECT_EQ(scene->Flags().IsSubObjectSelected(), c.subSelectedLater);
  }
}

}  // namespace
