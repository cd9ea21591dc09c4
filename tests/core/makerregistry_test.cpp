// The registry of makers: one slot per interface, Set handing back the
// maker it replaced, and a fake registered under the interface it stands in
// for, never under its own class.

#include "core/makerregistry.h"

#include <gtest/gtest.h>

namespace {

class LeafMaker {
 public:
  virtual ~LeafMaker() = default;
  virtual int Leaves() = 0;
};

class StoneMaker {
 public:
  virtual ~StoneMaker() = default;
};

class FakeLeafMaker final : public LeafMaker {
 public:
  explicit FakeLeafMaker(int leaves) : leaves_(leaves) {}
  int Leaves() override { return leaves_; }

 private:
  int leaves_;
};

TEST(MakerRegistryTest, EachInterfaceHasItsOwnSlotAndSetReturnsThePreviousMaker) {
  FakeLeafMaker first(1);
  FakeLeafMaker second(2);
  StoneMaker stones;
  ASSERT_EQ(GetMaker<LeafMaker>(), nullptr);
  ASSERT_EQ(GetMaker<StoneMaker>(), nullptr);

  struct Step {
    LeafMaker* set;
    LeafMaker* previous;
  };
  const Step steps[] = {{&first, nullptr}, {&second, &first}, {&second, &second},
                        {nullptr, &second}};
  for (const Step& step : steps) {
    EXPECT_EQ(SetMaker<LeafMaker>(step.set), step.previous);
    EXPECT_EQ(GetMaker<LeafMaker>(), step.set);
    // Another interface's slot is never touched.
    EXPECT_EQ(GetMaker<StoneMaker>(), nullptr);
  }

  EXPECT_EQ(SetMaker<StoneMaker>(&stones), nullptr);
  EXPECT_EQ(GetMaker<LeafMaker>(), nullptr);
  SetMaker<StoneMaker>(nullptr);
}

TEST(MakerRegistryTest, AFakeIsFoundThroughTheInterfaceItWasRegisteredFor) {
  FakeLeafMaker fake(7);
  LeafMaker* const previous = SetMaker<LeafMaker>(&fake);
  ASSERT_NE(GetMaker<LeafMaker>(), nullptr);
  EXPECT_EQ(GetMaker<LeafMaker>()->Leaves(), 7);
  // The fake's own class names no slot of its own.
  EXPECT_EQ(GetMaker<FakeLeafMaker>(), nullptr);
  SetMaker<LeafMaker>(previous);
  EXPECT_EQ(GetMaker<LeafMaker>(), nullptr);
}

}  // namespace
