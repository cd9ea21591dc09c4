// The logo laid over the perspective view: where it shows, its place for
// each edge and size, the picture it shows and what an empty path does.

#include "objects/plan/logooverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/plan/cadsymbol.h"
#include "plan/fakeplanrenderer.h"
#include "plan/plansupport.h"
#include "support/fakeapp.h"

namespace {

// Records what the overlay hands over for drawing.
class RecordingHost : public LogoOverlayHost {
 public:
  RecordingHost() { previous_ = SetLogoOverlayHost(this); }
  ~RecordingHost() override { SetLogoOverlayHost(previous_); }
  LogoSettings GetSettings() override { return settings; }
  LogoViewState GetViewState(RenderContext&) override { return state; }
  void DrawLogo(RenderContext&, CadSymbol& symbol, const LogoPlacement& placement) override {
    drawn.push_back(placement);
    lastSymbol = &symbol;
  }

  LogoSettings settings;
  LogoViewState state;
  std::vector<LogoPlacement> drawn;
  CadSymbol* lastSymbol = nullptr;

 private:
  LogoOverlayHost* previous_ = nullptr;
};

// The live controls of the table.
int CountLive(const ControlTable& table) {
  int live = 0;
  for (int slot = 0; slot < table.SlotCount(); ++slot) live += table.ControlAt(slot) ? 1 : 0;
  return live;
}

// Where the logo's centre and corners land on screen: the placement's view
// and projection take the symbol's frame to clip space, x and y in -1..1.
Point3 ToClip(const LogoPlacement& placement, const Point3& local) {
  return TransformCoord(local, placement.view * placement.projection);
}

class LogoOverlayTest : public testing::Test {
 protected:
  void SetUp() override {
    host_.settings.path = QStringLiteral("data\\logo\\Mark.png");
    host_.settings.visibility = LogoOverlay::kInPictures;
    host_.state.renderingPicture = true;
    host_.state.viewKind = 2;
    host_.state.aspect = 1.5f;
    // A picture 400 wide and 100 high.
    renderer_.pictureWidth = 400;
    renderer_.pictureHeight = 100;
  }

  FakeApp app_;
  FakePlanRenderer renderer_;
  PlanScene scene_;
  RecordingHost host_;
};

TEST_F(LogoOverlayTest, ShowsOnlyWhereTheSettingsAskForIt) {
  struct Case {
    int visibility;
    bool walkthrough, movie, picture;
    int viewKind, walkthroughType;
    bool shown;
  };
  const int all = LogoOverlay::kInMovie | LogoOverlay::kInWalkthrough | LogoOverlay::kInPictures;
  const Case cases[] = {
      {LogoOverlay::kInPictures, false, false, true, 2, 0, true},
      // Pictures of the perspective view only, and only while rendering one.
      {LogoOverlay::kInPictures, false, false, true, 1, 0, false},
      {LogoOverlay::kInPictures, false, false, false, 2, 0, false},
      {LogoOverlay::kInWalkthrough, false, false, true, 2, 0, false},
      // The walkthrough wants its box; a recorded movie wants the movie box.
      {LogoOverlay::kInWalkthrough, true, false, false, 2, 0, true},
      {LogoOverlay::kInWalkthrough, true, true, false, 2, 0, false},
      {LogoOverlay::kInMovie, true, true, false, 2, 0, true},
      {LogoOverlay::kInPictures, true, false, true, 2, 0, false},
      // Walkthrough types 3 and 4 never show it.
      {all, true, false, true, 2, 3, false},
      {all, false, false, true, 2, 4, false},
  };
  for (const Case& c : cases) {
    LogoSettings settings = host_.settings;
    settings.visibility = c.visibility;
    LogoViewState state;
    state.walkthrough = c.walkthrough;
    state.recordingMovie = c.movie;
    state.renderingPicture = c.picture;
    state.viewKind = c.viewKind;
    state.walkthroughType = c.walkthroughType;
    EXPECT_EQ(LogoOverlay::IsShown(settings, state), c.shown)
        << c.visibility << " " << c.walkthrough << c.movie << c.picture << " " << c.viewKind;
  }
}

TEST_F(LogoOverlayTest, TheLogoSitsOnItsEdgeInsetByTheMargin) {
  struct Case {
    int edge;
    float size;
    // The logo's screen box in clip space: left, right, bottom, top.
    float left, right, bottom, top;
  };
  // The window is 1 high (clip -1..1 is 2 units, so 0.02 of a margin) and
  // 1.5 wide; the picture is four times as wide as high. At scale s the
  // logo is s wide (2s in clip x over the aspect) and s/4 high.
  const float a = 1.5f;
  const auto width = [&](float s) { return 2.0f * s / a; };
  const auto height = [](float s) { return 2.0f * s / 4.0f; };
  const float mx = 0.02f / a;  // the margin across, in clip units
  const float my = 0.02f;
  const Case cases[] = {
      // Bottom, centred: the default "LogoBottomOnly" position.
      {1, 0.2f, -width(0.2f) / 2, width(0.2f) / 2, -1 + my, -1 + my + height(0.2f)},
      {0, 0.2f, -width(0.2f) / 2, width(0.2f) / 2, 1 - my - height(0.2f), 1 - my},
      {2, 0.1f, -1 + mx, -1 + mx + width(0.1f), -height(0.1f) / 2, height(0.1f) / 2},
      {3, 0.4f, 1 - mx - width(0.4f), 1 - mx, -height(0.4f) / 2, height(0.4f) / 2},
      // The corners of the logo dialog's list.
      {7, 0.3f, 1 - mx - width(0.3f), 1 - mx, -1 + my, -1 + my + height(0.3f)},
      {4, 0.05f, -1 + mx, -1 + mx + width(0.05f), 1 - my - height(0.05f), 1 - my},
      // A position the list does not know sits at the bottom.
      {12, 0.2f, -width(0.2f) / 2, width(0.2f) / 2, -1 + my, -1 + my + height(0.2f)},
  };
  for (const Case& c : cases) {
    host_.settings.edge = c.edge;
    host_.settings.sizeScale = c.size;
    host_.drawn.clear();
    LogoOverlay overlay;
    overlay.Draw(FakeRenderContext());
    ASSERT_EQ(host_.drawn.size(), 1u) << c.edge;
    const LogoPlacement& placement = host_.drawn[0];
    // The window is as high as the picture is wide; the symbol keeps the
    // picture's proportions.
    EXPECT_NEAR(placement.extent, 400.0f, 0.01f);
    EXPECT_NEAR(placement.size.x, 400.0f, 0.01f);
    EXPECT_NEAR(placement.size.y, 100.0f, 0.01f);
    const Point3 low = ToClip(placement, Point3(-200, 0, -50));
    const Point3 high = ToClip(placement, Point3(200, 0, 50));
    EXPECT_NEAR(std::min(low.x, high.x), c.left, 0.001f) << c.edge;
    EXPECT_NEAR(std::max(low.x, high.x), c.right, 0.001f) << c.edge;
    EXPECT_NEAR(std::min(low.y, high.y), c.bottom, 0.001f) << c.edge;
    EXPECT_NEAR(std::max(low.y, high.y), c.top, 0.001f) << c.edge;
    // Plan +z is up on the screen.
    EXPECT_GT(high.y, low.y) << c.edge;
  }
}

TEST_F(LogoOverlayTest, TheSymbolFollowsThePathAndTransparency) {
  LogoOverlay overlay;
  host_.settings.transparency = 95.0f;  // used at most 80
  overlay.Draw(FakeRenderContext());
  CadSymbol* symbol = overlay.GetSymbol();
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(host_.lastSymbol, symbol);
  EXPECT_EQ(symbol->GetPath(), QStringLiteral("data\\logo\\Mark.png"));
  EXPECT_EQ(symbol->GetTransparency(), 80.0f);
  EXPECT_TRUE(symbol->KeepsProportions());
  const size_t loads = renderer_.loadedPictures.size();

  // The same picture is not loaded again; a new transparency applies at
  // once.
  host_.settings.transparency = 30.0f;
  overlay.Draw(FakeRenderContext());
  EXPECT_EQ(renderer_.loadedPictures.size(), loads);
  EXPECT_EQ(symbol->GetTransparency(), 30.0f);

  host_.settings.path = QStringLiteral("data\\logo\\Other.png");
  overlay.Draw(FakeRenderContext());
  EXPECT_EQ(symbol->GetPath(), QStringLiteral("data\\logo\\Other.png"));
  EXPECT_EQ(overlay.GetShownPicture(), QStringLiteral("data\\logo\\Other.png"));
}

TEST_F(LogoOverlayTest, AnEmptyPathDrawsNothingAndCreatesNothing) {
  LogoOverlay overlay;
  host_.settings.path.clear();
  const int before = CountLive(scene_.table);
  overlay.Draw(FakeRenderContext());
  EXPECT_TRUE(host_.drawn.empty());
  EXPECT_EQ(overlay.GetSymbol(), nullptr);
  EXPECT_EQ(CountLive(scene_.table), before);

  // Not shown here (a plan render) creates nothing either.
  host_.settings.path = QStringLiteral("data\\logo\\Mark.png");
  host_.state.viewKind = 0;
  overlay.Draw(FakeRenderContext());
  EXPECT_TRUE(host_.drawn.empty());
  EXPECT_EQ(overlay.GetSymbol(), nullptr);
}

}  // namespace
