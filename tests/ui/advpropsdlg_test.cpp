// The advanced object properties dialog: the switches and enables a
// selection opens with, what OK makes of each switch on objects with and
// without the capabilities, the clicks that keep an object in at least one
// view, and the command's Do and Undo (deselecting what the view no longer
// draws, skipping objects that are gone).

#include "app/advpropsdlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/object.h"
#include "support/scenecmdfixture.h"
#include "ui/checkbox.h"

namespace {

constexpr uint32_t kAllCaps = kObjectCanListMaterials | kObjectCanDrawPerspective |
                              kObjectCanCastShadows | kObjectCanReceiveShadows;
constexpr int kOn = Checkbox::kChecked;
constexpr int kOff = Checkbox::kUnchecked;
constexpr int kMixed = Checkbox::kIndeterminate;
using S = AdvSwitches;

// Each test puts objects with chosen capabilities and flags into the fixture's scene and then
// builds the dialog without a parent. The dialog takes its objects from the selection, so objects
// have to be added and selected before it is constructed.
class AdvObjectPropsTest : public SceneCommandTest {
 protected:
  AdvObjectPropsTest() { StartScene({&thingCreator, &groupCreator}); }

  // A selected object with exactly these capabilities and advanced flags.
  Object* Add(uint32_t caps, uint32_t adv = kAdvInitialFlags, bool selected = true,
              int classId = kClassBoxObj) {
    // The cast relies on the two creators handed to StartScene, which cover the box and group
    // class ids used here.
    auto* object = static_cast<Object*>(table.CreateControl(classId));
    // Clears the capabilities the new object may have started with, including fixed views, so that
    // the next line leaves exactly the bits in caps.
    object->SetFlags(kAllCaps | kObjectFixedViews, false);
    object->SetFlags(caps, true);
    object->SetAdvFlags(adv);
    scene->AddObject(*object, true);
    if (selected) object->Select(true);
    return object;
  }
  // Reads the boxes by switch index, so the result lines up with the order material list,
  // top-down, perspective, cast, receive used in the tables.
  std::vector<int> Values(const AdvObjectProps& dialog) const {
    std::vector<int> out;
    for (int i = 0; i < S::kCount; ++i) out.push_back(dialog.GetBox(i)->GetState());
    return out;
  }
  std::vector<bool> Enables(const AdvObjectProps& dialog) const {
    std::vector<bool> out;
    for (int i = 0; i < S::kCount; ++i) out.push_back(dialog.GetBox(i)->isEnabled());
    return out;
  }

  ClassIdCreator<AnyObj> thingCreator{kClassBoxObj};
  ClassIdCreator<AnyObj> groupCreator{kClassGroup};
};

// Order of the switches: material list, top-down, perspective, cast, receive.
TEST_F(AdvObjectPropsTest, TheSelectionDecidesValuesAndEnables) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> objects;  // capabilities, advanced flags
    std::vector<int> values;
    std::vector<bool> enables;
  };
  const uint32_t plain = kAdvInitialFlags;
  // Each box shows the common value of the selection, or mixed when the objects differ. In "plan
  // and 3-D object" both have the same flags, but the plan object counts as off for four switches,
  // giving off plus on, so mixed. In "fixed views" the first object has no flags at all, yet both
  // view switches read on, and it disables them for the whole selection.
  const std::vector<Case> cases = {
      {"defaults", {{kAllCaps, plain}}, {kOn, kOn, kOn, kOn, kOn}, {true, true, true, true, true}},
      {"one differs in cast shadows",
       {{kAllCaps, plain}, {kAllCaps, plain & ~kAdvCastShadows}},
       {kOn, kOn, kOn, kMixed, kOn},
       {true, true, true, true, true}},
      // Switches an object cannot have show off for it.
      {"plan object", {{0, plain}}, {kOff, kOn, kOff, kOff, kOff}, {false, true, false, false, false}},
      {"plan and 3-D object",
       {{0, plain}, {kAllCaps, plain}},
       {kMixed, kOn, kMixed, kMixed, kMixed},
       {true, true, true, true, true}},
      {"fixed views",
       {{kAllCaps | kObjectFixedViews, 0}, {kAllCaps, plain}},
       {kMixed, kOn, kOn, kMixed, kMixed},
       {true, false, false, true, true}},
      {"nothing", {}, {kOff, kOff, kOff, kOff, kOff}, {false, true, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Objects of earlier cases stay in the scene, so they are deselected to keep them out of this
    // case's dialog.
    scene->Selection().SelectAll(false);
    for (const auto& [caps, adv] : c.objects) Add(caps, adv);
    AdvObjectProps dialog(nullptr);
    EXPECT_EQ(Values(dialog), c.values);
    EXPECT_EQ(Enables(dialog), c.enables);
  }
}

// The group is selected but is still left out, and the box object is left out because it is not
// selected. With no objects remaining, the dialog looks as it does for an empty selection and has
// nothing to make a command from.
TEST_F(AdvObjectPropsTest, GroupsAndUnselectedObjectsAreLeftOut) {
  Add(kAllCaps, kAdvInitialFlags, true, kClassGroup);
  Add(kAllCaps, kAdvInitialFlags, false);
  AdvObjectProps dialog(nullptr);
  EXPECT_TRUE(dialog.GetObjects().empty());
  EXPECT_EQ(Values(dialog), std::vector<int>(S::kCount, kOff));
  EXPECT_EQ(Enables(dialog), std::vector<bool>({false, true, false, false, false}));
  EXPECT_EQ(dialog.MakeCommand(), nullptr);
}

// The three objects differ in their material list, and the last has no capabilities, so some boxes
// open as mixed. Accepting the dialog untouched must not turn a mixed box into a change.
TEST_F(AdvObjectPropsTest, OkWithoutChangesMakesNoCommand) {
  Add(kAllCaps);
  Add(kAllCaps, kAdvInitialFlags & ~kAdvMaterialList);
  Add(0);
  AdvObjectProps dialog(nullptr);
  dialog.show();
  dialog.accept();
  EXPECT_EQ(dialog.MakeCommand(), nullptr);
}

TEST_F(AdvObjectPropsTest, SwitchesChangeOnlyTheBitsOfObjectsThatHaveThem) {
  struct Case {
    const char* name;
    uint32_t caps;
    uint32_t adv;
    std::vector<int> values;
    uint32_t after;
  };
  const uint32_t all = kAdvMaterialList | kAdvReceiveShadows | kAdvCastShadows | kAdvTopDown |
                       kAdvPerspective;
  // Apply() works bit by bit. With both views off, a 3-D object ends with perspective alone, so it
  // never drops out of both views. A mixed value leaves the object's own bit, and a switch the
  // object lacks the capability for adds nothing: the plan object gets three switches set on and
  // still ends with kAdvTopDown. Bits without a switch, such as kAdvOwnPlanShadowOffset, pass
  // through.
  const std::vector<Case> cases = {
      {"everything off on a 3-D object: perspective stays", kAllCaps, all,
       {kOff, kOff, kOff, kOff, kOff}, kAdvPerspective},
      {"mixed keeps each bit", kAllCaps, kAdvTopDown | kAdvCastShadows,
       {kMixed, kMixed, kMixed, kMixed, kMixed}, kAdvTopDown | kAdvCastShadows},
      {"a plan object always shows in the plan", 0, kAdvTopDown,
       {kOn, kOff, kOn, kOn, kOn}, kAdvTopDown},
      {"top-down only", kAllCaps, all, {kOn, kOn, kOff, kOn, kOn},
       all & ~kAdvPerspective},
      {"the own shadow offset stays", kAllCaps, kAdvOwnPlanShadowOffset | kAdvTopDown,
       {kOff, kOn, kOn, kOff, kOff}, kAdvOwnPlanShadowOffset | kAdvTopDown | kAdvPerspective},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->Selection().SelectAll(false);
    Object* object = Add(c.caps, c.adv);
    AdvSwitches switches = AdvSwitches::Of({object});
    // Overwrites the values read from the object directly, past the dialog and its click handling.
    // Apply() therefore has to uphold the rule of at least one view by itself.
    std::copy(c.values.begin(), c.values.end(), switches.values.begin());
    EXPECT_EQ(switches.Apply(*object), c.after);
  }
}

TEST_F(AdvObjectPropsTest, ClicksKeepTheObjectsInAtLeastOneView) {
  {
    // Default flags have both views on, so the first click can turn top-down off without touching
    // perspective.
    Add(kAllCaps);
    AdvObjectProps dialog(nullptr);
    dialog.show();
    dialog.GetBox(S::kTopDown)->click();
    EXPECT_EQ(dialog.GetBox(S::kTopDown)->GetState(), kOff);
    // Perspective off while top-down is off turns top-down back on.
    dialog.GetBox(S::kPerspective)->click();
    EXPECT_EQ(dialog.GetBox(S::kPerspective)->GetState(), kOff);
    EXPECT_EQ(dialog.GetBox(S::kTopDown)->GetState(), kOn);
    // And top-down off while perspective is off turns perspective on.
    dialog.GetBox(S::kTopDown)->click();
    EXPECT_EQ(dialog.GetBox(S::kTopDown)->GetState(), kOff);
    EXPECT_EQ(dialog.GetBox(S::kPerspective)->GetState(), kOn);
  }
  // The first object stays in the scene. Left selected, its perspective capability would enable
  // the switch that the second half needs disabled.
  scene->Selection().SelectAll(false);
  Add(0);
  AdvObjectProps dialog(nullptr);
  dialog.show();
  ASSERT_FALSE(dialog.GetBox(S::kPerspective)->isEnabled());
  // Only plan objects: top-down cannot be turned off.
  dialog.GetBox(S::kTopDown)->click();
  EXPECT_EQ(dialog.GetBox(S::kTopDown)->GetState(), kOn);
}

// The dialog is changed and accepted first, then asked for a command, which goes to the history.
// The 3-D object loses its top-down flag and with it its selection, while the plan object keeps
// both, since neither click applies to it. Undo has to bring back the selection as well as the
// flags, and Redo has to drop the selection again.
TEST_F(AdvObjectPropsTest, DoDeselectsWhatTheViewNoLongerDrawsAndUndoRestores) {
  Object* hidden = Add(kAllCaps);
  Object* plan = Add(0);
  AdvObjectProps dialog(nullptr);
  dialog.show();
  dialog.GetBox(S::kTopDown)->click();  // perspective stays on
  dialog.GetBox(S::kCastShadows)->click();
  dialog.accept();
  std::unique_ptr<AdvObjectPropsCmd> cmd = dialog.MakeCommand();
  ASSERT_NE(cmd, nullptr);
  ExecuteCmd(std::move(cmd));
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(hidden->GetAdvFlags(), kAdvInitialFlags & ~(kAdvTopDown | kAdvCastShadows));
  // The plan object keeps its plan view; it has no shadows to switch.
  EXPECT_EQ(plan->GetAdvFlags(), kAdvInitialFlags);
  EXPECT_FALSE(hidden->IsSelected());
  EXPECT_TRUE(plan->IsSelected());
  history.Undo();
  EXPECT_EQ(hidden->GetAdvFlags(), kAdvInitialFlags);
  EXPECT_TRUE(hidden->IsSelected());
  history.Redo();
  EXPECT_FALSE(hidden->IsSelected());
}

TEST_F(AdvObjectPropsTest, UndoSkipsObjectsThatAreGone) {
  Object* kept = Add(kAllCaps);
  Object* gone = Add(kAllCaps);
  AdvObjectProps dialog(nullptr);
  // The box can be clicked and the command made without showing or accepting the dialog.
  dialog.GetBox(S::kMaterialList)->click();
  ExecuteCmd(dialog.MakeCommand());
  EXPECT_EQ(kept->GetAdvFlags() & kAdvMaterialList, 0u);
  // The object is detached before it is destroyed, so the scene does not keep a pointer to it.
  // From here on gone dangles, and the command's Undo must notice that the object no longer exists
  // while still restoring the other one.
  scene->DetachObject(*gone, true);
  table.DestroyControl(gone);
  history.Undo();
  EXPECT_EQ(kept->GetAdvFlags(), kAdvInitialFlags);
  EXPECT_TRUE(kept->IsSelected());
}

}  // namespace
