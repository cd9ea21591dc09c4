// Hortane Photo as the user starts it: the plan over the photograph is
// the view, without rulers, view tabs or category tabs, and its Night item
// switches the design's photo lighting back and forth.

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/backpicturedlg.h"
#include "app/view.h"
#include "core/scene.h"
#include "core/scenebackpicture.h"
#include "objects/photo/photoplant.h"
#include "platform/messagebox.h"
#include "objects/photo/photoregion.h"
#include "render/rendercontext.h"

namespace {

// Runs the photo edition whole, inside the test process, and checks it through its live frame,
// view, settings and scene. RunProgram or DrivePhotoProgram starts the program and returns its
// exit code once it has ended, so the work of each test sits in a callback that acts while the
// program is up. The callback reports back through a flag captured by reference, which stays false
// if the work was never reached or was cut short. Each test therefore checks both the exit code
// and the flag. The constants are the command ids passed to the frame to start menu items.
constexpr int kNight = 1999;
constexpr int kBackPicture = 1033;
constexpr int kAddPlant = 1551;
constexpr int kAddRegion = 1549;

TEST(PhotoWindowTest, ThePlanOverThePhotographIsTheViewAndNightSwitchesTheLighting) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  char name[] = "hortane-photo";
  char* argv[] = {name, nullptr};
  bool checked = false;
  const int code = RunProgram(Edition::Photo, 1, argv, [&checked](QMainWindow* window) {
    // The checks wait in a single-shot timer, which can fire only when events are processed, after
    // this callback has returned. Having the window as context drops the timer if the window is
    // destroyed first.
    QTimer::singleShot(200, window, [&checked, window] {
      AppWin* frame = AppWin::Get();
      View* view = GetView();
      Settings* settings = GetSettings();
      // A plain null check instead of an ASSERT, which would return from the lambda and skip the
      // close below. With a null here the flag stays false and the test fails at its end.
      if (frame != nullptr && view != nullptr && settings != nullptr) {
        EXPECT_EQ(view->GetActiveSlot(), View::kSlotPlan);
        EXPECT_EQ(view->GetHorizontalRuler(), nullptr);
        EXPECT_EQ(frame->GetViewTabs(), nullptr);
        EXPECT_EQ(frame->GetMainTabs(), nullptr);
        QAction* night = frame->FindAction(kNight);
        EXPECT_NE(night, nullptr);
        if (night != nullptr) {
          const int first = settings->photoTimeOfDay;
          // The setting is 0 or 1, so `1 - first` is the other state: starting from 0 the loop
          // expects 1 and then 0. Both directions are covered and the lighting ends as it began.
          for (int expected : {1 - first, first}) {
            EXPECT_TRUE(Trigger(*frame, kNight));
            EXPECT_EQ(settings->photoTimeOfDay, expected);
            EXPECT_EQ(night->isChecked(), expected == 1);
          }
        }
        // The views are lit from the current photo preset's direction.
        PhotoLightPreset preset = settings->GetPhotoLightPreset(0);
        // Two different, non-zero angles, so that swapped axes or a lost sign would show. The
        // first turns the light about the vertical, the second tips it downwards: the expected
        // direction is about (0.470, -0.199, 0.860), of length one.
        preset.shadowAngles = Point2(0.5f, 0.2f);
        settings->SetPhotoLightPreset(preset, 0);
        settings->SetPhotoTimeOfDay(0);
        // The light direction is read from the render settings only after a redraw has been
        // requested and frames have been drawn with the changed preset.
        view->SetRedraw();
        EXPECT_TRUE(Frames(2));
        const Point3 light = GetRenderContextSettings().fixedLightDirection;
        EXPECT_NEAR(light.x, std::cos(0.2f) * std::sin(0.5f), 1e-5f);
        EXPECT_NEAR(light.y, -std::sin(0.2f), 1e-5f);
        EXPECT_NEAR(light.z, std::cos(0.2f) * std::cos(0.5f), 1e-5f);
        checked = true;
      }
      // Stands outside the null check so that the program is closed even when the checks were
      // skipped.
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(checked);
}

// The user's way through a first photo design: a photograph of the yard
// chosen in the background picture dialog, a plant placed with one click
// and a region drawn point by point over it, saved as a photo design and
// opened again with the same photograph and the same objects.
TEST(PhotoWindowTest, APhotographWithAPlantAndARegionIsSavedAndReopened) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString path = home.path() + QStringLiteral("/yard.hzq");
  const QString photo = QStringLiteral("data\\picture2\\background\\Front Yard 1.jpg");
  bool done = false;
  // A failed ASSERT in here leaves only this lambda, so `done` is set only when every step up to
  // the last one was reached.
  const int code = DrivePhotoProgram([&](App&) {
    AppWin& frame = *AppWin::Get();
    frame.activateWindow();
    ASSERT_TRUE(Frames(3)) << "the program draws no frames";
    Settings* settings = GetSettings();
    ASSERT_NE(settings, nullptr);

    // The dialog takes the photograph and OK keeps it.
    bool dialogSeen = false;
    // The dialog is modal and is open while Trigger is still running, so it has to be answered
    // from a timer started beforehand. Every 50 ms the timer looks for the dialog and does nothing
    // until it is the active modal widget.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* dialog = dynamic_cast<BackPictureDlg*>(QApplication::activeModalWidget())) {
        dialogSeen = true;
        dialog->ChoosePicture(photo);
        dialog->accept();
      }
    });
    answer.start();
    ASSERT_TRUE(Trigger(frame, kBackPicture));
    answer.stop();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(settings->GetBackPicture().path, photo);
    EXPECT_TRUE(settings->GetBackPicture().enabled);

    ASSERT_TRUE(Trigger(frame, kAddPlant)) << "no live \"Plant\" item";
    const QSize size = GetView()->ClientSize();
    ClickInView(QPoint(size.width() / 2, size.height() / 2), Qt::LeftButton);
    ASSERT_TRUE(Frames(3));
    ASSERT_EQ(SceneObjectsOf<PhotoPlant>().size(), 1u) << "the click placed no plant";

    ASSERT_TRUE(Trigger(frame, kAddRegion)) << "no live \"Region\" item";
    ClickSquareOutline(PercentOfView(15, 40, 60, 85));
    ASSERT_TRUE(Frames(3));
    ASSERT_EQ(SceneObjectsOf<PhotoRegion>().size(), 1u) << "the clicks drew no region";

    // The objects are kept as text before the design is reopened. Afterwards they are looked up in
    // the scene again, since pointers from before the reopening must not be relied on.
    const QStringList plant = WithoutControlRefs(SavedLines(*SceneObjectsOf<PhotoPlant>()[0]));
    const QStringList region =
        WithoutControlRefs(SavedLines(*SceneObjectsOf<PhotoRegion>()[0]));
    ASSERT_TRUE(SaveAndReopen(*App::Get(), path));
    ASSERT_TRUE(Frames(3));
    EXPECT_EQ(settings->GetBackPicture().path, photo);
    ASSERT_EQ(SceneObjectsOf<PhotoPlant>().size(), 1u);
    ASSERT_EQ(SceneObjectsOf<PhotoRegion>().size(), 1u);
    EXPECT_EQ(WithoutControlRefs(SavedLines(*SceneObjectsOf<PhotoPlant>()[0])), plant);
    EXPECT_EQ(WithoutControlRefs(SavedLines(*SceneObjectsOf<PhotoRegion>()[0])), region);
    done = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}

// A background picture that cannot be read (outside the folders pictures
// are read from, or missing) is named to the user with the reason; the
// photograph shown so far stays, and so does the design's size.
TEST(PhotoWindowTest, APictureThatCannotBeUsedIsNamedAndTheDesignKeepsItsPhotograph) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  // A folder apart from the test's home, holding a real, readable picture, so that its place is
  // the only reason to refuse it.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const QString outside = elsewhere.path() + QStringLiteral("/yard.png");
  QImage wide(64, 16, QImage::Format_RGB32);
  wide.fill(Qt::darkGreen);
  ASSERT_TRUE(wide.save(outside));
  const QString photo = QStringLiteral("data\\picture2\\background\\Front Yard 1.jpg");
  struct Case {
    const char* name;
    QString path;
    // Only a part of the message; the box must also contain the path exactly as it was set.
    const char* reason;
  };
  const Case cases[] = {
      {"outside the data folders", outside, "outside the folders pictures are read from"},
      {"missing", QStringLiteral("data\\picture2\\background\\No Such Yard.jpg"),
       "does not exist"},
  };
  char name[] = "hortane-photo";
  char* argv[] = {name, nullptr};
  bool done = false;
  const int code = RunProgram(Edition::Photo, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&, window] {
      QStringList boxes;
      // Message boxes are collected and answered with OK at once, so none waits for a user.
      const platform::MessageBoxHandler previous =
          platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& request) {
            boxes << request.text;
            return platform::kIdOk;
          });
      // The steps run in a lambda called on the spot: a failed ASSERT returns from it alone, and
      // the handler is still restored and the window closed.
      [&] {
        ASSERT_TRUE(Frames(3)) << "the program draws no frames";
        Settings* settings = GetSettings();
        Scene* scene = GetScene();
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(scene, nullptr);
        SceneBackPicture* picture = scene->Document().GetBackPicture();
        ASSERT_NE(picture, nullptr);
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          // Each case starts again from the good photograph, so the second does not inherit the
          // refused path of the first. The sizes to compare with are read after this picture is
          // applied, which must raise no box.
          settings->SetBackPicture({true, photo});
          picture->ApplySettings();
          const Point2 size = settings->drawingSize;
          const Point3 shown = picture->GetSize();
          ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

          settings->SetBackPicture({true, c.path});
          picture->ApplySettings();
          // Exactly one box for each refused picture; being an ASSERT, it also guards the
          // `boxes[0]` reads below.
          ASSERT_EQ(boxes.size(), 1);
          EXPECT_TRUE(boxes[0].contains(c.path)) << boxes[0].toStdString();
          EXPECT_TRUE(boxes[0].contains(QLatin1String(c.reason))) << boxes[0].toStdString();
          EXPECT_EQ(picture->GetSize(), shown);
          EXPECT_EQ(settings->drawingSize, size);
          // The design keeps the path it names.
          EXPECT_EQ(settings->GetBackPicture().path, c.path);
          // Without this the next round would fail its check that the good photograph raises no
          // box.
          boxes.clear();
        }
        done = true;
      }();
      // The handler holds a reference to the local `boxes`, so it must be replaced before this
      // callback returns.
      platform::SetMessageBoxHandler(previous);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}

}  // namespace
