// The editor's message box: the buttons and icon of each style, the result
// of each button and of Esc, the message text, and the application's
// message call answering Cancel without a box while shutting down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <memory>

#include "piceditor/app/app.h"
#include "piceditor/app/editorui.h"
#include "piceditor/app/strings.h"
#include "piceditor/dialogs/promptdlg.h"
#include "piceditor/window/editorcontrols.h"
#include "platform/profile.h"

namespace {

using dantrel::PromptDlg;

const int kPromptAllIds[] = {1, 3013, 3012, 3036, 3035, 3039, 3038, 3037};

QImage PromptIconImage(QStyle::StandardPixmap icon) {
  return qApp->style()->standardIcon(icon).pixmap(32).toImage();
}

// Runs `answer` on the message box once it is up.
void PromptWhenModal(std::function<void(PromptDlg*)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* box = dynamic_cast<PromptDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    answer(box);
  });
}

void PromptClick(QWidget* button) {
  const QPointF centre(button->width() / 2.0, button->height() / 2.0);
  const QPointF global = button->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &release);
}

void PromptEscape(QWidget* box) {
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(box, &escape);
}

void PromptEnter(QWidget* box) {
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
}

class PromptDlgTest : public testing::Test {
 protected:
  void SetUp() override { dantrel::LoadEditorStrings(); }
};

TEST_F(PromptDlgTest, StyleChoosesButtonsAndIcon) {
  // The four icons tell apart, so the comparisons below mean something.
  ASSERT_NE(PromptIconImage(QStyle::SP_MessageBoxQuestion),
            PromptIconImage(QStyle::SP_MessageBoxWarning));
  ASSERT_NE(PromptIconImage(QStyle::SP_MessageBoxCritical),
            PromptIconImage(QStyle::SP_MessageBoxInformation));

  struct Case {
    unsigned style;
    std::vector<int> buttons;
    QStyle::StandardPixmap icon;
  };
  const Case cases[] = {
      {4 | 32, {3036, 3035}, QStyle::SP_MessageBoxQuestion},
      {3 | 32, {3039, 3038, 3037}, QStyle::SP_MessageBoxQuestion},
      {0, {1}, QStyle::SP_MessageBoxWarning},
      {1, {3013, 3012}, QStyle::SP_MessageBoxWarning},
      {16, {1}, QStyle::SP_MessageBoxCritical},
      {64, {1}, QStyle::SP_MessageBoxInformation},
      {48, {1}, QStyle::SP_MessageBoxWarning},
      {2 | 0x50, {1}, QStyle::SP_MessageBoxWarning},  // no such set or icon: OK, warning
      {5, {1}, QStyle::SP_MessageBoxWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    PromptDlg box(nullptr, QStringLiteral("Text"), c.style);
    for (int id : kPromptAllIds) {
      ASSERT_NE(box.ButtonById(id), nullptr) << id;
      const bool expected = std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end();
      EXPECT_EQ(!box.ButtonById(id)->isHidden(), expected) << id;
    }
    // Shown left to right in the set's order.
    for (size_t i = 1; i < c.buttons.size(); ++i) {
      EXPECT_LT(box.ButtonById(c.buttons[i - 1])->x(), box.ButtonById(c.buttons[i])->x());
    }
    EXPECT_FALSE(box.IconStatic()->isHidden());
    EXPECT_EQ(box.IconStatic()->pixmap().toImage(), PromptIconImage(c.icon));
  }
}

TEST_F(PromptDlgTest, EachButtonAndEscEndTheBoxWithTheirResult) {
  struct Case {
    unsigned style;
    int button;  // 0: Esc, -1: Enter
    int result;
  };
  const Case cases[] = {
      {4 | 32, 3036, 6}, {4 | 32, 3035, 7}, {4 | 32, 0, 2},  // Esc without a Cancel button
      {3 | 32, 3039, 6}, {3 | 32, 3038, 7}, {3 | 32, 3037, 2},
      {1, 3013, 1},      {1, 3012, 2},      {0, 1, 1},
      {0, 0, 2},         {16, 1, 1},
      // Enter answers with the first button of the set.
      {0, -1, 1},        {1, -1, 1},        {3 | 32, -1, 6}, {4 | 32, -1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.button);
    PromptDlg box(nullptr, QStringLiteral("Question"), c.style);
    PromptWhenModal([&c](PromptDlg* shown) {
      if (c.button == 0)
        PromptEscape(shown);
      else if (c.button < 0)
        PromptEnter(shown);
      else
        PromptClick(shown->ButtonById(c.button));
    });
    EXPECT_EQ(box.exec(), c.result);
  }
}

TEST_F(PromptDlgTest, MessageFromTheStringTable) {
  // "Error opening %s": without an argument the placeholder goes.
  PromptDlg without(nullptr, dantrel::strings::kErrorOpening, QString(), 16);
  EXPECT_EQ(without.Message(), "Error opening ");
  EXPECT_EQ(without.TextStatic()->text(), "Error opening ");
  PromptDlg with(nullptr, dantrel::strings::kErrorOpening, QStringLiteral("a.png"), 16);
  EXPECT_EQ(with.TextStatic()->text(), "Error opening a.png");
  EXPECT_EQ(with.windowTitle(), "Dantrel");
  EXPECT_EQ(with.TextStatic()->font().pointSize(), 10);

  // A long message wraps inside the box instead of widening it past the
  // screen.
  PromptDlg longer(nullptr, QString(400, u'x') + QStringLiteral(" end"), 0);
  EXPECT_LT(longer.width(), 600);
  EXPECT_TRUE(longer.TextStatic()->wordWrap());
}

// The window's side of the message calls, as the main window fills it in.
class PromptBoxUi : public dantrel::EditorUi {
 public:
  int ShowMessage(const QString& text, unsigned type) override {
    shown = true;
    return dantrel::ShowPromptBox(text, type, nullptr);
  }
  bool shown = false;
};

TEST_F(PromptDlgTest, MessageCallsAnswerCancelWithoutABoxWhileShuttingDown) {
  platform::Profile profile(QStringLiteral("DantrelPromptTest"));
  PromptBoxUi ui;
  auto app = std::make_unique<dantrel::App>(&profile);
  app->SetUi(&ui);

  QString text;
  PromptWhenModal([&text](PromptDlg* box) {
    text = box->TextStatic()->text();
    PromptClick(box->ButtonById(3039));
  });
  EXPECT_EQ(app->MessageBoxId(dantrel::strings::kErrorOpening, QStringLiteral("b.tga"), 35), 6);
  EXPECT_EQ(text, "Error opening b.tga");

  ui.shown = false;
  app->Shutdown();
  // A save question asked now must not read as Yes or No.
  EXPECT_EQ(app->MessageBoxId(dantrel::strings::kSaveChanges, QString(), 35), 2);
  app->ErrorMessage(dantrel::strings::kErrorOpening, QStringLiteral("b.tga"));
  EXPECT_FALSE(ui.shown);
  app->SetUi(nullptr);
}

}  // namespace
