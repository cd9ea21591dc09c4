// The tools' keyboard entry reaches the dialogs once they are installed:
// each request runs its dialog modally and answers what was typed, in the
// units and angles the tool expects; Cancel answers false; uninstalling
// puts the previous registrations back.

#include "app/entrydialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <functional>

#include "app/settings.h"
#include "platform/profile.h"
#include "support/fakeapp.h"
#include "tools/tooldialogs.h"
#include "tools/transformtool.h"
#include "ui/entrydlgs.h"

namespace {

// Once the next modal dialog runs: `fill` types into it, then it is
// confirmed (accept true) or cancelled.
void WhenModal(std::function<void(QDialog&)> fill, bool accept = true) {
  QTimer::singleShot(0, [fill, accept] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    fill(*dialog);
    if (accept) {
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
  EntryDialogsTest() {
    platform::GetProfile().WriteProfileInt(QStringLiteral("Settings"),
                                           QStringLiteral("AngleDistDlg"), 0);
    InstallEntryDialogs();
  }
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
  ASSERT_TRUE(dialogs->AskMove(true, move));
  EXPECT_TRUE(move.vertical);
  EXPECT_FLOAT_EQ(move.z, 24.0f);
  EXPECT_EQ(move.x, 0.0f);

  float radians = 0.0f;
  WhenModal([](QDialog& d) { As<RotateDlg>(d).GetEdit()->setText(QStringLiteral("370")); });
  ASSERT_TRUE(dialogs->AskAngle(radians));
  EXPECT_NEAR(radians, 0.17453292f, 0.00001f);

  float factor = 0.0f;
  WhenModal([](QDialog& d) { As<ScaleDlg>(d).GetEdit()->setText(QStringLiteral("150")); });
  ASSERT_TRUE(dialogs->AskScale(factor));
  EXPECT_FLOAT_EQ(factor, 1.5f);

  float inches = 0.0f;
  WhenModal([](QDialog& d) { As<OffsetDlg>(d).GetEdit()->setText(QStringLiteral("-6\"")); });
  ASSERT_TRUE(dialogs->AskDistance(inches));
  EXPECT_FLOAT_EQ(inches, -6.0f);
}

TEST_F(EntryDialogsTest, CancelAnswersFalseAndLeavesTheValues) {
  TransformEntryDialogs* dialogs = GetTransformEntryDialogs();
  float factor = 7.0f;
  WhenModal([](QDialog& d) { As<ScaleDlg>(d).GetEdit()->setText(QStringLiteral("150")); }, false);
  EXPECT_FALSE(dialogs->AskScale(factor));
  EXPECT_EQ(factor, 7.0f);

  float inches = 7.0f;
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
  for (const Case& c : {Case{true, "-5", 0.0f}, Case{false, "4\"", 4.0f}}) {
    SCOPED_TRACE(c.bevel ? "bevel" : "round");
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
  EXPECT_NEAR(inches, 120.0f, 0.05f);
  WhenModal([](QDialog& d) { As<ResizeOverlayDlg>(d).GetEdit()->setText(QStringLiteral("0")); });
  ASSERT_TRUE(dialogs->AskOverlayDistance(120.0f, inches));
  EXPECT_FLOAT_EQ(inches, 1.0f);
}

TEST_F(EntryDialogsTest, AngleAndDistanceInTheToolsConvention) {
  settings.compassAngle = 0.0f;
  struct Case {
    const char* typed;
    float heading;  // from +Z towards +X, as every point-entry tool reads it
  };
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

TEST(EntryDialogsInstall, UninstallPutsThePreviousRegistrationsBack) {
  struct NoDialogs : ToolEntryDialogs {
    bool AskAngleDistance(float&, float&) override { return false; }
    bool AskFilletDistance(bool, float&) override { return false; }
    bool AskOverlayDistance(float, float&) override { return false; }
    bool EditViewpoints() override { return false; }
  } mine;
  ToolEntryDialogs* before = SetToolEntryDialogs(&mine);
  InstallEntryDialogs();
  EXPECT_NE(GetToolEntryDialogs(), &mine);
  EXPECT_NE(GetTransformEntryDialogs(), nullptr);
  UninstallEntryDialogs();
  EXPECT_EQ(GetToolEntryDialogs(), &mine);
  EXPECT_EQ(GetTransformEntryDialogs(), nullptr);
  SetToolEntryDialogs(before);
}

}  // namespace
