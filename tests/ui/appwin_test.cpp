// The main frame: menu states over a real scene, the undo and redo texts,
// the title, the restored placement, accelerators that act only while the
// view has the focus, the Test popup and Exit in edit-design mode, and
// closing (the save prompt, and the answer to the photo edition).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framefixture.h"
#include "app/appwin.h"
#include "app/commandline.h"
#include "app/frameloop.h"
#include "app/view.h"
#include "core/boxobj.h"
#include "core/boxpanel.h"
#include "core/classes.h"
#include "core/commandhistory.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/panelrequest.h"
#include "core/scene.h"
#include "platform/messagebox.h"
#include "support/fakeapp.h"
#include "support/scenetools.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"
#include "ui/panelregistry.h"
#include "ui/propdlg.h"

namespace {

class FrameTest : public FrameFixture {
 protected:
  FrameTest() { NoteMessageBoxes(platform::kIdCancel); }

  BoxObj* AddBox(bool selected) {
    auto* box = static_cast<BoxObj*>(table.CreateControl(kClassBoxObj));
    scene->AddObject(*box, true);
    if (selected) box->Select(true);
    return box;
  }

  bool Enabled(int id) {
    QAction* action = frame->FindAction(id);
    EXPECT_NE(action, nullptr) << id;
    return action && action->isEnabled();
  }
  QString Text(int id) {
    QAction* action = frame->FindAction(id);
    return action ? action->text() : QString();
  }
};

// ---- Menu states.

TEST_F(FrameTest, AnEmptyDesignGraysWhatNeedsASelectionAndAHistory) {
  Open();
  frame->UpdateTitleAndMenus();
  for (int id : {1004, 1005, 1012, 1064, 1007, 1074, 1081, 57643, 57644}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(id));
  }
  // Commands whose code is not part of this build stay grayed whatever the
  // design holds.
  EXPECT_FALSE(Enabled(1031));  // Program Settings...
  EXPECT_FALSE(Enabled(1702));  // Orbit (plan view, and no orbit tool)
  // Select All needs nothing selected.
  EXPECT_TRUE(Enabled(1006));
}

TEST_F(FrameTest, ASelectionEnablesItsCommandsAndPointEditGraysThem) {
  Open();
  AddBox(true);
  AddBox(true);
  scene->SetModified();
  frame->UpdateTitleAndMenus();
  for (int id : {1004, 1005, 1064, 1007, 1074, 1081}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Enabled(id));
  }
  // Two top-level boxes and no group: nothing to ungroup.
  EXPECT_FALSE(Enabled(1012));

  scene->Flags().SetSubObjectMode(true);
  frame->UpdateTitleAndMenus();
  for (int id : {1005, 1064, 1074, 1081, 7557, 57635, 57634, 57637, 1715}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Enabled(id));
  }
  // Select None counts the selected points then: none is selected.
  EXPECT_FALSE(Enabled(1007));
}

TEST_F(FrameTest, AGroupedSelectionCanBeUngroupedButNotSelectedBySimilarity) {
  Open();
  AddBox(true);
  AddBox(true);
  frame->SendCommand(1005);
  ASSERT_EQ(history.Count(), 1);
  frame->UpdateTitleAndMenus();
  EXPECT_TRUE(Enabled(1012));
  EXPECT_FALSE(Enabled(1064));
  EXPECT_FALSE(Enabled(1005));  // one top-level object: the group
}

// ---- Undo and Redo texts.

TEST_F(FrameTest, UndoAndRedoNameTheCommandsAroundTheHistoryCursor) {
  Open();
  frame->UpdateTitleAndMenus();
  EXPECT_EQ(Text(57643), "&Undo \tCtrl+Z");
  EXPECT_EQ(Text(57644), "&Redo \tCtrl+Shift+Z");
  EXPECT_FALSE(Enabled(57643));

  AddBox(true);
  AddBox(true);
  frame->SendCommand(1005);
  ASSERT_TRUE(history.CanUndo());
  const QString name = history.GetUndoName();
  ASSERT_FALSE(name.isEmpty());
  frame->UpdateTitleAndMenus();
  EXPECT_EQ(Text(57643), "&Undo " + name + "\tCtrl+Z");
  EXPECT_TRUE(Enabled(57643));
  EXPECT_FALSE(Enabled(57644));

  history.Undo();
  frame->UpdateTitleAndMenus();
  EXPECT_EQ(Text(57643), "&Undo \tCtrl+Z");
  EXPECT_EQ(Text(57644), "&Redo " + name + "\tCtrl+Shift+Z");
  EXPECT_TRUE(Enabled(57644));
}

TEST(FrameRules, UndoTextFormsTheItemWithItsKey) {
  EXPECT_EQ(AppWin::FormatUndoText("Undo", "", "Ctrl+Z"), "&Undo \tCtrl+Z");
  EXPECT_EQ(AppWin::FormatUndoText("Redo", "Move", "Ctrl+Shift+Z"), "&Redo Move\tCtrl+Shift+Z");
}

// ---- Title.

TEST(FrameRules, TitleNamesTheFileAndMarksArchives) {
  struct Case {
    QString path;
    bool archive;
    bool author;
    QString title;
  };
  const QString base = "Hortane Pro by Quorvane";
  const Case cases[] = {
      {"Untitled", false, false, base + " - Untitled"},
      {"/home/u/Landscapes/garden.hzp", false, false, base + " - garden.hzp"},
      {"/home/u/Landscapes/garden.hzp", true, false, base + " - garden.hzp (Archive)"},
      {"/home/u/my.front.yard.hzp", false, false, base + " - my.front.yard.hzp"},
      {"/home/u/Landscapes/garden.hzp", true, true, base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(AppWin::FormatTitle(base, c.path, c.archive, c.author), c.title);
  }
}

TEST_F(FrameTest, TheWindowTitleFollowsTheDesign) {
  Open();
  frame->UpdateTitleAndMenus();
  EXPECT_TRUE(frame->windowTitle().endsWith(" - Untitled")) << frame->windowTitle().toStdString();
  scene->Document().SetDesignPath("/tmp/patio.hzp");
  scene->Document().SetArchive(true);
  frame->UpdateTitleAndMenus();
  EXPECT_EQ(frame->windowTitle(), AppWin::TitleBase() + " - patio.hzp (Archive)");
  EXPECT_EQ(frame->GetTitle(), frame->windowTitle());
}

// ---- Placement.

TEST(FrameRules, RestoredPlacementStaysInsideTheVirtualScreen) {
  struct Case {
    QRect saved;
    QRect screen;
    QRect restored;
  };
  const QRect single(0, 0, 1920, 1080);
  const Case cases[] = {
      {{100, 50, 800, 600}, single, {100, 50, 800, 600}},
      // A monitor that is gone, to the right and below.
      {{3000, 2000, 800, 600}, single, {1720, 880, 800, 600}},
      // Left of and above the screen: never below 0.
      {{-500, -40, 800, 600}, single, {0, 0, 800, 600}},
      // Exactly at the limit stays; a tiny window grows to 200 x 200.
      {{1720, 880, 50, 10}, single, {1720, 880, 200, 200}},
      // A second monitor to the right widens the range.
      {{3000, 100, 800, 600}, QRect(0, 0, 3840, 1080), {3000, 100, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved.x() << "," << c.saved.y());
    EXPECT_EQ(AppWin::ClampRestoredGeometry(c.saved, c.screen), c.restored);
  }
}

// ---- Accelerators.

TEST(FrameRules, AcceleratorsMatchTheirModifiersExactly) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int command;
  };
  const Case cases[] = {
      {Qt::Key_Z, Qt::ControlModifier, 57643},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 57644},
      {Qt::Key_Z, Qt::NoModifier, 1904},
      {Qt::Key_Z, Qt::AltModifier, 0},
      {Qt::Key_A, Qt::KeypadModifier, 1006},
      {Qt::Key_Return, Qt::ControlModifier, 5103},
      {Qt::Key_Delete, Qt::NoModifier, 1004},
      {Qt::Key_Q, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(AppWin::FindAccelerator(c.key, c.modifiers), c.command);
  }
}

TEST_F(FrameTest, AcceleratorsActOnlyWhileTheViewHasTheFocus) {
  Open();
  BoxObj* a = AddBox(false);
  BoxObj* b = AddBox(false);
  auto* edit = new QLineEdit(frame.get());

  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(edit, &press);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(edit->text(), "a");  // the edit box got the letter

  QKeyEvent again(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(view->FocusWidget(), &again);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());

  // No item carries a shortcut of its own that would fire wherever the
  // focus is; the key only shows after the tab of its text.
  for (QAction* action : frame->findChildren<QAction*>()) {
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
  }
  EXPECT_EQ(Text(1006), "Select &All\tA");
}

// ---- The menus the command line changes.

TEST_F(FrameTest, TheTestPopupNeedsTheSwitchAndNeverShowsInAuthorMode) {
  struct Case {
    bool testMenu;
    bool author;
    bool shown;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
    cmdLine.testMenu = c.testMenu;
    cmdLine.authorMode = c.author;
    cmdLine.authorWidth = 800;
    cmdLine.authorHeight = 700;
    frame.reset();
    AppWin::SetFrameCmdLine(&cmdLine);
    frame = std::make_unique<AppWin>();
    EXPECT_EQ(frame->FindAction(1223) != nullptr, c.shown);
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions()) titles.append(action->text());
    EXPECT_EQ(titles.mid(0, 7), (QStringList{"&File", "&Edit", "&Add", "&Settings", "&View",
                                             "&Tools", "&Help"}));
    if (c.author) {
      EXPECT_EQ(frame->minimumSize(), QSize(800, 700));
      EXPECT_EQ(frame->maximumSize(), QSize(800, 700));
    }
  }
}

TEST_F(FrameTest, EditDesignModeRenamesExit) {
  cmdLine.resultFile = "/tmp/result.tmp";
  cmdLine.callerName = "Hortane Photo";
  cmdLine.editDesignFile = "/tmp/design.hzp";
  Open();
  EXPECT_EQ(Text(57665), "Exit and return to Hortane Photo");
}

// ---- Closing.

TEST_F(FrameTest, ClosingAModifiedDesignAsksAndCancelKeepsTheFrame) {
  Open();
  AddBox(true);
  scene->SetModified();
  answer = platform::kIdCancel;
  EXPECT_FALSE(frame->OnClose());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(scene->IsModified());
  EXPECT_GT(scene->GetObjectList().Count(), 0);

  answer = platform::kIdNo;
  EXPECT_TRUE(frame->OnClose());
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(app.logLines.contains("AppWin::OnClose()"));
}

TEST_F(FrameTest, ClosingInEditDesignModeAnswersWithoutAsking) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  cmdLine.resultFile = dir.filePath("answer.tmp");
  cmdLine.callerName = "Hortane Photo";
  cmdLine.editDesignFile = dir.filePath("copy.hzp");
  Open();
  AddBox(true);
  scene->SetModified();

  EXPECT_TRUE(frame->OnClose());
  EXPECT_TRUE(boxes.empty());
  QFile result(cmdLine.resultFile);
  ASSERT_TRUE(result.open(QIODevice::ReadOnly));
  // This frame has no rendering layer, so the walkthrough scene cannot be
  // exported: the answer is "not edited", written as UTF-16 with its
  // byte-order mark.
  EXPECT_EQ(result.readAll(), QByteArray("\xFF\xFE" "0\0", 4));
}

// ---- Recent files.

TEST_F(FrameTest, TheRecentFileListKeepsFourDistinctEntriesNewestFirst) {
  Open();
  for (const char* name : {"/d/a.hzp", "/d/b.hzp", "/d/c.hzp", "/d/d.hzp", "/d/b.hzp", "/d/e.hzp"}) {
    frame->AddToRecentFiles(name);
  }
  EXPECT_EQ(frame->GetRecentFiles(),
            (QStringList{"/d/e.hzp", "/d/b.hzp", "/d/d.hzp", "/d/c.hzp"}));
  // A new frame reads the same list from the profile.
  frame.reset();
  frame = std::make_unique<AppWin>();
  EXPECT_EQ(frame->GetRecentFiles(),
            (QStringList{"/d/e.hzp", "/d/b.hzp", "/d/d.hzp", "/d/c.hzp"}));
  EXPECT_NE(frame->FindAction(AppWin::kRecentFileFirstId + 3), nullptr);
}

// ---- Layout and activation.

TEST_F(FrameTest, ThePanelColumnAndTheSplitterSitRightOfTheView) {
  Open();
  frame->show();
  QWidget* client = frame->centralWidget();
  client->resize(800, 500);
  frame->LayoutBars();
  QWidget* panel = client->findChild<QWidget*>("PropertyPanel");
  QWidget* splitter = client->findChild<QWidget*>("Splitter");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(panel->geometry().right(), client->rect().right());
  EXPECT_GT(panel->width(), 0);
  EXPECT_EQ(splitter->width(), 4);
  EXPECT_EQ(splitter->geometry().right() + 1, panel->geometry().left());
  // The view fills what the bars leave: up to the splitter, right of the
  // navigation bar, between the category toolbar and the row of tabs.
  const QRect viewRect = view->geometry();
  EXPECT_EQ(viewRect.right() + 1, splitter->geometry().left());
  EXPECT_EQ(viewRect.left(), frame->GetNavBar()->geometry().right() + 1);
  EXPECT_EQ(viewRect.top(), frame->GetCategoryToolbar(0)->geometry().bottom() + 1);
  EXPECT_EQ(viewRect.bottom() + 1, frame->GetViewTabs()->geometry().top());

  // Without the bars (the walkthrough) the view takes the whole client area.
  frame->ShowControlBars(false, true);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(view->geometry(), client->rect());
  frame->ShowControlBars(true, true);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_LT(view->width(), client->width());
}

// The box panel while the frame lives: over selected boxes it answers help
// topic 700, as the add-box tool's options 699; the frame's end takes the
// box panel's maker with it.
TEST_F(FrameTest, TheBoxPanelServesTheSelectionAndTheAddTool) {
  Open();
  BoxObj* a = AddBox(true);
  BoxObj* b = AddBox(true);
  // What the scene hands the frame for the selected boxes.
  frame->ShowPanel(a->GetPanelRequest({a, b}));
  PropDlg* panel = frame->GetPropDlg();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetClassId(), kClassBoxObj);
  EXPECT_EQ(panel->GetSelection(), (std::vector<Object*>{a, b}));
  EXPECT_EQ(panel->GetHelpId(), BoxPanelData::kSelectionPanelId);
  EXPECT_EQ(frame->GetPanelHelpId(), 700);

  const PanelRequest options =
      PanelRequest::ForList(kClassBoxObj, &BoxObj::ClassPropList(), kClassBoxObj);
  frame->ShowPanel(options);
  ASSERT_NE(frame->GetPropDlg(), nullptr);
  EXPECT_TRUE(frame->GetPropDlg()->IsListForm());
  EXPECT_EQ(frame->GetPropDlg()->GetRecordList(), &BoxObj::ClassPropList());
  EXPECT_EQ(frame->GetPanelHelpId(), BoxPanelData::kToolPanelId);

  frame->ShowPanel(PanelRequest::Empty());
  ASSERT_NE(frame->GetPropDlg(), nullptr);
  EXPECT_TRUE(frame->GetPropDlg()->IsEmpty());

  frame.reset();
  std::unique_ptr<PropDlg> generic(MakePropDlg(options));
  EXPECT_EQ(generic->GetHelpId(), PropDlg::kHelpId);
}

TEST_F(FrameTest, WithoutADeviceActivationOnlySetsTheFlag) {
  Open();
  SetApplicationActive(false);
  frame->OnApplicationStateChanged(true);
  EXPECT_TRUE(IsApplicationActive());
  frame->OnApplicationStateChanged(false);
  EXPECT_FALSE(IsApplicationActive());
}

}  // namespace
