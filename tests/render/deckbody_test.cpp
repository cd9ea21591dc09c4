// A deck built through the rendering layer's maker: the railing flags of
// its outline points, the heights it takes from the ground, and the parts
// it keeps.
#include "render/bodies/deck_maker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/buildings/building.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
#include "render/bodies/bodymakers.h"
#include "render/deckmodel.h"
#include "render/mesh.h"
#include "render/model.h"
#include "render/nulldevice.h"
#include "render/part.h"
#include "support/fakeapp.h"

namespace {

class DeckBodyTest : public testing::Test {
 protected:
  void SetUp() override {
    previousDevice_ = SetDevice(&device_);
    previousMaker_ = SetMaker<DeckBodyMaker>(nullptr);
    RegisterBodyMaker<DeckBodyMaker>();
    registry_.Register(GetCreatorDeck());
    registry_.Register(GetCreatorScene());
    registry_.Register(GetCreatorBuilding());
    previousTable_ = ControlTable::SetCurrent(&table_);
  }
  void TearDown() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UnregisterBodyMaker<DeckBodyMaker>();
    SetMaker<DeckBodyMaker>(previousMaker_);
    SetDevice(previousDevice_);
  }

  // A 144 x 96 deck whose edges carry the railing flags given (the edge
  // from corner i is flagged by railed[i]).
  Deck& MakeDeck(const std::vector<float>& railed, float elevation) {
    Deck& deck = *static_cast<Deck*>(table_.CreateControl(kClassDeck));
    Shape shape;
    const std::vector<Point3> corners{Point3(0, 0, 0), Point3(144, 0, 0), Point3(144, 0, 96),
                                      Point3(0, 0, 96)};
    shape.SetFromPoints(Matrix4(), corners, std::vector<int32_t>(4, kPointLine), true);
    for (size_t i = 0; i < railed.size(); ++i)
      shape.curves[0]->points[i].params[Deck::kParamRailing] = railed[i];
    deck.SetStyleName(QString());
    deck.SetProp(Deck::kPropElevation, QString::number(elevation));
    // Taken from another deck: the flags stay as they are.
    deck.InitFromShape(shape, kClassDeck, nullptr);
    return deck;
  }

  FakeApp app_;
  NullDevice device_;
  Device* previousDevice_ = nullptr;
  DeckBodyMaker* previousMaker_ = nullptr;
  CreatorRegistry registry_;
  ControlTable table_{registry_};
  ControlTable* previousTable_ = nullptr;
};

TEST_F(DeckBodyTest, TheOutlinePointsRailingFlagsDecideTheRailing) {
  struct Case {
    std::vector<float> railed;
    float length;
  };
  const std::vector<Case> cases = {{{1, 1, 1, 1}, 480.0f},
                                   {{1, 0, 1, 1}, 384.0f},  // the east edge is open
                                   {{0, 0, 0, 0}, 0.0f}};
  for (const Case& c : cases) {
    Deck& deck = MakeDeck(c.railed, 30.0f);
    EXPECT_NEAR(deck.GetRailingLength(), c.length, 0.01f);
    EXPECT_FLOAT_EQ(deck.GetSurfaceHeight(), 30.0f);
    EXPECT_NE(deck.GetTopPart(), nullptr);
    EXPECT_NE(deck.GetFramePart(), nullptr);
    ASSERT_NE(deck.GetModel(), nullptr);
    Part* frame = deck.GetModel()->FindPart(QStringLiteral("Frame"));
    ASSERT_NE(frame, nullptr);
    bool railing = false;
    for (const Mesh* mesh : frame->Meshes())
      if (mesh->Material().RenderClass() == Deck::kPartRailing) railing = true;
    EXPECT_EQ(railing, c.length > 0.0f);
  }
}

// The houses a deck's build looks at for its ledger: those whose walls come
// near its outline, in the scene's order, and the ledger comes out as it
// would from every house of the scene.
TEST_F(DeckBodyTest, TheLedgerLooksOnlyAtHousesNearTheDeck) {
  auto* scene = static_cast<Scene*>(table_.CreateControl(kClassScene));
  ASSERT_NE(scene, nullptr);
  scene->Document().NewDocument();
  struct House {
    const char* name;
    float x0, z0, x1, z1;
    bool near;
  };
  // The deck covers (0, 0) to (144, 96).
  const std::vector<House> houses = {
      {"far away", 5000, 5000, 5200, 5200, false},
      {"against the east edge", 144, -50, 400, 150, true},
      {"34 off the south edge", 0, 130, 144, 300, false},
      {"off the south-east corner", 160, 110, 300, 300, true},
      {"40 off the west edge", -300, 0, -40, 96, false},
  };
  std::vector<std::vector<Point3>> allWalls;
  std::vector<Building*> buildings;
  for (const House& h : houses) {
    auto* house = static_cast<Building*>(table_.CreateControl(kClassBuilding));
    ASSERT_NE(house, nullptr);
    house->InitFromPoints({Point3(h.x0, 0, h.z0), Point3(h.x1, 0, h.z0), Point3(h.x1, 0, h.z1),
                           Point3(h.x0, 0, h.z1)},
                          Building::ClassPropList());
    scene->AddObject(*house, true);
    buildings.push_back(house);
  }
  Deck& deck = MakeDeck({1, 1, 1, 1}, 30.0f);

  DeckBuildInput input;
  FillDeckBuildInput(deck, input);
  std::vector<DeckLedgerWall> expected;
  DeckBuildInput every = input;
  every.walls.clear();
  // In the scene's update order, which settles equal overlaps.
  for (Object* object : scene->GetObjectList().UpdateOrder()) {
    const auto found = std::find(buildings.begin(), buildings.end(), object);
    if (found == buildings.end()) continue;
    DeckLedgerWall wall;
    (*found)->GetShape()->GetFirstCurvePoints(wall.points);
    wall.bottom = (*found)->GetWallFootHeight();
    wall.height = (*found)->GetWallHeight();
    every.walls.push_back(wall);
    if (houses[static_cast<size_t>(found - buildings.begin())].near) expected.push_back(wall);
  }
  ASSERT_EQ(every.walls.size(), houses.size());
  ASSERT_EQ(input.walls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(input.walls[i].points, expected[i].points) << i;
    EXPECT_EQ(input.walls[i].bottom, expected[i].bottom) << i;
    EXPECT_EQ(input.walls[i].height, expected[i].height) << i;
  }

  // The ledger lies against the east house (not on a longer edge), as it
  // does when every house is looked at.
  for (DeckBuildInput* in : {&input, &every}) {
    in->settings.addJoists = true;
    in->settings.addPostsBeams = true;
  }
  Model model(QStringLiteral("Deck1"));
  Model everyModel(QStringLiteral("Deck2"));
  const DeckBuildReport near = DeckBuilder().Build(input, model);
  const DeckBuildReport all = DeckBuilder().Build(every, everyModel);
  EXPECT_NEAR(near.ledgerStart.x, 144.0f, 0.001f);
  EXPECT_NEAR(near.ledgerEnd.x, 144.0f, 0.001f);
  EXPECT_EQ(near.ledgerStart, all.ledgerStart);
  EXPECT_EQ(near.ledgerEnd, all.ledgerEnd);
  EXPECT_EQ(near.ledgerDirection, all.ledgerDirection);
  EXPECT_EQ(near.joists.size(), all.joists.size());
  EXPECT_EQ(near.posts.size(), all.posts.size());
}

}  // namespace
