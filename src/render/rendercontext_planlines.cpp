// Plan lines, screen outlines and measurement labels of the render context.
//
// Styled lines on the ground and the constant-width screen outlines are
// ribbons: triangle strips with a pair of vertices per station of the line
// (one on each side), closed at corners by join vertices. Both write straight
// into the device's vertex rings in chunks of at most kRibbonChunk vertices;
// a chunk that fills up is drawn and the next one starts with a copy of the
// last pair, so the strip has no gap.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/angles.h"
#include "geometry/clip.h"
#include "geometry/clipflags.h"
#include "geometry/drawsink.h"
#include "geometry/polyline.h"
#include "geometry/tessellator.h"
#include "render/rendercontext.h"
#include "render/renderservices.h"
#include "render/texture.h"
#include "util/dxerror.h"
#include "util/units.h"

#include "render/textmanager.h"

namespace {

constexpr int kRibbonChunk = 500;
constexpr int kLineRingReserve = 30;
constexpr int kScreenRingReserve = 12;
constexpr float kMinPointDistance2 = 0.01f;
constexpr float kJoinThreshold = 0.17453292f;  // 10 degrees
constexpr float kMaxTurn = 3.2986722f;
constexpr float kMitreLimit = 2.8928833f;      // 165.75 degrees
constexpr uint32_t kGreyLine = 0xFF7F7F7Fu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr int kKindLines = 64;
constexpr int kKindScreenQuad = 62;
constexpr int kKindSelLine = 67;
constexpr int kLabelStyle = 2;
constexpr int kLengthDecimals = 2;
constexpr float kPictureTextInches = 0.125f;
// Screen vertices carry z = 1 and rhw = 1.
constexpr float kScreenDepth = 1.0f;

// The line-type tables, indexed by the style's type.
constexpr const char* kLineTypeTextures[6] = {
    "data\\ui\\linetype_solid.tga",   "data\\ui\\linetype_solid.tga",
    "data\\ui\\linetype_dot.tga",     "data\\ui\\linetype_dash.tga",
    "data\\ui\\linetype_dotdash.tga", "data\\ui\\linetype_dotdotdash.tga"};
constexpr float kPatternScale[6] = {1.0f, 1.0f, 0.5f, 0.1f, 0.1f, 0.1f};

Texture* ServiceTexture(const char* name, bool alpha, bool mipmapped = true) {
  RenderServices* services = GetRenderServices();
  return services ? services->GetTexture(QString::fromLatin1(name), alpha, mipmapped) : nullptr;
}

void SetColourMaterial(Device& device, uint32_t c) {
  device.SetDiffuseColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                         (c & 0xFF) / 255.0f, ((c >> 24) & 0xFF) / 255.0f);
}

float Distance2(const Point2& a, const Point2& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Keeps a point only when it lies at least 0.1 from the last kept one; a
// closed line compares its first point with its last.
std::vector<int> FilterPoints(const std::vector<Point2>& points, bool closed) {
  std::vector<int> kept;
  if (points.empty()) return kept;
  kept.reserve(points.size());
  Point2 last = points.back();
  size_t i = 0;
  if (!closed) {
    kept.push_back(0);
    last = points[0];
    i = 1;
  }
  for (; i < points.size(); ++i) {
    if (Distance2(points[i], last) >= kMinPointDistance2) {
      kept.push_back(static_cast<int>(i));
      last = points[i];
    }
  }
  return kept;
}

Point2 Normalised(Point2 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length > 0.00001f) {
    v.x /= length;
    v.y /= length;
  }
  return v;
}

Point2 Perp(const Point2& d) { return Point2(-d.y, d.x); }

Point2 Rotated(const Point2& v, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return Point2(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The join of a ribbon: round (with its step angle) or mitre.
struct RibbonShape {
  float half = 0.5f;        // half width
  float extension = 4.0f;   // the overshoot of very sharp mitres
  bool round = false;
  float roundStep = 0.5235988f;
};

// Walks the stations of a ribbon over 2-D points (plan x, z or screen x, y)
// and hands each pair to put(first side, second side, distance along the
// line, index of the point it belongs to). The first side lies at
// point - n x half, the second at point + n x half, with n the
// perpendicular (-dy, dx) of the segment direction.
template <typename Put>
void BuildRibbon(const std::vector<Point2>& points, const std::vector<int>& kept, bool closed,
                 const RibbonShape& shape, Put&& put) {
  // The station sequence: a closed line starts and ends at its last point
  // so that the ribbon begins at the closing corner.
  std::vector<int> seq;
  seq.reserve(kept.size() + 1);
  if (closed) seq.push_back(kept.back());
  seq.insert(seq.end(), kept.begin(), kept.end());
  const int n = static_cast<int>(seq.size());
  if (n < 2) return;
  const float h = shape.half;
  auto dir = [&](int i) { return Normalised(points[seq[i + 1]] - points[seq[i]]); };

  const Point2 firstDir = dir(0);
  const Point2 firstN = Perp(firstDir);
  const Point2 p0 = points[seq[0]];
  put(p0 - firstN * h, p0 + firstN * h, 0.0f, seq[0]);

  float distance = 0.0f;
  for (int i = 1; i < n; ++i) {
    const Point2 p = points[seq[i]];
    const Point2 dIn = dir(i - 1);
    const Point2 nIn = Perp(dIn);
    distance += std::sqrt(Distance2(p, points[seq[i - 1]]));
    put(p - nIn * h, p + nIn * h, distance, seq[i]);

    const bool last = i == n - 1;
    if (last && !closed) break;
    const Point2 dOut = last ? firstDir : dir(i);
    const Point2 nOut = Perp(dOut);
    const float theta =
        std::min(std::acos(std::clamp(dIn.x * dOut.x + dIn.y * dOut.y, -1.0f, 1.0f)), kMaxTurn);
    if (theta > kJoinThreshold) {
      const float cross = dIn.x * dOut.y - dIn.y * dOut.x;
      // Turning towards +n puts the outer side on -n.
      const float side = cross > 0.0f ? -1.0f : 1.0f;
      const float turn = cross > 0.0f ? 1.0f : -1.0f;
      const Point2 inner = p - nOut * (side * h);
      auto pair = [&](const Point2& outer) {
        if (side < 0.0f) {
          put(outer, inner, distance, seq[i]);
        } else {
          put(inner, outer, distance, seq[i]);
        }
      };
      const Point2 outerIn = nIn * (side * h);
      if (shape.round) {
        const int k = std::clamp(static_cast<int>(theta / shape.roundStep), 2, 10);
        // k pairs turned by 0, theta / k ... (k - 1) theta / k, then the
        // outgoing side itself so that the arc reaches the next segment.
        for (int j = 0; j <= k; ++j) pair(p + Rotated(outerIn, turn * theta * j / k));
      } else if (theta <= kMitreLimit) {
        pair(p + outerIn + dIn * (std::tan(theta * 0.5f) * h));
      } else {
        const Point2 outerOut = nOut * (side * h);
        pair(p + outerIn + dIn * shape.extension);
        pair(p + outerOut - dOut * shape.extension);
      }
    }
    if (last) {
      // A closed line ends with its first station's pair.
      put(p0 - firstN * h, p0 + firstN * h, distance, seq[0]);
    }
  }
}

// Writes a strip into one of the device's vertex rings in chunks.
template <typename V>
class RingStrip {
 public:
  RingStrip(Device& device, bool screen, int reserve)
      : device_(device), screen_(screen), reserve_(reserve) {}

  // Takes a new ring range; false when the device gives none.
  void Start() {
    uint32_t flag = 0;
    ring_ = screen_ ? device_.GetScreenRing(kRibbonChunk, &flag, &first_)
                    : device_.GetLineRing(kRibbonChunk, &flag, &first_);
    if (ring_ == nullptr || ring_->ByteSize() < (first_ + kRibbonChunk) * sizeof(V)) {
      ReportDirectXError(kErrInvalidCall);
    }
    if (screen_) {
      device_.SetStream28(ring_);
    } else {
      device_.SetStream24(ring_);
    }
    data_ = reinterpret_cast<V*>(ring_->EditData()) + first_;
    count_ = 0;
  }

  void Pair(const V& a, const V& b) {
    data_[count_++] = a;
    data_[count_++] = b;
    if (kRibbonChunk - count_ < reserve_) {
      const V lastA = data_[count_ - 2], lastB = data_[count_ - 1];
      Flush();
      Start();
      data_[count_++] = lastA;
      data_[count_++] = lastB;
    }
  }

  // Advances the ring and draws what was written.
  void Flush() {
    if (screen_) {
      device_.AdvanceScreenRing(count_);
    } else {
      device_.AdvanceLineRing(count_);
    }
    if (count_ >= 3) device_.DrawStrip(first_, count_ - 2);
    count_ = 0;
  }

 private:
  Device& device_;
  bool screen_;
  int reserve_;
  RawBuffer* ring_ = nullptr;
  V* data_ = nullptr;
  int first_ = 0;
  int count_ = 0;
};

// ---- Label text.

float LabelWidth(const QString& text, int face, float size, int style) {
  TextMgr* manager = GetTextMgr();
  return manager ? manager->TextWidth(text, face, size, style) : 0.0f;
}

void LabelText(RenderContext& context, float x, float y, const QString& text, int face,
               float size, int style, uint32_t colour, float angle) {
  if (context.labelObserver) context.labelObserver(text, Point2(x, y), colour, angle);
  context.DrawText3D(x, y, text, face, size, style, 0, colour, angle);
}

// The label height: the dimension font's, or the picture text height while
// the device renders pictures.
float LabelHeight(const Device* device) {
  if (device && device->GetPictureOutput()) {
    return static_cast<float>(device->GetTextResolution()) * kPictureTextInches;
  }
  return GetDrawSettings().DimensionFontSize();
}

}  // namespace

// ---- Styled lines on the ground.

void RenderContext::DrawPolyline(const LineStyle& style, const std::vector<Point3>& points,
                                 bool closed, bool fixedHeight, float height, int renderKind) {
  Device* device = GetDevice();
  if (!device || style.type <= 0 || style.type > 5) return;
  const float width = LineWidth(style);
  if (!(width > 0.0f)) return;

  std::vector<Point2> plan(points.size());
  for (size_t i = 0; i < points.size(); ++i) plan[i] = Point2(points[i].x, points[i].z);
  const std::vector<int> kept = FilterPoints(plan, closed);
  if (kept.size() < 2) return;

  const uint32_t colour = device->GetGreyFlag() ? kGreyLine : style.colour;
  const bool translucent = (colour >> 24) < 255;
  if (renderKind == -1) {
    if (fixedHeight && height == kNoHeight) {
      renderKind = translucent ? 69 : 68;
    } else {
      renderKind = translucent ? 71 : 70;
    }
  }
  if (height == kNoHeight) height = 0.0f;

  RibbonShape shape;
  shape.half = width * 0.5f;
  shape.extension = 4.0f * width;
  shape.round = style.join == 0;
  shape.roundStep = width > 4.0f   ? 0.17453292f
                    : width > 2.0f ? 0.34906584f
                    : width > 1.0f ? 0.43633232f
                                   : 0.5235988f;
  const float vScale = kPatternScale[style.type] / width;

  RingStrip<ColouredVertex> strip(*device, false, kLineRingReserve);
  device->SetRenderKind(renderKind);
  SetColourMaterial(*device, colour);
  // Without mipmaps: the dash pattern stays crisp however thin the line.
  device->SetTexture0(ServiceTexture(kLineTypeTextures[style.type], true, false));
  device->BeginPass(0);
  strip.Start();
  BuildRibbon(plan, kept, closed, shape,
              [&](const Point2& a, const Point2& b, float distance, int index) {
                const float y = fixedHeight ? height : points[index].y + 2.0f;
                const float v = 0.5f + distance * vScale;
                strip.Pair(ColouredVertex{a.x, y, a.y, colour, 0.0f, v},
                           ColouredVertex{b.x, y, b.y, colour, 1.0f, v});
              });
  strip.Flush();
  device->EndPass();
}

// ---- Screen outlines.

void RenderContext::DrawScreenOutline(const std::vector<Point2>& points, bool closed, bool lit,
                                      float& patternPosition, uint32_t colour) {
  Device* device = GetDevice();
  if (!device) return;
  const bool software = device->IsLowEnd();
  const char* name = nullptr;
  float width = 0.0f;
  if (!software) {
    name = lit ? "data\\ui\\litline.bmp" : "data\\ui\\selline.bmp";
    width = lit ? 1.0f : 3.0f;
  } else {
    name = lit ? "data\\ui\\litline_sw.bmp" : "data\\ui\\selline_sw.bmp";
    width = lit ? 1.0f : 2.0f;
  }
  DrawScreenRibbon(points, width, ServiceTexture(name, false), closed, colour, patternPosition);
}

void RenderContext::DrawScreenRibbon(const std::vector<Point2>& points, float pixelWidth,
                                     Texture* texture, bool closed, uint32_t colour,
                                     float& patternPosition) {
  Device* device = GetDevice();
  if (!device) return;
  const std::vector<int> kept = FilterPoints(points, closed);
  if (kept.size() < 2) return;

  RibbonShape shape;
  shape.half = pixelWidth * 0.5f;
  shape.extension = 4.0f * pixelWidth;
  shape.round = false;

  RingStrip<ScreenVertex> strip(*device, true, kScreenRingReserve);
  SetColourMaterial(*device, colour);
  device->SetRenderKind(kKindSelLine);
  device->SetTexture0(texture);
  device->BeginPass(0);
  strip.Start();
  const float start = patternPosition;
  float end = start;
  BuildRibbon(points, kept, closed, shape,
              [&](const Point2& a, const Point2& b, float distance, int) {
                // One pattern repeat per 10 pixels.
                const float v = (start + distance) * 0.1f;
                end = start + distance;
                // The + n side first: with y down the strip then turns
                // clockwise on the screen and survives back-face culling.
                strip.Pair(ScreenVertex{b.x, b.y, kScreenDepth, 1.0f, colour, 1.0f, v},
                           ScreenVertex{a.x, a.y, kScreenDepth, 1.0f, colour, 0.0f, v});
              });
  strip.Flush();
  device->EndPass();
  patternPosition = end;
}

void RenderContext::DrawPlanCurve(const Point3* points, int count, bool closed, bool lit,
                                  uint32_t colour) {
  Device* device = GetDevice();
  if (!device || !points || count < 2) return;
  std::vector<Point4> clip(static_cast<size_t>(count));
  std::vector<uint32_t> flags(static_cast<size_t>(count));
  uint32_t orFlags = 0, andFlags = 0xFFFFFFFFu;
  for (int i = 0; i < count; ++i) {
    clip[i] = TransformHomogeneous(points[i], worldViewProjection_);
    flags[i] = ComputeClipFlags(clip[i], orFlags, andFlags);
  }
  if (andFlags != 0) return;

  const float w = static_cast<float>(DeviceViewport().width);
  const float hgt = static_cast<float>(DeviceViewport().height);
  auto toScreen = [&](const Point4& p) {
    return Point2(w * (p.x / p.w + 1.0f) * 0.5f, hgt * (1.0f - p.y / p.w) * 0.5f);
  };
  float pattern = 0.0f;
  if (orFlags == 0) {
    std::vector<Point2> screen(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) screen[i] = toScreen(clip[i]);
    DrawScreenOutline(screen, closed, lit, pattern, colour);
    return;
  }

  if (closed) {
    clip.push_back(clip.front());
    flags.push_back(flags.front());
  }
  std::vector<Point2> run;
  auto flush = [&] {
    if (run.size() >= 2) DrawScreenOutline(run, false, lit, pattern, colour);
    run.clear();
  };
  const size_t n = clip.size();
  for (size_t i = 0; i < n; ++i) {
    if (flags[i] == 0) run.push_back(toScreen(clip[i]));
    if (i + 1 == n) break;
    const size_t j = i + 1;
    if (flags[i] == 0 && flags[j] == 0) continue;
    Point4 a = clip[i], b = clip[j];
    const bool visible =
        ClipSegmentHomogeneous(a, b, static_cast<int>(flags[i]), static_cast<int>(flags[j]));
    if (flags[i] == 0) {
      // Leaving the view: the run ends at the clipped end.
      if (visible) run.push_back(toScreen(b));
      flush();
    } else if (flags[j] == 0) {
      // Entering the view: a new run starts at the clipped start.
      flush();
      if (visible) run.push_back(toScreen(a));
    } else if (visible) {
      // Crossing the view between two outside points.
      flush();
      run.push_back(toScreen(a));
      run.push_back(toScreen(b));
      flush();
    }
  }
  flush();
}

void RenderContext::DrawRectOutline(const ScreenRect& rectangle, bool lit) {
  if (rectangle.right <= rectangle.left || rectangle.bottom <= rectangle.top) return;
  const float l = static_cast<float>(rectangle.left - 2);
  const float t = static_cast<float>(rectangle.top - 2);
  const float r = static_cast<float>(rectangle.right + 2);
  const float b = static_cast<float>(rectangle.bottom + 2);
  const std::vector<Point2> outline = {{l, t}, {r - 1.0f, t}, {r - 1.0f, b - 1.0f}, {l, b - 1.0f}};
  float pattern = 0.0f;
  DrawScreenOutline(outline, true, lit, pattern, kWhite);
}

// ---- Measurement labels.

void RenderContext::DrawSegmentLabel(const QString& text, const Point2& a, const Point2& b,
                                     uint32_t colour, float offset) {
  Device* device = GetDevice();
  Point2 d = Normalised(a - b);
  float angle = WrapAngle2Pi(AngleInGroundPlane(Point3(d.x, 0.0f, d.y)));
  const Point2 middle = (a + b) * 0.5f;
  const float pi = std::numbers::pi_v<float>;
  bool reversed = false;
  if (angle > pi * 0.5f && angle < pi * 1.5f) {
    // It would read upside down.
    angle -= pi;
    d = d * -1.0f;
    reversed = true;
  }
  const DrawSettings& settings = GetDrawSettings();
  const int face = settings.DimensionFontFace();
  const float height = LabelHeight(device);
  const float width = LabelWidth(text, face, height, 0);
  const bool flip = reversed != (offset < 0.0f);
  Point2 n = Perp(d);
  if (!flip) n = n * -1.0f;
  const float e = flip ? std::fabs(offset) * 0.5f : height + std::fabs(offset) * 0.5f;
  Point2 origin = middle - d * (width * 0.5f) + n * e;
  if (colour == kWhite) {
    LabelText(*this, origin.x, origin.y, text, face, height, kLabelStyle, kBlack, -angle);
    origin = origin - Point2(1.0f, 1.0f);
  }
  LabelText(*this, origin.x, origin.y, text, face, height, kLabelStyle, colour, -angle);
}

namespace {

// Squared screen length at or below which a segment gets no label.
float ShortSegmentLimit(bool authorMode) { return authorMode ? 1250.0f : 2500.0f; }

// The signed screen distance between a point's projection and that of the
// point offset from it; false when either is behind the camera.
Point2 ProjectedOffsetEnd(const Matrix4& world, const Matrix4& view, const Matrix4& projection,
                          const Point3& p, const ScreenRect& viewport) {
  const Matrix4 combined = world * view * projection;
  Point2 out;
  ProjectPointToScreen(world, view, projection, combined, p, out, viewport);
  return out;
}

}  // namespace

void RenderContext::LabelPolylineSegments(const std::vector<Point3>& points,
                                          const Matrix4& matrix, bool closed, bool flatten,
                                          uint32_t colour, float offset) {
  if (points.size() < 2) return;
  if (colour == 0) colour = GetDrawSettings().AutoDimColor();
  std::vector<Point3> world(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    world[i] = TransformCoord(points[i], matrix);
    if (flatten) world[i].y = 0.0f;
  }
  // The points are already through the matrix: they are projected with
  // the identity world matrix.
  const Matrix4 identity;
  const Matrix4 viewProjection = view_ * projection_;
  const ScreenRect viewport = ViewportRect();
  const size_t segments = closed ? world.size() : world.size() - 1;
  for (size_t s = 0; s < segments; ++s) {
    const Point3& p = world[s];
    const Point3& q = world[(s + 1) % world.size()];
    Point2 sa, sb;
    const uint32_t fa =
        ProjectPointToScreen(identity, view_, projection_, viewProjection, p, sa, viewport);
    const uint32_t fb =
        ProjectPointToScreen(identity, view_, projection_, viewProjection, q, sb, viewport);
    if ((fa | fb) & (kClipNear | kClipFar)) continue;
    if (Distance2(sa, sb) <= ShortSegmentLimit(labelAuthorMode)) continue;
    Point3 direction = q - p;
    const float length = direction.Length();
    direction.Normalize();
    Point3 across(-direction.z, 0.0f, direction.x);
    across.Normalize();
    const Point3 middle = (p + q) * 0.5f;
    const Point2 m = ProjectedOffsetEnd(identity, view_, projection_, middle, viewport);
    const Point2 o = ProjectedOffsetEnd(identity, view_, projection_, middle + across * offset,
                                        viewport);
    const float screenOffset = std::copysign(std::sqrt(Distance2(m, o)), offset);
    DrawSegmentLabel(FormatValue(ValueKind::Length, length, kLengthDecimals), sa, sb, colour,
                     screenOffset);
  }
}

void RenderContext::LabelSegments(const std::vector<Point3>& centres,
                                  const std::vector<Point3>& directions,
                                  const std::vector<float>& lengths, uint32_t colour,
                                  float offset, const std::vector<QString>* secondTexts) {
  if (colour == 0) colour = GetDrawSettings().AutoDimColor();
  const ScreenRect viewport = ViewportRect();
  const size_t count = std::min({centres.size(), directions.size(), lengths.size()});
  for (size_t i = 0; i < count; ++i) {
    Point3 direction = directions[i];
    direction.Normalize();
    const Point3 half = direction * (lengths[i] * 0.5f);
    const Point3 p = centres[i] - half;
    const Point3 q = centres[i] + half;
    Point2 sa, sb;
    const uint32_t fa =
        ProjectPointToScreen(world_, view_, projection_, worldViewProjection_, p, sa, viewport);
    const uint32_t fb =
        ProjectPointToScreen(world_, view_, projection_, worldViewProjection_, q, sb, viewport);
    if ((fa | fb) & (kClipNear | kClipFar)) continue;
    if (Distance2(sa, sb) <= ShortSegmentLimit(labelAuthorMode)) continue;
    Point3 across(-direction.z, 0.0f, direction.x);
    across.Normalize();
    const Point2 m = ProjectedOffsetEnd(world_, view_, projection_, centres[i], viewport);
    const Point2 o =
        ProjectedOffsetEnd(world_, view_, projection_, centres[i] + across * offset, viewport);
    const float screenOffset = std::copysign(std::sqrt(Distance2(m, o)), offset);
    DrawSegmentLabel(FormatValue(ValueKind::Length, lengths[i], kLengthDecimals), sa, sb, colour,
                     screenOffset);
    if (secondTexts && i < secondTexts->size() && !(*secondTexts)[i].isEmpty()) {
      DrawSegmentLabel((*secondTexts)[i], sa, sb, colour, -screenOffset);
    }
  }
}

void RenderContext::DrawPointLabel(const Point3& point, const QString& text, uint32_t colour) {
  Device* device = GetDevice();
  if (colour == 0) colour = GetDrawSettings().AutoDimColor();
  if (device && device->GetGreyFlag()) colour = (colour & 0xFF000000u) | 0x007F7F7Fu;
  Point2 screen;
  const uint32_t flags = ProjectPointToScreen(world_, view_, projection_, worldViewProjection_,
                                              point, screen, ViewportRect());
  if (flags & (kClipNear | kClipFar)) return;
  const int face = GetDrawSettings().DimensionFontFace();
  const float height = LabelHeight(device);
  float x = screen.x - LabelWidth(text, face, height, kLabelStyle) * 0.5f;
  float y = screen.y;
  if (colour == kWhite) {
    LabelText(*this, x, y, text, face, height, kLabelStyle, kBlack, 0.0f);
    x -= 1.0f;
    y -= 1.0f;
  }
  LabelText(*this, x, y, text, face, height, kLabelStyle, colour, 0.0f);
}

void RenderContext::DrawRadiusGizmo(const Point3& centre, float radius) {
  Device* device = GetDevice();
  if (!device) return;
  std::vector<Point3> circle;
  MakeCirclePoints(centre, circle, radius, nullptr, 32);
  DrawPlanCurve(circle.data(), static_cast<int>(circle.size()), true, true, kWhite);

  const Point3 end = centre + Point3(radius, 0.0f, 0.0f);
  const Point3 line[2] = {centre, end};
  DrawLines(line, 2, 0xFF400000u, kKindLines);

  const Point2 c = Project(centre);
  const Point2 e = Project(end);
  DrawSprite(c.x, c.y, ServiceTexture("data\\ui\\grayctrlpoint.tga", true), 4.0f, 4.0f,
             kKindScreenQuad, kWhite, 0.0f, true);
  DrawSprite(e.x, e.y, ServiceTexture("data\\ui\\tanpoint.tga", true), 8.0f, 8.0f,
             kKindScreenQuad, kWhite, 0.0f, true);

  const QString text =
      QStringLiteral("R ") + FormatValue(ValueKind::Length, radius, kLengthDecimals);
  const int face = GetDrawSettings().DimensionFontFace();
  const float height = LabelHeight(device);
  float x = (c.x + e.x) * 0.5f - LabelWidth(text, face, height, 0) * 0.5f;
  float y = (c.y + e.y) * 0.5f - 1.1f * height;
  if (ViewMode() == 2) {
    LabelText(*this, x, y, text, face, height, kLabelStyle, 0xFF202020u, 0.0f);
    x -= 1.0f;
    y -= 1.0f;
  }
  LabelText(*this, x, y, text, face, height, kLabelStyle, kWhite, 0.0f);
}
