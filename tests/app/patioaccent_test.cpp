// An accent drawn on a patio in Hortane Pro, run whole: the patio takes
// it into its paving in the frames that follow (the accent is not draped
// on the ground), lets it go on Undo and takes it again on Redo, keeps it
// when the patio is rebuilt, and carries it again once the design is saved
// and opened.

#include <gtest/gtest.h>

#include <QPoint>
#include <algorithm>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "core/scene.h"
#include "objects/paving/accent.h"
#include "objects/paving/patio.h"

namespace {

constexpr int kCmdPatio = 1522;
constexpr int kCmdAccentShape = 1578;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// Whether the patio carries the accent, and the accent knows it.
::testing::AssertionResult Carries(const Patio& patio, const AccentObject& accent) {
  const std::vector<ControlRef>& inset = patio.GetAccents();
  if (std::find(inset.begin(), inset.end(), accent.GetRef()) == inset.end())
    return ::testing::AssertionFailure() << "the patio lists " << inset.size() << " accents";
  const std::vector<ControlRef>& supports = accent.GetSupports();
  if (std::find(supports.begin(), supports.end(), patio.GetRef()) == supports.end())
    return ::testing::AssertionFailure() << "the accent does not list the patio";
  if (accent.IsDraped()) return ::testing::AssertionFailure() << "the accent is draped";
  return ::testing::AssertionSuccess();
}

void DrivePatioAndAccent(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";

  const ViewSquare square = MiddleOfView();
  ASSERT_TRUE(Trigger(frame, kCmdPatio)) << "no live \"Patio\" menu item";
  ClickSquareOutline(square);
  ASSERT_TRUE(Frames(2));
  ASSERT_EQ(SceneObjectsOf<Patio>().size(), 1u) << "the clicks made no patio";

  // A smaller square in the middle of the patio.
  const int insetX = (square.right - square.left) / 4;
  const int insetY = (square.bottom - square.top) / 4;
  ASSERT_TRUE(Trigger(frame, kCmdAccentShape)) << "no live \"Accent Shape\" menu item";
  ClickSquareOutline({square.left + insetX, square.right - insetX, square.top + insetY,
                      square.bottom - insetY});
  ASSERT_TRUE(Frames(3));
  const std::vector<AccentShape*> accents = SceneObjectsOf<AccentShape>();
  ASSERT_EQ(accents.size(), 1u) << "the clicks made no accent";
  Patio* patio = SceneObjectsOf<Patio>()[0];
  EXPECT_TRUE(Carries(*patio, *accents[0]));

  // Undo takes the accent out of the scene and out of the paving; Redo
  // brings it back into both.
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(SceneObjectsOf<AccentShape>().empty());
  EXPECT_TRUE(patio->GetAccents().empty());
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Frames(3));
  ASSERT_EQ(SceneObjectsOf<AccentShape>().size(), 1u);
  EXPECT_TRUE(Carries(*patio, *accents[0]));

  // A thicker slab: the paving is made anew, and the accent stays in it.
  patio->SetProp(Patio::kPropHeight, QStringLiteral("5"));
  ASSERT_TRUE(Frames(3));
  EXPECT_FLOAT_EQ(patio->GetHeight(), 5.0f);
  EXPECT_TRUE(Carries(*patio, *accents[0]));

  ASSERT_TRUE(SaveAndReopen(app, path));
  ASSERT_TRUE(Frames(3));
  ASSERT_EQ(SceneObjectsOf<Patio>().size(), 1u);
  ASSERT_EQ(SceneObjectsOf<AccentShape>().size(), 1u);
  EXPECT_TRUE(Carries(*SceneObjectsOf<Patio>()[0], *SceneObjectsOf<AccentShape>()[0]));
  done = true;
}

}  // namespace

TEST(PatioAccentInTheProgram, ThePatioCarriesTheAccentDrawnOnIt) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/patioaccent.hzp"), &DrivePatioAndAccent,
                         done),
            0);
  EXPECT_TRUE(done);
}
