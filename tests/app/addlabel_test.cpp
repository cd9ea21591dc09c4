// Labels and plant labels in Hortane Pro, run whole: "Label" starts its add
// tool with the label's options; two clicks and a right click draw a
// three-point leader, the text dialog that follows gives the label its
// text; "Plant Label" draws a plant label the same way without a dialog.
// Each is edited in its panel, Undo and Redo in the Edit menu take the
// changes back and forth, and the design saved and opened again holds the
// same labels.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/proprecord.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/plan/cadlabel.h"
#include "objects/plants/cadplantlabel.h"
#include "ui/smallpanels.h"
#include "ui/toolbar.h"
#include "ui/textdlg.h"

namespace {

constexpr int kCmdLabel = 1591;
constexpr int kCmdPlantLabel = 1596;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

void ClickIn(const QPoint& at, Qt::MouseButton button) {
  QWindow* window = ViewWindow();
  QCursor::setPos(window->mapToGlobal(at));
  QTest::mouseMove(window, at);
  Frames(1, 2000);
  QTest::mousePress(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
  QTest::mouseRelease(window, button, Qt::NoModifier, at);
  Frames(1, 2000);
}

// Answers the text dialog, once it shows, with the text; counts the
// dialogs answered.
void AnswerTextDialog(const QString& text, int& answered) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, text, &answered] {
    auto* dialog = dynamic_cast<TextDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    dialog->GetEdit()->setPlainText(text);
    dialog->accept();
    ++answered;
    poll->stop();
    poll->deleteLater();
  });
  poll->start(50);
}

// Two clicks and a right click across the middle of the view.
void DrawLeader(int top, int bottom) {
  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 3 / 10, size.height() * top / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 5 / 10, size.height() * top / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * bottom / 10), Qt::RightButton);
  Frames(2);
}

int PointCount(Object& object) {
  std::vector<Point3> points;
  object.GetShape()->GetFirstCurvePoints(points);
  return static_cast<int>(points.size());
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // ---- The label.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdLabel)) << "the Label button is not live";
  ASSERT_TRUE(PressToolbarButton(frame, kCmdLabel)) << "no enabled \"Label\" button";
  auto* options = dynamic_cast<CadLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no label options";
  EXPECT_TRUE(options->IsListForm());
  ASSERT_NE(options->FindControl(CadLabel::kPropText), nullptr);

  int answered = 0;
  AnswerTextDialog(QStringLiteral("Bed A\nRoses"), answered);
  DrawLeader(3, 5);
  EXPECT_EQ(answered, 1) << "no text dialog was shown";
  std::vector<CadLabel*> labels = SceneObjectsOf<CadLabel>();
  ASSERT_EQ(labels.size(), 1u) << "the clicks made no label";
  CadLabel* label = labels[0];
  EXPECT_EQ(PointCount(*label), 3);
  EXPECT_EQ(label->GetText(), QStringLiteral("Bed A\nRoses"));
  EXPECT_FALSE(label->IsUpdating());
  EXPECT_EQ(label->GetOutline(), 0);
  // Laid on the plan.
  for (const Point3& point : label->GetDisplayedLeader()) EXPECT_EQ(point.y, 0.0f);

  auto* panel = dynamic_cast<CadLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected label shows no label panel";
  EXPECT_FALSE(panel->IsListForm());
  panel->OnControl(CadLabel::kPropOutline, QStringLiteral("2"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_EQ(label->GetOutline(), 2);
  panel = dynamic_cast<CadLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(CadLabel::kPropHeight, QStringLiteral("60"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(label->GetTextHeight(), 60.0f);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(label->GetTextHeight(), 36.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_EQ(label->GetOutline(), 0);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_EQ(label->GetOutline(), 2);
  EXPECT_FLOAT_EQ(label->GetTextHeight(), 60.0f);

  // ---- The plant label: no text dialog.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdPlantLabel)) << "the Plant Label button is not live";
  ASSERT_TRUE(PressToolbarButton(frame, kCmdPlantLabel)) << "no enabled \"Plant Label\" button";
  ASSERT_NE(dynamic_cast<CadPlantLabelPropDlg*>(frame.GetPropDlg()), nullptr)
      << "the tool shows no plant label options";
  DrawLeader(7, 8);
  std::vector<CadPlantLabel*> plantLabels = SceneObjectsOf<CadPlantLabel>();
  ASSERT_EQ(plantLabels.size(), 1u) << "the clicks made no plant label";
  CadPlantLabel* plantLabel = plantLabels[0];
  EXPECT_EQ(PointCount(*plantLabel), 3);
  EXPECT_EQ(plantLabel->GetPattern(), QString::fromLatin1(CadPlantLabel::kDefaultPattern));
  // The default plant's common name on the first line.
  EXPECT_TRUE(plantLabel->GetDisplayedText().startsWith(QStringLiteral("Bottle Palm\n")))
      << plantLabel->GetDisplayedText().toStdString();
  EXPECT_EQ(answered, 1);

  auto* plantPanel = dynamic_cast<CadPlantLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(plantPanel, nullptr) << "the selected plant label shows no plant label panel";
  plantPanel->OnControl(CadPlantLabel::kPropSize, QStringLiteral("90"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(plantLabel->GetPictureSize(), 90.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(plantLabel->GetPictureSize(), 60.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(plantLabel->GetPictureSize(), 90.0f);

  // ---- Saved and opened again: the same keys.
  const QStringList savedLabel = SavedLines(*label);
  const QStringList savedPlantLabel = SavedLines(*plantLabel);
  ASSERT_TRUE(SaveAndReopen(app, path));
  labels = SceneObjectsOf<CadLabel>();
  plantLabels = SceneObjectsOf<CadPlantLabel>();
  ASSERT_EQ(labels.size(), 1u);
  ASSERT_EQ(plantLabels.size(), 1u);
  EXPECT_EQ(SavedLines(*labels[0]), savedLabel);
  EXPECT_EQ(SavedLines(*plantLabels[0]), savedPlantLabel);
  EXPECT_EQ(labels[0]->GetText(), QStringLiteral("Bed A\nRoses"));
  EXPECT_FLOAT_EQ(plantLabels[0]->GetPictureSize(), 90.0f);
  done = true;
}

constexpr int kCmdPerspective = 5102;

// The share of pixels that differ between two pictures of one size within
// the rectangle.
float ChangedShare(const QImage& a, const QImage& b, const QRect& area) {
  int changed = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) changed += a.pixel(x, y) != b.pixel(x, y);
  }
  return static_cast<float>(changed) / static_cast<float>(area.width() * area.height());
}

// The logo of the settings on a picture rendered from the perspective
// view: at the bottom, centred; nothing of the picture changes elsewhere.
void DriveLogo(App& app, const QString&, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  frame.OnCommand(kCmdPerspective);
  ASSERT_TRUE(Frames(2));
  Settings* settings = GetSettings();
  ASSERT_NE(settings, nullptr);
  settings->logoPath.clear();
  settings->logoDisplayMask = 4;  // pictures
  settings->logoPosition = 1;     // bottom
  settings->logoSizeIndex = 4;    // 40 percent
  settings->logoPercentage = 0;
  const QImage plain = GetView()->RenderHighRes(400, 300, 0, nullptr, false, false, 0);
  ASSERT_FALSE(plain.isNull()) << "no picture was rendered";
  settings->SetLogoPath(QStringLiteral("data\\logo\\Sample Nursery.jpg"));
  const QImage stamped = GetView()->RenderHighRes(400, 300, 0, nullptr, false, false, 0);
  ASSERT_EQ(stamped.size(), plain.size());
  // The logo is 0.4 of the picture's height wide, its foot one margin
  // above the bottom edge.
  EXPECT_GT(ChangedShare(plain, stamped, QRect(170, 270, 60, 25)), 0.5f);
  EXPECT_EQ(ChangedShare(plain, stamped, QRect(0, 0, 400, 150)), 0.0f);
  EXPECT_EQ(ChangedShare(plain, stamped, QRect(0, 200, 100, 100)), 0.0f);
  // The logo is not stamped where the settings do not ask for it.
  settings->logoDisplayMask = 2;
  const QImage unstamped = GetView()->RenderHighRes(400, 300, 0, nullptr, false, false, 0);
  EXPECT_EQ(ChangedShare(plain, unstamped, unstamped.rect()), 0.0f);
  settings->SetLogoPath(QString());
  done = true;
}

}  // namespace

TEST(LogoInTheProgram, StampedOnPicturesOfThePerspectiveView) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/logo.hzp"), &DriveLogo, done), 0);
  EXPECT_TRUE(done);
}

TEST(LabelsInTheProgram, DrawEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/labels.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
