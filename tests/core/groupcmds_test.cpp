// Groups and the grouping commands: members and their links, the group's
// bounds, selection and stored form; the group, ungroup and break-symbol
// commands through Do, Undo and redo with their layers and ownership; and
// the transform command the alignments execute.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/datastream.h"
#include "core/groupcmds.h"
#include "core/groupobj.h"
#include "core/panelrequest.h"
#include "core/persist.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "core/transformobj.h"
#include "geometry/clipflags.h"
#include "geometry/matrix4.h"
#include "geometry/pickcontext.h"
#include "support/scenecmdfixture.h"

namespace {

// A scene object with a position, a fixed-size box and settable priorities;
// its position and render priority are stored.
template <int Id>
class Piece : public Object {
 public:
  static constexpr int kClassId = Id;
  Piece(int id, uint32_t serial) : Object(id, serial) {}
  int GetClassId() const override { return Id; }
  // The box is worked out from pos on each call, so a test that writes pos moves the bounds at
  // once, with no notification. A piece at x 100 spans x 100 to 110.
  BoundingBox GetBounds() const override { return {pos + extent.min, pos + extent.max}; }
  Matrix4 GetMatrix() const override { return Matrix4::Translation(pos.x, pos.y, pos.z); }
  // Only the translation is kept; a rotation or scale in the matrix is lost. That is enough for
  // the transform test, which only moves objects.
  void SetMatrix(const Matrix4& matrix) override { pos = matrix.GetTranslation(); }
  uint32_t GetRenderPriority() const override { return render; }
  void SetRenderPriority(uint32_t value) override { render = value; }
  // Without a rectangle the call returns false and leaves out as it was, so a caller has to check
  // the result before using it. The slot argument plays no part.
  bool GetScreenRect(ScreenRect& out, int) override {
    if (screen.Width() <= 0) return false;
    out = screen;
    return true;
  }
  // The base record goes first and Load reads in the same order. The hand-written records in the
  // loading tests follow it too: Pos and Render come after AdvFlags.
  void Save(PersistStream& stream) override {
    Object::Save(stream);
    stream.WritePoint3("Pos", pos);
    stream.WriteUInt("Render", render);
  }
  void Load(PersistStream& stream) override {
    Object::Load(stream);
    // The last argument is the value for a line the record does not have. Box records that end at
    // AdvFlags therefore still load, as one of the tests below needs.
    stream.ReadPoint3("Pos", pos, Point3());
    stream.ReadUInt("Render", render, kObjectRenderPriority);
  }

  Point3 pos;
  BoundingBox extent{Point3(), Point3(10, 10, 10)};
  uint32_t render = kObjectRenderPriority;
  ScreenRect screen;  // none while empty
};

using Box = Piece<kClassBoxObj>;
// A plan object (render group 0x14000000).
using PlanShape = Piece<kClassCadShape>;

// A plan symbol: its members live outside the scene.
class Symbol : public Piece<kClassCadSymbol> {
 public:
  using Piece::Piece;
  // Plain pointers that the symbol itself does not free. They reach the command under test only
  // through SymbolHooks::ListMembers.
  std::vector<Object*> members;
  bool ownContent = false;
};

// Answers the break command's questions about a symbol from the test's own fields. It installs
// itself for its lifetime and then puts back what was installed before, so nested instances have
// to end in reverse order.
class SymbolHooks : public CadSymbolHooks {
 public:
  SymbolHooks() { previous_ = SetCadSymbolHooks(this); }
  ~SymbolHooks() override { SetCadSymbolHooks(previous_); }
  bool HoldsOwnContent(const Object& symbol) override {
    // The cast holds because symbolCreator makes every kClassCadSymbol object in these tests, and
    // it makes a Symbol.
    return static_cast<const Symbol&>(symbol).ownContent;
  }
  void ListMembers(const Object& symbol, std::vector<Object*>& out) override {
    const auto& members = static_cast<const Symbol&>(symbol).members;
    // Appends to out, so entries the caller already collected stay in front.
    out.insert(out.end(), members.begin(), members.end());
  }

 private:
  CadSymbolHooks* previous_ = nullptr;
};

// Reads the stream's bytes as UTF-16 text, two bytes to a QChar, hence the halved size. Since each
// line ends in CR LF, the split leaves an empty last element: "A", "B" and "" for two lines.
// Removing it makes the size of the list the number of lines.
QStringList LinesOf(const DynMemStream& stream) {
  QString text(reinterpret_cast<const QChar*>(stream.Data()),
               static_cast<qsizetype>(stream.Content().size() / 2));
  QStringList lines = text.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// Scene with creators for the test classes, plus helpers that build boxes and groups in it. The
// creators are members of this class, so they exist only once its constructor body runs; that is
// why StartScene is called there and not from the base class. The three added layers let the tests
// use layer indexes 0 to 3.
class GroupTest : public SceneCommandTest {
 protected:
  GroupTest() {
    StartScene({GetCreatorGroup(), &boxCreator, &planCreator, &symbolCreator, &moveToolCreator});
    for (const char* name : {"Layer 2", "Layer 3", "Layer 4"}) scene->GetLayers().AddLayer(name);
  }

  // A box at x in the scene, on the layer.
  Box* Listed(float x, int layer = 0) {
    auto* box = static_cast<Box*>(table.CreateControl(kClassBoxObj));
    box->pos = Point3(x, 0, 0);
    box->SetLayer(layer);
    scene->AddObject(*box, true);
    return box;
  }
  // A group of the objects, in the scene, linked.
  Group* Grouped(const std::vector<Object*>& members) {
    // SetMembers makes the links by itself; the group need not be in the scene for that. The
    // objects should be free of other groups, since one that is already linked is left out.
    auto* group = static_cast<Group*>(table.CreateControl(kClassGroup));
    group->SetMembers(members);
    scene->AddObject(*group, true);
    return group;
  }
  // The selected objects sorted (by address), unlike the fixture's.
  std::vector<Object*> Selected() {
    std::vector<Object*> out;
    scene->CollectSelected(out, true);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Puts an expected list in the same address order as Selected(), so that a comparison checks
  // which objects are selected and not in what order they were collected.
  static std::vector<Object*> Sorted(std::vector<Object*> objects) {
    std::sort(objects.begin(), objects.end());
    return objects;
  }
  // Writes the scene's object list as text and returns its lines. The second argument of
  // PersistStream is false for writing and true for reading, as in the tests that load the lines
  // again.
  QStringList SaveLines() {
    DynMemStream memory;
    PersistStream writer(&memory, false, false);
    scene->GetObjectList().Save(writer);
    return LinesOf(memory);
  }

  ClassCreator<Box> boxCreator;
  ClassCreator<PlanShape> planCreator;
  ClassCreator<Symbol> symbolCreator;
  TestToolCreator moveToolCreator{kClassMoveTool};
};

// ---- The group object.

TEST_F(GroupTest, MembersAreTheTopLevelObjectsLinkedBackToTheGroup) {
  Box* a = Listed(0);
  Box* b = Listed(20);
  Box* inOther = Listed(40);
  Box* system = Listed(60);
  system->SetFlags(kObjectUser, false);
  Group* other = Grouped({inOther, Listed(80)});

  // Of the six entries two are kept, in the given order. The null, the second a, inOther (already
  // linked to another group) and system (not a user object) are left out, and the links of the
  // last two do not change.
  Group* group = Grouped({a, nullptr, b, a, inOther, system});
  EXPECT_EQ(group->LiveMembers(), (std::vector<Object*>{a, b}));
  EXPECT_EQ(a->GetLinkedObject(), group);
  EXPECT_EQ(b->GetLinkedObject(), group);
  EXPECT_EQ(inOther->GetLinkedObject(), other);
  EXPECT_EQ(system->GetLinkedObject(), nullptr);

  // Flags and keys of the type.
  EXPECT_FALSE(group->HasFlags(kObjectCanCastShadows | kObjectCanReceiveShadows |
                               kObjectCanListMaterials | kObjectTypeCapability));
  EXPECT_TRUE(group->HasFlags(kObjectUser));
  EXPECT_EQ(group->GetUpdatePriority(), 0x18000000u);
  EXPECT_EQ(group->GetRenderPriority(), 0x0F000000u);

  // Unlinking clears the members' links but keeps the group's list. LinkMembers can therefore
  // restore the links from the list alone.
  group->UnlinkMembers();
  EXPECT_EQ(a->GetLinkedObject(), nullptr);
  EXPECT_EQ(group->LiveMembers().size(), 2u);
  group->LinkMembers();
  EXPECT_EQ(a->GetLinkedObject(), group);
}

TEST_F(GroupTest, BoundsAreTheUnionOfTheMembersNestedGroupsIncluded) {
  Box* a = Listed(0);
  Box* b = Listed(100);
  Box* c = Listed(-50);
  Group* inner = Grouped({a, b});
  Group* outer = Grouped({inner, c});
  // Box a spans x 0 to 10 and b 100 to 110, so the inner group spans 0 to 110. Box c spans -50 to
  // -40 and moves only the outer group's minimum.
  EXPECT_EQ(inner->GetBounds().min.x, 0);
  EXPECT_EQ(inner->GetBounds().max.x, 110);
  EXPECT_EQ(outer->GetBounds().min.x, -50);
  EXPECT_EQ(outer->GetBounds().max.x, 110);
  // The bounds follow the members.
  b->pos.x = 200;
  // b now spans 200 to 210. No Update runs between the move and this query, and the new edge still
  // comes through the inner group to the outer one.
  EXPECT_EQ(outer->GetBounds().max.x, 210);

  // A member without extent adds nothing; no member at all gives zeros.
  Box* empty = Listed(0);
  // The box stays at x 0, so a minimum of 500 below shows that the position of a member without
  // extent is not merged in either.
  empty->extent = BoundingBox();
  Group* lone = Grouped({empty, Listed(500)});
  EXPECT_EQ(lone->GetBounds().min.x, 500);
  Group* none = static_cast<Group*>(table.CreateControl(kClassGroup));
  EXPECT_EQ(none->GetBounds().min.x, 0);
  EXPECT_EQ(none->GetBounds().max.y, 0);
  EXPECT_FALSE(none->IsValid());
  // This group was not added to the scene, so the test destroys it through the control table.
  table.DestroyControl(none);
}

TEST_F(GroupTest, GroupsThatContainEachOtherNeitherHangNorRecurseForever) {
  // Damage as a design file could hold it: each group lists the other.
  Box* a = Listed(0);
  auto* first = static_cast<Group*>(table.CreateControl(kClassGroup));
  auto* second = static_cast<Group*>(table.CreateControl(kClassGroup));
  // Linking second to first does not stop the next call from listing first, which has no link of
  // its own yet. The two calls close the loop: each group is both the parent and a member of the
  // other.
  first->SetMembers({a, second});
  second->SetMembers({first});
  ASSERT_EQ(first->GetLinkedObject(), second);
  ASSERT_EQ(second->GetLinkedObject(), first);

  // The loop adds nothing to the bounds, so only box a's edge at x 10 remains. A walk without a
  // guard against groups it is already in would not return.
  EXPECT_EQ(first->GetBounds().max.x, 10);
  first->Select(true);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(second->IsSelected());
  // Deselecting travels up from the box through its group and on around the loop, and has to stop
  // once it gets back to a group it has handled.
  a->Select(false);
  EXPECT_FALSE(first->IsSelected());
  EXPECT_FALSE(second->IsSelected());
}

TEST_F(GroupTest, SelectingAnyMemberSelectsTheWholeGroup) {
  Box* a = Listed(0);
  Box* b = Listed(20);
  Box* c = Listed(40);
  Group* inner = Grouped({a, b});
  Group* outer = Grouped({inner, c});

  // The selection climbs from a to inner and on to outer, then down to c. All five objects change
  // together, and deselecting c clears the same five.
  a->Select(true);
  EXPECT_EQ(Selected(), Sorted({a, b, c, inner, outer}));
  c->Select(false);
  EXPECT_TRUE(Selected().empty());
  outer->Select(true);
  EXPECT_EQ(Selected(), Sorted({a, b, c, inner, outer}));
  scene->DeselectAll();

  // A group whose members are all hidden cannot be selected; nor can an
  // empty one.
  Box* hidden1 = Listed(60);
  Box* hidden2 = Listed(80);
  Group* hiddenGroup = Grouped({hidden1, hidden2});
  // Hiding comes after grouping, so the group still has two live members. It is their visibility,
  // not an empty list, that refuses the selection here.
  hidden1->SetFlags(kObjectHidden, true);
  hidden2->SetFlags(kObjectHidden, true);
  hiddenGroup->Select(true);
  EXPECT_FALSE(hiddenGroup->IsSelected());
  EXPECT_FALSE(hidden1->IsSelected());
  EXPECT_FALSE(hidden2->IsSelected());
  auto* empty = static_cast<Group*>(table.CreateControl(kClassGroup));
  empty->Select(true);
  EXPECT_FALSE(empty->IsSelected());
  table.DestroyControl(empty);
}

TEST_F(GroupTest, UpdateDropsDeletedMembers) {
  Box* a = Listed(0);
  Box* b = Listed(100);
  Group* group = Grouped({a, b});
  group->Update();
  EXPECT_FALSE(group->IsBoundsDirty());
  scene->DeleteObject(*b, true);
  // Finishes the pending deletion. The group's list still has the entry after this; the Update
  // that follows takes it out.
  table.ProcessControlDeletions();
  group->Update();
  EXPECT_EQ(group->Members().size(), 1u);
  EXPECT_EQ(group->GetBounds().max.x, 10);
  // Nothing changes during the walkthrough.
  scene->DeleteObject(*a, true);
  table.ProcessControlDeletions();
  scene->Flags().SetWalkthroughRunning(true);
  group->Update();
  // Box a is gone, but its entry stays because Update leaves the list alone while the walkthrough
  // runs. Members() can therefore hold entries for deleted objects, and the first Update
  // afterwards removes them.
  EXPECT_EQ(group->Members().size(), 1u);
  scene->Flags().SetWalkthroughRunning(false);
  group->Update();
  EXPECT_TRUE(group->Members().empty());
  EXPECT_EQ(group->GetBounds().max.x, 0);
}

TEST_F(GroupTest, SavedGroupsLoadWithTheirMembersLinked) {
  Box* a = Listed(0);
  Box* b = Listed(100);
  Group* inner = Grouped({a, b});
  Box* c = Listed(300);
  Grouped({inner, c});
  const QStringList saved = SaveLines();
  // Both groups have two members: a and b in the inner one, inner and c in the outer one.
  EXPECT_TRUE(saved.contains(QStringLiteral("Count=2")));

  DynMemStream memory;
  for (const QString& line : saved) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  SceneObjectList loaded;
  ASSERT_TRUE(loaded.Load(reader));
  std::vector<Group*> groups;
  for (Object* object : loaded.UpdateOrder()) {
    if (object->IsKindOf(kClassGroup)) groups.push_back(static_cast<Group*>(object));
  }
  ASSERT_EQ(groups.size(), 2u);
  for (Group* group : groups) {
    EXPECT_EQ(group->LiveMembers().size(), 2u);
    // The links have to point at the loaded group, not at the one in the scene the text came from.
    for (Object* member : group->LiveMembers()) EXPECT_EQ(member->GetLinkedObject(), group);
  }
  // Writing what was read gives the same text.
  DynMemStream again;
  PersistStream writer(&again, false, false);
  loaded.Save(writer);
  EXPECT_EQ(LinesOf(again).size(), saved.size());
  // The loaded objects belong to this separate list and not to the fixture's scene, so the test
  // deletes them itself.
  loaded.DeleteAll();
}

TEST_F(GroupTest, LoadingKeepsOnlyMembersThatLinkBackAndDropsEmptyGroups) {
  // Group 10 lists 1 and 2, group 11 lists 2 and 3; member 2 names group
  // 10. Group 12 lists only an object the file does not hold, and claims
  // a count far beyond what it holds.
  auto box = [](int index, int link) {
    // The first Index and Magic pair names the box itself and the second the group it links to. A
    // link below 0 is written with Magic=0, which stands for no link.
    return QStringList{"[Class]=BoxObj", QStringLiteral("Index=%1").arg(index), "Magic=1",
                       QStringLiteral("Index=%1").arg(link), link < 0 ? "Magic=0" : "Magic=1",
                       "Layer=0", "AdvFlags=4294967231", "Pos=0,0,0", "Render=251658240"};
  };
  // The count is given apart from the members, so a record can claim more than it lists. Each
  // member is an Index and Magic pair, and the group's own link is empty.
  auto group = [](int index, const std::vector<int>& members, int count) {
    QStringList lines{"[Class]=Group", QStringLiteral("Index=%1").arg(index), "Magic=1",
                      "Index=-1", "Magic=0", "Layer=0", "AdvFlags=4294967231",
                      QStringLiteral("Count=%1").arg(count)};
    for (int member : members) lines << QStringLiteral("Index=%1").arg(member) << "Magic=1";
    return lines;
  };
  QStringList lines{"[SceneObjects]="};
  // The boxes come before the groups they link to, so a link cannot be resolved while its record
  // is read, only once the groups are known. Group 12 claims 2000000000 members and lists one, so
  // the load must not trust the count for memory or for the length of a loop.
  lines << box(1, 10) << box(2, 10) << box(3, 11) << group(10, {1, 2}, 2)
        << group(11, {2, 3}, 2) << group(12, {99}, 2000000000) << "[Class]=END_OBJECTS"
        << "FilterCount=0";
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  SceneObjectList loaded;
  ASSERT_TRUE(loaded.Load(reader));

  std::vector<Group*> groups;
  std::vector<Object*> boxes;
  for (Object* object : loaded.UpdateOrder()) {
    if (object->IsKindOf(kClassGroup)) {
      groups.push_back(static_cast<Group*>(object));
    } else {
      boxes.push_back(object);
    }
  }
  ASSERT_EQ(boxes.size(), 3u);
  // Group 12 had no member that resolved and was dropped.
  ASSERT_EQ(groups.size(), 2u);
  // Tells the groups apart by what they keep, without relying on the order of loading: group 10
  // keeps boxes 1 and 2, while group 11 loses box 2 and keeps only box 3.
  Group* ten = groups[0]->LiveMembers().size() == 2 ? groups[0] : groups[1];
  Group* eleven = ten == groups[0] ? groups[1] : groups[0];
  EXPECT_EQ(ten->LiveMembers().size(), 2u);
  // Box 3 links to group 11; box 2 is group 10's.
  ASSERT_EQ(eleven->LiveMembers().size(), 1u);
  EXPECT_EQ(eleven->LiveMembers()[0]->GetLinkedObject(), eleven);
  for (Object* member : ten->LiveMembers()) EXPECT_EQ(member->GetLinkedObject(), ten);
  loaded.DeleteAll();
}

TEST_F(GroupTest, AMemberLinkedToAnotherGroupLoadsInNoGroup) {
  // Box 1 links to group 11 but only group 10 lists it. Box 2 links to group 10, and both groups
  // list it. Membership needs both sides to agree, so group 10 keeps box 2 alone and group 11 is
  // left with none.
  QStringList lines{"[SceneObjects]=",
                    "[Class]=BoxObj", "Index=1", "Magic=1", "Index=11", "Magic=1", "Layer=0",
                    "AdvFlags=4294967231",
                    "[Class]=BoxObj", "Index=2", "Magic=1", "Index=10", "Magic=1", "Layer=0",
                    "AdvFlags=4294967231",
                    "[Class]=Group", "Index=10", "Magic=1", "Index=-1", "Magic=0", "Layer=0",
                    "AdvFlags=4294967231", "Count=2", "Index=1", "Magic=1", "Index=2", "Magic=1",
                    "[Class]=Group", "Index=11", "Magic=1", "Index=-1", "Magic=0", "Layer=0",
                    "AdvFlags=4294967231", "Count=1", "Index=2", "Magic=1",
                    "[Class]=END_OBJECTS", "FilterCount=0"};
  DynMemStream memory;
  for (const QString& line : lines) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  SceneObjectList loaded;
  ASSERT_TRUE(loaded.Load(reader));
  int unlinked = 0;
  // Group members are checked against the group that holds them. Boxes whose link was cleared are
  // counted, since a link to a group that does not list the box must not survive the load.
  for (Object* object : loaded.UpdateOrder()) {
    if (object->IsKindOf(kClassGroup)) {
      // Each group kept only the members that name it.
      for (Object* member : static_cast<Group*>(object)->LiveMembers()) {
        EXPECT_EQ(member->GetLinkedObject(), object);
      }
    } else if (!object->GetLinkedObject()) {
      ++unlinked;
    }
  }
  // Box 1 named group 11, which does not list it: it is in no group. Box 2
  // stays with group 10, which lists it too.
  EXPECT_EQ(unlinked, 1);
  loaded.DeleteAll();
}

TEST_F(GroupTest, AGroupWhoseMembersAreAllDeletedIsDroppedOnReload) {
  Box* a = Listed(0);
  Box* b = Listed(100);
  Group* group = Grouped({a, b});
  scene->DeleteObject(*a, true);
  scene->DeleteObject(*b, true);
  table.ProcessControlDeletions();
  group->Update();
  // It stays in the scene, empty, with all-zero bounds.
  EXPECT_TRUE(group->Members().empty());
  EXPECT_EQ(group->GetBounds().min, Point3());
  EXPECT_EQ(group->GetBounds().max, Point3());
  const QStringList saved = SaveLines();
  // The empty group is still written. It is the load that drops it, so the record has to be in the
  // text for the check below to mean anything.
  ASSERT_TRUE(saved.contains(QStringLiteral("[Class]=Group")));

  DynMemStream memory;
  for (const QString& line : saved) memory.WriteLine(line);
  memory.Rewind();
  PersistStream reader(&memory, true, false);
  SceneObjectList loaded;
  ASSERT_TRUE(loaded.Load(reader));
  for (Object* object : loaded.UpdateOrder()) EXPECT_FALSE(object->IsKindOf(kClassGroup));
  loaded.DeleteAll();
}

// An orthographic main view 200 pixels square looking along +z: the pick
// from (10, 20, 1) along +z passes through pixel (110, 80).
class OrthoMainView : public MainViewSource {
 public:
  // One world unit covers one pixel, with the world origin at pixel (100, 100) and y running up.
  // World (10, 20) therefore lands at x 100 + 10 = 110 and y 100 - 20 = 80.
  OrthoMainView() {
    MakeOrthoMatrix(projection_.projection, 100, 1, 1, 1000);
    projection_.viewport = ScreenRect(0, 0, 200, 200);
    // The product is stored apart from its factors, so it has to be set again after a change to
    // the view or the projection.
    projection_.viewProjection = projection_.view * projection_.projection;
  }
  int ActiveCameraSlot() const override { return 0; }
  const ProjectionContext& Projection() const override { return projection_; }

 private:
  ProjectionContext projection_;
};

TEST_F(GroupTest, ScreenRectAndPickCoverTheMembersUnion) {
  OrthoMainView view;
  // The view is a local object, so the previous source has to be put back before the test returns.
  MainViewSource* previousView = SetMainView(&view);
  Box* a = Listed(0);
  Box* b = Listed(20);
  Box* frozen = Listed(40);
  Box* hidden = Listed(60);
  a->screen = ScreenRect(100, 70, 105, 75);
  b->screen = ScreenRect(115, 85, 130, 95);
  // This rectangle fills the viewport. If the frozen member counted, the union would be (0, 0,
  // 200, 200) instead of the one expected below.
  frozen->screen = ScreenRect(0, 0, 200, 200);
  frozen->SetFlags(kObjectFrozen, true);
  hidden->SetFlags(kObjectHidden, true);
  Group* group = Grouped({a, b, frozen, hidden});

  // Frozen members and members without a rectangle add nothing.
  ScreenRect rect;
  ASSERT_TRUE(group->GetScreenRect(rect, 0));
  // Left and top come from a (100, 70), right and bottom from b (130, 95).
  EXPECT_EQ(rect, ScreenRect(100, 70, 130, 95));
  Group* blank = Grouped({Listed(80), Listed(100)});
  EXPECT_FALSE(blank->GetScreenRect(rect, 0));

  // Pixel (110, 80) lies in neither member's rectangle but in their union.
  struct Case {
    const char* name;
    bool selected;
    int kind;
    bool hit;
  };
  // Only the first row meets both conditions, a selected group and kind 1; each other row changes
  // one of them. The pixel lies in the gap between a, which ends at (105, 75), and b, which begins
  // at (115, 85).
  for (const Case& c : std::vector<Case>{{"selected, kind 1", true, 1, true},
                                         {"not selected", false, 1, false},
                                         {"selected, plan kind 2", true, 2, false},
                                         {"selected, perspective kind 0", true, 0, false}}) {
    SCOPED_TRACE(c.name);
    group->Select(c.selected);
    PickContext context;
    // A new context for each row keeps one row's hit out of the next. The ray runs at y 20 while
    // the boxes reach only from y 0 to 10, so a hit can come only from the screen rectangle.
    context.Init(Point3(10, 20, 1), Point3(10, 20, 1001), 0xFFFF0000, nullptr, nullptr, nullptr,
                 c.kind);
    group->HitTest(context);
    EXPECT_EQ(context.hasHit, c.hit);
    EXPECT_EQ(context.hitObject, c.hit ? group : nullptr);
  }
  group->Select(false);
  SetMainView(previousView);
}

TEST_F(GroupTest, PanelRecordsAndOwnPanel) {
  Box* a = Listed(0);
  Box* b = Listed(20);
  Group* group = Grouped({a, b});
  const PanelRequest request = group->GetPanelRequest({group});
  EXPECT_EQ(request.form, PanelRequest::Form::kSelection);
  EXPECT_EQ(request.kind, kClassGroup);

  PropRecordList list;
  group->GetProps(list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0).id, Group::kPropTitle);
  EXPECT_EQ(list.At(0).type, kUITitle);
  EXPECT_EQ(list.At(1).id, Group::kPropOptionsGroup);
  EXPECT_EQ(list.At(1).type, kUIGroup);
  EXPECT_EQ(list.At(2).id, Group::kPropUngroup);
  EXPECT_EQ(list.At(2).type, kUIButton);
  // A list that already holds a title (a mixed selection's) gets none.
  PropRecordList titled;
  titled.Add(PropRecord(1, QStringLiteral("Edit Objects"), kUITitle, QString(), QString()));
  group->GetProps(titled);
  // One title that was there plus the group's options header and button make three; only the
  // group's own title is left out.
  EXPECT_EQ(titled.Count(), 3);
  EXPECT_EQ(titled.Find(Group::kPropTitle), -1);

  // No editable values.
  group->SetProp(Group::kPropUngroup, QStringLiteral("1"));
  QString value = QStringLiteral("unchanged");
  group->GetProp(Group::kPropUngroup, value);
  EXPECT_EQ(value, QStringLiteral("unchanged"));
  EXPECT_EQ(group->LiveMembers().size(), 2u);

  // The class defaults: only the add title.
  const PropRecordList& defaults = Group::ClassPropList();
  ASSERT_EQ(defaults.Count(), 1);
  EXPECT_EQ(defaults.At(0).type, kUITitle);
}

// ---- GroupCmd.

TEST_F(GroupTest, GroupCmdAddsTheGroupAndUndoDissolvesIt) {
  Box* a = Listed(0);
  Box* b = Listed(20);
  a->Select(true);
  b->Select(true);
  // The constructor already creates the group, which is why GetGroup works before Execute. Execute
  // only brings it into the scene.
  auto owned = std::make_unique<GroupCmd>(std::vector<Object*>{a, b});
  // The history takes ownership of the command, so this pointer is good only as long as the
  // history keeps it.
  GroupCmd* cmd = owned.get();
  Group* group = cmd->GetGroup();
  ASSERT_NE(group, nullptr);
  history.Execute(std::move(owned));
  EXPECT_TRUE(InScene(group));
  EXPECT_TRUE(group->IsSelected());
  EXPECT_EQ(a->GetLinkedObject(), group);
  EXPECT_TRUE(scene->IsModified());

  // Undo and redo move the same group object out of the scene and back in, so the pointer taken
  // before Execute serves in both rounds.
  for (int round = 0; round < 2; ++round) {
    history.Undo();
    EXPECT_FALSE(InScene(group));
    EXPECT_FALSE(cmd->IsApplied());
    EXPECT_EQ(a->GetLinkedObject(), nullptr);
    EXPECT_EQ(b->GetLinkedObject(), nullptr);
    history.Redo();
    EXPECT_TRUE(InScene(group));
    EXPECT_EQ(b->GetLinkedObject(), group);
  }
}

TEST_F(GroupTest, GroupCmdLayers) {
  struct Case {
    const char* name;
    std::vector<int> layers;  // -1: the object takes no part in layers
    int current;
    int groupLayer;              // after construction
    std::vector<int> afterDo;    // the members' layers after Do
  };
  // Members that share a layer keep it, and the group takes it. Members on different layers move
  // at Do to the layer current then, 3 here, although 0 was current at construction. Objects
  // outside the layers do not count: {-1, 2} is treated as all on layer 2, and its first box stays
  // on 0.
  const std::vector<Case> cases = {
      {"all on one layer", {2, 2}, 0, 2, {2, 2}},
      {"different layers", {1, 2}, 3, 0, {3, 3}},
      {"none in layers", {-1, -1}, 1, -1, {0, 0}},
      {"one in layers", {-1, 2}, 1, 2, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene->GetLayers().SetCurrentLayer(0);
    std::vector<Object*> members;
    std::vector<int> before;
    for (int layer : c.layers) {
      // A box cannot be created on layer -1, so it starts on layer 0 and the system flag then
      // takes it out of the layers.
      Box* box = Listed(0, std::max(layer, 0));
      if (layer < 0) box->SetFlags(kObjectSystem, true);
      members.push_back(box);
      before.push_back(box->GetLayer());
    }
    auto owned = std::make_unique<GroupCmd>(members);
    Group* group = owned->GetGroup();
    EXPECT_EQ(group->GetLayer(), c.groupLayer);
    // Changed between construction and Execute, so the results show which of the two moments
    // decides the members' layer.
    scene->GetLayers().SetCurrentLayer(c.current);
    history.Execute(std::move(owned));
    std::vector<int> after;
    for (Object* member : members) after.push_back(member->GetLayer());
    EXPECT_EQ(after, c.afterDo);
    history.Undo();
    after.clear();
    for (Object* member : members) after.push_back(member->GetLayer());
    EXPECT_EQ(after, before);
    // Redo comes first so that Clear drops an applied command, which leaves the group in the
    // scene. The next row works with new boxes.
    history.Redo();
    history.Clear();
  }
}

TEST_F(GroupTest, DroppedCommandsFreeTheGroupOnlyWhenItIsOutOfTheScene) {
  Box* a = Listed(0);
  Box* b = Listed(20);
  auto owned = std::make_unique<GroupCmd>(std::vector<Object*>{a, b});
  // The reference turns null when the group is deleted, so the test can ask about the group
  // without touching a freed pointer.
  ControlRef group(owned->GetGroup());
  history.Execute(std::move(owned));
  history.Clear();  // applied: the group stays
  table.ProcessControlDeletions();
  EXPECT_NE(group.Get(), nullptr);

  // Ownership goes by the command's state when it is dropped. An ungroup command that is applied
  // holds a group outside the scene and frees it.
  auto second = std::make_unique<UngroupCmd>(std::vector<Object*>{group.GetObject()});
  history.Execute(std::move(second));
  history.Clear();  // dissolved: the group goes
  table.ProcessControlDeletions();
  EXPECT_EQ(group.Get(), nullptr);
  EXPECT_EQ(a->GetLinkedObject(), nullptr);

  // a and b can be grouped again because the ungrouping cleared their links.
  auto third = std::make_unique<GroupCmd>(std::vector<Object*>{a, b});
  ControlRef undone(third->GetGroup());
  history.Execute(std::move(third));
  // Undo takes the new group out of the scene, so dropping the command now deletes it. The members
  // are not the command's to free and stay in the scene.
  history.Undo();
  history.Clear();
  table.ProcessControlDeletions();
  EXPECT_EQ(undone.Get(), nullptr);
  EXPECT_TRUE(InScene(a));
}

TEST_F(GroupTest, AGroupDeletedByOtherMeansIsNotTouchedAgain) {
  Box* a = Listed(0);
  Box* b = Listed(20);
  auto owned = std::make_unique<GroupCmd>(std::vector<Object*>{a, b});
  GroupCmd* cmd = owned.get();
  history.Execute(std::move(owned));
  // The group goes without the command's knowledge. The command then reports null, and the Undo
  // and Redo below must neither use the old group nor link the members again.
  scene->DeleteObject(*cmd->GetGroup(), true);
  table.ProcessControlDeletions();
  EXPECT_EQ(cmd->GetGroup(), nullptr);
  history.Undo();
  history.Redo();
  EXPECT_EQ(a->GetLinkedObject(), nullptr);
  EXPECT_TRUE(InScene(a));
}

// ---- UngroupCmd.

TEST_F(GroupTest, UngroupDissolvesEveryGroupAndUndoRestoresThemLinked) {
  Box* a = Listed(0);
  Box* b = Listed(20);
  Box* c = Listed(40);
  Box* d = Listed(60);
  Group* first = Grouped({a, b});
  Group* second = Grouped({c, d});
  // Box a is in the list but is not a group, so it is passed over; its link is cleared because
  // first is dissolved.
  history.Execute(std::make_unique<UngroupCmd>(std::vector<Object*>{first, a, second}));
  // Each round begins with the command applied and ends with a redo, so both states are checked
  // twice on the same group objects.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(InScene(first));
    EXPECT_FALSE(InScene(second));
    for (Box* box : {a, b, c, d}) {
      EXPECT_EQ(box->GetLinkedObject(), nullptr);
      EXPECT_TRUE(InScene(box));
    }
    history.Undo();
    EXPECT_TRUE(InScene(first));
    EXPECT_TRUE(InScene(second));
    EXPECT_EQ(a->GetLinkedObject(), first);
    EXPECT_EQ(b->GetLinkedObject(), first);
    EXPECT_EQ(d->GetLinkedObject(), second);
    history.Redo();
  }
}

// ---- BreakCadSymbolCmd.

class BreakSymbolTest : public GroupTest {
 protected:
  // A plan shape outside the scene with the render priority.
  PlanShape* Part(float x) {
    auto* part = static_cast<PlanShape*>(table.CreateControl(kClassCadShape));
    part->pos = Point3(x, 0, 0);
    // Parts start at the same priority, below the plan object's 0x14000007 in the next test.
    // Ending up above it, and in order, shows that the command assigns new ones.
    part->render = 0x14000000;
    return part;
  }
  Symbol* NewSymbol(int layer) {
    auto* symbol = static_cast<Symbol*>(table.CreateControl(kClassCadSymbol));
    symbol->render = 0x14000003;
    symbol->SetLayer(layer);
    scene->AddObject(*symbol, true);
    return symbol;
  }
  SymbolHooks hooks;
};

TEST_F(BreakSymbolTest, PartsReplaceTheSymbolOnItsLayerSelectedAndInFront) {
  auto* plan = static_cast<PlanShape*>(table.CreateControl(kClassCadShape));
  plan->render = 0x14000007;
  scene->AddObject(*plan, true);
  Box* box = Listed(500);
  Symbol* symbol = NewSymbol(2);
  symbol->members = {Part(0), Part(50)};
  box->Select(true);
  symbol->Select(true);

  // The box is not a symbol, so it does not appear in Symbols(). It still matters for the
  // selection: Do deselects it and Undo has to select it again.
  auto owned = std::make_unique<BreakCadSymbolCmd>(std::vector<Object*>{box, symbol});
  BreakCadSymbolCmd* cmd = owned.get();
  // The parts are already made by the constructor, before the command runs. Execute puts them in
  // the scene in place of the symbol.
  ASSERT_EQ(cmd->Parts().size(), 2u);
  EXPECT_EQ(cmd->Symbols(), std::vector<Object*>{symbol});
  history.Execute(std::move(owned));
  const std::vector<Object*> made = cmd->Parts();
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(InScene(symbol));
    for (Object* part : made) {
      EXPECT_TRUE(InScene(part));
      EXPECT_TRUE(part->IsSelected());
      EXPECT_EQ(part->GetLayer(), 2);
      EXPECT_GT(part->GetRenderPriority(), plan->GetRenderPriority());
    }
    EXPECT_FALSE(box->IsSelected());
    // Both parts began with equal priorities. The new ones follow the member order, so the part at
    // x 50, listed second, lies in front of the first.
    EXPECT_LT(made[0]->GetRenderPriority(), made[1]->GetRenderPriority());
    EXPECT_EQ(static_cast<PlanShape*>(made[1])->pos.x, 50);

    history.Undo();
    EXPECT_TRUE(InScene(symbol));
    for (Object* part : made) EXPECT_FALSE(InScene(part));
    EXPECT_EQ(Selected(), Sorted({box, symbol}));
    history.Redo();
  }
  // Applied when dropped: the symbol goes, the parts stay.
  ControlRef symbolRef(symbol);
  // The loop ended with a redo, so the command owns the symbol outside the scene and frees it
  // here.
  history.Clear();
  table.ProcessControlDeletions();
  EXPECT_EQ(symbolRef.Get(), nullptr);
  EXPECT_TRUE(InScene(made[0]));
}

TEST_F(BreakSymbolTest, WhatASymbolBreaksInto) {
  // A symbol with its own content breaks into a copy of itself; one
  // without parts stays; without the hooks nothing breaks.
  Symbol* own = NewSymbol(1);
  own->ownContent = true;
  // The member is there to show which rule wins: with its own content set, the symbol gives one
  // copy of itself and its member list is not used.
  own->members = {Part(0)};
  Symbol* bare = NewSymbol(1);
  BreakCadSymbolCmd cmd({own, bare});
  ASSERT_EQ(cmd.Parts().size(), 1u);
  EXPECT_TRUE(cmd.Parts()[0]->IsKindOf(kClassCadSymbol));
  EXPECT_EQ(cmd.Symbols(), std::vector<Object*>{own});

  // The command learns a symbol's content only through the hooks. Even own, which has just given
  // one part, gives none without them.
  SetCadSymbolHooks(nullptr);
  BreakCadSymbolCmd without({own});
  EXPECT_TRUE(without.Parts().empty());
  SetCadSymbolHooks(&hooks);
}

// ---- TransformObjCmd.

TEST_F(GroupTest, TransformCmdAppliesAndRevertsEveryRecord) {
  Box* a = Listed(0);
  Box* b = Listed(100);
  std::vector<std::unique_ptr<TransformObj>> records;
  for (Box* box : {a, b}) {
    std::unique_ptr<TranslateObj> record(box->CreateTranslator());
    // The offset is added to the box's position: a goes from (0, 0, 0) to (5, 0, -5) and b from
    // (100, 0, 0) to (105, 0, -5).
    record->SetOffset(Point3(5, 0, -5));
    records.push_back(std::move(record));
  }
  history.Execute(std::make_unique<TransformObjCmd>(std::move(records), 0));
  EXPECT_EQ(a->pos.x, 5);
  EXPECT_EQ(b->pos.z, -5);
  history.Undo();
  EXPECT_EQ(a->pos.x, 0);
  EXPECT_EQ(b->pos.x, 100);
  // A deleted object is skipped.
  scene->DeleteObject(*a, true);
  table.ProcessControlDeletions();
  // The command still holds the record for a, whose object is gone. Passing over it must not end
  // the loop, so b moves from 100 to 105 again.
  history.Redo();
  EXPECT_EQ(b->pos.x, 105);
}

}  // namespace
