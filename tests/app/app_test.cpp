#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "util/framevalues.h"
#include "core/boxobj.h"
#include "core/controltable.h"
#include "core/classes.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "platform/fonts.h"
#include "ui/propdlg.h"
#include "ui/uifloat.h"

TEST(App, UserFoldersLieUnderTheDocumentsFolderNamedAfterTheProgram) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  setenv("HOME", home.path().toUtf8().constData(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8().constData(), 1);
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

namespace {

// A home folder of its own for each start of the application.
struct TestHome {
  TestHome() {
    setenv("HOME", dir.path().toUtf8().constData(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", (dir.path() + "/.config").toUtf8().constData(), 1);
    setenv("XDG_DATA_HOME", (dir.path() + "/.local/share").toUtf8().constData(), 1);
  }
  QTemporaryDir dir;
};

}  // namespace

TEST(App, StartUpMakesTheFrameTheSceneAndAnUntitledDesign) {
  TestHome home;
  int argc = 1;
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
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
  EXPECT_FALSE(app.CanUndo());

  // Classes whose code is built, stand-ins of those still to come.
  EXPECT_TRUE(app.IsClassBuilt(kClassBoxObj));
  EXPECT_TRUE(app.IsClassBuilt(kClassScene));
  EXPECT_FALSE(app.IsClassBuilt(kClassDeck));
  EXPECT_FALSE(app.IsClassBuilt(0));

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
  EXPECT_TRUE(app.FontListText().startsWith(QStringLiteral("Font,")));
}

TEST(App, ADesignNamedOnTheCommandLineIsOpenedAtStartUp) {
  TestHome home;
  const QString path = home.dir.path() + "/garden.hzp";
  int argc = 1;
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
  {
    App app(Edition::Pro);
    ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));
    auto* box = static_cast<BoxObj*>(app.GetControlTable().CreateControl(kClassBoxObj));
    ASSERT_NE(box, nullptr);
    box->InitAt(Point3(100, 0, 50), 48, 120);
    GetScene()->AddObject(*box, true);
    ASSERT_TRUE(GetScene()->Save(path, false, false, false, false, false));
  }
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro"), path}));
  ASSERT_NE(GetScene(), nullptr);
  EXPECT_EQ(GetScene()->GetDesignPath(), path);
  int boxes = 0;
  for (Object* object : GetScene()->GetObjectList().UpdateOrder())
    if (object->GetClassId() == kClassBoxObj) ++boxes;
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(app.GetMainFrame()->windowTitle(), "Hortane Pro by Quorvane - garden.hzp");
}

TEST(App, TheFrameLoopDrawsIntoTheWholeView) {
  TestHome home;
  int argc = 1;
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
  App app(Edition::Pro);
  ASSERT_TRUE(app.InitInstance({QStringLiteral("hortane-pro")}));

  // A second of the program's own frame loop, then a look at the screen:
  // what the device drew is there, not in the widget's own paint.
  View* view = GetView();
  ASSERT_NE(view, nullptr);
  QImage shot;
  // The shot is taken once the view has settled: a second has passed and
  // no frame is pending (the layout of the rulers and scroll bars resizes
  // the device's window once), or after eight seconds on a slow machine.
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(100);
  QObject::connect(&poll, &QTimer::timeout, &qapp, [&] {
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
  TestHome home;
  int argc = 1;
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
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
  ASSERT_TRUE(app.CanUndo());
  app.Undo();
  EXPECT_FLOAT_EQ(box->GetSize().y, height);
  EXPECT_TRUE(box->IsSelected());

  // The next frame shows the restored value in the same panel.
  GetScene()->UpdateFrame();
  EXPECT_EQ(frame->GetPropDlg(), panel);
  EXPECT_FLOAT_EQ(ParsePropFloat(heightRow->GetValueText()), height);
  // The step before is the selection, not a value of the drag.
  app.Undo();
  EXPECT_FALSE(box->IsSelected());
  EXPECT_FLOAT_EQ(box->GetSize().y, height);
  app.Redo();
  app.Redo();
  EXPECT_FLOAT_EQ(box->GetSize().y, 72.0f);
  GetScene()->UpdateFrame();

  frame->SendCommand(1007);  // Select None
  GetScene()->UpdateFrame();
  EXPECT_TRUE(frame->GetPropDlg()->IsEmpty());
}
