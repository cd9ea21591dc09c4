// The hover rule that every control shares: the program must be the active
// application, no other modal window may be up and no widget outside the
// control may hold the mouse. The button, the toggle and the colour swatch
// follow it alike.

#include "ui/hover.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "support/fakeapp.h"
#include "ui/button.h"
#include "ui/checkbox.h"
#include "ui/statics.h"
#include "ui/tooltip.h"

namespace {

void Flush() { QCoreApplication::processEvents(); }

class HoverRuleTest : public testing::Test {
 protected:
  HoverRuleTest() {
    window_.resize(300, 200);
    control_.setGeometry(10, 10, 100, 40);
    child_ = new QWidget(&control_);
    child_->setGeometry(0, 0, 20, 20);
    other_ = new QWidget(&window_);
    other_->setGeometry(150, 10, 100, 40);
    window_.show();
    Activate(&window_);
  }
  ~HoverRuleTest() override { QApplication::setActiveWindow(nullptr); }

  static void Activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    Flush();
  }

  // One situation of the program: how it begins and how it ends.
  struct Situation {
    std::string name;
    std::function<void()> begin;
    std::function<void()> end;
    bool allowed;
  };
  std::vector<Situation> Situations() {
    return {
        {"active, nothing else", [] {}, [] {}, true},
        {"no active window", [] { Activate(nullptr); }, [this] { Activate(&window_); }, false},
        {"another window's modal dialog",
         [this] {
           dialog_.setModal(true);
           dialog_.show();
           Activate(&dialog_);
         },
         [this] {
           dialog_.hide();
           Activate(&window_);
         },
         false},
        {"another widget holds the mouse", [this] { other_->grabMouse(); },
         [this] { other_->releaseMouse(); }, false},
        {"the control holds the mouse", [this] { control_.grabMouse(); },
         [this] { control_.releaseMouse(); }, true},
        {"a part of the control holds the mouse", [this] { child_->grabMouse(); },
         [this] { child_->releaseMouse(); }, true},
    };
  }

  FakeApp app_;
  QWidget window_;
  QWidget control_{&window_};
  QWidget* child_ = nullptr;
  QWidget* other_ = nullptr;
  QDialog dialog_;
};

TEST_F(HoverRuleTest, HoverNeedsTheActiveProgramNoOtherModalWindowAndNoForeignGrab) {
  for (const Situation& s : Situations()) {
    s.begin();
    EXPECT_EQ(IsHoverAllowed(&control_), s.allowed) << s.name;
    EXPECT_EQ(Button::IsHoverAllowed(&control_), s.allowed) << s.name;
    s.end();
    EXPECT_TRUE(IsHoverAllowed(&control_)) << "after " << s.name;
  }
  EXPECT_FALSE(IsHoverAllowed(nullptr));
}

TEST_F(HoverRuleTest, AControlInTheModalDialogItselfMayHover) {
  QWidget inside(&dialog_);
  dialog_.setModal(true);
  dialog_.show();
  Activate(&dialog_);
  EXPECT_TRUE(IsHoverAllowed(&inside));
  EXPECT_TRUE(IsHoverAllowed(&dialog_));
  EXPECT_FALSE(IsHoverAllowed(&control_));
  dialog_.hide();
}

// The controls that used to test hover each their own way now agree with
// the rule in every situation.
TEST_F(HoverRuleTest, TheControlsFollowTheRuleAlike) {
  auto* button = new Button;
  ASSERT_TRUE(button->Create(&window_, QRect(10, 60, 100, 24), 7, "Apply"));
  auto* toggle = new Toggle;
  ASSERT_TRUE(toggle->Create(&window_, QRect(10, 90, 80, 21), 8, "Grid", true));
  auto* swatch = new ColorWindow;
  ASSERT_TRUE(swatch->Create(&window_, QRect(10, 120, 123, 28), 0xFF0000u, 9));
  Flush();

  const QPoint at(5, 5);
  auto hoverAll = [&] {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(button->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &move);
    QEnterEvent enter{QPointF(at), QPointF(at), QPointF(toggle->mapToGlobal(at))};
    QCoreApplication::sendEvent(toggle, &enter);
    QCursor::setPos(swatch->mapToGlobal(QPoint(60, 14)));
    swatch->UpdateHover();
  };
  auto leaveAll = [&] {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    QCoreApplication::sendEvent(toggle, &leave);
    QCursor::setPos(window_.mapToGlobal(QPoint(280, 190)));
    swatch->UpdateHover();
  };

  for (const Situation& s : Situations()) {
    // Only the foreign grabs are about other widgets; the controls' own
    // grabs are covered by the rule above.
    if (s.name.find("control holds") != std::string::npos) continue;
    s.begin();
    hoverAll();
    if (QCursor::pos() != swatch->mapToGlobal(QPoint(60, 14))) {
      s.end();
      GTEST_SKIP() << "the platform does not move the pointer";
    }
    EXPECT_EQ(button->IsInside(), s.allowed) << s.name;
    EXPECT_EQ(toggle->IsHover(), s.allowed) << s.name;
    EXPECT_EQ(swatch->IsHover(), s.allowed) << s.name;
    leaveAll();
    s.end();
  }
}

}  // namespace
