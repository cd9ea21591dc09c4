#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QScreen>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include <functional>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/viewport.h"
#include "render/gldevice.h"
#include "util/logfile.h"
#include "app/settings.h"
#include "app/view.h"
#include "util/framevalues.h"
#include "core/boxobj.h"
#include "core/controltable.h"
#include "core/creator.h"
#include "core/classes.h"
#include "core/clipboard.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/drawsink.h"
#include "objects/terrain/terraindrawer.h"
#include "platform/fonts.h"
#include "ui/propdlg.h"
#include "ui/uifloat.h"

TEST(App, UserFoldersLieUnderTheDocumentsFolderNamedAfterTheProgram) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  int argc = 1;
  char name[] = "app_test";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);

  App app(Edition::Photo);
  ASSERT_TRUE(app.InitInstance({}));
  EXPECT_EQ(App::Get(), &app);
  EXPECT_EQ(GetAppServices(), &app);

  struct Case {
    int kind;
    QString path;  // under HOME
    bool created;
    QString key;
  };
  const QString docs = "/Documents/Hortane Photo/";
  const Case cases[] = {
      {kFolderScreenshot, docs + "Screen Shots/", true, "LastDir_Screenshot"},
      {kFolderPicture, docs + "Sample Pictures/", false, "LastDir_Picture"},
      {kFolderModel, docs, true /* made by kind 10 */, "LastDir_Model"},
      {kFolderPriceList, docs + "Price Lists/", true, "LastDir_PriceList"},
      {kFolderCustomData, docs + "Custom Data/", true, "LastDir_CustomData"},
      {kFolderPersonal, docs, true, "LastDir_Personal"},
      {kFolderAutoBackup, docs + "Landscapes/AutoBackup/", true, "LastDir_AutoBackup"},
      {kFolderCommonData, "/.local/share/", true, "LastDir_CommonData"},
      {kFolderGenericText, "/Desktop/", false, "LastDir_GenericText"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QString key;
    EXPECT_EQ(app.GetFolderPath(c.kind, &key), home.path() + c.path);
    EXPECT_EQ(app.GetFolderPath(c.kind), home.path() + c.path);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(QFileInfo(home.path() + c.path).isDir(), c.created);
  }
  EXPECT_TRUE(app.GetFolderPath(18).isEmpty());
  EXPECT_TRUE(app.GetFolderPath(-1).isEmpty());
  EXPECT_TRUE(app.ProgramFolder().endsWith('/'));
  uint32_t n = app.NextRunningNumber();
  EXPECT_EQ(app.NextRunningNumber(), n + 1);
  EXPECT_EQ(app.InternString(""), 0);
  int a = app.InternString("Rock");
  EXPECT_GT(a, 0);
  EXPECT_EQ(app.InternString("Rock"), a);
  EXPECT_EQ(app.GetInternedString(a), "Rock");
  EXPECT_TRUE(app.GetInternedString(12345).isEmpty());
}

TEST(App, StartUpMakesTheFrameTheSceneAndAnUntitledDesign) {
  ProgramStart program;
  platform::InstallFontSubstitutes();
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));

  ASSERT_NE(GetScene(), nullptr);
  ASSERT_NE(app.GetMainFrame(), nullptr);
  EXPECT_EQ(app.MainWindow(), app.GetMainFrame());
  EXPECT_TRUE(app.GetMainFrame()->isVisible());
  EXPECT_EQ(app.TitleBase(), "Hortane Pro by Quorvane");
  EXPECT_EQ(app.GetMainFrame()->windowTitle(), "Hortane Pro by Quorvane - Untitled");
  EXPECT_EQ(app.VersionText(), "Version 1.16");
  EXPECT_FALSE(GetScene()->IsModified());
  EXPECT_FALSE(app.GetHistory().CanUndo());
  // The new design shows the plan from above, where the user draws; so
  // does every new design after it.
  ASSERT_NE(GetView(), nullptr);
  EXPECT_EQ(GetView()->GetActiveSlot(), View::kSlotTopDown);
  GetView()->SelectPerspective();
  GetScene()->Document().NewDocument();
  EXPECT_EQ(GetView()->GetActiveSlot(), View::kSlotTopDown);
  // Pasted copies step by the design's grid, not by a built-in one.
  ASSERT_NE(GetPastePlacement(), nullptr);
  GetSettings()->gridSize = 36.0f;
  EXPECT_EQ(GetPastePlacement()->GetGridSize(), 36.0f);
  // Drawing reads the design's settings.
  Settings& settings = *GetSettings();
  settings.autoDim = false;
  settings.compassAngle = 25.0f;
  settings.autoDimFontHeight = 24;
  settings.printDimLineWidth = 0.02f;
  const DrawSettings& drawing = GetDrawSettings();
  EXPECT_FALSE(drawing.AutoDim());
  EXPECT_EQ(drawing.NorthAngle(), 25.0f);
  EXPECT_EQ(drawing.DimensionFontSize(), 24.0f);
  EXPECT_EQ(drawing.PrintDimLineWidth(), 0.02f);
  EXPECT_EQ(drawing.AutoDimColor(), settings.GetAutoDimColor());

  // Classes whose code is built: every class of the table has its own
  // creator, the abstract bases too (theirs make nothing).
  EXPECT_TRUE(app.IsClassBuilt(kClassBoxObj));
  EXPECT_TRUE(app.IsClassBuilt(kClassScene));
  EXPECT_TRUE(app.IsClassBuilt(kClassDeck));
  EXPECT_TRUE(app.IsClassBuilt(kClassPool));
  EXPECT_TRUE(app.IsClassBuilt(kClassPond));
  EXPECT_TRUE(app.IsClassBuilt(kClassWaterRippleEmitter));
  EXPECT_TRUE(app.IsClassBuilt(kClassBird));
  EXPECT_TRUE(app.IsClassBuilt(kClassPhotoDesign));
  EXPECT_FALSE(app.IsClassBuilt(0));
  for (const ClassInfo& info : ClassTable())
    EXPECT_TRUE(app.IsClassBuilt(info.id)) << info.name << " (" << info.id << ") is a stand-in";
  EXPECT_TRUE(app.IsClassBuilt(kClassObject));
  EXPECT_EQ(app.GetRegistry().CreatorAt(kClassCreateTool)->GetClassName(), QStringLiteral("CreateTool"));

  ASSERT_EQ(app.PlantCategoryNames().size(), 11);
  EXPECT_EQ(app.PlantCategoryNames().front(), "Annuals");
  EXPECT_EQ(app.PlantCategoryNames().back(), "Shrub");

  // Font names: outside the list "Arial"; the Windows faces through their
  // substitutes.
  EXPECT_EQ(app.GetFontName(-1), "Arial");
  EXPECT_EQ(app.GetFontName(1 << 20), "Arial");
  int arial = app.FindFont("arial");
  EXPECT_EQ(app.GetFontName(arial), "Liberation Sans");
  EXPECT_EQ(app.FindFont("No Such Face", "Arial"), arial);
  // Without the substitute the system's font matching finds the stand-in,
  // not the first family of the list.
  const QStringList substitutes = QFont::substitutes(QStringLiteral("Arial"));
  QFont::removeSubstitutions(QStringLiteral("Arial"));
  EXPECT_EQ(app.GetFontName(app.FindFont("No Such Face", "Arial")), "Liberation Sans");
  QFont::insertSubstitutions(QStringLiteral("Arial"), substitutes);
  EXPECT_TRUE(app.FontListText().startsWith(QStringLiteral("Font,")));
}

TEST(App, ADesignNamedOnTheCommandLineIsOpenedAtStartUp) {
  ProgramStart program;
  const QString path = program.home.path() + "/garden.hzp";
  {
    App app(Edition::Pro);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));
    auto* box = static_cast<BoxObj*>(app.GetControlTable().CreateControl(kClassBoxObj));
    ASSERT_NE(box, nullptr);
    box->InitAt(Point3(100, 0, 50), 48, 120);
    GetScene()->AddObject(*box, true);
    ASSERT_TRUE(GetScene()->Document().Save(path, false, false, false, false, false));
  }
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro"), path}));
  ASSERT_NE(GetScene(), nullptr);
  EXPECT_EQ(GetScene()->Document().GetDesignPath(), path);
  int boxes = 0;
  for (Object* object : GetScene()->GetObjectList().UpdateOrder())
    if (object->GetClassId() == kClassBoxObj) ++boxes;
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(app.GetMainFrame()->windowTitle(), "Hortane Pro by Quorvane - garden.hzp");
}

TEST(App, TheFrameLoopDrawsIntoTheWholeView) {
  ProgramStart program;
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));

  // A second of the program's own frame loop, then a look at the screen:
  // what the device drew is there, not in the widget's own paint. The grid
  // is hidden and the terrain left undrawn (its sheet covers the lot the
  // view is fitted to), so that the whole view shows the background it is
  // cleared with.
  View* view = GetView();
  ASSERT_NE(view, nullptr);
  GetSettings()->showGrid = false;
  TerrainDrawer* const terrainDrawer = SetTerrainDrawer(nullptr);
  QImage shot;
  // The shot is taken once the view has settled: a second has passed and
  // no frame is pending (the layout of the rulers and scroll bars resizes
  // the device's window once), or after eight seconds on a slow machine.
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(100);
  QObject::connect(&poll, &QTimer::timeout, &program.qapp, [&] {
    const bool settled = clock.elapsed() >= 1000 && !view->IsRedrawPending();
    if (!settled && clock.elapsed() < 8000) return;
    poll.stop();
    const QPoint origin = view->FocusWidget()->mapToGlobal(QPoint(0, 0));
    shot = QGuiApplication::primaryScreen()
               ->grabWindow(0, origin.x(), origin.y(), view->FocusWidget()->width(),
                            view->FocusWidget()->height())
               .toImage();
    if (const char* keep = getenv("HORTANE_KEEP_SHOT")) {
      shot.save(QString::fromUtf8(keep));
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(keep) + ".full.png");
    }
    QCoreApplication::quit();
  });
  poll.start();
  app.Run();
  SetTerrainDrawer(terrainDrawer);
  ASSERT_GT(GetFrameCounter(), 0u);
  ASSERT_FALSE(shot.isNull());
  // The device's frame covers the whole view, from corner to corner (a
  // window that never got a frame stays black).
  constexpr QRgb kViewBackground = 0xFFDCDEE5;
  for (QPoint p : {QPoint(1, 1), QPoint(shot.width() - 2, shot.height() - 2),
                   QPoint(shot.width() / 2, shot.height() / 2)}) {
    EXPECT_EQ(shot.pixel(p), kViewBackground) << p.x() << "," << p.y();
  }
}

TEST(App, SelectingABoxShowsItsPanelAndADraggedEditUndoesAsOneStep) {
  ProgramStart program;
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));
  AppWin* frame = app.GetMainFrame();
  auto* box = static_cast<BoxObj*>(app.GetControlTable().CreateControl(kClassBoxObj));
  ASSERT_NE(box, nullptr);
  box->InitAt(Point3(0, 0, 0), 48, 120);
  GetScene()->AddObject(*box, true);
  const float height = box->GetSize().y;

  // Nothing selected: the empty panel.
  GetScene()->UpdateFrame();
  ASSERT_NE(frame->GetPropDlg(), nullptr);
  EXPECT_TRUE(frame->GetPropDlg()->IsEmpty());

  frame->SendCommand(1006);  // Select All
  GetScene()->UpdateFrame();
  PropDlg* panel = frame->GetPropDlg();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_EQ(panel->GetClassId(), kClassBoxObj);
  EXPECT_TRUE(panel->isVisible());
  UIControl* heightRow = panel->FindControl(BoxObj::kPropHeight);
  ASSERT_NE(heightRow, nullptr);
  EXPECT_NE(dynamic_cast<UIFloat*>(heightRow), nullptr);
  EXPECT_FLOAT_EQ(ParsePropFloat(heightRow->GetValueText()), height);

  // A drag applies every value at once; its release makes one step, on
  // top of the selection's own.
  for (float value : {50.0f, 55.0f, 60.0f}) {
    heightRow->SetValueText(PropFloatText(value), false, true);
    EXPECT_FLOAT_EQ(box->GetSize().y, value);
  }
  heightRow->SetValueText(PropFloatText(72.0f), true, true);
  EXPECT_FLOAT_EQ(box->GetSize().y, 72.0f);
  EXPECT_TRUE(GetScene()->IsModified());
  ASSERT_TRUE(app.GetHistory().CanUndo());
  app.GetHistory().Undo();
  EXPECT_FLOAT_EQ(box->GetSize().y, height);
  EXPECT_TRUE(box->IsSelected());

  // The next frame shows the restored value in the same panel.
  GetScene()->UpdateFrame();
  EXPECT_EQ(frame->GetPropDlg(), panel);
  EXPECT_FLOAT_EQ(ParsePropFloat(heightRow->GetValueText()), height);
  // The step before is the selection, not a value of the drag.
  app.GetHistory().Undo();
  EXPECT_FALSE(box->IsSelected());
  EXPECT_FLOAT_EQ(box->GetSize().y, height);
  app.GetHistory().Redo();
  app.GetHistory().Redo();
  EXPECT_FLOAT_EQ(box->GetSize().y, 72.0f);
  GetScene()->UpdateFrame();

  frame->SendCommand(1007);  // Select None
  GetScene()->UpdateFrame();
  EXPECT_TRUE(frame->GetPropDlg()->IsEmpty());
}

namespace {

// A step acts on the program; `draws` says whether the view is to show a
// new frame after it (not while hidden or in the background).
struct Step {
  const char* what;
  std::function<void()> act;
  bool draws = true;
};
using Steps = std::vector<Step>;

// Runs the program's own loop through a list of steps: each step acts, then
// the loop runs for a while and, for a step that draws, until the view has
// drawn what the step changed and stays still (or eight seconds have
// passed). `check` looks at the program then, told whether it settled.
void RunSteps(App& app, const Steps& steps,
              const std::function<void(const Step&, bool settled)>& check) {
  View* view = GetView();
  size_t next = 0;
  QElapsedTimer sinceStep;
  sinceStep.start();
  uint32_t counterAtStep = GetFrameCounter();
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool drawing = next > 0 && steps[next - 1].draws;
    const bool settled = sinceStep.elapsed() >= 300 &&
                         (!drawing || (GetFrameCounter() > counterAtStep + 5 &&
                                       !view->IsRedrawPending()));
    if (!settled && sinceStep.elapsed() < kFrameWaitMs) return;
    if (next > 0) check(steps[next - 1], settled);
    if (next == steps.size()) {
      poll.stop();
      QCoreApplication::quit();
      return;
    }
    steps[next].act();
    ++next;
    sinceStep.restart();
    counterAtStep = GetFrameCounter();
  });
  poll.start();
  app.Run();
}

}  // namespace

TEST(App, ResizingHidingAndSwitchingAwayNeverResetTheDevice) {
  ProgramStart program;
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));
  auto* device = dynamic_cast<HwDevice*>(GetDevice());
  ASSERT_NE(device, nullptr);
  AppWin* frame = app.GetMainFrame();
  Viewport* viewport = GetView()->GetViewport();
  // The frame shows the program's icon at every size it comes in.
  EXPECT_EQ(frame->windowIcon().availableSizes().size(), 6);

  const Steps steps = {
      {"start", [] {}},
      {"restored", [frame] { frame->showNormal(); }},
      {"resized", [frame] { frame->resize(900, 700); }},
      {"resized again", [frame] { frame->resize(1000, 760); }},
      {"hidden", [frame] { frame->hide(); }, false},
      {"shown", [frame] {
         frame->show();
         frame->activateWindow();
       }},
      {"switched away", [frame] { frame->OnDeactivated(); }, false},
      {"back", [frame] { frame->OnActivated(); }},
      // A switch away announced after the program was active again: the
      // late announcement must not stop the frames of the active program.
      {"late switch-away", [frame] {
         frame->activateWindow();
         frame->OnApplicationStateChanged(false);
       }},
      {"maximised", [frame] { frame->showMaximized(); }},
  };
  RunSteps(app, steps, [&](const Step& step, bool settled) {
    SCOPED_TRACE(step.what);
    EXPECT_TRUE(settled);
    EXPECT_FALSE(device->IsLost());
    // What is shown was drawn at the window's present size.
    if (step.draws) {
      const ScreenRect client = viewport->GetClientRect();
      EXPECT_EQ(device->BackBufferSize(), QSize(client.Width(), client.Height()));
    }
  });

  const QStringList log = LogTexts();
  ASSERT_FALSE(log.isEmpty());
  EXPECT_FALSE(log.contains(QStringLiteral("Device lost")));
  EXPECT_FALSE(log.contains(QStringLiteral("Resetting device")));
  // The device was made once, and every effect file was read once.
  EXPECT_EQ(log.count(QStringLiteral("Device::DeviceReset()")), 1);
  QStringList loaded = log.filter(QStringLiteral("Loading data\\shader\\"));
  ASSERT_FALSE(loaded.isEmpty());
  const qsizetype count = loaded.size();
  loaded.removeDuplicates();
  EXPECT_EQ(loaded.size(), count);
}

TEST(App, AStillProgramNeitherDrawsNorPaints) {
  ProgramStart program;
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));
  auto* device = dynamic_cast<HwDevice*>(GetDevice());
  ASSERT_NE(device, nullptr);
  AppWin* frame = app.GetMainFrame();

  // Paint events of the main window itself: a repaint of the whole frame
  // reaches it, a child that paints its own change does not.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  frame->installEventFilter(&counter);

  int paintsBefore = -1;
  uint64_t drawsBefore = 0;
  uint32_t countBefore = 0;
  const Steps steps = {
      {"start", [] {}},
      {"still",
       [&] {
         paintsBefore = counter.paints;
         drawsBefore = device->DrawCallCount();
         countBefore = GetFrameCounter();
       }},
  };
  RunSteps(app, steps, [](const Step& step, bool settled) {
    SCOPED_TRACE(step.what);
    EXPECT_TRUE(settled);
  });
  // Frames ran and updated every control, but nothing asked for a picture.
  EXPECT_GT(GetFrameCounter(), countBefore + 5);
  EXPECT_EQ(device->DrawCallCount(), drawsBefore);
  EXPECT_EQ(counter.paints, paintsBefore);
  frame->removeEventFilter(&counter);
}
