/*
 * Checks the walkthrough query against a table of scene and application states, building a new
 * fake application, and a stub scene where the row asks for one, before each call.
 */
#include "core/walkthroughstate.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fakeapp.h"
#include "support/stubobjectscene.h"

namespace {

// Either side saying so is enough; a scene that says no does not overrule
// the application.
TEST(WalkthroughStateTest, SceneOrApplicationEitherCounts) {
  struct Case {
    bool withScene;
    bool sceneRuns;
    bool appRuns;
    bool expected;
  };
  const Case cases[] = {
      {false, false, false, false}, {false, false, true, true}, {true, false, false, false},
      {true, true, false, true},    {true, false, true, true},  {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.withScene << " runs " << c.sceneRuns
                                    << ", app runs " << c.appRuns);
    FakeApp app;
    app.walkthrough = c.appRuns;
    // Stays null for rows without a scene, whose sceneRuns value is then unused; being declared
    // after app, it is destroyed before it in each round.
    std::unique_ptr<StubObjectScene> scene;
    if (c.withScene) {
      scene = std::make_unique<StubObjectScene>();
      scene->walkthrough = c.sceneRuns;
    }
    EXPECT_EQ(WalkthroughRunningInSceneOrApp(), c.expected);
  }
}

}  // namespace
