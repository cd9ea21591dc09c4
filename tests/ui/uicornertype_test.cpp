// The corner-type row: its value shown as one of three toggles, clicks
// that report the choice, tooltips from the label text, and enabling that
// keeps the value without reporting it.
#include "ui/uicornertype.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "support/panelscene.h"
#include "ui/skinpainter.h"
#include "ui/tooltip.h"

namespace {

// Sends a press without a release, so the tests that use it expect the choice to be reported on
// the press itself. Events posted by the handler, and those posted while they run, get three
// rounds to be processed.
void Click(QWidget* widget) {
  const QPoint at = widget->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The text before the first comma is expected as the label, and with the three fields after it
// each toggle has a tooltip.
const QString kLabel = QStringLiteral("Corner type,Miter,Square Left,Square Right");

class CornerTypeTest : public ::testing::Test {
 protected:
  UICornerType* Row(const QString& value, const QString& label = kLabel) {
    // A second call builds the new row before the old one is deleted, and a pointer from the
    // earlier call then dangles.
    row_ = std::make_unique<UICornerType>(&parent, 40, UIRect{5, 10, 400, 30}, value, label);
    return row_.get();
  }

  FakeApp app;
  RecordingParent parent;
  // Declared last, so the row is destroyed first, while the parent and the app still exist.
  std::unique_ptr<UICornerType> row_;
};

TEST_F(CornerTypeTest, ValueShowsItsToggleAndNothingIsReported) {
  struct Case {
    const char* value;
    int on;  // -1: none
    const char* text;
  };
  // Values count from 1 and toggles from 0, so "3" checks toggle 2. A value without a toggle
  // checks none, yet its text is kept: "9" reads back as "9".
  const Case cases[] = {{"1", 0, "1"}, {"2", 1, "2"}, {"3", 2, "3"},
                        {"", -1, ""},  {"0", -1, "0"}, {"9", -1, "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    UICornerType* row = Row(QString::fromUtf8(c.value));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row->GetToggle(i)->IsChecked(), i == c.on) << i;
    EXPECT_EQ(row->GetValueText(), QString::fromUtf8(c.text));
  }
  // Looked at after the loop, so it covers all the rows built there.
  EXPECT_TRUE(parent.events.empty());
  EXPECT_TRUE(app.fatalErrors.isEmpty());
}

TEST_F(CornerTypeTest, ClicksReportTheChoiceThenPress) {
  UICornerType* row = Row(QStringLiteral("1"));
  EXPECT_EQ(row->GetToggleCount(), 3);
  EXPECT_EQ(row->GetWnd()->height(), GetSkinPainter()->GetButtonHeight());
  Click(row->GetToggle(2));
  // The order counts: the value comes first, then the press. Toggle 2 reports "3".
  EXPECT_EQ(parent.events, (std::vector<UIEvent>{ReportEvent(40, "3"), PressEvent(40)}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(row->GetToggle(i)->IsChecked(), i == 2) << i;
  // An out-of-range value is still reported as it reads.
  parent.events.clear();
  row->SetValueText(QStringLiteral("12"), true, true);
  EXPECT_EQ(parent.events, std::vector<UIEvent>{ReportEvent(40, "12")});
}

TEST_F(CornerTypeTest, LabelTextGivesTheLabelAndTheTooltips) {
  UICornerType* row = Row(QStringLiteral("1"));
  EXPECT_EQ(row->GetLabel()->GetText(), QStringLiteral("Corner type"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row->GetToggle(i)->GetIcon(), UICornerType::kFirstIcon + i);
    EXPECT_NE(row->GetToggle(i)->GetToolTip(), nullptr) << i;
  }
  UICornerType* bare = Row(QStringLiteral("1"), QStringLiteral("Corners"));
  EXPECT_EQ(bare->GetLabel()->GetText(), QStringLiteral("Corners"));
  EXPECT_EQ(bare->GetToggleCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bare->GetToggle(i)->GetToolTip(), nullptr) << i;
}

TEST_F(CornerTypeTest, DisablingAndEnablingKeepsTheValueSilently) {
  UICornerType* row = Row(QStringLiteral("2"));
  row->Enable(false);
  EXPECT_FALSE(row->IsEnabled());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(row->GetToggle(i)->isEnabled());
  row->Enable(true);
  EXPECT_TRUE(row->IsEnabled());
  // Value "2" belongs to toggle 1, which must still be checked after the round trip.
  EXPECT_TRUE(row->GetToggle(1)->IsChecked());
  EXPECT_EQ(row->GetValueText(), QStringLiteral("2"));
  EXPECT_TRUE(parent.events.empty());
}

}  // namespace
