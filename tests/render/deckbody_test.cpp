// A deck built through the rendering layer's maker: the railing flags of
// its outline points, the heights it takes from the ground, and the parts
// it keeps.
#include "render/deckbody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/controltable.h"
#include "core/creator.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckbody.h"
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
    previousMaker_ = SetDeckBodyMaker(nullptr);
    RegisterDeckBody();
    registry_.Register(GetCreatorDeck());
    previousTable_ = ControlTable::SetCurrent(&table_);
  }
  void TearDown() override {
    table_.DestroyAll();
    ControlTable::SetCurrent(previousTable_);
    UnregisterDeckBody();
    SetDeckBodyMaker(previousMaker_);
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

}  // namespace
