// A garden's ground laid out in Hortane Pro, run whole: a patio, a lawn
// and a garden path drawn side by side with their add tools, each given a
// new value in its own panel (the patio raised, the lawn made mulch, the
// path's paving laid along it at another width). Undo in the Edit menu
// walks back through every edit and drawing, one step at a time and
// without touching the other objects; Redo brings them all back; the design
// saved and opened again holds the three with the same keys.

#include <gtest/gtest.h>

#include <QPoint>
#include <QStringList>
#include <functional>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/view.h"
#include "core/classes.h"
#include "core/scene.h"
#include "geometry/curve.h"
#include "geometry/shape.h"
#include "objects/paving/gardenpath.h"
#include "objects/paving/patio.h"
#include "objects/terrain/region.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdPath = 1520;
constexpr int kCmdPatio = 1522;
constexpr int kCmdRegion = 1528;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

const QString kRaised = QStringLiteral("6.000000");
const QString kMulch = QStringLiteral("data\\region\\Mulch1.jpg");
constexpr float kPavingWidth = 24.0f;

// The design's ground areas of their own kind (paths, which are ground
// areas too, are left out).
std::vector<Region*> Lawns() {
  std::vector<Region*> lawns;
  for (Region* region : SceneObjectsOf<Region>()) {
    if (region->GetClassId() == kClassRegion) lawns.push_back(region);
  }
  return lawns;
}

// The one object of the type, or null when there is none or more.
template <class T>
T* Only(const std::vector<T*>& objects) {
  return objects.size() == 1 ? objects[0] : nullptr;
}
Patio* ThePatio() { return Only(SceneObjectsOf<Patio>()); }
Region* TheLawn() { return Only(Lawns()); }
Path* ThePath() { return Only(SceneObjectsOf<Path>()); }

QString PatioLevel() {
  QString out;
  if (Patio* patio = ThePatio()) patio->GetProp(Patio::kPropElevation, out);
  return out;
}

QString LawnGround() {
  QString name;
  if (Region* lawn = TheLawn()) lawn->GetAssetName(name);
  return name;
}

// The add tool of the command draws with the clicks; the tool is live and
// shows its options, and the drawing makes one new object, selected.
template <class T>
void Draw(AppWin& frame, int command, const std::function<std::vector<T*>()>& objectsOf,
          const std::function<void()>& clicks) {
  const size_t before = objectsOf().size();
  ASSERT_TRUE(frame.IsCommandAvailable(command)) << command << ": the button is not live";
  ASSERT_TRUE(Trigger(frame, command)) << command << ": no live menu item";
  ASSERT_NE(frame.GetPropDlg(), nullptr) << command << ": the tool shows no options";
  clicks();
  ASSERT_TRUE(Frames(3));
  const std::vector<T*> objects = objectsOf();
  ASSERT_EQ(objects.size(), before + 1) << command << ": the clicks made no object";
  EXPECT_TRUE(objects.back()->IsSelected());
}

// The selected object's panel takes the value in its row, as one edit.
void EditInPanel(AppWin& frame, int id, const QString& value) {
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr) << "the selected object shows no panel";
  ASSERT_NE(panel->FindControl(id), nullptr) << "the panel has no row " << id;
  panel->OnControl(id, value, true);
  ASSERT_TRUE(Frames(3));
}

// One undoable step of the layout and what holds while it is done.
struct Step {
  const char* what;
  std::function<bool()> holds;
};

void Drive(App& app, const QString& file, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  const QSize size = GetView()->ClientSize();
  const auto at = [&size](int xPercent, int yPercent) {
    return QPoint(size.width() * xPercent / 100, size.height() * yPercent / 100);
  };
  std::vector<Step> steps;

  // A patio on the left, raised in its panel.
  ASSERT_NO_FATAL_FAILURE(Draw<Patio>(frame, kCmdPatio, &SceneObjectsOf<Patio>, [&] {
    ClickSquareOutline({at(20, 0).x(), at(40, 0).x(), at(0, 40).y(), at(0, 60).y()});
  }));
  steps.push_back({"the patio's drawing", [] { return ThePatio() != nullptr; }});
  ASSERT_NE(PatioLevel(), kRaised);
  ASSERT_NO_FATAL_FAILURE(EditInPanel(frame, Patio::kPropElevation, kRaised));
  steps.push_back({"the patio's new level", [] { return PatioLevel() == kRaised; }});

  // A lawn on the right, made mulch in its panel.
  ASSERT_NO_FATAL_FAILURE(Draw<Region>(frame, kCmdRegion, &Lawns, [&] {
    ClickSquareOutline({at(60, 0).x(), at(80, 0).x(), at(0, 40).y(), at(0, 60).y()});
  }));
  steps.push_back({"the lawn's drawing", [] { return TheLawn() != nullptr; }});
  ASSERT_NE(LawnGround(), kMulch);
  ASSERT_NO_FATAL_FAILURE(EditInPanel(frame, Region::kPropMaterial, kMulch));
  steps.push_back({"the mulch", [] { return LawnGround() == kMulch; }});

  // A path across the top, its paving laid along its centre line and made
  // narrower in its panel.
  ASSERT_NO_FATAL_FAILURE(Draw<Path>(frame, kCmdPath, &SceneObjectsOf<Path>, [&] {
    ClickInView(at(20, 20), Qt::LeftButton);
    ClickInView(at(80, 20), Qt::LeftButton);
    ClickInView(at(80, 28), Qt::RightButton);
  }));
  steps.push_back({"the path's drawing", [] { return ThePath() != nullptr; }});
  ASSERT_NO_FATAL_FAILURE(EditInPanel(frame, Path::kPropUseDirection, QStringLiteral("1")));
  steps.push_back({"the paving along the path", [] {
                     Path* path = ThePath();
                     return path && path->GetUseDirection();
                   }});
  ASSERT_NO_FATAL_FAILURE(EditInPanel(frame, Path::kPropDirectionWidth, QStringLiteral("24")));
  steps.push_back({"the paving's width", [] {
                     Path* path = ThePath();
                     return path && path->GetDirectionWidth() == kPavingWidth;
                   }});
  for (const Step& step : steps) ASSERT_TRUE(step.holds()) << step.what;

  // Undo walks back one step at a time; the steps before it stay.
  for (size_t k = steps.size(); k-- > 0;) {
    ASSERT_TRUE(Trigger(frame, kCmdUndo)) << "undo of " << steps[k].what;
    ASSERT_TRUE(Frames(2));
    EXPECT_FALSE(steps[k].holds()) << "undo left " << steps[k].what;
    for (size_t before = 0; before < k; ++before)
      EXPECT_TRUE(steps[before].holds()) << "undo of " << steps[k].what << " took " << steps[before].what;
  }
  // Redo brings every step back.
  for (const Step& step : steps) {
    ASSERT_TRUE(Trigger(frame, kCmdRedo)) << "redo of " << step.what;
    ASSERT_TRUE(Frames(2));
    ASSERT_TRUE(step.holds()) << "redo left out " << step.what;
  }

  // Saved and opened again: the three with the same keys.
  const QStringList patioKeys = WithoutControlRefs(SavedLines(*ThePatio()));
  const QStringList lawnKeys = WithoutControlRefs(SavedLines(*TheLawn()));
  const QStringList pathKeys = WithoutControlRefs(SavedLines(*ThePath()));
  ASSERT_TRUE(SaveAndReopen(app, file));
  ASSERT_TRUE(Frames(2));
  ASSERT_NE(ThePatio(), nullptr);
  ASSERT_NE(TheLawn(), nullptr);
  ASSERT_NE(ThePath(), nullptr);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*ThePatio())), patioKeys);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*TheLawn())), lawnKeys);
  EXPECT_EQ(WithoutControlRefs(SavedLines(*ThePath())), pathKeys);
  for (const Step& step : steps) EXPECT_TRUE(step.holds()) << "reopened without " << step.what;
  done = true;
}

}  // namespace

TEST(GroundLayoutInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/groundlayout.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
