// The host-attached add tools, through a small stairs tool over deck boxes:
// where the preview attaches (the host under the cursor, the nearest host
// from any other surface, no change over empty space), the cursor and the
// drawing that show whether it has a host, the click that adds only an
// attached preview, the host check at the start, and the window tool's
// registration.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <vector>

#include "core/proprecord.h"
#include "objects/general/window.h"
#include "platform/messagebox.h"
#include "platform/stringtable.h"
#include "render/rendercontext.h"
#include "tools/placement.h"
#include "tools/placementhost.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

using transformtest::Block;
using transformtest::ExpectNear;

// A deck: a box the stairs hang from.
class DeckBox : public Block {
 public:
  // The same id StairsTool returns from GetHostClassId and Stairs::AttachTo tests for, so these
  // boxes are what both the tool and the stairs accept as hosts.
  static constexpr int kClassId = kClassDeck;
  using Block::Block;
  int GetClassId() const override { return kClassId; }
};

// Stairs that take the point given as their place on the host: the one
// host offered, or without one the visible deck of the scene whose middle
// lies nearest.
class Stairs : public Block {
 public:
  static constexpr int kClassId = kClassDeckStairs;
  using Block::Block;
  int GetClassId() const override { return kClassId; }
  // Counts instead of rendering, so a test can tell whether the tool's own Draw passed the call on
  // to the preview.
  void Draw(RenderContext*) override { ++draws; }
  // A null list means search the scene, an empty list means no host, and otherwise the first entry
  // wins. With decks centred at x 470 and 730, both at z 600, a search from (640, 0, 600) measures
  // 170 and 90 and takes the one at 730.
  void AttachTo(const Point3& point, int snapMode, float maxDistance,
                const std::vector<Object*>* hosts) override {
    // Copies the list, since the caller's vector may not outlive the call, and keeps null apart
    // from an empty list.
    offered = hosts ? std::optional<std::vector<Object*>>(*hosts) : std::nullopt;
    mode = snapMode;
    limit = maxDistance;
    Object* found = nullptr;
    if (hosts) {
      found = hosts->empty() ? nullptr : hosts->front();
    } else if (Scene* scene = GetScene()) {
      // Starting at the limit with a strict comparison leaves out a deck exactly maxDistance away;
      // of two equally near decks the earlier in update order stays.
      float best = maxDistance;
      for (Object* object : scene->GetObjectList().UpdateOrder()) {
        if (!object->IsKindOf(kClassDeck) || object->IsHidden()) continue;
        const BoundingBox box = object->GetBounds();
        // Distance is measured in plan, from the middle of the box; height plays no part.
        const float dx = (box.min.x + box.max.x) * 0.5f - point.x;
        const float dz = (box.min.z + box.max.z) * 0.5f - point.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        if (distance < best) {
          best = distance;
          found = object;
        }
      }
    }
    // Without a host the old host and place stay as they were, though offered, mode and limit
    // already describe this call.
    if (!found) return;
    host = found;
    place = point;
  }
  Object* GetHost() const override { return host; }

  Object* host = nullptr;
  // Changes together with host, so it means nothing while host is null.
  Point3 place;
  // Empty both before a call and after a call with a null list; a test that reads it must reset it
  // first and find out in another way that the call took place.
  std::optional<std::vector<Object*>> offered;
  int mode = 0;
  float limit = 0.0f;
  int draws = 0;
};

// The refusal message carries this string's text as its argument, which TheStartNeedsAVisibleHost
// compares with "Deck".
constexpr int kDeckNameId = 6439;  // "Deck"

// Supplies only ids, defaults and a counter. Making, attaching, drawing and adding the preview are
// left to HostPlacementTool, which is what these tests exercise.
class StairsTool : public HostPlacementTool {
 public:
  static constexpr int kClassId = kClassAddDeckStairsTool;
  // The first line of this command's string is the name the undo step is expected to have.
  static constexpr int kCommandId = 1506;
  using HostPlacementTool::HostPlacementTool;
  int GetClassId() const override { return kClassId; }
  int GetCommandId() override { return kCommandId; }
  int GetObjectClassId() const override { return Stairs::kClassId; }
  PropRecordList* GetDefaultProps() override { return &defaults; }
  int GetHostClassId() const override { return kClassDeck; }
  std::vector<int> GetHostCheckNameIds() const override { return {kDeckNameId}; }
  void SetupPreview(Object&) override { ++setups; }

  PropRecordList defaults;
  int setups = 0;
};

struct Message {
  int id;
  QString argument;
};
// Answers each message box with OK at once and records it, so a refused start neither waits for a
// user nor goes unnoticed.
class MessageFrame : public SceneFrame {
 public:
  int MessageBox(int stringId, const QString& argument, int) override {
    messages.push_back({stringId, argument});
    return platform::kIdOk;
  }
  std::vector<Message> messages;
};

// Replaces the scene frame and registers the three test classes, so that decks, stairs and the
// tool can be created by class id.
class PlacementHostTest : public transformtest::TransformToolTest {
 public:
  PlacementHostTest() {
    previousFrame_ = SetSceneFrame(&messages);
    registry.Register(&deckCreator_);
    registry.Register(&stairsCreator_);
    registry.Register(&toolCreator_);
    InstallToolHooks();
  }
  // The tool goes first, while hooks and frame are still in place. The earlier frame must be back
  // before this object dies, because the installed one is a member of it.
  ~PlacementHostTest() override {
    ClearHeldKeys();
    scene->Tools().DestroyTool();
    UninstallToolHooks();
    SetSceneFrame(previousFrame_);
  }

  // Adds a deck standing on the ground with its top at y 30, which is why points on a deck are
  // given with that height.
  DeckBox* Deck(float x0, float z0, float x1, float z1) {
    auto* deck = static_cast<DeckBox*>(table.CreateControl(kClassDeck));
    deck->local = BoundingBox(Point3(x0, 0, z0), Point3(x1, 30, z1));
    scene->AddObject(deck, true);
    return deck;
  }
  StairsTool* Start() { return Use<StairsTool>(StairsTool::kClassId); }
  Stairs* PreviewOf(StairsTool* tool) const { return static_cast<Stairs*>(tool->GetPreview()); }
  void MoveTo(const QPoint& p) { scene->OnMouseMove(p); }
  // Sends no move of its own, so a test must move the cursor first if it wants the preview updated
  // before the press.
  void Click(const QPoint& p) {
    scene->OnLButtonDown(p);
    scene->OnLButtonUp(p);
  }
  // Delivers what was posted, including the tool change that follows a click or a refusal.
  void NextFrame() { table.DeliverPostedEvents(); }
  int ObjectCount() const { return static_cast<int>(scene->GetObjectList().UpdateOrder().size()); }

  MessageFrame messages;

 private:
  SceneFrame* previousFrame_ = nullptr;
  ClassCreator<DeckBox> deckCreator_;
  ClassCreator<Stairs> stairsCreator_;
  ClassCreator<StairsTool> toolCreator_;
};

// One tool runs through all the steps, so each starts from the attachment the one before left
// behind.
TEST_F(PlacementHostTest, ThePreviewAttachesToWhatTheCursorPointsAt) {
  DeckBox* east = Deck(700, 560, 760, 640);
  DeckBox* west = Deck(440, 560, 500, 640);
  // The ground-level surface (a lawn) between them.
  Block* lawn = Add(Point3(520, -1, 500), Point3(680, 0, 700));
  lawn->SetFlags(PickContext::kObjectGroundSurface, true);
  // A plain object that no host search takes.
  Add(Point3(600, 0, 380), Point3(640, 40, 420));

  StairsTool* tool = Start();
  ASSERT_FALSE(tool->IsRefused());
  struct Step {
    const char* name;
    QPoint at;
    Object* host;              // the host afterwards
    bool searchesAll;          // no host offered: every deck is a candidate
    std::optional<Point3> place;  // the attach point asked for, when asked
  };
  // The order matters: the lawn step must switch from west to east to pass, and the last two
  // expect the east deck only because the third step attached there.
  const std::vector<Step> steps = {
      {"on the west deck", Over(west), west, false, Point3(470, 30, 600)},
      {"on the lawn: the nearest of all decks", Screen(Point3(640, 0, 600)), east, true,
       Point3(640, 0, 600)},
      {"on the east deck", Over(east), east, false, Point3(730, 30, 600)},
      {"empty space: where it was", Screen(Point3(300, 0, 900)), east, false, std::nullopt},
      {"a plain object is empty space too", Screen(Point3(620, 40, 400)), east, false,
       std::nullopt},
  };
  // Set by the first step, which has a place, before a step without one reads it.
  std::optional<Point3> lastPlace;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Stairs* before = PreviewOf(tool);
    // Clears the record of the previous move; before the first move there is no preview yet.
    if (before) before->offered.reset();
    MoveTo(s.at);
    Stairs* preview = PreviewOf(tool);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->host, s.host);
    if (s.place) {
      // The cursor is a whole pixel, so the point found under it can differ a little from the one
      // projected. The match also proves that AttachTo ran, which an empty offered list alone
      // would not.
      ExpectNear(preview->place, *s.place, 2.5f);
      EXPECT_EQ(preview->mode, kHostSnapKinds);
      EXPECT_EQ(preview->limit, kHostSearchLimit);
      if (s.searchesAll) {
        EXPECT_FALSE(preview->offered.has_value());
      } else {
        ASSERT_TRUE(preview->offered.has_value());
        EXPECT_EQ(*preview->offered, std::vector<Object*>{s.host});
      }
      lastPlace = preview->place;
    } else {
      // Much tighter than above, because nothing may have moved at all.
      ExpectNear(preview->place, *lastPlace, 1e-4f);
    }
    // The set-up runs on every move, so the options show at once.
    EXPECT_GT(tool->setups, 0);
  }
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(PlacementHostTest, CursorAndDrawingShowWhetherThePreviewHasAHost) {
  DeckBox* deck = Deck(700, 560, 760, 640);
  StairsTool* tool = Start();
  RenderContext context;
  // Over empty space first: a preview without a host, neither drawn nor
  // addable.
  MoveTo(Screen(Point3(300, 0, 900)));
  Stairs* preview = PreviewOf(tool);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->host, nullptr);
  EXPECT_EQ(LastToolCursorIndex(), HostPlacementTool::kCursorNoHost);
  tool->Draw(&context);
  EXPECT_EQ(preview->draws, 0);
  EXPECT_FALSE(scene->GetObjectList().Contains(preview)) << "the tool draws it";

  Click(Screen(Point3(300, 0, 900)));
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(PreviewOf(tool), preview) << "the click keeps tool and preview";
  // Had the click ended the tool, the switch would happen here.
  NextFrame();
  EXPECT_EQ(scene->Tools().GetTool(), tool);

  MoveTo(Over(deck));
  // The preview made without a host is the one that now attaches; no new object is needed.
  EXPECT_EQ(preview->host, deck);
  EXPECT_EQ(LastToolCursorIndex(), CreateTool::kCursorAddObject);
  tool->Draw(&context);
  EXPECT_EQ(preview->draws, 1);
}

TEST_F(PlacementHostTest, AClickAddsTheAttachedPreviewAndCtrlKeepsTheTool) {
  DeckBox* deck = Deck(700, 560, 760, 640);
  const int before = ObjectCount();
  StairsTool* tool = Start();
  // Held before the click, as it decides whether the tool stays armed afterwards.
  SetKeyDown(kKeyControl, true);
  MoveTo(Over(deck));
  Stairs* first = PreviewOf(tool);
  // Off to empty sky: still attached where it was, and added there.
  MoveTo(Screen(Point3(300, 0, 900)));
  Click(Screen(Point3(300, 0, 900)));
  EXPECT_EQ(PreviewOf(tool), nullptr);
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.GetUndoName(),
            platform::LoadString(StairsTool::kCommandId).section(QLatin1Char('\n'), 0, 0));
  EXPECT_EQ(first->host, deck);
  EXPECT_FALSE(first->IsUpdating());
  NextFrame();
  ASSERT_EQ(scene->Tools().GetTool(), tool);
  EXPECT_TRUE(tool->IsArmed());

  // The next move makes a fresh preview; the last click without Ctrl ends
  // the tool.
  SetKeyDown(kKeyControl, false);
  MoveTo(Over(deck));
  Stairs* second = PreviewOf(tool);
  ASSERT_NE(second, nullptr);
  // The first stairs still exist in the design, so a different address really means a different
  // object.
  EXPECT_NE(second, first);
  Click(Over(deck));
  EXPECT_EQ(history.Count(), 2);
  NextFrame();
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassMoveTool);
  scene->FlushPendingObjects();
  // The two added stairs and nothing else: no preview is left over once the pending objects are
  // flushed.
  EXPECT_EQ(ObjectCount(), before + 2);
}

TEST_F(PlacementHostTest, AToolEndedBeforeItsClickDestroysThePreview) {
  Deck(700, 560, 760, 640);
  const int before = ObjectCount();
  StairsTool* tool = Start();
  MoveTo(Screen(Point3(730, 30, 600)));
  ASSERT_NE(tool->GetPreview(), nullptr);
  // A reference that reads null once the object is destroyed; a plain pointer would be left
  // dangling.
  const ControlRef preview = tool->GetPreview()->GetRef();
  scene->SetTool(kClassMoveTool);
  EXPECT_EQ(preview.Get(), nullptr);
  EXPECT_EQ(ObjectCount(), before);
  EXPECT_EQ(history.Count(), 0);
}

TEST_F(PlacementHostTest, TheStartNeedsAVisibleHost) {
  struct Case {
    const char* name;
    bool deck;
    bool typeHidden;
    int message;  // 0: the tool starts
  };
  // The second case adds the deck and the third reuses it, so between those two only the type
  // filter differs.
  const Case cases[] = {
      {"no deck", false, false, CreateTool::kMsgNoVisibleHost},
      {"decks hidden by type", true, true, CreateTool::kMsgHostTypeHidden},
      {"a deck", true, false, 0},
  };
  bool decked = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.deck && !decked) {
      Deck(700, 560, 760, 640);
      decked = true;
    }
    // A filter entry is the class id combined with the hidden flag; the empty list lifts the
    // filter left by the case before.
    scene->SetTypeFilters(
        c.typeHidden ? std::vector<uint32_t>{static_cast<uint32_t>(kClassDeck) | kTypeFilterHidden}
                     : std::vector<uint32_t>{});
    messages.messages.clear();
    StairsTool* tool = Start();
    // Moves for a refused tool as well, to show that it makes no preview even with the cursor
    // where the deck stands.
    MoveTo(Screen(Point3(730, 30, 600)));
    if (c.message == 0) {
      EXPECT_FALSE(tool->IsRefused());
      EXPECT_TRUE(messages.messages.empty());
      EXPECT_NE(tool->GetPreview(), nullptr);
    } else {
      EXPECT_TRUE(tool->IsRefused());
      ASSERT_EQ(messages.messages.size(), 1u);
      EXPECT_EQ(messages.messages[0].id, c.message);
      EXPECT_EQ(messages.messages[0].argument, QStringLiteral("Deck"));
      EXPECT_EQ(tool->GetPreview(), nullptr);
      NextFrame();
      EXPECT_NE(scene->Tools().GetTool(), tool);
    }
    // Ends a tool that did start, so the next case begins with a fresh host check.
    scene->SetTool(kClassMoveTool);
  }
  scene->SetTypeFilters({});
}

TEST_F(PlacementHostTest, TheWindowToolIsRegisteredOverTheWindowDefaults) {
  registry.Register(GetCreatorWindow());
  std::vector<ControlCreator*> creators;
  AppendHostPlacementToolCreators(creators);
  for (ControlCreator* creator : creators) registry.Register(creator);
  // Counting, rather than stopping at the first match, also catches a tool listed twice.
  int found = 0;
  for (const ControlCreator* creator : ToolCreators()) {
    if (creator->GetClassId() == kClassAddWindowTool) ++found;
  }
  EXPECT_EQ(found, 1);
  auto* tool = Use<AddWindowTool>(kClassAddWindowTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->IsKindOf(kClassAddWallObjectTool));
  EXPECT_EQ(tool->GetObjectClassId(), kClassWindow);
  EXPECT_EQ(tool->GetDefaultProps(), &Window::ClassPropList());
  EXPECT_EQ(tool->GetHostClassId(), kClassBuilding);
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  // Stops the test here if the string is not three lines, before a field is indexed.
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Window"));
  // No house in the design: refused, naming the house.
  EXPECT_TRUE(tool->IsRefused());
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].id, CreateTool::kMsgNoVisibleHost);
  EXPECT_EQ(messages.messages[0].argument, QStringLiteral("House"));
}

}  // namespace
