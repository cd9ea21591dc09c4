// Placing in Hortane Pro, run whole: the menu's "Accessory" starts its add
// tool with the accessory's options and a click in the view places the
// model; the menu's "Picture" places a picture the same way. Each is edited
// in its panel (its elevation), the change is undone and redone from the
// Edit menu, and the design saved and opened again holds the same keys.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "core/scenehooks.h"
#include "objects/general/accessory.h"
#include "objects/general/picture.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdAccessory = 1500;
constexpr int kCmdPicture = 1524;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// Places one object with the add tool of the command at the view pixel;
// the one new object of the type, or null.
template <class T>
T* PlaceWith(AppWin& frame, int command, const QPoint& at) {
  const size_t before = SceneObjectsOf<T>().size();
  if (!Trigger(frame, command)) {
    ADD_FAILURE() << "no live menu item " << command;
    return nullptr;
  }
  if (frame.GetPropDlg() == nullptr || !frame.GetPropDlg()->IsListForm()) {
    ADD_FAILURE() << "the tool of " << command << " shows no options";
  }
  ClickInView(at, Qt::LeftButton);
  if (!Frames(2)) return nullptr;
  const std::vector<T*> objects = SceneObjectsOf<T>();
  if (objects.size() != before + 1) {
    ADD_FAILURE() << "the click of " << command << " placed " << objects.size() - before;
    return nullptr;
  }
  return objects.back();
}

// Sets the property through the panel of the selected object, then takes
// the change back and forth from the Edit menu; `value` reads the object.
template <class T, class Read>
void EditUndoRedo(AppWin& frame, T& object, int propertyId, float to, Read value) {
  ASSERT_TRUE(object.IsSelected()) << "the new object is not selected";
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsListForm()) << "the panel shows the options, not the object";
  ASSERT_NE(panel->FindControl(propertyId), nullptr);
  const float from = value(object);
  ASSERT_NE(from, to);
  panel->OnControl(propertyId, QString::number(to), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(value(object), to);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(value(object), from);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(value(object), to);
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  const QSize size = GetView()->ClientSize();

  Accessory* accessory = PlaceWith<Accessory>(
      frame, kCmdAccessory, QPoint(size.width() * 4 / 10, size.height() / 2));
  ASSERT_NE(accessory, nullptr);
  EXPECT_FALSE(accessory->IsUpdating());
  EXPECT_FALSE(accessory->GetModelName().isEmpty()) << "placed without the options' model";
  // The next accessory snaps onto this one: the scene reads its model
  // through the program's environment.
  QString snapFile;
  BoundingBox snapBounds;
  Matrix4 snapTransform;
  EXPECT_TRUE(GetSceneEnvironment().GetAccessoryModel(*accessory, snapFile, snapBounds, snapTransform));
  EXPECT_EQ(snapFile, accessory->GetModelName());
  EditUndoRedo(frame, *accessory, Accessory::kPropElevation, 18.0f,
               [](const Accessory& a) { return a.GetElevation(); });

  Picture* picture =
      PlaceWith<Picture>(frame, kCmdPicture, QPoint(size.width() * 6 / 10, size.height() / 2));
  ASSERT_NE(picture, nullptr);
  EditUndoRedo(frame, *picture, Picture::kPropElevation, 24.0f,
               [](const Picture& p) { return p.GetElevation(); });

  // Saved and opened again: the same keys.
  const QStringList accessoryKeys = SavedLines(*accessory);
  const QStringList pictureKeys = SavedLines(*picture);
  ASSERT_TRUE(SaveAndReopen(app, path));
  const std::vector<Accessory*> accessories = SceneObjectsOf<Accessory>();
  const std::vector<Picture*> pictures = SceneObjectsOf<Picture>();
  ASSERT_EQ(accessories.size(), 1u);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(SavedLines(*accessories[0]), accessoryKeys);
  EXPECT_EQ(SavedLines(*pictures[0]), pictureKeys);
  EXPECT_FLOAT_EQ(accessories[0]->GetElevation(), 18.0f);
  EXPECT_FLOAT_EQ(pictures[0]->GetElevation(), 24.0f);
  done = true;
}

}  // namespace

TEST(PlaceAccessoryInTheProgram, PlaceEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/placed.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
