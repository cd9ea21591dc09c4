// Plan lines, screen outlines and measurement labels: the ribbons written
// into the device's vertex rings (joins, closing, chunking, patterns), the
// clipping of world outlines, the placement and texts of labels in both
// unit systems, and plan lines of every type and width drawn on the
// headless GL device and read back.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/drawsink.h"
#include "geometry/tessellator.h"
#include "render/nulldevice.h"
#include "render/picturefile.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "support/fakeapp.h"
#include "support/glfixture.h"
#include "util/units.h"

namespace {

using Coloured = RenderContext::ColouredVertex;

class PlanLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetDevice(&device_);
    device_.SetViewport(ScreenRect(0, 0, 200, 100));
    device_.Settings().cameraMode = 2;  // widths as given
    context_ = std::make_unique<RenderContext>(Matrix4(), Matrix4());
    device_.ClearCalls();
  }
  void TearDown() override {
    context_.reset();
    SetDevice(previous_);
  }

  // The vertices of every strip drawn, in order.
  template <typename V>
  std::vector<std::vector<V>> Strips(bool screen) {
    std::vector<std::vector<V>> out;
    uint32_t flag = 0;
    int first = 0;
    RawBuffer* ring = screen ? device_.GetScreenRing(0, &flag, &first)
                             : device_.GetLineRing(0, &flag, &first);
    for (const DeviceCall& call : device_.CallsNamed("DrawStrip")) {
      const V* v = reinterpret_cast<const V*>(ring->Data()) + call.ints[0];
      out.emplace_back(v, v + call.ints[1] + 2);
    }
    return out;
  }

  static LineStyle Style(int type, float width, int join) {
    LineStyle style;
    style.type = type;
    style.width = width;
    style.join = join;
    style.colour = 0xFFFF0000u;
    return style;
  }

  FakeApp app_;
  NullDevice device_;
  Device* previous_ = nullptr;
  std::unique_ptr<RenderContext> context_;
};

float PlanDistance(const Coloured& v, const Point3& p) {
  return std::hypot(v.x - p.x, v.z - p.z);
}

TEST_F(PlanLinesTest, StyledLinesSkipWhatIsTooShortOrSwitchedOff) {
  context_->DrawPolyline(Style(1, 1, 0), {{0, 0, 0}, {0.05f, 0, 0}}, false, false);
  context_->DrawPolyline(Style(0, 1, 0), {{0, 0, 0}, {10, 0, 0}}, false, false);
  context_->DrawPolyline(Style(1, 1, 0), {{0, 0, 0}}, false, false);
  EXPECT_TRUE(device_.CallsNamed("DrawStrip").empty());

  context_->DrawPolyline(Style(1, 1, 0), {{0, 0, 0}, {0.05f, 0, 0}, {10, 0, 0}}, false, false);
  const auto strips = Strips<Coloured>(false);
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].size(), 4u);  // the near point is filtered out
}

TEST_F(PlanLinesTest, RenderKindFollowsHeightAndAlpha) {
  struct Case {
    bool fixedHeight;
    float height;
    uint32_t colour;
    int kind;
    float y;
  };
  const std::vector<Case> cases = {
      {true, RenderContext::kNoHeight, 0xFFFF0000u, 68, 0.0f},
      {true, RenderContext::kNoHeight, 0x80FF0000u, 69, 0.0f},
      {true, 5.0f, 0xFFFF0000u, 70, 5.0f},
      {false, RenderContext::kNoHeight, 0x80FF0000u, 71, 3.0f},  // own y 1, lifted by 2
  };
  for (const Case& c : cases) {
    device_.ClearCalls();
    LineStyle style = Style(1, 1, 0);
    style.colour = c.colour;
    context_->DrawPolyline(style, {{0, 1, 0}, {10, 1, 0}}, false, c.fixedHeight, c.height);
    const std::vector<DeviceCall> kinds = device_.CallsNamed("SetRenderKind");
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds[0].ints[0], c.kind);
    const auto strips = Strips<Coloured>(false);
    ASSERT_EQ(strips.size(), 1u);
    for (const Coloured& v : strips[0]) EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(device_.CallsNamed("BeginPass").size(), 1u);
    EXPECT_EQ(device_.CallsNamed("EndPass").size(), 1u);
  }
}

TEST_F(PlanLinesTest, RibbonPairsSpanTheWidthWithThePatternAlongTheLine) {
  // A dashed line 4 wide: pattern scale 0.1 per width.
  context_->DrawPolyline(Style(3, 4, 0), {{0, 0, 0}, {10, 0, 0}}, false, true, 0.0f);
  const auto strips = Strips<Coloured>(false);
  ASSERT_EQ(strips.size(), 1u);
  const auto& v = strips[0];
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_FLOAT_EQ(v[0].z, -2.0f);  // point - n x half width, n = (0, 0, 1)
  EXPECT_FLOAT_EQ(v[1].z, 2.0f);
  EXPECT_FLOAT_EQ(v[0].v, 0.5f);
  EXPECT_FLOAT_EQ(v[2].v, 0.5f + 10.0f * 0.1f / 4.0f);
  EXPECT_EQ(v[0].colour, 0xFFFF0000u);

  device_.ClearCalls();
  device_.SetGreyFlag(true);
  context_->DrawPolyline(Style(1, 1, 0), {{0, 0, 0}, {10, 0, 0}}, false, false);
  EXPECT_EQ(Strips<Coloured>(false)[0][0].colour, 0xFF7F7F7Fu);
  device_.SetGreyFlag(false);
}

TEST_F(PlanLinesTest, RoundJoinsTurnTheOuterVertexInSteps) {
  // A right-angle left turn of a line 1 wide: step 30 degrees, k = 3.
  const Point3 corner(10, 0, 0);
  context_->DrawPolyline(Style(1, 1, 0), {{0, 0, 0}, corner, {10, 0, 10}}, false, true, 0.0f);
  const auto strips = Strips<Coloured>(false);
  ASSERT_EQ(strips.size(), 1u);
  const auto& v = strips[0];
  // Start pair, corner pair, k + 1 join pairs (the last on the outgoing
  // side), end pair.
  ASSERT_EQ(v.size(), 2u + 2u + 8u + 2u);
  const float degrees[4] = {0, 30, 60, 90};
  for (int j = 0; j < 4; ++j) {
    const Coloured& outer = v[4 + 2 * j];
    const Coloured& inner = v[5 + 2 * j];
    EXPECT_NEAR(PlanDistance(outer, corner), 0.5f, 1e-4f);
    // The outer side starts at -z (away from the turn) and turns to +x.
    const float angle = std::atan2(outer.x - corner.x, -(outer.z - corner.z)) * 180.0f /
                        std::numbers::pi_v<float>;
    EXPECT_NEAR(angle, degrees[j], 1e-3f) << "pair " << j;
    EXPECT_NEAR(inner.x, 9.5f, 1e-4f);  // inner offset point on the outgoing segment
    EXPECT_NEAR(inner.z, 0.0f, 1e-4f);
  }
}

TEST_F(PlanLinesTest, MitreJoinsGetAMitrePointOrTwoExtensions) {
  struct Case {
    float turnDegrees;
    size_t joinPairs;
  };
  const std::vector<Case> cases = {{5, 0}, {120, 1}, {170, 2}};
  const float width = 2.0f;
  for (const Case& c : cases) {
    device_.ClearCalls();
    const float a = c.turnDegrees * std::numbers::pi_v<float> / 180.0f;
    const Point3 corner(10, 0, 0);
    const Point3 end = corner + Point3(std::cos(a), 0, std::sin(a)) * 10.0f;
    context_->DrawPolyline(Style(1, width, 1), {{0, 0, 0}, corner, end}, false, true, 0.0f);
    const auto strips = Strips<Coloured>(false);
    ASSERT_EQ(strips.size(), 1u);
    const auto& v = strips[0];
    ASSERT_EQ(v.size(), 6u + 2u * c.joinPairs) << c.turnDegrees;
    if (c.joinPairs == 1) {
      // The mitre point: tan(theta / 2) x half width beyond the outer corner.
      const Coloured& outer = v[4];
      EXPECT_NEAR(outer.x, 10.0f + std::tan(a * 0.5f) * 1.0f, 1e-3f);
      EXPECT_NEAR(outer.z, -1.0f, 1e-4f);
    } else if (c.joinPairs == 2) {
      // 4 x width along the incoming direction, and back along the outgoing.
      EXPECT_NEAR(v[4].x, 10.0f + 4.0f * width, 1e-3f);
      const Point3 out(std::cos(a), 0, std::sin(a));
      const Point3 n(-out.z, 0, out.x);
      const Point3 expected = corner - n * 1.0f - out * (4.0f * width);
      EXPECT_NEAR(v[6].x, expected.x, 1e-3f);
      EXPECT_NEAR(v[6].z, expected.z, 1e-3f);
    }
  }
}

TEST_F(PlanLinesTest, ClosedSquareStartsAndEndsAtTheClosingCorner) {
  const std::vector<Point3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  context_->DrawPolyline(Style(1, 1, 1), square, true, true, 0.0f);
  const auto strips = Strips<Coloured>(false);
  ASSERT_EQ(strips.size(), 1u);
  const auto& v = strips[0];
  // First pair at the last point across the closing segment; the strip
  // ends with exactly that pair (no gap, no second lap).
  EXPECT_FLOAT_EQ(v[0].x, square[3].x - 0.5f);
  EXPECT_FLOAT_EQ(v[0].z, square[3].z);
  EXPECT_EQ(v[v.size() - 2].x, v[0].x);
  EXPECT_EQ(v[v.size() - 2].z, v[0].z);
  EXPECT_EQ(v[v.size() - 1].x, v[1].x);
  EXPECT_EQ(v[v.size() - 1].z, v[1].z);
  // Six station pairs (start, four corners, end) and a mitre pair at each
  // corner.
  EXPECT_EQ(v.size(), 2u * (6u + 4u));
}

TEST_F(PlanLinesTest, LongLinesContinueAcrossRingChunksWithoutAGap) {
  std::vector<Point3> zigzag;
  for (int i = 0; i < 400; ++i) zigzag.emplace_back(static_cast<float>(i), 0, 0);
  context_->DrawPolyline(Style(1, 1, 0), zigzag, false, true, 0.0f);
  const auto strips = Strips<Coloured>(false);
  ASSERT_GE(strips.size(), 2u);
  size_t total = 0;
  for (size_t s = 0; s < strips.size(); ++s) {
    EXPECT_LE(strips[s].size(), 500u);
    if (s > 0) {
      const auto& before = strips[s - 1];
      EXPECT_EQ(strips[s][0].x, before[before.size() - 2].x);
      EXPECT_EQ(strips[s][1].z, before.back().z);
    }
    total += strips[s].size();
  }
  EXPECT_EQ(total, 2u * 400u + 2u * (strips.size() - 1));
}

TEST_F(PlanLinesTest, ScreenOutlinesHaveConstantPixelWidthsAndCarryThePattern) {
  struct Case {
    bool lowEnd, lit;
    float width;
    const char* texture;
  };
  const std::vector<Case> cases = {{false, false, 3, "selline.bmp"},
                                   {false, true, 1, "litline.bmp"},
                                   {true, false, 2, "selline_sw.bmp"},
                                   {true, true, 1, "litline_sw.bmp"}};
  for (const Case& c : cases) {
    device_.ClearCalls();
    device_.SetLowEnd(c.lowEnd);
    float pattern = 0.0f;
    context_->DrawScreenOutline({{10, 10}, {60, 10}}, false, c.lit, pattern, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(pattern, 50.0f);
    const auto strips = Strips<ScreenVertex>(true);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FLOAT_EQ(std::fabs(strips[0][1].y - strips[0][0].y), c.width);
    EXPECT_FLOAT_EQ(strips[0][3].v, 5.0f);  // one repeat per 10 pixels
    EXPECT_EQ(device_.CallsNamed("SetRenderKind")[0].ints[0], 67);
    EXPECT_TRUE(device_.CallsNamed("SetTexture0")[0].text.contains(QLatin1String(c.texture)));

    // The next outline drawn with the same variable continues the pattern.
    device_.ClearCalls();
    context_->DrawScreenOutline({{10, 20}, {30, 20}}, false, c.lit, pattern, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(Strips<ScreenVertex>(true)[0][0].v, 5.0f);
    EXPECT_FLOAT_EQ(pattern, 70.0f);
  }
  device_.SetLowEnd(false);
}

TEST_F(PlanLinesTest, RectangleOutlinesGrowByTwoPixels) {
  context_->DrawRectOutline(ScreenRect(10, 10, 10, 40), false);
  EXPECT_TRUE(device_.CallsNamed("DrawStrip").empty());
  context_->DrawRectOutline(ScreenRect(10, 20, 50, 40), false);
  const auto strips = Strips<ScreenVertex>(true);
  ASSERT_EQ(strips.size(), 1u);
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (const ScreenVertex& v : strips[0]) {
    // The centre line of the ribbon: midway between the pair.
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
  // Outline (8, 18) - (51, 41), 3 pixels wide (1.5 each side).
  EXPECT_NEAR(left, 8.0f - 1.5f, 1e-4f);
  EXPECT_NEAR(top, 18.0f - 1.5f, 1e-4f);
  EXPECT_NEAR(right, 51.0f + 1.5f, 1e-4f);
  EXPECT_NEAR(bottom, 41.0f + 1.5f, 1e-4f);
}

TEST_F(PlanLinesTest, WorldOutlinesAreClippedToTheView) {
  // Identity camera: clip space is world space (x, y in -1..1, z in 0..1).
  struct Case {
    std::vector<Point3> points;
    bool closed;
    size_t runs;
  };
  const std::vector<Case> cases = {
      {{{-2, 0, 0.5f}, {-3, 0.5f, 0.5f}, {-2, 0.9f, 0.5f}}, true, 0},    // all left
      {{{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f}}, true, 1},  // all inside
      // One point behind the camera: the visible runs either side of it.
      {{{-0.5f, 0, 0.5f}, {0, 0, 0.5f}, {0.2f, 0, -1}, {0.5f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.5f}},
       false,
       2},
      // Closed: the closing segment comes back into view as a run of its own.
      {{{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, -1}}, true, 2},
  };
  for (const Case& c : cases) {
    device_.ClearCalls();
    context_->DrawPlanCurve(c.points.data(), static_cast<int>(c.points.size()), c.closed, false,
                            0xFFFFFFFFu);
    EXPECT_EQ(device_.CallsNamed("DrawStrip").size(), c.runs) << c.points.size() << " points";
  }
}

// ---- Labels.

struct Label {
  QString text;
  Point2 origin;
  uint32_t colour;
  float angle;
};

class LabelTest : public PlanLinesTest {
 protected:
  void SetUp() override {
    PlanLinesTest::SetUp();
    // One world unit per pixel: an orthographic view 200 x 100 wide.
    Matrix4 projection;
    OrthoMatrixLH(projection, 200.0f, 100.0f, 0.0f, 10.0f);
    context_ = std::make_unique<RenderContext>(Matrix4(), projection);
    context_->labelObserver = [this](const QString& text, const Point2& origin, uint32_t colour,
                                      float angle) {
      labels_.push_back({text, origin, colour, angle});
    };
  }
  std::vector<Label> labels_;
};

TEST_F(LabelTest, SegmentLabelsAlwaysReadLeftToRight) {
  const std::vector<std::pair<Point2, Point2>> segments = {
      {{150, 50}, {50, 50}}, {{50, 50}, {150, 50}}, {{0, 100}, {100, 0}},
      {{100, 0}, {0, 100}},  {{50, 10}, {50, 90}},  {{10, 10}, {90, 90}}};
  for (const auto& [a, b] : segments) {
    labels_.clear();
    context_->DrawSegmentLabel(QStringLiteral("1 m"), a, b, 0xFF00FF00u, 10.0f);
    ASSERT_EQ(labels_.size(), 1u);
    const Point2 u(std::cos(labels_[0].angle), std::sin(labels_[0].angle));
    Point2 d = b - a;
    d.Normalize();
    EXPECT_NEAR(std::fabs(u.x * d.x + u.y * d.y), 1.0f, 1e-4f);  // along the segment
    EXPECT_GE(u.x, -1e-4f) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
  }
}

TEST_F(LabelTest, OffsetSignPicksTheSideAndWhiteLabelsGetAShadow) {
  const float height = GetDrawSettings().DimensionFontSize();
  context_->DrawSegmentLabel(QStringLiteral("x"), {150, 50}, {50, 50}, 0xFF00FF00u, 10.0f);
  context_->DrawSegmentLabel(QStringLiteral("x"), {150, 50}, {50, 50}, 0xFF00FF00u, -10.0f);
  ASSERT_EQ(labels_.size(), 2u);
  // Its near edge half the offset from the line: above, then below.
  EXPECT_NEAR(labels_[0].origin.y, 50.0f - height - 5.0f, 1e-4f);
  EXPECT_NEAR(labels_[1].origin.y, 55.0f, 1e-4f);

  labels_.clear();
  context_->DrawSegmentLabel(QStringLiteral("x"), {150, 50}, {50, 50}, 0xFFFFFFFFu, 10.0f);
  ASSERT_EQ(labels_.size(), 2u);
  EXPECT_EQ(labels_[0].colour, 0xFF000000u);
  EXPECT_EQ(labels_[1].colour, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(labels_[1].origin.x, labels_[0].origin.x - 1.0f);
  EXPECT_FLOAT_EQ(labels_[1].origin.y, labels_[0].origin.y - 1.0f);
}

TEST_F(LabelTest, OnlySegmentsLongerThanFiftyPixelsGetLengthLabels) {
  struct Case {
    float length;
    bool author;
    size_t labels;
  };
  const std::vector<Case> cases = {
      {49, false, 0}, {50, false, 0}, {51, false, 1}, {40, true, 1}, {35, true, 0}};
  for (const Case& c : cases) {
    labels_.clear();
    context_->labelAuthorMode = c.author;
    context_->LabelPolylineSegments({{-20, 0, 1}, {-20 + c.length, 0, 1}}, Matrix4(), false, false,
                                    0xFF00FF00u, 0.0f);
    EXPECT_EQ(labels_.size(), c.labels) << c.length;
  }
  context_->labelAuthorMode = false;
}

TEST_F(LabelTest, LengthLabelsUseTheUnitSystem) {
  struct Case {
    bool metric;
    const char* text;
  };
  // 60 inches of segment, moved 30 along x by the matrix.
  Matrix4 move;
  move.AddTranslation(Point3(30, 0, 0));
  for (const Case& c : {Case{false, "5'"}, Case{true, "1.52 m"}}) {
    ScopedMetric metric(app_, c.metric);
    labels_.clear();
    context_->LabelPolylineSegments({{-60, 0, 1}, {0, 0, 1}}, move, false, true, 0xFF00FF00u,
                                    0.0f);
    ASSERT_EQ(labels_.size(), 1u);
    EXPECT_EQ(labels_[0].text, QString::fromUtf8(c.text));
    EXPECT_EQ(labels_[0].text, FormatValue(ValueKind::Length, 60.0f, 2));
    // On the moved segment (x -30 ... 30 -> pixels 70 ... 130), centred on
    // its middle, with no offset its near edge on the line.
    EXPECT_LE(labels_[0].origin.x, 100.0f);
    EXPECT_GE(labels_[0].origin.x, 70.0f);
    EXPECT_NEAR(labels_[0].origin.y, 50.0f, 1e-3f);
  }
}

TEST_F(LabelTest, SegmentsWithSecondTextsAreLabelledOnBothSides) {
  const std::vector<QString> seconds = {QStringLiteral("N 45 E"), QString()};
  context_->LabelSegments({{0, 0, 1}, {0, 30, 1}}, {{1, 0, 0}, {1, 0, 0}}, {80, 80}, 0xFF00FF00u,
                          0.0f, &seconds);
  ASSERT_EQ(labels_.size(), 3u);
  EXPECT_EQ(labels_[1].text, QStringLiteral("N 45 E"));
  // Default colour for colour 0.
  labels_.clear();
  context_->LabelSegments({{0, 0, 1}}, {{1, 0, 0}}, {80}, 0, 0.0f, nullptr);
  ASSERT_FALSE(labels_.empty());
  EXPECT_EQ(labels_.back().colour, GetDrawSettings().AutoDimColor());
}

TEST_F(LabelTest, PointLabelsAreGreyedAndCentred) {
  context_->DrawPointLabel(Point3(0, 0, 1), QStringLiteral("A"), 0x80FF0000u);
  device_.SetGreyFlag(true);
  context_->DrawPointLabel(Point3(0, 0, 1), QStringLiteral("A"), 0x80FF0000u);
  device_.SetGreyFlag(false);
  ASSERT_EQ(labels_.size(), 2u);
  EXPECT_EQ(labels_[0].colour, 0x80FF0000u);
  EXPECT_EQ(labels_[1].colour, 0x807F7F7Fu);
  EXPECT_NEAR(labels_[0].origin.y, 50.0f, 1e-3f);
}

TEST_F(LabelTest, RadiusGizmoLabelsTheRadius) {
  ScopedMetric metric(app_, true);
  context_->DrawRadiusGizmo(Point3(0, 0, 1), 40.0f);
  ASSERT_FALSE(labels_.empty());
  EXPECT_EQ(labels_.back().text,
            QStringLiteral("R ") + FormatValue(ValueKind::Length, 40.0f, 2));
  EXPECT_EQ(device_.CallsNamed("DrawLineStrip").size(), 1u);
  EXPECT_GE(device_.CallsNamed("DrawFan28").size(), 2u);  // centre and end markers, text
  EXPECT_GE(device_.CallsNamed("DrawStrip").size(), 1u);  // the circle
}

// ---- Plan lines read back from the GL device.

QByteArray Tga(const QImage& image) { return WriteTga(image, true); }

// A pattern picture 32 wide whose rows are opaque white or transparent.
QImage Pattern(int rows, const std::vector<int>& runs) {
  QImage image(32, rows, QImage::Format_ARGB32);
  int row = 0;
  bool on = true;
  for (int run : runs) {
    for (int r = 0; r < run && row < rows; ++r, ++row) {
      for (int x = 0; x < 32; ++x) image.setPixel(x, row, on ? 0xFFFFFFFFu : 0x00000000u);
    }
    on = !on;
  }
  return image;
}

void WritePatterns() {
  const struct {
    const char* name;
    int rows;
    std::vector<int> runs;
  } files[] = {{"linetype_solid.tga", 32, {32}},
               {"linetype_dot.tga", 32, {16, 16}},
               {"linetype_dash.tga", 32, {22, 10}},
               {"linetype_dotdash.tga", 64, {34, 11, 8, 11}},
               {"linetype_dotdotdash.tga", 64, {28, 8, 6, 8, 6, 8}}};
  for (const auto& f : files) {
    GlDeviceFixture::WriteProgramFile(QStringLiteral("data/ui/") + QLatin1String(f.name),
                                      Tga(Pattern(f.rows, f.runs)));
  }
  QImage white(8, 8, QImage::Format_RGB32);
  white.fill(0xFFFFFFFFu);
  for (const char* name : {"selline.bmp", "litline.bmp"}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    white.save(&buffer, "BMP");
    GlDeviceFixture::WriteProgramFile(QStringLiteral("data/ui/") + QLatin1String(name), bytes);
  }
}

class GlPlanLinesTest : public GlDeviceFixture {
 protected:
  // Services of the suite's own, so that the pictures are read from this
  // suite's program folder and not taken from the tests before it.
  static void SetUpTestSuite() {
    services_ = new DefaultRenderServices;
    previousServices_ = SetRenderServices(services_);
    MakeDevice(&WritePatterns, 64, 64);
  }
  static void TearDownTestSuite() {
    DropDevice();
    SetRenderServices(previousServices_);
    delete services_;
    services_ = nullptr;
  }
  static inline DefaultRenderServices* services_ = nullptr;
  static inline RenderServices* previousServices_ = nullptr;

  // A plan camera looking down at the origin, `half` world units from the
  // centre to the top of the 64 x 64 picture.
  static std::unique_ptr<RenderContext> PlanContext(float half) {
    Matrix4 view, projection;
    MakeLookAtMatrix(view, Point3(0, 100, 0), Point3(0, 0, 0), Point3(0, 0, 1));
    MakeOrthoMatrix(projection, half, 1.0f, 1.0f, 1000.0f);
    return std::make_unique<RenderContext>(view, projection);
  }

  static bool IsRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
  }
};

TEST_F(GlPlanLinesTest, PlanLinesOfEveryTypeAndWidth) {
  HwDevice& device = Device();
  device.SetViewport(ScreenRect(0, 0, 64, 64));
  device.Settings().cameraMode = 0;
  for (int type = 1; type <= 5; ++type) {
    for (float width : {1.0f, 2.0f, 4.0f, 8.0f}) {
      ASSERT_TRUE(device.BeginFrame(0xFF000000u));
      {
        auto context = PlanContext(32.0f);  // one unit per pixel
        LineStyle style;
        style.type = type;
        style.width = width;
        style.colour = 0xFFFF0000u;
        context->DrawPolyline(style, {{-28, 0, 0.5f}, {28, 0, 0.5f}}, false, true,
                              RenderContext::kNoHeight);
      }
      device.EndFrame(nullptr);
      const QImage picture = device.ReadBackBuffer();
      // Across the line: about `width` rows at some column that is drawn.
      int bestRows = 0;
      int drawnColumns = 0;
      for (int x = 8; x < 56; ++x) {
        int rows = 0;
        for (int y = 0; y < 64; ++y) rows += IsRed(picture.pixel(x, y)) ? 1 : 0;
        bestRows = std::max(bestRows, rows);
        drawnColumns += rows > 0 ? 1 : 0;
      }
      EXPECT_NEAR(bestRows, width, 1.0) << "type " << type << " width " << width;
      if (type == 1) {
        EXPECT_EQ(drawnColumns, 48) << "a solid line has no gaps, width " << width;
      } else {
        EXPECT_GT(drawnColumns, 4) << "type " << type << " width " << width;
        EXPECT_LT(drawnColumns, 48) << "type " << type << " width " << width << " has gaps";
      }
      // Nothing beyond the ends.
      EXPECT_FALSE(IsRed(picture.pixel(2, 31)));
      EXPECT_FALSE(IsRed(picture.pixel(61, 31)));
    }
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

TEST_F(GlPlanLinesTest, OutlinesKeepTheirPixelWidthAtEveryZoom) {
  HwDevice& device = Device();
  device.SetViewport(ScreenRect(0, 0, 64, 64));
  int firstRows = -1;
  for (float half : {8.0f, 32.0f, 128.0f}) {
    ASSERT_TRUE(device.BeginFrame(0xFF000000u));
    {
      auto context = PlanContext(half);
      const float r = half * 0.5f;
      const Point3 square[4] = {{-r, 0, -r}, {r, 0, -r}, {r, 0, r}, {-r, 0, r}};
      context->DrawPlanCurve(square, 4, true, false, 0xFFFF0000u);
    }
    device.EndFrame(nullptr);
    const QImage picture = device.ReadBackBuffer();
    int rows = 0;
    for (int y = 0; y < 64; ++y) rows += IsRed(picture.pixel(32, y)) ? 1 : 0;
    // Two horizontal sides crossing the middle column, 3 pixels each.
    EXPECT_NEAR(rows, 6, 1) << "zoom " << half;
    if (firstRows < 0) firstRows = rows;
    EXPECT_EQ(rows, firstRows) << "zoom " << half;
  }
  EXPECT_EQ(NewGlErrors(), 0u);
}

}  // namespace
