// Deck stairs in Hortane Pro, run whole: a deck drawn with its tool, then
// the menu's "Deck Stairs" starts the stairs tool with the stairs' options;
// a click on the deck hangs stairs from its nearest edge; the stairs' panel
// changes the tread run, which Undo and Redo in the Edit menu take back and
// forth; the design saved and opened again holds the same stairs on the
// same deck.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/buildings/deck.h"
#include "objects/buildings/deckstairs.h"
#include "programfixture.h"
#include "ui/deckpanels.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdDeck = 1505;
constexpr int kCmdDeckStairs = 1506;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The keys but the references between objects ("Index", "Magic"), which
// name controls by their place in the table of the run that wrote them.
QStringList WithoutReferences(QStringList lines) {
  lines.removeIf([](const QString& line) {
    return line.startsWith(QLatin1String("Index=")) || line.startsWith(QLatin1String("Magic="));
  });
  return lines;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // A deck of four edges to hang the stairs from.
  ASSERT_TRUE(Trigger(frame, kCmdDeck)) << "no live \"Deck\" menu item";
  const ViewSquare square = MiddleOfView();
  const int left = square.left, right = square.right, top = square.top, bottom = square.bottom;
  ClickSquareOutline(square);
  ASSERT_TRUE(Frames(2));
  std::vector<Deck*> decks = SceneObjectsOf<Deck>();
  ASSERT_EQ(decks.size(), 1u) << "the clicks made no deck";
  Deck* deck = decks[0];

  // The menu item starts the stairs tool with the stairs' options.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdDeckStairs)) << "the Deck Stairs button is not live";
  ASSERT_TRUE(Trigger(frame, kCmdDeckStairs)) << "no live \"Deck Stairs\" menu item";
  auto* options = dynamic_cast<DeckStairsPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no stairs options";
  EXPECT_TRUE(options->IsListForm());
  EXPECT_EQ(options->GetHelpId(), DeckStairsPropDlg::kListHelpId);

  // On the deck, near the middle of its top edge.
  ClickInView(QPoint((left + right) / 2, top + (bottom - top) / 10), Qt::LeftButton);
  ASSERT_TRUE(Frames(2));
  std::vector<DeckStairs*> flights = SceneObjectsOf<DeckStairs>();
  ASSERT_EQ(flights.size(), 1u) << "the click hung no stairs";
  DeckStairs* stairs = flights[0];
  EXPECT_EQ(stairs->GetHost(), deck);
  EXPECT_TRUE(deck->HasStairs(stairs));
  EXPECT_FLOAT_EQ(stairs->GetRun(), 11.0f);
  EXPECT_GE(stairs->GetTreadCount(), 1);
  EXPECT_NE(stairs->GetModel(), nullptr) << "the stairs have no model";

  // The panel of the selected stairs takes a new run as one undo step.
  ASSERT_NE(GetScene(), nullptr);
  GetScene()->SelectObjects({stairs});
  ASSERT_TRUE(Frames(2));
  auto* panel = dynamic_cast<DeckStairsPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected stairs show no stairs panel";
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetHelpId(), DeckStairsPropDlg::kSelectionHelpId);
  ASSERT_NE(panel->FindControl(DeckStairs::kPropRun), nullptr);
  panel->OnControl(DeckStairs::kPropRun, QStringLiteral("12"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(stairs->GetRun(), 12.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(stairs->GetRun(), 11.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(stairs->GetRun(), 12.0f);
  ASSERT_TRUE(Frames(2));

  // Saved and opened again: the same keys, the stairs on the deck.
  const QStringList stairsKeys = SavedLines(*stairs);
  ASSERT_TRUE(SaveAndReopen(app, path));
  decks = SceneObjectsOf<Deck>();
  flights = SceneObjectsOf<DeckStairs>();
  ASSERT_EQ(decks.size(), 1u);
  ASSERT_EQ(flights.size(), 1u);
  EXPECT_EQ(WithoutReferences(SavedLines(*flights[0])), WithoutReferences(stairsKeys));
  EXPECT_EQ(flights[0]->GetHost(), decks[0]);
  EXPECT_TRUE(decks[0]->HasStairs(flights[0]));
  EXPECT_FLOAT_EQ(flights[0]->GetRun(), 12.0f);
  done = true;
}

}  // namespace

TEST(DeckStairsInTheProgram, HangFromADeckEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/deckstairs.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
