// Groups in Hortane Pro, run whole: two boxes are selected and grouped
// through the Edit menu's "Group"; the group shows its own panel, whose
// "Ungroup" button dissolves it; Undo and Redo in the Edit menu swap the
// two states; the design is saved and opened again with the group intact.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "core/boxobj.h"
#include "core/controltable.h"
#include "core/groupobj.h"
#include "core/scene.h"
#include "geometry/box.h"
#include "ui/smallshapepanels.h"
#include "ui/uicontrol.h"

namespace {

constexpr int kCmdGroup = 1005;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

BoxObj* AddBox(Scene& scene, const Point3& centre) {
  ControlTable* table = ControlTable::Current();
  if (table == nullptr) return nullptr;
  auto* box = dynamic_cast<BoxObj*>(table->CreateControl(kClassBoxObj));
  if (box == nullptr) return nullptr;
  box->InitAt(centre, 48.0f, 36.0f);
  scene.AddObject(*box, true);
  return box;
}

// The one group of the design, checked to hold both boxes linked back to
// it; null (with a failure) otherwise.
Group* TheGroupOfTwoBoxes() {
  const std::vector<Group*> groups = SceneObjectsOf<Group>();
  EXPECT_EQ(groups.size(), 1u);
  if (groups.size() != 1) return nullptr;
  Group* group = groups[0];
  const std::vector<Object*> members = group->LiveMembers();
  EXPECT_EQ(members.size(), 2u);
  for (Object* member : members) {
    EXPECT_TRUE(member->IsKindOf(kClassBoxObj));
    EXPECT_EQ(member->GetLinkedObject(), group);
  }
  return members.size() == 2 ? group : nullptr;
}

void ExpectSameBox(const BoundingBox& a, const BoundingBox& b) {
  for (const auto& [x, y] : {std::pair{a.min, b.min}, std::pair{a.max, b.max}}) {
    EXPECT_NEAR(x.x, y.x, 1e-3f);
    EXPECT_NEAR(x.y, y.y, 1e-3f);
    EXPECT_NEAR(x.z, y.z, 1e-3f);
  }
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  Scene& scene = *GetScene();
  BoxObj* first = AddBox(scene, Point3(300.0f, 0.0f, 300.0f));
  BoxObj* second = AddBox(scene, Point3(500.0f, 0.0f, 420.0f));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(Frames(2));

  // Group the selection through the menu.
  scene.SelectObjects({first, second});
  ASSERT_TRUE(Frames(2));
  ASSERT_TRUE(Trigger(frame, kCmdGroup)) << "\"Group\" is not enabled for two boxes";
  Group* group = TheGroupOfTwoBoxes();
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->IsSelected());
  BoundingBox expected = first->GetBounds();
  expected.Extend(second->GetBounds().min);
  expected.Extend(second->GetBounds().max);
  ExpectSameBox(group->GetBounds(), expected);

  // Undo dissolves it, Redo brings the same group back.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_TRUE(SceneObjectsOf<Group>().empty());
  EXPECT_EQ(first->GetLinkedObject(), nullptr);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(TheGroupOfTwoBoxes(), group);

  // The selected group shows its own panel with its "Ungroup" button.
  scene.SelectObjects({group});
  ASSERT_TRUE(Frames(2));
  auto* panel = dynamic_cast<GroupPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected group shows no group panel";
  ASSERT_NE(panel->FindControl(GroupPropDlg::kUngroupId), nullptr) << "no \"Ungroup\" button";
  panel->OnButton(GroupPropDlg::kUngroupId);
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(SceneObjectsOf<Group>().empty()) << "\"Ungroup\" left the group";
  EXPECT_EQ(first->GetLinkedObject(), nullptr);
  EXPECT_EQ(second->GetLinkedObject(), nullptr);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  group = TheGroupOfTwoBoxes();
  ASSERT_NE(group, nullptr);
  const BoundingBox saved = group->GetBounds();

  // Saved and opened again: one group of the two boxes, where it was.
  ASSERT_TRUE(SaveAndReopen(app, path));
  group = TheGroupOfTwoBoxes();
  ASSERT_NE(group, nullptr);
  ExpectSameBox(group->GetBounds(), saved);
  EXPECT_EQ(SceneObjectsOf<BoxObj>().size(), 2u);
  done = true;
}

}  // namespace

TEST(GroupWindow, GroupUngroupUndoAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  const int code = DriveProgram(home.path() + QStringLiteral("/grouped.hzp"), Drive, done);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}
