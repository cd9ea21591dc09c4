// The terrain shapers' outline entries: the entry class and key of each
// kind, their order among the other deferred draws of a frame, and what
// they draw on the recording device.

#include "render/terrainoutlines.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/shape.h"
#include "objects/terrain/areagrader.h"
#include "render/nulldevice.h"
#include "render/rendercontext.h"
#include "support/fakeapp.h"
#include "support/scopededition.h"

namespace {

// A draw of the frame with a view depth for its key (a transparent mesh):
// records how many strips were drawn before it.
class OutlineOrderProbe final : public DeferredRender {
 public:
  OutlineOrderProbe(const NullDevice& device, size_t& seen) : device_(device), seen_(seen) {}
  void Draw(RenderContext&) override { seen_ = device_.CallsNamed("DrawStrip").size(); }

 private:
  const NullDevice& device_;
  size_t& seen_;
};

class TerrainOutlinesTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 200, 100));
    device_.Settings().cameraMode = 2;
    context_ = std::make_unique<RenderContext>(Matrix4(), Matrix4());
    device_.ClearCalls();
    RegisterTerrainOutlines();
    outline_.points = {Point3(0, 0, 0), Point3(100, 0, 0), Point3(100, 0, 100),
                       Point3(0, 0, 100)};
    outline_.closed = true;
    style_.Init(1, 1.0f, 1, 0xFF643232u);
  }
  void TearDown() override {
    UnregisterTerrainOutlines();
    context_.reset();
    SetDevice(previous_);
  }

  TerrainOutlineRequest Request(TerrainOutlineKind kind) {
    return TerrainOutlineRequest{kind, &owner_, &outline_, &style_};
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  std::unique_ptr<RenderContext> context_;
  AreaGrader owner_{2, 2};
  Polyline outline_;
  ViewMaterial::LineStyle style_;
};

TEST_F(TerrainOutlinesTest, EachKindHasItsEntryClassAndKey) {
  struct Case {
    TerrainOutlineKind kind;
    bool (*isClass)(DeferredRender*);
    float key;
  };
  const std::vector<Case> cases = {
      {TerrainOutlineKind::kAreaGrader,
       [](DeferredRender* e) { return dynamic_cast<DeferredRenderAreaGrader*>(e) != nullptr; },
       1.0f},
      {TerrainOutlineKind::kPathGrader,
       [](DeferredRender* e) { return dynamic_cast<DeferredRenderPathGrader*>(e) != nullptr; },
       1.0f},
      {TerrainOutlineKind::kLegacyPathGrader,
       [](DeferredRender* e) {
         return dynamic_cast<DeferredRenderLegacyPathGrader*>(e) != nullptr;
       },
       1.0f},
      {TerrainOutlineKind::kHeightGrid,
       [](DeferredRender* e) { return dynamic_cast<DeferredRenderHeightGrid*>(e) != nullptr; },
       9999999.0f},
      {TerrainOutlineKind::kHeightMap,
       [](DeferredRender* e) { return dynamic_cast<DeferredRenderHeightMap*>(e) != nullptr; },
       9999999.0f},
  };
  for (const Case& c : cases) {
    std::unique_ptr<DeferredRenderTerrainOutline> entry(MakeTerrainOutlineEntry(Request(c.kind)));
    EXPECT_TRUE(c.isClass(entry.get()));
    EXPECT_EQ(entry->depthKey, c.key);
  }
}

// A rectangle's outline is drawn before a transparent draw of the frame, a
// grader's after it; each outline is one closed strip in its style.
TEST_F(TerrainOutlinesTest, RectanglesGoUnderTheFramesDrawsAndGradersOver) {
  ScopedEdition edition(Edition::Photo);
  size_t stripsBeforeProbe = 99;
  DrawTerrainOutline(context_.get(), Request(TerrainOutlineKind::kAreaGrader));
  DrawTerrainOutline(context_.get(), Request(TerrainOutlineKind::kHeightMap));
  auto* probe = new OutlineOrderProbe(device_, stripsBeforeProbe);
  probe->depthKey = 500.0f;
  context_->AddDeferred(probe);
  EXPECT_TRUE(device_.CallsNamed("DrawStrip").empty()) << "nothing is drawn before the flush";
  context_->FlushDeferred();
  EXPECT_EQ(stripsBeforeProbe, 1u);
  EXPECT_EQ(device_.CallsNamed("DrawStrip").size(), 2u);
}

TEST_F(TerrainOutlinesTest, AStyleWithoutALineOrAnOutlineWithoutPointsDrawsNothing) {
  ScopedEdition edition(Edition::Photo);
  style_.type = 0;
  DrawTerrainOutline(context_.get(), Request(TerrainOutlineKind::kHeightGrid));
  context_->FlushDeferred();
  EXPECT_TRUE(device_.CallsNamed("DrawStrip").empty());
  style_.type = 1;
  outline_.points.clear();
  DrawTerrainOutline(context_.get(), Request(TerrainOutlineKind::kPathGrader));
  context_->FlushDeferred();
  EXPECT_TRUE(device_.CallsNamed("DrawStrip").empty());
}

}  // namespace
