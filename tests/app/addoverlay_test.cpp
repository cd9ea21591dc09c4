// Picture overlays and road decals in Hortane Pro, run whole: the menu item
// starts the add tool with the type's options; a click in the view places
// the picture under the cursor; its panel changes the width (the length
// follows the picture, "Scale evenly" being on) and the picture; Undo and
// Redo take the changes back and forth; the panel's resize toggle starts
// and ends the resize tool; the design saved and opened again holds the
// same overlay and decal.

#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "objects/paving/roaddecal.h"
#include "objects/terrain/overlay.h"
#include "ui/regionpanels.h"

namespace {

constexpr int kCmdOverlay = 1519;
constexpr int kCmdRoadDecal = 1573;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// The objects of exactly the class (a road decal is an overlay as well).
template <class T>
std::vector<T*> Exactly() {
  std::vector<T*> out;
  for (T* object : SceneObjectsOf<T>())
    if (object->GetClassId() == T::kClassId) out.push_back(object);
  return out;
}

struct Step {
  int command;
  QString newPicture;
  float width;
};

// Adds one object of the type through its menu item and a click at the
// view pixel, then edits it in its panel; returns it (null on a failure,
// which the expectations report).
template <class T, class Panel>
T* AddAndEdit(AppWin& frame, const Step& step, const QPoint& at) {
  EXPECT_TRUE(frame.IsCommandAvailable(step.command)) << "the button is not live";
  // The overlay has a menu item; the road decal's command is on the Road
  // bar only.
  if (frame.FindAction(step.command) != nullptr) {
    EXPECT_TRUE(Trigger(frame, step.command)) << "no live menu item";
  } else {
    EXPECT_TRUE(frame.OnCommand(step.command)) << "the command starts nothing";
    EXPECT_TRUE(Frames(2));
  }
  auto* options = dynamic_cast<Panel*>(frame.GetPropDlg());
  EXPECT_NE(options, nullptr) << "the tool shows no options";
  if (options) EXPECT_TRUE(options->IsListForm());
  ClickInView(at, Qt::LeftButton);
  EXPECT_TRUE(Frames(2));
  const std::vector<T*> added = Exactly<T>();
  EXPECT_EQ(added.size(), 1u) << "the click placed nothing";
  if (added.size() != 1) return nullptr;
  T* object = added[0];
  EXPECT_TRUE(object->IsSelected());
  const float width = object->GetWidth();
  const float aspect = width / object->GetLength();
  EXPECT_TRUE(object->GetScaleEvenly());

  // The width, scaled evenly: the length keeps the picture's proportions.
  auto* panel = dynamic_cast<Panel*>(frame.GetPropDlg());
  EXPECT_NE(panel, nullptr) << "the selected object shows no panel";
  if (!panel) return nullptr;
  EXPECT_FALSE(panel->IsListForm());
  EXPECT_NE(panel->FindControl(Overlay::kPropResize), nullptr);
  panel->OnControl(Overlay::kPropWidth, QString::number(step.width), true);
  EXPECT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(object->GetWidth(), step.width);
  EXPECT_NEAR(object->GetLength(), step.width / aspect, 0.01f);
  EXPECT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(object->GetWidth(), width);
  EXPECT_NEAR(object->GetLength(), width / aspect, 0.01f);
  EXPECT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(object->GetWidth(), step.width);

  // Another picture: undone and redone with its name.
  const QString picture = object->TextureName();
  panel = dynamic_cast<Panel*>(frame.GetPropDlg());
  if (!panel) return nullptr;
  panel->OnControl(Overlay::kPropMaterial, step.newPicture, true);
  EXPECT_TRUE(Frames(2));
  EXPECT_EQ(object->TextureName(), step.newPicture);
  EXPECT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(object->TextureName(), picture);
  EXPECT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(object->TextureName(), step.newPicture);

  // "Resize using known distance" starts the resize tool and, pressed
  // again, gives the tool before it back.
  panel = dynamic_cast<Panel*>(frame.GetPropDlg());
  Scene* scene = GetScene();
  if (!panel || !scene) return nullptr;
  const int before = scene->Tools().GetCurrentToolClass();
  panel->OnButton(Overlay::kPropResize);
  EXPECT_TRUE(Frames(2));
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), kClassResizeOverlayTool);
  panel->OnButton(Overlay::kPropResize);
  EXPECT_TRUE(Frames(2));
  EXPECT_EQ(scene->Tools().GetCurrentToolClass(), before);
  return object;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  const QSize size = GetView()->ClientSize();

  Overlay* overlay = AddAndEdit<Overlay, OverlayPropDlg>(
      frame, {kCmdOverlay, QStringLiteral("data\\road\\decal\\Stop.tga"), 360.0f},
      QPoint(size.width() * 4 / 10, size.height() / 2));
  ASSERT_NE(overlay, nullptr);
  RoadDecal* decal = AddAndEdit<RoadDecal, RoadDecalPropDlg>(
      frame, {kCmdRoadDecal, QStringLiteral("data\\road\\decal\\Arrow Left.tga"), 30.0f},
      QPoint(size.width() * 6 / 10, size.height() / 2));
  ASSERT_NE(decal, nullptr);
  // The decal's panel takes widths below the overlay's smallest.
  EXPECT_FLOAT_EQ(decal->GetWidth(), 30.0f);

  // Saved and opened again: the same keys.
  const QStringList overlayKeys = WithoutControlRefs(SavedLines(*overlay));
  const QStringList decalKeys = WithoutControlRefs(SavedLines(*decal));
  ASSERT_TRUE(SaveAndReopen(app, path));
  const std::vector<Overlay*> overlays = Exactly<Overlay>();
  const std::vector<RoadDecal*> decals = Exactly<RoadDecal>();
  ASSERT_EQ(overlays.size(), 1u);
  ASSERT_EQ(decals.size(), 1u);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*overlays[0])), overlayKeys);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*decals[0])), decalKeys);
  done = true;
}

}  // namespace

TEST(OverlayInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/overlay.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
