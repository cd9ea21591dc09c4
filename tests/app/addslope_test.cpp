// The slope in Hortane Pro, run whole: the Terrain toolbar's "Slope" adds
// one with a mouse drag in the view; its panel changes the rise, Undo and
// Redo in the Edit menu take the change back and forth, and the design
// saved and opened again holds the same slope.

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/programmain.h"
#include "app/view.h"
#include "app/viewport.h"
#include "core/classes.h"
#include "core/datastream.h"
#include "core/persist.h"
#include "core/scene.h"
#include "objects/terrain/slope.h"
#include "ui/propdlg.h"

namespace {

constexpr int kCmdSlope = 1533;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void DragIn(const QPoint& from, const QPoint& to) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(from));
  QTest::mouseMove(window, from);
  Frames(1, 2000);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  Frames(1, 2000);
  QTest::mouseMove(window, (from + to) / 2);
  Frames(1, 2000);
  QTest::mouseMove(window, to);
  Frames(1, 2000);
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
  Frames(2, 4000);
}

std::vector<Slope*> Slopes() {
  std::vector<Slope*> out;
  for (Object* object : GetScene()->GetObjectList().UpdateOrder()) {
    if (auto* slope = dynamic_cast<Slope*>(object)) out.push_back(slope);
  }
  return out;
}

// The key=value lines the slope writes.
QStringList SavedLines(Control& control) {
  DynMemStream memory;
  {
    PersistStream writer(&memory, false, false);
    control.Save(writer);
  }
  QString text(reinterpret_cast<const QChar*>(memory.Data()),
               static_cast<qsizetype>(memory.Content().size() / 2));
  return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The rise the slope shows at its middle toe point.
float MiddleRise(const Slope& slope) {
  return slope.Labels().size() == 3 ? slope.Labels()[1].top.y : -1.0f;
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdSlope)) << "the Slope button is not live";
  const QAction* item = frame.FindAction(kCmdSlope);
  ASSERT_NE(item, nullptr) << "no \"Slope\" menu item";
  EXPECT_TRUE(item->isEnabled());

  const QSize size = GetView()->ClientSize();
  frame.SendCommand(kCmdSlope);
  ASSERT_TRUE(Frames(2));
  DragIn(QPoint(size.width() * 4 / 10, size.height() / 2),
         QPoint(size.width() * 6 / 10, size.height() / 2));
  std::vector<Slope*> slopes = Slopes();
  ASSERT_EQ(slopes.size(), 1u) << "the drag made no slope";
  Slope* slope = slopes[0];
  EXPECT_FLOAT_EQ(MiddleRise(*slope), Slope::kDefaultRise);
  EXPECT_TRUE(slope->IsSelected());

  // The panel of the selected slope takes a new rise as one undo step.
  PropDlg* panel = frame.GetPropDlg();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetClassId(), kClassSlope);
  panel->OnControl(Slope::kPropRise, QStringLiteral("48"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(MiddleRise(*slope), 48.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(MiddleRise(*slope), Slope::kDefaultRise);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(MiddleRise(*slope), 48.0f);

  // Saved and opened again: the same keys.
  const QStringList before = SavedLines(*slope);
  ASSERT_TRUE(GetScene()->Save(path, false, false, false, false, false));
  ASSERT_TRUE(app.OpenDocumentFile(path));
  ASSERT_TRUE(Frames(2));
  slopes = Slopes();
  ASSERT_EQ(slopes.size(), 1u);
  EXPECT_EQ(SavedLines(*slopes[0]), before);
  EXPECT_FLOAT_EQ(MiddleRise(*slopes[0]), 48.0f);
  done = true;
}

}  // namespace

TEST(SlopeInTheProgram, DragEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  const QString path = home.path() + QStringLiteral("/slope.hzp");
  char name[] = "hortane-pro";
  char* argv[] = {name, nullptr};
  bool done = false;
  const int code = RunProgram(Edition::Pro, 1, argv, [&](QMainWindow* window) {
    QTimer::singleShot(200, window, [&done, &path, window] {
      Drive(*App::Get(), path, done);
      if (Scene* scene = GetScene()) scene->ClearModified();
      window->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(done);
}
