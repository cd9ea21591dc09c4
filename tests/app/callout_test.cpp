// 3-D callouts in Hortane Pro, run whole: "3D Label" starts its add tool
// with the callout's options; two clicks and a right click draw the leader,
// the text dialog gives the caption; the selected callout shows a rendered
// preview, "Preview..." renders it at print quality; it is edited in its
// panel, Undo and Redo take the changes back and forth, and the design
// saved and opened again holds the same callout. The embedded-document
// tool says that documents cannot be embedded here and adds nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "programfixture.h"
#include "app/app.h"
#include "app/appwin.h"
#include "app/printtofile.h"
#include "app/settings.h"
#include "app/view.h"
#include "core/scene.h"
#include "geometry/shape.h"
#include "objects/plan/cad3dlabel.h"
#include "objects/plan/cadole.h"
#include "platform/messagebox.h"
#include "ui/smallpanels.h"
#include "ui/textdlg.h"

namespace {

constexpr int kCmdCallout = 1595;
constexpr int kCmdEmbedded = 1592;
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

// Answers the text dialog, once it shows, with the text.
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

// The program's callout renderer with a note of the walkthrough's state
// at every print-quality render.
class WatchedCallouts final : public CalloutRenderer {
 public:
  WatchedCallouts() : program_(GetCalloutRenderer()) { SetCalloutRenderer(this); }
  ~WatchedCallouts() override { SetCalloutRenderer(program_); }
  int PrintBaseSize() const override { return program_->PrintBaseSize(); }
  bool IsRenderingHighRes() const override { return program_->IsRenderingHighRes(); }
  std::shared_ptr<PlanPicture> RenderView(const CalloutView& view) override {
    if (view.printQuality) {
      const Settings* settings = GetSettings();
      prints.push_back({GetScene()->IsWalkthroughRunning(), settings->fullScreenLivewalk,
                        settings->lwType});
    }
    return program_->RenderView(view);
  }
  bool BeginBatch(int count) override { return program_->BeginBatch(count); }
  bool IsCancelled() override { return program_->IsCancelled(); }
  bool EndBatch() override { return program_->EndBatch(); }
  Model* TakeMarker() override { return program_->TakeMarker(); }
  void ReleaseMarker(Model* model) override { program_->ReleaseMarker(model); }

  struct Print {
    bool walkthrough;
    bool fullScreen;
    int type;
  };
  std::vector<Print> prints;

 private:
  CalloutRenderer* program_;
};

// Print-quality views are rendered in the walkthrough, which is started in
// the window for them and stopped afterwards, the walkthrough settings put
// back: the panel's "Preview..." and a plan printed to a file alike.
void ExpectRenderedInTheWalkthrough(WatchedCallouts& watched, size_t prints) {
  ASSERT_EQ(watched.prints.size(), prints);
  for (const WatchedCallouts::Print& print : watched.prints) {
    EXPECT_TRUE(print.walkthrough) << "a print-quality view outside the walkthrough";
    EXPECT_FALSE(print.fullScreen);
    EXPECT_EQ(print.type, 4);
  }
  EXPECT_FALSE(GetScene()->IsWalkthroughRunning()) << "the walkthrough was left running";
  watched.prints.clear();
}

void Drive(App& app, const QString& path, bool& done) {
  AppWin& frame = *app.GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(Frames(3)) << "the program draws no frames";
  ASSERT_NE(ViewWindow(), nullptr);

  // ---- Drawing the callout.
  ASSERT_TRUE(frame.IsCommandAvailable(kCmdCallout)) << "the 3D Label command is not live";
  frame.OnCommand(kCmdCallout);
  ASSERT_TRUE(Frames(2));
  auto* options = dynamic_cast<Cad3DLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(options, nullptr) << "the tool shows no 3D label options";
  EXPECT_TRUE(options->IsListForm());
  // The class defaults offer no "Preview...".
  EXPECT_EQ(options->FindControl(Cad3DLabel::kPropPreview), nullptr);

  int answered = 0;
  AnswerTextDialog(QStringLiteral("From the terrace"), answered);
  const QSize size = GetView()->ClientSize();
  ClickIn(QPoint(size.width() * 3 / 10, size.height() * 3 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 4 / 10, size.height() * 3 / 10), Qt::LeftButton);
  ClickIn(QPoint(size.width() * 6 / 10, size.height() * 6 / 10), Qt::RightButton);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(answered, 1) << "no text dialog was shown";
  std::vector<Cad3DLabel*> callouts = SceneObjectsOf<Cad3DLabel>();
  ASSERT_EQ(callouts.size(), 1u) << "the clicks made no 3D label";
  Cad3DLabel* callout = callouts[0];
  EXPECT_EQ(callout->GetText(), QStringLiteral("From the terrace"));
  EXPECT_FALSE(callout->IsUpdating());
  // Three clicked points and the camera on the first.
  std::vector<Point3> points;
  callout->GetShape()->GetFirstCurvePoints(points);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points.back().x, points.front().x);
  EXPECT_EQ(points.back().z, points.front().z);
  EXPECT_EQ(callout->GetBoxShape(), Cad3DLabel::kRoundedRectangle);

  // Selected where it was drawn: its view is rendered into the box.
  ASSERT_TRUE(callout->IsSelected());
  ASSERT_TRUE(Frames(2));
  EXPECT_TRUE(callout->HasView()) << "the selected 3D label shows no preview";

  // ---- The panel.
  auto* panel = dynamic_cast<Cad3DLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr) << "the selected 3D label shows no panel";
  EXPECT_FALSE(panel->IsListForm());
  ASSERT_NE(panel->FindControl(Cad3DLabel::kPropPreview), nullptr);
  panel->OnControl(Cad3DLabel::kPropWidth, QStringLiteral("480"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(callout->GetSize().x, 480.0f);
  panel = dynamic_cast<Cad3DLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  panel->OnControl(Cad3DLabel::kPropDirection, QStringLiteral("90"), true);
  ASSERT_TRUE(Frames(2));
  EXPECT_FLOAT_EQ(callout->GetHeading(), 90.0f);

  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(callout->GetHeading(), 0.0f);
  ASSERT_TRUE(Trigger(frame, kCmdUndo));
  EXPECT_FLOAT_EQ(callout->GetSize().x, 240.0f);
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  ASSERT_TRUE(Trigger(frame, kCmdRedo));
  EXPECT_FLOAT_EQ(callout->GetSize().x, 480.0f);
  EXPECT_FLOAT_EQ(callout->GetHeading(), 90.0f);

  // "Preview..." renders the view at print quality; the camera of the
  // view is back where it was.
  panel = dynamic_cast<Cad3DLabelPropDlg*>(frame.GetPropDlg());
  ASSERT_NE(panel, nullptr);
  const int slot = GetView()->GetActiveSlot();
  const CameraSlot camera = GetView()->GetSlot(View::kSlotPerspective);
  Settings* settings = GetSettings();
  settings->fullScreenLivewalk = true;
  settings->lwType = 1;
  const int shadows = settings->shadowQuality;
  {
    WatchedCallouts watched;
    panel->OnButton(Cad3DLabelPropDlg::kPreviewId);
    ASSERT_TRUE(Frames(2));
    ExpectRenderedInTheWalkthrough(watched, 1);
  }
  EXPECT_TRUE(callout->HasView());
  EXPECT_EQ(GetView()->GetActiveSlot(), slot);
  EXPECT_EQ(GetView()->GetSlot(View::kSlotPerspective).eye.x, camera.eye.x);
  EXPECT_EQ(GetView()->GetSlot(View::kSlotPerspective).target.z, camera.target.z);
  EXPECT_TRUE(settings->fullScreenLivewalk);
  EXPECT_EQ(settings->lwType, 1);
  EXPECT_EQ(settings->shadowQuality, shadows);

  // A plan printed to a file renders the shown callouts first.
  {
    WatchedCallouts watched;
    const int quality = settings->renderToFileQuality;
    settings->renderToFileQuality = 0;
    const PrintPlanToFile plan(&frame, View::kSlotPlan);
    EXPECT_TRUE(PrintToFile(plan, QFileInfo(path).absolutePath() + QStringLiteral("/plan.png"),
                            nullptr, true));
    settings->renderToFileQuality = quality;
    ASSERT_TRUE(Frames(2));
    ExpectRenderedInTheWalkthrough(watched, 1);
  }
  EXPECT_TRUE(settings->fullScreenLivewalk);
  EXPECT_EQ(settings->lwType, 1);

  // ---- The embedded-document tool: a message, nothing added, back to
  // the move tool.
  int messages = 0;
  const platform::MessageBoxHandler previous = platform::SetMessageBoxHandler(
      [&messages](const platform::MessageBoxRequest& request) {
        if (request.text.contains(QStringLiteral("cannot be opened on this system"))) ++messages;
        return static_cast<int>(platform::kIdOk);
      });
  frame.OnCommand(kCmdEmbedded);
  ASSERT_TRUE(Frames(4));
  platform::SetMessageBoxHandler(previous);
  EXPECT_EQ(messages, 1);
  EXPECT_TRUE(SceneObjectsOf<CadOle>().empty());

  // ---- Saved and opened again: the same keys.
  const QStringList saved = SavedLines(*callout);
  ASSERT_TRUE(SaveAndReopen(app, path));
  callouts = SceneObjectsOf<Cad3DLabel>();
  ASSERT_EQ(callouts.size(), 1u);
  EXPECT_EQ(SavedLines(*callouts[0]), saved);
  EXPECT_EQ(callouts[0]->GetText(), QStringLiteral("From the terrace"));
  done = true;
}

}  // namespace

TEST(CalloutsInTheProgram, DrawPreviewEditUndoSaveAndReopen) {
  TestHome home;
  ASSERT_TRUE(home.isValid());
  bool done = false;
  EXPECT_EQ(DriveProgram(home.path() + QStringLiteral("/callouts.hzp"), &Drive, done), 0);
  EXPECT_TRUE(done);
}
