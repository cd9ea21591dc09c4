// The welcome dialog: which link a point belongs to, what each click and
// key ends it with (no way of closing it may read as a choice), the
// tutorials link and the start-up switch that keep it open, and the
// choices reaching the welcome menu's commands through the real dialog.

#include "app/welcomedlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <string>
#include <vector>

#include "app/appwin.h"
#include "app/helpcommands.h"
#include "app/welcomemenu.h"
#include "platform/profile.h"

namespace {

// Takes the point from the link's own text rectangle, so tests that use it follow the layout,
// while literal points such as {233 - 60, 150} are tied to the present coordinates.
QPoint Centre(int area) { return IntroDlg::GetTextRect(area).center(); }

// A left click at the client point, as the window system sends it.
void Click(QWidget& widget, const QPoint& point) {
  // Only the press is sent, with no release, so the dialog must act on the press itself. sendEvent
  // delivers it before returning, which lets callers check the outcome on their next line.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), widget.mapToGlobal(QPointF(point)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

// Keeps each test away from the user's settings and browser: it switches to a separate profile
// with no file behind it, and replaces the URL opener with one that only records addresses.
class WelcomeDlgTest : public testing::Test {
 protected:
  WelcomeDlgTest() {
    previousProfile_ = platform::GetProfile().DisplayName();
    platform::SetProfileName(QStringLiteral("Hortane Welcome Dialog Test"));
    // The profile name is switched first, because FileName() is asked of the current profile and
    // the file removed here must be the test's own.
    QFile::remove(platform::GetProfile().FileName());
    previousOpener_ = HelpCommands::SetUrlOpener([this](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
  }
  ~WelcomeDlgTest() override {
    // The opener's lambda holds this fixture's pointer, so it has to be replaced before the
    // fixture goes. The file is likewise removed while the test's profile name is still set.
    HelpCommands::SetUrlOpener(previousOpener_);
    QFile::remove(platform::GetProfile().FileName());
    platform::SetProfileName(previousProfile_);
  }

  // Reads the stored value rather than the dialog's state. A profile without the entry counts as
  // 1, switched on.
  static int ShowIntro() {
    return platform::GetProfile().GetProfileInt(QStringLiteral("Settings"),
                                                QStringLiteral("ShowIntro"), 1);
  }

  std::vector<QUrl> opened;
  QString previousProfile_;
  HelpCommands::UrlOpener previousOpener_;
};

}  // namespace

TEST(WelcomeDlgHitTest, PointsFindTheirLinks) {
  // An area of -1 means no link. The reach left of the text ends between 60 and 69 pixels: x 173
  // still hits, x 164 does not. Overlaps do not simply go to the lowest or highest number: the new
  // design (0) wins over the saved one (1), but the sample (2) wins over it too.
  const struct {
    const char* name;
    QPoint point;
    int area;
  } cases[] = {
      {"on the first link", Centre(0), 0},
      {"60 pixels left of a link's text", {233 - 60, 150}, 0},
      {"69 pixels left of it", {233 - 69, 150}, -1},
      {"where the new and saved design overlap", {300, 175}, 0},
      {"where the saved and sample design overlap", {300, 224}, 2},
      {"on the sample design", Centre(2), 2},
      {"on the wizard", Centre(3), 3},
      {"on the tutorials", Centre(4), 4},
      {"on the photo edition", Centre(5), 5},
      {"on the start-up switch's tick", {392, 458}, 6},
      {"left of the tick", {389, 458}, -1},
      {"above the start-up switch", {450, 449}, -1},
      {"on the close box", {570, 10}, -1},
      {"right of the links", {560, 150}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IntroDlg::HitTest(c.point), c.area);
  }
  // Area numbers just outside 0 to 6 give a null rectangle.
  EXPECT_TRUE(IntroDlg::GetHotRect(7).isNull());
  EXPECT_TRUE(IntroDlg::GetHotRect(-1).isNull());
}

TEST_F(WelcomeDlgTest, EveryWayOfEndingItGivesItsOwnResult) {
  enum Do { kClick, kKey };
  // Areas 4 and 6 are left out because they keep the dialog open. Enter is expected to close
  // without a choice, just as Escape does.
  const struct {
    const char* name;
    Do action;
    QPoint point;
    int key;
    int result;
  } cases[] = {
      {"new design", kClick, Centre(0), 0, WelcomeMenu::kNewDesign},
      {"saved design", kClick, Centre(1), 0, WelcomeMenu::kOpenDesign},
      {"sample design", kClick, Centre(2), 0, WelcomeMenu::kOpenSample},
      {"wizard", kClick, Centre(3), 0, WelcomeMenu::kNewWithWizard},
      {"photo edition", kClick, Centre(5), 0, WelcomeMenu::kDesignOverPhoto},
      {"close box", kClick, {570, 10}, 0, IntroDlg::kClosed},
      {"Escape", kKey, {}, Qt::Key_Escape, IntroDlg::kClosed},
      {"Enter", kKey, {}, Qt::Key_Return, IntroDlg::kClosed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntroDlg dialog(nullptr);
    // Stays 1000 if finished is never emitted, so a dialog that did not end cannot be mistaken for
    // one that ended with 0.
    int result = 1000;
    QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
    dialog.show();
    if (c.action == kClick) {
      Click(dialog, c.point);
    } else {
      QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
      QCoreApplication::sendEvent(&dialog, &press);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(dialog.isVisible());
  }
}

TEST_F(WelcomeDlgTest, TheTutorialsLinkOpensOnlyAWebAddressAndTheDialogStays) {
  const struct {
    const char* address;
    bool opens;
  } cases[] = {
      {"", false},
      {"https://example.invalid/tutorials", true},
      {"file:///etc/passwd", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // The list belongs to the fixture and would otherwise carry the previous case's address into
    // this count.
    opened.clear();
    IntroDlg dialog(nullptr);
    dialog.SetTutorialsAddress(QString::fromLatin1(c.address));
    dialog.show();
    Click(dialog, Centre(IntroDlg::kTutorialsArea));
    EXPECT_TRUE(dialog.isVisible());
    // Must stop the test on a wrong count, since the next line reads opened[0].
    ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
    if (c.opens) EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(c.address)));
  }
}

TEST_F(WelcomeDlgTest, TheStartUpSwitchIsStoredAtOnceAndTheDialogStays) {
  IntroDlg dialog(nullptr);
  dialog.show();
  ASSERT_EQ(ShowIntro(), 1);
  // Starting from 1, three clicks store 0, 1 and 0, which covers both directions. The value is
  // read while the dialog is still open, so storing it only on closing would fail.
  for (int expected : {0, 1, 0}) {
    Click(dialog, IntroDlg::GetTextRect(IntroDlg::kShowIntroArea).center());
    EXPECT_EQ(ShowIntro(), expected);
    EXPECT_TRUE(dialog.isVisible());
  }
}

TEST_F(WelcomeDlgTest, TheMouseMovesTheUnderlineAndLightsTheCloseBox) {
  IntroDlg dialog(nullptr);
  dialog.show();
  dialog.TrackMouse(Centre(1));
  EXPECT_EQ(dialog.GetHoverArea(), 1);
  dialog.TrackMouse(Centre(2));
  EXPECT_EQ(dialog.GetHoverArea(), 2);
  EXPECT_FALSE(dialog.IsOverCloseBox());
  // The close box is no link, so moving onto it also clears the underline left by area 2.
  dialog.TrackMouse(QPoint(570, 10));
  EXPECT_EQ(dialog.GetHoverArea(), -1);
  EXPECT_TRUE(dialog.IsOverCloseBox());
  // A point outside the dialog stands for the mouse having left it, and must put the light out.
  dialog.TrackMouse(QPoint(-1, -1));
  EXPECT_FALSE(dialog.IsOverCloseBox());
  EXPECT_EQ(dialog.size(), QSize(IntroDlg::kWidth, IntroDlg::kHeight));
}

TEST_F(WelcomeDlgTest, TheDialogsChoicesReachTheirCommands) {
  const QPoint closeBox(570, 10);
  // A command that answers false brings the dialog back: "open" answers false, so the wizard click
  // goes to a second showing. The tutorials case spends two clicks in one showing, because the
  // first does not end the dialog.
  const struct {
    const char* name;
    std::vector<QPoint> clicks;  // one per showing of the dialog
    std::vector<bool> results;   // what each command answers
    std::vector<std::string> calls;
    int shown;
  } cases[] = {
      {"sample design", {Centre(2)}, {true}, {"sample"}, 1},
      {"new design", {Centre(0)}, {true}, {"new"}, 1},
      {"open cancelled, then the wizard", {Centre(1), Centre(3)}, {false, true}, {"open", "wizard"},
       2},
      {"photo edition", {Centre(5)}, {true}, {"photo"}, 1},
      {"closed", {closeBox}, {}, {}, 1},
      {"the tutorials keep it open until closed", {Centre(4), closeBox}, {}, {}, 1},
  };
  AppWin frame;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<QPoint> clicks(c.clicks.begin(), c.clicks.end());
    std::vector<bool> results = c.results;
    std::vector<std::string> calls;
    int shown = 0;
    // Each time the modal dialog runs, the next click goes to it.
    auto clickNext = [&clicks]() {
      auto* dialog = dynamic_cast<IntroDlg*>(QApplication::activeModalWidget());
      if (!dialog) return false;
      // Stops as soon as a click ends the dialog, leaving the remaining clicks for the next
      // showing.
      while (!clicks.empty() && dialog->isVisible()) {
        const QPoint point = clicks.front();
        clicks.pop_front();
        dialog->ClickAt(point);
      }
      // With the clicks used up, a dialog still open would keep its modal loop, and the test,
      // waiting forever.
      if (dialog->isVisible()) dialog->reject();
      return true;
    };
    WelcomeMenu::IntroDialogMaker previous = WelcomeMenu::SetIntroDialogMaker([&](AppWin& f) {
      ++shown;
      // Queued before the dialog runs, the timer fires inside the modal loop, when
      // activeModalWidget() can find the dialog.
      QTimer::singleShot(0, [clickNext] { clickNext(); });
      return MakeWelcomeDialog(f);
    });
    EXPECT_TRUE(frame.IsCommandAvailable(1024));
    auto act = [&](const char* name) {
      return [&, name](AppWin&) {
        calls.push_back(name);
        const bool result = results.empty() ? true : results.front();
        if (!results.empty()) results.erase(results.begin());
        return result;
      };
    };
    WelcomeMenu::Run(frame, {act("new"), act("open"), act("sample"), act("wizard"), act("photo")});
    // The maker refers to locals of this pass, so it must be taken out before they go.
    WelcomeMenu::SetIntroDialogMaker(std::move(previous));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(shown, c.shown);
  }
}
