// The main frame's File menu and its status line: the accelerator texts of
// New, Open and Save stay whatever the recent-file list holds, and the help
// texts of the tools show their tokens in words.

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <memory>
#include <vector>

#include "framefixture.h"
#include "app/appwin.h"
#include "app/commandline.h"
#include "app/view.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/scene.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"

namespace {

class FrameMenusTest : public FrameFixture {
 protected:
  FrameMenusTest() { Open(); }
};

QMenu* FileMenu(AppWin& frame) { return frame.menuBar()->actions().first()->menu(); }

TEST_F(FrameMenusTest, TheFileMenuKeepsItsAcceleratorsInViewWhateverTheRecentFiles) {
  const QString folders = QStringLiteral("Some rather long folder name/").repeated(6);
  struct Case {
    const char* name;
    QString path;
    QString shown;  // the item's text after its number
  };
  const std::vector<Case> cases = {
      {"a short path, whole", QStringLiteral("/d/My garden.hzp"), QStringLiteral("/d/My garden.hzp")},
      {"deep folders", QStringLiteral("/home/") + folders + QStringLiteral("My garden.hzp"),
       QStringLiteral("/home/.../My garden.hzp")},
      {"the last folders that fit", QStringLiteral("/home/") + folders + QStringLiteral("Pond/a&b.hzp"),
       QStringLiteral("/home/.../Pond/a&&b.hzp")},
      {"a long file name", QStringLiteral("/d/") + QString(80, u'n') + QStringLiteral(".hzp"),
       QString(23, u'n') + QStringLiteral("...") + QString(18, u'n') + QStringLiteral(".hzp")},
  };
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame->AddToRecentFiles(c.path);
    frame->UpdateTitleAndMenus();
    QAction* recent = frame->FindAction(AppWin::kRecentFileFirstId);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->text(), QStringLiteral("&1 ") + c.shown);
    // The whole path shows in the status line while the item is highlighted.
    EXPECT_EQ(recent->statusTip(), c.path);
    for (const char* text : {"&New\tCtrl+N", "&Open...\tCtrl+O", "&Save\tCtrl+S"}) {
      bool found = false;
      for (QAction* action : FileMenu(*frame)->actions()) found = found || action->text() == text;
      EXPECT_TRUE(found) << text;
    }
    // The menu fits on the screen, so the accelerator column is in view.
    EXPECT_LE(FileMenu(*frame)->sizeHint().width(), screen->availableGeometry().width());
  }
}

TEST_F(FrameMenusTest, TheStatusLineSpellsTheHelpTokensOutAndKeepsTheTextAsGiven) {
  const QString text = QStringLiteral("Add Deck $BAR $LCLICK to draw deck $BAR $RCLICK when done $BAR $F1");
  frame->SetHelpText(text);
  EXPECT_EQ(frame->statusBar()->currentMessage(),
            QStringLiteral("Add Deck | click to draw deck | right-click when done | F1 for help"));
  EXPECT_EQ(frame->GetHelpText(), text);
  // A menu item's prompt replaces it for a while.
  frame->statusBar()->showMessage(QStringLiteral("Save the design"));
  EXPECT_EQ(frame->GetHelpText(), QStringLiteral("Save the design"));
  frame->SetHelpText(QString());
  EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
  EXPECT_TRUE(frame->GetHelpText().isEmpty());
}

}  // namespace
