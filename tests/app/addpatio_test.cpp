// Patios, edgings and patio stairs in Hortane Pro, run whole: the menu item
// starts the add tool with the kind's options; clicks in the view draw the
// object (a patio's outline is closed, an edging's and a flight's open);
// the object's panel changes one of its values; Undo and Redo in the Edit
// menu take the change back and forth, and the design saved and opened
// again holds the same object.

#include <gtest/gtest.h>

#include <QPoint>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/paving/edging.h"
#include "objects/paving/patio.h"
#include "objects/paving/patiostairs.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

// One kind: its menu command, whether it is drawn as a closed outline (a
// square) or an open path (two clicks and a right click), the panel value
// changed and the text it is changed to.
struct Kind {
  int command;
  bool closedOutline;
  int propId;
  QString value;
};

template <class T>
void DriveKind(const Kind& kind, App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kind.command)) << "the button is not live";
  ASSERT_TRUE(Trigger(frame, kind.command)) << "no live menu item";
  ASSERT_NE(frame.GetPropDlg(), nullptr) << "the tool shows no options";

  const ViewSquare square = MiddleOfView();
  if (kind.closedOutline) {
    ClickSquareOutline(square);
  } else {
    ClickInView(QPoint(square.left, square.top), Qt::LeftButton);
    ClickInView(QPoint(square.right, square.top), Qt::LeftButton);
    ClickInView(QPoint(square.right, square.bottom), Qt::RightButton);
  }
  ASSERT_TRUE(Frames(2));
  std::vector<T*> objects = SceneObjectsOf<T>();
  ASSERT_EQ(objects.size(), 1u) << "the clicks made nothing";
  T* object = objects[0];
  EXPECT_TRUE(object->IsSelected());
  EXPECT_EQ(object->GetShape()->curves.at(0)->closed, kind.closedOutline);

  // The panel of the selected object takes the new value as one undo step.
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr) << "the selected object shows no panel";
  ASSERT_NE(panel->FindControl(kind.propId), nullptr);
  auto value = [&] {
    QString out;
    object->GetProp(kind.propId, out);
    return out;
  };
  const QString before = value();
  ASSERT_NE(before, kind.value);
  panel->OnControl(kind.propId, kind.value, true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(value(), kind.value);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(value(), before);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(value(), kind.value);

  // Saved and opened again: the same keys.
  const QStringList lines = SavedLines(*object);
  ASSERT_TRUE(SaveAndReopen(app, path));
  objects = SceneObjectsOf<T>();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(SavedLines(*objects[0]), lines);
  done = true;
}

template <class T>
void RunKind(const Kind& kind, const QString& file) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QLatin1Char('/') + file,
                         [&](App& app, const QString& path, bool& finished) {
                           DriveKind<T>(kind, app, path, finished);
                         },
                         done),
            0);
  EXPECT_TRUE(done);
}

}  // namespace

TEST(PatioInTheProgram, ClickEditUndoSaveAndReopen) {
  // A new paving texture.
  RunKind<Patio>({1522, true, Patio::kPropPavingMaterial, "data\\region\\paver140.jpg"},
                 QStringLiteral("patio.hzp"));
}

TEST(EdgingInTheProgram, ClickEditUndoSaveAndReopen) {
  RunKind<Edging>({1509, false, Edging::kPropWidth, "9.000000"}, QStringLiteral("edging.hzp"));
}

TEST(PatioStairsInTheProgram, ClickEditUndoSaveAndReopen) {
  RunKind<PatioStairs>({1523, false, PatioStairs::kPropRise, "5.000000"},
                       QStringLiteral("stairs.hzp"));
}
