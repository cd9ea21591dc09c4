// The deck in Hortane Pro, run whole: the menu's "Deck" starts its add tool
// with the deck's options; three clicks in the view and a right click draw
// a closed deck of three points, every edge railed; the deck's panel
// changes its elevation; Undo and Redo in the Edit menu take the change
// back and forth, and the design saved and opened again holds the same
// deck.

#include <gtest/gtest.h>

#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/buildings/deck.h"
#include "ui/deckpanels.h"

namespace {

constexpr int kCmdDeck = 1505;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdDeck)) << "the Deck button is not live";

  ASSERT_TRUE(Trigger(frame, kCmdDeck)) << "no live \"Deck\" menu item";
  auto* options = dynamic_cast<DeckPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no deck options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), DeckPropDlg::kListHelpId);
  const float drawnElevation = Deck::ClassPropList().GetFloat(Deck::kPropElevation, -1.0f);

  const QSize size = GetView()->ClientSize();
  ClickInView(QPoint(size.width() * 4 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 4 / 10), Qt::LeftButton);
  ClickInView(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(2));
  std::vector<Deck*> decks = SceneObjectsOf<Deck>();
  ASSERT_EQ(decks.size(), 1u) << "the clicks made no deck";
  Deck* deck = decks[0];
  const Shape& shape = *deck->GetShape();
  ASSERT_EQ(shape.curves.size(), 1u);
  EXPECT_TRUE(shape.curves[0]->closed);
  EXPECT_EQ(shape.curves[0]->Count(), 3);
  for (const CurvePoint& point : shape.curves[0]->points)
    EXPECT_EQ(point.params[Deck::kParamRailing], 1.0f);
  EXPECT_FLOAT_EQ(deck->GetElevation(), drawnElevation);
  EXPECT_TRUE(deck->IsSelected());
  // It took the default style from its file and built its model.
  EXPECT_EQ(deck->GetStyleName(), QString::fromLatin1(kDefaultDeckStyle));
  EXPECT_FLOAT_EQ(deck->GetOwnBalusterWidth(), 0.75f);
  EXPECT_NE(deck->GetModel(), nullptr);

  // The panel of the selected deck takes a new elevation as one undo step.
  auto* panel = dynamic_cast<DeckPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected deck shows no deck panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), DeckPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(Deck::kPropElevation), nullptr);
  panel->OnControl(Deck::kPropElevation, QStringLiteral("40"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(deck->GetElevation(), 40.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(deck->GetElevation(), drawnElevation);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(deck->GetElevation(), 40.0f);
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(deck->NeedsRebuild());

  const QStringList before = SavedLines(*deck);
  ASSERT_TRUE(SaveAndReopen(app, path));
  decks = SceneObjectsOf<Deck>();
  ASSERT_EQ(decks.size(), 1u);
  EXPECT_EQ(SavedLines(*decks[0]), before);
  EXPECT_FLOAT_EQ(decks[0]->GetElevation(), 40.0f);
  done = true;
}

}  // namespace

TEST(DeckInTheProgram, ClickEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/deck.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
