// Dantrel's rich tooltip: the footer's link, which tool a point finds, the
// popup's layout with and without a footer, the link and help-key callbacks,
// and a press closing the popup.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

#include "piceditor/window/richtooltip.h"

namespace {

using dantrel::RichToolTip;
using dantrel::RichToolTipFooter;

// Drives one tooltip by hand, with no waiting for hover or timers: the tests add tools, call
// ShowTool, then pass mouse and key events in and look at what the popup reports. Link clicks and
// help codes arrive through callbacks that the fixture collects in two vectors, so an empty vector
// proves that nothing was handed over. ShownTool is -1 whenever no popup is up. The footer parser
// and the colour conversion are checked first, as plain functions without a widget.
TEST(RichToolTipFooter, CutsAroundTheOneLink) {
  struct Case {
    const char* footer;
    RichToolTipFooter expected;
  };
  // Each result is text before, link text, msg value, text after. Tag and attribute match in
  // either case, msg may be absent, and a tag without its closing part makes the whole footer
  // plain text.
  const std::vector<Case> cases = {
      {"<a msg=\"HELP\">Click for more help.</a>", {"", "Click for more help.", "HELP", ""}},
      {"<a msg=\"F1\">Press F1 for more help.</a>", {"", "Press F1 for more help.", "F1", ""}},
      {"See <A MSG=\"X\">this</A> now", {"See ", "this", "X", " now"}},
      {"<a>bare</a>", {"", "bare", "", ""}},
      {"no link here", {"no link here", "", "", ""}},
      {"<a msg=\"open\">unclosed", {"<a msg=\"open\">unclosed", "", "", ""}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.footer);
    EXPECT_EQ(dantrel::ParseRichToolTipFooter(QString::fromUtf8(c.footer)), c.expected);
  }
}

TEST(RichToolTipColours, ColorRefIsBlueGreenRed) {
  // The lowest byte is red: 0xF6F2F2 splits into blue F6, green F2, red F2.
  EXPECT_EQ(RichToolTip::FromColorRef(0xF6F2F2u), QColor(0xF2, 0xF2, 0xF6));
  EXPECT_EQ(RichToolTip::FromColorRef(0xE0D4D4u), QColor(0xD4, 0xD4, 0xE0));
  EXPECT_EQ(RichToolTip::FromColorRef(0x0000FFu), QColor(255, 0, 0));
}

class RichToolTipTest : public testing::Test {
 protected:
  void SetUp() override {
    owner_.resize(200, 40);
    owner_.show();
    tip_ = new RichToolTip(&owner_);
    // An unconditional yes, so that ShowTool depends only on the tool asked for.
    tip_->SetShowCondition([] { return true; });
    tip_->SetLinkCallback([this](int id) { links_.push_back(id); });
    tip_->SetKeyCallback([this](int code) { codes_.push_back(code); });
  }

  RichToolTip::Tool ToolOf(int id, const QRect& rect, const char* footer) {
    RichToolTip::Tool tool;
    tool.id = id;
    tool.rect = rect;
    tool.header = QStringLiteral("Title");
    tool.body = QStringLiteral("A body long enough to wrap over more than one row of the tip.");
    tool.footer = QString::fromUtf8(footer);
    tool.helpKey = Qt::Key_F1;
    tool.helpCode = 12345;
    return tool;
  }

  void Mouse(QEvent::Type type, const QPoint& at) {
    // The buttons argument is the state after the event, hence none on a release.
    QMouseEvent event(type, at, owner_.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    tip_->RelayEvent(&event);
  }

  QWidget owner_;
  RichToolTip* tip_ = nullptr;
  std::vector<int> links_;
  std::vector<int> codes_;
};

TEST_F(RichToolTipTest, RectanglesComeBeforeTheWholeOwner) {
  // An empty rectangle stands for the whole owner. It is added first, so tool 1 wins at (4, 1) by
  // its rectangle and not by the order of adding.
  tip_->AddTool(ToolOf(7, QRect(), ""));
  tip_->AddTool(ToolOf(1, QRect(4, 1, 32, 30), ""));
  tip_->AddTool(ToolOf(2, QRect(39, 1, 32, 30), ""));
  EXPECT_EQ(tip_->ToolAt(QPoint(4, 1)), 1);
  // Tool 1 spans x 4 to 35 and y 1 to 30, so this is its last pixel; x 36 to 38 is the gap before
  // tool 2.
  EXPECT_EQ(tip_->ToolAt(QPoint(35, 30)), 1);
  EXPECT_EQ(tip_->ToolAt(QPoint(36, 10)), 7);
  EXPECT_EQ(tip_->ToolAt(QPoint(39, 10)), 2);
  EXPECT_EQ(tip_->ToolAt(QPoint(300, 10)), -1);
}

TEST_F(RichToolTipTest, ALaterToolOfTheSameIdReplacesTheEarlier) {
  tip_->AddTool(ToolOf(1, QRect(0, 0, 10, 10), ""));
  tip_->AddTool(ToolOf(1, QRect(50, 0, 10, 10), ""));
  EXPECT_EQ(tip_->ToolAt(QPoint(5, 5)), -1);
  EXPECT_EQ(tip_->ToolAt(QPoint(55, 5)), 1);
}

TEST_F(RichToolTipTest, TheLinkReportsItsToolAndClosesThePopup) {
  RichToolTip::Tool tool = ToolOf(57601, QRect(4, 1, 32, 30),
                                  "<a msg=\"HELP\">Click for more help.</a>");
  tool.footerPicture = QImage(16, 16, QImage::Format_ARGB32);
  tool.footerPicture.fill(Qt::red);
  tip_->AddTool(tool);
  tip_->ShowTool(57601);
  ASSERT_EQ(tip_->ShownTool(), 57601);
  EXPECT_EQ(tip_->width(), 212);
  const QRect link = tip_->LinkRect();
  const QRect picture = tip_->FooterPictureRect();
  ASSERT_FALSE(link.isEmpty());
  EXPECT_EQ(picture.size(), QSize(16, 16));
  EXPECT_LT(picture.right(), link.left());
  EXPECT_LT(link.bottom(), tip_->height());

  QMouseEvent release(QEvent::MouseButtonRelease, link.center(), tip_->mapToGlobal(link.center()),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  // The release alone is enough; no press comes before it.
  QCoreApplication::sendEvent(tip_, &release);
  EXPECT_EQ(links_, std::vector<int>{57601});
  EXPECT_EQ(tip_->ShownTool(), -1);
}

TEST_F(RichToolTipTest, AFooterWithoutLinkOffersNothingToClick) {
  tip_->AddTool(ToolOf(3, QRect(), "just words"));
  tip_->AddTool(ToolOf(4, QRect(0, 0, 5, 5), ""));
  for (int id : {3, 4}) {
    SCOPED_TRACE(id);
    tip_->ShowTool(id);
    EXPECT_TRUE(tip_->LinkRect().isEmpty());
    // Called directly, past any hit test, the click must still report nothing when the footer has
    // no link.
    tip_->ClickLink();
    EXPECT_TRUE(links_.empty());
  }
}

TEST_F(RichToolTipTest, TheHelpKeyHandsOverTheCodeOnlyWhileShown) {
  tip_->AddTool(ToolOf(5, QRect(), "<a msg=\"F1\">Press F1 for more help.</a>"));
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  // Keys are sent to the owner and not to the popup. With no popup up, even the right key yields
  // no code.
  QCoreApplication::sendEvent(&owner_, &f1);
  EXPECT_TRUE(codes_.empty());
  tip_->ShowTool(5);
  // Another key neither reports a code nor closes the popup.
  QCoreApplication::sendEvent(&owner_, &f2);
  EXPECT_TRUE(codes_.empty());
  EXPECT_EQ(tip_->ShownTool(), 5);
  QCoreApplication::sendEvent(&owner_, &f1);
  EXPECT_EQ(codes_, std::vector<int>{12345});
  EXPECT_EQ(tip_->ShownTool(), -1);
}

TEST_F(RichToolTipTest, APressOnTheToolClosesThePopup) {
  tip_->AddTool(ToolOf(6, QRect(0, 0, 50, 40), ""));
  tip_->ShowTool(6);
  Mouse(QEvent::MouseButtonPress, QPoint(10, 10));
  EXPECT_EQ(tip_->ShownTool(), -1);
}

TEST_F(RichToolTipTest, AnUnknownIdHidesThePopup) {
  tip_->AddTool(ToolOf(8, QRect(), ""));
  tip_->ShowTool(8);
  tip_->ShowTool(99);
  EXPECT_EQ(tip_->ShownTool(), -1);
}

}  // namespace
