// The canvas logic: the mapping between picture and client pixels, the fit
// scale, zoom and pan with their bounds, the scroll bars, the frame timing
// and the ants, the timer tick, the wheel and the outline cache.
#include <gtest/gtest.h>

#include "piceditor/app/editorsettings.h"
#include "piceditor/app/viewmapping.h"
#include "piceditor/appfixture.h"
#include "piceditor/image/image.h"
#include "piceditor/pictures.h"

namespace {

using dantrel::ScrollBarState;
using dantrel::ViewMapping;
using dantreltest::AppFixture;
using dantreltest::UniformPicture;

// The scale is the smaller of the two client-to-picture ratios, less 8 over the picture's width.
// The third row tells width from height: the height limits the scale there, yet the margin is 8 /
// 100 and not 8 / 400. For a picture one pixel wide the margin would be 8 and the scale negative,
// so it is dropped.
TEST(DantrelViewMapping, FitScaleTable) {
  struct Case {
    int cw, ch, pw, ph;
    float fit;
  };
  const Case cases[] = {
      {1000, 700, 500, 500, 1.384f},    // min(2, 1.4) - 8/500
      {1000, 700, 2000, 100, 0.496f},   // min(0.5, 7) - 0.004
      {400, 400, 100, 400, 0.92f},      // min(4, 1) - 0.08
      {1000, 700, 1, 1000, 0.7f},       // the margin would leave nothing: fitted scale
      {0, 0, 10, 10, 1e-6f},            // no client: still positive
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(ViewMapping::FitScale(c.cw, c.ch, c.pw, c.ph), c.fit, 1e-5f)
        << c.cw << "x" << c.ch << " " << c.pw << "x" << c.ph;
    // A scale of zero could not be inverted to map client points back to the picture.
    EXPECT_GT(ViewMapping::FitScale(c.cw, c.ch, c.pw, c.ph), 0.0f);
  }
}

TEST(DantrelViewMapping, PictureAndClientPointsMapBothWays) {
  const ViewMapping m = ViewMapping::Of(1000, 700, 500, 500, 2.0f, 10.0f, -5.0f);
  // The last point lies outside the picture: the mapping does not clip, so such points must
  // survive the round trip too.
  const QPointF points[] = {{0, 0}, {250, 250}, {499.5, 3.25}, {-7, 600}};
  for (const QPointF& p : points) {
    const QPointF q = m.ImageToViewF(p);
    const QPointF back = m.ViewToImageF(q);
    EXPECT_NEAR(back.x(), p.x(), 1e-3);
    EXPECT_NEAR(back.y(), p.y(), 1e-3);
  }
  // The centre of the picture at pan 0 is the centre of the client.
  const ViewMapping centred = ViewMapping::Of(1000, 700, 500, 500, 1.0f, 0, 0);
  EXPECT_EQ(centred.ImageToView(QPoint(250, 250)), QPoint(500, 350));
  // Whole pixels truncate toward zero (not down): with fit 1 and a pan of
  // -0.5 the picture's column 0 lies at -0.5 and maps to 0.
  ViewMapping unit;
  // Fit and zoom keep their defaults, which act as 1 here, so only the half-pixel pan moves the
  // points.
  unit.clientWidth = 100;
  unit.clientHeight = 100;
  unit.pictureWidth = 100;
  unit.pictureHeight = 100;
  unit.panX = -0.5f;
  unit.panY = 0.5f;
  EXPECT_EQ(unit.ImageToView(QPoint(0, 0)), QPoint(0, 0));
  // 3 - 0.5 = 2.5 becomes 2 and 3 + 0.5 = 3.5 becomes 3.
  EXPECT_EQ(unit.ImageToView(QPoint(3, 3)), QPoint(2, 3));
  EXPECT_EQ(unit.ViewToImage(QPoint(0, 0)), QPoint(0, 0));  // 0.5 and -0.5
  // Both corners are truncated, then the right and bottom gain one pixel so that a partly covered
  // last pixel stays inside: 9.5 gives 9 + 1 and 10.5 gives 10 + 1.
  const PixelRect r = unit.ImageRectToView({0, 0, 10, 10});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 9 + 1);
  EXPECT_EQ(r.bottom, 10 + 1);
  // No picture: everything maps to the origin.
  const ViewMapping empty = ViewMapping::Of(1000, 700, 0, 0, 1.0f, 0, 0);
  EXPECT_EQ(empty.ImageToView(QPoint(5, 5)), QPoint(0, 0));
  EXPECT_EQ(empty.ViewToImage(QPoint(5, 5)), QPoint(0, 0));
}

// The bar runs against the pan: position 0 is the pan at plus the limit, and the far end, 1000
// less the page, is the pan at minus the limit. With a page of 187 the travel is 813, and pan 0
// lies at 406.5, rounded to 407. A limit of 1 still shows no bar.
TEST(DantrelViewMapping, ScrollBarArithmetic) {
  struct Case {
    float pan, limit, zoom;
    ScrollBarState bar;
  };
  const Case cases[] = {
      {0, 0, 1, {false, 0, 0, 0}},
      {0, 1, 4, {false, 0, 0, 0}},
      {0, 222, 4, {true, 999, 187, 407}},
      {222, 222, 4, {true, 999, 187, 0}},
      {-222, 222, 4, {true, 999, 187, 813}},
      {0, 50, 0.5f, {true, 999, 750, 125}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dantrel::ScrollBarFor(c.pan, c.limit, c.zoom), c.bar) << c.pan << " " << c.limit;
  }
  EXPECT_FLOAT_EQ(dantrel::PanForScrollPosition(0, 187, 222), 222);
  EXPECT_FLOAT_EQ(dantrel::PanForScrollPosition(813, 187, 222), -222);
  EXPECT_FLOAT_EQ(dantrel::PanForScrollPosition(-50, 187, 222), 222);   // bounded
  EXPECT_FLOAT_EQ(dantrel::PanForScrollPosition(5000, 187, 222), -222);
}

// A point past an edge lands on the opposite edge itself and not as far beyond it: y = 120 in a
// height of 100 becomes 0, not 20. A point exactly on the edge stays, so a wrapped point does not
// wrap straight back.
TEST(DantrelViewMapping, PointsWrapAcrossTheOppositeEdge) {
  struct Case {
    QPoint point;
    bool h, v;
    QPoint wrapped;
  };
  const Case cases[] = {
      {{50, 120}, true, true, {50, 0}},   {{50, -3}, true, true, {50, 100}},
      {{250, 5}, true, true, {0, 5}},     {{-1, 5}, true, true, {200, 5}},
      {{250, 5}, false, true, {250, 5}},  {{50, 100}, true, true, {50, 100}},
  };
  for (const Case& c : cases) {
    QPoint p = c.point;
    // The jump is returned so that a caller can shift its press point by the same amount and keep
    // the drag distance.
    const QPoint jump = dantrel::WrapPointInClient(&p, 200, 100, c.h, c.v);
    EXPECT_EQ(p, c.wrapped);
    EXPECT_EQ(jump, c.wrapped - c.point);
  }
}

// The fixture's canvas with a picture of 500 x 500 in a client of 1000 x 700, the sizes behind the
// numbers in the tests below.
class CanvasView : public AppFixture {
 protected:
  void SetUp() override {
    // Comes first because it makes the scene and the view used in the next lines.
    AppFixture::SetUp();
    scene_->SetPicture(UniformPicture(500, 500, 0x00FFFFFF));
    scene_->SetMask(UniformPicture(500, 500, 0));
    view_->SetClock([this] { return now_; });
    view_->SetZoom(1.0f);
  }
  // The view's clock in milliseconds. The view sees a change only when it next updates its frame
  // timing.
  uint32_t now_ = 100000;
};

// At zoom 1 the picture is 500 * 1.384 = 692 pixels high in a client of 700. It fits both ways, so
// the pan limit is 0 and no bar is needed.
TEST_F(CanvasView, AFittedPictureIsCentredWithoutScrollBars) {
  EXPECT_NEAR(view_->Fit(), 1.384f, 1e-5f);
  EXPECT_FALSE(view_->HorizontalBar().visible);
  EXPECT_FALSE(view_->VerticalBar().visible);
  EXPECT_FLOAT_EQ(view_->PanLimitX(), 0.0f);
  const QPointF centre = view_->ImageToViewF(QPointF(250, 250));
  EXPECT_FLOAT_EQ(centre.x(), 500.0f);
  EXPECT_FLOAT_EQ(centre.y(), 350.0f);
}

TEST_F(CanvasView, AtZoomFourTheBarsShowAndTheEdgeStopsFourPixelsIn) {
  // The picture is now 2768 pixels wide. To bring its left edge to x = 4 the centre must move by
  // 1384 - 496 = 888 pixels, which over the zoom of 4 is a pan limit of 222.
  view_->SetZoom(4.0f);
  EXPECT_TRUE(view_->HorizontalBar().visible);
  EXPECT_EQ(view_->HorizontalBar().page, 187);
  view_->OnScroll(true, dantrel::View::ScrollCode::Track, 0);
  EXPECT_EQ(view_->HorizontalBar().position, 0);
  EXPECT_NEAR(view_->ImageToViewF(QPointF(0, 0)).x(), 4.0, 1e-3);
  // The other end shows the right edge 4 pixels inside.
  view_->OnScroll(true, dantrel::View::ScrollCode::Track, 813);
  EXPECT_NEAR(view_->ImageToViewF(QPointF(500, 0)).x(), 996.0, 1e-3);
  // Line and page steps move from the current position.
  view_->OnScroll(true, dantrel::View::ScrollCode::PageUp);
  EXPECT_EQ(view_->HorizontalBar().position, 713);
  view_->OnScroll(true, dantrel::View::ScrollCode::LineDown);
  EXPECT_EQ(view_->HorizontalBar().position, 723);
}

// The steps stop at 16 and at 0.1, while SetZoom takes the caller's value as it is, even 40. Code
// that sets the zoom directly has to mind the range itself.
TEST_F(CanvasView, ZoomStaysWithinItsBoundsExceptWhenSet) {
  view_->SetZoom(15.0f);
  for (int i = 0; i < 5; ++i) view_->ZoomStep(true);
  EXPECT_FLOAT_EQ(view_->Zoom(), 16.0f);
  for (int i = 0; i < 60; ++i) view_->ZoomStep(false);
  EXPECT_FLOAT_EQ(view_->Zoom(), 0.1f);
  view_->SetZoom(40.0f);
  EXPECT_FLOAT_EQ(view_->Zoom(), 40.0f);
  view_->SetZoom(0.75f);
  EXPECT_FLOAT_EQ(view_->Zoom(), 0.75f);
  EXPECT_FLOAT_EQ(view_->Pan().x(), 0.0f);
}

TEST_F(CanvasView, DraggingDownAHundredPixelsZoomsInByOne) {
  struct Case {
    bool reverse;
    int dy;
    float zoom;
  };
  const Case cases[] = {{false, 100, 3.0f}, {true, 100, 1.0f}, {false, -300, 0.1f},
                        {false, 1600, 16.0f}};
  for (const Case& c : cases) {
    app_->Settings().reverseZoom = c.reverse;
    // Made anew in each row, since ZoomDrag moves both points when the drag leaves the client
    // area.
    QPoint press(500, 100);
    QPoint point(500, 100 + c.dy);
    // The last argument is the zoom at the start of the drag, so the rows do not build on each
    // other: 2 + 1 = 3, 2 - 3 is raised to 0.1, and 2 + 16 is cut to 16.
    view_->ZoomDrag(&point, &press, 2.0f);
    EXPECT_NEAR(view_->Zoom(), c.zoom, 1e-5f) << c.dy;
  }
}

// Both points jump by the same -710, so their distance stays 110 pixels and the zoom is 1 + 1.1.
// Were only the pointer moved, the drag would turn into 600 pixels upward.
TEST_F(CanvasView, DragsPastTheEdgeWrapThePointerAndThePressPoint) {
  QPoint press(500, 600);
  QPoint point(500, 710);  // below the client area
  view_->ZoomDrag(&point, &press, 1.0f);
  EXPECT_EQ(point, QPoint(500, 0));
  EXPECT_EQ(press, QPoint(500, -110));
  // The drag goes on as if unwrapped: 110 pixels down.
  EXPECT_NEAR(view_->Zoom(), 2.1f, 1e-5f);
}

TEST_F(CanvasView, PanDragMovesByPixelsOverZoom) {
  view_->SetZoom(4.0f);
  QPoint press(100, 100);
  QPoint point(140, 80);
  view_->PanDrag(&point, &press, QPointF(0, 0));
  EXPECT_FLOAT_EQ(view_->Pan().x(), 10.0f);
  EXPECT_FLOAT_EQ(view_->Pan().y(), -5.0f);
  // Bounded by the pan limits.
  press = QPoint(100, 100);
  // 890 pixels over 4 are 222.5, just past the limit of 222, and x = 990 is still inside the
  // client, so no wrap takes part.
  point = QPoint(990, 100);
  view_->PanDrag(&point, &press, QPointF(0, 0));
  EXPECT_FLOAT_EQ(view_->Pan().x(), view_->PanLimitX());
}

// The rectangle is 100 x 50 and is compared with the picture's sides, not the client's, because
// zoom 1 already stands for the whole picture fitted.
TEST_F(CanvasView, ZoomToRectCentresTheRectangle) {
  view_->ZoomToRect({100, 100, 200, 150});
  // Zoom = min(500/50, 500/100) - 8/500.
  EXPECT_NEAR(view_->Zoom(), 4.984f, 1e-4f);
  const QPointF centre = view_->ImageToViewF(QPointF(150, 125));
  EXPECT_NEAR(centre.x(), 500.0, 1e-2);
  EXPECT_NEAR(centre.y(), 350.0, 1e-2);
}

// A step is held between 50 and 100 ms, so a pause of two seconds cannot throw the scroll far. The
// frame time itself follows the clock without bounds.
TEST_F(CanvasView, FrameStepIsBoundedInMilliseconds) {
  struct Case {
    uint32_t gap;
    uint32_t step;
  };
  const Case cases[] = {{20, 50}, {0, 50}, {70, 70}, {100, 100}, {2000, 100}};
  for (const Case& c : cases) {
    // Sets the reference time, so that the second update measures exactly the gap of this row.
    view_->UpdateFrameTiming();
    now_ += c.gap;
    view_->UpdateFrameTiming();
    EXPECT_EQ(view_->FrameStepMs(), c.step) << c.gap;
    EXPECT_EQ(view_->FrameTimeMs(), now_);
  }
}

TEST_F(CanvasView, ScrollingTowardAnOutsidePointFollowsTheStep) {
  view_->SetZoom(4.0f);
  view_->UpdateFrameTiming();
  now_ += 100;
  view_->UpdateFrameTiming();  // a step of 0.1 s
  EXPECT_FALSE(view_->ScrollIfOutside({500, 350}, 1.0f));
  // x = 1000 is the first column outside a client 1000 pixels wide.
  EXPECT_TRUE(view_->ScrollIfOutside({1000, 350}, 1.0f));
  // 200 units a second for 0.1 s at zoom 4: -5.
  EXPECT_FLOAT_EQ(view_->Pan().x(), -5.0f);
  // Uses the same step of 0.1 s, as no timing update lies between. At four times the rate the move
  // is 20 on both axes, so x goes from -5 to 15.
  EXPECT_TRUE(view_->ScrollIfOutside({-1, -1}, 4.0f));
  EXPECT_FLOAT_EQ(view_->Pan().x(), 15.0f);
  EXPECT_FLOAT_EQ(view_->Pan().y(), 20.0f);
}

// The pen is the frame time over 50, rounded down, modulo 16: 1049 still gives 20 and pen 4, 1050
// gives 21 and pen 5.
TEST_F(CanvasView, TheAntsMoveEveryFiftyMilliseconds) {
  now_ = 1000;  // pen 20 % 16 = 4
  view_->UpdateFrameTiming();
  EXPECT_EQ(view_->GetAntsPen(), 4);
  now_ = 1049;
  view_->UpdateFrameTiming();
  EXPECT_EQ(view_->GetAntsPen(), 4);
  now_ = 1050;
  view_->UpdateFrameTiming();
  EXPECT_EQ(view_->GetAntsPen(), 5);
  struct Case {
    int pen;
    uint32_t color;
  };
  // The colour climbs by 0x20 a pen up to pen 8, where 0x100 is held to 0xFF, and falls again in
  // mirror image, so pens 7 and 9 match and the cycle closes without a jump.
  const Case cases[] = {{0, 0x000000}, {7, 0xE00000}, {8, 0xFF0000}, {9, 0xE00000}, {15, 0x200000}};
  for (const Case& c : cases) EXPECT_EQ(dantrel::View::AntsPenColor(c.pen), c.color) << c.pen;
}

TEST_F(CanvasView, TheTimerTicksTheToolOnlyWhileActiveAndNoDialogIsUp) {
  struct Host : dantrel::ViewHost {
    bool modal = false;
    int repaints = 0;
    void Repaint(bool) override { ++repaints; }
    bool IsModalDialogActive() const override { return modal; }
  } host;
  view_->SetHost(&host);
  ASSERT_TRUE(scene_->NewDocument());
  dantreltest::RecordingTool* tool = CurrentTool();
  EXPECT_FALSE(view_->OnTimer());  // inactive
  app_->Activate();
  host.modal = true;
  EXPECT_FALSE(view_->OnTimer());
  host.modal = false;
  // Making the document and activating may repaint too; only the timer's own repaint is to be
  // counted.
  host.repaints = 0;
  now_ += 30;
  EXPECT_TRUE(view_->OnTimer());
  EXPECT_EQ(tool->ticks, 1);
  EXPECT_EQ(host.repaints, 1);
  EXPECT_EQ(view_->FrameTimeMs(), now_);
  // The host lives on this test's stack, so the view must let go of it before the fixture is torn
  // down.
  view_->SetHost(nullptr);
}

// Lines are delta times lines per notch over 120, cut toward zero: 60 * 3 / 120 = 1.5 gives 1, and
// 30 gives 0. A setting of -1 counts as ten lines a notch.
TEST_F(CanvasView, WheelLinesTable) {
  struct Case {
    int delta, perNotch, lines;
  };
  const Case cases[] = {{120, 3, 3}, {-240, 3, -6}, {60, 3, 1}, {30, 3, 0}, {120, -1, 10},
                        {120, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(dantrel::View::WheelLines(c.delta, c.perNotch), c.lines)
        << c.delta << " " << c.perNotch;
  EXPECT_FALSE(view_->OnWheel(30, 3));  // no line: not dispatched
}

TEST_F(CanvasView, TheOutlineCacheFollowsTheSelection) {
  auto mask = UniformPicture(500, 500, 0);
  mask->SetPixel(250, 250, 0x00FFFFFF);
  scene_->SetMask(std::move(mask));
  // A copy, so it keeps the segments of zoom 1 for the comparison after the zoom has changed. One
  // selected pixel has four sides and so four segments.
  const dantrel::OutlineSegments first = view_->OutlineInView();
  ASSERT_EQ(first.size(), 4u);
  const QPoint corner = view_->ImageToView(QPoint(250, 250));
  EXPECT_EQ(first[0].x1, corner.x());
  EXPECT_EQ(first[0].y1, corner.y());
  // A zoom change remaps it.
  view_->SetZoom(8.0f);
  const dantrel::OutlineSegments second = view_->OutlineInView();
  EXPECT_EQ(second[0].x1, view_->ImageToView(QPoint(250, 250)).x());
  // The length has to be compared because pixel (250, 250) starts at the centre of the client and
  // stays at x = 500 at either zoom. Only its width grows, from 1.384 to about 11 pixels.
  EXPECT_NE(second[0].x1 - second[0].x2, first[0].x1 - first[0].x2);
  scene_->ClearMask();
  EXPECT_TRUE(view_->OutlineInView().empty());
}

// The host hears of the capture only when it changes: the second request to turn it on is not
// passed along.
TEST_F(CanvasView, CursorAndCaptureGoToTheHost) {
  struct Host : dantrel::ViewHost {
    std::vector<int> cursors;
    std::vector<bool> captures;
    void ShowCursor(int index) override { cursors.push_back(index); }
    void CaptureMouse(bool on) override { captures.push_back(on); }
  } host;
  view_->SetHost(&host);
  view_->SetViewCursor(16);
  view_->SetCapture(true);
  view_->SetCapture(true);
  view_->SetCapture(false);
  EXPECT_EQ(view_->ViewCursor(), 16);
  EXPECT_EQ(host.cursors, (std::vector<int>{16}));
  EXPECT_EQ(host.captures, (std::vector<bool>{true, false}));
  view_->SetHost(nullptr);
}

}  // namespace
