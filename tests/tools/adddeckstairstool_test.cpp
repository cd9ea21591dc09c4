// The deck stairs' add tool with the real stairs and decks: registered
// over the stairs' options; pointed at the ground beside a deck its preview
// hangs from that deck's nearest edge with the options' values, and a click
// adds the stairs there.

#include "tools/adddeckstairstool.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "core/proprecord.h"
#include "geometry/pickcontext.h"
#include "geometry/polyline.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "platform/stringtable.h"
#include "support/squaredeck.h"
#include "tools/toolclasses.h"
#include "tools/toolhooks.h"
#include "transformtest.h"

namespace {

class AddDeckStairsToolTest : public transformtest::TransformToolTest {
 public:
  AddDeckStairsToolTest()
      : TransformToolTest(std::vector<ControlCreator*>{GetCreatorDeck(), GetCreatorDeckStairs()}) {
    std::vector<ControlCreator*> creators;
    AppendDeckStairsToolCreators(creators);
    for (ControlCreator* creator : creators) registry.Register(creator);
    InstallToolHooks();
  }
  ~AddDeckStairsToolTest() override {
    scene->Tools().DestroyTool();
    UninstallToolHooks();
  }

  // A square deck from (x, z) with the side, standing 30 high.
  Deck* AddDeck(float x, float z, float side) {
    Deck* deck = MakeSquareDeck(table, x, z, side, 30.0f);
    scene->AddObject(deck, true);
    return deck;
  }

  std::vector<DeckStairs*> StairsInScene() const {
    std::vector<DeckStairs*> out;
    for (Object* object : scene->GetObjectList().UpdateOrder())
      if (auto* stairs = dynamic_cast<DeckStairs*>(object)) out.push_back(stairs);
    return out;
  }
};

TEST_F(AddDeckStairsToolTest, IsRegisteredOverTheStairsOptions) {
  int found = 0;
  for (const ControlCreator* creator : ToolCreators())
    if (creator->GetClassId() == kClassAddDeckStairsTool) ++found;
  EXPECT_EQ(found, 1);
  AddDeck(500, 500, 200);
  auto* tool = Use<AddDeckStairsTool>(kClassAddDeckStairsTool);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetObjectClassId(), kClassDeckStairs);
  EXPECT_EQ(tool->GetDefaultProps(), &DeckStairs::ClassPropList());
  EXPECT_EQ(tool->GetHostClassId(), kClassDeck);
  const QStringList fields = platform::LoadString(tool->GetCommandId()).split(QLatin1Char('\n'));
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0], QStringLiteral("Deck Stairs"));
}

TEST_F(AddDeckStairsToolTest, ThePreviewHangsFromTheNearestDeckAndAClickAddsIt) {
  Deck* deck = AddDeck(500, 500, 200);
  // A lawn in front of it.
  transformtest::Block* lawn = Add(Point3(400, -1, 300), Point3(800, 0, 500));
  lawn->SetFlags(PickContext::kObjectGroundSurface, true);
  PropRecordList& options = DeckStairs::ClassPropList();
  const PropRecordList saved = options;
  options.Add(PropRecord::InitFloat(DeckStairs::kPropWidth, 1, 48.0f, 0, 12.0f, 24000.0f,
                                    QStringLiteral("Total width"), 12.0f, 1200.0f, 1, 0));
  auto* tool = Use<AddDeckStairsTool>(kClassAddDeckStairsTool);
  ASSERT_NE(tool, nullptr);
  ASSERT_FALSE(tool->IsRefused());

  // On the ground in front of the deck's near edge (z = 500).
  const QPoint beside = Screen(Point3(600, 0, 470));
  scene->OnMouseMove(beside);
  auto* preview = dynamic_cast<DeckStairs*>(tool->GetPreview());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetHost(), deck);
  EXPECT_FLOAT_EQ(preview->GetWidth(), 48.0f);
  EXPECT_NEAR(preview->GetEdgePoint().pos.x, 600.0f, 0.5f);
  EXPECT_NEAR(preview->GetEdgePoint().pos.z, 500.0f, 0.5f);
  EXPECT_TRUE(StairsInScene().empty());

  scene->OnLButtonDown(beside);
  scene->OnLButtonUp(beside);
  const std::vector<DeckStairs*> added = StairsInScene();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0]->GetHost(), deck);
  EXPECT_TRUE(deck->HasStairs(added[0]));
  EXPECT_FALSE(added[0]->IsUpdating());
  EXPECT_NEAR(PolylineLengthOf(added[0]->GetCoveredEdge(), false), 48.0f, 1e-2f);
  options = saved;
}

}  // namespace
