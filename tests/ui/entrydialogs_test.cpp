// The tools' keyboard entry reaches the dialogs once they are installed:
// each request runs its dialog modally and answers what was typed, in the
// units and angles the tool expects; Cancel answers false; uninstalling
// puts the previous registrations back. The text request answers the text
// with line feeds, and View > Edit Viewpoints saves and restores cameras
// of the design through the installed dialogs.

#include "app/entrydialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "sceneviewfixture.h"
#include "app/appwin.h"
#include "app/settings.h"
#include "app/view.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "tools/tooldialogs.h"
#include "tools/transformtool.h"
#include "ui/entrydlgs.h"
#include "ui/textdlg.h"

namespace {

// Once the next modal dialog runs: `fill` types into it, then it is
// confirmed (accept true) or cancelled.
void WhenModal(std::function<void(QDialog&)> fill, bool accept = true) {
  // The timer must be queued before the modal call: that call blocks, and its nested event loop is
  // what fires it. The lambda holds `fill` by value because WhenModal has returned by then. Locals
  // captured by reference inside `fill` stay valid as long as the request runs in the same scope.
  QTimer::singleShot(0, [fill, accept] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
    if (accept) {
      // accept() runs the dialog's own OK handling. The fields were filled with setText and never
      // left, so any limit on a typed value has to be applied here.
      dialog->accept();
    } else {
      dialog->reject();
    }
  });
}

template <class T>
T& As(QDialog& dialog) {
  auto* typed = dynamic_cast<T*>(&dialog);
  EXPECT_NE(typed, nullptr);
  return *typed;
}

class EntryDialogsTest : public testing::Test {
 protected:
  // The stored angle and distance mode is set before a test opens that dialog, so a mode stored
  // earlier cannot decide how it opens.
  EntryDialogsTest() {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("AngleDistDlg"), 0);
    InstallEntryDialogs();
  }
  // The destructor body runs before the members are destroyed, so the dialogs are unregistered
  // while the application and settings still exist.
  ~EntryDialogsTest() override { UninstallEntryDialogs(); }

  FakeApp app;
  Settings settings;
};

TEST_F(EntryDialogsTest, TransformEntriesAnswerTheTypedValues) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  ASSERT_NE(dialogs, nullptr);

  TransformEntryDialogs::MoveEntry move;
  WhenModal([](QDialog& d) {
    auto& dialog = As<TranslateDlg>(d);
    EXPECT_FALSE(dialog.GetElevationButton()->isEnabled());
    dialog.GetXEdit()->setText(QStringLiteral("3'"));
    dialog.GetYEdit()->setText(QStringLiteral("-2000'"));
  });
  // 3 feet are 36 inches. -2000 feet would be -24000 inches and come back as the limit of -18000,
  // although the field was never left.
  ASSERT_TRUE(dialogs->AskMove(false, move));
  EXPECT_FALSE(move.vertical);
  EXPECT_FLOAT_EQ(move.x, 36.0f);
  EXPECT_FLOAT_EQ(move.y, -18000.0f);

  WhenModal([](QDialog& d) {
    auto& dialog = As<TranslateDlg>(d);
    dialog.GetXEdit()->setText(QStringLiteral("3'"));
    dialog.GetElevationButton()->click();
    dialog.GetZEdit()->setText(QStringLiteral("2'"));
  });
  // The same entry is used again, with x still 36 from the first request, and 3' is typed before
  // the mode changes. The zero in x shows that a vertical move does not carry a plan distance
  // along.
  ASSERT_TRUE(dialogs->AskMove(true, move));
  EXPECT_TRUE(move.vertical);
  EXPECT_FLOAT_EQ(move.z, 24.0f);
  EXPECT_EQ(move.x, 0.0f);

  float radians = 0.0f;
  WhenModal([](QDialog& d) { As<RotateDlg>(d).GetEdit()->setText(QStringLiteral("370")); });
  // 370 degrees is a full turn plus 10, and 10 degrees are 0.1745 radians.
  ASSERT_TRUE(dialogs->AskAngle(radians));
  EXPECT_NEAR(radians, 0.17453292f, 0.00001f);

  float factor = 0.0f;
  WhenModal([](QDialog& d) { As<ScaleDlg>(d).GetEdit()->setText(QStringLiteral("150")); });
  // The field takes percent and the tool gets a factor: 150 / 100 = 1.5.
  ASSERT_TRUE(dialogs->AskScale(factor));
  EXPECT_FLOAT_EQ(factor, 1.5f);

  float inches = 0.0f;
  WhenModal([](QDialog& d) { As<OffsetDlg>(d).GetEdit()->setText(QStringLiteral("-6\"")); });
  ASSERT_TRUE(dialogs->AskDistance(inches));
  EXPECT_FLOAT_EQ(inches, -6.0f);
}

TEST_F(EntryDialogsTest, CancelAnswersFalseAndLeavesTheValues) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  // 7 is a marker no dialog would answer here: had the cancelled 150 percent got through, the
  // factor would be 1.5.
  float factor = 7.0f;
  WhenModal([](QDialog& d) { As<ScaleDlg>(d).GetEdit()->setText(QStringLiteral("150")); }, false);
  EXPECT_FALSE(dialogs->AskScale(factor));
  EXPECT_EQ(factor, 7.0f);

  float inches = 7.0f;
  // Nothing is typed, so the dialog still holds its measured 30 inches when it is cancelled, and
  // these must not reach the caller either.
  WhenModal([](QDialog&) {}, false);
  EXPECT_FALSE(GetToolEntryDialogs()->AskOverlayDistance(30.0f, inches));
  EXPECT_EQ(inches, 7.0f);
}

TEST_F(EntryDialogsTest, CornerAndOverlayDistances) {
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  ASSERT_NE(dialogs, nullptr);
  struct Case {
    bool bevel;
    const char* typed;
    float inches;
  };
  // The flag picks the dialog, which the window title tells apart. A bevel of -5 is raised to 0,
  // while 4 inches pass unchanged.
  for (const Case& c : {Case{true, "-5", 0.0f}, Case{false, "4\"", 4.0f}}) {
    SCOPED_TRACE(c.bevel ? "bevel" : "round");
    // Starting from -1 makes an answered 0 differ from a value that was never written.
    float inches = -1.0f;
    WhenModal([&c](QDialog& d) {
      EXPECT_EQ(d.windowTitle(),
                c.bevel ? QStringLiteral("Bevel") : QStringLiteral("Round Corners"));
      As<DistanceEntryDlg>(d).GetEdit()->setText(QString::fromUtf8(c.typed));
    });
    ASSERT_TRUE(dialogs->AskFilletDistance(c.bevel, inches));
    EXPECT_FLOAT_EQ(inches, c.inches);
  }

  // The overlay dialog starts with the measured distance; untouched, it
  // answers it (to the tenth shown).
  float inches = 0.0f;
  WhenModal([](QDialog&) {});
  ASSERT_TRUE(dialogs->AskOverlayDistance(120.0f, inches));
  // Rounding to a tenth of an inch can move the value by half a tenth, hence the tolerance of
  // 0.05.
  EXPECT_NEAR(inches, 120.0f, 0.05f);
  WhenModal([](QDialog& d) { As<ResizeOverlayDlg>(d).GetEdit()->setText(QStringLiteral("0")); });
  // A typed 0 is raised to the overlay's minimum of 1 inch, so the tool never receives a zero
  // length from this entry.
  ASSERT_TRUE(dialogs->AskOverlayDistance(120.0f, inches));
  EXPECT_FLOAT_EQ(inches, 1.0f);
}

TEST_F(EntryDialogsTest, AngleAndDistanceInTheToolsConvention) {
  // With the north at 0 a bearing is not turned, so the expected headings follow from the typed
  // text alone.
  settings.compassAngle = 0.0f;
  struct Case {
    const char* typed;
    float heading;  // from +Z towards +X, as every point-entry tool reads it
  };
  // A plain angle counts from east, so its heading is 90 minus the angle: 0 gives 90 and 45 gives
  // 45. The 0 case is needed because 45 reads the same both ways. The bearing N 10 W lies 10
  // degrees short of a full turn, 350.
  const Case cases[] = {{"0", 90.0f}, {"45", 45.0f}, {"N 10 W", 350.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto fill = [&c](QDialog& d) {
      auto& dialog = As<AngleDistDlg>(d);
      dialog.GetDirectionEdit()->setText(QString::fromUtf8(c.typed));
      dialog.GetDistanceEdit()->setText(QStringLiteral("10'"));
    };
    float inches = 0.0f;
    float degrees = -1.0f;
    WhenModal(fill);
    ASSERT_TRUE(GetToolEntryDialogs()->AskAngleDistance(inches, degrees));
    EXPECT_FLOAT_EQ(inches, 120.0f);
    EXPECT_NEAR(degrees, c.heading, 0.001f);
  }
}

TEST_F(EntryDialogsTest, TextEntryShowsTheLinesAndAnswersLineFeeds) {
  ToolEntryDialogs* dialogs = GetToolEntryDialogs();
  QString text = QStringLiteral("first\nsecond");
  int lines = 0;
  WhenModal([&lines](QDialog& d) {
    auto& dialog = As<TextDlg>(d);
    // The block count is taken while the dialog is open and compared afterwards. Two blocks mean
    // that the line feed in the given text became a real line break in the editor.
    lines = dialog.GetEdit()->blockCount();
    dialog.GetEdit()->setPlainText(QStringLiteral("one\r\ntwo\nthree"));
  });
  // The carriage return of the typed "\r\n" must be gone from the answer, which separates its
  // lines by a line feed alone.
  ASSERT_TRUE(dialogs->AskText(text));
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(text, QStringLiteral("one\ntwo\nthree"));

  WhenModal([](QDialog& d) { As<TextDlg>(d).GetEdit()->setPlainText(QStringLiteral("gone")); },
            false);
  EXPECT_FALSE(dialogs->AskText(text));
  EXPECT_EQ(text, QStringLiteral("one\ntwo\nthree"));
}

// ---- View > Edit Viewpoints.

constexpr int kEditViewpoints = 7153;

// Works the viewpoint dialogs as a user does: in the list dialog each step
// in turn, answering the name dialog with `name` whenever Save asks, and
// then Close.
class ViewpointsUser {
 public:
  using Step = std::function<void(EditViewsDlg&)>;
  ViewpointsUser(QString name, std::vector<Step> steps)
      : name_(std::move(name)), steps_(std::move(steps)) {
    // The timer is a member, so polling ends with this object. It has to be created before the
    // command is sent, because the command blocks in the list dialog and the timer is then served
    // by that dialog's event loop.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }
  int asked = 0;  // name dialogs answered

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // The name dialog is looked for before `busy_` is tested. While Save waits for a name its step
    // has not returned and `busy_` is still true, so the other order would leave the name dialog
    // open forever.
    if (auto* ask = dynamic_cast<ViewNameDlg*>(modal)) {
      ++asked;
      ask->GetEdit()->setText(name_);
      ask->accept();
      return;
    }
    auto* list = dynamic_cast<EditViewsDlg*>(modal);
    // No list dialog is in front yet, or a step is still running: try again at the next tick. This
    // also keeps Close from being pressed in the middle of the last step.
    if (list == nullptr || busy_) return;
    if (next_ == steps_.size()) {
      list->accept();  // Close
      return;
    }
    // A step may run a dialog of its own: it runs from its own timer, so
    // that this one goes on answering.
    busy_ = true;
    Step step = steps_[next_++];
    // With the list as context object, a step that is still pending is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(0, list, [this, list, step] {
      // For Save this call returns after the name dialog has closed, so the next step cannot start
      // before that.
      step(*list);
      busy_ = false;
    });
  }

  QString name_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool busy_ = false;
  QTimer timer_;
};

void Click(EditViewsDlg& dialog, const char* button) {
  auto* push = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
  ASSERT_NE(push, nullptr) << button;
  // click() on a disabled button does nothing. Without this check a step could pass over its
  // button unnoticed.
  ASSERT_TRUE(push->isEnabled()) << button;
  push->click();
}

class ViewpointsCommandTest : public SceneViewFixture<EntryDialogsTest> {
 protected:
  ViewpointsCommandTest() {
    MakeScene(false);
    frame = std::make_unique<AppWin>();
    MakeView();
    view->SelectPerspective();
  }
  // The window is destroyed here, while the view and scene held by the base fixture still exist.
  ~ViewpointsCommandTest() override { frame.reset(); }

  std::unique_ptr<AppWin> frame;
};

TEST_F(ViewpointsCommandTest, TheMenuCommandSavesAndRestoresCamerasOfTheDesign) {
  EXPECT_TRUE(frame->IsCommandAvailable(kEditViewpoints));
  const Point3 eye(40.0f, 66.0f, -120.0f);
  const Point3 target(45.0f, 60.0f, 200.0f);
  view->SetSlotCamera(View::kSlotPerspective, eye, target, true);
  // Cleared after the camera is placed, so that the modified flag checked below can come from the
  // command alone.
  scene->ClearModified();
  {
    // The name is typed with blanks on both sides and must be stored as "Terrace". The inner scope
    // ends this user before the next one starts polling.
    ViewpointsUser user(QStringLiteral("  Terrace  "), {[](EditViewsDlg& d) { Click(d, "Save"); }});
    EXPECT_TRUE(frame->OnCommand(kEditViewpoints));
    EXPECT_EQ(user.asked, 1);
  }
  ASSERT_EQ(view->GetSavedViews().size(), 1u);
  const SavedView& saved = view->GetSavedViews()[0];
  EXPECT_EQ(saved.name, QStringLiteral("Terrace"));
  EXPECT_EQ(saved.view, View::kSlotPerspective);
  EXPECT_TRUE(saved.eye.IsNear(eye, 0.001f));
  EXPECT_TRUE(saved.at.IsNear(target, 0.001f));
  EXPECT_TRUE(scene->IsModified());

  // Elsewhere, the saved camera comes back with Restore; opening and
  // closing the list without a change leaves the design unmodified.
  view->SetSlotCamera(View::kSlotPerspective, Point3(0.0f, 500.0f, 0.0f),
                      Point3(1.0f, 0.0f, 1.0f), true);
  scene->ClearModified();
  {
    // Restoring needs a selection first, as the button is disabled without one. No name is asked
    // for, so the empty name is never used.
    ViewpointsUser user(QString(), {[](EditViewsDlg& d) { d.Select(0); },
                                    [](EditViewsDlg& d) { Click(d, "Restore"); }});
    EXPECT_TRUE(frame->OnCommand(kEditViewpoints));
    EXPECT_EQ(user.asked, 0);
  }
  EXPECT_TRUE(view->GetSlot(View::kSlotPerspective).eye.IsNear(eye, 0.001f));
  EXPECT_TRUE(view->GetSlot(View::kSlotPerspective).target.IsNear(target, 0.001f));
  // Restoring moves the camera but is no change to the saved list, so the design stays unmodified.
  EXPECT_FALSE(scene->IsModified());
}

TEST(EntryDialogsInstall, UninstallPutsThePreviousRegistrationsBack) {
  struct NoDialogs : ToolEntryDialogs {
    bool AskAngleDistance(float&, float&) override { return false; }
    bool AskFilletDistance(bool, float&) override { return false; }
    bool AskOverlayDistance(float, float&) override { return false; }
    bool EditViewpoints() override { return false; }
  } mine;
  // `mine` is registered first, so that installing has something to replace and uninstalling has
  // something to put back. No transform dialogs were registered before, so that registration must
  // return to null.
  ToolEntryDialogs* before = SetToolEntryDialogs(&mine);
  InstallEntryDialogs();
  EXPECT_NE(GetToolEntryDialogs(), &mine);
  EXPECT_NE(GetTransformEntryDialogs(), nullptr);
  UninstallEntryDialogs();
  EXPECT_EQ(GetToolEntryDialogs(), &mine);
  EXPECT_EQ(GetTransformEntryDialogs(), nullptr);
  // `mine` lives on the stack and must not stay registered after the test returns.
  SetToolEntryDialogs(before);
}

}  // namespace
