// The help bar: when a new text repaints it, how a status text overrides
// the main text and who may clear it, and the progress bar's box and
// filling as painted.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <vector>

#include "app/helpbartext.h"
#include "platform/stringtable.h"
#include "sceneviewfixture.h"
#include "support/fakeapp.h"
#include "syntheticinput.h"
#include "tools/tool.h"
#include "ui/helpbar.h"
#include "ui/skinpainter.h"
#include "ui/uimetrics.h"

namespace {

using synthetic::PaintCounter;

constexpr QRgb kFillColour = 0xFF00C000u;
constexpr QRgb kBackgroundColour = 0xFF302030u;

class HelpBarTest : public testing::Test {
 protected:
  HelpBarTest() {
    // The bar's two pictures in plain colours, so that the filling shows.
    EXPECT_TRUE(QDir().mkpath(app_.programFolder + "data/res"));
    SavePicture(HelpBar::kFillBitmapId, QSize(1, 13), kFillColour);
    SavePicture(HelpBar::kBackgroundBitmapId, QSize(8, 25), kBackgroundColour);
    window_.resize(640, 60);
    bar_ = new HelpBar(&window_);
    bar_->setGeometry(0, 10, 640, HelpBar::GetHelpBarHeight());
    bar_->show();
    window_.show();
    // Let the window be exposed, so that a repaint paints at once.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  void SavePicture(int id, QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(app_.programFolder + QString("data/res/%1.png").arg(id)));
  }

  QRgb PixelAt(QPoint p) { return bar_->grab().toImage().pixel(p) | 0xFF000000u; }

  FakeApp app_;
  QWidget window_;
  HelpBar* bar_ = nullptr;
};

TEST_F(HelpBarTest, ANewTextRepaintsAtOnceUnlessNothingShownChanges) {
  struct Step {
    QString text;
    QString shown;
    int progress;
    bool repaints;
  };
  const std::vector<Step> steps = {
      {"Loading$PROGRESS:40", "Loading", 40, true},
      // The same text in another case with the same progress.
      {"LOADING$progress:40", "Loading", 40, false},
      // Only the progress moves.
      {"Loading$PROGRESS:41", "Loading", 41, true},
      {"Loading", "Loading", -1, true},
      {"loading", "Loading", -1, false},
      {"$F1", HelpBarText::Convert("$F1", HelpBarText::Form::kIcons), -1, true},
      {"", "", -1, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text.toStdString());
    PaintCounter counter(bar_);
    bar_->SetText(step.text);
    // The repaint happens before SetText returns: no event loop runs here.
    EXPECT_EQ(counter.paints > 0, step.repaints);
    EXPECT_EQ(bar_->GetText(), step.shown);
    EXPECT_EQ(bar_->GetProgress(), step.progress);
    EXPECT_EQ(bar_->GetSourceText(), step.text);
  }
}

TEST_F(HelpBarTest, AStatusTextOverridesTheTextUntilItsOwnerClearsIt) {
  bar_->SetText("Select an object");
  const QString error = "Error: Shape cannot cross itself";
  struct Step {
    bool set;  // else clear
    QString text;
    int owner;
    QString shown;
    int ownerAfter;
    bool repaints;
  };
  const std::vector<Step> steps = {
      {true, error, 5, error, 5, true},
      {true, error.toUpper(), 5, error, 5, false},
      // Neither another owner nor id 0 clears it.
      {false, {}, 7, error, 5, false},
      {false, {}, 0, error, 5, false},
      // The same text under another owner takes it over.
      {true, error, 6, error, 6, true},
      {false, {}, 5, error, 6, false},
      {false, {}, 6, "Select an object", 0, true},
      {false, {}, 0, "Select an object", 0, false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(i);
    PaintCounter counter(bar_);
    if (step.set) {
      bar_->SetStatusText(step.text, step.owner);
    } else {
      bar_->ClearStatusText(step.owner);
    }
    EXPECT_EQ(bar_->ShownText(), step.shown);
    EXPECT_EQ(bar_->GetStatusOwner(), step.ownerAfter);
    EXPECT_EQ(counter.paints > 0, step.repaints);
  }
  // A main text set meanwhile shows once the status text is gone.
  bar_->SetStatusText(error, 3);
  bar_->SetText("Drag to move");
  EXPECT_EQ(bar_->ShownText(), error);
  bar_->ClearStatusText(3);
  EXPECT_EQ(bar_->ShownText(), "Drag to move");
}

TEST_F(HelpBarTest, TheProgressBarFollowsTheTextAndFillsToItsPercentage) {
  const UiMetrics& metrics = GetUiMetrics();
  const int c = metrics.charWidth;
  const int m = metrics.by * 2 / 8;
  const int h = bar_->height();
  const int tw = GetSkinPainter()->MeasureRichText("Saving").width();
  // The box: two to thirty-one character widths after the text.
  const QRect box(QPoint(2 * c + tw, m), QPoint(31 * c + tw - 1, h - 1 - m));
  const QRect inner = box.adjusted(3, 3, -3, -3);
  ASSERT_GT(inner.width(), 20);
  ASSERT_GT(inner.height(), 0);
  const int row = inner.center().y();

  struct Case {
    int percent;
    int filled;  // pixels from the inner left edge
  };
  const std::vector<Case> cases = {
      {0, 1},  // the fill picture's own width
      {40, 1 + inner.width() * 40 / 100},
      {99, 1 + inner.width() * 99 / 100},
      // Never past the box.
      {100, inner.width()},
      {250, inner.width()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    bar_->SetText(QString("Saving$PROGRESS:%1").arg(c.percent));
    EXPECT_EQ(bar_->ProgressBoxRect(), box);
    const QImage shown = bar_->grab().toImage();
    EXPECT_EQ(shown.pixel(inner.left(), row) | 0xFF000000u, kFillColour);
    EXPECT_EQ(shown.pixel(inner.left() + c.filled - 1, row) | 0xFF000000u, kFillColour);
    if (c.filled < inner.width()) {
      EXPECT_NE(shown.pixel(inner.left() + c.filled, row) | 0xFF000000u, kFillColour);
    }
    // Right of the box the bar's background shows again.
    EXPECT_EQ(shown.pixel(box.right() + 2, row) | 0xFF000000u, kBackgroundColour);
  }

  // Without a marker there is no box.
  bar_->SetText("Saving");
  EXPECT_TRUE(bar_->ProgressBoxRect().isEmpty());
  EXPECT_EQ(PixelAt(QPoint(inner.left(), row)), kBackgroundColour);
}

TEST_F(HelpBarTest, TheBoxFollowsTheShownTextsWidth) {
  bar_->SetText("Saving$PROGRESS:10");
  const int before = bar_->ProgressBoxRect().left();
  bar_->SetStatusText("Saving a much longer status line", 2);
  EXPECT_GT(bar_->ProgressBoxRect().left(), before);
  bar_->ClearStatusText(2);
  EXPECT_EQ(bar_->ProgressBoxRect().left(), before);
}

// ---- The current tool's help.

// A tool whose help text is fixed.
class HelpTool : public Tool {
 public:
  HelpTool(int id, uint32_t serial, int classId) : Tool(id, serial), classId_(classId) {}
  int GetClassId() const override { return classId_; }
  int GetCommandId() override { return 0; }
  void ShowHelpText(QString& text) override { text = "$LCLICK to pick"; }

 private:
  int classId_;
};

class HelpBarToolTest : public SceneViewFixture<> {
 protected:
  HelpBarToolTest() { registry.Register(&helpTool_); }

  ClassIdCreator<HelpTool> helpTool_{kClassAddAccentShapeTool};
  QWidget window_;
  HelpBar* bar_ = new HelpBar(&window_);
};

TEST_F(HelpBarToolTest, ShowsTheCurrentToolsHelpOrReadyAndNothingWithoutAScene) {
  bar_->SetText("Loading");
  bar_->ShowToolHelp();
  EXPECT_EQ(bar_->GetSourceText(), "Loading");

  MakeScene(false);
  scene->Tools().DestroyTool();
  bar_->ShowToolHelp();
  EXPECT_EQ(bar_->GetSourceText(), platform::LoadString(57345));
  EXPECT_FALSE(bar_->GetSourceText().isEmpty());

  ASSERT_NE(scene->SetTool(kClassAddAccentShapeTool), nullptr);
  bar_->ShowToolHelp();
  EXPECT_EQ(bar_->GetSourceText(), "$LCLICK to pick");
  EXPECT_EQ(bar_->GetText(), HelpBarText::Convert("$LCLICK to pick", HelpBarText::Form::kIcons));
}

}  // namespace
