// The main frame of the photo edition: its menus, accelerators and bars
// (no view or category tabs, one main toolbar in a band across the top),
// the full edition's commands it lacks, which do nothing, the Night switch
// of the photo lighting with its check marks, the 3D design wizard that
// only a configured designer brings, the plant creation wizard's item live
// on a selected plant picture, and closing in edit-design mode, which hands
// nothing back.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "framefixture.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "objects/photo/photoplant.h"
#include "ui/helpbar.h"
#include "ui/wizardpages.h"
#include "ui/tabbar.h"
#include "ui/toolbar.h"
#include "util/edition.h"

namespace {

// Command id of the Night switch, which sits last both in the View menu and on the main toolbar.
constexpr int kNight = 1999;
constexpr int kDesignWizard = 8606;
constexpr int kPlantWizard = 1066;

// Fixture whose tests run under the photo edition. The edition is process-wide state, so the
// constructor notes the old value before switching and the destructor puts it back; otherwise
// later tests would see photo menus and accelerators.
class PhotoFrameTest : public FrameFixture {
 protected:
  // Photo plants are made for the selection-dependent items.
  PhotoFrameTest()
      : FrameFixture({GetCreatorPhotoPlant()}), previousEdition_(CurrentEdition()) {
    // Switched before a test calls Open(), because the frame's menus and bars depend on the
    // edition.
    SetCurrentEdition(Edition::Photo);
  }
  ~PhotoFrameTest() override {
    // The frame goes first, while the photo edition is still current; left to the base class, it
    // would be destroyed only after the edition had changed back.
    frame.reset();
    // The designer icon is static and outlives the frame; 0 undoes the 130 that the design wizard
    // test sets.
    AppWin::SetDesignerIcon(0);
    SetCurrentEdition(previousEdition_);
  }

  // The frame shown and laid out.
  void OpenShown() {
    Open();
    // The toolbar test asks isVisible(), which is true only for widgets whose window has been
    // shown.
    frame->show();
    frame->resize(1000, 760);
    // Called directly, so the geometry the tests compare does not wait for the event loop.
    frame->LayoutBars();
    frame->UpdateTitleAndMenus();
  }

  // The command ids of a popup's items, separators, submenus and the
  // recent-file list (whatever the profile holds) left out.
  static std::vector<int> Ids(const QMenu* menu) {
    std::vector<int> ids;
    for (const QAction* action : menu->actions()) {
      // An action without data yields 0, so an item that lost its id shows up as a 0 in the list
      // and fails the comparison.
      const int id = action->data().toInt();
      const bool recent = id >= AppWin::kRecentFileFirstId &&
                          id < AppWin::kRecentFileFirstId + AppWin::kRecentFileCount;
      if (!action->isSeparator() && !action->menu() && !recent) ids.push_back(id);
    }
    return ids;
  }
  static std::vector<int> ButtonIds(const ToolBar* bar) {
    std::vector<int> ids;
    for (const ToolBar::Button& button : bar->GetButtons()) {
      if (button.hasImages) ids.push_back(button.commandId);
    }
    return ids;
  }

  // Tests set its fields directly and read back what a command changed, so the frame's commands
  // must act on this same object.
  Settings settings;

 private:
  Edition previousEdition_;
};

TEST_F(PhotoFrameTest, TheMenusOfferThePhotoDesignAndNoneOfTheFullEditionsFeatures) {
  Open();
  struct Popup {
    const char* title;
    std::vector<int> ids;
  };
  const std::vector<Popup> expected = {
      {"&File", {57600, 57601, 57603, 57604, 950, 1014, 1024, 57606, 1048, 1049, 952, 57665}},
      {"&Edit", {57643, 57644, 57635, 57634, 57637, 1072, 1004, 1701, 1704, 1705, 1005, 1012, 1003,
                 1008, 1060, 1061}},
      {"&Add", {1551, 1549, 1556, 1550, 1555, 1557, 1552, 1553, 1554}},
      {"&Settings", {1000, 1028, 1031, 4386, 1033}},
      {"&View", {1703, 1712, 1904, 1713, 1036, 3402, kNight}},
      {"&Tools", {1910, 1909, 1066, 1901, 1900}},
      {"&Help", {1018, 1017, 57666, 1019, 1021, 1022, 1020, 1023, 907, 8351, 57664}},
  };
  const QList<QAction*> popups = frame->menuBar()->actions();
  // An assertion, because the loop below indexes popups by the position in the expected list.
  ASSERT_EQ(popups.size(), static_cast<qsizetype>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    ASSERT_NE(popups[i]->menu(), nullptr);
    EXPECT_EQ(popups[i]->text(), QString::fromLatin1(expected[i].title));
    // Compares the order as well as the ids: a moved item fails like a missing or extra one. Ids()
    // skips submenus, so what they hold is looked up separately below.
    EXPECT_EQ(Ids(popups[i]->menu()), expected[i].ids);
  }
  // Select All by Type lists the photo objects.
  for (int id : {7545, 7553, 7589}) EXPECT_NE(frame->FindAction(id), nullptr) << id;
  // The design wizard belongs here because this test configures no designer icon.
  for (int id : {7500, 7519, 1042, 1016, 1242, 5101, 5102, 5103, 1045, 1702, 1714, 1062, 1074,
                 kDesignWizard}) {
    EXPECT_EQ(frame->FindAction(id), nullptr) << id;
  }
  EXPECT_EQ(frame->FindAction(57664)->text(), QStringLiteral("&About %1...").arg(DesignProgramName()));
}

TEST_F(PhotoFrameTest, TheAcceleratorsLeaveOutTheMissingFeaturesAndPrintThroughThePhotoDialog) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int command;
  };
  // FindAccelerator() is static and needs no frame, only the current edition. Command 0 means that
  // the key does nothing: Ctrl+Return gives 5103 in the FrameRules test but 0 here.
  for (const Case& c : {Case{Qt::Key_P, Qt::ControlModifier, 1048},
                        Case{Qt::Key_M, Qt::NoModifier, 1701},
                        Case{Qt::Key_T, Qt::NoModifier, 1701},
                        Case{Qt::Key_Z, Qt::NoModifier, 1904},
                        Case{Qt::Key_A, Qt::ControlModifier, 1000},
                        Case{Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, 1072},
                        Case{Qt::Key_D, Qt::ControlModifier, 0},
                        Case{Qt::Key_G, Qt::ControlModifier, 0},
                        Case{Qt::Key_I, Qt::ControlModifier, 0},
                        Case{Qt::Key_R, Qt::ControlModifier, 0},
                        Case{Qt::Key_O, Qt::NoModifier, 0},
                        Case{Qt::Key_H, Qt::NoModifier, 0},
                        Case{Qt::Key_E, Qt::NoModifier, 0},
                        Case{Qt::Key_Return, Qt::ControlModifier, 0},
                        Case{Qt::Key_V, Qt::NoModifier, 0}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(AppWin::FindAccelerator(c.key, c.modifiers), c.command);
  }
}

TEST_F(PhotoFrameTest, OneMainToolbarAcrossTheTopAndNoTabsButTheLayers) {
  OpenShown();
  EXPECT_EQ(frame->GetViewTabs(), nullptr);
  EXPECT_EQ(frame->GetMainTabs(), nullptr);
  EXPECT_NE(frame->GetLayerTabs(), nullptr);
  ToolBar* main = frame->GetCategoryToolbar(0);
  ASSERT_NE(main, nullptr);
  // Slot 0 holds the single main toolbar; the other category slots stay null.
  for (int slot = 1; slot < AppWin::kCategoryCount; ++slot) {
    EXPECT_EQ(frame->GetCategoryToolbar(slot), nullptr) << slot;
  }
  EXPECT_EQ(ButtonIds(main),
            (std::vector<int>{57643, 57644, 57601, 57603, 1048, 57635, 57634, 57637, 1003, 1008, 1551,
                              1549, 1556, 1550, 1555, 1557, 1552, 1553, 1554, 1910, kNight}));
  ASSERT_NE(frame->GetNavBar(), nullptr);
  EXPECT_EQ(ButtonIds(frame->GetNavBar()),
            (std::vector<int>{1701, 1704, 1705, 1703, 1712, 1904, 1713}));

  // The band over the whole width at the top; the view starts below it.
  // Switching the labels rebuilds both toolbars and the band follows.
  for (int round = 0; round < 2; ++round) {
    // Round 0 checks the starting layout and then toggles the labels; round 1 checks the rebuilt
    // bars, and its own toggle returns the labels to where they began.
    SCOPED_TRACE(round);
    // Fetched anew in each round, since command 8351 rebuilds the toolbars and the earlier pointer
    // may no longer be valid.
    main = frame->GetCategoryToolbar(0);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    const QWidget* client = frame->centralWidget();
    EXPECT_EQ(main->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(main->width(), client->width());
    EXPECT_EQ(view->geometry().top(), main->height());
    EXPECT_EQ(main->HasLabels(), frame->HasToolLabels());
    frame->OnCommand(8351);
  }
}

TEST_F(PhotoFrameTest, TheMissingFeaturesCommandsDoNothing) {
  Open();
  NoteMessageBoxes(platform::kIdCancel);
  // All five switches start off, so a command that toggles one turns it on and the single combined
  // check below catches it.
  settings.showGrid = false;
  settings.snapEnabled = false;
  settings.showRulers = false;
  settings.autoDim = false;
  settings.showNavWheel = false;
  view->SetActiveSlot(View::kSlotPlan, true);
  // Read from the scene rather than assumed, so the loop only asks that the tool stays the same.
  const int tool = scene->Tools().GetCurrentToolClass();
  for (int command : {1001, 1016, 1037, 1038, 1042, 1062, 1242, 1702, 1710, 1711, 1714, 1715,
                      1804, 1914, 1944, 4082, 5101, 5102, 5103, 9194, 57605, 1043, 1045}) {
    SCOPED_TRACE(command);
    // The frame still takes the command and reports it available; doing nothing is not the same as
    // refusing it.
    EXPECT_TRUE(frame->OnCommand(command)) << "the handler exists";
    EXPECT_TRUE(frame->IsCommandAvailable(command));
    EXPECT_FALSE(settings.showGrid || settings.snapEnabled || settings.showRulers ||
                 settings.autoDim || settings.showNavWheel);
    EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan);
    EXPECT_EQ(scene->Tools().GetCurrentToolClass(), tool);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PhotoFrameTest, NightSwitchesThePhotoLightingAndItsMarksFollow) {
  OpenShown();
  settings.SetPhotoTimeOfDay(0);
  frame->UpdateTitleAndMenus();
  QAction* item = frame->FindAction(kNight);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isChecked());
  // Three presses from 0 cover both directions. UpdateTitleAndMenus() is not called in between, so
  // the command itself has to refresh the menu mark and the button.
  for (int expected : {1, 0, 1}) {
    SCOPED_TRACE(expected);
    EXPECT_TRUE(frame->OnCommand(kNight));
    EXPECT_EQ(settings.photoTimeOfDay, expected);
    EXPECT_EQ(item->isChecked(), expected == 1);
    EXPECT_EQ(frame->GetCategoryToolbar(0)->GetButtonState(kNight),
              expected == 1 ? ToolBar::kStateChecked : ToolBar::kStateNormal);
  }
}

TEST_F(PhotoFrameTest, TheDesignWizardComesOnlyWithAConfiguredDesigner) {
  // Set before the frame opens, so that the menus and the toolbar are built with the wizard in
  // them.
  AppWin::SetDesignerIcon(130);
  OpenShown();
  EXPECT_NE(frame->FindAction(kDesignWizard), nullptr);
  const ToolBar* main = frame->GetCategoryToolbar(0);
  ASSERT_NE(main, nullptr);
  const int wizard = main->FindButton(kDesignWizard);
  ASSERT_GE(wizard, 0);
  EXPECT_EQ(main->GetButtons()[wizard - 1].commandId, 1910) << "after the picture import wizard";
}

// The Plant Creation Wizard's item is live with one plant picture selected.
TEST_F(PhotoFrameTest, ThePlantCreationWizardItemFollowsASelectedPhotoPlant) {
  wizardpages::RegisterWizardPages();
  OpenShown();
  QAction* item = frame->FindAction(kPlantWizard);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isEnabled());
  // The table can make this class because the fixture's constructor was handed the photo plant
  // creator.
  auto* plant = static_cast<Object*>(table.CreateControl(kClassPhotoPlant));
  ASSERT_NE(plant, nullptr);
  scene->AddObject(*plant, true);
  scene->SelectObjects({plant});
  frame->UpdateTitleAndMenus();
  EXPECT_TRUE(item->isEnabled());
  scene->SelectObjects({});
  frame->UpdateTitleAndMenus();
  EXPECT_FALSE(item->isEnabled());
  // Takes back the registration made at the start of the test.
  wizardpages::RemoveWizardFactory();
}

TEST_F(PhotoFrameTest, ClosingInEditDesignModeHandsNothingBack) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Both paths lie in a fresh folder, so a file found there after closing could only have been
  // written during the test.
  cmdLine.resultFile = folder.path() + QStringLiteral("/result.txt");
  cmdLine.editDesignFile = folder.path() + QStringLiteral("/design.hzq");
  cmdLine.callerName = QStringLiteral("Caller");
  Open();
  // Should a question appear, it would be answered with Cancel and noted in boxes, which must stay
  // empty.
  NoteMessageBoxes(platform::kIdCancel);
  EXPECT_TRUE(frame->OnClose());
  EXPECT_FALSE(QFile::exists(cmdLine.resultFile));
  EXPECT_FALSE(QFile::exists(cmdLine.editDesignFile));
  EXPECT_TRUE(boxes.empty()) << "no question is asked";
}

}  // namespace
